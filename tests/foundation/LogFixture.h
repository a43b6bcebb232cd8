/*
 * Gives each log test a temporary application folder, a fixed time and path helpers. The
 * constructor redirects the folders, drops cached paths and the thread's log state, then sets the
 * clock; the destructor undoes this while the folder still exists, since members are destroyed
 * after its body.
 */
#pragma once
// Points the log's folders at a temporary folder and fixes the clock.
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/text/Cp1252.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/Installation.h"
#include "platform/win/SystemClock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace testsupport {

class LogFixture : public ::testing::Test
{
protected:
    LogFixture() : common("GENCOT_COMMON_APPDATA", dir.path().toLocal8Bit())
    {
        platform::win::Installation::setFileName(dir.file(QStringLiteral("installation.ini")));
        TQvPaths::ResetCache();
        TManagedLogFile::ClearThreadData();
        setClock(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9, 45)));
    }
    ~LogFixture() override
    {
        TManagedLogFile::ClearThreadData();
        platform::win::SystemClock::setSource({});
        platform::win::ExeInfo::setProgramPath(QString());
        platform::win::Installation::setFileName(QString());
        TQvPaths::ResetCache();
    }

    void setClock(const QDateTime &t)
    {
        platform::win::SystemClock::setSource([t] { return t; });
    }

    QString logsDir() const { return dir.path() + QStringLiteral("/Quarv/Logs/"); }
    QString logFile() const { return logsDir() + TPropertyTextWriter::DefaultFileName(); }
    QString iniFile() const { return dir.path() + QStringLiteral("/Quarv/Log.Ini"); }
    void writeIni(const QByteArray &content) const { writeAll(iniFile(), content); }

    // The lines of a file, decoded from Windows-1252, without their CR LF.
    static QStringList lines(const QString &path)
    {
        // A final CR LF yields one more, empty piece: a file holding "a" and CR LF splits into "a"
        // and "", and only "a" is kept.
        QStringList out = platform::text::fromSystemText(readAll(path)).split(QStringLiteral("\r\n"));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    // The message part of a log line (after the third " | ").
    static QString messageOf(const QString &line)
    {
        // Fields count from 0 and the rest is taken whole, so a message that itself holds " | " is
        // not cut.
        return line.section(QStringLiteral(" | "), 3);
    }

    // dir must stay declared before common, whose initializer reads its path.
    TempDir dir;
    ScopedEnv common;
};

} // namespace testsupport
