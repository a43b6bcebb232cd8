#pragma once
// SQLite through its C API: the embedded database of the demo and the tests.
// Gives declared column types and the base table of each result column, and
// carries the case- and accent-insensitive collation. Dates are kept as ISO
// text (see isoDateText).
#include "DbBackend.h"

struct sqlite3;

namespace platform::db {

class SqliteBackend : public DbBackend
{
public:
    // create: make the file when it is missing (the schema builder); a
    // connection of the program never does, so a wrong path is an error.
    explicit SqliteBackend(const QString &file, bool create = false);
    ~SqliteBackend() override;

    DbProvider provider() const override { return DbProvider::Sqlite; }
    const SqlDialect &dialect() const override { return SqlDialect::sqlite(); }
    void open() override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    RecordsetPtr query(const QString &sql, const QList<DbValue> &params = {}) override;
    qint64 execute(const QString &sql, const QList<DbValue> &params = {}) override;
    void beginTransaction(TransactionMode mode = TransactionMode::Deferred) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QStringList primaryKey(const QString &table) override;

private:
    RecordsetPtr run(const QString &operation, const QString &sql, const QList<DbValue> &params, qint64 *changes);
    [[noreturn]] void fail(const QString &operation, const QString &sql, int rc);

    QString m_file;
    bool m_create;
    sqlite3 *m_db = nullptr;
};

} // namespace platform::db
