/*
 * Checks that DurableFile::write either puts the whole content under the name or leaves what was
 * there. Tables of cases combine the mode, a file already present and the room on the disk, and
 * after each write the test looks at the result, the error text, the content and the folder
 * listing. The listing includes hidden files, so that a forgotten temporary file is noticed.
 */
#include "platform/text/DurableFile.h"

#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::text::DurableFile;

TEST(DurableFile, WholeFileOrNothingUnderItsName)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("TB_1.txt"));
    const struct
    {
        const char *name;
        DurableFile::Mode mode;
        bool existing;
        bool ok;
        QByteArray expected;
    } cases[] = {
        {"new file", DurableFile::NoReplace, false, true, "nuevo\r\n"},
        {"replaced", DurableFile::Replace, true, true, "nuevo\r\n"},
        {"taken name kept", DurableFile::NoReplace, true, false, "anterior"},
    };
    for (const auto &c : cases) {
        // Each case starts without the file, whatever the case before it left.
        QFile::remove(path);
        if (c.existing)
            testsupport::writeAll(path, "anterior");
        QString error;
        EXPECT_EQ(DurableFile::write(path, "nuevo\r\n", c.mode, &error), c.ok) << c.name;
        // The error text is filled on failure and stays empty on success, so it agrees with the
        // result.
        EXPECT_EQ(error.isEmpty(), c.ok) << c.name << ' ' << error.toStdString();
        EXPECT_EQ(testsupport::readAll(path), c.expected) << c.name;
        // No temporary file stays behind, whatever the outcome.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TB_1.txt")}) << c.name;
    }

    QString error;
    // The folder "falta" does not exist and write() does not create it; the error has to name the
    // path.
    EXPECT_FALSE(DurableFile::write(dir.file(QStringLiteral("falta/TB_2.txt")), "x", DurableFile::Replace, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("falta"))) << error.toStdString();
}

TEST(DurableFile, ReplacingKeepsLinksAndPermissions)
{
    testsupport::TempDir dir;
    const QString real = dir.file(QStringLiteral("real.ini"));
    const QString link = dir.file(QStringLiteral("link.ini"));
    testsupport::writeAll(real, "anterior");
    // Mode 0660. Qt reports the rights of the current user beside those of the owner, so both sets
    // are needed for the exact comparison below.
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                        | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(real, shared));
    ASSERT_TRUE(QFile::link(real, link));

    // Written through the link: the content must land in the target, since renaming a new file
    // over the link itself would turn it into a plain file.
    ASSERT_TRUE(DurableFile::write(link, "nuevo", DurableFile::Replace));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readAll(real), "nuevo");
    EXPECT_EQ(QFile::permissions(real), shared);

    // Owner only from the first byte, whatever the file allowed before.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(DurableFile::write(real, "secreto", DurableFile::Replace, nullptr, DurableFile::OwnerOnly));
    EXPECT_EQ(QFile::permissions(real), ownerOnly);
    // A new file has no earlier permissions to take over, so the restriction has to come from the
    // argument alone.
    ASSERT_TRUE(DurableFile::write(dir.file(QStringLiteral("nuevo.ini")), "x", DurableFile::NoReplace, nullptr,
                                   DurableFile::OwnerOnly));
    EXPECT_EQ(QFile::permissions(dir.file(QStringLiteral("nuevo.ini"))), ownerOnly);
}

// A disk with no room at all, or room for only a part of the file: the write
// fails, the old file stays whole and no temporary file is left behind; with
// the room back, the same write goes through.
TEST(DurableFile, FullDiskLeavesTheOldFileWhole)
{
    testsupport::SmallFileSystem fs;
    if (!fs.entered())
        return;
    // 12388 bytes, more than the largest room in the table (8192), so every first write falls
    // short.
    const QByteArray big(3 * 4096 + 100, 'n');
    const struct
    {
        const char *name;
        DurableFile::Mode mode;
        bool existing;
        qint64 room;
    } cases[] = {
        {"replace, no room", DurableFile::Replace, true, 0},
        {"replace, room for a part", DurableFile::Replace, true, 4096},
        {"new file, no room", DurableFile::NoReplace, false, 0},
        {"new file, room for a part", DurableFile::NoReplace, false, 8192},
    };
    const QString path = fs.file(QStringLiteral("TB_1.txt"));
    for (const auto &c : cases) {
        QFile::remove(path);
        if (c.existing)
            testsupport::writeAll(path, "anterior");
        // Filled after the old file is in place, since that file needs room too.
        fs.fill(c.room);
        QString error;
        EXPECT_FALSE(DurableFile::write(path, big, c.mode, &error)) << c.name;
        EXPECT_TRUE(error.contains(path)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(QFileInfo::exists(path), c.existing) << c.name;
        // For the new-file rows the name must not exist at all; the empty text is only what the
        // helper gives for a missing file.
        EXPECT_EQ(testsupport::readAll(path), c.existing ? QByteArray("anterior") : QByteArray()) << c.name;
        const QStringList expected = c.existing ? QStringList{QStringLiteral("TB_1.txt")} : QStringList();
        EXPECT_EQ(QDir(fs.folder()).entryList(QDir::Files | QDir::Hidden), expected) << c.name;
        fs.release();
        // Works for the NoReplace rows only because the failed attempt left the name free.
        EXPECT_TRUE(DurableFile::write(path, big, c.mode, &error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(testsupport::readAll(path), big) << c.name;
    }
}
