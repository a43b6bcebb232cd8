#include "platform/text/IniFile.h"
#include "platform/win/Installation.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::win::Installation;

namespace {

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
    ASSERT_TRUE(QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(Installation::create(path, contents));
    EXPECT_EQ(QFile::permissions(path), kOwnerOnly);

    // A later edit of one value keeps it so.
    ASSERT_TRUE(platform::text::IniFile(path).writeString(QStringLiteral("Installation"), QStringLiteral("Number"),
                                                          QStringLiteral("2")));
    EXPECT_EQ(QFile::permissions(path), kOwnerOnly);

    Installation::setFileName(path);
    EXPECT_EQ(Installation::number(), QStringLiteral("2"));
    ASSERT_TRUE(Installation::company(QStringLiteral("emp1")).has_value());
    EXPECT_EQ(Installation::company(QStringLiteral("emp1"))->connectionString, QStringLiteral("Password=secreto"));
    Installation::setFileName(QString());
}

TEST(Installation, UserListsAcceptAllOrNamedEntries)
{
    platform::win::InstallationUser u;
    u.companies = {QStringLiteral("EMP1"), QStringLiteral("emp2")};
    u.menus = {QStringLiteral("*")};
    EXPECT_TRUE(u.mayUseCompany(QStringLiteral("Emp2")));
    EXPECT_FALSE(u.mayUseCompany(QStringLiteral("EMP")));
    EXPECT_FALSE(u.mayUseCompany(QString()));
    EXPECT_TRUE(u.mayOpenMenu(QStringLiteral("2100")));
    EXPECT_FALSE(u.mayOpenMenu(QStringLiteral("  ")));
}

} // namespace
