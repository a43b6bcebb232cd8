#pragma once
// Helpers shared by the database layer's tests: fixture files and the
// connection string of the SQLite ODBC driver.
#include "platform/db/DbBackend.h"
#include "support/QtPrinters.h"
#include "support/DbFixtures.h"
#include "support/TempDir.h"

namespace dbtest {

using dbfixture::runOnFile;
using dbfixture::sqliteOdbcDriver;

inline QString odbcConnectionString(const QString &file)
{
    return QStringLiteral("DRIVER=%1;Database=%2;Timeout=10000").arg(sqliteOdbcDriver(), file);
}

} // namespace dbtest
