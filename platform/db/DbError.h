#pragma once
// The one error type of the database layer. The data layer above turns it
// into the program's provider exception; the message is the driver's own
// text, details() adds what the log needs (operation, driver, SQL text).
#include <QString>

#include <stdexcept>

namespace platform::db {

enum class DbProvider {
    Sqlite,        // SQLite through its C API
    SqliteOdbc,    // SQLite through its ODBC driver
    SqlServerOdbc, // SQL Server through ODBC
    Client         // the in-memory client cursor (no driver involved)
};

QString providerName(DbProvider provider);

class DbError : public std::runtime_error
{
public:
    // Error numbers of the client cursor.
    static constexpr int NoCurrentRecord = 3021;
    static constexpr int ItemNotFound = 3265;
    static constexpr int NotSupported = 3251;
    static constexpr int InvalidArgument = 3001;

    DbError(DbProvider provider, const QString &sqlState, int nativeError, const QString &message,
            const QString &operation = QString(), const QString &sql = QString());

    DbProvider provider() const { return m_provider; }
    QString sqlState() const { return m_sqlState; }
    int nativeError() const { return m_nativeError; }
    QString message() const { return m_message; }
    QString operation() const { return m_operation; }
    QString sql() const { return m_sql; }
    // "<operation> (<driver>): <message> [SQL: <text>]" for the log.
    QString details() const;

    static DbError notSupported(DbProvider provider, const QString &what);
    static DbError client(int code, const QString &message);

private:
    DbProvider m_provider;
    QString m_sqlState;
    int m_nativeError;
    QString m_message;
    QString m_operation;
    QString m_sql;
};

} // namespace platform::db
