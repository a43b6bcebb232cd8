#pragma once
// SQL conditions, one field and one value at a time, in the literal formats
// of the connection's engine (dates day first on SQL Server, Booleans as 0
// and 1, quotes doubled), or with a parameter placeholder and the value kept
// as a parameter. Every dataset of the layer owns one.
#include "platform/db/Recordset.h"
#include "platform/db/SqlDialect.h"

#include <QList>
#include <QString>

// One parameter of a prepared condition.
struct TCampoSQL
{
    platform::db::DbType TipoDato = platform::db::DbType::Unknown;
    platform::db::DbValue Valor;
    qint16 size = 0;
    QString Nom_Param; // "Param_" + its position
};

class TListaCamposSQL
{
public:
    void Add(platform::db::DbType TipoDato, qint16 Size, const platform::db::DbValue &Valor);
    void Clear() { Lista.clear(); }
    int Count() const { return int(Lista.size()); }
    TCampoSQL *GetCampo(int i) { return &Lista[i]; }

    QList<TCampoSQL> Lista;
};

// One recordset bookmark, for the key index of table mode.
struct TClassBookmark
{
    quint64 Bookmark = 0;
};

class TManagerSQL
{
public:
    TManagerSQL();
    ~TManagerSQL();

    // The engine whose literals are written; SQL Server's until set.
    void SetDialect(const platform::db::SqlDialect &Dialect) { FDialect = &Dialect; }
    const platform::db::SqlDialect &Dialect() const { return *FDialect; }

    // One condition: column, operator and value (or placeholder). Field gives
    // the column's name, type and size.
    QString GetFilterStr(const platform::db::ColumnDef &Field, const platform::db::DbValue &Value,
                         const QString &Operator, const QString &OperatorNull, bool Partial,
                         bool DefaultValuesForNull);
    // " WHERE " and one equality per data column of the source (memo and
    // detail columns left out), with the values of the current row of
    // ModifDataSet; null Booleans and dates compare with their stored defaults.
    QString GetWhereForUpdate(const platform::db::Recordset &SourceDataset,
                              const platform::db::Recordset &ModifDataSet);

    bool FPrepared = false;
    TListaCamposSQL *FListaCampos;

private:
    const platform::db::SqlDialect *FDialect;
};
