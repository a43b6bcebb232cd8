#pragma once
// The database connection of the data layer. Datasets name their connection
// by a database name; every named connection is in one process-wide
// registry, and a dataset with neither connection nor name gets the default
// connection, made on first demand. Each connection owns its ID generator
// and its table-use registration object with a second connection of its own.
// Main thread only.
#include "platform/db/DbBackend.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TGenId_SQL;
class TUseTables;

// What a connection needs of the datasets attached to it (the dataset layer
// implements it): the name to follow a rename, and for tables the clean-up
// after a rollback.
class TCB4ConnectionClient
{
public:
    virtual ~TCB4ConnectionClient() = default;
    virtual void SetDatabaseNameFromConnection(const QString &name) = 0;
    virtual bool IsTable() const { return false; }
    // A table that wrote inside the rolled-back transaction re-reads itself.
    virtual void RefreshRollback() {}
    // Pending edits of a table.
    virtual bool TableModified() const { return false; }
    virtual void Cancel() {}
};

class TCB4DatabaseMV_SQL : public QObject
{
    Q_OBJECT
public:
    explicit TCB4DatabaseMV_SQL(QObject *Owner = nullptr);
    ~TCB4DatabaseMV_SQL() override;

    QString DatabaseName() const { return FdatabaseName; }
    void SetDatabaseName(const QString &Value);

    QString ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString &Value);

    bool Connected() const;
    void SetConnected(bool Value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    void StartTransaction();
    void Commit();
    void Rollback(bool CancelModifiedTables = false);
    bool InTransaction() const;
    int GetNewId(const QString &TableName, const QString &IdFieldname);

    void Lock() {}
    void LockTable(const QString &) {}
    void LockAddTable(const QString &Table);

    // Runs a statement that returns rows (values bound to "?" in order).
    platform::db::RecordsetPtr OpenQuery(const QString &Sql, const QList<platform::db::DbValue> &Params = {});
    // Runs a statement without rows; the number of rows it changed.
    qint64 Execute(const QString &Sql, const QList<platform::db::DbValue> &Params = {});
    // The SQL differences of the engine behind this connection (SQL Server's
    // until connected).
    const platform::db::SqlDialect &Dialect() const;
    platform::db::DbBackend *Backend() const { return FBackend.get(); }

    void AttachDataset(TCB4ConnectionClient *Dataset);
    void DetachDataset(TCB4ConnectionClient *Dataset);
    const QList<TCB4ConnectionClient *> &Datasets() const { return FDatasets; }

    // The registered connection of that name; null when there is none.
    static TCB4DatabaseMV_SQL *FindDatabase(const QString &Name);
    // The connection a dataset uses: its own, else the one registered under
    // its database name ("Unknown database name %s" when missing), else the
    // default connection.
    static TCB4DatabaseMV_SQL *ResolveConnection(TCB4DatabaseMV_SQL *Current, const QString &DatabaseName);
    static TCB4DatabaseMV_SQL *DefaultConnection();
    // Frees the default connection (end of the run).
    static void FreeDefaultConnection();

    TGenId_SQL *Genid;
    TUseTables *FUseTables;

protected:
    virtual void DoConnect();

private:
    void RequireBackend() const;

    QString FdatabaseName;
    QString FConnectionString;
    std::unique_ptr<platform::db::DbBackend> FBackend;
    QList<TCB4ConnectionClient *> FDatasets;
};

enum TUseMode { umShare, umExclusive };

// Registration of the tables this process uses, through stored procedures of
// the ERP database, on a second connection that keeps a transaction open for
// the object's life.
class TUseTables
{
public:
    TUseTables();
    ~TUseTables();

    QString ConnectionString() const;
    void SetConnectionString(const QString &Value);
    void StartAllNotifiers();
    void StopAllNotifiers();
    void AddTable(const QString &TableID, const QString &TableName, TUseMode UseMode);
    void CloseTable(const QString &TableID, const QString &TableName);

    QString GUID() const { return FGUID; }
    bool Active() const { return FActive; }
    bool InTransaction() const;

private:
    platform::db::DbBackend *Connection();
    int RunProcedure(const QString &Name, const QString &TableName, const QString &TableID, bool WithCloseFirst);

    QString FGUID;
    bool FActive;
    QString FConnectionString;
    std::unique_ptr<platform::db::DbBackend> FConnection;
};
