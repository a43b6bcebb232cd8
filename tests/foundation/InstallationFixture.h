/*
 * Gives each test its own settings folder and installation file by pointing process-wide settings
 * at a temporary directory, and undoes that afterwards. Derived fixtures that override TearDown
 * have to call this one too.
 */
#pragma once
// A throw-away installation: its own common application data root and
// installation file, so settings land in a temporary folder.
#include "support/TempDir.h"

#include "foundation/uQvPaths.h"
#include "foundation/uQvRadUtils.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/Installation.h"

#include <gtest/gtest.h>

class InstallationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldCommon = qgetenv("GENCOT_COMMON_APPDATA");
        qputenv("GENCOT_COMMON_APPDATA", m_tmp.file(QStringLiteral("common")).toUtf8());
        writeInstallation({});
        // Cached paths and settings are dropped only after the new root and file are set, so the
        // next read finds the temporary ones.
        TQvPaths::ResetCache();
        FinalizeRadUtils();
    }
    void TearDown() override
    {
        FinalizeRadUtils();
        platform::win::Installation::setFileName(QString());
        platform::win::ExeInfo::setProgramPath(QString());
        qputenv("GENCOT_COMMON_APPDATA", m_oldCommon);
        TQvPaths::ResetCache();
    }
    // Extra lines of the [Installation] section.
    void writeInstallation(const QByteArray &extra)
    {
        const QString file = m_tmp.file(QStringLiteral("installation.ini"));
        testsupport::writeAll(file, "[Installation]\r\nNumber=4711\r\n" + extra);
        // Each call replaces the whole file, so lines from an earlier call do not remain.
        platform::win::Installation::setFileName(file);
    }
    QString installationFolder() const { return m_tmp.file(QStringLiteral("common/Quarv/4711/")); }

    testsupport::TempDir m_tmp;
    QByteArray m_oldCommon;
};
