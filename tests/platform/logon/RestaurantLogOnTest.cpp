// The local restaurant log-on object over an installation file.
#include "platform/logon/RestaurantLogOn.h"
#include "platform/win/Installation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::logon;
using platform::win::Installation;
using platform::win::InstallationCompany;
using platform::win::InstallationContents;
using platform::win::InstallationUser;

namespace {

// Writes a small installation with one user for each outcome of the log-on and makes it the
// current one before each test.
class RestaurantLogOnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallationContents contents;
        contents.values = {{QStringLiteral("Number"), QStringLiteral("4711")},
                           {QStringLiteral("Identification"), QStringLiteral("INST-1")}};
        // Names go in without a domain, so the cases that log on with a prefix show that it is
        // removed before the lookup.
        const auto user = [](const char *name, const char *password, const char *companies, bool blocked = false) {
            InstallationUser u;
            u.logOnName = QString::fromLatin1(name);
            u.password = QString::fromLatin1(password);
            u.companies = QString::fromLatin1(companies).split(QLatin1Char(','), Qt::SkipEmptyParts);
            u.blocked = blocked;
            return u;
        };
        const auto company = [](const char *code, const char *name, bool suspended = false) {
            InstallationCompany c;
            c.code = QString::fromLatin1(code);
            c.name = QString::fromUtf8(name);
            c.suspended = suspended;
            return c;
        };
        // "sinclave" has an empty password so that a log-on with an empty one can be shown to fail
        // even though the two are equal.
        contents.users = {user("ana", "clave", "*"), user("luis", "1234", "EMP1,LARGA1"), user("beto", "x", "*", true),
                          user("sinclave", "", "*")};
        contents.companies = {company("EMP1", "Empresa Uno"), company("EMP2", "Suspendida", true),
                              company("LARGA1", "Identificador largo")};
        const QString path = dir.file(QStringLiteral("installation.ini"));
        ASSERT_TRUE(Installation::create(path, contents));
        Installation::setFileName(path);
    }
    // The fixture's directory does not outlast the test, so the static file name must not go on
    // pointing to it.
    void TearDown() override { Installation::setFileName(QString()); }

    testsupport::TempDir dir;
    LocalRestaurantLogOn logOn;
};

TEST_F(RestaurantLogOnTest, UserLogOnTable)
{
    const struct
    {
        const char *name;
        QByteArray installation;
        QString user, password;
        bool accepted;
        qint32 state;
        // Whether a text for the user is expected; its wording is not checked. The silent marker
        // is the one refusal here that must leave it empty.
        bool errText;
    } cases[] = {
        {"password of the section", "INST-1", QStringLiteral("ana"), QStringLiteral("clave"), true, lsOk, false},
        {"domain prefix", "INST-1", QStringLiteral("Quarv\\luis"), QStringLiteral("1234"), true, lsOk, false},
        {"wrong password", "INST-1", QStringLiteral("ana"), QStringLiteral("CLAVE"), false, lsDatabaseLogOnFailed, true},
        {"unknown user", "INST-1", QStringLiteral("nadie"), QStringLiteral("x"), false, lsDatabaseLogOnFailed, true},
        {"a user without password never enters", "INST-1", QStringLiteral("sinclave"), QString(), false,
         lsDatabaseLogOnFailed, true},
        {"blocked", "INST-1", QStringLiteral("beto"), QStringLiteral("x"), false, lsUserBlocked, true},
        {"another installation", "INST-2", QStringLiteral("ana"), QStringLiteral("clave"), false, lsVersionMismatch, true},
        {"the silent marker, without a text", "INST-1", QStringLiteral("ana"), LocalRestaurantLogOn::SilentMarker, false,
         lsCancelledByUser, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so the call works on copies. err starts empty each time, so a text
        // from the case before cannot pass for this one's.
        QString user = c.user, password = c.password, err;
        EXPECT_EQ(logOn.LogWebUser(c.installation, user, QString(), password, err), c.accepted);
        EXPECT_EQ(logOn.LogState(), c.state);
        EXPECT_EQ(!err.isEmpty(), c.errText) << err.toStdString();
    }
}

TEST_F(RestaurantLogOnTest, CompaniesOfTheUserAndTheCompanyLogOn)
{
    QString user = QStringLiteral("Quarv\\luis"), password = QStringLiteral("1234"), err;
    ASSERT_TRUE(logOn.LogWebUser("INST-1", user, QString(), password, err));
    // The list "EMP1,LARGA1" must come back in that order, with the company's code as id and its
    // name as description.
    const auto companies = logOn.ActiveUser()->Companies_RS();
    // Ends the test on a wrong size, since the entries are read by index below.
    ASSERT_EQ(companies.size(), 2);
    EXPECT_EQ(companies[0].id, QStringLiteral("EMP1"));
    EXPECT_EQ(companies[0].description, QStringLiteral("Empresa Uno"));
    EXPECT_EQ(companies[1].id, QStringLiteral("LARGA1"));

    QVariant error;
    // EMP2 is suspended and also missing from the list of luis, so this refusal does not show
    // which of the two caused it.
    QString denied = QStringLiteral("EMP2");
    EXPECT_FALSE(logOn.LogWebCompany(denied, error));
    EXPECT_FALSE(error.toString().isEmpty());
    // Accepted right after the refusal, so a denied company does not end the user's log-on. Its
    // code is longer than the others, and must come back uncut.
    QString id = QStringLiteral("LARGA1");
    EXPECT_TRUE(logOn.LogWebCompany(id, error));
    EXPECT_EQ(logOn.ActiveCompany(), QStringLiteral("LARGA1"));

    // After the drop, ActiveUser raises instead of returning null, and the company accepted a
    // moment ago is refused.
    logOn.DropInterface();
    EXPECT_THROW(logOn.ActiveUser(), LogOnServerError);
    EXPECT_FALSE(logOn.LogWebCompany(id, error)) << "no user after the drop";
}

} // namespace
