#pragma once
// Fixtures of the database tests: SQLite files reached through the embedded
// backend or Debian's SQLite 3 ODBC driver, and field definitions.
#include "platform/db/DataSet.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqliteBackend.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <ostream>

namespace platform::db {
inline void PrintTo(const DbValue &v, std::ostream *os) { *os << dbValueLogText(v).toStdString(); }
} // namespace platform::db

namespace dbfixture {

// Path of the SQLite 3 ODBC driver; empty when it is not installed.
inline QString sqliteOdbcDriver()
{
    for (const char *p : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"})
        if (QFile::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return QString();
}

// Runs statements on a SQLite file (made when missing).
inline void runOnFile(const QString &file, const QStringList &statements)
{
    platform::db::SqliteBackend b(file, true);
    b.open();
    for (const QString &s : statements)
        b.execute(s);
}

inline platform::db::TFieldDef fd(const char *name, platform::db::TFieldType type, int size = 0)
{
    platform::db::TFieldDef d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    d.Size = size;
    return d;
}

} // namespace dbfixture
