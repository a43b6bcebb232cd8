/*
 * Builds the database layer's exception and renders it for the log. The message is kept twice, as
 * UTF-8 for what() and as a QString for message(), and the two factory functions fill in the
 * fields for errors that carry no SQL text.
 */
#include "DbError.h"

namespace platform::db {

QString providerName(DbProvider provider)
{
    switch (provider) {
    case DbProvider::Sqlite: return QStringLiteral("SQLite");
    case DbProvider::SqliteOdbc: return QStringLiteral("SQLite ODBC");
    case DbProvider::SqlServerOdbc: return QStringLiteral("SQL Server ODBC");
    case DbProvider::Client: return QStringLiteral("Recordset");
    }
    // Reached only by a value outside the enum.
    return QString();
}

DbError::DbError(DbProvider provider, const QString &sqlState, int nativeError, const QString &message,
                 const QString &operation, const QString &sql)
    : std::runtime_error(message.toStdString()),
      m_provider(provider),
      m_sqlState(sqlState),
      m_nativeError(nativeError),
      m_message(message),
      m_operation(operation),
      m_sql(sql)
{}

// Leaves out the parts that are empty or zero. SQLSTATE 08001 without an operation or native error
// starts "Base de datos (SQLite, SQLSTATE 08001): ".
QString DbError::details() const
{
    QString s = m_operation.isEmpty() ? QStringLiteral("Base de datos") : m_operation;
    s += QStringLiteral(" (%1").arg(providerName(m_provider));
    if (!m_sqlState.isEmpty())
        s += QStringLiteral(", SQLSTATE %1").arg(m_sqlState);
    if (m_nativeError != 0)
        s += QStringLiteral(", error %1").arg(m_nativeError);
    s += QStringLiteral("): ") + m_message;
    if (!m_sql.isEmpty())
        s += QStringLiteral(" [SQL: %1]").arg(m_sql);
    return s;
}

DbError DbError::notSupported(DbProvider provider, const QString &what)
{
    // HYC00 is ODBC's state for an optional feature not implemented.
    return DbError(provider, QStringLiteral("HYC00"), NotSupported,
                   QStringLiteral("Operación no soportada por %1: %2").arg(providerName(provider), what));
}

DbError DbError::client(int code, const QString &message)
{
    // The empty SQLSTATE makes details() leave that part out.
    return DbError(DbProvider::Client, QString(), code, message);
}

} // namespace platform::db
