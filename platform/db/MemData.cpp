/*
 * Keeps a dataset's rows in a memory recordset and numbers them through a hidden record identity
 * column. Opening turns persistent fields into column definitions, adds the identity column if
 * none is declared and builds an empty recordset, which is then sorted if a sort field is set.
 * Inserted rows draw their identity from the same counter that bulk copying uses, and closing
 * resets it.
 */
#include "MemData.h"

namespace platform::db {

TMemData::TMemData(QObject *Owner) : TDataSet(Owner) { FilterOptions = 0; }

void TMemData::SetActive(bool Value)
{
    // Persistent fields decide the columns, so the identity field has to join them before the base
    // class opens. Once open, it is hidden again, which also covers a field that the first step
    // did not add.
    if (Value && !Active() && !Fields().isEmpty() && !DefaultFields() && !FindField(RecIdFieldName())) {
        TField *f = AddField(RecIdFieldName(), ftInteger);
        f->Visible = false;
    }
    TDataSet::SetActive(Value);
    if (Value && Active()) {
        if (TField *f = FindField(RecIdFieldName()))
            f->Visible = false;
        if (!FSortedField.isEmpty())
            ApplySort();
    }
}

RecordsetPtr TMemData::InternalOpen()
{
    if (!Fields().isEmpty() && !DefaultFields())
        InitFieldDefsFromFields();
    QList<ColumnDef> columns;
    bool hasRecId = false;
    for (const TFieldDef &d : FieldDefs) {
        columns.append(columnOf(d));
        hasRecId = hasRecId || d.Name.compare(RecIdFieldName(), Qt::CaseInsensitive) == 0;
    }
    // Without persistent fields the definitions may lack the identity, so it is added last and
    // leaves the other columns' positions unchanged.
    if (!hasRecId) {
        TFieldDef id;
        id.Name = RecIdFieldName();
        id.DataType = ftInteger;
        id.Hidden = true;
        columns.append(columnOf(id));
    }
    FNextRecId = 1;
    RecordsetPtr rs = platform::db::Recordset::create(columns);
    return rs;
}

void TMemData::InternalClose() { FNextRecId = 1; }

void TMemData::ApplyRow(bool Inserted, const QList<int> &)
{
    // An edited row keeps the identity it got when it was inserted.
    if (!Inserted)
        return;
    const int col = FRecordset->fieldIndex(RecIdFieldName());
    if (col >= 0)
        FRecordset->setValue(col, DbValue(FNextRecId++));
}

void TMemData::SetSortedField(const QString &Value)
{
    FSortedField = Value;
    if (Active())
        ApplySort();
}

void TMemData::ApplySort()
{
    if (!FRecordset)
        return;
    QList<platform::db::Recordset::SortKey> keys;
    if (!FSortedField.isEmpty()) {
        TField *f = FieldByName(FSortedField);
        // Field numbers start at 1 and sort columns at 0, so field 3 sorts on column 2. A field
        // numbered 0 has no column and adds no key.
        if (f->FieldNo() > 0)
            keys.append({f->FieldNo() - 1, false});
    }
    FRecordset->setSort(keys, [](const QString &a, const QString &b, int) {
        return QString::compare(a, b, Qt::CaseInsensitive);
    });
    Resync();
}

void TMemData::UpdateFilters()
{
    if (!Active())
        return;
    // A pending edit has to be settled before rows are hidden or shown under it.
    CheckBrowseMode();
    ApplyRowFilter();
    FRecordset->moveFirst();
    SetBofEof();
    Resync();
}

void TMemData::CreateFieldsFromDataSet(TDataSet *Source)
{
    CheckInactive();
    for (TField *src : Source->Fields()) {
        if (src->FieldKind() != fkData || FindField(src->FieldName()))
            continue;
        TFieldDef d;
        d.Name = src->FieldName();
        d.DataType = src->DataType();
        d.Size = src->Size();
        d.Precision = src->Precision;
        TField *f = AddField(CreateField(d));
        f->DisplayLabel = src->DisplayLabel;
        f->DisplayFormat = src->DisplayFormat;
        f->EditFormat = src->EditFormat;
        f->Visible = src->Visible;
    }
}

void TMemData::CopyRecordsFrom(TDataSet *Source)
{
    CheckActive();
    CheckBrowseMode();
    RecordsetPtr src = Source->Recordset();
    if (!src)
        return;
    const int recCol = FRecordset->fieldIndex(RecIdFieldName());
    // For each column here, holds the source column of the same name, or -1, which yields null.
    QList<int> map;
    for (const ColumnDef &c : FRecordset->columns())
        map.append(src->fieldIndex(c.name));
    for (const RowPtr &row : src->store()->rows()) {
        if (row->status & rsDeletedRow)
            continue;
        QList<DbValue> values;
        for (int i = 0; i < map.size(); ++i)
            values.append(map[i] >= 0 ? row->values.value(map[i]) : DbValue::null());
        if (recCol >= 0 && map[recCol] < 0)
            values[recCol] = DbValue(FNextRecId);
        // Keeps the counter above copied identities: with the counter at 1, a copied 5 moves it to
        // 6.
        if (recCol >= 0)
            FNextRecId = std::max(FNextRecId, values[recCol].isEmptyOrNull() ? 0 : values[recCol].toInt32()) + 1;
        FRecordset->store()->appendFetched(values);
    }
    FRecordset->moveFirst();
    SetBofEof();
    Resync();
}

void TMemData::Clear()
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    // Swapping in an empty recordset with the same columns drops the rows but loses the sort,
    // hence the call below. The identity counter goes on from where it was.
    RecordsetPtr rs = platform::db::Recordset::create(FRecordset->columns());
    BindFields(rs);
    SetRecordset(rs);
    ApplySort();
}

} // namespace platform::db
