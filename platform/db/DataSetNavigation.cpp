// Moving over a dataset's rows: first, last and by steps, bookmarks, Locate
// and Lookup, and rows read by position without moving (grids).
#include "DataSet.h"
#include "DataSetInternal.h"

#include <exception>

namespace platform::db {

// Sets FBof outright but asks the recordset for FEof, so a set without rows can end with both
// flags true. Last does the mirror image.
void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalFirst();
    FBof = true;
    FEof = FRecordset->eof();
    // Calculated fields are worked out before the event goes out, so that whoever reads the row on
    // deDataSetChange finds the new row's values.
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalLast();
    FEof = true;
    FBof = FRecordset->bof();
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Returns the signed number of rows really moved, which is less than Distance when an end is met.
// On the third of five rows, MoveBy(10) steps twice, meets the end on the third try, and returns 2
// with FEof set.
int TDataSet::MoveBy(int Distance)
{
    CheckBrowseMode();
    int result = 0;
    DoBeforeScroll();
    // A zero Distance, or a step towards an end already reached, skips the block and returns 0
    // with no scroll event.
    if ((Distance > 0 && !FEof) || (Distance < 0 && !FBof)) {
        FBof = false;
        FEof = false;
        while (Distance > 0) {
            FRecordset->moveNext();
            if (FRecordset->eof()) {
                // Passing the end leaves the recordset on no row, so it is put back on the last
                // one. FEof therefore tells that a step beyond the last row was tried, not merely
                // that the last row is current.
                FRecordset->moveLast();
                FEof = true;
                break;
            }
            ++result;
            --Distance;
        }
        while (Distance < 0) {
            FRecordset->movePrevious();
            if (FRecordset->bof()) {
                FRecordset->moveFirst();
                FBof = true;
                break;
            }
            --result;
            ++Distance;
        }
        CalculateFields();
        // Stored before the event, so that handlers of deDataSetScroll can read how far the rows
        // moved.
        FScrollDistance = result;
        DataEvent(deDataSetScroll);
        DoAfterScroll();
    }
    return result;
}

// The bookmark is the row's id, not its position. 0 stands for no row, and BookmarkValid refuses
// it.
TBookmark TDataSet::GetBookmark() const
{
    if (!FRecordset || FState == dsInsert)
        return 0;
    const Row *row = FRecordset->currentRow();
    return row ? row->id : 0;
}

// Walks the visible rows, so the id of a row that is not among them counts as invalid.
bool TDataSet::BookmarkValid(TBookmark Bookmark) const
{
    if (!FRecordset || Bookmark == 0)
        return false;
    for (const RowPtr &r : VisibleRows())
        if (r->id == Bookmark)
            return true;
    return false;
}

void TDataSet::GotoBookmark(TBookmark Bookmark)
{
    CheckBrowseMode();
    DoBeforeScroll();
    if (!FRecordset->gotoBookmark(Bookmark))
        databaseError(QStringLiteral("Record not found"));
    // Both flags are cleared even when the target is the first or last row; they record attempts
    // to pass an end.
    FBof = FEof = false;
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Compares one field's value with one search key. Two empty or null values match each other and
// nothing else. The options apply to text fields only: with loPartialKey the key "Mar" matches
// "Marta", but not the reverse.
bool valuesMatch(const DbValue &have, const DbValue &want, TLocateOptions options)
{
    if (want.isEmptyOrNull() || have.isEmptyOrNull())
        return want.isEmptyOrNull() && have.isEmptyOrNull();
    if (have.kind() == DbValue::Kind::String) {
        const QString h = have.toString();
        const QString w = want.toString();
        const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & loPartialKey)
            return h.startsWith(w, cs);
        return h.compare(w, cs) == 0;
    }
    try {
        return have.equals(want);
    } catch (const DbConvertError &) {
        return false;
    }
}

// Tries the rows in visible order and moves to the first that matches every key field. When none
// does, it returns false and leaves the cursor, the flags and the scroll events alone.
bool TDataSet::Locate(const QString &KeyFields, const QList<DbValue> &KeyValues, TLocateOptions Options)
{
    CheckBrowseMode();
    const QList<TField *> fields = GetFieldList(KeyFields);
    const std::vector<RowPtr> &rows = VisibleRows();
    for (int i = 0; i < int(rows.size()); ++i) {
        bool match = true;
        // With fewer key values than fields, value(k) gives a default DbValue instead of reading
        // past the list.
        for (qsizetype k = 0; k < fields.size() && match; ++k)
            match = valuesMatch(FieldValueAt(i, fields[k]), KeyValues.value(k), Options);
        if (match) {
            // The id is copied first because rows refers to the shared cache, which a scroll
            // handler may cause to be rebuilt.
            const TBookmark target = rows[i]->id;
            DoBeforeScroll();
            FRecordset->gotoBookmark(target);
            FBof = FEof = false;
            CalculateFields();
            DataEvent(deDataSetChange);
            DoAfterScroll();
            return true;
        }
    }
    return false;
}

// Searches as Locate does but never moves to the row found. The match is exact and case-sensitive,
// and only the first name in ResultField counts: "Name;City" reads Name.
DbValue TDataSet::Lookup(const QString &KeyFields, const QList<DbValue> &KeyValues, const QString &ResultField)
{
    CheckBrowseMode();
    const QList<TField *> fields = GetFieldList(KeyFields);
    TField *result = FieldByName(ResultField.section(u';', 0, 0).trimmed());
    const std::vector<RowPtr> &rows = VisibleRows();
    for (int i = 0; i < int(rows.size()); ++i) {
        bool match = true;
        for (qsizetype k = 0; k < fields.size() && match; ++k)
            match = valuesMatch(FieldValueAt(i, fields[k]), KeyValues.value(k), 0);
        if (match)
            return FieldValueAt(i, result);
    }
    return DbValue();
}

// Returns a reference to a cache shared by all callers; a later call may refill it, so don't keep
// the reference across code that changes rows.
const std::vector<RowPtr> &TDataSet::VisibleRows() const
{
    if (!FRecordset) {
        FVisible.clear();
        return FVisible;
    }
    const quint64 version = FRecordset->store()->version();
    // The recordset's address is compared as well as the version, since another recordset's store
    // could carry the same version number.
    if (FVisibleDirty || version != FVisibleVersion || FVisibleStore != FRecordset.get()) {
        FVisible = FRecordset->visibleRows();
        FVisibleVersion = version;
        FVisibleStore = FRecordset.get();
        FVisibleDirty = false;
    }
    return FVisible;
}

// Finds the current row by pointer. An unsaved insert has no place among the visible rows and
// gives -1.
int TDataSet::CurrentIndex() const
{
    if (!FRecordset || FState == dsInsert)
        return -1;
    const Row *row = FRecordset->currentRow();
    if (!row)
        return -1;
    const std::vector<RowPtr> &rows = VisibleRows();
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i].get() == row)
            return i;
    return -1;
}

DbValue TDataSet::FieldValueAt(int Index, const TField *Field) const
{
    const std::vector<RowPtr> &rows = VisibleRows();
    if (Index < 0 || Index >= int(rows.size()))
        return DbValue();
    // The row under edit is read directly, without redirecting the read.
    if ((FState == dsEdit) && Index == CurrentIndex())
        return GetFieldData(Field);
    TDataSet *self = const_cast<TDataSet *>(this);
    // The row read and the state are put back however the reading ends; the
    // value goes out as read, without copies (grids and searches ask for
    // every cell of every row).
    struct Restore
    {
        TDataSet *ds;
        const Row *row;
        TDataSetState state;
        // Counted on entry, so a call made while another exception is already unwinding is not
        // mistaken for a failed read.
        int unwinding = std::uncaught_exceptions();
        ~Restore()
        {
            if (std::uncaught_exceptions() > unwinding)
                ds->FReadingCalc = false;
            ds->FReadRow = row;
            ds->FState = state;
        }
    } restore{self, FReadRow, FState};
    // Points the read at the wanted row; Restore undoes this after the return value has been
    // built.
    FReadRow = rows[Index].get();
    if (FState == dsEdit || FState == dsInsert)
        self->FState = dsBrowse;
    if (Field->FieldKind() != fkData) {
        FReadingCalc = true;
        self->CalculateFields();
        FReadingCalc = false;
    }
    return GetFieldData(Field);
}

// Redirects the read as FieldValueAt does, but must keep it so until DisplayText has finished.
// State is put back on both the normal and the exception path.
QString TDataSet::FieldTextAt(int Index, const TField *Field) const
{
    const std::vector<RowPtr> &rows = VisibleRows();
    if (Index < 0 || Index >= int(rows.size()))
        return QString();
    if (FState == dsEdit && Index == CurrentIndex())
        return Field->DisplayText();
    const Row *saved = FReadRow;
    const TDataSetState savedState = FState;
    TDataSet *self = const_cast<TDataSet *>(this);
    FReadRow = rows[Index].get();
    if (FState == dsEdit || FState == dsInsert)
        self->FState = dsBrowse;
    QString text;
    try {
        if (Field->FieldKind() != fkData) {
            FReadingCalc = true;
            self->CalculateFields();
        }
        text = Field->DisplayText();
    } catch (...) {
        FReadingCalc = false;
        FReadRow = saved;
        self->FState = savedState;
        throw;
    }
    FReadingCalc = false;
    FReadRow = saved;
    self->FState = savedState;
    return text;
}

// An index out of range, or that of the current row, does nothing and raises no scroll events.
void TDataSet::MoveToIndex(int Index)
{
    const std::vector<RowPtr> &rows = VisibleRows();
    if (Index < 0 || Index >= int(rows.size()) || Index == CurrentIndex())
        return;
    GotoBookmark(rows[Index]->id);
}

} // namespace platform::db
