#pragma once
// Hands out row identifiers: the table's largest ID plus one, then counting
// on in memory for the rest of the transaction. The largest value is read
// under a write lock inside the caller's transaction, so no other writer
// can read the same maximum before it ends.
#include <QString>

#include <map>

class TCB4DatabaseMV_SQL;

// One table and ID column: the last identifier handed out.
struct TItemID
{
    QString TableName;   // as the caller wrote it
    QString IdFieldName; // as the caller wrote it
    qint32 idValue = 0;
};

class TGenId_SQL
{
public:
    explicit TGenId_SQL(TCB4DatabaseMV_SQL *Database);
    ~TGenId_SQL();

    int NewId(const QString &TableName, const QString &IdFieldName);
    void Reset();

    // "TABLE,COLUMN", both upper-cased and trimmed.
    static QString Key(const QString &TableName, const QString &IdFieldName);
    const std::map<QString, TItemID> &Items() const { return ListaIds; }

private:
    TCB4DatabaseMV_SQL *FDatabase;
    std::map<QString, TItemID> ListaIds;
};
