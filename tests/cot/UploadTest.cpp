// One sending against a fake agency of the tests' own: what the agency
// receives, the reply files, the result tables, the rows written back and
// what GenerarASCII answers, for each way the agency (or the road to it) can
// answer.
#include "CotFixture.h"

#include "support/FakeServers.h"
#include "support/ScopedEnv.h"

#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using testsupport::FakeAgency;

namespace {

struct Remito
{
    QString unico;
    QString procesado;
    QString cot;
    QList<QPair<QString, QString>> errores;
};

QByteArray Reply(const QList<Remito> &remitos, const QString &numero = QStringLiteral("104857361"),
                 const QString &integridad = QStringLiteral("9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"))
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TBCOMPROBANTE>\n"
                               "  <cuitEmpresa>30712345671</cuitEmpresa>\n  <numeroComprobante>%1</numeroComprobante>\n"
                               "  <nombreArchivo>TB_30712345671_007012_20261212_000001.txt</nombreArchivo>\n"
                               "  <codigoIntegridad>%2</codigoIntegridad>\n  <validacionesRemitos>\n")
                    .arg(numero, integridad);
    for (const Remito &r : remitos) {
        x += QStringLiteral("    <remito>\n      <numeroUnico>%1</numeroUnico>\n      <procesado>%2</procesado>\n")
                 .arg(r.unico, r.procesado);
        if (!r.cot.isEmpty())
            x += QStringLiteral("      <cot>%1</cot>\n").arg(r.cot);
        if (!r.errores.isEmpty()) {
            x += QStringLiteral("      <errores>\n");
            for (const auto &e : r.errores)
                x += QStringLiteral("        <error><codigo>%1</codigo><descripcion>%2</descripcion></error>\n")
                         .arg(e.first, e.second);
            x += QStringLiteral("      </errores>\n");
        }
        x += QStringLiteral("    </remito>\n");
    }
    x += QStringLiteral("  </validacionesRemitos>\n</TBCOMPROBANTE>\n");
    return x.toUtf8();
}

const QByteArray kFileErrors = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError>\n"
    "  <error><tipoError>Error de archivo</tipoError><codigoError>10</codigoError>"
    "<mensajeError>La cantidad de remitos del registro 04 no coincide.</mensajeError></error>\n"
    "  <error><tipoError>Error de archivo</tipoError><codigoError>02</codigoError>"
    "<mensajeError>El CUIT del usuario no coincide con el de la empresa.</mensajeError></error>\n"
    "  <error><tipoError>Error de archivo</tipoError><codigoError>45</codigoError>"
    "<mensajeError>El nombre del archivo no respeta el formato (código).</mensajeError></error>\n"
    "</TBError>\n").toLatin1();

QStringList Rows(TDataSet *ds, const QStringList &fields)
{
    QStringList rows;
    for (int i = 0; i < int(ds->VisibleRows().size()); ++i) {
        QStringList values;
        for (const QString &f : fields)
            values << ds->FieldTextAt(i, ds->FieldByName(f));
        rows << values.join(u'|');
    }
    return rows;
}

const char *const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

} // namespace

class Upload : public CotFixture
{
protected:
    void SetUp() override
    {
        for (const char *v : kProxyVariables)
            env.emplace_back(std::make_unique<testsupport::ScopedEnv>(v));
        CotFixture::SetUp();
        for (const char *name : {"TransformationCOT.xtr", "TransformationError.xtr"})
            QFile::copy(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/resources/") + QString::fromLatin1(name),
                        QDir(work()).filePath(QString::fromLatin1(name)));
        dm->ConnectTimeout = 5s;
        dm->RequestTimeout = 3s;
    }

    void Point(const QString &url)
    {
        conn->Execute(QStringLiteral("UPDATE GVA123 SET URL = ?"), {DbValue(url)});
    }

    void LoadTwo()
    {
        Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")},
                {QStringLiteral("REM"), QStringLiteral("R000100000021")}});
    }

    bool ReplyFile(const char *name) const { return QFile::exists(QDir(work()).filePath(QString::fromLatin1(name))); }
    int Count(const QString &sql) { return Value(sql).toInt(); }

    std::vector<std::unique_ptr<testsupport::ScopedEnv>> env;
};

TEST_F(Upload, AcceptedAndRejectedDocuments)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("SI"), QStringLiteral("2026121200001234"), {}},
                              {QStringLiteral("91 R000100000021"), QStringLiteral("NO"), {},
                               {{QStringLiteral("2"), QStringLiteral("El CUIT del destinatario es inválido.")},
                                {QStringLiteral("27"), QStringLiteral("El código de producto no existe.")}}}}));
    Point(agency.url());
    LoadTwo();
    ASSERT_TRUE(dm->GenerarASCII());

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
    EXPECT_EQ(parts.at(2).data, testsupport::readAll(QDir(work()).filePath(dm->UltimoArchivoCOT())));

    EXPECT_TRUE(ReplyFile("FileLogRentas.xml"));
    EXPECT_FALSE(ReplyFile("FileLogRentasError.xml"));
    EXPECT_EQ(Rows(dm->cmdAceptados, {QStringLiteral("T_Comp"), QStringLiteral("N_Comp"), QStringLiteral("Cod_Integ"),
                                      QStringLiteral("NComp_Rent"), QStringLiteral("Domicilio")}),
              QStringList{QStringLiteral("FAC|A000100000101|9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8|104857361|Calle 50 800")});
    EXPECT_EQ(Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("n_comp"), QStringLiteral("cod_error")}),
              (QStringList{QStringLiteral("REM|R000100000021|2"), QStringLiteral("REM|R000100000021|27")}));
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
    EXPECT_EQ(row->value(4).toString(), QStringLiteral("9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"));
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
        conn->Execute(QStringLiteral("DROP TRIGGER FALLA"));
    }
}

TEST_F(Upload, NothingWrittenWhenNothingIsAccepted)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning());
    Point(agency.url());
    LoadTwo();

    agency.answer(200, Reply({{QStringLiteral("01 A000100000101"), QStringLiteral("NO"), {}, {{QStringLiteral("12"), QStringLiteral("Fecha")}}},
                              {QStringLiteral("91 R000100000021"), QStringLiteral("NO"), {}, {}}}));
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_EQ(Rows(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("cod_error")}), QStringList{QStringLiteral("FAC|12")});
    EXPECT_TRUE(dm->cmdAceptados->IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);

    // File-level errors: only their list; an earlier accepted reply is not read again.
    agency.answer(200, kFileErrors);
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_FALSE(ReplyFile("FileLogRentas.xml"));
    EXPECT_TRUE(ReplyFile("FileLogRentasError.xml"));
    EXPECT_EQ(Rows(dm->cmdTBError, {QStringLiteral("Codigo"), QStringLiteral("Descripcion")}),
              (QStringList{QStringLiteral("10|La cantidad de remitos del registro 04 no coincide."),
                           QStringLiteral("02|El CUIT del usuario no coincide con el de la empresa."),
                           QStringLiteral("45|El nombre del archivo no respeta el formato (código).")}));
    EXPECT_TRUE(dm->cmdErrores->IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), 0);
    EXPECT_FALSE(conn->InTransaction());
}

TEST_F(Upload, FailedSendingsAreFailures)
{
    const testsupport::TestCertificates certs = testsupport::makeTestCertificates(dir.path());
    ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
    const struct
    {
        const char *name;
        int status;
        QByteArray body;
        bool secure, untrusted, silent;
        const char *replyFile;
    } cases[] = {
        {"HTML error page", 200, QByteArrayLiteral("<html><body>Servicio no disponible</body></html>"), false, false, false, nullptr},
        {"HTTP error status", 500, QByteArrayLiteral("<TBError/>"), false, false, false, nullptr},
        {"malformed reply", 200, QByteArrayLiteral("<?xml version=\"1.0\"?><TBCOMPROBANTE><cuitEmpresa>"), false, false, false, "FileLogRentas.xml"},
        {"never answers", 200, QByteArray(), false, false, true, nullptr},
        {"untrusted certificate", 200, Reply({}), true, true, false, nullptr},
    };
    LoadTwo();
    for (const auto &c : cases) {
        FakeAgency agency(c.secure ? FakeAgency::Tls{c.untrusted ? certs.untrustedCertFile : certs.certFile,
                                                     c.untrusted ? certs.untrustedKeyFile : certs.keyFile, false}
                                   : FakeAgency::Tls{});
        ASSERT_TRUE(agency.isRunning()) << c.name;
        dm->CaBundle = certs.caFile;
        if (c.silent)
            agency.neverAnswer();
        else
            agency.answer(c.status, c.body);
        Point(agency.url());
        messages.Requests.clear();
        EXPECT_FALSE(dm->GenerarASCII()) << c.name;
        EXPECT_EQ(ReplyFile("FileLogRentas.xml"), c.replyFile != nullptr) << c.name;
        EXPECT_FALSE(ReplyFile("FileLogRentasError.xml")) << c.name;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0) << c.name;
        EXPECT_FALSE(conn->InTransaction()) << c.name;
        if (!c.replyFile) {
            ASSERT_EQ(messages.Requests.size(), 1) << c.name;
            EXPECT_EQ(messages.Requests.at(0).Text,
                      QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas."));
        }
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
    agency.answer(200, kFileErrors);
    Point(agency.url());
    conn->Execute(QStringLiteral("UPDATE GVA123 SET SERVIDOR = '127.0.0.1', PORT_PROXY = ?, USER_PROXY = 'ana', "
                                 "PROXY_CONT = 'secreta'"),
                  {DbValue(int(proxy.port()))});
    ASSERT_TRUE(dm->GenerarASCII());
    EXPECT_TRUE(proxy.uses().isEmpty());
    EXPECT_EQ(agency.requests().size(), 1);

    conn->Execute(QStringLiteral("UPDATE GVA123 SET AUT_BASICA = 1"));
    ASSERT_TRUE(dm->GenerarASCII());
    ASSERT_EQ(proxy.uses().size(), 1);
    EXPECT_TRUE(proxy.uses().at(0).authorized);
    EXPECT_EQ(agency.requests().size(), 2);
}

TEST_F(Upload, PasswordsNeverReachTheLog)
{
    testsupport::ScopedEnv logs("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("appdata")).toLocal8Bit());
    TQvPaths::ResetCache();
    TManagedLogFile::ClearThreadData();
    FakeAgency agency;
    testsupport::FakeProxy proxy(QStringLiteral("ana"), QStringLiteral("secreta"));
    ASSERT_TRUE(agency.isRunning());
    ASSERT_TRUE(proxy.isRunning());
    agency.answer(200, QStringLiteral("<html>clave123 equivocada, intente más tarde</html>").toLatin1());
    Point(agency.url());
    conn->Execute(QStringLiteral("UPDATE GVA123 SET AUT_BASICA = 1, SERVIDOR = '127.0.0.1', PORT_PROXY = ?, "
                                 "USER_PROXY = 'ana', PROXY_CONT = 'equivocada'"),
                  {DbValue(int(proxy.port()))});
    EXPECT_FALSE(dm->GenerarASCII()); // the proxy refuses the credentials
    conn->Execute(QStringLiteral("UPDATE GVA123 SET AUT_BASICA = 0"));
    EXPECT_FALSE(dm->GenerarASCII()); // the agency's page is logged whole
    QString log;
    for (const QString &f : QDir(dir.file(QStringLiteral("appdata/Quarv/Logs"))).entryList({QStringLiteral("*.log")}))
        log += QString::fromLatin1(testsupport::readAll(dir.file(QStringLiteral("appdata/Quarv/Logs/")) + f));
    TManagedLogFile::ClearThreadData();
    TQvPaths::ResetCache();
    EXPECT_TRUE(log.contains(QStringLiteral("TdmGenCOT.Enviar_Archivo_a_Rentas "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(<html>clave123 equivocada, intente más tarde</html>)"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("clave123")), 1) << log.toStdString(); // only inside the agency's page
    EXPECT_EQ(log.count(QStringLiteral("equivocada")), 1) << log.toStdString();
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
    EXPECT_TRUE(ReplyFile("FileLogRentas.xml"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
    EXPECT_TRUE(messages.Requests.isEmpty());
}
