// A dataset's life: made and destroyed, opened and closed, its state, its
// controls held back, the events it tells its links, and its masters and
// nested datasets.
#include "DataSet.h"
#include "DataSetInternal.h"

namespace platform::db {

// The dataset's link to its master.
class TMasterLink : public TDataLink
{
public:
    explicit TMasterLink(TDataSet *Detail) : FDetail(Detail) {}
    TDataSet *Detail() const { return FDetail; }

protected:
    void ActiveChanged() override { FDetail->MasterChanged(); }
    void DataSetChanged() override { FDetail->MasterChanged(); }
    void DataSetScrolled(int) override { FDetail->MasterChanged(); }
    void RecordChanged(TField *Field) override
    {
        // A null field stands for the whole record. A change reported for a single master field
        // leaves the detail rows as they are.
        if (!Field)
            FDetail->MasterChanged();
    }

private:
    TDataSet *FDetail;
};

// ---- TDataSet ----

TDataSet::TDataSet(QObject *Owner) : QObject(Owner) {}

TDataSet::~TDataSet()
{
    // Nesting is recorded as raw pointers on both sides, so each side must be dropped from the
    // other's list before this object goes.
    for (TDataSet *m : FMasters)
        m->FAllNested.removeAll(this);
    for (TDataSet *d : FAllNested)
        d->FMasters.removeAll(this);
    const QList<TDataSource *> sources = FDataSources;
    for (TDataSource *s : sources)
        s->FDataSet = nullptr;
    if (FDataSetField) {
        FDataSetField->FNestedList.removeAll(this);
        if (FDataSetField->FNested == this)
            FDataSetField->FNested = nullptr;
    }
    delete FMasterLink;
    for (TField *f : FFields) {
        // Datasets nested in the field now lose their pointer to it. Those in FAllNested, which
        // also holds datasets that have since moved to another field, are told separately and must
        // not keep the field either.
        if (auto *df = asDataSetField(f)) {
            for (TDataSet *d : df->FNestedList)
                d->FDataSetField = nullptr;
            for (TDataSet *d : FAllNested)
                d->DataSetFieldDestroyed(df);
        }
        delete f;
    }
}

bool TDataSet::IsEmpty() const
{
    // A row being inserted lives in the buffer, not yet in the store, so a store of zero rows
    // still counts as not empty here.
    if (FState == dsInsert)
        return false;
    return !FRecordset || FRecordset->recordCount() == 0;
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return FRecordset ? FRecordset->recordCount() : 0;
}

int TDataSet::RecNo() const
{
    if (!FRecordset || FState == dsInsert)
        return -1;
    const int n = FRecordset->absolutePosition();
    return n > 0 ? n : -1;
}

void TDataSet::SetRecNo(int Value)
{
    // Settles a pending edit first, because the cursor is about to leave the row. Value counts
    // from 1: for 5 the cursor goes to the first row and then 4 further. A number below 1 ends on
    // the first row, one past the end on the last.
    CheckBrowseMode();
    if (Value == RecNo())
        return;
    DoBeforeScroll();
    FRecordset->moveFirst();
    if (Value > 1)
        FRecordset->move(Value - 1);
    if (FRecordset->eof())
        FRecordset->moveLast();
    FBof = false;
    FEof = FRecordset->isEmpty();
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::CheckActive() const
{
    if (FState == dsInactive)
        databaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (FState != dsInactive)
        databaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::SetState(TDataSetState Value)
{
    if (FState == Value)
        return;
    FState = Value;
    // Each real change of state starts unmodified; setting the state it already has returns above
    // and keeps the flag.
    FModified = false;
    DataEvent(deUpdateState);
}

void TDataSet::SetActive(bool Value)
{
    if (Value == Active())
        return;
    if (Value) {
        // Runs while the dataset is still inactive, so an exception raised here leaves it closed
        // with nothing to undo.
        DoBeforeOpen();
        FState = dsOpening;
        try {
            OpenCursor();
        } catch (...) {
            // The half-opened cursor is torn down, and an error from that is swallowed so that the
            // caller gets the one that made the opening fail.
            FState = dsInactive;
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        FState = dsInactive;
        SetState(dsBrowse);
        CalculateFields();
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        // Links hear of the closing while the recordset and fields still exist; CloseCursor
        // releases them only afterwards.
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::OpenCursor()
{
    RecordsetPtr rs;
    // A nested dataset takes its rows from the master's current row. With the master closed or the
    // value missing, it opens on an empty recordset whose columns come from the ChildDefs of the
    // definition with the field's name.
    if (FDataSetField) {
        TDataSet *master = FDataSetField->DataSet();
        if (master && master->Active())
            rs = master->GetFieldData(FDataSetField).toRecordset();
        if (!rs) {
            QList<ColumnDef> cols;
            for (const TFieldDef &d : FDataSetField->DataSet() ? FDataSetField->DataSet()->FieldDefs : QList<TFieldDef>())
                if (d.Name.compare(FDataSetField->FieldName(), Qt::CaseInsensitive) == 0)
                    for (const TFieldDef &c : d.ChildDefs)
                        cols.append(columnOf(c));
            rs = platform::db::Recordset::create(cols);
        }
    } else {
        rs = InternalOpen();
    }
    if (!rs)
        databaseError(QStringLiteral("Cannot open a dataset without rows"));
    BindFields(rs);
    SetRecordset(rs);
}

void TDataSet::CloseCursor()
{
    // Nested datasets close first, since ClearFields below may remove the fields they hang on.
    for (TDataSet *d : NestedDataSets())
        if (d->Active())
            d->Close();
    InternalClose();
    FRecordset.reset();
    FBuffer.clear();
    FModifiedColumns.clear();
    FCalcValues.clear();
    FVisible.clear();
    FVisibleDirty = true;
    FBof = FEof = true;
    if (FDefaultFields)
        ClearFields();
}

void TDataSet::SetRecordset(const RecordsetPtr &Rs)
{
    FRecordset = Rs;
    FVisibleDirty = true;
    // The filter is in place before the cursor moves, so the first row is looked for among the
    // rows that pass. Rs must not be null.
    ApplyRowFilter();
    FRecordset->moveFirst();
    SetBofEof();
}

void TDataSet::SetBofEof()
{
    FBof = true;
    FEof = !FRecordset || FRecordset->eof();
}

void TDataSet::InternalFirst() { FRecordset->moveFirst(); }

void TDataSet::InternalLast() { FRecordset->moveLast(); }

void TDataSet::DisableControls()
{
    // Calls nest: only the outermost one clears the pending flags, so events noted since then
    // survive an inner call.
    if (FDisableCount++ == 0) {
        FPendingChange = false;
        FPendingState = false;
    }
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    // Only the call matching the outermost DisableControls notifies, the state before the rows. It
    // goes straight to the links, because DataEvent has already moved the nested datasets along
    // while controls were held back.
    if (--FDisableCount == 0) {
        if (FPendingState)
            NotifyLinks(deUpdateState, nullptr);
        NotifyLinks(deDataSetChange, nullptr);
        FPendingChange = FPendingState = false;
    }
}

void TDataSet::DataEvent(TDataEvent Event, TField *Field)
{
    switch (Event) {
    case deFieldChange:
        // Changes of calculated and lookup fields neither mark the record modified nor start
        // another calculation.
        if (Field && Field->FieldKind() == fkData && (FState == dsEdit || FState == dsInsert)) {
            FModified = true;
            if (AutoCalcFields)
                CalculateFields();
        }
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        FVisibleDirty = true;
        break;
    default:
        break;
    }
    // Nested datasets follow before the links are told, and even while controls are disabled, so
    // code that walks the master sees the matching details.
    if ((Event == deDataSetChange || Event == deDataSetScroll || Event == deUpdateState) && FState != dsInactive) {
        for (TField *f : FFields)
            if (auto *df = asDataSetField(f))
                for (TDataSet *d : df->FNestedList)
                    if (d->Active())
                        d->ParentScrolled();
    }
    if (FDisableCount > 0) {
        if (Event == deUpdateState)
            FPendingState = true;
        else
            FPendingChange = true;
        return;
    }
    NotifyLinks(Event, Field);
}

void TDataSet::NotifyLinks(TDataEvent Event, TField *Field)
{
    // Iterates over a copy, because a handler may register or unregister sources meanwhile.
    const QList<TDataSource *> sources = FDataSources;
    for (TDataSource *s : sources)
        s->DataEvent(Event, Field);
}

void TDataSet::ParentScrolled()
{
    if (!FDataSetField || !FDataSetField->DataSet())
        return;
    // Pending edits of the detail are posted (or dropped when untouched) first.
    if (FState == dsEdit || FState == dsInsert)
        CheckBrowseMode();
    TDataSet *master = FDataSetField->DataSet();
    RecordsetPtr rs = master->GetFieldData(FDataSetField).toRecordset();
    if (!rs) {
        QList<ColumnDef> cols;
        if (FRecordset)
            cols = FRecordset->columns();
        rs = platform::db::Recordset::create(cols);
    }
    // The master still offers the same rows, as after a mere change of its state, so the detail
    // keeps its cursor position.
    if (rs == FRecordset)
        return;
    // A recordset without columns gives the fields nothing to bind to, so an empty one with the
    // present columns replaces it.
    if (rs->columnCount() == 0 && FRecordset)
        rs = platform::db::Recordset::create(FRecordset->columns());
    BindFields(rs);
    SetRecordset(rs);
    Resync();
}

void TDataSet::MasterChanged()
{
    if (!Active())
        return;
    // The pending edit is dropped, not posted as ParentScrolled does: the row belongs to the
    // master row that was just left.
    if (FState == dsEdit || FState == dsInsert)
        Cancel();
    ApplyRowFilter();
    FRecordset->moveFirst();
    SetBofEof();
    Resync();
}

void TDataSet::RegisterDataSource(TDataSource *Source)
{
    if (!FDataSources.contains(Source))
        FDataSources.append(Source);
}

void TDataSet::UnregisterDataSource(TDataSource *Source) { FDataSources.removeAll(Source); }

void TDataSet::SetMasterSource(TDataSource *Source)
{
    if (Source && Source->DataSet() == this)
        databaseError(QStringLiteral("Circular datalinks are not allowed"));
    FMasterSource = Source;
    // The link is made at first use and kept until the destructor; a null Source only detaches it.
    if (!FMasterLink)
        FMasterLink = new TMasterLink(this);
    FMasterLink->SetDataSource(Source);
    if (Active())
        MasterChanged();
}

void TDataSet::SetDataSetField(TDataSetField *Field)
{
    if (Field == FDataSetField)
        return;
    if (FDataSetField) {
        FDataSetField->FNestedList.removeAll(this);
        // If this was the field's main nested dataset, the next in the list takes its place, or
        // null when none is left.
        if (FDataSetField->FNested == this)
            FDataSetField->FNested = FDataSetField->FNestedList.value(0);
    }
    FDataSetField = Field;
    if (Field) {
        // This record of the master outlasts a later move to another field; the destructors rely
        // on it to reach former partners.
        if (TDataSet *master = Field->DataSet(); master && !master->FAllNested.contains(this)) {
            master->FAllNested.append(this);
            FMasters.append(master);
        }
        if (!Field->FNestedList.contains(this))
            Field->FNestedList.append(this);
        if (!Field->FNested)
            Field->FNested = this;
    }
}

QList<TDataSet *> TDataSet::NestedDataSets() const
{
    QList<TDataSet *> out;
    for (TField *f : FFields)
        if (auto *df = asDataSetField(f))
            out += df->FNestedList;
    return out;
}

QList<TDataSet *> TDataSet::DetailDataSets() const
{
    QList<TDataSet *> out;
    for (TDataSource *s : FDataSources)
        for (TDataLink *l : s->DataLinks())
            if (auto *m = dynamic_cast<TMasterLink *>(l))
                out.append(m->Detail());
    return out;
}

} // namespace platform::db
