// The application context over a fake log-on server and SQLite databases.
#include "app/uInicializacion.h"

#include "app/MessageBoxPresenter.h"
#include "app/uMirvaMessage.h"
#include "app/ufrmMirvaSplash.h"

#include "data/uControlesMirva.h"
#include "foundation/Exceptions.h"
#include "foundation/UQvTextHelpers.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/db/SqliteBackend.h"
#include "platform/logon/LocalLogOnServer.h"
#include "platform/win/Installation.h"
#include "support/FakeLogOn.h"
#include "platform/db/DbValue.h"
#include "platform/db/FormatSettings.h"
#include "support/ContextDoubles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QProcess>

using platform::win::Installation;
using testsupport::FakeCompany;
using testsupport::FakeLogOn;
using testsupport::FakeUser;

namespace {

using testsupport::QuietHost;
using testsupport::TestContext;

// Remembers whether the company connection was still there when the log-on ended.
class WatchingLogOn : public FakeLogOn
{
public:
    void LogOff() override
    {
        // The lookup goes by the name dbTest, the one loggedOn() gives its context. It runs before
        // the base call and while the context is still being torn down, so it sees the connection
        // list as it stands at that moment.
        connectionAtLogOff = TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("dbTest")) != nullptr;
        FakeLogOn::LogOff();
    }
    bool connectionAtLogOff = false;
};

// Each test gets its own temporary folder, installation file, two SQLite files and fake server.
// The log-on factory, the service probe and the installation file name are static and outlive the
// fixture, so what SetUp sets, TearDown has to take back.
class Context : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeInstallation(QStringLiteral("ARG"), QStringLiteral("XKO"));
        companyDb = dir.file(QStringLiteral("empresa.db"));
        systemDb = dir.file(QStringLiteral("sistema.db"));
        // Both databases get an empty table T, so a query through either connection has something
        // to read: the count of 0 in the first test comes from here.
        for (const QString &file : {companyDb, systemDb}) {
            platform::db::SqliteBackend db(file, true);
            db.open();
            db.execute(QStringLiteral("CREATE TABLE T (A int)"));
        }
        server = std::make_shared<WatchingLogOn>();
        // The blanks around the name are input for the first test, which expects UsuarioNombre()
        // to give ANA without them.
        server->user = std::make_shared<FakeUser>(QStringLiteral("  ANA  "), QStringLiteral("U1"));
        // Connection strings are handed over encrypted. A test that replaces one, as the one with
        // the folder falta does, has to encrypt it too.
        server->company = std::make_shared<FakeCompany>(QStringLiteral("Empresa"), QStringLiteral("E1"), QStringLiteral("E1"),
                                                        RsaEncryptHexText(sqlite(companyDb)));
        server->systemConnectionString = RsaEncryptHexText(sqlite(systemDb));
        server->configDir = QStringLiteral("/srv/config");
        server->systemDir = QStringLiteral("/srv/sistema");
        // The blanks around lx300 are part of the input: the printer test expects them gone from
        // the path.
        server->mirvaIni = QStringLiteral("[Impresoras]\r\nEpson= lx300 \r\nOki=ml320\r\n"
                                          "[Fuentes impresoras gráficas]\r\nFuentePorDefecto=Arial\r\n"
                                          "[Impresoras gráficas]\r\nHP=Courier New\r\n");
        server->installedModules = QStringLiteral("XKO");
        // The factory gives out the same shared object as the member server, so a test can change
        // its fields after SetUp and the context sees the change. It captures this and must not
        // outlive the fixture.
        TLogueoMv::SetCoLogOnFactory([this] { return server; });
        // No system-information service here: each ask fails at once.
        TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
    }
    void TearDown() override
    {
        // The contexts are locals of the tests, so they are already gone here and have logged off
        // while the factory was still in place. Leaving the factory set would keep a pointer to a
        // destroyed fixture.
        TLogueoMv::SetCoLogOnFactory({});
        TQvSysInfoStub::SetServiceStateProbe({});
        TQvSysInfoGateWay::FreeCurrentRecords();
        TQvSysInfoStub::ClearCaches();
        Installation::setFileName(QString());
    }

    // Each call writes the same path, so a later call replaces the file under a context that is
    // still alive. A failed ASSERT_TRUE leaves this helper but not the test that called it.
    void writeInstallation(const QString &legislation, const QString &modules)
    {
        platform::win::InstallationContents contents;
        contents.values = {{QStringLiteral("Number"), QStringLiteral("123")},
                           {QStringLiteral("Identification"), QStringLiteral("INST")},
                           {QStringLiteral("Legislation"), legislation},
                           {QStringLiteral("Modules"), modules}};
        const QString path = dir.file(QStringLiteral("installation.ini"));
        ASSERT_TRUE(Installation::create(path, contents));
        Installation::setFileName(path);
    }

    static QString sqlite(const QString &file) { return QStringLiteral("Provider=SQLite;Data Source=") + file; }

    // The name dbTest ties this context to the lookups in the tests and in WatchingLogOn.
    // EXPECT_TRUE is used because the ASSERT macros need a function that returns void; after a
    // failed log-on the context is returned all the same.
    std::unique_ptr<TestContext> loggedOn()
    {
        auto context = std::make_unique<TestContext>(QStringLiteral("dbTest"));
        QString err;
        EXPECT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), QStringLiteral("ana"), QStringLiteral("E1"),
                                                     QStringLiteral("100"), err))
            << err.toStdString();
        return context;
    }

    testsupport::TempDir dir;
    QString companyDb;
    QString systemDb;
    std::shared_ptr<WatchingLogOn> server;
};

TEST_F(Context, ConnectionsAreMadeOnceOnFirstReadAndRegistered)
{
    auto context = loggedOn();
    // The log-on alone opens no company connection: the name is unknown until dbConnection() is
    // first called.
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("dbTest")), nullptr);
    TCB4DataBaseMV *db = context->dbConnection();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(context->dbConnection(), db);
    EXPECT_EQ(context->dbConnectionCN(), db);
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("dbTest")), db);

    TCB4DataBaseMV *system = context->dbSystemConnection();
    EXPECT_NE(system, db);
    // The system connection is registered under the fixed name DBSystem, whatever name the context
    // was given.
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("DBSystem")), system);
    EXPECT_EQ(system->OpenQuery(QStringLiteral("SELECT COUNT(*) FROM T"))->value(0).toInt32(), 0);
    EXPECT_EQ(context->UsuarioNombre(), QStringLiteral("ANA"));
}

TEST_F(Context, AConnectionThatFailsIsTriedAgainOnTheNextRead)
{
    // SQLite creates a missing file but not a missing folder, so opening a database below falta
    // fails.
    server->company->connectionString = RsaEncryptHexText(sqlite(dir.file(QStringLiteral("falta/empresa.db"))));
    auto context = loggedOn();
    EXPECT_ANY_THROW(context->dbConnection());
    // A failed attempt must leave nothing registered. The second read then throws again instead of
    // handing out a null or half-open connection.
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("dbTest")), nullptr);
    EXPECT_ANY_THROW(context->dbConnection());
}

TEST_F(Context, LogOnEndsBeforeTheConnectionsAreFreed)
{
    {
        auto context = loggedOn();
        // The connection has to be read once here. Otherwise nothing would be registered and
        // connectionAtLogOff would stay false whatever the order of the teardown.
        context->dbConnection();
    }
    // The context was destroyed at the end of the block, which logged off once. The flag shows the
    // connection was still registered then, and the last lookup that it is gone now.
    EXPECT_EQ(server->count(QStringLiteral("LogOff")), 1);
    EXPECT_TRUE(server->connectionAtLogOff);
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("dbTest")), nullptr);
}

TEST_F(Context, ModulesLegislationAndFixedTexts)
{
    auto context = loggedOn();
    // Each letter of the server's text XKO counts as one installed module, so X, K and O are found
    // and Z is not.
    for (QChar letter : {u'X', u'K', u'O'})
        EXPECT_TRUE(context->ExisteSistema(letter)) << QString(letter).toStdString();
    EXPECT_FALSE(context->ExisteSistema(u'Z'));
    EXPECT_TRUE(context->HayModuloStock());
    server->installedModules = QStringLiteral("X");
    EXPECT_TRUE(context->HayModuloStock()); // cached

    const struct
    {
        int code;
        // The rows sit on both sides of the borders: 10 and 19 give Argentina, while 9 just below
        // and 20 just above give Chile.
        TLegislacion expected;
    } codes[] = {{9, LChile}, {10, lArg}, {19, lArg}, {20, LChile}};
    for (const auto &c : codes)
        EXPECT_EQ(TInicializacion::LegislacionDeCodigo(c.code), c.expected) << c.code;
    EXPECT_EQ(context->Legislacion(), lArg);
    EXPECT_FALSE(context->EsLegislacionChile());

    EXPECT_EQ(context->IniFiles_UserModule(), QStringLiteral("ACCION;FORM_USER.ini"));
    // The 123 in the path is the Number that writeInstallation() puts in the installation file.
    EXPECT_EQ(context->RegistryPathToolbar(QStringLiteral("Grid")),
              QStringLiteral("\\Software\\Quarv\\Mirva2000\\llaves\\123\\ConfiguracionToolbar\\Grid"));
    EXPECT_TRUE(context->EnterPorTab);
    EXPECT_EQ(context->SystemDir(), QStringLiteral("/srv/sistema"));
}

TEST_F(Context, RegionalFormatsReachTheDatasetLayer)
{
    platform::db::FormatSettings &f = platform::db::formatSettings();
    // These settings are shared by the whole process and are the reverse of what is expected. With
    // them 1234.5 would come out as 1.234,50; the result 1,234.50 shows that making a context put
    // its own separators in place.
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    TestContext context(QStringLiteral("dbTest"));
    EXPECT_EQ(platform::db::formatFloat(QStringLiteral("#,##0.00"), platform::db::Decimal::fromDouble(1234.5)),
              QStringLiteral("1,234.50"));
    const qint64 msecs = platform::db::DbValue::fromDateTime(QDateTime(QDate(2026, 3, 9), QTime(8, 30))).toMSecs();
    // An empty format falls back to the default one, with the day first: 9 March 2026 gives
    // 09/03/2026. The next check needs the Spanish month names and keeps the quoted word as it is.
    EXPECT_EQ(platform::db::formatDateTime(QString(), msecs), QStringLiteral("09/03/2026 08:30"));
    EXPECT_EQ(platform::db::formatDateTime(QStringLiteral("d 'de' mmmm"), msecs), QStringLiteral("9 de Marzo"));
}

TEST_F(Context, LegislationOfTheInstallationIsReadOnce)
{
    // The modules are left empty although the fake server lists XKO. With no log-on the answer for
    // K has to be false, which shows that the server's list is not used.
    writeInstallation(QStringLiteral("CHILE"), QString());
    TestContext context(QStringLiteral("dbTest"));
    EXPECT_EQ(context.Legislacion(), LChile);
    // The file changes after the first read, yet the same context must go on answering Chile.
    writeInstallation(QStringLiteral("ARG"), QString());
    EXPECT_EQ(context.Legislacion(), LChile);
    // Before a log-on the installation file tells the modules.
    EXPECT_FALSE(context.ExisteSistema(u'K'));
}

TEST_F(Context, TextPrintersAndPrinterFontsComeFromTheSuiteIni)
{
    auto context = loggedOn();
    // Each entry joins the printer's name to a path: the value lx300, without its blanks, gets the
    // server's configDir in front and .Prt behind, which makes /srv/config/lx300.Prt.
    EXPECT_EQ(context->LstImpresorasTexto(),
              (QStringList{QStringLiteral("Epson=/srv/config/lx300.Prt"), QStringLiteral("Oki=/srv/config/ml320.Prt")}));
    QString path;
    EXPECT_TRUE(context->EsImpresoraTexto(QStringLiteral("Epson"), path));
    EXPECT_EQ(path, QStringLiteral("/srv/config/lx300.Prt"));
    // The path still holds the Epson file from the call before, so this also checks that an
    // unknown printer empties it.
    EXPECT_FALSE(context->EsImpresoraTexto(QStringLiteral("Laser"), path));
    EXPECT_EQ(path, QString());

    QString defaultFont, printerFont;
    context->GetPrinterFont(QStringLiteral("HP"), defaultFont, printerFont);
    EXPECT_EQ(defaultFont, QStringLiteral("Arial"));
    EXPECT_EQ(printerFont, QStringLiteral("Courier New"));
    // A printer without an entry must clear the Courier New left by the previous call.
    context->GetPrinterFont(QStringLiteral("Otra"), defaultFont, printerFont);
    EXPECT_EQ(printerFont, QString());
}

TEST_F(Context, FoldersOfAnUnreachableServiceAreEmpty)
{
    auto context = loggedOn();
    // The probe set in SetUp answers false, so the folders come back as empty text and no
    // exception reaches the caller.
    EXPECT_EQ(context->WorkingDir(), QString());
    EXPECT_EQ(context->CommonClientDir(), QString());
}

TEST_F(Context, StoredProcedureFailureIsLoggedAndTheMissingResultRaises)
{
    auto context = loggedOn();
    // SQLite has no stored procedures: the run fails, the read of its result raises.
    EXPECT_THROW(context->GetIdFromStoredProcedure(QStringLiteral("GVA12")), Exception);
}

TEST_F(Context, RestaurantInstallationsGetTheSuiteBoxWithoutEnterAsTab)
{
    auto context = loggedOn();
    Inicializacion = context.get();
    ConnectMessageContext(context.get());
    TRecordingMessageBox box;
    // Starts as true, so the check below passes only if OnPresent ran and found the switch off.
    bool enterAsTabWhileShown = true;
    // OnPresent is called while the box is up, the one moment when EnterPorTab is expected to be
    // off. The last check sees that it was put back.
    box.OnPresent = [&](const TMessageBoxRequest &) { enterAsTabWhileShown = context->EnterPorTab; };
    MirvaMessageBox(QStringLiteral("Hola"), QString(), MB_OK);
    // Both links are cut before ASSERT_EQ, which can leave the test at once. They would otherwise
    // go on pointing at a context that is destroyed with this scope.
    ConnectMessageContext(nullptr);
    Inicializacion = nullptr;
    ASSERT_EQ(box.Requests.size(), 1);
    EXPECT_EQ(box.Requests[0].Presentation, TMessagePresentation::Suite); // module 'O'
    EXPECT_FALSE(enterAsTabWhileShown);
    EXPECT_TRUE(context->EnterPorTab);
}

} // namespace

namespace {

// A resource module holding one red picture, made with Qt's resource compiler.
QString makeSplashModule(const testsupport::TempDir &dir)
{
    // An empty result means that some step failed, from a missing rcc to a failed run; the caller
    // turns it into a test failure with its own message.
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    if (!QFileInfo(rcc).isExecutable())
        return QString();
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!image.save(dir.file(QStringLiteral("SPLASHDEMO.png"))))
        return QString();
    // The root prefix makes the picture's resource path its bare file name. The names are
    // relative, so rcc has to run in the temporary folder.
    testsupport::writeAll(dir.file(QStringLiteral("splash.qrc")),
                          "<RCC><qresource prefix=\"/\"><file>SPLASHDEMO.png</file></qresource></RCC>");
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // With --binary rcc writes a resource file that can be loaded at run time, instead of C++
    // source.
    p.start(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), QStringLiteral("splash.rcc"),
                  QStringLiteral("splash.qrc")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return dir.file(QStringLiteral("splash.rcc"));
}

} // namespace

TEST_F(Context, SplashFormShowsTheInstallationsPicture)
{
    const QString module = makeSplashModule(dir);
    ASSERT_FALSE(module.isEmpty()) << "Qt's resource compiler is needed";
    // Taken before any log-on, as the picture to compare with in the cases that must fall back.
    const QImage own = TfrmMirvaSplash().ImgSplash->pixmap().toImage();
    struct Case
    {
        const char *name;
        QString modulePath;
        QString image;
        bool installationPicture;
    };
    const Case cases[] = {
        {"the installation's picture", module, QStringLiteral("SPLASHDEMO"), true},
        {"a picture the module lacks", module, QStringLiteral("OTRA"), false},
        {"no module", dir.file(QStringLiteral("falta.rcc")), QStringLiteral("SPLASHDEMO"), false},
    };
    for (const Case &c : cases) {
        // The server's fields are set before the log-on, and each case makes a new context and a
        // new form, so nothing loaded for one case serves the next.
        server->modulePath = c.modulePath;
        server->splashImage = c.image;
        auto context = loggedOn();
        TfrmMirvaSplash form;
        const QImage shown = form.ImgSplash->pixmap().toImage();
        if (c.installationPicture) {
            EXPECT_EQ(shown.size(), QSize(30, 20)) << c.name;
            EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red)) << c.name;
        } else {
            EXPECT_EQ(shown, own) << c.name;
        }
    }
    // Without a context the form keeps its own picture.
    EXPECT_EQ(TfrmMirvaSplash().ImgSplash->pixmap().toImage(), own);
}

TEST_F(Context, CountryCodeOfTheLogOnAndLegislationAgree)
{
    struct Case
    {
        const char *written;
        TLegislacion legislation;
        const char *country;
    };
    // Codes, names and letter case are mixed. An empty or unknown text such as Uruguay gives
    // Argentina, and the numbers keep the borders 10 to 19.
    const Case cases[] = {
        {"ARG", lArg, "AR"},     {"arg", lArg, "AR"},      {"AR", lArg, "AR"},    {"Argentina", lArg, "AR"},
        {"CHILE", LChile, "CL"}, {"chile", LChile, "CL"},  {"CL", LChile, "CL"},  {"CHL", LChile, "CL"},
        {"10", lArg, "AR"},      {"19", lArg, "AR"},       {"20", LChile, "CL"},  {"9", LChile, "CL"},
        {"", lArg, "AR"},        {"Uruguay", lArg, "AR"},
    };
    for (const Case &c : cases) {
        // Both readers take their answer from this one file. A context reads the legislation once,
        // so each row needs a new one.
        writeInstallation(QString::fromLatin1(c.written), QString());
        TestContext context(QStringLiteral("dbTest"));
        // This local server hides the fixture's fake of the same name. It is given a function that
        // hands its text back unchanged.
        platform::logon::LocalLogOnServer server([](const QString &plain) { return plain; });
        EXPECT_EQ(context.Legislacion(), c.legislation) << c.written;
        EXPECT_EQ(server.GetInstallation()->GetCountryCode(), QString::fromLatin1(c.country)) << c.written;
    }
}
