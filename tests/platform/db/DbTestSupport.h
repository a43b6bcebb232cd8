#pragma once
// Helpers shared by the database layer's tests: fixture files and the
// connection string of the SQLite ODBC driver.
#include "platform/db/DbBackend.h"
#include "platform/db/SqliteBackend.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>

#include <ostream>

namespace platform::db {
inline void PrintTo(const DbValue &v, std::ostream *os) { *os << dbValueLogText(v).toStdString(); }
} // namespace platform::db

namespace dbtest {

// Path of Debian's SQLite 3 ODBC driver; empty when it is not installed.
inline QString sqliteOdbcDriver()
{
    for (const char *p : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
                          "/usr/lib/odbc/libsqlite3odbc.so"})
        if (QFile::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return QString();
}

inline QString odbcConnectionString(const QString &file)
{
    return QStringLiteral("DRIVER=%1;Database=%2;Timeout=10000").arg(sqliteOdbcDriver(), file);
}

// Runs statements on a new SQLite file (made when missing).
inline void runOnFile(const QString &file, const QStringList &statements)
{
    platform::db::SqliteBackend b(file, true);
    b.open();
    for (const QString &s : statements)
        b.execute(s);
}

} // namespace dbtest
