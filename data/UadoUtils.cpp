/*
 * Reads, copies, compares and logs recordsets that carry pending changes and nested detail
 * recordsets. Named reads go through readField, which gives a default for an unusable recordset or
 * an empty value. Copies that keep row state go from CopyRowsWithState to CopyRowWithState and
 * back again for each detail, with VariantsEqual deciding which values differ. Many of the
 * functions move the cursor or replace the filter of the recordset they are given, so a caller in
 * the middle of a loop must check which one it calls.
 */
#include "UadoUtils.h"

#include "uDbErrors.h"

#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqlDialect.h"
#include "platform/text/Cp1252.h"
#include "platform/win/SystemClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstring>

using namespace platform::db;

// Filled once during static initialisation, so a later change of the system locale is not followed
// here.
QChar SystemDecimalSeparator = QLocale::system().decimalPoint().at(0);
// A locale may have no group separator, and at(0) is not allowed on an empty string, hence the
// comma.
QChar SystemThousandSeparator = QLocale::system().groupSeparator().isEmpty()
    ? QChar(u',')
    : QLocale::system().groupSeparator().at(0);

namespace {

// Shared body of the named field readers. An invalid recordset gives def without touching the
// field, an empty or null value gives def too, and other values go through conv. A failure is not
// turned into def: it is logged when logAs is given and then passed on to the caller.
template<class T, class Conv>
T readField(const RecordsetPtr &rs, const QString &name, bool original, const char *logAs, T def, Conv conv)
{
    if (!TQvDB::IsValid(rs))
        return def;
    try {
        // The explicit return type is needed because def and conv(v) may differ in type, which a
        // lambda with two returns could not deduce.
        return DbCall([&]() -> T {
            const DbValue v = original ? rs->originalValue(name) : rs->value(name);
            if (v.isEmptyOrNull())
                return def;
            return conv(v);
        });
    } catch (const Exception &e) {
        if (logAs)
            TManagedLogFile::Write(ltFail, QStringLiteral("Error en TQvDB.%1, FieldName: %2, error: %3")
                                               .arg(QLatin1String(logAs), name, e.message()));
        // A bare throw passes on the caught object itself, so handlers further up still see its
        // derived type.
        throw;
    }
}

// An invalid recordset answers false, so false alone does not prove that a value is there. Just
// null is tested here, while readField treats empty and null alike.
bool readIsNull(const RecordsetPtr &rs, const QString &name, bool original, const char *logAs)
{
    if (!TQvDB::IsValid(rs))
        return false;
    try {
        return DbCall([&] { return (original ? rs->originalValue(name) : rs->value(name)).isNull(); });
    } catch (const Exception &e) {
        if (logAs)
            TManagedLogFile::Write(ltFail, QStringLiteral("Error en TQvDB.%1, FieldName: %2, error: %3")
                                               .arg(QLatin1String(logAs), name, e.message()));
        throw;
    }
}

// Bytes a value takes in its column, as the provider counts them.
qint32 actualSize(const DbValue &v, DbType type)
{
    // This comes before the fixed widths, so a null Int32 counts 0 while a stored 0 counts 4.
    if (v.isEmptyOrNull())
        return 0;
    switch (type) {
    case DbType::String:
    case DbType::FixedChar:
    // Narrow text is measured after conversion to ANSI bytes and wide text at two bytes per UTF-16
    // unit: "abc" counts 3 as String and 6 as WideString.
    case DbType::Memo: return qint32(platform::text::toAnsi(v.toString()).size());
    case DbType::WideString:
    case DbType::WideMemo: return qint32(v.toString().size() * 2);
    case DbType::Bool:
    case DbType::Int16: return 2;
    case DbType::UInt8: return 1;
    case DbType::Int32:
    case DbType::Single: return 4;
    case DbType::Int64:
    case DbType::Double:
    case DbType::Currency:
    case DbType::Date:
    case DbType::Time: return 8;
    case DbType::DateTime: return 16;
    case DbType::Decimal: return 19;
    case DbType::Guid: return 16;
    case DbType::Bytes: return qint32(v.toBytes().size());
    case DbType::Detail: return 4;
    case DbType::Variant: return 16;
    case DbType::Unknown: return qint32(v.toString().size());
    }
    // The switch has no default, which lets compilers that check enum coverage point out a new
    // DbType; until it gets a case it counts as 0.
    return 0;
}

// Copies the shape of a column, nested detail columns included. The base table is not carried
// over, so QualifiedName gives the bare name for a definition made here.
ColumnDef structureOf(const ColumnDef &c)
{
    ColumnDef d;
    d.name = c.name;
    d.type = c.type;
    d.size = c.size;
    d.attributes = c.attributes;
    d.precision = c.precision;
    d.scale = c.scale;
    d.detailColumns = c.detailColumns;
    return d;
}

// Sorts in place without regard to case; being stable, it keeps names that differ only in case in
// their earlier order.
void sortList(QStringList *list)
{
    std::stable_sort(list->begin(), list->end(),
                     [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
}

} // namespace

// ---- TQvDB ----

bool TQvDB::IsValid(const RecordsetPtr &Rs) { return Rs && !(Rs->bof() && Rs->eof()); }

// The four cursor moves below do nothing on a null recordset or on one that is at bof and eof
// together, that is, without rows.
void TQvDB::MoveFirst(const RecordsetPtr &Rs)
{
    if (IsValid(Rs))
        Rs->moveFirst();
}

void TQvDB::MovePrevious(const RecordsetPtr &Rs)
{
    if (IsValid(Rs))
        Rs->movePrevious();
}

void TQvDB::MoveNext(const RecordsetPtr &Rs)
{
    if (IsValid(Rs))
        Rs->moveNext();
}

void TQvDB::MoveLast(const RecordsetPtr &Rs)
{
    if (IsValid(Rs))
        Rs->moveLast();
}

// RS must not be null, as it is used unchecked. A name that is not found gives -1, which
// FieldExists relies on.
int TQvDB::FieldsIndexOf(const RecordsetPtr &RS, const QString &FieldName) { return RS->fieldIndex(FieldName); }

bool TQvDB::FieldExists(const RecordsetPtr &RS, const QString &FieldName) { return FieldsIndexOf(RS, FieldName) != -1; }

bool TQvDB::IsNull(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readIsNull(Rs, FieldName, false, "IsNull");
}

qint32 TQvDB::FieldAsInteger(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<qint32>(Rs, FieldName, false, "FieldAsInteger", 0, [](const DbValue &v) { return v.toInt32(); });
}

qint64 TQvDB::FieldAsInt64(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<qint64>(Rs, FieldName, false, "FieldAsInt64", 0, [](const DbValue &v) { return v.toInt64(); });
}

QString TQvDB::FieldAsString(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<QString>(Rs, FieldName, false, "FieldAsString", QString(),
                              [](const DbValue &v) { return v.toString(); });
}

double TQvDB::FieldAsFloat(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<double>(Rs, FieldName, false, "FieldAsFloat", 0, [](const DbValue &v) { return v.toDouble(); });
}

// The value is a count of days. A null gives 0, which cannot be told from a stored day 0;
// NullOrQuotedStr also takes 0 as no date.
double TQvDB::FieldAsDateTime(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<double>(Rs, FieldName, false, "FieldAsDateTime", 0, [](const DbValue &v) { return v.toDouble(); });
}

bool TQvDB::FieldAsBoolean(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<bool>(Rs, FieldName, false, "FieldAsBoolean", false, [](const DbValue &v) { return v.toBool(); });
}

// The result may be an empty pointer, for a null field or an invalid recordset, so callers test it
// before use.
RecordsetPtr TQvDB::FieldAsDetail(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<RecordsetPtr>(Rs, FieldName, false, "FieldAsDetail", RecordsetPtr(),
                                   [](const DbValue &v) { return VariantToRecordset(v); });
}

bool TQvDB::OriginalValue_IsNull(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readIsNull(Rs, FieldName, true, nullptr);
}

// The one reader of original values that passes a name for the log; the others pass nullptr, so
// their errors reach the caller without a log line.
qint32 TQvDB::OriginalValue_FieldAsInteger(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<qint32>(Rs, FieldName, true, "OriginalValue_FieldAsInteger", 0,
                             [](const DbValue &v) { return v.toInt32(); });
}

qint64 TQvDB::OriginalValue_FieldAsInt64(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<qint64>(Rs, FieldName, true, nullptr, 0, [](const DbValue &v) { return v.toInt64(); });
}

QString TQvDB::OriginalValue_FieldAsString(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<QString>(Rs, FieldName, true, nullptr, QString(), [](const DbValue &v) { return v.toString(); });
}

double TQvDB::OriginalValue_FieldAsFloat(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<double>(Rs, FieldName, true, nullptr, 0, [](const DbValue &v) { return v.toDouble(); });
}

double TQvDB::OriginalValue_FieldAsDateTime(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<double>(Rs, FieldName, true, nullptr, 0, [](const DbValue &v) { return v.toDouble(); });
}

bool TQvDB::OriginalValue_FieldAsBoolean(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<bool>(Rs, FieldName, true, nullptr, false, [](const DbValue &v) { return v.toBool(); });
}

RecordsetPtr TQvDB::OriginalValue_FieldAsDetail(const RecordsetPtr &Rs, const QString &FieldName)
{
    return readField<RecordsetPtr>(Rs, FieldName, true, nullptr, RecordsetPtr(),
                                   [](const DbValue &v) { return VariantToRecordset(v); });
}

// The status is a set of bits, so it is masked, not compared. IsValid goes first so that status is
// not asked of a recordset without rows.
bool TQvDB::IsRecNew(const RecordsetPtr &Rs) { return IsValid(Rs) && (DbCall([&] { return Rs->status(); }) & rsNewRow); }

bool TQvDB::IsRecModified(const RecordsetPtr &Rs)
{
    return IsValid(Rs) && (DbCall([&] { return Rs->status(); }) & rsModifiedRow);
}

bool TQvDB::IsRecDeleted(const RecordsetPtr &Rs)
{
    return IsValid(Rs) && (DbCall([&] { return Rs->status(); }) & rsDeletedRow);
}

// Collects which kinds of pending change occur in the recordset. It works on rs itself: a filter
// set by the caller is replaced and then cleared, and the cursor ends on the first row.
TRecordStatusSet TQvDB::getRecordsetStates(const RecordsetPtr &rs)
{
    TRecordStatusSet states;
    if (!rs)
        return states;
    rs->setFilterPendingChanges();
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const int status = rs->status();
        // Separate tests instead of else branches, since one status can carry several bits.
        if (status & rsNewRow)
            states.insert(rsNew);
        if (status & rsModifiedRow)
            states.insert(rsModified);
        if (status & rsDeletedRow)
            states.insert(rsDeleted);
    }
    // The filter must go before moveFirst, or the cursor would land on the first pending row
    // instead of the first row of all.
    rs->clearFilter();
    rs->moveFirst();
    return states;
}

// Writes null into the given fields of each row, not just the current one. The cursor is left at
// the end, so the caller must reposition it before reading.
void TQvDB::AssignNullToFields(const RecordsetPtr &rs, const QStringList &Fields)
{
    if (!rs)
        return;
    MoveFirst(rs);
    DbCall([&] {
        for (; !rs->eof(); rs->moveNext())
            for (const QString &f : Fields)
                rs->setValue(f, DbValue::null());
    });
}

// Acts on the current row of FData, the object's own recordset, and leaves the cursor alone.
void TQvDB::AssignNullToActiveRecordField(const QString &AFieldName) const
{
    DbCall([&] { FData->setValue(AFieldName, DbValue::null()); });
}

QString TQvDB::NullOrQuotedStr(double ADateTime)
{
    if (ADateTime == 0)
        return QStringLiteral("NULL");
    const DbValue v = DbValue::fromDays(ADateTime);
    return SqlDialect::quoteString(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                   + v.toTime().toString(QStringLiteral(" HH:mm:ss")));
}

// Empty text becomes NULL, so the database does not keep empty and missing apart.
QString TQvDB::NullOrQuotedStr(const QString &AValue)
{
    if (AValue.isEmpty())
        return QStringLiteral("NULL");
    return SqlDialect::quoteString(AValue);
}

QByteArray TQvDB::GetBookmark(const RecordsetPtr &RS)
{
    // The zero fill matters: bytes 1 to 7 are not written afterwards, and BookmarksMatch compares
    // the whole array. A null recordset gives 16 zero bytes.
    QByteArray bytes(16, '\0');
    if (RS) {
        // A variant record: type tag (5, a double) and the bookmark as payload.
        const double mark = double(DbCall([&] { return RS->bookmark(); }));
        bytes[0] = 5;
        // The double takes bytes 8 to 15 in the machine's own byte order; memcpy avoids alignment
        // and aliasing trouble.
        std::memcpy(bytes.data() + 8, &mark, sizeof mark);
    }
    return bytes;
}

bool TQvDB::BookmarksMatch(const QByteArray &b1, const QByteArray &b2) { return b1.size() == b2.size() && b1 == b2; }

// Appends one entry per row, duplicates included, to what List already holds; a null becomes an
// empty string. With Sorted the entire list is sorted, earlier entries too. The cursor of Rs is
// moved.
void TQvDB::FillList(const RecordsetPtr &Rs, const QString &FieldName, bool Sorted, QStringList *List)
{
    if (!List)
        return;
    if (Rs && Rs->recordCount() > 0) {
        DbCall([&] {
            const int column = Rs->requireField(FieldName);
            Rs->moveFirst();
            for (const DbValue &v : Rs->getRows(column))
                List->append(v.isNull() ? QString() : v.toString());
        });
        if (Sorted)
            sortList(List);
    }
}

// Marks the named columns as optimized in the store behind Rs. An unknown name is logged and
// skipped, so the remaining names are still handled; without rows nothing is marked.
void TQvDB::Optimize(const RecordsetPtr &Rs, const QStringList &ListFieldNames)
{
    if (!IsValid(Rs))
        return;
    for (const QString &name : ListFieldNames) {
        const int i = FieldsIndexOf(Rs, name);
        if (i >= 0)
            Rs->store()->setOptimized(i);
        else
            TManagedLogFile::Write(ltFail, QStringLiteral("No se optimizó el campo: ") + name);
    }
}

// For callers that do not need the record size, which is computed and dropped.
void TQvDB::CopyFieldsValue(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget, const QStringList &SkipList,
                            bool CopyDetail)
{
    qint32 size = 0;
    CopyFieldsValue(RsSource, RsTarget, SkipList, &size, CopyDetail);
}

void TQvDB::CopyFieldsValue(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget, const QStringList &SkipList,
                            qint32 *ARecordSize, bool CopyDetail)
{
    *ARecordSize = 0;
    // Copies the current source row onto the current target row, pairing columns by name. The size
    // adds up each source column that exists in the target, even one that is then left out as
    // read-only or listed in SkipList.
    DbCall([&] {
        const QList<ColumnDef> columns = RsSource->columns();
        for (int i = 0; i < columns.size(); ++i) {
            const ColumnDef &c = columns[i];
            const int t = FieldsIndexOf(RsTarget, c.name);
            if (t < 0)
                continue;
            const DbValue value = RsSource->value(i);
            *ARecordSize += actualSize(value, c.type);
            // A detail column is not assigned as a value: its rows are appended to the target's
            // own detail when CopyDetail asks for it. SkipList is not consulted for these columns.
            if (c.type == DbType::Detail) {
                if (CopyDetail) {
                    const RecordsetPtr source = VariantToRecordset(value);
                    const RecordsetPtr target = VariantToRecordset(RsTarget->value(t));
                    if (source && target)
                        CopyRecordValueS(source, target, CopyDetail);
                }
                continue;
            }
            // A name in SkipList must match the source column's name exactly, case included.
            if (RsTarget->columns()[t].isWritable() && !SkipList.contains(c.name, Qt::CaseSensitive))
                RsTarget->setValue(t, value);
        }
    });
}

// Adds one target row per source row, so all arrive as additions whatever their status in the
// source; CopyRowsWithState is the one that keeps status. The source cursor ends at eof.
void TQvDB::CopyRecordValueS(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget, bool CopyDetail)
{
    MoveFirst(RsSource);
    while (!RsSource->eof()) {
        RsTarget->addNew();
        CopyFieldsValue(RsSource, RsTarget, {}, CopyDetail);
        RsSource->moveNext();
    }
}

// For each source row, looks up the target row with the same key and overwrites its fields,
// details excepted. Source rows without a match are skipped, not added. A filter set on RsTarget
// before the call is lost.
void TQvDB::ModifyRecordValueS(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget, const QString &CampoClave)
{
    if (!RsSource->bof())
        RsSource->moveFirst();
    while (!RsSource->eof()) {
        const QString key = DbCall([&] { return RsSource->value(CampoClave).toString(); });
        // The key goes in without quotes, so key 7 in column ID gives "ID = 7"; the key column
        // must be of a type that a filter accepts in this form.
        DbCall([&] { RsTarget->setFilterText(CampoClave + QStringLiteral(" = ") + key); });
        // No moveFirst follows the filter, so the copy relies on the filter leaving the cursor on
        // a match. If several rows match, one is changed.
        if (RsTarget->recordCount() > 0)
            CopyFieldsValue(RsSource, RsTarget, {}, false);
        RsTarget->clearFilter();
        RsSource->moveNext();
    }
}

void TQvDB::DeleteRecordS(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget, const QString &CampoClave)
{
    MoveFirst(RsSource);
    while (!RsSource->eof()) {
        const QString key = DbCall([&] { return RsSource->value(CampoClave).toString(); });
        DbCall([&] { RsTarget->setFilterText(CampoClave + QStringLiteral(" = ") + key); });
        // Deletes a single matching row per source row. The filter is cleared before the next key
        // is tried.
        if (RsTarget->recordCount() > 0)
            DbCall([&] { RsTarget->deleteCurrent(); });
        RsTarget->clearFilter();
        RsSource->moveNext();
    }
}

// Returns a recordset with the same columns and no rows.
RecordsetPtr TQvDB::CopyStructureWithoutShape(const RecordsetPtr &rs)
{
    QList<ColumnDef> columns;
    for (const ColumnDef &c : rs->columns())
        columns.append(structureOf(c));
    return Recordset::create(columns);
}

RecordsetPtr TQvDB::CopiarRecordSetSegunAtributos(const RecordsetPtr &rs, qint32 atributos)
{
    QList<ColumnDef> columns;
    for (const ColumnDef &c : rs->columns()) {
        ColumnDef d = structureOf(c);
        // The OR can add attribute bits but not clear them: 4 with atributos 32 gives 36. It
        // reaches the top-level columns; the nested detail definitions stay as they were.
        d.attributes |= atributos;
        columns.append(d);
    }
    RecordsetPtr copy = Recordset::create(columns);
    // Rows are copied with their status, so changes pending in rs are pending in the copy as well.
    CopyRowsWithState(rs, copy);
    return copy;
}

// ---- unit helpers ----

void CopyRowsWithState(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget)
{
    // The source is walked twice, first for deleted rows and then for the rest, so deleted rows
    // come first in the target. Its filter is kept here because both passes replace it.
    const Recordset::FilterState filter = RsSource->filterState();
    RsSource->setFilterPendingChanges();
    if (!RsSource->bof())
        RsSource->moveFirst();
    // The filter also shows new and modified rows; they are passed over here, or the second pass
    // would copy them twice.
    for (; !RsSource->eof(); RsSource->moveNext())
        if (RsSource->status() == rsDeletedRow)
            CopyRowWithState(RsSource, RsTarget);
    // The second pass relies on the unfiltered view leaving deleted rows out.
    RsSource->clearFilter();
    if (!RsSource->bof())
        RsSource->moveFirst();
    for (; !RsSource->eof(); RsSource->moveNext())
        CopyRowWithState(RsSource, RsTarget);
    // Puts back the caller's filter; the cursor position is not saved.
    RsSource->restoreFilter(filter);
}

// Rebuilds a row in the order its history needs: original values first, accepted as the base, then
// current values over them, then details, and the deletion last. With original 5 and current 8, it
// writes 5, accepts it and writes 8, so the target row is modified with 5 as its original value. A
// new row has no base and skips the first step.
void CopyRowWithState(const RecordsetPtr &RsSource, const RecordsetPtr &RsTarget)
{
    DbCall([&] {
        const QList<ColumnDef> &source = RsSource->columns();
        // Taken once at the start, because cancelling the deletion further down changes the status
        // of the source row, while the last step still needs to know it was deleted.
        const int status = RsSource->status();
        const bool isNew = status & rsNewRow;
        RsTarget->addNew();
        auto targetIndex = [&](int i) { return RsTarget->fieldIndex(source[i].name); };
        // A column takes part if the target has one of the same name that can be written and
        // neither side is a detail.
        auto copyable = [&](int i) {
            const int t = targetIndex(i);
            return t >= 0 && source[i].type != DbType::Detail && RsTarget->columns()[t].isWritable()
                && RsTarget->columns()[t].type != DbType::Detail;
        };
        if (!isNew) {
            for (int i = 0; i < source.size(); ++i)
                if (copyable(i))
                    RsTarget->setValue(targetIndex(i), RsSource->originalValue(i));
            // Accepts the row as stored, which makes the values written so far its original
            // values; otherwise it would stay a new row.
            RsTarget->updateBatch(true);
        }
        if (status & (rsModifiedRow | rsNewRow)) {
            bool changed = false;
            for (int i = 0; i < source.size(); ++i) {
                if (!copyable(i))
                    continue;
                const int t = targetIndex(i);
                // Equal values are not written, so columns that did not change are not marked as
                // changed.
                if (!VariantsEqual(RsSource->value(i), RsTarget->value(t))) {
                    RsTarget->setValue(t, RsSource->value(i));
                    changed = true;
                }
            }
            if (!changed) {
                // Same values as stored: mark the row changed all the same.
                for (int i = int(source.size()) - 1; i >= 0; --i) {
                    // Writing one column back with its own value is enough, so the search stops at
                    // the first usable column from the end.
                    if (copyable(i)) {
                        const int t = targetIndex(i);
                        RsTarget->setValue(t, RsTarget->value(t));
                        break;
                    }
                }
            }
        }
        bool deletionCancelled = false;
        for (int i = 0; i < source.size(); ++i) {
            if (source[i].type != DbType::Detail || targetIndex(i) < 0)
                continue;
            // The deletion is lifted before the source's details are read, and just once, at the
            // first detail column; the flag tells the code after the loop to delete the row again.
            if ((RsSource->status() & rsDeletedRow) && !deletionCancelled) {
                RsSource->cancelBatch(true);
                deletionCancelled = true;
            }
            const RecordsetPtr sourceDetail = VariantToRecordset(RsSource->value(i));
            const RecordsetPtr targetDetail = VariantToRecordset(RsTarget->value(targetIndex(i)));
            if (sourceDetail && targetDetail)
                CopyRowsWithState(sourceDetail, targetDetail);
        }
        // Returns the source row to its deleted state, so the copy leaves it as it was found.
        if (deletionCancelled)
            RsSource->deleteCurrent();
        if (status & rsDeletedRow) {
            // Detail rows are deleted before their parent, while the parent row can still be read.
            for (int t = 0; t < RsTarget->columnCount(); ++t) {
                if (RsTarget->columns()[t].type != DbType::Detail)
                    continue;
                const RecordsetPtr detail = VariantToRecordset(RsTarget->value(t));
                if (!detail || detail->isEmpty())
                    continue;
                // The loop relies on deleteCurrent leaving the cursor in place, so that moveNext
                // reaches the following row.
                for (detail->moveFirst(); !detail->eof(); detail->moveNext())
                    detail->deleteCurrent();
            }
            RsTarget->deleteCurrent();
        }
    });
}

// Empty equals only empty and null equals only null, so null against 0, or null against empty, is
// a difference. When A holds bytes, B must hold the same bytes; the remaining kinds are left to
// equals. Decimals on both sides first take the same route through text.
bool VariantsEqual(const DbValue &A, const DbValue &B)
{
    const DbValue a = DecimalVariantToBcd(A);
    const DbValue b = DecimalVariantToBcd(B);
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.kind() == DbValue::Kind::Bytes) {
        if (b.kind() != DbValue::Kind::Bytes)
            return false;
        return a.toBytes() == b.toBytes();
    }
    return a.equals(b);
}

// Values of other kinds come back unchanged. A decimal is rebuilt from its text, so BcdFromText
// may throw from here, and so from VariantsEqual.
DbValue DecimalVariantToBcd(const DbValue &Value)
{
    if (Value.kind() != DbValue::Kind::Decimal)
        return Value;
    return BcdFromText(Value.toDecimal().toString());
}

// Parses a decimal written with a point or a comma. "-007,50" becomes "-007.50"; the sign and
// zeros are stripped to leave "7.50", and "-7.50" is what gets parsed.
DbValue BcdFromText(const QString &Text)
{
    QString text = Text;
    text.replace(u',', u'.');
    int points = 0;
    for (QChar c : text) {
        if (c == u'.')
            ++points;
        // Commas have already become points, so a thousands separator is not accepted: "1,234.5"
        // holds two points and is refused.
        if (!(c.isDigit() || c == u'+' || c == u'-' || c == u'.') || points > 1)
            throw EBcdException(QStringLiteral("%1 is not a valid BCD value").arg(Text));
    }
    bool negative = false;
    qsizetype i = 0;
    // Signs and zeros are skipped in whatever mix they come, and one minus is enough to make the
    // number negative. "0.5" leaves ".5".
    while (i < text.size() && (text[i] == u'+' || text[i] == u'-' || text[i] == u'0')) {
        if (text[i] == u'-')
            negative = true;
        ++i;
    }
    QString rest = text.mid(i);
    // Empty text, "-0" and "000." all end here and give 0.
    if (rest.isEmpty() || rest == QLatin1String("."))
        return DbValue(Decimal::fromInt(0));
    // The limit of 64 characters counts the point but not the sign or leading zeros. Excess
    // decimals are cut, not rounded: 10 digits, a point and 60 decimals keep 53 decimals. An
    // integer part that fills all 64 places is an overflow.
    if (rest.size() > 64) {
        const qsizetype point = rest.indexOf(u'.');
        if (point < 0 || point >= 64)
            throw EBcdException(QStringLiteral("BCD overflow"));
        rest = rest.left(64);
    }
    const auto d = Decimal::parse((negative ? QStringLiteral("-") : QString()) + rest);
    if (!d) {
        // A sign inside the number, as in "1-2", passes the character test above and is reported
        // as bad text; other failures are reported as overflow.
        if (rest.contains(u'+') || rest.contains(u'-'))
            throw EBcdException(QStringLiteral("%1 is not a valid BCD value").arg(Text));
        throw EBcdException(QStringLiteral("BCD overflow"));
    }
    return DbValue(*d);
}

RecordsetPtr VariantToRecordset(const DbValue &Value) { return Value.toRecordset(); }

// ---- TPelnoRecordset ----

void TPelnoRecordset::Validate(const RecordsetPtr &RS)
{
    // A recordset without rows is refused too, not just a null one.
    if (!IsValid(RS))
        throw Exception(QStringLiteral("Recordset inválido"));
}

void TPelnoRecordset::Move(const RecordsetPtr &Rs, int NumRecords, quint64 Start)
{
    if (IsValid(Rs))
        DbCall([&] { Rs->move(NumRecords, Start); });
}

// The codes tested here, in IsIntegerField and in IsStringField do not overlap, so a column
// matches at most one of the three; code 136, a detail, matches none.
bool TPelnoRecordset::IsDecimalField(const ColumnDef &aField)
{
    const int t = adoTypeCode(aField.type);
    return t == 14 || t == 4 || t == 131 || t == 5 || t == 6;
}

bool TPelnoRecordset::IsIntegerField(const ColumnDef &aField) { return adoTypeCode(aField.type) == 3; }

bool TPelnoRecordset::IsStringField(const ColumnDef &aField)
{
    const int t = adoTypeCode(aField.type);
    return t == 129 || t == 130 || t == 200 || t == 201 || t == 202 || t == 203;
}

bool TPelnoRecordset::IsChapterField(const RecordsetPtr &RS, const QString &FieldName)
{
    // The index is used without a test, so requireField is relied on to raise for an unknown name,
    // where FieldsIndexOf would give -1.
    const int i = DbCall([&] { return RS->requireField(FieldName); });
    return adoTypeCode(RS->columns()[i].type) == 136;
}

bool TPelnoRecordset::IsRequiredField(const RecordsetPtr &RS, const QString &FieldName)
{
    const int i = DbCall([&] { return RS->requireField(FieldName); });
    // Looks at the column's definition, not at the value in the current row.
    return !(RS->columns()[i].attributes & caIsNullable);
}

// Takes the value itself, so there is no recordset to validate, and a failed conversion is raised
// without the log line that readField writes.
qint32 TPelnoRecordset::FieldAsInteger(const DbValue &Value)
{
    return Value.isEmptyOrNull() ? 0 : DbCall([&] { return Value.toInt32(); });
}

qint64 TPelnoRecordset::FieldAsInt64(const DbValue &Value)
{
    return Value.isEmptyOrNull() ? 0 : DbCall([&] { return Value.toInt64(); });
}

QString TPelnoRecordset::FieldAsString(const DbValue &Value) { return Value.isEmptyOrNull() ? QString() : Value.toString(); }

// The prefix keeps equal column names of different tables apart in the lists of changes: table
// SALES and column ID give "SALES.ID".
QString TPelnoRecordset::QualifiedName(const ColumnDef &Field)
{
    if (!Field.baseTable.isEmpty())
        return Field.baseTable + u'.' + Field.name;
    return Field.name;
}

namespace {

// The per-column step over the current row of GetChangedFieldsList.
void changedColumnsOfRow(const RecordsetPtr &Rs, QStringList *List)
{
    for (int i = 0; i < Rs->columnCount(); ++i) {
        const ColumnDef &c = Rs->columns()[i];
        const QString name = TPelnoRecordset::QualifiedName(c);
        if (c.type == DbType::Detail) {
            // A detail has no value to compare; its rows are searched instead, which may lead back
            // here for deeper levels.
            if (const RecordsetPtr detail = TQvDB::FieldAsDetail(Rs, c.name))
                TPelnoRecordset::GetChangedFieldsListDetail(detail, List);
            continue;
        }
        if (VariantsEqual(Rs->originalValue(i), Rs->value(i)))
            continue;
        // Sorting comes before the append, so the newest name stays at the end until another
        // change sorts the list: with B present, adding A leaves B, A. Names already there,
        // whatever their case, are not added again.
        sortList(List);
        if (!List->contains(name, Qt::CaseInsensitive))
            List->append(name);
    }
}

} // namespace

// Examines the current row of Rs alone and leaves its cursor in place; the rows of its details are
// all visited.
void TPelnoRecordset::GetChangedFieldsList(const RecordsetPtr &Rs, QStringList *List)
{
    if (Rs->eof())
        return;
    DbCall([&] { changedColumnsOfRow(Rs, List); });
}

// Visits each row and leaves the cursor of Rs at the end.
void TPelnoRecordset::GetChangedFieldsListDetail(const RecordsetPtr &Rs, QStringList *List)
{
    if (Rs->recordCount() > 0)
        Rs->moveFirst();
    DbCall([&] {
        for (; !Rs->eof(); Rs->moveNext())
            changedColumnsOfRow(Rs, List);
    });
}

// Appends a name for each changed value without looking for duplicates, so a column changed in
// three rows appears three times. The clone has its own cursor, which leaves that of Rs where it
// was.
void TPelnoRecordset::ChangeRecordset(const RecordsetPtr &Rs, QStringList *List)
{
    if (!Rs)
        return;
    const RecordsetPtr clone = Rs->clone();
    DbCall([&] {
        for (; !clone->eof(); clone->moveNext()) {
            for (int i = 0; i < clone->columnCount(); ++i) {
                const ColumnDef &c = clone->columns()[i];
                if (c.type == DbType::Detail) {
                    // A null detail gives an empty pointer, which the test at the top of this
                    // function absorbs.
                    ChangeRecordset(FieldAsDetail(clone, c.name), List);
                    continue;
                }
                if (!VariantsEqual(clone->originalValue(i), clone->value(i)))
                    List->append(QualifiedName(c));
            }
        }
    });
}

namespace {

void logRows(const RecordsetPtr &rs, int level, const QString &folder, const QString &file, bool soloModificados)
{
    const RecordsetPtr clone = rs->clone();
    // Seven spaces per level: a detail inside a detail is indented by 14.
    const QString indent(level * 7, u' ');
    QString names;
    if (clone->recordCount() > 0)
        clone->moveFirst();
    for (; !clone->eof(); clone->moveNext()) {
        QString values;
        for (int i = 0; i < clone->columnCount(); ++i) {
            const ColumnDef &c = clone->columns()[i];
            const DbValue v = clone->value(i);
            if (c.type == DbType::Detail) {
                // Details are written while the parent's values are still being gathered, so their
                // lines stand above the parent's in the log.
                if (const RecordsetPtr detail = v.toRecordset())
                    logRows(detail, level + 1, folder, file, soloModificados);
                continue;
            }
            // The names are gathered on the first row and repeated above the values of each later
            // one. They include columns whose null value soloModificados leaves out.
            if (clone->absolutePosition() == 1)
                names += c.name.trimmed() + QStringLiteral(", ");
            // Only the values that differ from their base (null) are written.
            if (soloModificados && VariantsEqual(v, DbValue::null()))
                continue;
            values += VariantLogText(v).trimmed() + QStringLiteral(", ");
        }
        // Cuts the last comma and space. An empty string must pass 0, as chopped may not remove
        // more than the string holds.
        AppendLogLine(folder, file, false, indent + names.chopped(names.isEmpty() ? 0 : 2));
        AppendLogLine(folder, file, false, indent + values.chopped(values.isEmpty() ? 0 : 2));
    }
}

} // namespace

// The title line is written with the time even when Rs is null. The rows are read through clones,
// so the cursor of Rs does not move.
void TPelnoRecordset::LogRecordset(const RecordsetPtr &Rs, const QString &FileName, const QString &Titulo,
                                   bool SoloModificados)
{
    const QFileInfo info(FileName);
    const QString folder = info.absolutePath();
    AppendLogLine(folder, info.fileName(), true, Titulo);
    if (Rs)
        DbCall([&] { logRows(Rs, 0, folder, info.fileName(), SoloModificados); });
}

RecordsetPtr TPelnoRecordset::CloneStructure(const RecordsetPtr &) { return RecordsetPtr(); }

void TPelnoRecordset::CopyRecord(const RecordsetPtr &RsSource, const RecordsetPtr &)
{
    if (!IsValid(RsSource))
        return;
}

void TPelnoRecordset::CopyRecordS(const RecordsetPtr &RsSource, const RecordsetPtr &)
{
    if (!IsValid(RsSource))
        return;
}

void TPelnoRecordset::DeleteRecordsetPhysical(const RecordsetPtr &Rs)
{
    if (!IsValid(Rs))
        return;
}

// Looks at the column types, so a recordset without rows can still answer true.
bool TPelnoRecordset::HasRecordsetDetail(const RecordsetPtr &Rs)
{
    if (!Rs)
        return false;
    return std::any_of(Rs->columns().begin(), Rs->columns().end(),
                       [](const ColumnDef &c) { return c.type == DbType::Detail; });
}

bool TPelnoRecordset::HasRecordsetDetail(const DbValue &Value) { return HasRecordsetDetail(VariantToRecordset(Value)); }

QString VariantLogText(const DbValue &Value) { return dbValueLogText(Value); }

// Opens, appends and closes for each line. Trouble with the folder, the file or the write gives
// false instead of an exception, and the logging functions here do not look at the result.
bool AppendLogLine(const QString &Folder, const QString &FileName, bool TimeStamp, const QString &Text)
{
    QString folder = Folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!QDir().mkpath(folder))
        return false;
    QString text = Text;
    // The title "Ventas" would come out as "14:05:09.123 - Ventas".
    if (TimeStamp)
        text = platform::win::SystemClock::now().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(" - ") + text;
    text += QStringLiteral("\r\n");
    QFile f(folder + FileName);
    // Opened without the Text flag, so the line ending added above is written as it stands and not
    // translated again on Windows.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = text.toUtf8();
    // The comparison is in UTF-8 bytes, not characters; a partial write counts as a failure.
    return f.write(bytes) == bytes.size();
}
