// Whole sendings as programs of their own when the road to the agency or the
// shared folder misbehaves: a proxy that refuses the request or is not there,
// an error page that echoes the passwords, a link planted as the turn's lock.
#include "E2eFixture.h"

#include "platform/text/Cp1252.h"
#include "support/FakeServers.h"
#include "support/LogFiles.h"
#include "support/ProxyFaults.h"

namespace {

class ConnectionFaults : public E2eFixture
{
protected:
    void SetUp() override
    {
        E2eFixture::SetUp();
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        PointAgency(agency.url());
        invoices = AddInvoices(0, 1);
        documents = WriteDocuments(QStringLiteral("una-factura"), invoices);
    }

    QString Link() { return Value(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE N_COMP = '%1'").arg(invoices.at(0))); }

    testsupport::FakeAgency agency;
    QStringList invoices;
    QString documents;
};

} // namespace

// The proxy refuses the credentials (a plain-http agency: the form went whole
// to the proxy) or its port is closed: the file did not reach the agency, the
// user is told so with the proxy named, and may send it again.
TEST_F(ConnectionFaults, TheProxyRefusesOrIsNotThere)
{
    testsupport::FakeProxy proxy(QStringLiteral("ana"), QStringLiteral("secreta"));
    ASSERT_TRUE(proxy.isRunning()) << proxy.error().toStdString();
    agency.acceptEveryDocument();
    for (const auto &c : testsupport::proxyFaults(proxy)) {
        SCOPED_TRACE(c.name);
        Connect()->Execute(QStringLiteral("UPDATE GVA123 SET AUT_BASICA = 1, SERVIDOR = '127.0.0.1', PORT_PROXY = ?, "
                                          "USER_PROXY = 'ana', PROXY_CONT = 'equivocada'"),
                           {platform::db::DbValue(int(c.port))});
        QString out;
        EXPECT_EQ(RunDriver(out, documents), 1) << out.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tEnvioFallido "))) << out.toStdString();
        EXPECT_TRUE(out.contains(c.said + QStringLiteral(" El archivo no llegó a Rentas: puede enviarlo nuevamente.")))
            << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("se envió a Rentas"))) << out.toStdString();
    }
    EXPECT_EQ(proxy.uses().size(), 1);
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_EQ(Link(), QStringLiteral("0"));
}

// The agency's server answers an error page that echoes the form: the
// password, as typed, HTML-escaped and URL-encoded, is in no log line and in
// no file of the shared folder, and the page kept there is its owner's only.
TEST_F(ConnectionFaults, AnEchoingErrorPageLeavesNoPasswordBehind)
{
    const QString clave = QStringLiteral("cl<a>ve&ñ");
    Connect()->Execute(QStringLiteral("UPDATE GVA123 SET USER_CONT = ?"), {platform::db::DbValue(clave)});
    agency.answer(500,
                  QByteArrayLiteral("<html><body>Error procesando user=30712345671&password=cl%3Ca%3Eve%26%F1 "
                                    "(cl&lt;a&gt;ve&amp;&#241;) - cl<a>ve&\xf1</body></html>"),
                  "text/html");
    QString out;
    EXPECT_EQ(RunDriver(out, documents), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tEnvioSinRespuesta "))) << out.toStdString();
    ASSERT_EQ(agency.requests().size(), 1);
    EXPECT_EQ(agency.requests().at(0).parts.value(1).data, platform::text::toAnsi(clave));

    const QStringList forms = {QStringLiteral("cl<a>ve"), QStringLiteral("cl%3Ca"), QStringLiteral("cl&lt;a")};
    const QString log = testsupport::logFilesText(TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv/Logs"));
    EXPECT_TRUE(log.contains(QStringLiteral("password=*** (***) - ***</body></html>"))) << log.toStdString();
    int kept = 0;
    for (const QFileInfo &f : QDir(System()).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString text = platform::text::fromAnsi(testsupport::readAll(f.filePath()));
        for (const QString &form : forms)
            EXPECT_FALSE(text.contains(form)) << f.fileName().toStdString();
        if (f.fileName().contains(QLatin1String("RespuestaRentas"))) {
            ++kept;
            EXPECT_TRUE(text.contains(QStringLiteral("password=*** (***) - ***</body></html>")));
            EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                      QFile::Permissions())
                << f.fileName().toStdString();
        }
    }
    EXPECT_EQ(kept, 1);
    for (const QString &form : forms)
        EXPECT_FALSE(log.contains(form)) << form.toStdString();
}

// A link planted as the turn's lock file in the shared folder: the sending
// stops before anything is posted, says why, and nothing is created where the
// link points.
TEST_F(ConnectionFaults, ALinkPlantedAsTheTurnsLockIsNeverFollowed)
{
    agency.acceptEveryDocument();
    const QString target = dir.file(QStringLiteral("ajeno"));
    const QString lock = QDir(System()).filePath(QStringLiteral("EnvioCOT.lock"));
    QFile::remove(lock);
    ASSERT_TRUE(QFile::link(target, lock));
    QString out;
    EXPECT_EQ(RunDriver(out, documents), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << out.toStdString();
    EXPECT_TRUE(out.contains(lock + QStringLiteral(" es un enlace simbólico). El archivo no se envió.")))
        << out.toStdString();
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(lock).isSymLink());
    EXPECT_EQ(Link(), QStringLiteral("0"));
}
