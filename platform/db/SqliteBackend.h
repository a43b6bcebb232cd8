#pragma once
// SQLite through its C API: the embedded database of the demo and the tests.
// Gives declared column types and the base table of each result column, and
// carries the case- and accent-insensitive collation. Dates are kept as ISO
// text (see isoDateText).
#include "DbBackend.h"

#include <QElapsedTimer>
#include <QHash>

#include <memory>

class QTimer;

struct sqlite3;
struct sqlite3_stmt;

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
    void beginReadBatch() override;
    void endReadBatch() override;
    QStringList primaryKey(const QString &table) override;

private:
    // A prepared statement kept for its shape, and what was read of its columns.
    struct KeptStatement
    {
        sqlite3_stmt *statement = nullptr;
        quint64 lastUse = 0;
        QList<ColumnDef> columns;
        int preparations = 0; // the statement's count of preparations when its columns were read
        bool columnsRead = false;
    };

    RecordsetPtr run(const QString &operation, const QString &sql, const QList<DbValue> &params, qint64 *changes);
    // Runs the statement through the prepared statement of its shape; false
    // when it has none (then nothing ran and no value was taken).
    bool runShaped(const QString &operation, const QString &original,
                   const std::function<const DbValue &()> &nextValue, RecordsetPtr *result, qint64 *changed);
    // Runs a single statement without quoted texts to shape (a write, a
    // savepoint) through a statement kept for its exact text; false when it
    // is not one to keep (then nothing ran and no value was taken).
    bool runKept(const QString &operation, const QString &original,
                 const std::function<const DbValue &()> &nextValue, RecordsetPtr *result, qint64 *changed);
    // Puts a kept statement back, reset and without values, when it is done.
    struct KeptInUse;
    void keepStatement(const QString &key, KeptStatement &&kept);
    // Kept statements go when the schema changes under them.
    void dropKeptStatements();
    void bind(sqlite3_stmt *st, int i, const DbValue &v, const QString &operation, const QString &original);
    // Steps a bound statement to its end: its rows, or null for a statement
    // without columns. kept: the statement is a kept one.
    RecordsetPtr step(sqlite3_stmt *st, const QString &operation, const QString &original, qint64 *changed,
                      KeptStatement *kept);
    // Names, types, base columns and constraints of a statement's result columns.
    QList<ColumnDef> describeColumns(sqlite3_stmt *st);
    // Inside a read batch: a reading statement runs in the batch's snapshot,
    // taken when none is held or the one held is old; anything else runs
    // after the snapshot ends.
    void placeInReadBatch(sqlite3_stmt *st);
    void endSnapshot();
    [[noreturn]] void fail(const QString &operation, const QString &sql, int rc);

    QString m_file;
    bool m_create;
    sqlite3 *m_db = nullptr;

    // Prepared statements of the shapes and texts last run, the least
    // recently used one dropped for a new one.
    static constexpr int kKeptStatements = 32;
    QHash<QString, KeptStatement> m_statements; // by shape, or by text after kExactKey
    quint64 m_uses = 0;

    int m_readBatches = 0;
    bool m_snapshot = false; // a read transaction of the batch is open
    QElapsedTimer m_snapshotAge;
    // Ends the snapshot as soon as the event loop runs: a message box
    // raised inside a batch must not hold other workstations' commits.
    std::unique_ptr<QTimer> m_snapshotEnd;
};

} // namespace platform::db
