#pragma once
// A database through ODBC (unixODBC): SQL Server through FreeTDS in the
// field, SQLite through its ODBC driver in the tests. The dialect follows
// the engine the driver reports; values are read as text and decoded by the
// column's type, so decimals stay exact and dates keep their milliseconds.
#include "DbBackend.h"

#include <memory>

namespace platform::db {

class OdbcBackend : public DbBackend
{
public:
    explicit OdbcBackend(const QString &odbcConnectionString);
    ~OdbcBackend() override;

    DbProvider provider() const override;
    const SqlDialect &dialect() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;
    RecordsetPtr query(const QString &sql, const QList<DbValue> &params = {}) override;
    qint64 execute(const QString &sql, const QList<DbValue> &params = {}) override;
    void beginTransaction(TransactionMode mode = TransactionMode::Deferred) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    QStringList primaryKey(const QString &table) override;

private:
    struct Handles;
    RecordsetPtr run(const QString &operation, const QString &sql, const QList<DbValue> &params, qint64 *changes);
    void endTransaction(bool commit);

    QString m_connectionString;
    std::unique_ptr<Handles> m_h;
    std::unique_ptr<SqlDialect> m_dialect;
    bool m_inTransaction = false;
};

} // namespace platform::db
