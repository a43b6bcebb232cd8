#pragma once
// The database connection of the data layer. Datasets name their connection
// by a database name; every named connection is in one process-wide
// registry, and a dataset with neither connection nor name gets the default
// connection, made on first demand. Each connection owns its ID generator
// and its table-use registration object with a second connection of its own.
// Main thread only.
#include "platform/db/DataSet.h"
#include "platform/db/DbBackend.h"
#include "uManagerSQL.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class TGenId_SQL;
class TUseTables;

// What a connection needs of the datasets attached to it (the dataset layer
// implements it): the name to follow a rename, and the clean-up after a
// commit or a rollback.
class TCB4ConnectionClient
{
public:
    virtual ~TCB4ConnectionClient() = default;
    virtual void SetDatabaseNameFromConnection(const QString &name) = 0;
    virtual bool IsTable() const { return false; }
    // A dataset that wrote inside the rolled-back transaction re-reads itself,
    // so its rows are those of the database again.
    virtual void RefreshRollback() {}
    // Its writes are kept: nothing to re-read at a later rollback.
    virtual void RefreshCommit() {}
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

// ---- datasets ----

enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TCursorLocation { clUseServer, clUseClient };
enum TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect };

// The last Lookup and its answer.
struct TLookUpMv
{
    QString KeyFields;
    QList<platform::db::DbValue> KeyValues;
    QString ResultFields;
    platform::db::DbValue Result;
    bool Valid = false;
};

// The dataset of the layer. Query mode (CodeBaseCompatible off) runs its
// command text; table mode builds its command from TableName, IndexName,
// the range, the table filter and a one-shot positioning condition, and
// queries again whenever one of them changes. Rows are read whole; posts and
// deletes are written back by generated statements on the row's base table,
// with the key and the original values of the changed columns in the WHERE,
// and fail unless exactly one row changed. They run in the connection's
// transaction when the caller has one open.
class TCustomADODataSetMV_SQL : public platform::db::TDataSet, public TCB4ConnectionClient
{
    Q_OBJECT
public:
    explicit TCustomADODataSetMV_SQL(QObject *AOwner = nullptr);
    ~TCustomADODataSetMV_SQL() override;

    using TDataSet::Locate;
    using TDataSet::Lookup;
    using TDataSet::SetFilter;

    // ---- properties ----
    QString CommandText() const { return FCommandText; }
    void SetCommandText(const QString &Value) { FCommandText = Value; }
    TCommandType CommandType = cmdText;
    TCursorType CursorType = ctDynamic;
    TCursorLocation CursorLocation = clUseServer;
    // Values bound to the "?" of the command, in order.
    QList<platform::db::DbValue> Parameters;
    QString TableName() const { return FTableName; }
    void SetTableName(const QString &Value);
    QString IndexName() const { return FIndexName; }
    void SetIndexName(const QString &Value);
    QString databaseName() const { return FDatabaseName; }
    void SetdatabaseName(const QString &Value) { FDatabaseName = Value; }
    QString FilterTable() const { return FFilterTable; }
    void SetFilterTable(const QString &Value);
    bool FilteredTable() const { return FFilteredTable; }
    void SetFilteredTable(bool Value);
    bool IsMaster() const { return FIsMaster; }
    void SetIsMaster(bool Value) { FIsMaster = Value; }
    bool ReadOnly = false;
    bool PreparedMv() const { return FPreparedMv; }
    void SetPreparedMv(bool Value);
    bool CodeBaseCompatible() const { return FCodeBaseCompatible; }
    void SetCodeBaseCompatible(bool Value) { FCodeBaseCompatible = Value; }
    bool UseIndexName = false;
    bool DeleteRightSpaces = false;
    QStringList RightSpacesFieldList;
    TDataSetNotifyEvent OnLockTable;
    TCB4DatabaseMV_SQL *Database() const;
    void SetDatabase(TCB4DatabaseMV_SQL *Value);
    // Fields of IndexName, in order.
    const QStringList &Campos() const { return FCampos; }
    // The table writes go to; empty: the first table of the command's FROM.
    QString UpdateTableName;

    // ---- operations ----
    // A dynamic or forward-only table re-queries from a key that leads its
    // index (and, the key absent, stands on the next greater one); any other
    // key is sought among its rows, which keep their order.
    bool Locate(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues,
                platform::db::TLocateOptions Options) override;
    bool Locate(const QString &AIndexName, const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues,
                platform::db::TLocateOptions Options);
    bool LocateYCancelFilter(const QString &AIndexName, const QString &KeyFields,
                             const QList<platform::db::DbValue> &KeyValues, platform::db::TLocateOptions Options);
    platform::db::DbValue Lookup(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues,
                                 const QString &ResultFields) override;
    // An empty value in a range takes the previous element's value (Null for the first).
    void SetRange(const QList<platform::db::DbValue> &RangeFrom, const QList<platform::db::DbValue> &RangeTo);
    void CancelRange();
    void SetFilter(const QString &AIndexName, const QList<platform::db::DbValue> &RangeFrom,
                   const QList<platform::db::DbValue> &RangeTo, const QString &Filter);
    void CancelFilter();
    void FiltroLocal(const QString &campo, const QString &indice, const QString &Desde, const QString &Hasta,
                     bool Partial);
    void FiltrolocalCancel();
    void RefreshData();
    void LockAddFile();
    int RecordCount() const override;
    platform::db::DbValue GetFieldData(const platform::db::TField *Field) const override;

    // ---- command building ----
    QString KeyFieldName() const;
    QString BuildSelectList() const;
    QString BuildWhereClause() const;
    QString BuildTableCommand() const;
    static QString ApplyOrderBy(const QStringList &Fields, const QString &Command);
    // The table writes go to, and its key columns.
    QString WriteTableName() const;
    QStringList WriteKeyColumns(const QString &Table) const;
    // Dotted logical operators and truth values of the older filter syntax,
    // outside quoted texts, as SQL.
    static QString NormalizeFilterText(const QString &Text);
    QString RangeActive() const { return FRangeActive; }
    QString WhereLocate() const { return FWhereLocate; }
    bool OpenWithLocate() const { return FOpenWithLocate; }

    void SetActive(bool Value) override;

    // TCB4ConnectionClient
    void SetDatabaseNameFromConnection(const QString &name) override { FDatabaseName = name; }
    void Cancel() override { TDataSet::Cancel(); }
    void RefreshRollback() override;
    void RefreshCommit() override { FWroteInTransaction = false; }
    // Pending edits.
    bool TableModified() const override
    {
        return (State() == platform::db::dsEdit || State() == platform::db::dsInsert) && Modified();
    }

protected:
    platform::db::RecordsetPtr InternalOpen() override;
    void InternalClose() override;
    void InternalPost() override;
    void InternalRefresh() override;
    void InternalFirst() override;
    void ApplyRow(bool Inserted, const QList<int> &ChangedColumns) override;
    void ApplyDelete() override;
    bool GetCanModify() const override { return true; }

    virtual void BeforeOpenCursor() {}
    virtual void BeforeActivate() {}
    virtual void AfterDeactivate() {}
    virtual void AfterActivate() {}
    virtual void AfterOpenTable() {}
    virtual void AfterCloseTable() {}

    TCB4DatabaseMV_SQL *RequireConnection();
    void CloseQuietly();
    void ReopenQuietly();
    void ReplaceCommand(const QString &C, bool Force);
    void OpenForFields();
    QString BuildRangeCondition(const QList<platform::db::DbValue> &RangeFrom,
                                const QList<platform::db::DbValue> &RangeTo);
    QString BuildKeyCondition(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues);
    bool CaptureCurrentKey(QString *Fields, QList<platform::db::DbValue> *Values) const;
    void ApplyTableFilter();
    bool LocateByQuery(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues, bool Partial);
    bool KeyLeadsIndex(const QString &KeyFields) const;
    bool LocateInRows(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues, bool Partial);
    bool LocateStatic(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues,
                      platform::db::TLocateOptions Options);
    bool BisectLocate(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues, bool Partial);
    bool LocateByKeyIndex(const QString &KeyField, const platform::db::DbValue &KeyValue);
    bool MatchesKey(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues, bool Partial) const;
    int CompareValues(const platform::db::DbValue &A, const platform::db::DbValue &B, const QString &FieldName) const;
    void FinishLocate(bool Found, platform::db::TBookmark Target);
    // The column description of a field, for the condition builder.
    platform::db::ColumnDef ColumnOf(const platform::db::TField *Field) const;
    [[noreturn]] void RaiseRowChanged(const QString &Table) const;
    qint64 ExecuteWrite(const QString &Sql, const QList<platform::db::DbValue> &Params, const QString &Table);

    TLookUpMv FLastLookUp;
    QString FCommandText;
    QString FTableName;
    bool FReabriendo = false;
    bool FInternalSetIndexName = false;
    QString FIndexName;
    QStringList FCampos;
    QString FDatabaseName;
    QString FFilterTable;
    bool FIsMaster = true;
    TManagerSQL *FManagerSQL;
    bool FPreparedMv = false;
    bool FCodeBaseCompatible = true;
    int FCantNext = 0;
    bool FFilteringLocal = false;
    bool FOpenWithLocate = false;
    QString FWhereLocate;
    QString FRangeActive;
    bool FFilteredTable = false;
    bool FRefreshBinaryLocate = false;
    QString LastKeyField;
    QList<std::pair<QString, TClassBookmark>> lstKeyField; // sorted key index
    bool FKeyIndexCaseSensitive = true;
    QPointer<TCB4DatabaseMV_SQL> FConnection;
    QPointer<TCB4DatabaseMV_SQL> FAttachedTo;
    bool FWroteInTransaction = false;
};

// The query-mode class (static client cursor).
class TADODataSetMV_SQL : public TCustomADODataSetMV_SQL
{
    Q_OBJECT
public:
    explicit TADODataSetMV_SQL(QObject *AOwner = nullptr);

protected:
    void BeforeOpenCursor() override;
};

// Restricts filtering to the local filter (tables filter on the server through FilterTable).
class TCustomCB4TableMV : public TCustomADODataSetMV_SQL
{
    Q_OBJECT
public:
    using TCustomADODataSetMV_SQL::TCustomADODataSetMV_SQL;

protected:
    void SetFilterText(const QString &Value) override;
};

enum TCB4TableOption { toShowDeletedRecords, toLockOnPost, toUseProductionIndex, toSequenceIndex, toRecognizeTagExpressions };

// The table of the layer: a whole ERP table read in table mode. A master
// table posts and deletes each in a transaction of its own (unless the caller
// manages it: AutomaticTransaction off), a new row takes its identifier from
// the connection's generator, texts are stored without trailing blanks.
class TCB4TableMV_SQL : public TCustomCB4TableMV
{
    Q_OBJECT
public:
    explicit TCB4TableMV_SQL(QObject *AOwner = nullptr);

    bool InternalEditing = false;
    bool AutomaticTransaction = true;
    QString IDFieldName;
    QSet<TCB4TableOption> Options;
    TDataSetNotifyEvent OnValidate;
    TDataSetNotifyEvent OnNewId;
    std::function<QString(TDataSet *)> OnGetWhereLocate;
    int LastClientId() const { return FLastClientid; }

    void RefreshCommit() override;
    void RefreshRollback() override;
    bool IsTable() const override { return true; }
    // Posted or deleted inside the connection's open transaction.
    bool PostedInTransaction() const { return FTableModified; }
    // Stands on the first record whose first index fields are at or above the values.
    void FindNearest(const QList<platform::db::DbValue> &KeyValues);
    void Pack() {}
    virtual void AsignarNuevoId();

protected:
    void InternalPost() override;
    void InternalDelete() override;
    void DoOnNewRecord() override;
    void DoBeforeDelete() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void AfterOpenTable() override;
    void AfterCloseTable() override;
    void MarkMaster();
    // The master opens, validates and commits its own transaction around a post or delete;
    // a failure rolls back only what it started.
    void WriteInOwnTransaction(bool posting, const std::function<void()> &write);

    int FLastClientid = 0;
    bool FTableModified = false;
};
