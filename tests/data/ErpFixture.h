#pragma once
// An ERP company database on a SQLite file with every table of the schema,
// its connection registered under a name, and that connection handed out as
// the application context's main connection while the fixture lives.
#include "data/ErpSchema.h"
#include "data/uControlesMirva.h"
#include "data/uDataContext.h"
#include "support/TempDir.h"

namespace datatest {

class ErpFixture : public TDataContext
{
public:
    static QString name() { return QStringLiteral("dbParams"); }

    explicit ErpFixture(const ErpSchema::Options &options = {})
    {
        file = dir.file(QStringLiteral("erp.db"));
        ErpSchema::Create(file, options);
        conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn.SetDatabaseName(name());
        conn.Open();
        SetDataContext(this);
    }
    ~ErpFixture() override { ReleaseDataContext(this); }

    TCB4DataBaseMV *dbConnection() override { return &conn; }

    void exec(const QString &sql, const QList<platform::db::DbValue> &params = {}) { conn.Execute(sql, params); }
    // One row of Table with the columns given, its key 1 (or the next free).
    void insert(const QString &table, const QList<std::pair<QString, platform::db::DbValue>> &values)
    {
        QStringList cols{QStringLiteral("ID_") + table};
        QStringList marks{QStringLiteral("?")};
        QList<platform::db::DbValue> params{platform::db::DbValue(++lastId)};
        for (const auto &[c, v] : values) {
            cols << c;
            marks << QStringLiteral("?");
            params << v;
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             params);
    }
    qint32 count(const QString &sql)
    {
        auto rs = conn.OpenQuery(sql);
        return qint32(rs->value(0).toInt64());
    }

    testsupport::TempDir dir;
    QString file;
    TCB4DataBaseMV conn;
    int lastId = 0;
};

} // namespace datatest
