#pragma once
// One open database connection, whatever the engine behind it. Results are
// read whole into a row store; statements go through the dialect's rewrite
// before they run; every failure raises DbError. Main thread only.
#include "DbError.h"
#include "Recordset.h"
#include "SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::db {

class DbBackend
{
public:
    enum class TransactionMode {
        Deferred, // locks taken as statements need them
        Immediate // the write lock taken at once (SQLite), so reads inside see no concurrent writer
    };

    virtual ~DbBackend() = default;

    virtual DbProvider provider() const = 0;
    virtual const SqlDialect &dialect() const = 0;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs a statement that returns rows; values bound to "?" in order.
    virtual RecordsetPtr query(const QString &sql, const QList<DbValue> &params = {}) = 0;
    // Runs a statement without rows; the number of rows it changed.
    virtual qint64 execute(const QString &sql, const QList<DbValue> &params = {}) = 0;

    virtual void beginTransaction(TransactionMode mode = TransactionMode::Deferred) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Reads between these two may share one read snapshot, where taking it
    // statement by statement costs (SQLite's file locks). Writes and
    // transactions inside still run as they would outside. Nested batches
    // count. Never hold one across a wait for the user or another program.
    virtual void beginReadBatch() {}
    virtual void endReadBatch() {}

    // Names of the primary-key columns of a table, in key order.
    virtual QStringList primaryKey(const QString &table) = 0;

protected:
    // The first column of every row of a query, as text.
    QStringList queryFirstColumn(const QString &sql, const QList<DbValue> &params);
};

// A batch of reads for a scope; a null backend does nothing.
class ReadBatch
{
public:
    explicit ReadBatch(DbBackend *backend) : m_backend(backend)
    {
        if (m_backend)
            m_backend->beginReadBatch();
    }
    ~ReadBatch()
    {
        if (m_backend)
            m_backend->endReadBatch();
    }
    ReadBatch(const ReadBatch &) = delete;
    ReadBatch &operator=(const ReadBatch &) = delete;

private:
    DbBackend *m_backend;
};

// Connection strings the program is handed:
//   "Provider=SQLite;Data Source=<file>"                       embedded SQLite
//   "Provider=SQLOLEDB;Data Source=<server>;Initial Catalog=<db>;User ID=..;Password=.."
//                                                             SQL Server through ODBC
//   "Driver=...;..." or "DSN=...;..."                          an ODBC string as it is
struct ConnectionSpec
{
    enum class Kind { Sqlite, Odbc };
    Kind kind = Kind::Sqlite;
    QString sqliteFile;
    QString odbcString;
};

// Parses "key=value;..." (values may be quoted with " or '); keys upper-cased.
QList<std::pair<QString, QString>> parseConnectionString(const QString &text);
// What a connection string asks for; raises DbError for one it cannot use.
ConnectionSpec mapConnectionString(const QString &text);
// The connection string with its password replaced by "***", for logs.
QString maskedConnectionString(const QString &text);

using BackendFactory = std::function<std::unique_ptr<DbBackend>(const QString &connectionString)>;
// Builds the backend for a connection string (not yet opened).
std::unique_ptr<DbBackend> createBackend(const QString &connectionString);
// Replaces createBackend's work (tests: a recording backend); empty restores it.
void setBackendFactory(const BackendFactory &factory);

} // namespace platform::db

namespace platform::db {

// Type, size, precision and scale of a column from its declared type
// ("varchar(30)", "decimal(18,4)", "datetime", "bit"...).
void applyDeclaredType(ColumnDef &column, const QString &declaredType);

} // namespace platform::db

namespace platform::db {

// A value read as text from a database, as the column's type holds it
// (numbers, bits, exact decimals, dates in ISO or day-first text). False
// when the text does not fit the type.
bool decodeColumnText(const ColumnDef &column, const QString &text, DbValue *out);

} // namespace platform::db
