/*
 * Extends the memory dataset with a one-entry lookup cache, a fresh sort after each post, cloning
 * and emptying. Posts, deletes, refreshes and opening drop the cached answer, so the next Lookup
 * reads the rows again.
 */
#include "uCustomMemDataMv.h"

#include "uDbErrors.h"

using namespace platform::db;

// Installed here so that dataset errors already arrive as the program's exception classes;
// repeated calls do nothing.
TMemDataBugRepairMv::TMemDataBugRepairMv(QObject *AOwner) : TMemData(AOwner) { InstallDataLayerErrors(); }

DbValue TMemDataBugRepairMv::Lookup(const QString &KeyFields, const QList<DbValue> &KeyValues,
                                    const QString &ResultFields)
{
    if (FLastLookUp.Valid && FLastLookUp.KeyFields == KeyFields && FLastLookUp.ResultFields == ResultFields
        && FLastLookUp.KeyValues.size() == KeyValues.size()) {
        bool same = true;
        for (qsizetype i = 0; i < KeyValues.size() && same; ++i) {
            try {
                // Nulls are compared first, so a null key matches only a null key. Keys that
                // cannot be converted to each other count as different, and the rows are read.
                same = FLastLookUp.KeyValues[i].isNull() == KeyValues[i].isNull()
                       && FLastLookUp.KeyValues[i].equals(KeyValues[i]);
            } catch (const DbConvertError &) {
                same = false;
            }
        }
        if (same)
            return FLastLookUp.Result;
    }
    const DbValue r = TMemData::Lookup(KeyFields, KeyValues, ResultFields);
    FLastLookUp = {KeyFields, KeyValues, ResultFields, r, true};
    return r;
}

void TMemDataBugRepairMv::SetFiltered(bool Value)
{
    TMemData::SetFiltered(Value);
    UpdateFilters();
}

// The cached answer belongs to the rows it was read from.
void TMemDataBugRepairMv::InternalPost()
{
    TMemData::InternalPost();
    FLastLookUp.Valid = false;
}

void TMemDataBugRepairMv::InternalDelete()
{
    TMemData::InternalDelete();
    FLastLookUp.Valid = false;
}

void TMemDataBugRepairMv::InternalRefresh()
{
    TMemData::InternalRefresh();
    FLastLookUp.Valid = false;
}

void TMemDataBugRepairMv::OpenCursor()
{
    // Dropped before opening, so a failed open leaves no old answer behind.
    FLastLookUp.Valid = false;
    TMemData::OpenCursor();
}

void TMemDataBugRepairMv::DoAfterPost()
{
    TMemData::DoAfterPost();
    if (SortedField().isEmpty())
        return;
    // Clearing and restoring the sort field sorts again with the posted row. The bookmark is taken
    // before, to return to that row.
    const TBookmark bm = GetBookmark();
    const QString sorted = SortedField();
    SetSortedField(QString());
    SetSortedField(sorted);
    if (BookmarkValid(bm) && GetBookmark() != bm)
        GotoBookmark(bm);
}

TCustomMemDataMvBase *TCustomMemDataMvBase::Clone()
{
    auto *copy = new TCustomMemDataMvBase(this);
    // Fields must exist before Open, and the copy must be open before records go in.
    copy->CreateFieldsFromDataSet(this);
    copy->Open();
    copy->CopyRecordsFrom(this);
    for (TField *f : copy->Fields())
        if (f->FieldName().compare(RecIdFieldName(), Qt::CaseInsensitive) == 0)
            if (TField *mine = FindField(f->FieldName()))
                f->Visible = mine->Visible;
    copy->First();
    return copy;
}

void TCustomMemDataMvBase::DeleteAll(bool)
{
    // Each Delete shortens the visible rows until none is left; one that raises leaves the rest in
    // place.
    First();
    while (!IsEmpty())
        Delete();
}
