// Editing a dataset's rows: edit, insert, post, cancel, delete and refresh,
// and the values of fields read from and written to the current row.
#include "DataSet.h"
#include "DataSetInternal.h"

namespace platform::db {

// Copies the current row into FBuffer, so writes through SetFieldData stay out of the recordset
// until InternalPost. A dataset already in dsEdit or dsInsert is left as it is.
void TDataSet::Edit()
{
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckActive();
    if (!CanModify())
        databaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // With no row to copy, an edit becomes an insert, so a caller may find the state is dsInsert
    // afterwards.
    if (FRecordset->recordCount() == 0) {
        Insert();
        return;
    }
    DoBeforeEdit();
    InternalEdit();
    const Row *row = FRecordset->currentRow();
    if (!row)
        databaseError(QStringLiteral("Record not found"));
    FBuffer = row->values;
    FModifiedColumns.clear();
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    if (!CanModify())
        databaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DoBeforeInsert();
    DoBeforeScroll();
    const Row *row = FRecordset->currentRow();
    // The id of the row to go back to if the insert is cancelled or fails; 0 stands for no row.
    FInsertFrom = row ? row->id : 0;
    FBuffer.clear();
    // FBuffer needs one entry per column, because SetFieldData rejects an index outside it. Plain
    // columns start as an empty value, which InternalPost skips; detail columns start with a
    // recordset of their own.
    for (const ColumnDef &c : FRecordset->columns())
        FBuffer.append(c.type == DbType::Detail ? DbValue(platform::db::Recordset::create(c.detailColumns)) : DbValue());
    FModifiedColumns.clear();
    InternalInsert();
    // The state changes before the defaults are filled in, as SetFieldData refuses writes in
    // dsBrowse.
    SetState(dsInsert);
    try {
        InitRecord();
        DoOnNewRecord();
    } catch (...) {
        FBuffer.clear();
        FModifiedColumns.clear();
        SetState(dsBrowse);
        if (FInsertFrom)
            FRecordset->gotoBookmark(FInsertFrom);
        Resync();
        throw;
    }
    // Defaults set so far do not count as changes: CheckBrowseMode cancels the new row unless
    // FModified is set again afterwards.
    FModified = false;
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Append() { Insert(); }

// Copies the linking values from the master's current row into a new detail row, pairing names by
// position. MasterFields "A;B" with DetailFields "X" fills only X, from A; a pair with a name that
// is not found is skipped.
void TDataSet::InitRecord()
{
    if (!FMasterSource || !FMasterSource->DataSet() || !FMasterSource->DataSet()->Active())
        return;
    TDataSet *master = FMasterSource->DataSet();
    const QStringList mf = MasterFields.split(u';', Qt::SkipEmptyParts);
    const QStringList df = (DetailFields.isEmpty() ? MasterFields : DetailFields).split(u';', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < mf.size() && i < df.size(); ++i) {
        TField *d = FindField(df[i].trimmed());
        TField *m = master->FindField(mf[i].trimmed());
        if (d && m)
            d->SetValue(m->Value());
    }
}

void TDataSet::UpdateRecord()
{
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
        databaseError(QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckRequiredFields()
{
    for (TField *f : FFields) {
        if (f->Required && !f->ReadOnly && f->FieldKind() == fkData && f->IsNull()) {
            f->FocusControl();
            databaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    }
}

// DoBeforePost may still fill in values that CheckRequiredFields then tests, and the buffer and
// state are reset only after InternalPost succeeds. If one of these steps raises, the dataset
// stays in edit or insert mode with its values.
void TDataSet::Post()
{
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    CheckRequiredFields();
    InternalPost();
    FBuffer.clear();
    FModifiedColumns.clear();
    SetState(dsBrowse);
    if (FRecordset->currentRow())
        FBof = FEof = false;
    Resync();
    DoAfterPost();
}

void TDataSet::InternalPost()
{
    const bool inserted = FState == dsInsert;
    QList<int> changed;
    for (int c : std::as_const(FModifiedColumns))
        if (!changed.contains(c))
            changed.append(c);
    // An edit that wrote no column ends here, without calling ApplyRow or touching the recordset.
    if (!inserted && changed.isEmpty())
        return;
    if (inserted) {
        FRecordset->addNew();
        // Columns that were never assigned are left out. A field cleared through SetAsVariant
        // holds a null instead of an empty value, so it is written.
        for (int c = 0; c < FBuffer.size(); ++c)
            if (!FBuffer[c].isEmpty())
                FRecordset->setValue(c, FBuffer[c]);
    } else {
        for (int c : std::as_const(changed))
            FRecordset->setValue(c, FBuffer[c]);
    }
    try {
        ApplyRow(inserted, changed);
        if (!KeepsPendingChanges())
            FRecordset->updateBatch(true);
    } catch (...) {
        // A failed insert is taken back in both modes, since posting again calls addNew again and
        // would add a second row. A failed edit stays in the recordset when changes are kept
        // pending.
        if (!KeepsPendingChanges() || inserted)
            FRecordset->cancelBatch(true);
        if (inserted && FInsertFrom)
            FRecordset->gotoBookmark(FInsertFrom);
        throw;
    }
    FVisibleDirty = true;
}

void TDataSet::ApplyRow(bool, const QList<int> &) {}

void TDataSet::ApplyDelete() {}

void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    const bool wasInsert = FState == dsInsert;
    InternalCancel();
    FBuffer.clear();
    FModifiedColumns.clear();
    SetState(dsBrowse);
    if (wasInsert && FInsertFrom)
        FRecordset->gotoBookmark(FInsertFrom);
    Resync();
    DoAfterCancel();
}

void TDataSet::Delete()
{
    CheckActive();
    // A row being inserted is not in the recordset yet, so dropping the buffer is enough.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecordset->recordCount() == 0)
        databaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    DataEvent(deCheckBrowseMode);
    DoBeforeDelete();
    DoBeforeScroll();
    InternalDelete();
    FBuffer.clear();
    FModifiedColumns.clear();
    const Row *row = FRecordset->currentRow();
    // The cursor may still stand on the row flagged as deleted. It moves on to the next one, or
    // back to the last when the end was passed.
    if (row && (row->status & rsDeletedRow))
        FRecordset->moveNext();
    if (FRecordset->eof())
        FRecordset->moveLast();
    SetState(dsBrowse);
    FBof = FEof = FRecordset->isEmpty();
    FVisibleDirty = true;
    Resync();
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InternalDelete()
{
    FRecordset->deleteCurrent();
    try {
        ApplyDelete();
        if (!KeepsPendingChanges())
            FRecordset->updateBatch(true);
    } catch (...) {
        FRecordset->cancelBatch(true);
        throw;
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoBeforeRefresh();
    InternalRefresh();
    Resync();
    DoAfterRefresh();
}

// Puts the cursor back by record number, not by row identity, so rows added or removed before it
// can make another row current.
void TDataSet::InternalRefresh()
{
    if (FDataSetField)
        return;
    const int recNo = RecNo();
    RecordsetPtr rs = InternalOpen();
    // Binding comes before SetRecordset, so a missing or mismatched column raises while the old
    // recordset is still in use.
    BindFields(rs);
    SetRecordset(rs);
    // Record 5 takes move(4) from the first row; if only 3 rows remain, the cursor ends on the
    // last.
    if (recNo > 1) {
        FRecordset->move(recNo - 1);
        if (FRecordset->eof())
            FRecordset->moveLast();
    }
}

// Repairs the cursor only in dsBrowse, as an edit or insert works on FBuffer. Calculated values
// are renewed before listeners hear of the change, so they read fresh ones.
void TDataSet::Resync()
{
    FVisibleDirty = true;
    if (FRecordset && FState == dsBrowse) {
        if (FRecordset->isEmpty()) {
            FBof = FEof = true;
        } else if (!FRecordset->currentRow()) {
            FRecordset->moveLast();
        }
    }
    CalculateFields();
    DataEvent(deDataSetChange);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        // This comes before the test of FModified, so that writes made in answer to its event can
        // still turn the cancel into a post.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

const Row *TDataSet::ReadRow() const
{
    if (FReadRow)
        return FReadRow;
    if (!FRecordset)
        return nullptr;
    return FRecordset->currentRow();
}

DbValue TDataSet::RawValue(const Row &row, const TField *Field) const
{
    // Field numbers start at 1 and are 0 for fields without a column, which gives -1 here and an
    // empty value.
    const int col = Field->FieldNo() - 1;
    if (col < 0 || col >= row.values.size())
        return DbValue();
    return row.values[col];
}

DbValue TDataSet::GetFieldData(const TField *Field) const
{
    if (Field->FieldKind() != fkData) {
        const auto &calc = FReadingCalc || FReadRow ? FReadCalc : FCalcValues;
        return calc.value(Field);
    }
    const int col = Field->FieldNo() - 1;
    if (col < 0)
        return DbValue();
    // While calculated fields are worked out FState is dsCalcFields, so the state before that
    // decides the source: during an edit, handlers read FBuffer and not the stored row.
    TDataSetState state = FState;
    if (state == dsCalcFields || state == dsInternalCalc)
        state = FCalcPrevState;
    switch (state) {
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsCurValue:
        if (FReadRow)
            return RawValue(*FReadRow, Field);
        return FBuffer.value(col);
    case dsOldValue: {
        // A direct switch to dsOldValue, as TField::OldValue makes, asks the store for the
        // original value. With FReadRow set, that row's own value is returned instead.
        if (FState == dsOldValue && !FReadRow && FRecordset) {
            const Row *row = FRecordset->currentRow();
            if (!row || FRecordset->isEmpty())
                return DbValue();
            return FRecordset->store()->originalValue(*row, col);
        }
        const Row *row = ReadRow();
        return row ? RawValue(*row, Field) : DbValue();
    }
    case dsBrowse:
    case dsFilter:
    case dsSetKey:
    case dsBlockRead:
    case dsOpening: {
        const Row *row = ReadRow();
        if (!row || (!FReadRow && FRecordset && FRecordset->isEmpty()))
            return DbValue();
        return RawValue(*row, Field);
    }
    default:
        return DbValue();
    }
}

void TDataSet::SetFieldData(TField *Field, const DbValue &Value)
{
    switch (FState) {
    case dsEdit: case dsInsert: case dsSetKey: case dsCalcFields: case dsFilter: case dsNewValue: case dsInternalCalc:
        break;
    default:
        databaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    if (Field->FieldKind() == fkData && Field->ReadOnly && FState != dsSetKey && FState != dsFilter)
        databaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayName()));
    if (Field->OnValidate && FState != dsCalcFields && FState != dsInternalCalc)
        Field->OnValidate(Field);
    if (Field->FieldKind() != fkData) {
        if (FReadingCalc || FReadRow)
            FReadCalc.insert(Field, Value);
        else
            FCalcValues.insert(Field, Value);
    } else {
        const int col = Field->FieldNo() - 1;
        if (col < 0 || col >= FBuffer.size())
            databaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayName()));
        FBuffer[col] = Value;
        if (!FModifiedColumns.contains(col))
            FModifiedColumns.append(col);
    }
    if (FState != dsCalcFields && FState != dsFilter && FState != dsNewValue && FState != dsInternalCalc) {
        if (Field->OnChange)
            Field->OnChange(Field);
        DataEvent(deFieldChange, Field);
    }
}

// Lookup results are stored before DoOnCalcFields runs, so its handler can use them. Clearing the
// target first makes a field that gets no value read as empty, not as the previous row's value.
void TDataSet::CalculateFields()
{
    bool any = false;
    for (TField *f : FFields)
        any = any || f->FieldKind() != fkData;
    if (!any || FState == dsInactive)
        return;
    auto &target = FReadingCalc || FReadRow ? FReadCalc : FCalcValues;
    target.clear();
    const TDataSetState saved = FState;
    FCalcPrevState = saved;
    FState = dsCalcFields;
    try {
        const bool haveRow = FReadRow || saved == dsEdit || saved == dsInsert || (FRecordset && FRecordset->currentRow());
        if (haveRow) {
            for (TField *f : FFields) {
                if (f->FieldKind() != fkLookup || !f->LookupDataSet || !f->LookupDataSet->Active())
                    continue;
                QList<DbValue> keys;
                bool anyNull = false;
                // A key that is itself a lookup field is read from the results stored so far, so
                // it must come earlier in FFields.
                for (TField *k : GetFieldList(f->KeyFields)) {
                    keys.append(k->Value());
                    anyNull = anyNull || k->IsNull();
                }
                if (!anyNull)
                    target.insert(f, f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField));
            }
            DoOnCalcFields();
        }
    } catch (...) {
        FState = saved;
        throw;
    }
    FState = saved;
}

} // namespace platform::db
