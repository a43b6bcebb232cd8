// The COT file for 5,000 documents of 3 lines each from a SQLite company
// database, against the floor of reading the same rows with one plain join.
// Counters: documents per second, and the ratio of the generation's time to
// the floor's.
#include "StepAgainstFloor.h"

#include "cot/uDemoInstallation.h"
#include "cot/udmGeneracionCOT.h"

#include "app/MessageBoxPresenter.h"
#include "data/uControlesMirva.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Also the row count the benchmark insists on before measuring, and the dividend of its documents
// per second.
constexpr int kDocumentos = 5000;

// Builds the database, the data module and the filled selection once for the whole run. Members
// are destroyed in reverse order, so the data module goes before the connection, and the
// connection before the folder that holds its database file.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<TCB4DataBaseMV> conn;
    std::unique_ptr<TdmGenCOT> dm;
    TRecordingMessageBox messages;

    Fixture()
    {
        const QString file = dir.filePath(QStringLiteral("empresa.db"));
        TDemoInstallation::CreateCompanyDatabase(file, QStringLiteral("http://127.0.0.1:9/upload"));
        conn = std::make_unique<TCB4DataBaseMV>();
        conn->SetDatabaseName(QStringLiteral("dbgenCOT"));
        conn->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn->Open();
        // One transaction covers the 25,000 inserts, five for each document; otherwise SQLite
        // would commit each statement by itself.
        conn->StartTransaction();
        for (int i = 0; i < kDocumentos; ++i) {
            // Zero-padded to eight digits: i = 42 gives A000900000042. The A0009 prefix is what
            // the floor's LIKE picks, so both must change together.
            const QString n = QStringLiteral("A0009%1").arg(i, 8, 10, QLatin1Char('0'));
            const QList<platform::db::DbValue> p{platform::db::DbValue(n)};
            conn->Execute(QStringLiteral("INSERT INTO GVA12 (ID_GVA12, T_COMP, N_COMP, ESTADO, SENIA, ID_A_RENTA, IMPORTE, "
                                         "FECHA_EMIS, COD_CLIENT, COD_TRANSP, COD_VENDED, COD_SUCURS, TCOMP_IN_V, AFEC_STK) "
                                         "VALUES (%1, 'FAC', ?, 'EMI', 0, 0, 1000.5, '2026-12-10 00:00:00', '000001', "
                                         "'T01', '01', '01', 'FR', 1)").arg(100 + i),
                          p);
            conn->Execute(QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, NCOMP_IN_S, COD_PRO_CL, "
                                         "ESTADO_MOV, FECHA_MOV, ID_A_RENTA, IMPORTE_TOTAL_CON_IMPUESTOS, CANTIDAD_KILOS, "
                                         "COD_TRANSP) VALUES (%1, 'FAC', ?, 'FR', 'x', '000001', 'P', '2026-12-10 00:00:00', "
                                         "0, 1210.6, 12, 'T01')").arg(100 + i),
                          p);
            // Three lines use up three ids, so the ids never meet: document 0 takes 100 to 102 and
            // document 1 takes 103 to 105. The last line of document 1 is id 105, article ART003,
            // quantity 3.
            for (int l = 0; l < 3; ++l)
                conn->Execute(QStringLiteral("INSERT INTO GVA53 (ID_GVA53, T_COMP, N_COMP, COD_ARTICU, CANTIDAD, PRECIO_PAN, "
                                             "CAN_EQUI_V, ID_MEDIDA_VENTAS) VALUES (%1, 'FAC', ?, 'ART00%2', %3, 10, 1, 1)")
                                  .arg(100 + i * 3 + l)
                                  .arg(l + 1)
                                  .arg(l + 1),
                              p);
        }
        // Created after the rows, so the inserts above don't have to maintain them.
        conn->Execute(QStringLiteral("CREATE INDEX GVA53_COMP ON GVA53 (T_COMP, N_COMP)"));
        conn->Execute(QStringLiteral("CREATE INDEX STA14_COMP ON STA14 (N_COMP, T_COMP)"));
        conn->Commit();

        dm.reset(platform::ui::TDataModule::Create<TdmGenCOT>());
        QDir().mkpath(dir.filePath(QStringLiteral("sistema")));
        dm->PathFile = dir.filePath(QStringLiteral("sistema"));
        dm->SetHora_Salida(QStringLiteral("8:30"));
        dm->Fecha_Salida = QDateTime(QDate(2026, 12, 12), QTime(0, 0));
        dm->Transporte = QStringLiteral("T01");
        dm->Tipo_Carga = 2;
        // The number range spans every number generated above, which run from A000900000000 to
        // A000900004999.
        dm->ObtenerComprobantes(QStringLiteral("FAC"), QStringLiteral("A000900000000"), QStringLiteral("A000999999999"),
                                {}, {}, QStringLiteral("H"), QStringLiteral("000001"), {}, {}, {}, {}, {}, {}, true,
                                QStringLiteral("0"), QStringLiteral("0"), false);
        dm->cmdSeleccionComprobantes->Open();
        // GenerarASCII is measured on this copied selection, and its row count is what the
        // benchmark checks.
        dm->cmdSeleccionComprobantes->CopyRecordsFrom(dm->cmdSeleccionComprobantesB);
    }
};

std::unique_ptr<Fixture> gFixture;

// Built on the first call, which comes from inside a benchmark and so after main has made the
// QApplication. The building falls outside the timed calls.
Fixture &Shared()
{
    if (!gFixture)
        gFixture = std::make_unique<Fixture>();
    return *gFixture;
}

// The floor: the same documents, their lines and articles read with one plain join.
void PlainJoin(Fixture &f)
{
    // The left join keeps lines whose unit of measure is not found, while the other joins drop
    // lines without a match.
    const auto rs = f.conn->OpenQuery(QStringLiteral(
        "select Gva12.T_Comp, Gva12.N_Comp, Gva12.Importe, Sta14.IMPORTE_TOTAL_CON_IMPUESTOS, Gva53.Cantidad, "
        "Sta11.Cod_Articu, Sta11.Descripcio, Sta11.Renta_Prod, Medida.Sigla_Medida from Gva12 join Sta14 on "
        "Gva12.N_Comp = Sta14.N_Comp and Gva12.T_Comp = Sta14.T_Comp join Gva53 on Gva53.T_Comp = Gva12.T_Comp and "
        "Gva53.N_Comp = Gva12.N_Comp join Sta11 on Sta11.Cod_Articu = Gva53.Cod_Articu left join Medida on "
        "Gva53.Id_Medida_Ventas = Medida.Id_Medida where Gva12.N_Comp like 'A0009%'"));
    benchmark::DoNotOptimize(rs->recordCount());
}

void BM_GenerarASCII(benchmark::State &state)
{
    Fixture &f = Shared();
    // A partly filled selection would make the step look faster than it is, so the run is skipped
    // with an error instead.
    if (f.dm->cmdSeleccionComprobantes->RecordCount() != kDocumentos) {
        state.SkipWithError("the selection grid was not filled");
        return;
    }
    // The empty third function means no preparation: each round generates again from the same
    // selection.
    bench::MeasureAgainstFloor(state, {[&f] { PlainJoin(f); }, [&f] { f.dm->GenerarASCII(); }, {}});
    // The divisor is the median processor time, not the elapsed time: a median of 0.5 s gives
    // 10,000 documents per second.
    state.counters["documentos/s"] = kDocumentos / state.counters["segundos"];
    state.counters["lineas"] = double(f.dm->StrListCOT().size());
}
// Eleven counted rounds follow the three warm-up ones, so the step runs 14 times by default.
// Rounds is evaluated at registration, before main, so its environment variable must be set before
// the program starts.
BENCHMARK(BM_GenerarASCII)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Rounds(11));

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which chooses its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Left to static destruction, the fixture would outlive the QApplication, which ends with
    // main.
    gFixture.reset();
    return 0;
}
