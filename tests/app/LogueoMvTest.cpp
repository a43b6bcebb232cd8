#include "app/uLogueoMV.h"
#include "foundation/Exceptions.h"
#include "foundation/UQvTextHelpers.h"
#include "platform/win/Installation.h"
#include "support/FakeLogOn.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using platform::win::Installation;
using testsupport::FakeCompany;
using testsupport::FakeLogOn;
using testsupport::FakeUser;

namespace {

struct Halted
{
    int code;
};

class FakeHost : public TLogueoHost
{
public:
    void ProcessMessages() override { ++processed; }
    void BringToFront() override { ++broughtToFront; }
    qint32 WindowHandle() override { return 77; }
    QString ParamStr(int index) override { return params.value(index); }
    [[noreturn]] void Halt(int exitCode) override { throw Halted{exitCode}; }

    int processed = 0;
    int broughtToFront = 0;
    QStringList params;
};

class LogueoMv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::win::InstallationContents contents;
        contents.values = {{QStringLiteral("Identification"), QStringLiteral("INST-0042")}};
        ASSERT_TRUE(Installation::create(dir.file(QStringLiteral("installation.ini")), contents));
        Installation::setFileName(dir.file(QStringLiteral("installation.ini")));

        server = std::make_shared<FakeLogOn>();
        server->user = std::make_shared<FakeUser>(QStringLiteral("  ANA  "), QStringLiteral("U1"));
        server->company = std::make_shared<FakeCompany>(QStringLiteral("Empresa Uno"), QStringLiteral("E1"),
                                                        QStringLiteral(" EMP1 "));
        TLogueoMv::SetCoLogOnFactory([this] {
            ++created;
            return server;
        });
        host = std::make_shared<FakeHost>();
        logueo = std::make_unique<TLogueoMv>(host);
    }

    void TearDown() override
    {
        logueo.reset();
        TLogueoMv::SetCoLogOnFactory({});
        Installation::setFileName(QString());
    }

    bool activate(QString &err)
    {
        return logueo->ActivateLogon(3, QStringLiteral("/opt/prog"), QStringLiteral("ana"), QStringLiteral("EMP1"),
                                     QStringLiteral("2100"), err);
    }

    // A log-on that went through, for the getters.
    void logOn()
    {
        QString err;
        ASSERT_TRUE(activate(err)) << err.toStdString();
    }

    testsupport::TempDir dir;
    std::shared_ptr<FakeLogOn> server;
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<TLogueoMv> logueo;
    int created = 0;
};

TEST_F(LogueoMv, FreshObjectHasNoServerAndStateOne)
{
    EXPECT_EQ(logueo->LogState(), 1);
    EXPECT_EQ(logueo->LogOnSvr(), nullptr);
    EXPECT_FALSE(logueo->LogAttach());
    EXPECT_FALSE(logueo->LogOnCanceledByUser());
    EXPECT_EQ(logueo->SystemDir(), QString());
    EXPECT_EQ(logueo->DllResource(), 0u);
    EXPECT_THROW(logueo->ConfigDir(), EOleException);
}

TEST_F(LogueoMv, SuccessfulLogOnPassesItsValuesAndChecksTheMenu)
{
    server->options = QStringLiteral("ABM");
    QString err = QStringLiteral("old");
    EXPECT_TRUE(activate(err));
    EXPECT_EQ(err, QString());
    EXPECT_FALSE(logueo->LogOnCanceled());
    EXPECT_EQ(logueo->LogState(), 0);
    EXPECT_EQ(logueo->Opciones(), QStringLiteral("ABM"));
    EXPECT_EQ(server->lastLogOn, (QStringList{QStringLiteral("INST-0042"), QStringLiteral("ana"),
                                              QStringLiteral("EMP1"), QStringLiteral("/opt/prog")}));
    EXPECT_EQ(server->lastModule, 3);
    EXPECT_EQ(server->lastMenu, QStringLiteral("2100"));
    EXPECT_EQ(logueo->IdMenu, QStringLiteral("2100"));
    EXPECT_EQ(server->count(QStringLiteral("LogOff")), 0);
    EXPECT_EQ(logueo->LogOnSvr(), server);
}

TEST_F(LogueoMv, MenuIdSetBeforeTheLogOnIsKept)
{
    logueo->IdMenu = QStringLiteral("1500");
    logOn();
    EXPECT_EQ(server->lastMenu, QStringLiteral("1500"));
}

TEST_F(LogueoMv, CommandLineOverloadTakesParametersThreeToFive)
{
    host->params = {QStringLiteral("gencot"), QStringLiteral("XXX"), QStringLiteral("XXX"), QStringLiteral("JUAN"),
                    QStringLiteral("EMP2"), QStringLiteral("1764")};
    QString err;
    EXPECT_TRUE(logueo->ActivateLogon(1, QStringLiteral("/p"), err));
    EXPECT_EQ(server->lastLogOn.mid(1, 2), (QStringList{QStringLiteral("JUAN"), QStringLiteral("EMP2")}));
    EXPECT_EQ(server->lastMenu, QStringLiteral("1764"));
}

// A refused log-on shows the text of the state the server reports and logs off.
TEST_F(LogueoMv, RefusedLogOnShowsTheStateText)
{
    const QString generic = TLogueoMv::GenericFailureText();
    const struct
    {
        qint32 state;
        QString text;
    } cases[] = {
        {0, QStringLiteral("No posee acceso al proceso.")},
        {1, QStringLiteral("Servidor No Disponible.")},
        {2, QStringLiteral("Servidor ocupado.")},
        {8, QStringLiteral("La conexión con el servidor está interrumpida.")},
        {10, QStringLiteral("Incompatibilidad de Versiones.")},
        {12, QString()},
        {13, QStringLiteral("El acceso a la empresa está suspendido por el administrador.\r"
                            "Contactelo si desea más información")},
        {15, QStringLiteral("El usuario se encuentra bloqueado.")},
        {16, QStringLiteral("La terminal se encuentra bloqueada.")},
        {17, QStringLiteral("La aplicacion se encuentra bloqueada.")},
        {23, QStringLiteral("La base de datos de la compañía es invalida.")},
        {24, QStringLiteral("Fallo el logueo a la base de datos.")},
        {25, QStringLiteral("No se verificó la base de datos")},
        {26, QStringLiteral("Falló la verificación de la base de datos.")},
        {27, QStringLiteral("Falló la verificación de los datos de la base.")},
        {99, generic}, // a state without a text still tells the user something
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        auto fresh = std::make_shared<FakeLogOn>();
        server = fresh;
        fresh->logOnAnswer = false;
        fresh->stateAfterLogOn = c.state;
        TLogueoMv logueo(host);
        QString err = QStringLiteral("old");
        EXPECT_FALSE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                          QStringLiteral("1"), err));
        EXPECT_EQ(err, c.text);
        EXPECT_EQ(logueo.LogState(), c.state);
        EXPECT_TRUE(logueo.LogOnCanceled());
        EXPECT_EQ(logueo.LogOnCanceledByUser(), c.state == 12);
        EXPECT_EQ(fresh->count(QStringLiteral("LogOff")), 1);
        EXPECT_EQ(fresh->count(QStringLiteral("CheckAccess")), 0);
        EXPECT_EQ(logueo.LogOnSvr(), nullptr);
    }
}

// Logged on but in a state other than 0: no access check, and the user is
// told unless they cancelled.
TEST_F(LogueoMv, LogOnInAnotherStateFailsWithoutAccessCheck)
{
    const struct
    {
        qint32 state;
        QString err;
    } cases[] = {{24, TLogueoMv::GenericFailureText()}, {12, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        server = std::make_shared<FakeLogOn>();
        server->stateAfterLogOn = c.state;
        TLogueoMv logueo(host);
        QString err;
        EXPECT_FALSE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                          QStringLiteral("1"), err));
        EXPECT_EQ(err, c.err);
        EXPECT_TRUE(logueo.LogOnCanceled());
        EXPECT_EQ(server->count(QStringLiteral("CheckAccess")), 0);
    }
}

TEST_F(LogueoMv, RefusedAccessLogsOffWithTheStateNowReported)
{
    const struct
    {
        qint32 stateAfterAccess;
        QString err;
    } cases[] = {{-1, QStringLiteral("No posee acceso al proceso.")},
                 {15, QStringLiteral("El usuario se encuentra bloqueado.")}};
    for (const auto &c : cases) {
        server = std::make_shared<FakeLogOn>();
        server->accessAllowed = false;
        server->stateAfterAccess = c.stateAfterAccess;
        server->options = QStringLiteral("X");
        TLogueoMv logueo(host);
        QString err;
        EXPECT_FALSE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                          QStringLiteral("9"), err));
        EXPECT_EQ(err, c.err);
        EXPECT_TRUE(logueo.LogOnCanceled());
        EXPECT_EQ(logueo.Opciones(), QStringLiteral("X"));
        EXPECT_EQ(server->count(QStringLiteral("LogOff")), 1);
        EXPECT_EQ(logueo.LogOnSvr(), nullptr);
    }
}

TEST_F(LogueoMv, NoServerInstance)
{
    const struct
    {
        const char *name;
        std::function<std::shared_ptr<platform::logon::ILogOn>()> factory;
    } cases[] = {
        {"factory raises",
         []() -> std::shared_ptr<platform::logon::ILogOn> {
             throw EOleSysError(QStringLiteral("clase no registrada"), 1);
         }},
        {"factory answers nothing", [] { return std::shared_ptr<platform::logon::ILogOn>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLogueoMv::SetCoLogOnFactory(c.factory);
        TLogueoMv logueo(host);
        host->broughtToFront = 0;
        QString err;
        EXPECT_FALSE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                          QStringLiteral("1"), err));
        EXPECT_EQ(err, QStringLiteral("No pudo obtenerse instancia del servidor"));
        EXPECT_TRUE(logueo.LogOnCanceled());
        EXPECT_EQ(host->broughtToFront, 1);
    }
}

TEST_F(LogueoMv, ServerFailureDuringLogOnReleasesItWithoutLoggingOff)
{
    for (const QString &method : {QStringLiteral("LogOn"), QStringLiteral("CheckAccess")}) {
        SCOPED_TRACE(method.toStdString());
        server = std::make_shared<FakeLogOn>();
        server->failing = {method};
        TLogueoMv logueo(host);
        host->broughtToFront = 0;
        QString err;
        EXPECT_FALSE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                          QStringLiteral("1"), err));
        EXPECT_EQ(err, QStringLiteral("Se detectó una anomalía en la conexión con el Servidor! (") + method
                           + QStringLiteral(" falló)"));
        EXPECT_EQ(logueo.LogOnSvr(), nullptr);
        EXPECT_EQ(server->count(QStringLiteral("LogOff")), 0);
        EXPECT_EQ(host->broughtToFront, 1);
    }
}

TEST_F(LogueoMv, FailureOfNoKnownKindStillTellsTheUser)
{
    server->failingForeign = {QStringLiteral("LogOn")};
    QString err;
    EXPECT_FALSE(activate(err));
    EXPECT_EQ(err, TLogueoMv::GenericFailureText());
    EXPECT_TRUE(logueo->LogOnCanceled());
    EXPECT_EQ(logueo->LogOnSvr(), nullptr);
}

TEST_F(LogueoMv, FailedLogOffIsKeptForTheStartUpNeverEndsTheProcess)
{
    logOn();
    server->failing = {QStringLiteral("LogOff")};
    try {
        logueo->DeActivateLogon();
    } catch (const Halted &) {
        FAIL() << "a failed log-off ended the process from inside a cleanup";
    }
    EXPECT_TRUE(logueo->LogOffFailed());
    EXPECT_FALSE(logueo->LogOffError().isEmpty());
    EXPECT_EQ(logueo->LogOnSvr(), nullptr);
}

TEST_F(LogueoMv, RefusalWhoseLogOffFailsStillAnswersWithTheRefusal)
{
    server->accessAllowed = false;
    server->stateAfterAccess = -1;
    server->failing = {QStringLiteral("LogOff")};
    QString err;
    try {
        EXPECT_FALSE(logueo->ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                           QStringLiteral("9"), err));
    } catch (const Halted &) {
        FAIL() << "a failed log-off ended the process from inside a refusal";
    }
    EXPECT_EQ(err, QStringLiteral("No posee acceso al proceso."));
    EXPECT_TRUE(logueo->LogOffFailed());
    EXPECT_EQ(logueo->LogOnSvr(), nullptr);
}

TEST_F(LogueoMv, DeActivateLogsOffOnceAndReleases)
{
    logOn();
    logueo->DeActivateLogon();
    logueo->DeActivateLogon();
    EXPECT_EQ(server->count(QStringLiteral("LogOff")), 1);
    EXPECT_EQ(logueo->LogOnSvr(), nullptr);
}

// The host's log-on that AttachLogonEx is handed.
std::shared_ptr<FakeLogOn> hostLogOn(const QString &system, const QString &companyId, const QString &userId)
{
    auto h = std::make_shared<FakeLogOn>();
    h->systemName = system;
    if (!companyId.isEmpty())
        h->company = std::make_shared<FakeCompany>(QStringLiteral("C"), companyId);
    if (!userId.isEmpty())
        h->user = std::make_shared<FakeUser>(QStringLiteral("U"), userId);
    return h;
}

TEST_F(LogueoMv, AttachAgreementRules)
{
    const QString sys = QStringLiteral("SYSTEM");
    const QString modified = QStringLiteral("LogOn modificado, operación cancelada");
    const QString unexpected = QStringLiteral("Ocurrió una situación inesperada al intentar verificar el logueo");
    const struct
    {
        const char *name;
        bool ownServer;
        std::shared_ptr<FakeLogOn> other;
        QString menu;
        bool result;
        QString err;
        bool attached;
    } cases[] = {
        {"host without company", false, hostLogOn(sys, QString(), QStringLiteral("U1")), QStringLiteral("9"), false,
         QStringLiteral("Debe loguearse a una empresa válida"), false},
        {"taken over", false, hostLogOn(sys, QStringLiteral("E1"), QStringLiteral("U1")), QStringLiteral("9"), true,
         QString(), true},
        {"no menu id", false, hostLogOn(sys, QStringLiteral("E1"), QStringLiteral("U1")), QString(), false,
         unexpected, false},
        {"agrees with own", true, hostLogOn(sys, QStringLiteral("E1"), QStringLiteral("U1")), QStringLiteral("9"),
         true, QString(), false},
        {"other system", true, hostLogOn(QStringLiteral("OTHER"), QStringLiteral("E1"), QStringLiteral("U1")),
         QStringLiteral("9"), false, modified, false},
        {"other company", true, hostLogOn(sys, QStringLiteral("E2"), QStringLiteral("U1")), QStringLiteral("9"), false,
         modified, false},
        {"other user", true, hostLogOn(sys, QStringLiteral("E1"), QStringLiteral("U2")), QStringLiteral("9"), false,
         modified, false},
        {"host without user", true, hostLogOn(sys, QStringLiteral("E1"), QString()), QStringLiteral("9"), false,
         modified, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server = std::make_shared<FakeLogOn>();
        server->user = std::make_shared<FakeUser>(QStringLiteral("ANA"), QStringLiteral("U1"));
        server->company = std::make_shared<FakeCompany>(QStringLiteral("Uno"), QStringLiteral("E1"));
        TLogueoMv logueo(host);
        if (c.ownServer) {
            QString err;
            ASSERT_TRUE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                             QStringLiteral("1"), err));
        }
        QString err = QStringLiteral("old");
        EXPECT_EQ(logueo.AttachLogonEx(c.other, 3, c.menu, err), c.result);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(logueo.LogAttach(), c.attached);
        if (c.attached) {
            EXPECT_EQ(logueo.LogOnSvr(), c.other);
        }
        if (c.ownServer) {
            EXPECT_EQ(logueo.LogOnSvr(), server);
        }
    }
}

TEST_F(LogueoMv, AttachedLogOnIsNeverLoggedOffByUs)
{
    auto other = hostLogOn(QStringLiteral("S"), QStringLiteral("E1"), QStringLiteral("U1"));
    other->options = QStringLiteral("OPT");
    QString err;
    ASSERT_TRUE(logueo->AttachLogonEx(other, 4, QStringLiteral("77"), err));
    EXPECT_EQ(other->lastModule, 4);
    EXPECT_EQ(other->lastMenu, QStringLiteral("77"));
    EXPECT_EQ(logueo->Opciones(), QStringLiteral("OPT"));
    logueo->DeActivateLogon();
    EXPECT_EQ(other->count(QStringLiteral("LogOff")), 0);
    EXPECT_EQ(logueo->LogOnSvr(), nullptr);
}

TEST_F(LogueoMv, AttachWithRefusedAccessReleasesTheHostsLogOn)
{
    auto other = hostLogOn(QStringLiteral("S"), QStringLiteral("E1"), QStringLiteral("U1"));
    other->accessAllowed = false;
    QString err;
    EXPECT_FALSE(logueo->AttachLogonEx(other, 4, QStringLiteral("77"), err));
    EXPECT_EQ(err, QStringLiteral("No posee acceso al proceso."));
    EXPECT_EQ(other->count(QStringLiteral("LogOff")), 0);
    EXPECT_EQ(logueo->LogOnSvr(), nullptr);
}

// Each getter asks the server once; an empty answer is asked again.
TEST_F(LogueoMv, GettersAskOnceAndCache)
{
    server->systemDir = QStringLiteral("/sys");
    server->configDir = QStringLiteral("/cfg");
    server->mirvaIni = QStringLiteral("[Impresoras]\r\nA=B");
    server->commonDir = QStringLiteral("/comun");
    server->countryCode = QStringLiteral("AR");
    server->systemType = QStringLiteral("KUVEL");
    server->splashImage = QStringLiteral("SPLASH");
    server->installedModules = QStringLiteral("KX");
    logOn();
    const struct
    {
        const char *name;
        std::function<QString(TLogueoMv &)> get;
        QString method;
        QString expected;
    } cases[] = {
        {"SystemDir", &TLogueoMv::SystemDir, QStringLiteral("GetSystemDir"), QStringLiteral("/sys")},
        {"ConfigDir", &TLogueoMv::ConfigDir, QStringLiteral("GetConfigDir"), QStringLiteral("/cfg")},
        {"MirvaIni", &TLogueoMv::MirvaIni, QStringLiteral("GetMirvaIni"), QStringLiteral("[Impresoras]\r\nA=B")},
        {"ActiveUserName", &TLogueoMv::ActiveUserName, QStringLiteral("GetActiveUser"), QStringLiteral("ANA")},
        {"ActiveCompanyName", &TLogueoMv::ActiveCompanyName, QStringLiteral("GetActiveCompany"),
         QStringLiteral("Empresa Uno")},
        {"DataDir", &TLogueoMv::DataDir, QStringLiteral("GetActiveCompany"), QStringLiteral("EMP1")},
        {"ActiveCompanyId", &TLogueoMv::ActiveCompanyId, QStringLiteral("GetActiveCompany"), QStringLiteral("E1")},
        {"CountryCode", &TLogueoMv::CountryCode, QStringLiteral("GetCountryCode"), QStringLiteral("AR")},
        {"SystemType", &TLogueoMv::SystemType, QStringLiteral("GetSystemType"), QStringLiteral("KUVEL")},
        {"ImageNameSplash", &TLogueoMv::ImageNameSplash, QStringLiteral("GetImageName"), QStringLiteral("SPLASH")},
        {"DirComunes", &TLogueoMv::DirComunes, QStringLiteral("GetCommonDir"), QStringLiteral("/comun")},
        {"InstalledModules", &TLogueoMv::InstalledModules, QStringLiteral("GetInstalledModules"),
         QStringLiteral("KX")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server->count(c.method);
        EXPECT_EQ(c.get(*logueo), c.expected);
        EXPECT_EQ(c.get(*logueo), c.expected);
        EXPECT_EQ(server->count(c.method), before + 1);
    }

    server->configDir.clear();
    TLogueoMv other(host);
    QString err;
    ASSERT_TRUE(other.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                    QStringLiteral("1"), err));
    const int before = server->count(QStringLiteral("GetConfigDir"));
    EXPECT_EQ(other.ConfigDir(), QString());
    server->configDir = QStringLiteral("/late");
    EXPECT_EQ(other.ConfigDir(), QStringLiteral("/late"));
    EXPECT_EQ(server->count(QStringLiteral("GetConfigDir")), before + 2);
}

TEST_F(LogueoMv, FailingGetterRaisesAndCachesNothing)
{
    server->configDir = QStringLiteral("/cfg");
    logOn();
    server->failing = {QStringLiteral("GetConfigDir")};
    EXPECT_THROW(logueo->ConfigDir(), EOleException);
    server->failing.clear();
    EXPECT_EQ(logueo->ConfigDir(), QStringLiteral("/cfg"));
}

TEST_F(LogueoMv, ImageNameTransientIsTheLogOnImage)
{
    server->splashImage = QStringLiteral("SPLASH");
    server->loginImage = QStringLiteral("LOGIN");
    logOn();
    EXPECT_EQ(logueo->ImageNameTransient(), QStringLiteral("LOGIN"));
    EXPECT_EQ(logueo->ImageNameLogin(), QStringLiteral("LOGIN"));
    EXPECT_EQ(server->count(QStringLiteral("GetImageName")), 1);
    EXPECT_EQ(logueo->ImageNameSplash(), QStringLiteral("SPLASH"));
}

TEST_F(LogueoMv, DirComunesDBJoinsCommonFolderAndCompanyDataFolder)
{
    const struct
    {
        QString common;
        QString expected;
    } cases[] = {{QStringLiteral("/srv/comun"), QStringLiteral("/srv/comun/EMP1")},
                 {QStringLiteral("/srv/comun/"), QStringLiteral("/srv/comun/EMP1")}};
    for (const auto &c : cases) {
        server->commonDir = c.common;
        TLogueoMv logueo(host);
        QString err;
        ASSERT_TRUE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                         QStringLiteral("1"), err));
        EXPECT_EQ(logueo.DirComunesDB(), c.expected);
    }
}

TEST_F(LogueoMv, ConnectionStringsAreDeciphered)
{
    const QString company = QStringLiteral("Provider=SQLOLEDB;Password=sécret;Initial Catalog=EMP1");
    const QString system = QStringLiteral("Provider=SQLOLEDB;Initial Catalog=SYSTEM");
    server->company->connectionString = RsaEncryptHexText(company);
    server->systemConnectionString = RsaEncryptHexText(system);
    server->systemName = QStringLiteral("SISTEMA");
    logOn();
    EXPECT_EQ(logueo->ConnectionString(), company);
    EXPECT_EQ(logueo->SystemConnectionString(), system);
    EXPECT_EQ(server->lastSystemNameAsked, QStringLiteral("SISTEMA"));
    server->company->connectionString = QStringLiteral("00");
    EXPECT_EQ(logueo->ConnectionString(), company); // cached
}

TEST_F(LogueoMv, ConnectionStringThatIsNotHexRaises)
{
    server->company->connectionString = QStringLiteral("Provider=plain");
    logOn();
    EXPECT_THROW(logueo->ConnectionString(), EConvertError);
}

TEST_F(LogueoMv, NotificationsNeedBothInterfaces)
{
    const struct
    {
        const char *name;
        bool notifier;
        bool companion;
        bool delivered;
    } cases[] = {{"no notifier", false, true, false},
                 {"notifier without companion", true, false, false},
                 {"both", true, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server = std::make_shared<FakeLogOn>();
        server->hasNotifier = c.notifier;
        server->hasNotifierCompanion = c.companion;
        TLogueoMv logueo(host);
        logueo.SendNotification(QStringLiteral("T1"), 5, QStringLiteral("p")); // before any server: nothing
        QString err;
        ASSERT_TRUE(logueo.ActivateLogon(3, QStringLiteral("/p"), QStringLiteral("u"), QStringLiteral("c"),
                                         QStringLiteral("1"), err));
        logueo.SendNotification(QStringLiteral("T1"), 5, QStringLiteral("p"));
        logueo.BroadcastNotification(6, QStringLiteral("q"));
        EXPECT_EQ(logueo.AppNotif() != nullptr, c.delivered);
        const QStringList expected = c.delivered ? QStringList{QStringLiteral("send T1 5 p"),
                                                               QStringLiteral("broadcast 6 q")}
                                                 : QStringList{};
        EXPECT_EQ(server->notifications, expected);
    }
}

TEST_F(LogueoMv, ResourceModuleThatCannotBeLoadedIsTriedAgain)
{
    server->modulePath = dir.file(QStringLiteral("missing.rcc"));
    logOn();
    EXPECT_EQ(logueo->DllResource(), 0u);
    EXPECT_EQ(logueo->DllResource(), 0u);
    EXPECT_EQ(server->count(QStringLiteral("GetModulePath")), 2);
}

} // namespace
