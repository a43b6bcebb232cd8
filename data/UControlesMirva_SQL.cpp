/*
 * Opens, names and closes database connections, and runs statements and transactions through a
 * backend made from the connection string. Datasets find a connection through the name registry,
 * and those attached to it are told of renames, commits and rollbacks. SetConnected opens the
 * backend first, then the second connection held by TUseTables, then sends the session setup, and
 * drops the backend if a step fails. Statements need an open backend, and new IDs also need an
 * open transaction. TUseTables registers tables through stored procedures inside a transaction of
 * its own, so AddTable works only after StartAllNotifiers.
 */
#include "UControlesMirva_SQL.h"

#include "UGenId_SQL.h"
#include "uDbErrors.h"

#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"

#include <QUuid>

#include <algorithm>

using namespace platform::db;

namespace {

struct RegistryEntry
{
    QString name;
    TCB4DatabaseMV_SQL *connection;
};

QList<RegistryEntry> &registry()
{
    static QList<RegistryEntry> r;
    return r;
}

// Linear search ignoring case, so "Ventas" and "VENTAS" are the same name; -1 when absent. Callers
// trim the name first, as stored names are trimmed.
qsizetype registryIndex(const QString &name)
{
    const QList<RegistryEntry> &r = registry();
    for (qsizetype i = 0; i < r.size(); ++i)
        if (r[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::unique_ptr<TCB4DatabaseMV_SQL> &defaultConnection()
{
    // Made first, so the registry outlives the default connection, which leaves it when destroyed.
    registry();
    static std::unique_ptr<TCB4DatabaseMV_SQL> c;
    return c;
}

[[noreturn]] void notOpen()
{
    RaiseDbError(DbError::client(3704, QStringLiteral("Operation is not allowed when the object is closed.")));
}

} // namespace

// ---- TCB4DatabaseMV_SQL ----

TCB4DatabaseMV_SQL::TCB4DatabaseMV_SQL(QObject *Owner)
    : QObject(Owner), Genid(nullptr), FUseTables(new TUseTables)
{
    Genid = new TGenId_SQL(this);
}

TCB4DatabaseMV_SQL::~TCB4DatabaseMV_SQL()
{
    // A connection that was never named has no entry. The pointer is compared as well, so that
    // only this object's own entry is removed.
    if (!FdatabaseName.isEmpty()) {
        const qsizetype i = registryIndex(FdatabaseName);
        if (i >= 0 && registry()[i].connection == this)
            registry().removeAt(i);
    }
    delete Genid;
    FBackend.reset();
    delete FUseTables;
}

// Registers the connection under the trimmed name, or moves it there from its old one. A blank
// name is refused.
void TCB4DatabaseMV_SQL::SetDatabaseName(const QString &Value)
{
    const QString name = Value.trimmed();
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("El nombre de base de datos '%1' es inválido").arg(Value));
    if (name.compare(FdatabaseName, Qt::CaseInsensitive) != 0) {
        // A name in use is refused before anything changes: this connection
        // stays registered under its old name.
        if (registryIndex(name) >= 0)
            throw EDatabaseError(QStringLiteral("Nombre la base '%1' duplicado").arg(name));
        const qsizetype old = FdatabaseName.isEmpty() ? -1 : registryIndex(FdatabaseName);
        if (old >= 0 && registry()[old].connection == this)
            registry().removeAt(old);
        registry().append({name, this});
    } else if (const qsizetype i = registryIndex(name); i >= 0) {
        // Only the letter case may differ here: going from "Ventas" to "VENTAS" keeps the entry
        // and its connection and changes just the spelling.
        registry()[i].name = name;
    }
    FdatabaseName = name;
    // Datasets hold the name as text, so each attached one is given the new name; a lookup by the
    // old name would no longer find this connection.
    for (qsizetype i = FDatasets.size() - 1; i >= 0; --i)
        FDatasets[i]->SetDatabaseNameFromConnection(name);
}

void TCB4DatabaseMV_SQL::SetConnectionString(const QString &Value) { FConnectionString = Value; }

bool TCB4DatabaseMV_SQL::Connected() const { return FBackend && FBackend->isOpen(); }

// Closing drops the backend only. Opening when already connected does nothing, so neither
// DoConnect nor the session setup is repeated.
void TCB4DatabaseMV_SQL::SetConnected(bool Value)
{
    if (!Value) {
        FBackend.reset();
        return;
    }
    if (Connected())
        return;
    DbCall([&] {
        // Kept in a local until open succeeds, so a failed open leaves FBackend null and Connected
        // false.
        auto backend = createBackend(FConnectionString);
        backend->open();
        FBackend = std::move(backend);
    });
    // A connection is connected whole or not at all: without its second
    // connection or its date format it would read dates month first.
    try {
        DoConnect();
        // Every connection reads date literals day first.
        if (Connected()) {
            for (const QString &statement : FBackend->dialect().sessionSetup())
                Execute(statement);
        }
    } catch (...) {
        try {
            FUseTables->StopAllNotifiers();
        } catch (const std::exception &) {
            // the first failure is the one the caller needs
        }
        FBackend.reset();
        throw;
    }
}

// Runs once the main backend is open. The string must be handed over before the start, which
// refuses an empty one.
void TCB4DatabaseMV_SQL::DoConnect()
{
    FUseTables->SetConnectionString(FConnectionString);
    FUseTables->StartAllNotifiers();
}

void TCB4DatabaseMV_SQL::RequireBackend() const
{
    if (!Connected())
        notOpen();
}

bool TCB4DatabaseMV_SQL::InTransaction() const { return Connected() && FBackend->inTransaction(); }

void TCB4DatabaseMV_SQL::StartTransaction()
{
    RequireBackend();
    // A nested start would silently join the open transaction and let an
    // inner commit end the outer one.
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("La conexión '%1' ya tiene una transacción iniciada").arg(FdatabaseName));
    // Immediate: the write lock is taken at once (SQLite), so the maxima the
    // ID generator reads cannot be read by another writer in the meantime.
    DbCall([&] { FBackend->beginTransaction(DbBackend::TransactionMode::Immediate); });
    Lock();
    // Comes after the begin, so the generator starts afresh inside the new transaction, with the
    // write lock already held.
    Genid->Reset();
}

void TCB4DatabaseMV_SQL::Commit()
{
    RequireBackend();
    DbCall([&] { FBackend->commit(); });
    // A copy is walked, so a dataset that attaches or detaches itself while being told does not
    // disturb the loop.
    const QList<TCB4ConnectionClient *> datasets = FDatasets;
    for (TCB4ConnectionClient *d : datasets)
        d->RefreshCommit();
}

// Undoes the transaction, then lets every attached dataset refresh. With CancelModifiedTables, a
// second pass also drops the pending edits of tables, once all datasets have been told of the
// rollback.
void TCB4DatabaseMV_SQL::Rollback(bool CancelModifiedTables)
{
    RequireBackend();
    DbCall([&] { FBackend->rollback(); });
    const QList<TCB4ConnectionClient *> datasets = FDatasets;
    for (TCB4ConnectionClient *d : datasets)
        d->RefreshRollback();
    if (CancelModifiedTables) {
        for (TCB4ConnectionClient *d : datasets)
            if (d->IsTable() && d->TableModified())
                d->Cancel();
    }
}

// Refused outside a transaction, because the maxima the generator reads are protected from other
// writers only while the transaction's write lock is held.
int TCB4DatabaseMV_SQL::GetNewId(const QString &TableName, const QString &IdFieldname)
{
    if (!InTransaction())
        throw Exception(QStringLiteral("Genid Fuera de transaccion"));
    return Genid->NewId(TableName, IdFieldname);
}

// Only makes sure the connection is open; the table name is not used.
void TCB4DatabaseMV_SQL::LockAddTable(const QString &)
{
    if (!Connected())
        Open();
}

RecordsetPtr TCB4DatabaseMV_SQL::OpenQuery(const QString &Sql, const QList<DbValue> &Params)
{
    RequireBackend();
    return DbCall([&] { return FBackend->query(Sql, Params); });
}

qint64 TCB4DatabaseMV_SQL::Execute(const QString &Sql, const QList<DbValue> &Params)
{
    RequireBackend();
    return DbCall([&] { return FBackend->execute(Sql, Params); });
}

const SqlDialect &TCB4DatabaseMV_SQL::Dialect() const
{
    return FBackend ? FBackend->dialect() : SqlDialect::sqlServer();
}

void TCB4DatabaseMV_SQL::AttachDataset(TCB4ConnectionClient *Dataset)
{
    // A dataset is listed once however often it attaches; a duplicate would be told twice of each
    // commit and rollback.
    if (Dataset && !FDatasets.contains(Dataset))
        FDatasets.append(Dataset);
}

void TCB4DatabaseMV_SQL::DetachDataset(TCB4ConnectionClient *Dataset) { FDatasets.removeAll(Dataset); }

TCB4DatabaseMV_SQL *TCB4DatabaseMV_SQL::FindDatabase(const QString &Name)
{
    const qsizetype i = registryIndex(Name.trimmed());
    return i < 0 ? nullptr : registry()[i].connection;
}

TCB4DatabaseMV_SQL *TCB4DatabaseMV_SQL::ResolveConnection(TCB4DatabaseMV_SQL *Current, const QString &DatabaseName)
{
    if (Current)
        return Current;
    if (!DatabaseName.isEmpty()) {
        TCB4DatabaseMV_SQL *c = FindDatabase(DatabaseName);
        if (!c)
            throw EDatabaseError(QStringLiteral("Unknown database name %1").arg(DatabaseName));
        return c;
    }
    return DefaultConnection();
}

TCB4DatabaseMV_SQL *TCB4DatabaseMV_SQL::DefaultConnection()
{
    if (!defaultConnection())
        defaultConnection() = std::make_unique<TCB4DatabaseMV_SQL>();
    return defaultConnection().get();
}

// A later DefaultConnection call makes a new object, so pointers obtained before this must not be
// kept.
void TCB4DatabaseMV_SQL::FreeDefaultConnection() { defaultConnection().reset(); }

// ---- TUseTables ----

TUseTables::TUseTables() : FGUID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()), FActive(true) {}

TUseTables::~TUseTables()
{
    try {
        StopAllNotifiers();
    } catch (const std::exception &) {
        // the connection goes away with its transaction in any case
    }
}

// Makes the backend on first use but does not open it; StartAllNotifiers does that.
DbBackend *TUseTables::Connection()
{
    if (!FConnection)
        FConnection = DbCall([&] { return createBackend(FConnectionString); });
    return FConnection.get();
}

bool TUseTables::InTransaction() const { return FConnection && FConnection->isOpen() && FConnection->inTransaction(); }

QString TUseTables::ConnectionString() const { return FConnectionString; }

void TUseTables::SetConnectionString(const QString &Value)
{
    // Ignored while the registration transaction is open, since changing the string would drop the
    // connection that holds it.
    if (InTransaction())
        return;
    QString s = Value;
    // Line breaks are removed before comparing: "A=1;\r\nB=2" becomes "A=1;B=2", and setting
    // either form again keeps the existing connection.
    s.replace(QLatin1String("\r\n"), QString(), Qt::CaseInsensitive);
    if (s != FConnectionString)
        FConnection.reset();
    FConnectionString = s;
}

void TUseTables::StartAllNotifiers()
{
    if (InTransaction())
        return;
    if (FConnectionString.isEmpty())
        throw Exception(QStringLiteral("No hay ConnectionString definido."));
    DbBackend *c = Connection();
    DbCall([&] {
        c->open();
        // Set before the transaction begins, so that its reads on SQL Server do not wait for other
        // sessions' locks.
        if (c->dialect().kind() == SqlDialect::Kind::SqlServer)
            c->execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
        // Deferred takes no lock at the start (SQLite), so this long-lived transaction does not by
        // itself block the immediate ones of the main connection.
        c->beginTransaction(DbBackend::TransactionMode::Deferred);
    });
}

void TUseTables::StopAllNotifiers()
{
    if (InTransaction())
        DbCall([&] { FConnection->rollback(); });
}

// Runs the procedure and selects its return value in one batch, so the result arrives as a
// single-row recordset. Name goes into the text itself; the other values are bound. SQL Server
// only.
int TUseTables::RunProcedure(const QString &Name, const QString &TableName, const QString &TableID, bool WithCloseFirst)
{
    DbBackend *c = Connection();
    if (c->dialect().kind() != SqlDialect::Kind::SqlServer)
        throw DbError::notSupported(c->provider(), QStringLiteral("procedimiento almacenado %1").arg(Name));
    QString sql = QStringLiteral("DECLARE @RETURN_VALUE int; EXEC @RETURN_VALUE = %1 @ProcessID = ?, @TableName = ?, "
                                 "@TableID = ?")
                      .arg(Name);
    // Same order as the "?" marks. WithCloseFirst adds a fourth mark and a fourth value together,
    // so the counts stay equal.
    QList<DbValue> params{DbValue(FGUID), DbValue(TableName), DbValue(TableID)};
    if (WithCloseFirst) {
        sql += QStringLiteral(", @CloseFirst = ?");
        params << DbValue(QStringLiteral("0"));
    }
    sql += QStringLiteral("; SELECT @RETURN_VALUE");
    RecordsetPtr rs = c->query(sql, params);
    // No row or a Null reads as 0, which both callers take as success.
    return rs->isEmpty() || rs->value(0).isNull() ? 0 : rs->value(0).toInt32();
}

// Registers a table under its trimmed, upper-case name (" clientes " becomes "CLIENTES"). A failed
// call and a nonzero result both throw, but only the failed call is logged.
void TUseTables::AddTable(const QString &TableID, const QString &TableName, TUseMode UseMode)
{
    const QString name = TableName.trimmed().toUpper();
    if (!InTransaction())
        throw Exception(QStringLiteral("No hay notificación existente"));
    if (name.isEmpty())
        throw Exception(QStringLiteral("No hay tabla asignada"));
    const QString procedure = UseMode == umExclusive ? QStringLiteral("sp_OpenExclusive") : QStringLiteral("sp_OpenShared");
    int result = 0;
    try {
        result = DbCall([&] { return RunProcedure(procedure, name, TableID, true); });
    } catch (const std::exception &e) {
        const QString message = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message()
                                                                    : QString::fromUtf8(e.what());
        TManagedLogFile::Write(ltError, QStringLiteral("TUseTables.ExecuteTable:") + message);
        TManagedLogFile::Write(ltError, QStringLiteral("TableName:") + name);
        TManagedLogFile::Write(ltError, QStringLiteral("TableID:") + TableID);
        if (UseMode == umShare)
            TManagedLogFile::Write(ltError, QStringLiteral("StoredProc.ProcedureName:sp_OpenShared"));
        // The caller gets a general message; the real cause is only in the log lines written
        // above.
        throw Exception(QStringLiteral("Se produjo un error al conectarse al servidor de base de datos."));
    }
    if (result != 0)
        throw Exception(QStringLiteral("No fue posible realizar la lectura  para la tabla ") + name);
}

// Failures do not reach the caller: a blank name, no open transaction or a nonzero result all end
// in the catch, which drops the second connection.
void TUseTables::CloseTable(const QString &TableID, const QString &TableName)
{
    try {
        const QString name = TableName.trimmed().toUpper();
        if (name.isEmpty())
            throw Exception(QStringLiteral("No hay tabla asignada"));
        if (!InTransaction())
            throw Exception(QStringLiteral("No hay notificación existente"));
        const int result = DbCall([&] { return RunProcedure(QStringLiteral("sp_Close"), name, TableID, false); });
        if (result != 0)
            throw Exception(QStringLiteral("No fue posible liberar la tabla ") + name);
    } catch (const std::exception &) {
        // Made again on next use.
        FConnection.reset();
    }
}
