/*
 * Gives the data tests their ways to reach a database and read results back. An Engine turns into
 * a connection string for a SQLite file, direct or through ODBC. RecordingBackend touches no
 * database: after install(), a connection string starting with Provider=Recording yields an
 * instance that notes its calls in a static list and takes query results from a static script.
 * Instances share both, so a test sets its script after install(), which clears them, and ends
 * with uninstall().
 */
#pragma once
// Fixtures of the data layer's tests: SQLite files reached through the
// embedded backend or the ODBC driver, and a backend that records the SQL a
// SQL Server connection would receive.
#include "data/uControlesMirva.h"
#include "platform/db/DbBackend.h"
#include "platform/db/SqliteBackend.h"
#include "support/QtPrinters.h"
#include "support/DbFixtures.h"
#include "support/TempDir.h"

#include <functional>

namespace datatest {

using dbfixture::runOnFile;
using dbfixture::sqliteOdbcDriver;

// How a test reaches its SQLite file.
struct Engine
{
    const char *name;
    bool odbc;
};
// GoogleTest finds this by argument-dependent lookup, so a parameterized test prints the engine's
// name instead of its raw bytes.
inline void PrintTo(const Engine &e, std::ostream *os) { *os << e.name; }

inline QString connectionString(const Engine &engine, const QString &file)
{
    if (engine.odbc)
        return QStringLiteral("Driver=%1;Database=%2;Timeout=10000").arg(sqliteOdbcDriver(), file);
    return QStringLiteral("Provider=SQLite;Data Source=%1").arg(file);
}

// Records every statement; answers queries through a script.
class RecordingBackend : public platform::db::DbBackend
{
public:
    struct Call
    {
        QString sql;
        QList<platform::db::DbValue> params;
    };
    using Script = std::function<platform::db::RecordsetPtr(const QString &sql, const QList<platform::db::DbValue> &)>;

    static QList<Call> &calls()
    {
        static QList<Call> c;
        return c;
    }
    static Script &script()
    {
        static Script s;
        return s;
    }
    // Installs the factory for "Provider=Recording" connection strings.
    static void install()
    {
        calls().clear();
        script() = nullptr;
        platform::db::setBackendFactory([](const QString &cs) -> std::unique_ptr<platform::db::DbBackend> {
            if (cs.startsWith(QLatin1String("Provider=Recording")))
                return std::make_unique<RecordingBackend>();
            return nullptr;
        });
    }
    // Removes only the factory; the recorded calls and the script stay until the next install().
    static void uninstall() { platform::db::setBackendFactory({}); }
    static QStringList sqlTexts()
    {
        QStringList out;
        for (const Call &c : calls())
            out << c.sql;
        return out;
    }

    // Reporting SQL Server here and in dialect() makes callers that ask the backend build SQL for
    // that server.
    platform::db::DbProvider provider() const override { return platform::db::DbProvider::SqlServerOdbc; }
    const platform::db::SqlDialect &dialect() const override { return platform::db::SqlDialect::sqlServer(); }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    platform::db::RecordsetPtr query(const QString &sql, const QList<platform::db::DbValue> &params) override
    {
        // Recorded before the script runs, so a statement whose script throws is still in the
        // list.
        calls().append({sql, params});
        if (script())
            return script()(sql, params);
        return platform::db::Recordset::create({});
    }
    qint64 execute(const QString &sql, const QList<platform::db::DbValue> &params) override
    {
        calls().append({sql, params});
        // The script's recordset is dropped and 0 returned, so a script affects execute() only by
        // its side effects or by throwing.
        if (script())
            script()(sql, params);
        return 0;
    }
    void beginTransaction(TransactionMode) override
    {
        // Transaction steps enter the same list as markers without parameters, so sqlTexts() shows
        // their order among the statements.
        calls().append({QStringLiteral("<begin>"), {}});
        m_tx = true;
    }
    void commit() override
    {
        calls().append({QStringLiteral("<commit>"), {}});
        m_tx = false;
    }
    void rollback() override
    {
        calls().append({QStringLiteral("<rollback>"), {}});
        m_tx = false;
    }
    bool inTransaction() const override { return m_tx; }
    QStringList primaryKey(const QString &) override { return {}; }

private:
    bool m_open = false;
    bool m_tx = false;
};

// One value in one column, as a query result.
inline platform::db::RecordsetPtr singleValue(const platform::db::DbValue &v)
{
    platform::db::ColumnDef c;
    c.name = QStringLiteral("V");
    // The column is declared Int32 whatever the type of v.
    c.type = platform::db::DbType::Int32;
    auto store = std::make_shared<platform::db::RowStore>(QList<platform::db::ColumnDef>{c});
    store->appendFetched({v});
    return platform::db::Recordset::over(store);
}

// A field's text on every row, from the first.
inline QStringList column(platform::db::TDataSet &ds, const char *field)
{
    QStringList out;
    // Moves the dataset's own cursor and leaves it at the end.
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(QString::fromLatin1(field))->AsString();
        ds.Next();
    }
    return out;
}

} // namespace datatest
