// Reply processing at 2,000, 20,000 and 200,000 documents: the agency's
// reply read, each document found among those its file carried and, when
// accepted, recorded in a SQLite company database in one transaction. It
// runs as the finishing of an interrupted sending (record and reply in the
// work folder), the path every reply takes from conversion to write-back.
// Counter: seconds per document, which stays flat when the processing is
// linear in the reply's size.
#include "cot/uDemoInstallation.h"
#include "cot/uEnvioCOT.h"
#include "cot/udmGeneracionCOT.h"

#include "app/MessageBoxPresenter.h"
#include "data/uControlesMirva.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Holds a database of the given number of documents, the sending that carried them, and two ready
// replies, one accepting and one rejecting them all. Interrumpido puts the starting state back
// before each measured pass. The folder is declared first and so is destroyed last, after the
// connection to the database inside it.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<TCB4DataBaseMV> conn;
    std::unique_ptr<TdmGenCOT> dm;
    TRecordingMessageBox messages;
    TEnvioCOT envio;
    QByteArray aceptada, rechazada;

    explicit Fixture(int documentos)
    {
        // Each fixture has its own temporary folder, so building another one points the variable
        // at the new folder.
        qputenv("GENCOT_COMMON_APPDATA", QFile::encodeName(dir.filePath(QStringLiteral("appdata"))));
        const QString file = dir.filePath(QStringLiteral("empresa.db"));
        TDemoInstallation::CreateCompanyDatabase(file, QStringLiteral("http://127.0.0.1:9/upload"));
        conn = std::make_unique<TCB4DataBaseMV>();
        conn->SetDatabaseName(QStringLiteral("dbgenCOT"));
        conn->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn->Open();
        conn->StartTransaction();
        // The name repeats the fields set below: the CUIT, plant 7 and door 12 as 007012, the
        // departure date as 20261212, and the sequence. The reply's nombreArchivo holds the same
        // name, so a change to one of these has to be made in all places.
        envio.Archivo = QStringLiteral("TB_30712345671_007012_20261212_000001.txt");
        envio.Secuencia = QStringLiteral("000001");
        envio.Cuit = QStringLiteral("30712345671");
        envio.Empresa = QStringLiteral("DEMO");
        envio.Planta = 7;
        envio.Puerta = 12;
        envio.FechaSalida = QDateTime(QDate(2026, 12, 12), QTime(0, 0));
        envio.HoraSalida = QStringLiteral("0830");
        envio.TipoRecorrido = QStringLiteral("U");
        envio.PatenteT = QStringLiteral("AB123CD");
        QByteArray si, no;
        // Each document goes into both tables, the sending and both replies under the same number.
        // They have to stay in step, because the reply is matched against the documents of the
        // sending.
        for (int i = 0; i < documentos; ++i) {
            const QString n = QStringLiteral("A0003%1").arg(i, 8, 10, QLatin1Char('0'));
            // The same two values serve both inserts: i = 42 gives id 142 and number
            // A000300000042.
            const QList<platform::db::DbValue> p{platform::db::DbValue(100 + i), platform::db::DbValue(n)};
            conn->Execute(QStringLiteral("INSERT INTO GVA12 (ID_GVA12, T_COMP, N_COMP, ESTADO, SENIA, ID_A_RENTA, IMPORTE, "
                                         "FECHA_EMIS, COD_CLIENT, COD_TRANSP, COD_VENDED, COD_SUCURS, TCOMP_IN_V, AFEC_STK) "
                                         "VALUES (?, 'FAC', ?, 'EMI', 0, 0, 1000.5, '2026-12-10 00:00:00', '000001', "
                                         "'T01', '01', '01', 'FR', 1)"),
                          p);
            conn->Execute(QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, NCOMP_IN_S, COD_PRO_CL, "
                                         "ESTADO_MOV, FECHA_MOV, ID_A_RENTA, IMPORTE_TOTAL_CON_IMPUESTOS, CANTIDAD_KILOS, "
                                         "COD_TRANSP) VALUES (?, 'FAC', ?, 'FR', 'x', '000001', 'P', '2026-12-10 00:00:00', "
                                         "0, 1210.6, 12, 'T01')"),
                          p);
            TDocumentoEnviado d;
            d.Tipo = QStringLiteral("FAC");
            d.Numero = n;
            // The full code, such as "01 A000300000042", is also written into numeroUnico below.
            d.Codigo = QStringLiteral("01 ") + n;
            d.Fecha = QDate(2026, 12, 10);
            d.ConImpuesto = 1210.6;
            d.Kilos = 12;
            envio.Documentos << d;
            const QByteArray codigo = d.Codigo.toLatin1();
            si += "    <remito><numeroUnico>" + codigo + "</numeroUnico><procesado>SI</procesado></remito>\n";
            // The escape \xf3 is an accented o in ISO-8859-1, the encoding the XML header
            // declares; a UTF-8 sequence here would be read as two other characters.
            no += "    <remito><numeroUnico>" + codigo + "</numeroUnico><procesado>NO</procesado><errores class=\"list\">"
                  "<error><codigo>12</codigo><descripcion>Fecha de salida anterior a la emisi\xf3n.</descripcion>"
                  "</error></errores></remito>\n";
        }
        conn->Commit();
        // Both replies share this opening and the closing below, and differ only in the remito
        // entries between them.
        const QByteArray cabecera = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>\n"
                                    "  <cuitEmpresa>30712345671</cuitEmpresa>\n  <numeroComprobante>104857361</numeroComprobante>\n"
                                    "  <nombreArchivo>TB_30712345671_007012_20261212_000001.txt</nombreArchivo>\n"
                                    "  <codigoIntegridad>9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8</codigoIntegridad>\n"
                                    "  <validacionesRemitos class=\"list\">\n";
        const QByteArray pie = "  </validacionesRemitos>\n</TBCOMPROBANTE>\n";
        aceptada = cabecera + si + pie;
        rechazada = cabecera + no + pie;

        const QString sistema = dir.filePath(QStringLiteral("sistema"));
        QDir().mkpath(sistema);
        // The transformation files go into the folder that PathFile names, next to the record and
        // the reply written later.
        for (const char *name : {"TransformationCOT.xtr", "TransformationError.xtr"})
            QFile::copy(QStringLiteral(GENCOT_SOURCE_DIR "/resources/") + QString::fromLatin1(name),
                        QDir(sistema).filePath(QString::fromLatin1(name)));
        dm.reset(platform::ui::TDataModule::Create<TdmGenCOT>());
        dm->PathFile = sistema;
        dm->Empresa = envio.Empresa;
        // The cast comes before the shift because shifting a 32-bit int by 40 is undefined. The
        // result is 1,099,511,627,776.
        dm->TopeRespuesta = qint64(1) << 40;
        // Past any real sending's size, to show how the processing scales.
        dm->TopeRegistro = qint64(1) << 40;
    }

    // The sending as it was left: nothing recorded, its record and reply in the folder.
    void Interrumpido(const QByteArray &respuesta)
    {
        // Undoes what an accepted reply records. Without it the row count checked after the next
        // pass would include rows of the previous one.
        conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 0 WHERE ID_A_RENTA <> 0"));
        conn->Execute(QStringLiteral("DELETE FROM GVA124"));
        // WriteOnly truncates an existing file, so a shorter reply leaves no tail of a longer one.
        // The file is closed when the lambda returns, so its bytes are written out before the
        // processing reads them.
        auto escribir = [this](const QString &nombre, const QByteArray &bytes) {
            QFile f(QDir(dm->PathFile).filePath(nombre));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        };
        // The file names come from the sending itself, so the record and its reply belong
        // together.
        escribir(envio.ArchivoEnvio(), envio.ToJson());
        escribir(envio.ArchivoRespuesta(), respuesta);
    }
};

// One database at a time: the largest takes a while to build.
std::unique_ptr<Fixture> gFixture;
// The size gFixture was built for; meaningful only while gFixture is set.
int gDocumentos = 0;

Fixture &Shared(int documentos)
{
    if (!gFixture || gDocumentos != documentos) {
        // Released before the new one is made. Assigning alone would build the second fixture
        // while the first still existed, and would destroy the first only afterwards.
        gFixture.reset();
        gFixture = std::make_unique<Fixture>(documentos);
        gDocumentos = documentos;
    }
    return *gFixture;
}

// state.range(0): documents in the reply; state.range(1): 1 every one accepted, 0 every one rejected.
void BM_ProcesarRespuesta(benchmark::State &state)
{
    const int documentos = int(state.range(0));
    const bool aceptados = state.range(1) != 0;
    Fixture &f = Shared(documentos);
    for (auto _ : state) {
        // Restoring the state and checking the result are kept out of the time; only the recovery
        // call is measured.
        state.PauseTiming();
        f.Interrumpido(aceptados ? f.aceptada : f.rechazada);
        state.ResumeTiming();
        const QString dicho = f.dm->RecuperarEnviosInterrumpidos();
        benchmark::DoNotOptimize(dicho);
        state.PauseTiming();
        // An accepted reply must leave one GVA124 row for each document and a rejected one none,
        // so a pass that recorded only part is reported as an error and not as a fast result.
        const int grabados = f.conn->OpenQuery(QStringLiteral("SELECT COUNT(*) FROM GVA124"))->value(0).toInt32();
        if (grabados != (aceptados ? documentos : 0))
            state.SkipWithError("the reply was not recorded whole");
        state.ResumeTiming();
    }
    // The two flags together give time divided by documents times iterations: 20,000 documents in
    // 2 s over one iteration show as 0.0001 s. The time is processor time, since the registration
    // asks for neither real nor manual time.
    state.counters["s_por_documento"] = benchmark::Counter(
        double(documentos), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Both cases of a size stand next to each other, so the fixture is built three times for the six
// runs. Alternating the sizes would rebuild it for each run.
BENCHMARK(BM_ProcesarRespuesta)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->ArgNames({"documentos", "aceptados"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Read while the QApplication is constructed, so it has to be set first; no display is needed
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the database and removes the temporary folder while the QApplication still exists.
    gFixture.reset();
    return 0;
}
