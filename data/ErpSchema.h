#pragma once
// The ERP tables the program reads and writes, built on a SQLite file: for
// the demo installation and the test fixtures. Tables are listed in one
// place (ErpSchema.cpp); a module that reads a new table adds it there.
#include <QList>
#include <QString>
#include <QStringList>

struct ErpColumn
{
    QString name;
    QString type; // as SQL Server declares it: "varchar(30)", "int", "decimal(18,2)", "datetime", "bit"
    bool notNull = false;
};

struct ErpTable
{
    QString name;
    QList<ErpColumn> columns;
    // Key column; empty: "ID_" + the table name, an integer.
    QString key;

    QString keyColumn() const { return key.isEmpty() ? QStringLiteral("ID_") + name : key; }
};

// An index of the ERP's database: on the columns that the program's
// selections filter and join on.
struct ErpIndex
{
    QString table;
    QStringList columns;

    QString name() const { return table + u'_' + columns.join(u'_'); }
};

class ErpSchema
{
public:
    struct Options
    {
        // Text columns compare without regard to case and accents, as in the
        // ERP's database. Off for files opened through the ODBC driver, which
        // does not have the collation.
        bool foldingCollation = true;
        // Off: the tables only (a bulk load adds the indexes afterwards).
        bool indexes = true;
    };

    static const QList<ErpTable> &Tables();
    // The tables of the system database.
    static const QList<ErpTable> &SystemTables();
    static QString CreateTableSql(const ErpTable &table, const Options &options);
    // The indexes of the company's tables.
    static const QList<ErpIndex> &Indexes();
    static QString CreateIndexSql(const ErpIndex &index);
    // Creates the indexes of those tables that are missing.
    static void CreateIndexes(const QString &file, const QList<ErpTable> &tables);
    // Creates the file when missing and every table not there yet, with its indexes.
    static void Create(const QString &file, const Options &options, const QList<ErpTable> &tables);
    static void Create(const QString &file, const Options &options) { Create(file, options, Tables()); }
    static void Create(const QString &file) { Create(file, Options{}, Tables()); }
};
