/*
 * Checks the two write modes against a free and a taken name: the content, the error text and the
 * folder's listing must agree with the outcome.
 */
#include "platform/win/DurableFile.h"

#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

using platform::win::DurableFile;

TEST(DurableFile, WholeFileOrNothingUnderItsName)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("TB_1.txt"));
    // Each row gives the mode, whether the name is taken beforehand, and the content expected
    // afterwards, which for a refused write is the old one.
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
        QFile::remove(path);
        if (c.existing)
            testsupport::writeAll(path, "anterior");
        QString error;
        EXPECT_EQ(DurableFile::write(path, "nuevo\r\n", c.mode, &error), c.ok) << c.name;
        // The error text is set exactly when the write fails.
        EXPECT_EQ(error.isEmpty(), c.ok) << c.name << ' ' << error.toStdString();
        EXPECT_EQ(testsupport::readAll(path), c.expected) << c.name;
        // No temporary file stays behind, whatever the outcome.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TB_1.txt")}) << c.name;
    }

    // The parent folder does not exist; write reports it by name instead of creating it.
    QString error;
    EXPECT_FALSE(DurableFile::write(dir.file(QStringLiteral("falta/TB_2.txt")), "x", DurableFile::Replace, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("falta"))) << error.toStdString();
}
