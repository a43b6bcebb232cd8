// One sending against a fake agency of the tests' own: what the agency
// receives, the reply files, the result tables, the rows written back and
// what GenerarASCII answers, for each way the agency (or the road to it) can
// answer.
#include "UploadFixture.h"
#include "cot/uEnvioCOT.h"

#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "support/LogFiles.h"
#include "support/ProxyFaults.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using testsupport::FakeAgency;

namespace {

// The agency's file-level error: one error right under TBError, ISO-8859-1 bytes.
const QByteArray kFileError = QByteArrayLiteral(
    "<?xml version='1.0' encoding='ISO-8859-1'?><TBError><tipoError>DATO</tipoError><codigoError>07</codigoError>"
    "<mensajeError>El CUIT del usuario no coincide con el de la empresa del archivo (c\xf3" "digo).</mensajeError></TBError>");
const QByteArray kFileErrorIndented = QByteArrayLiteral(
    "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<TBError>\r\n    <tipoError>ERROR INESPERADO</tipoError>\r\n"
    "    <codigoError>00</codigoError>\r\n    <mensajeError>Error inesperado al procesar el archivo.</mensajeError>\r\n"
    "</TBError>\r\n");
// The same kind of reply in the wrapped form, several errors in one reply.
const QByteArray kFileErrorsWrapped = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError>\n"
    "  <error><tipoError>DATO</tipoError><codigoError>10</codigoError>"
    "<mensajeError>La cantidad de remitos del registro 04 no coincide.</mensajeError></error>\n"
    "  <error><tipoError>DATO</tipoError><codigoError>45</codigoError>"
    "<mensajeError>El nombre del archivo no respeta el formato (código).</mensajeError></error>\n"
    "</TBError>\n").toLatin1();

} // namespace

TEST_F(Upload, AcceptedAndRejectedDocuments)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // The agency's longest values: a 50-character integrity code and a 150-character message.
    const QString integridad = QStringLiteral("9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8c0d1e2f3a4b5c6d7e8");
    const QString largo = QStringLiteral("La dirección de entrega informada no existe en el padrón de domicilios de la "
                                         "provincia; verifique calle, número, piso y localidad antes de reenviarlo.");
    ASSERT_EQ(integridad.size(), 50);
    ASSERT_EQ(largo.size(), 150);
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), QStringLiteral("2026121200001234"), {}},
                              {QStringLiteral("91 R000100000021"), QStringLiteral("NO"), {},
                               {{QStringLiteral("02"), QStringLiteral("El CUIT del destinatario es inválido.")},
                                {QStringLiteral("27"), largo}}}},
                             QStringLiteral("104857361"), integridad));
    Point(agency.url());
    LoadTwo();
    ASSERT_TRUE(dm->GenerarASCII());
    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::Procesado);
    EXPECT_EQ(r.Aceptados, 1);
    EXPECT_EQ(r.Grabados, 1);
    EXPECT_EQ(r.Rechazados, 1);
    EXPECT_TRUE(r.VaciarSeleccion());
    EXPECT_TRUE(r.Mensaje.isEmpty());
    EXPECT_TRUE(r.RespuestaGuardada.isEmpty());

    // What the agency received.
    const auto requests = agency.requests();
    ASSERT_EQ(requests.size(), 1);
    const auto &parts = requests.at(0).parts;
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(0).name, QStringLiteral("user"));
    EXPECT_EQ(parts.at(0).data, QByteArrayLiteral("30712345671"));
    EXPECT_EQ(parts.at(1).name, QStringLiteral("password"));
    EXPECT_EQ(parts.at(1).data, QByteArrayLiteral("clave123"));
    EXPECT_EQ(parts.at(2).name, QStringLiteral("file"));
    EXPECT_EQ(parts.at(2).fileName, QStringLiteral("TB_30712345671_007012_20261212_000001.txt"));
    EXPECT_EQ(parts.at(2).contentType, QStringLiteral("text/plain"));
    EXPECT_EQ(QString::fromLatin1(parts.at(2).data).split(QStringLiteral("\r\n")),
              dm->StrListCOT() + QStringList{QString()});

    // Processed whole: neither the file, the reply nor the sending's record stays behind.
    EXPECT_EQ(QDir(work()).entryList({QStringLiteral("TB_*")}), QStringList());
    EXPECT_EQ(Rows(dm->cmdAceptados, {QStringLiteral("T_Comp"), QStringLiteral("N_Comp"), QStringLiteral("Cod_Integ"),
                                      QStringLiteral("NComp_Rent"), QStringLiteral("Domicilio")}),
              QStringList{QStringLiteral("FAC|A000100000101|") + integridad + QStringLiteral("|104857361|Calle 50 800")});
    EXPECT_EQ(Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("n_comp"), QStringLiteral("cod_error"),
                                    QStringLiteral("descripcionerror")}),
              (QStringList{QStringLiteral("REM|R000100000021|02|El CUIT del destinatario es inválido."),
                           QStringLiteral("REM|R000100000021|27|") + largo}));
    EXPECT_TRUE(dm->cmdTBError->IsEmpty());

    // Written back: the invoice's link, its totals, and the trip data.
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'N/C' AND N_COMP = 'A000100000101'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE N_COMP = 'R000100000021'")), 0);
    const auto row = Query(QStringLiteral("SELECT ID_A_RENTA, HORA_SAL, FILLER, NCOMP_RENT, COD_INTEG, COT, NRO_PLANTA, "
                                          "NRO_PUERTA, PATENTE_TR, PATENTE_AC, REC_TIPO FROM GVA124"));
    ASSERT_EQ(row->recordCount(), 1);
    EXPECT_EQ(row->value(0).toInt32(), 1);
    EXPECT_EQ(row->value(1).toString(), QStringLiteral("083000"));
    EXPECT_EQ(row->value(2).toString(), QStringLiteral("000001"));
    EXPECT_EQ(row->value(3).toInt64(), 104857361);
    EXPECT_EQ(row->value(4).toString(), integridad);
    EXPECT_EQ(row->value(5).toString(), QStringLiteral("2026121200001234"));
    EXPECT_EQ(row->value(6).toInt32(), 7);
    EXPECT_EQ(row->value(7).toInt32(), 12);
    EXPECT_EQ(row->value(8).toString(), QStringLiteral("AB123CD"));
    EXPECT_EQ(row->value(9).toString(), QStringLiteral("XYZ987"));
    EXPECT_EQ(row->value(10).toString(), QStringLiteral("U"));
    EXPECT_FALSE(conn->InTransaction());

    // The next sending takes the next sequence and the next link number.
    Cargar({{QStringLiteral("N/C"), QStringLiteral("A000100000101")}});
    agency.answer(200, Reply({{QStringLiteral("03 A000100000101"), QStringLiteral("si"), {}, {}}}, QStringLiteral("7")));
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_TRUE(dm->UltimoArchivoCOT().endsWith(QLatin1String("_000002.txt")));
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'N/C'")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COT FROM GVA124 WHERE ID_A_RENTA = 2")), QString());
}

TEST_F(Upload, AcceptedDispatchNoteUpdatesStockMovementOnly)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    agency.answer(200, Reply({{QStringLiteral("91 R000100000021"), QStringLiteral("SI"), {}, {}}}));
    Point(agency.url());
    Cargar({{QStringLiteral("REM"), QStringLiteral("R000100000021")}});
    dm->cmdSeleccionComprobantes->Edit();
    dm->cmdSeleccionComprobantes->FieldByName(u"TotalKilogramos")->SetAsFloat(41.5);
    dm->cmdSeleccionComprobantes->Post();
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE N_COMP = 'R000100000021'")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT CANTIDAD_KILOS FROM STA14 WHERE N_COMP = 'R000100000021'")).toDouble(), 41.5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1);
}

TEST_F(Upload, OneDocumentFailingToWriteLeavesNothingOfItsOwn)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}},
                              {QStringLiteral("91 R000100000021"), QStringLiteral("SI"), {}, {}}}));
    Point(agency.url());
    LoadTwo();
    // The invoice's stock movement goes away after its gva12 row was updated: none of its writes stay.
    conn->Execute(QStringLiteral("DELETE FROM STA14 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE N_COMP = 'A000100000101' AND T_COMP = 'FAC'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE N_COMP = 'R000100000021'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1);
    EXPECT_EQ(Rows(dm->cmdAceptados, {QStringLiteral("N_Comp")}), QStringList{QStringLiteral("R000100000021")});
    ASSERT_EQ(Rows(dm->cmdErrores, {QStringLiteral("n_comp")}), QStringList{QStringLiteral("A000100000101")});
    EXPECT_TRUE(Rows(dm->cmdErrores, {QStringLiteral("descripcionerror")}).at(0).contains(QStringLiteral("sta14")));
}
TEST_F(Upload, ReplyThatCannotBeRecordedListsNothingAsAccepted)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    Point(agency.url());
    LoadTwo();
    conn->Execute(QStringLiteral("CREATE TABLE PADRE (ID INTEGER PRIMARY KEY)"));
    conn->Execute(QStringLiteral("CREATE TABLE HIJO (P INTEGER REFERENCES PADRE (ID) DEFERRABLE INITIALLY DEFERRED)"));
    conn->Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    const struct
    {
        const char *name;
        const char *trigger;
    } cases[] = {
        // Every document's writes go through, but the commit is refused.
        {"commit refused", "CREATE TRIGGER FALLA AFTER INSERT ON GVA124 BEGIN INSERT INTO HIJO VALUES (99); END"},
        // The first document's failure ends the whole transaction: its writes cannot be undone on their own.
        {"transaction lost", "CREATE TRIGGER FALLA AFTER UPDATE ON GVA12 BEGIN SELECT RAISE(ROLLBACK, 'rechazado'); END"},
    };
    for (const auto &c : cases) {
        conn->Execute(QString::fromLatin1(c.trigger));
        agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}},
                                  {QStringLiteral("91 R000100000021"), QStringLiteral("SI"), {}, {}}}));
        ASSERT_TRUE(dm->GenerarASCII()) << c.name;
        EXPECT_TRUE(dm->cmdAceptados->IsEmpty()) << c.name;
        EXPECT_EQ(Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("n_comp")}),
                  (QStringList{QStringLiteral("FAC|A000100000101"), QStringLiteral("REM|R000100000021")}))
            << c.name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0) << c.name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), 0) << c.name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM STA14 WHERE ID_A_RENTA <> 0")), 0) << c.name;
        EXPECT_FALSE(conn->InTransaction()) << c.name;
        // Rolled back as a whole: never reported as processed.
        const TResultadoEnvio &r = dm->ResultadoEnvio();
        EXPECT_EQ(r.Estado, TEstadoEnvio::AceptadosSinGrabar) << c.name;
        EXPECT_EQ(r.Aceptados, 2) << c.name;
        EXPECT_EQ(r.Grabados, 0) << c.name;
        EXPECT_EQ(r.NoGrabados.size(), 2) << c.name;
        EXPECT_TRUE(QFile::exists(r.RespuestaGuardada)) << c.name;
        // The database refused the write-back: the reply and the record wait for the next sending.
        const TEnvioCOT &e = dm->EnvioActual();
        EXPECT_TRUE(QFile::exists(QDir(work()).filePath(e.ArchivoEnvio()))) << c.name;
        EXPECT_TRUE(QFile::exists(QDir(work()).filePath(e.ArchivoRespuesta()))) << c.name;
        EXPECT_TRUE(r.Mensaje.contains(QStringLiteral("La respuesta de Rentas queda pendiente"))) << c.name;
        conn->Execute(QStringLiteral("DROP TRIGGER FALLA"));
        for (const QString &f : QDir(work()).entryList({QStringLiteral("TB_*")}))
            QFile::remove(QDir(work()).filePath(f));
    }
}

TEST_F(Upload, NothingWrittenWhenNothingIsAccepted)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    Point(agency.url());
    LoadTwo();

    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("NO"), {}, {{QStringLiteral("12"), QStringLiteral("Fecha")}}},
                              {QStringLiteral("91 R000100000021"), QStringLiteral("NO"), {}, {{QStringLiteral("13"), QStringLiteral("Peso")}}}}));
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("cod_error")}),
              (QStringList{QStringLiteral("FAC|12"), QStringLiteral("REM|13")}));
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::Procesado);
    EXPECT_TRUE(dm->cmdAceptados->IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);

    // File-level errors: only their list; an earlier accepted reply is not read again.
    const struct
    {
        const char *name;
        QByteArray reply;
        QStringList rows;
    } fileErrors[] = {
        {"flat, one line", kFileError,
         {QStringLiteral("DATO|07|El CUIT del usuario no coincide con el de la empresa del archivo (código).")}},
        {"flat, indented", kFileErrorIndented,
         {QStringLiteral("ERROR INESPERADO|00|Error inesperado al procesar el archivo.")}},
        {"wrapped", kFileErrorsWrapped,
         {QStringLiteral("DATO|10|La cantidad de remitos del registro 04 no coincide."),
          QStringLiteral("DATO|45|El nombre del archivo no respeta el formato (código).")}},
    };
    for (const auto &c : fileErrors) {
        agency.answer(200, c.reply);
        ASSERT_TRUE(dm->GenerarASCII()) << c.name;
        EXPECT_TRUE(Respuestas().isEmpty()) << c.name;
        EXPECT_EQ(Rows(dm->cmdTBError, {QStringLiteral("Tipo"), QStringLiteral("Codigo"), QStringLiteral("Descripcion")}),
                  c.rows)
            << c.name;
        EXPECT_TRUE(dm->cmdErrores->IsEmpty()) << c.name;
        const TResultadoEnvio &r = dm->ResultadoEnvio();
        EXPECT_EQ(r.Estado, TEstadoEnvio::ErrorDeArchivo) << c.name;
        EXPECT_FALSE(r.VaciarSeleccion()) << c.name;
        EXPECT_EQ(r.Aceptados + r.Grabados + r.Rechazados, 0) << c.name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0) << c.name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), 0) << c.name;
        EXPECT_FALSE(conn->InTransaction()) << c.name;
    }
}

// A certificate that does not verify stops the sending before the file goes:
// sending again is safe, and the user is told so, with what was wrong.
TEST_F(Upload, AnUntrustedAgencyNeverGetsTheFile)
{
    const testsupport::TestCertificates certs = testsupport::makeTestCertificates(dir.path());
    ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
    const QString sinCa = dir.file(QStringLiteral("no-existe/ca.pem"));
    const struct
    {
        const char *name;
        QString cert, key, ca;
        QString motivo;
    } cases[] = {
        {"signed by an unknown CA", certs.untrustedCertFile, certs.untrustedKeyFile, certs.caFile,
         QStringLiteral("El certificado del servidor 127.0.0.1 no está firmado por una autoridad de certificación de "
                        "confianza: la conexión no es segura.")},
        {"expired", certs.expiredCertFile, certs.expiredKeyFile, certs.caFile,
         QStringLiteral("El certificado del servidor 127.0.0.1 está vencido: la conexión no es segura.")},
        {"not valid yet", certs.futureCertFile, certs.futureKeyFile, certs.caFile,
         QStringLiteral("El certificado del servidor 127.0.0.1 todavía no es válido: verifique la fecha y la hora de "
                        "esta computadora.")},
        {"for another host", certs.wrongHostCertFile, certs.wrongHostKeyFile, certs.caFile,
         QStringLiteral("El servidor 127.0.0.1 presentó un certificado emitido para otro servidor: la conexión no es "
                        "segura.")},
        {"CA file missing", certs.certFile, certs.keyFile, sinCa,
         QStringLiteral("No existe el archivo de autoridades de certificación ") + sinCa + u'.'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeAgency agency({c.cert, c.key, false});
        ASSERT_TRUE(agency.isRunning());
        agency.answer(200, Reply({}));
        dm->CaBundle = c.ca;
        Point(agency.url());
        LoadTwo();
        EXPECT_FALSE(dm->GenerarASCII());
        EXPECT_TRUE(agency.requests().isEmpty());
        const TResultadoEnvio &r = dm->ResultadoEnvio();
        EXPECT_EQ(r.Estado, TEstadoEnvio::EnvioFallido);
        EXPECT_EQ(r.Mensaje, QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas.\n") + c.motivo
                                 + QStringLiteral("\nEl archivo no llegó a Rentas: puede enviarlo nuevamente."));
        EXPECT_TRUE(r.RespuestaGuardada.isEmpty());
        EXPECT_TRUE(Respuestas().isEmpty());
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
        EXPECT_TRUE(messages.Requests.isEmpty());
    }
}

TEST_F(Upload, SecureAgencyWithItsCaTrusted)
{
    const testsupport::TestCertificates certs = testsupport::makeTestCertificates(dir.path());
    ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
    FakeAgency agency({certs.certFile, certs.keyFile, false});
    ASSERT_TRUE(agency.isRunning());
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}}}));
    QString url = agency.url();
    url.replace(QLatin1String("https"), QLatin1String("HTTPS"));
    Point(url);
    dm->CaBundle = certs.caFile;
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    ASSERT_TRUE(dm->GenerarASCII());
    ASSERT_EQ(agency.requests().size(), 1);
    EXPECT_FALSE(agency.requests().at(0).tlsVersion.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1);
}

TEST_F(Upload, ProxyOnlyWhenTheSettingsAskForIt)
{
    FakeAgency agency;
    testsupport::FakeProxy proxy(QStringLiteral("ana"), QStringLiteral("secreta"));
    ASSERT_TRUE(agency.isRunning());
    ASSERT_TRUE(proxy.isRunning()) << proxy.error().toStdString();
    agency.answer(200, kFileError);
    Point(agency.url());
    conn->Execute(QStringLiteral("UPDATE GVA123 SET SERVIDOR = '127.0.0.1', PORT_PROXY = ?, USER_PROXY = 'ana', "
                                 "PROXY_CONT = 'secreta'"),
                  {DbValue(int(proxy.port()))});
    {
        // The environment's proxy is no setting of the program: with the settings off it goes straight.
        const QByteArray url = "http://ana:secreta@127.0.0.1:" + QByteArray::number(proxy.port());
        testsupport::ScopedEnv http("http_proxy", url), https("https_proxy", url), todos("all_proxy", url);
        ASSERT_TRUE(dm->GenerarASCII());
    }
    EXPECT_TRUE(proxy.uses().isEmpty());
    EXPECT_EQ(agency.requests().size(), 1);

    conn->Execute(QStringLiteral("UPDATE GVA123 SET AUT_BASICA = 1"));
    ASSERT_TRUE(dm->GenerarASCII());
    ASSERT_EQ(proxy.uses().size(), 1);
    EXPECT_TRUE(proxy.uses().at(0).authorized);
    EXPECT_EQ(agency.requests().size(), 2);
}

// What is posted is the COT file as composed and recorded, whatever is put
// under its name in the shared folder before the post: a link to another
// file is not followed, another plain file is not sent in its place.
TEST_F(Upload, TheAgencyGetsTheFileAsComposed)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, kFileError);
    Point(agency.url());
    LoadTwo();
    ASSERT_TRUE(dm->GenerarASCII());
    ASSERT_EQ(agency.requests().size(), 1);
    auto archivo = [&](int i) {
        const auto requests = agency.requests();
        for (const auto &part : requests.at(i).parts)
            if (part.name == QLatin1String("file"))
                return part;
        return testsupport::ReceivedPart();
    };
    const testsupport::ReceivedPart compuesto = archivo(0);
    ASSERT_TRUE(compuesto.data.startsWith("01|")) << compuesto.data.toStdString();
    const QString secreto = dir.file(QStringLiteral("secreto.txt"));
    testsupport::writeAll(secreto, "clave del usuario\r\n");
    const struct
    {
        const char *name;
        std::function<void(const QString &)> poner;
    } cases[] = {
        {"a link to another file", [&](const QString &path) {
             QFile::remove(path);
             QFile::link(secreto, path);
         }},
        {"another plain file", [&](const QString &path) {
             QFile::remove(path);
             testsupport::writeAll(path, "01|20111111112\r\n");
         }},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(dm->Generar_Archivo_Txt()) << c.name;
        const TEnvioCOT envio = [&] {
            TEnvioCOT e;
            e.Archivo = dm->UltimoArchivoCOT();
            return e;
        }();
        c.poner(QDir(work()).filePath(envio.Archivo));
        ASSERT_TRUE(dm->Enviar_Archivo_a_Rentas()) << c.name;
        const int n = int(agency.requests().size()) - 1;
        EXPECT_EQ(archivo(n).fileName, compuesto.fileName) << c.name;
        EXPECT_EQ(archivo(n).data, compuesto.data) << c.name;
        for (const QString &f : {envio.Archivo, envio.ArchivoEnvio(), envio.ArchivoRespuestaError()})
            QFile::remove(QDir(work()).filePath(f));
    }
    EXPECT_EQ(testsupport::readAll(secreto), QByteArray("clave del usuario\r\n"));
}

// A page that echoes the request shows the passwords as typed, HTML-escaped,
// URL-encoded, JSON-escaped and in base64 (alone, and with the user as a basic
// authentication header carries them): none of them reaches the log or the page kept for the user,
// which is its owner's only.
TEST_F(Upload, PasswordsNeverReachTheLogNorTheKeptPage)
{
    testsupport::ScopedEnv logs("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("appdata")).toLocal8Bit());
    TQvPaths::ResetCache();
    TManagedLogFile::ClearThreadData();
    FakeAgency agency;
    testsupport::FakeProxy proxy(QStringLiteral("ana"), QStringLiteral("secreta"));
    ASSERT_TRUE(agency.isRunning());
    ASSERT_TRUE(proxy.isRunning());
    // Padded to far more than a log line should hold.
    // A JSON echo and the headers a proxy shows, in base64, follow the page.
    const QByteArray eco = R"({"clave": "cl\u003ca\u003eve\u0026\u00f1", "Authorization": "Basic )"
                           R"(MzA3MTIzNDU2NzE6Y2w8YT52ZSbx", "Proxy-Authorization": "Basic YW5hOmVxdWl2b2NhZGE=", )"
                           R"("b64": "Y2w8YT52ZSbDsQ=="})";
    const QByteArray ecoOculto =
        R"({"clave": "***", "Authorization": "Basic ***", "Proxy-Authorization": "Basic ***", "b64": "***"})";
    const QByteArray pagina = QStringLiteral("<html>Usuario 30712345671 clave cl&lt;a&gt;ve&amp;ñ (cl%3Ca%3Eve%26%F1, "
                                             "cl<a>ve&ñ) proxy equivocada, intente más tarde</html>")
                                  .toLatin1()
                              + eco + QByteArray(200000, 'x');
    agency.answer(200, pagina);
    Point(agency.url());
    conn->Execute(QStringLiteral("UPDATE GVA123 SET USER_CONT = ?, AUT_BASICA = 1, SERVIDOR = '127.0.0.1', PORT_PROXY = ?, "
                                 "USER_PROXY = 'ana', PROXY_CONT = 'equivocada'"),
                  {DbValue(QStringLiteral("cl<a>ve&ñ")), DbValue(int(proxy.port()))});
    EXPECT_FALSE(dm->GenerarASCII()); // the proxy refuses the credentials
    conn->Execute(QStringLiteral("UPDATE GVA123 SET AUT_BASICA = 0"));
    EXPECT_FALSE(dm->GenerarASCII()); // the agency's page is logged, capped and masked
    const TResultadoEnvio r = dm->ResultadoEnvio();
    const QString log = testsupport::logFilesText(dir.file(QStringLiteral("appdata/Quarv/Logs")));
    TManagedLogFile::ClearThreadData();
    TQvPaths::ResetCache();
    EXPECT_TRUE(log.contains(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(<html>Usuario 30712345671 clave *** (***, ***) proxy ***, intente más "
                                            "tarde</html>")
                             + QString::fromLatin1(ecoOculto) + QStringLiteral("xxx")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" bytes en total])")));
    for (const char *clave : {"cl<a>ve", "cl&lt;a", "cl%3Ca", "equivocada", "cl\\u003ca", "MzA3MTIz", "YW5hOmVx", "Y2w8YT52"})
        EXPECT_EQ(log.count(QString::fromLatin1(clave)), 0) << clave;
    EXPECT_LT(log.size(), 20000);
    // The page itself is kept for the user beside the sending's file, whole but for the passwords.
    EXPECT_EQ(r.Estado, TEstadoEnvio::EnvioSinRespuesta);
    EXPECT_TRUE(r.RespuestaGuardada.endsWith(QStringLiteral("_RespuestaRentas_20261212_090000.txt")))
        << r.RespuestaGuardada.toStdString();
    EXPECT_EQ(testsupport::readAll(r.RespuestaGuardada),
              QStringLiteral("<html>Usuario 30712345671 clave *** (***, ***) proxy ***, intente más tarde</html>").toLatin1()
                  + ecoOculto + QByteArray(200000, 'x'));
    EXPECT_EQ(QFile::permissions(r.RespuestaGuardada) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
}

// The proxy refuses the request or cannot be reached: the file never reached
// the agency, the user hears so with the proxy named, and no page of the
// proxy is kept as the agency's.
TEST_F(Upload, ProxyFailuresSayTheFileDidNotReachTheAgency)
{
    FakeAgency agency;
    testsupport::FakeProxy proxy(QStringLiteral("ana"), QStringLiteral("secreta"));
    ASSERT_TRUE(agency.isRunning());
    ASSERT_TRUE(proxy.isRunning());
    agency.answer(200, kFileError);
    Point(agency.url());
    LoadTwo();
    for (const auto &c : testsupport::proxyFaults(proxy)) {
        SCOPED_TRACE(c.name);
        conn->Execute(QStringLiteral("UPDATE GVA123 SET AUT_BASICA = 1, SERVIDOR = '127.0.0.1', PORT_PROXY = ?, "
                                     "USER_PROXY = 'ana', PROXY_CONT = 'equivocada'"),
                      {DbValue(int(c.port))});
        EXPECT_FALSE(dm->GenerarASCII());
        const TResultadoEnvio r = dm->ResultadoEnvio();
        EXPECT_EQ(r.Estado, TEstadoEnvio::EnvioFallido);
        EXPECT_EQ(r.Mensaje, QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas.\n") + c.said
                                 + QStringLiteral("\nEl archivo no llegó a Rentas: puede enviarlo nuevamente."));
        EXPECT_TRUE(r.RespuestaGuardada.isEmpty());
        EXPECT_TRUE(QDir(work()).entryList({QStringLiteral("*Respuesta*")}, QDir::Files).isEmpty());
    }
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
}

// An agency value far longer than its size (a numeroComprobante of 2 MB) is
// shown and logged by its beginning and its length; the kept reply holds it all.
TEST_F(Upload, HugeAgencyValuesAreCappedInMessagesAndTheLog)
{
    testsupport::ScopedEnv logs("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("appdata")).toLocal8Bit());
    TQvPaths::ResetCache();
    TManagedLogFile::ClearThreadData();
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    Point(agency.url());
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    const QString enorme(2 * 1024 * 1024, u'7');
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}}}, enorme));
    ASSERT_TRUE(dm->GenerarASCII());
    const TResultadoEnvio r = dm->ResultadoEnvio();
    const QString log = testsupport::logFilesText(dir.file(QStringLiteral("appdata/Quarv/Logs")));
    TManagedLogFile::ClearThreadData();
    TQvPaths::ResetCache();

    EXPECT_EQ(r.Estado, TEstadoEnvio::AceptadosSinGrabar);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
    EXPECT_LT(r.Mensaje.size(), 5000);
    EXPECT_TRUE(r.Mensaje.contains(QStringLiteral("Nro. Comp. de Rentas: ") + enorme.left(500)
                                   + QStringLiteral("... [2097152 caracteres en total]")))
        << r.Mensaje.left(2000).toStdString();
    ASSERT_EQ(r.NoGrabados.size(), 1);
    EXPECT_LT(r.NoGrabados.at(0).size(), 2000);
    EXPECT_LT(log.size(), 50000);
    EXPECT_TRUE(log.contains(QStringLiteral("[2097152 caracteres en total]")));
    EXPECT_EQ(testsupport::readAll(r.RespuestaGuardada), agency.requests().value(0).reply);
}

// A link planted under the turn's lock file in the shared folder is never
// followed: the sending stops before the file goes, and says why.
TEST_F(Upload, ALinkPlantedAsTheTurnsLockStopsTheSending)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}}}));
    Point(agency.url());
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    const QString destino = dir.file(QStringLiteral("ajeno"));
    const QString turno = QDir(work()).filePath(QStringLiteral("EnvioCOT.lock"));
    ASSERT_TRUE(QFile::link(destino, turno));
    EXPECT_FALSE(dm->GenerarASCII());
    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::ArchivoNoGenerado);
    EXPECT_EQ(r.Mensaje, QStringLiteral("No se pudo grabar el archivo para Rentas en la carpeta ") + work()
                             + QStringLiteral(" (") + turno
                             + QStringLiteral(" es un enlace simbólico). El archivo no se envió."));
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_TRUE(QFileInfo(turno).isSymLink());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
}

TEST_F(Upload, MissingTransformationIsAFailedConversion)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), {}, {}}}));
    Point(agency.url());
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    ASSERT_TRUE(QFile::remove(QDir(work()).filePath(QStringLiteral("TransformationCOT.xtr"))));
    EXPECT_FALSE(dm->GenerarASCII());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
    EXPECT_TRUE(messages.Requests.isEmpty());
    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::RespuestaNoInterpretada);
    EXPECT_EQ(r.RespuestaGuardada, Copia("TB_30712345671_007012_20261212_000001_FileLogRentas_20261212_090000.xml"));
    EXPECT_EQ(Respuestas(), QStringList{QFileInfo(r.RespuestaGuardada).fileName()});
    EXPECT_EQ(r.Mensaje, QStringLiteral("La respuesta de Rentas no pudo interpretarse. Se guardó en ") + r.RespuestaGuardada
                             + QStringLiteral(".\nRentas puede haber procesado el archivo: antes de enviarlo nuevamente, "
                                              "verifique en Rentas si sus comprobantes ya tienen COT."));
    // The copy outlives the data module.
    dm.reset();
    EXPECT_TRUE(QFile::exists(r.RespuestaGuardada));
}

// The agency accepts both documents; the second cannot be recorded. The first
// stays recorded, the second is listed with what the agency gave it, and the
// reply outlives the data module. Gone from the database, the second stays
// held by the sending's record: entered again, it would not go unasked.
TEST_F(Upload, AcceptedDocumentThatCannotBeRecordedIsNotLost)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    Point(agency.url());
    dm->Empresa = QStringLiteral("DEMO");
    LoadTwo();
    const QByteArray enviada =
        Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), QStringLiteral("2026121200001234"), {}},
               {QStringLiteral("91 R000100000021"), QStringLiteral("SI"), QStringLiteral("2026121200001235"), {}}},
              QStringLiteral("104857361"), QStringLiteral("ab12cd34"), true);
    agency.answer(200, enviada);
    // The dispatch note's stock movement is gone by the time the reply comes.
    conn->Execute(QStringLiteral("DELETE FROM STA14 WHERE N_COMP = 'R000100000021'"));
    ASSERT_TRUE(dm->GenerarASCII());

    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1);
    EXPECT_EQ(Rows(dm->cmdAceptados, {QStringLiteral("N_Comp")}), QStringList{QStringLiteral("A000100000101")});
    const QStringList errores = Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("n_comp"),
                                                      QStringLiteral("descripcionerror")});
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores.at(0).startsWith(QStringLiteral(
        "REM|R000100000021|Aceptado por Rentas y no grabado. Nro. Comp. de Rentas: 104857361 - Cód. de Integridad: "
        "ab12cd34 - COT: 2026121200001235. Motivo: No se encontró el comprobante REM R000100000021 en sta14.")))
        << errores.at(0).toStdString();

    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::AceptadosSinGrabar);
    EXPECT_TRUE(r.RespuestaProcesada());
    EXPECT_FALSE(r.VaciarSeleccion());
    EXPECT_EQ(r.Aceptados, 2);
    EXPECT_EQ(r.Grabados, 1);
    EXPECT_EQ(r.Rechazados, 0);
    const QString copia = Copia("TB_30712345671_007012_20261212_000001_FileLogRentas_20261212_090000.xml");
    EXPECT_EQ(r.RespuestaGuardada, copia);
    EXPECT_EQ(r.NoGrabados, QStringList{QStringLiteral("REM R000100000021 - Nro. Comp. de Rentas: 104857361 - Cód. de "
                                                       "Integridad: ab12cd34 - COT: 2026121200001235")});
    EXPECT_EQ(r.Mensaje, QStringLiteral("Rentas aceptó comprobantes que no se pudieron grabar en la base de datos:\n"
                                        "REM R000100000021 - Nro. Comp. de Rentas: 104857361 - Cód. de Integridad: "
                                        "ab12cd34 - COT: 2026121200001235\nLa respuesta de Rentas se guardó en ")
                             + copia + u'.');
    TEnvioCOT retenido;
    ASSERT_TRUE(TEnvioCOT::LeerRegistro(
        QStringLiteral("TB_30712345671_007012_20261212_000001_Incierto.json"),
        testsupport::readAll(Copia("TB_30712345671_007012_20261212_000001_Incierto.json")), QStringLiteral("30712345671"),
        retenido));
    ASSERT_EQ(retenido.Documentos.size(), 1);
    EXPECT_EQ(retenido.Documentos.at(0).Tipo + u' ' + retenido.Documentos.at(0).Numero, QStringLiteral("REM R000100000021"));
    dm.reset();
    EXPECT_EQ(Respuestas(), QStringList{QFileInfo(copia).fileName()});
    EXPECT_EQ(testsupport::readAll(copia), agency.requests().value(0).reply);
}

// A value longer than the agency's own size sets only its document apart.
TEST_F(Upload, ValueTooLongSetsOnlyItsDocumentApart)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    Point(agency.url());
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")},
            {QStringLiteral("REM"), QStringLiteral("R000100000021")},
            {QStringLiteral("FAC"), QStringLiteral("B000100000045")}});
    const QString largo(180, u'x');
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), QStringLiteral("1234567890123456789012345"), {}},
                              {QStringLiteral("91 R000100000021"), QStringLiteral("SI"), QStringLiteral("2026121200001235"), {}},
                              {QStringLiteral("06 B000100000045"), QStringLiteral("NO"), {}, {{QStringLiteral("33"), largo}}}}));
    ASSERT_TRUE(dm->GenerarASCII());
    // The dispatch note is recorded; the invoice with a 25-character COT is listed, not recorded.
    EXPECT_EQ(Rows(dm->cmdAceptados, {QStringLiteral("N_Comp")}), QStringList{QStringLiteral("R000100000021")});
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1);
    const QStringList errores = Rows(dm->cmdErrores, {QStringLiteral("n_comp"), QStringLiteral("cod_error"),
                                                      QStringLiteral("descripcionerror")});
    ASSERT_EQ(errores.size(), 2);
    // The rejection's long message fits the result list whole.
    EXPECT_EQ(errores.at(0), QStringLiteral("B000100000045|33|") + largo);
    EXPECT_TRUE(errores.at(1).startsWith(QStringLiteral("A000100000101||Aceptado por Rentas y no grabado. ")))
        << errores.at(1).toStdString();
    EXPECT_TRUE(errores.at(1).contains(QStringLiteral("COT: 1234567890123456789012345")));
    EXPECT_TRUE(errores.at(1).contains(QStringLiteral("cot de 25 caracteres (máximo 20)")));
    const TResultadoEnvio r = dm->ResultadoEnvio();
    EXPECT_EQ(r.Estado, TEstadoEnvio::AceptadosSinGrabar);
    EXPECT_EQ(r.Aceptados, 2);
    EXPECT_EQ(r.Grabados, 1);
    EXPECT_EQ(r.Rechazados, 1);
    EXPECT_TRUE(QFile::exists(r.RespuestaGuardada));

    // A file-level message longer than the agency's size is still listed.
    const QString mensaje(170, u'm');
    agency.answer(200, QByteArrayLiteral("<?xml version='1.0' encoding='ISO-8859-1'?><TBError><tipoError>DATO</tipoError>"
                                         "<codigoError>07</codigoError><mensajeError>")
                           + mensaje.toLatin1() + QByteArrayLiteral("</mensajeError></TBError>"));
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(Rows(dm->cmdTBError, {QStringLiteral("Codigo"), QStringLiteral("Descripcion")}),
              QStringList{QStringLiteral("07|") + mensaje});
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::ErrorDeArchivo);
}

// An invoice and a credit note with the same number are two documents: the
// reply's code tells them apart.
TEST_F(Upload, SameNumberUnderTwoCodesIsTwoDocuments)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    Point(agency.url());
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}, {QStringLiteral("N/C"), QStringLiteral("A000100000101")}});
    agency.answer(200, Reply({{QStringLiteral("03 A000100000101"), QStringLiteral("SI"), {}, {}},
                              {QStringLiteral("01 A000100000101"), QStringLiteral("NO"), {},
                               {{QStringLiteral("40"), QStringLiteral("El comprobante ya fue procesado.")}}}}));
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(Rows(dm->cmdAceptados, {QStringLiteral("T_Comp"), QStringLiteral("N_Comp")}),
              QStringList{QStringLiteral("N/C|A000100000101")});
    EXPECT_EQ(Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("cod_error")}), QStringList{QStringLiteral("FAC|40")});
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'N/C'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 0);
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::Procesado);
}

// Nothing is posted when the settings cannot be read or a document has no amount.
TEST_F(Upload, NothingIsPostedWithoutSettingsOrAmount)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    agency.answer(200, Reply({}));
    Point(agency.url());
    LoadTwo();

    conn->Execute(QStringLiteral("UPDATE GVA123 SET FILLER = '30A12345671'"));
    EXPECT_FALSE(dm->GenerarASCII());
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::ConfiguracionNoLeida);
    EXPECT_TRUE(dm->ResultadoEnvio().Mensaje.startsWith(
        QStringLiteral("No se pudo leer la configuración de conexión a Rentas (tabla GVA123).")));
    EXPECT_TRUE(dm->UltimoArchivoCOT().isEmpty());
    EXPECT_TRUE(agency.requests().isEmpty());
    conn->Execute(QStringLiteral("UPDATE GVA123 SET FILLER = '30712345671'"));

    // The invoice's amount is missing in the ERP: refused by name, never sent as 0.
    conn->Execute(QStringLiteral("UPDATE GVA12 SET IMPORTE = NULL WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
    dm->cmdSeleccionComprobantes->Close();
    LoadTwo();
    EXPECT_FALSE(dm->GenerarASCII());
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::ArchivoNoGenerado);
    EXPECT_EQ(dm->ResultadoEnvio().Mensaje,
              QStringLiteral("El comprobante FAC A000100000101 no tiene importe. El archivo no se envió a Rentas."));
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_TRUE(messages.Requests.isEmpty());
}
