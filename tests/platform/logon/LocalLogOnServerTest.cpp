/*
 * Tests LocalLogOnServer against an installation file written afresh for each test. The fixture
 * creates the file, points Installation at it, and hands the server a marker function in place of
 * a cipher. A test then logs on and asks for what depends on it, such as the active user and
 * company or menu access, or reads installation values that need no log on. Users, companies and
 * values come from the fixture's tables, so the expected results have to change along with them.
 */
#include "platform/logon/LocalLogOnServer.h"
#include "platform/text/IniFile.h"
#include "platform/win/Installation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using platform::logon::LocalLogOnServer;
using platform::logon::LogOnServerError;
using platform::win::Installation;
using platform::win::InstallationCompany;
using platform::win::InstallationContents;
using platform::win::InstallationUser;

namespace {

// Derives the name and options from the log-on name, so a test can tell whose record it was given:
// LUIS has "Nombre LUIS" and "OPC-LUIS".
InstallationUser user(const char *logOnName, const char *id, const char *companies, const char *menus,
                      bool blocked = false)
{
    InstallationUser u;
    u.logOnName = QString::fromLatin1(logOnName);
    u.id = QString::fromLatin1(id);
    u.name = QStringLiteral("Nombre ") + u.logOnName;
    // An empty string gives an empty list, and "*" a list with that one entry.
    u.companies = QString::fromLatin1(companies).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Parts are not trimmed, so "2100, 2200" puts " 2200" with its blank into the list. The access
    // test expects menu 2200 to be allowed all the same.
    u.menus = QString::fromLatin1(menus).split(QLatin1Char(','), Qt::SkipEmptyParts);
    u.blocked = blocked;
    u.options = QStringLiteral("OPC-") + u.logOnName;
    return u;
}

InstallationCompany company(const char *code, const char *id, bool suspended = false)
{
    InstallationCompany c;
    c.code = QString::fromLatin1(code);
    c.id = QString::fromLatin1(id);
    c.name = QStringLiteral("Empresa ") + c.code;
    c.dataDir = c.code;
    c.suspended = suspended;
    // The quoted semicolon checks that the string survives being written to the installation file
    // and read back, as the cipher test expects it whole.
    c.connectionString = QStringLiteral("Provider=SQLOLEDB;Password=\"x;y\";Initial Catalog=") + c.code;
    return c;
}

class LocalLogOnServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallationContents contents;
        // The folders cover three forms on purpose: a relative one, a relative one with a trailing
        // slash and an absolute one.
        contents.values = {
            {QStringLiteral("Number"), QStringLiteral("4711")},
            {QStringLiteral("Identification"), QStringLiteral("INST-1")},
            {QStringLiteral("Legislation"), QStringLiteral("ARG")},
            {QStringLiteral("Edition"), QStringLiteral("KUVEL")},
            {QStringLiteral("Modules"), QStringLiteral("KX")},
            {QStringLiteral("Version"), QStringLiteral("16.01.000")},
            {QStringLiteral("SystemName"), QStringLiteral("SISTEMA")},
            {QStringLiteral("SystemConnectionString"), QStringLiteral("Provider=SQLOLEDB;Initial Catalog=SISTEMA")},
            {QStringLiteral("ActiveServer"), QStringLiteral("SRV01")},
            {QStringLiteral("SystemDir"), QStringLiteral("sistema")},
            {QStringLiteral("ConfigDir"), QStringLiteral("config/")},
            {QStringLiteral("CommonDir"), QStringLiteral("/srv/comun")},
            {QStringLiteral("SuiteIni"), QStringLiteral("Mirva.ini")},
            {QStringLiteral("ResourceModule"), QStringLiteral("res/producto.rcc")},
            {QStringLiteral("SplashImage"), QStringLiteral("SPLASH")},
            {QStringLiteral("LoginImage"), QStringLiteral("LOGIN")},
        };
        // ANA may use every company and menu, LUIS one company and two menus, and BETO would have
        // everything but is blocked.
        contents.users = {user("ANA", "U1", "*", "*"), user("LUIS", "U2", "EMP1", "2100, 2200"),
                          user("BETO", "U3", "*", "*", true)};
        contents.companies = {company("EMP1", "E1"), company("EMP2", "E2", true), company("EMP3", "E3")};
        path = dir.file(QStringLiteral("installation.ini"));
        // Nothing below makes sense without the file, so a failure here keeps the test body from
        // running.
        ASSERT_TRUE(Installation::create(path, contents));
        // The file name is static and shared by the whole process, which is why TearDown has to
        // reset it. Otherwise a later test could go on pointing into this test's directory.
        Installation::setFileName(path);
    }
    void TearDown() override { Installation::setFileName(QString()); }

    // Wraps the text in angle brackets, so a test can see that a string went through the cipher,
    // and exactly what was passed to it.
    static QString mark(const QString &plain) { return QStringLiteral("<") + plain + QStringLiteral(">"); }

    testsupport::TempDir dir;
    QString path;
    // Built with the fixture, before SetUp has written the file, so the server cannot depend on
    // reading the installation in its constructor.
    LocalLogOnServer server{&LocalLogOnServerTest::mark};
};

TEST_F(LocalLogOnServerTest, LogOnAnswersWithAStateOfItsTable)
{
    const struct
    {
        const char *name;
        const char *identification;
        const char *user;
        const char *company;
        bool result;
        // State 24 covers an unknown user, an unknown company and one that is not on the user's
        // list, so it does not tell them apart. Another identification gives 10, a suspended
        // company 13 and a blocked user 15.
        qint32 state;
    } cases[] = {
        {"known user and company", "INST-1", "ANA", "EMP1", true, 0},
        {"names in other case", "INST-1", "ana", "emp1", true, 0},
        {"listed company", "INST-1", "LUIS", "EMP1", true, 0},
        {"other installation", "INST-2", "ANA", "EMP1", false, 10},
        {"no identification", "", "ANA", "EMP1", false, 10},
        {"unknown user", "INST-1", "NADIE", "EMP1", false, 24},
        {"empty user", "INST-1", "", "EMP1", false, 24},
        {"unknown company", "INST-1", "ANA", "EMP9", false, 24},
        {"company not the user's", "INST-1", "LUIS", "EMP3", false, 24},
        {"blocked user", "INST-1", "BETO", "EMP1", false, 15},
        {"suspended company", "INST-1", "ANA", "EMP2", false, 13},
    };
    // One server goes through all the cases in order. The refusals come after three accepted
    // log-ons, so each must also clear the user and company left active by an earlier one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.LogOn(QString::fromLatin1(c.identification), QString::fromLatin1(c.user),
                               QString::fromLatin1(c.company), QStringLiteral("/p"), 0, 0),
                  c.result);
        EXPECT_EQ(server.GetLogState(), c.state);
        EXPECT_EQ(server.GetActiveUser() != nullptr, c.result);
        EXPECT_EQ(server.GetActiveCompany() != nullptr, c.result);
    }
}

TEST_F(LocalLogOnServerTest, ActiveUserAndCompanyAfterLogOn)
{
    // Logs on as "luis" in lower case, while the values below are those stored for LUIS.
    ASSERT_TRUE(
        server.LogOn(QStringLiteral("INST-1"), QStringLiteral("luis"), QStringLiteral("EMP1"), QString(), 0, 0));
    const auto u = server.GetActiveUser();
    const auto c = server.GetActiveCompany();
    // Both pointers are used right after this, so a null has to end the test here.
    ASSERT_TRUE(u && c);
    EXPECT_EQ(u->GetId(), QStringLiteral("U2"));
    EXPECT_EQ(u->GetName(), QStringLiteral("Nombre LUIS"));
    EXPECT_EQ(c->GetId(), QStringLiteral("E1"));
    EXPECT_EQ(c->GetName(), QStringLiteral("Empresa EMP1"));
    EXPECT_EQ(c->GetDataDir(), QStringLiteral("EMP1"));
    EXPECT_EQ(server.GetOptions(), QStringLiteral("OPC-LUIS"));

    server.LogOff();
    EXPECT_EQ(server.GetActiveUser(), nullptr);
    EXPECT_EQ(server.GetActiveCompany(), nullptr);
    // Menu 2100 is on the list of LUIS, so the refusal comes from the log-off alone.
    EXPECT_FALSE(server.CheckAccess(1, QStringLiteral("2100")));
}

TEST_F(LocalLogOnServerTest, CheckAccessFollowsTheUsersMenus)
{
    const struct
    {
        const char *user;
        const char *menu;
        bool allowed;
    } cases[] = {
        {"ANA", "2100", true}, {"ANA", "9999", true},  {"LUIS", "2100", true},
        {"LUIS", "2200", true}, {"LUIS", "210", false}, {"LUIS", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.menu);
        ASSERT_TRUE(server.LogOn(QStringLiteral("INST-1"), QString::fromLatin1(c.user), QStringLiteral("EMP1"),
                                 QString(), 0, 0));
        EXPECT_EQ(server.CheckAccess(1, QString::fromLatin1(c.menu)), c.allowed);
    }
    // LUIS is still logged on from the last case and may use 2100. The failed log-on must take
    // that access away, not leave the earlier user in place.
    EXPECT_FALSE(
        server.LogOn(QStringLiteral("INST-1"), QStringLiteral("NADIE"), QStringLiteral("EMP1"), QString(), 0, 0));
    EXPECT_FALSE(server.CheckAccess(1, QStringLiteral("2100")));
}

TEST_F(LocalLogOnServerTest, InstallationValuesAndFolders)
{
    // The byte F1 is ñ in Windows-1252, so the file has to be decoded from that and not from
    // UTF-8. The final a is written as \x61 because a plain one would be read as another digit of
    // the escape before it.
    testsupport::writeAll(dir.file(QStringLiteral("Mirva.ini")), "[Impresoras]\r\nCompa\xF1\x69\x61=lpt1\r\n");
    EXPECT_EQ(server.GetSystemName(), QStringLiteral("SISTEMA"));
    EXPECT_EQ(server.GetActiveServer(), QStringLiteral("SRV01"));
    // Relative folders are resolved against the directory of the installation file and lose a
    // trailing slash, as "config/" does, while the absolute "/srv/comun" stays as it is.
    EXPECT_EQ(server.GetSystemDir(), dir.path() + QStringLiteral("/sistema"));
    EXPECT_EQ(server.GetConfigDir(), dir.path() + QStringLiteral("/config"));
    EXPECT_EQ(server.GetCommonDir(), QStringLiteral("/srv/comun"));
    EXPECT_EQ(server.GetMirvaIni(), QStringLiteral("[Impresoras]\r\nCompañia=lpt1\r\n"));

    const auto installation = server.GetInstallation();
    // Derived from the Legislation value: "ARG" in the file becomes the country code "AR".
    EXPECT_EQ(installation->GetCountryCode(), QStringLiteral("AR"));
    EXPECT_EQ(installation->GetSystemType(), QStringLiteral("KUVEL"));
    EXPECT_EQ(installation->GetNumber(), QStringLiteral("4711"));
    EXPECT_EQ(installation->GetInstalledModules(), QStringLiteral("KX"));
    EXPECT_EQ(installation->GetVersion(), QStringLiteral("16.01.000"));

    const auto resources = server.GetResources();
    EXPECT_EQ(resources->GetImageName(0), QStringLiteral("SPLASH"));
    EXPECT_EQ(resources->GetImageName(1), QStringLiteral("LOGIN"));
    // Only 0 and 1 stand for an image, and another index raises instead of giving an empty name.
    EXPECT_THROW(resources->GetImageName(2), LogOnServerError);
    EXPECT_EQ(resources->GetModulePath(), dir.path() + QStringLiteral("/res/producto.rcc"));

    // Changes the file after the server has already answered from it. The next GetInstallation
    // must give "CL", so the earlier values may not be kept.
    platform::text::IniFile(path).writeString(QStringLiteral("Installation"), QStringLiteral("Legislation"),
                                              QStringLiteral("CHILE"));
    EXPECT_EQ(server.GetInstallation()->GetCountryCode(), QStringLiteral("CL"));
}

TEST_F(LocalLogOnServerTest, SuiteIniThatCannotBeReadRaises)
{
    // SuiteIni names Mirva.ini, but the fixture does not create that file, so reading it has to
    // raise rather than return an empty text.
    EXPECT_THROW(server.GetMirvaIni(), LogOnServerError);
}

TEST_F(LocalLogOnServerTest, ConnectionStringsLeaveOnlyEnciphered)
{
    ASSERT_TRUE(
        server.LogOn(QStringLiteral("INST-1"), QStringLiteral("ANA"), QStringLiteral("EMP3"), QString(), 0, 0));
    // The marker encloses the complete string, quotes and inner semicolon included, so nothing was
    // cut off or left outside the cipher.
    EXPECT_EQ(server.GetActiveCompany()->GetConnectionString(),
              QStringLiteral("<Provider=SQLOLEDB;Password=\"x;y\";Initial Catalog=EMP3>"));
    // The system is found by its name in any letter case, and a name other than the installation's
    // own raises.
    EXPECT_EQ(server.GetSystemConnectionString(QStringLiteral("sistema")),
              QStringLiteral("<Provider=SQLOLEDB;Initial Catalog=SISTEMA>"));
    EXPECT_THROW(server.GetSystemConnectionString(QStringLiteral("OTRO")), LogOnServerError);

    // Without a cipher the log-on still works, but asking for a connection string raises, so the
    // plain text is never handed out in its place.
    LocalLogOnServer withoutCipher{LocalLogOnServer::Encipher()};
    ASSERT_TRUE(withoutCipher.LogOn(QStringLiteral("INST-1"), QStringLiteral("ANA"), QStringLiteral("EMP1"),
                                    QString(), 0, 0));
    EXPECT_THROW(withoutCipher.GetActiveCompany()->GetConnectionString(), LogOnServerError);
    EXPECT_THROW(withoutCipher.GetSystemConnectionString(QStringLiteral("SISTEMA")), LogOnServerError);
}

} // namespace
