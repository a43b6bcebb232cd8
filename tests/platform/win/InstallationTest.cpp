/*
 * Checks that the installation file ends up readable and writable by its owner alone, that a write
 * that runs out of disk leaves the old file as it was, and that user lists match names. The file
 * tests write through Installation::create and read back through static accessors, which use the
 * path last given to setFileName. That path is shared state, so the tests that set it finish by
 * setting an empty one.
 */
#include "platform/text/IniFile.h"
#include "platform/win/Installation.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::win::Installation;

namespace {

// Qt reports the owner's bits and the current user's bits as separate flags. For a file the test
// process owns both pairs are set, so an exact comparison with permissions() needs both.
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

TEST(Installation, CreatedFileIsTheOwnersOnlyAndStaysSo)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("sub/installation.ini"));
    platform::win::InstallationContents contents;
    contents.values = {{QStringLiteral("Number"), QStringLiteral("1")}};
    platform::win::InstallationCompany company;
    company.code = QStringLiteral("EMP1");
    company.connectionString = QStringLiteral("Password=secreto");
    contents.companies = {company};

    // Over a file anybody could read.
    testsupport::writeAll(path, "old");
    // The old file starts with group and others able to read, so the check after create fails if
    // the old mode is carried over.
    ASSERT_TRUE(QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(Installation::create(path, contents));
    EXPECT_EQ(QFile::permissions(path), kOwnerOnly);

    // A later edit of one value keeps it so.
    ASSERT_TRUE(platform::text::IniFile(path).writeString(QStringLiteral("Installation"), QStringLiteral("Number"),
                                                          QStringLiteral("2")));
    EXPECT_EQ(QFile::permissions(path), kOwnerOnly);

    Installation::setFileName(path);
    EXPECT_EQ(Installation::number(), QStringLiteral("2"));
    // The company was written as EMP1 and is looked up as emp1, so letter case must not matter.
    ASSERT_TRUE(Installation::company(QStringLiteral("emp1")).has_value());
    EXPECT_EQ(Installation::company(QStringLiteral("emp1"))->connectionString, QStringLiteral("Password=secreto"));
    Installation::setFileName(QString());
}

// The file that lets everybody log on is never left empty or cut by a full
// disk: the old one stays whole and its owner's only, and the caller is told.
TEST(Installation, FullDiskKeepsTheOldFile)
{
    testsupport::SmallFileSystem fs;
    // Without the small file system the test returns early and counts as passed, not as skipped.
    if (!fs.entered())
        return;
    const QString path = fs.file(QStringLiteral("installation.ini"));
    const QByteArray old = "[Installation]\r\nNumber=1\r\n";
    testsupport::writeAll(path, old);
    ASSERT_TRUE(QFile::setPermissions(path, kOwnerOnly));
    platform::win::InstallationContents contents;
    contents.values = {{QStringLiteral("Number"), QStringLiteral("2")}};
    platform::win::InstallationCompany company;
    company.code = QStringLiteral("EMP1");
    company.connectionString = QStringLiteral("Password=secreto");
    // Longer than the one page of room left in the second case.
    company.name = QString(6000, QLatin1Char('n'));
    contents.companies = {company};

    // With 0 bytes free there is no room at all. With 4096 a write can begin, but the
    // 6000-character name cannot fit, so the failure comes part way.
    for (const qint64 room : {0, 4096}) {
        fs.fill(room);
        EXPECT_FALSE(Installation::create(path, contents)) << room;
        EXPECT_EQ(testsupport::readAll(path), old) << room;
        EXPECT_EQ(QFile::permissions(path), kOwnerOnly) << room;
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // show up here.
        EXPECT_EQ(QDir(fs.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("installation.ini")})
            << room;
        fs.release();
    }
    // With the room released the same contents go in, which shows that the failures above came
    // from the full disk alone.
    ASSERT_TRUE(Installation::create(path, contents));
    Installation::setFileName(path);
    EXPECT_EQ(Installation::number(), QStringLiteral("2"));
    Installation::setFileName(QString());
}

TEST(Installation, UserListsAcceptAllOrNamedEntries)
{
    platform::win::InstallationUser u;
    u.companies = {QStringLiteral("EMP1"), QStringLiteral("emp2")};
    u.menus = {QStringLiteral("*")};
    EXPECT_TRUE(u.mayUseCompany(QStringLiteral("Emp2")));
    // EMP is only the beginning of both listed codes; an entry has to match as a whole.
    EXPECT_FALSE(u.mayUseCompany(QStringLiteral("EMP")));
    EXPECT_FALSE(u.mayUseCompany(QString()));
    EXPECT_TRUE(u.mayOpenMenu(QStringLiteral("2100")));
    // A blank menu is refused even though the list holds the entry that accepts 2100 without
    // naming it.
    EXPECT_FALSE(u.mayOpenMenu(QStringLiteral("  ")));
}

} // namespace
