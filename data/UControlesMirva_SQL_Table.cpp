// The table class of the layer.
#include "UControlesMirva_SQL.h"

#include "uDbErrors.h"

#include "foundation/Exceptions.h"

using namespace platform::db;

// Filter text is accepted only while filtering is local; clearing it is allowed at any time.
void TCustomCB4TableMV::SetFilterText(const QString &Value)
{
    if (!Value.isEmpty() && !FFilteringLocal)
        throw Exception(QStringLiteral("Propiedad no soportada"));
    TCustomADODataSetMV_SQL::SetFilterText(Value);
}

TCB4TableMV_SQL::TCB4TableMV_SQL(QObject *AOwner) : TCustomCB4TableMV(AOwner)
{
    AutomaticTransaction = true;
    FIsMaster = true;
    FLastClientid = 0;
}

// The mark stays while a transaction is still open, because a later rollback could still undo the
// rows written.
void TCB4TableMV_SQL::RefreshCommit()
{
    TCB4DatabaseMV_SQL *c = Database();
    if (!c || !c->InTransaction())
        FTableModified = false;
}

// Reads the rows again only if this table wrote in the transaction, and only in browse state on a
// row. The mark is cleared on every path, including a failed refresh.
void TCB4TableMV_SQL::RefreshRollback()
{
    if (FTableModified && Active() && State() == dsBrowse && !Eof()) {
        try {
            Refresh();
        } catch (...) {
            FTableModified = false;
            throw;
        }
    }
    FTableModified = false;
}

// A handler replaces the built-in numbering completely. Otherwise the provisional negative id from
// DoOnNewRecord gives way to a real one; without IDFieldName nothing is assigned.
void TCB4TableMV_SQL::AsignarNuevoId()
{
    if (OnNewId) {
        OnNewId(this);
        return;
    }
    if (!IDFieldName.isEmpty())
        FieldByName(IDFieldName)->SetAsInteger(RequireConnection()->GetNewId(FTableName, IDFieldName));
}

void TCB4TableMV_SQL::InternalPost()
{
    for (int col : std::as_const(FModifiedColumns)) {
        for (TField *f : Fields()) {
            if (f->FieldNo() - 1 != col || f->DataType() != ftString || FBuffer[col].kind() != DbValue::Kind::String)
                continue;
            // Trailing spaces are removed before the transaction starts, so values set later by
            // OnNewId or OnValidate are not trimmed.
            QString s = FBuffer[col].toString();
            qsizetype n = s.size();
            while (n > 0 && s[n - 1] == u' ')
                --n;
            FBuffer[col] = DbValue(s.left(n));
        }
    }
    WriteInOwnTransaction(true, [this] { TCustomCB4TableMV::InternalPost(); });
}

void TCB4TableMV_SQL::InternalDelete()
{
    WriteInOwnTransaction(false, [this] { TCustomCB4TableMV::InternalDelete(); });
}

// For a master the order is transaction, OnLockTable, new id, OnValidate, write, commit. The id is
// thus taken after the lock, and an error in any handler undoes everything. A dataset that is not
// a master only runs the write, inside whatever transaction is open.
void TCB4TableMV_SQL::WriteInOwnTransaction(bool posting, const std::function<void()> &write)
{
    TCB4DatabaseMV_SQL *c = RequireConnection();
    const bool own = FIsMaster && AutomaticTransaction;
    // Tells a failed StartTransaction from a later error, so that a transaction begun by someone
    // else is not rolled back here.
    bool started = false;
    try {
        if (FIsMaster) {
            if (AutomaticTransaction) {
                c->StartTransaction();
                started = true;
                Fire(OnLockTable);
            }
            if (posting && State() == dsInsert)
                AsignarNuevoId();
            Fire(OnValidate);
        }
        write();
        // Set before Commit, while the transaction is still open; RefreshCommit clears it once
        // none is left.
        if (c->InTransaction())
            FTableModified = true;
        if (own)
            c->Commit();
    } catch (...) {
        if (own && started && c->InTransaction())
            c->Rollback(false);
        throw;
    }
}

// Details are closed and opened again so that they stop showing the rows of the previous master.
void TCB4TableMV_SQL::DoOnNewRecord()
{
    FModifiedColumns.clear();
    InternalEditing = true;
    try {
        for (TDataSet *d : DetailDataSets()) {
            d->Close();
            d->Open();
        }
    } catch (...) {
        InternalEditing = false;
        throw;
    }
    InternalEditing = false;
    TCustomCB4TableMV::DoOnNewRecord();
    // Provisional ids run -1, -2, -3, so several unsaved rows stay distinct until AsignarNuevoId
    // replaces them at post.
    if (!IDFieldName.isEmpty())
        FieldByName(IDFieldName)->SetAsInteger(--FLastClientid);
}

// Puts the master in edit and marks it modified before a detail changes, so the master has to be
// posted too. Without a master it does nothing; a master of another class is an error.
void TCB4TableMV_SQL::MarkMaster()
{
    if (!MasterSource() || !MasterSource()->DataSet())
        return;
    auto *master = dynamic_cast<TCB4TableMV_SQL *>(MasterSource()->DataSet());
    if (!master)
        throw Exception(QStringLiteral("Invalid class typecast"));
    MasterSource()->Edit();
    master->SetModified(true);
}

void TCB4TableMV_SQL::DoBeforeDelete()
{
    MarkMaster();
    TCustomCB4TableMV::DoBeforeDelete();
}

void TCB4TableMV_SQL::DoBeforeEdit()
{
    if (FRecordset && FRecordset->currentRow()) {
        // The key is checked before MarkMaster, so a refused edit leaves the master untouched.
        const int c = DbCall([&] { return FRecordset->requireField(KeyFieldName()); });
        // A row without its key cannot be told apart from others: refused
        // rather than edited on whatever row a re-query lands on.
        if (FRecordset->value(c).isEmptyOrNull())
            throw EDatabaseError(
                QStringLiteral("La fila de %1 no tiene valor en %2 y no se puede modificar").arg(FTableName, KeyFieldName()));
    }
    MarkMaster();
    TCustomCB4TableMV::DoBeforeEdit();
}

void TCB4TableMV_SQL::DoBeforeInsert()
{
    MarkMaster();
    TCustomCB4TableMV::DoBeforeInsert();
}

void TCB4TableMV_SQL::AfterOpenTable()
{
    InternalEditing = true;
    try {
        for (TDataSet *d : DetailDataSets())
            d->Open();
    } catch (...) {
        InternalEditing = false;
        throw;
    }
    InternalEditing = false;
}

// Reached from both DoAfterClose and CloseQuietly, so details also close during a quiet re-query;
// DoAfterOpen opens them again.
void TCB4TableMV_SQL::AfterCloseTable()
{
    for (TDataSet *d : DetailDataSets())
        d->Close();
}

void TCB4TableMV_SQL::DoAfterOpen()
{
    // Details open before the base step, so an after-open handler already finds them open.
    AfterOpenTable();
    TCustomCB4TableMV::DoAfterOpen();
}

void TCB4TableMV_SQL::DoAfterClose()
{
    AfterCloseTable();
    TCustomCB4TableMV::DoAfterClose();
}

void TCB4TableMV_SQL::FindNearest(const QList<DbValue> &KeyValues)
{
    if (CursorType != ctOpenForwardOnly && CursorType != ctDynamic)
        return;
    if (KeyValues.isEmpty() || FCampos.isEmpty())
        return;
    // Fewer values than index fields use the leading ones: with index A;B;C and two values the
    // condition is on A;B.
    const QString fields = FCampos.mid(0, KeyValues.size()).join(u';');
    FWhereLocate = BuildKeyCondition(fields, KeyValues);
    // Positions by running the query again with the condition, not by moving through the rows
    // already read.
    CloseQuietly();
    ReopenQuietly();
}
