// Selecting the documents of one day in a company database of ERP size:
// 800,000 invoices and 200,000 dispatch notes over 2,000 days (500 a day),
// 3,000,000 article lines and 10,000 customers, with the indexes the ERP
// schema builder declares. The database is built once and kept in
// GENCOT_BENCH_DATA (default: bench-data beside the build's bin folder).
//
// Each step is timed against its floor, one plain indexed query reading the
// same rows, in rounds (see StepAgainstFloor.h):
//   Seleccion   the selection dialog's "&Obtener comprobantes": the query,
//               the filling of its list and the list shown
//   Aceptar     the dialog's "&Aceptar": every row ticked, copied into the
//               selection grid
//   GenerarASCII the COT file written (the post goes to a closed local port)
#include "StepAgainstFloor.h"

#include "cot/uDemoInstallation.h"
#include "cot/udmGeneracionCOT.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "controls/UCWNumEdit.h"

#include "app/MessageBoxPresenter.h"
#include "controls/UCWPeriod.h"
#include "data/ErpSchema.h"
#include "data/uControlesMirva.h"
#include "platform/db/SqliteBackend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using platform::db::DbValue;

// Spread over 2,000 days these give 400 invoices and 100 dispatch notes a day. At three lines each
// they make 2,400,000 and 600,000 article lines.
constexpr int kFacturas = 800000;
constexpr int kRemitos = 200000;
constexpr int kClientes = 10000;
constexpr int kDias = 2000;
// Day 1,169 after 01/01/2021.
const QString kDia = QStringLiteral("15/03/2024");
// The same day in the form SQLite's datetime() writes during the load. The floors compare it as
// text, so the format must match to the character. A change of day touches kDia, this constant and
// the fixture's departure date.
const QString kDiaIso = QStringLiteral("2024-03-15 00:00:00");

// An empty variable counts as unset. The default is relative to the executable, which Qt knows
// only once the application object exists.
QString DataFolder()
{
    const QString env = qEnvironmentVariable("GENCOT_BENCH_DATA");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bench-data"));
}

// Everything is written to a .part file that takes the final name only at the end. A build that is
// interrupted leaves just the partial file, which the next build removes, so a file under the
// final name is a complete one.
void Build(const QString &file)
{
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    TDemoInstallation::CreateCompanyDatabase(partial, QStringLiteral("http://127.0.0.1:9/upload"));
    platform::db::SqliteBackend db(partial, true);
    db.open();
    // The bulk load goes in without indexes; they are made afterwards.
    for (const ErpIndex &i : ErpSchema::Indexes())
        db.execute(QStringLiteral("DROP INDEX IF EXISTS [%1]").arg(i.name()));
    // Set before the transaction because SQLite does not change these settings inside one. Without
    // a journal nothing can be rolled back, which is acceptable here since a failed load is
    // started over from an empty file.
    db.execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    db.beginTransaction(platform::db::DbBackend::TransactionMode::Immediate);
    // Counts from 1 to the limit: a limit of 3 yields the rows 1, 2 and 3. The limit is filled in
    // before the INSERT text is appended, so the markers in that text are left for its own arg
    // call.
    const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    // Customers C00001..C10000.
    db.execute(series.arg(kClientes)
               + QStringLiteral("INSERT INTO GVA14 (ID_GVA14, COD_CLIENT, RAZON_SOCI, DOMICILIO, LOCALIDAD, C_POSTAL, CUIT, "
                                "TIPO_DOC, IVA_L, IVA_D, COD_PROVIN, COD_ZONA) SELECT 1000 + i, printf('C%05d', i), "
                                "'Cliente ' || i, 'Calle ' || i, 'La Plata', '1900', '30-68765432-1', 80, 'S', 'N', "
                                "'01', '01' FROM n"));
    // Invoices: day i % 2000, customer spread over all.
    const QString fecha = QStringLiteral("datetime('2021-01-01', '+' || (i % %1) || ' days')").arg(kDias);
    // 7919 shares no factor with 10,000, so any 10,000 consecutive documents reach every customer
    // once: i = 1 gives C07920 and i = 2 gives C05839. Documents of one day are 2,000 apart, which
    // moves the customer by 8,000 each time, so a single day has five customers.
    const QString cliente = QStringLiteral("printf('C%05d', (i * 7919) % %1 + 1)").arg(kClientes);
    // Both strings go into one arg call, which replaces the markers in a single pass and leaves
    // the printf formats alone. Chained calls would scan the inserted text again and could take
    // the digits of a format such as %012d for a marker.
    db.execute(series.arg(kFacturas)
               + QStringLiteral("INSERT INTO GVA12 (ID_GVA12, T_COMP, N_COMP, ESTADO, SENIA, ID_A_RENTA, IMPORTE, "
                                "FECHA_EMIS, COD_CLIENT, COD_TRANSP, COD_VENDED, COD_SUCURS, TCOMP_IN_V, AFEC_STK) "
                                "SELECT 1000 + i, 'FAC', printf('A%012d', i), 'EMI', 0, 0, 1000 + i % 5000, %1, %2, "
                                "'T01', '01', '01', 'FR', 1 FROM n")
                     .arg(fecha, cliente));
    // The same i gives the same number, date and customer as in GVA12, and 'FR' stands in both
    // tables, so each invoice joins to exactly one of these rows.
    db.execute(series.arg(kFacturas)
               + QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, NCOMP_IN_S, COD_PRO_CL, "
                                "ESTADO_MOV, FECHA_MOV, ID_A_RENTA, FILLER, IMPORTE_TOTAL_CON_IMPUESTOS, CANTIDAD_KILOS, "
                                "COD_TRANSP) SELECT 1000 + i, 'FAC', printf('A%012d', i), 'FR', printf('%08d', i), %2, "
                                "'P', %1, 0, '', 1210 + i % 5000, 10 + i % 900, 'T01' FROM n")
                     .arg(fecha, cliente));
    // Ids start at 2,000,001, past the 801,000 the invoices reach. The internal numbers begin with
    // R, as in R0000001, where those of the invoices are plain digits, so the shared 'FR' type
    // does not mix the two.
    db.execute(series.arg(kRemitos)
               + QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, NCOMP_IN_S, COD_PRO_CL, "
                                "ESTADO_MOV, FECHA_MOV, ID_A_RENTA, FILLER, IMPORTE_TOTAL_CON_IMPUESTOS, CANTIDAD_KILOS, "
                                "COD_TRANSP) SELECT 2000000 + i, 'REM', printf('R%012d', i), 'FR', printf('R%07d', i), "
                                "%2, 'P', %1, 0, '', 500 + i % 3000, 5 + i % 400, 'T02' FROM n")
                     .arg(fecha, cliente));
    // Three lines each.
    db.execute(series.arg(kFacturas * 3)
               + QStringLiteral("INSERT INTO GVA53 (ID_GVA53, T_COMP, N_COMP, COD_ARTICU, CANTIDAD, PRECIO_PAN, "
                                "CAN_EQUI_V, ID_MEDIDA_VENTAS) SELECT 1000 + i, 'FAC', printf('A%012d', (i + 2) / 3), "
                                "'ART00' || (i % 2 + 1), 1 + i % 7, 10, 1, 1 FROM n"));
    // Integer division groups the lines in threes: i = 1, 2 and 3 belong to note 1, and i = 4
    // starts note 2. The number has to be formatted like NCOMP_IN_S above, since the lines are
    // joined to their note by it.
    db.execute(series.arg(kRemitos * 3)
               + QStringLiteral("INSERT INTO STA20 (ID_STA20, TCOMP_IN_S, NCOMP_IN_S, COD_ARTICU, CANTIDAD, PRECIO, "
                                "EQUIVALENC, ID_MEDIDA_VENTAS) SELECT 1000 + i, 'FR', printf('R%07d', (i + 2) / 3), "
                                "'ART00' || (i % 2 + 1), 1 + i % 7, 10, 1, 1 FROM n"));
    db.commit();
    // Closed before the indexes are made, because CreateIndexes is given the path and not this
    // connection.
    db.close();
    ErpSchema::CreateIndexes(partial, ErpSchema::Tables());
    // A database of that size has its statistics.
    platform::db::SqliteBackend stats(partial, true);
    stats.open();
    // Comes after the indexes, since ANALYZE gathers statistics for those that exist at that
    // moment. The query planner uses them to choose among the indexes.
    stats.execute(QStringLiteral("ANALYZE"));
    stats.close();
    // QFile::rename does not overwrite, so a file already there has to go first.
    QFile::remove(file);
    if (!QFile::rename(partial, file))
        qFatal("cannot keep the benchmark database");
}

// Only the work folder is temporary; the database stays in the data folder for later runs.
struct Fixture
{
    QTemporaryDir work;
    std::unique_ptr<TCB4DataBaseMV> conn;
    std::unique_ptr<TdmGenCOT> dm;
    TRecordingMessageBox messages;

    Fixture()
    {
        QDir().mkpath(DataFolder());
        const QString file = QDir(DataFolder()).filePath(QStringLiteral("erp-1m-v1.db"));
        // Only the file's existence is checked. After a change to Build or to the sizes, the old
        // database would still be used until it is deleted or the name here is changed.
        if (!QFile::exists(file)) {
            // Progress goes to stderr, which keeps it out of the benchmark's results on standard
            // output.
            std::fprintf(stderr, "Building %s once (a few minutes)...\n", qPrintable(file));
            QElapsedTimer t;
            t.start();
            Build(file);
            std::fprintf(stderr, "Built in %.0f s\n", t.elapsed() / 1000.0);
        }
        conn = std::make_unique<TCB4DataBaseMV>();
        conn->SetDatabaseName(QStringLiteral("dbgenCOT"));
        conn->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn->Open();
        dm.reset(platform::ui::TDataModule::Create<TdmGenCOT>());
        QDir().mkpath(work.filePath(QStringLiteral("sistema")));
        dm->PathFile = work.filePath(QStringLiteral("sistema"));
        dm->SetHora_Salida(QStringLiteral("8:30"));
        // The day of the selected documents, so the departure is not earlier than their issue.
        dm->Fecha_Salida = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        dm->Transporte = QStringLiteral("T01");
    }

    // The dialog as the user leaves it: the day in both dates, no minimums.
    std::unique_ptr<TfrmSeleccionComprobante> Dialogo()
    {
        auto f = std::make_unique<TfrmSeleccionComprobante>(nullptr, dm.get());
        f->show();
        // Pending events run before the fields are filled, so whatever the showing triggers cannot
        // overwrite the values set below.
        QCoreApplication::processEvents();
        const DbValue dia = DbValue::fromDate(QDate::fromString(kDia, QStringLiteral("dd/MM/yyyy")));
        f->dtDesdeFecha->SetDateTime(dia);
        f->dtHastaFecha->SetDateTime(dia);
        f->edImporteMinimo->clear();
        f->edCantidadMinima->clear();
        return f;
    }

    // "&Obtener comprobantes", and the list painted.
    void Obtener(TfrmSeleccionComprobante &f)
    {
        f.cxButton1Click();
        // Part of the timed step: painting is queued by the click and would otherwise fall outside
        // the measurement.
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<Fixture> gFixture;

Fixture &Shared()
{
    if (!gFixture)
        gFixture = std::make_unique<Fixture>();
    return *gFixture;
}

// The documents of the day with their customers, as one plain query.
int PisoDocumentos(Fixture &f)
{
    // Equal bounds make each BETWEEN an exact match on the day. The bulk load contributes 400
    // invoices from the first half and 100 dispatch notes from the second, and UNION ALL joins
    // them without a pass to remove duplicates.
    const auto rs = f.conn->OpenQuery(
        QStringLiteral("select G.T_COMP, G.N_COMP, G.FECHA_EMIS, C.COD_CLIENT, C.RAZON_SOCI, S.CANTIDAD_KILOS "
                       "from GVA12 G join STA14 S on S.N_COMP = G.N_COMP and S.T_COMP = G.T_COMP and "
                       "S.TCOMP_IN_S = G.TCOMP_IN_V join GVA14 C on C.COD_CLIENT = G.COD_CLIENT "
                       "where G.FECHA_EMIS between ? and ? "
                       "union all select S.T_COMP, S.N_COMP, S.FECHA_MOV, C.COD_CLIENT, C.RAZON_SOCI, "
                       "S.CANTIDAD_KILOS from STA14 S join GVA14 C on C.COD_CLIENT = S.COD_PRO_CL "
                       "where S.T_COMP = 'REM' and S.FECHA_MOV between ? and ?"),
        {DbValue(kDiaIso), DbValue(kDiaIso), DbValue(kDiaIso), DbValue(kDiaIso)});
    return rs->recordCount();
}

// The documents of the day with their lines, as one plain query.
int PisoLineas(Fixture &f)
{
    // Invoices find their lines by type and number, dispatch notes by the internal type and
    // number. With three lines to a document, the loaded data gives 1,500 rows for the day.
    const auto rs = f.conn->OpenQuery(
        QStringLiteral("select G.T_COMP, G.N_COMP, C.CUIT, L.COD_ARTICU, L.CANTIDAD, A.RENTA_PROD from GVA12 G "
                       "join GVA14 C on C.COD_CLIENT = G.COD_CLIENT join GVA53 L on L.T_COMP = G.T_COMP and "
                       "L.N_COMP = G.N_COMP join STA11 A on A.COD_ARTICU = L.COD_ARTICU "
                       "where G.FECHA_EMIS between ? and ? "
                       "union all select S.T_COMP, S.N_COMP, C.CUIT, L.COD_ARTICU, L.CANTIDAD, A.RENTA_PROD "
                       "from STA14 S join GVA14 C on C.COD_CLIENT = S.COD_PRO_CL join STA20 L on "
                       "L.TCOMP_IN_S = S.TCOMP_IN_S and L.NCOMP_IN_S = S.NCOMP_IN_S join STA11 A on "
                       "A.COD_ARTICU = L.COD_ARTICU where S.T_COMP = 'REM' and S.FECHA_MOV between ? and ?"),
        {DbValue(kDiaIso), DbValue(kDiaIso), DbValue(kDiaIso), DbValue(kDiaIso)});
    return rs->recordCount();
}

// The dialog with every document of the day listed and ticked, and the
// selection grid empty, ready for "&Aceptar".
std::unique_ptr<TfrmSeleccionComprobante> Marcado(Fixture &f)
{
    auto dialogo = f.Dialogo();
    f.Obtener(*dialogo);
    dialogo->actSeleccionarExecute();
    // Closing and reopening drops the rows an earlier accept copied, so each round starts from the
    // same empty grid.
    f.dm->cmdSeleccionComprobantes->Close();
    f.dm->cmdSeleccionComprobantes->Open();
    return dialogo;
}

// The dialog is declared outside the functions because the preparation makes it and the step uses
// it. A new one is made for every round, so the step never starts with a list that is already
// filled.
void BM_Seleccion(benchmark::State &state)
{
    Fixture &f = Shared();
    std::unique_ptr<TfrmSeleccionComprobante> dialogo;
    int filas = 0;
    bench::MeasureAgainstFloor(state, {[&f] { PisoDocumentos(f); },
                                       [&] {
                                           f.Obtener(*dialogo);
                                           // Kept from the last round and reported beside the
                                           // floor's own row count, so that a selection of the
                                           // wrong size shows up in the results.
                                           filas = dialogo->cxCantSelected->text().toInt();
                                       },
                                       [&] {
                                           // The old dialog is destroyed before the next is
                                           // created; assignment alone would keep both alive for a
                                           // while. None of this is timed.
                                           dialogo.reset();
                                           dialogo = f.Dialogo();
                                       }});
    dialogo.reset();
    state.counters["filas"] = filas;
    state.counters["filas_piso"] = PisoDocumentos(f);
}
BENCHMARK(BM_Seleccion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Rounds(11));

void BM_Aceptar(benchmark::State &state)
{
    Fixture &f = Shared();
    std::unique_ptr<TfrmSeleccionComprobante> dialogo;
    // Obtaining and ticking the rows happen in the preparation, so the step measures the accept
    // alone.
    bench::MeasureAgainstFloor(state, {[&f] { PisoDocumentos(f); }, [&] { dialogo->actAceptarExecute(); },
                                       [&] {
                                           dialogo.reset();
                                           dialogo = Marcado(f);
                                       }});
    dialogo.reset();
    // Read after the last round. The grid is left filled, and the benchmark below makes use of
    // that.
    state.counters["filas"] = f.dm->cmdSeleccionComprobantes->RecordCount();
}
BENCHMARK(BM_Aceptar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Rounds(11));

void BM_GenerarASCII(benchmark::State &state)
{
    Fixture &f = Shared();
    // The grid is already filled when BM_Aceptar ran before. When a filter selects this benchmark
    // alone, the rows are accepted here, through a dialog that lives until the end of the
    // statement.
    if (f.dm->cmdSeleccionComprobantes->RecordCount() == 0)
        Marcado(f)->actAceptarExecute();
    if (f.dm->cmdSeleccionComprobantes->RecordCount() == 0) {
        state.SkipWithError("the selection grid is empty");
        return;
    }
    // No preparation is passed, as each round works from the same filled grid. The floor reads
    // article lines here and not just documents, to match what the file is made from.
    bench::MeasureAgainstFloor(state, {[&f] { PisoLineas(f); }, [&f] { f.dm->GenerarASCII(); }, {}});
    state.counters["lineas_archivo"] = double(f.dm->StrListCOT().size());
    state.counters["filas_piso"] = PisoLineas(f);
}
// Manual time makes the reported time that of the step alone, without the floor that runs in the
// same iteration.
BENCHMARK(BM_GenerarASCII)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Rounds(11));

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication; the dialogs are then shown and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the data module and the connection while the QApplication still exists, which
    // static destruction after main would not.
    gFixture.reset();
    return 0;
}
