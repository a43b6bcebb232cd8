/*
 * Checks how TQvPaths turns a root folder into the program's data, user and document folders. A
 * root comes from the installation file if it names one, otherwise from the environment; its first
 * token is expanded, names are cleaned, and the folder is created before its path, ending in a
 * slash, is returned. An empty result means there is no usable folder. The machine-wide root is
 * cached once found, so a test that then changes where it comes from must call ResetCache.
 */
#include "foundation/uQvPaths.h"
#include "platform/win/Installation.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::win::Installation;
using testsupport::ScopedEnv;
using testsupport::writeAll;

namespace {

// The three roots and the installation file inside one temporary folder.
class QvPathsTest : public ::testing::Test
{
protected:
    // The variables are set before the reset, so the first lookup of a test sees the temporary
    // roots. The installation file is just named here; a test that needs values in it writes it.
    QvPathsTest()
        : common("GENCOT_COMMON_APPDATA", (dir.path() + QStringLiteral("/common")).toLocal8Bit()),
          user("GENCOT_USER_APPDATA", (dir.path() + QStringLiteral("/user")).toLocal8Bit()),
          docs("GENCOT_DOCUMENTS", (dir.path() + QStringLiteral("/docs")).toLocal8Bit())
    {
        Installation::setFileName(dir.file(QStringLiteral("installation.ini")));
        TQvPaths::ResetCache();
    }
    // The body runs before the members are destroyed; clearing the name and the cache keeps the
    // temporary folder from reaching the next test.
    ~QvPathsTest() override
    {
        Installation::setFileName(QString());
        TQvPaths::ResetCache();
    }

    QString under(const QString &rel) const { return dir.path() + QLatin1Char('/') + rel; }

    // Must stay declared before the variables, whose initialisers read dir.path(). Members are
    // destroyed in reverse, so the environment is restored before dir goes.
    testsupport::TempDir dir;
    ScopedEnv common, user, docs;
};

const QByteArray kShellFoldersHKLM =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n";

} // namespace

// The first token picks the variable; each occurrence of that name is replaced, in whatever case,
// and other names stay as text. So "%GCT_USER%/%gct_User%" gives "ana/ana", but
// "%GCT_USER%/%GCT_ROOT%" gives "ana/%GCT_ROOT%". An unset variable expands to nothing.
TEST(QvPaths, ExpandsOnlyTheFirstToken)
{
    ScopedEnv root("GCT_ROOT", "/srv/data");
    ScopedEnv userName("GCT_USER", "ana");
    ScopedEnv unset("GCT_UNSET");
    struct Case
    {
        const char *name;
        QString value;
        QString expected;
    } cases[] = {
        {"no token", QStringLiteral("/srv/x"), QStringLiteral("/srv/x")},
        {"single token", QStringLiteral("%GCT_ROOT%"), QStringLiteral("/srv/data")},
        {"token in the middle", QStringLiteral("/home/%GCT_USER%/docs"), QStringLiteral("/home/ana/docs")},
        {"name in another case", QStringLiteral("/home/%gct_user%"), QStringLiteral("/home/ana")},
        {"every occurrence in any case", QStringLiteral("%GCT_USER%/%gct_User%"), QStringLiteral("ana/ana")},
        {"later tokens stay", QStringLiteral("%GCT_USER%/%GCT_ROOT%"), QStringLiteral("ana/%GCT_ROOT%")},
        {"unset variable", QStringLiteral("/a/%GCT_UNSET%/b"), QStringLiteral("/a//b")},
        {"lone percent", QStringLiteral("/a/50%"), QStringLiteral("/a/50%")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQvPaths::ExpandFirstToken(c.value), c.expected) << c.name;
}

// Each forbidden character becomes one hyphen, so the name d<e>|" turns into d-e--- with its
// length kept. Slash, colon and backslash pass as path syntax, and an empty path gets no slash,
// which would make it the root folder.
TEST(QvPaths, FormatPathFolderCleansEachName)
{
    struct Case
    {
        const char *name;
        QString path;
        QString expected;
    } cases[] = {
        {"empty stays empty", QString(), QString()},
        {"final delimiter added", QStringLiteral("/srv/a"), QStringLiteral("/srv/a/")},
        {"final delimiter kept", QStringLiteral("/srv/a/"), QStringLiteral("/srv/a/")},
        {"forbidden characters", QStringLiteral("/srv/a*b?c/d<e>|\""), QStringLiteral("/srv/a-b-c/d-e---/")},
        {"colon and backslash stay", QStringLiteral("C:\\Datos"), QStringLiteral("C:\\Datos/")},
        {"relative path", QStringLiteral("Logs/x"), QStringLiteral("Logs/x/")},
    };
    for (const Case &c : cases) {
        QString p = c.path;
        TQvPaths::FormatPathFolder(p);
        EXPECT_EQ(p, c.expected) << c.name;
    }
}

TEST_F(QvPathsTest, BuildsAndCreatesTheFolders)
{
    struct Case
    {
        const char *name;
        // Filled while the table is built, so the folders have been created by the time the loop
        // looks for them.
        QString got;
        QString expected;
    } cases[] = {
        {"application data", TQvPaths::ApplicationData(QStringLiteral("Sub")), under(QStringLiteral("common/Sub/"))},
        {"maker's folder", TQvPaths::ApplicationData_Quarv(QString()), under(QStringLiteral("common/Quarv/"))},
        {"maker's logs", TQvPaths::GetAppDataPathQuarv(QStringLiteral("Logs")), under(QStringLiteral("common/Quarv/Logs/"))},
        {"installation users", TQvPaths::GetCurrentUserPath(QStringLiteral("0042"), QString()),
         under(QStringLiteral("common/Quarv/0042/Usuarios/"))},
        {"one user", TQvPaths::ApplicationData_CurrentUser(QStringLiteral("0042"), QStringLiteral("ana")),
         under(QStringLiteral("common/Quarv/0042/Usuarios/ana/"))},
        {"user name with a slash", TQvPaths::ApplicationData_CurrentUser(QStringLiteral("0042"), QStringLiteral("ana/perez")),
         under(QStringLiteral("common/Quarv/0042/Usuarios/ana-perez/"))},
        {"windows user", TQvPaths::ApplicationDataQuarv_WindowsCurrentUser(QStringLiteral("0042")),
         under(QStringLiteral("user/Quarv/0042/"))},
        {"documents", TQvPaths::GetMyDocumnetsPath(QStringLiteral("Informes")), under(QStringLiteral("docs/Informes/"))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.name;
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.name;
    }
    // The slash in the user name became a hyphen, so the name added one folder and not two.
    EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("common/Quarv/0042/Usuarios/ana/perez"))));
}

TEST_F(QvPathsTest, UncreatableFolderGivesEmpty)
{
    // A file stands where a folder would go: no one, not even root, can create it.
    writeAll(under(QStringLiteral("common/Quarv")), "not a folder");
    // Empty rather than a path that does not exist, so a caller can test for the failure.
    EXPECT_EQ(TQvPaths::ApplicationData_Quarv(QStringLiteral("Logs")), QString());
    EXPECT_EQ(TQvPaths::GetCurrentUserPath(QStringLiteral("0042"), QStringLiteral("ana")), QString());
    EXPECT_TRUE(QFileInfo(under(QStringLiteral("common/Quarv"))).isFile());
    // The failure is that of one folder: the root still serves others.
    EXPECT_EQ(TQvPaths::ApplicationData(QStringLiteral("Otro")), under(QStringLiteral("common/Otro/")));

    ScopedEnv badRoot("GENCOT_COMMON_APPDATA", under(QStringLiteral("common/Quarv/below")).toLocal8Bit());
    // The calls above have cached the good root; without the reset the new variable would not be
    // read.
    TQvPaths::ResetCache();
    EXPECT_EQ(TQvPaths::ApplicationData(QString()), QString());
}

TEST_F(QvPathsTest, InstallationFileOverridesTheShellFolders)
{
    ScopedEnv root("GCT_ROOT", dir.path().toLocal8Bit());
    writeAll(dir.file(QStringLiteral("installation.ini")),
             kShellFoldersHKLM + "Common AppData=%gct_root%/machine\r\n"
             "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n"
             "Personal=%GCT_ROOT%/mis documentos\r\n");
    EXPECT_EQ(TQvPaths::ApplicationData_Quarv(QString()), under(QStringLiteral("machine/Quarv/")));
    EXPECT_EQ(TQvPaths::MyDocuments(QString()), under(QStringLiteral("mis documentos/")));
    // Not named in the file: the platform's folder.
    EXPECT_EQ(TQvPaths::ApplicationDataQuarv_WindowsCurrentUser(QStringLiteral("7")), under(QStringLiteral("user/Quarv/7/")));

    // The machine-wide root is read once per process until the cache is reset.
    writeAll(dir.file(QStringLiteral("installation.ini")), kShellFoldersHKLM + "Common AppData=%GCT_ROOT%/other\r\n");
    EXPECT_EQ(TQvPaths::ApplicationData(QString()), under(QStringLiteral("machine/")));
    TQvPaths::ResetCache();
    EXPECT_EQ(TQvPaths::ApplicationData(QString()), under(QStringLiteral("other/")));
}

TEST_F(QvPathsTest, EmptyRegistryValueGivesNoFolder)
{
    // The value is present but empty, which is not the same as missing: there is no fall back to
    // the environment's root, and the result is empty.
    writeAll(dir.file(QStringLiteral("installation.ini")), kShellFoldersHKLM + "Common AppData=\r\n");
    EXPECT_EQ(TQvPaths::ApplicationData(QStringLiteral("Logs")), QString());
    EXPECT_EQ(TQvPaths::GetCurrentUserPath(QStringLiteral("0042"), QString()), QString());
    // With an empty root the rest of the path would be relative and land in the current folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/0042")));

    // An empty root is looked up again on the next call.
    writeAll(dir.file(QStringLiteral("installation.ini")), kShellFoldersHKLM + "Common AppData=" + dir.path().toLocal8Bit() + "\r\n");
    EXPECT_EQ(TQvPaths::ApplicationData(QStringLiteral("Logs")), under(QStringLiteral("Logs/")));
}

// An absolute path need not exist to count as local; a relative or empty one is refused.
TEST_F(QvPathsTest, LocalDrivePath)
{
    EXPECT_TRUE(TQvPaths::IsLocalDrivePath(dir.path()));
    EXPECT_TRUE(TQvPaths::IsLocalDrivePath(under(QStringLiteral("not/yet/there"))));
    EXPECT_FALSE(TQvPaths::IsLocalDrivePath(QStringLiteral("relative/folder")));
    EXPECT_FALSE(TQvPaths::IsLocalDrivePath(QString()));
}
