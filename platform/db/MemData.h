#pragma once
// A dataset that keeps its rows in memory only: the columns come from its
// field definitions (or its persistent fields), each row gets a record
// identity in the hidden field "RecId", and the rows can be kept sorted on
// one field. Closing empties it. Main thread only.
#include "DataSet.h"

namespace platform::db {

class TMemData : public TDataSet
{
public:
    explicit TMemData(QObject *Owner = nullptr);

    static QString RecIdFieldName() { return QStringLiteral("RecId"); }

    void SetActive(bool Value) override;
    // The field the rows are kept sorted on; empty: in the order they were added.
    QString SortedField() const { return FSortedField; }
    void SetSortedField(const QString &Value);
    // Applies the filter again (after the rows the filter reads have changed).
    void UpdateFilters();
    // Persistent fields like the source's fields (names, types, sizes, labels).
    void CreateFieldsFromDataSet(TDataSet *Source);
    // The source's rows (all of them, whatever its filter) appended to this
    // dataset, field by field of the same name.
    void CopyRecordsFrom(TDataSet *Source);
    // Removes every row.
    void Clear();

protected:
    RecordsetPtr InternalOpen() override;
    void InternalClose() override;
    // The rows are the data: nothing to read again.
    void InternalRefresh() override {}
    void ApplyRow(bool Inserted, const QList<int> &ChangedColumns) override;
    void ApplySort();

private:
    QString FSortedField;
    int FNextRecId = 1;
};

} // namespace platform::db
