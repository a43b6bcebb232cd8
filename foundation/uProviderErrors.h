#pragma once
// Turns a database driver's error into the provider-exception kind that
// exception translation (TranslateExc) and lost-connection detection
// (IsConnectionLostExc) read: ErrorCode and Source chosen by a small table.
#include "Exceptions.h"

#include <QString>

enum class TProviderKind {
    SqlServerOdbc, // SQL Server through ODBC (FreeTDS)
    SqliteOdbc,    // SQLite through its ODBC driver
    Sqlite         // SQLite through its C API
};

// sqlState: the ODBC SQLSTATE (five characters) when there is one;
// nativeError: the driver's own number (SQL Server's error number, SQLite's result code).
EOleException MakeProviderException(TProviderKind kind, const QString &sqlState, int nativeError,
                                    const QString &message);
