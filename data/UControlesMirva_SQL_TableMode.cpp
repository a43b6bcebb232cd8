// Table mode of the layer's dataset: the generated command, the index,
// ranges, table filters, locates and the local filter.
#include "UControlesMirva_SQL.h"

#include "uCase.h"
#include "uDbErrors.h"
#include "uVarCharType.h"

#include "platform/db/TextFold.h"

#include "foundation/Exceptions.h"

#include <QRegularExpression>

#include <algorithm>

using namespace platform::db;

namespace {

// Commas, semicolons and blanks all separate, and empty pieces are dropped: "COD;SUC, ID" gives
// COD, SUC, ID. An empty or blank text gives an empty list.
QStringList splitFields(const QString &list)
{
    QString t = list;
    t.replace(u';', u',');
    return t.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
}

// The key fields are the index's first fields, field by field ("COD" is not
// in front of "COD_CLIENT").
bool keysLeadIndex(const QString &KeyFields, const QString &IndexName)
{
    const QStringList keys = splitFields(KeyFields);
    const QStringList index = splitFields(IndexName);
    // An empty key leads no index, and neither does a key with more fields than the index. The
    // size test also keeps index[i] in range in the loop below.
    bool prefix = !keys.isEmpty() && keys.size() <= index.size();
    for (qsizetype i = 0; prefix && i < keys.size(); ++i)
        prefix = keys[i].compare(index[i], Qt::CaseInsensitive) == 0;
    return prefix;
}

// Runs f with the after-open handler detached, putting it back afterwards.
template<class F>
auto withoutAfterOpen(TDataSet &ds, F &&f)
{
    TDataSet::TDataSetNotifyEvent saved = ds.AfterOpen;
    ds.AfterOpen = nullptr;
    // The destructor puts the handler back when f throws as well as when it returns. It refers to
    // the local saved, which is declared earlier and so outlives it.
    struct Restore
    {
        TDataSet &ds;
        TDataSet::TDataSetNotifyEvent &saved;
        ~Restore() { ds.AfterOpen = saved; }
    } restore{ds, saved};
    return f();
}

} // namespace

// ---- command text ----

QString TCustomADODataSetMV_SQL::BuildSelectList() const
{
    // The columns can be named one by one only once the fields are known. With no fields yet, or
    // with another cursor type, the command falls back to SELECT *.
    if (CursorType == ctStatic && FieldCount() > 0) {
        QStringList parts;
        for (TField *f : Fields()) {
            // Fields of another kind than fkData are not read from the table, so they must not
            // reach the command.
            if (f->FieldKind() != fkData)
                continue;
            // Only fields listed in RightSpacesFieldList are trimmed, whatever their case. The
            // alias keeps the field's name on the result column: NOMBRE becomes RTRIM(NOMBRE)
            // AS[NOMBRE].
            const bool trim = DeleteRightSpaces
                              && std::any_of(RightSpacesFieldList.begin(), RightSpacesFieldList.end(),
                                             [&](const QString &n) { return n.compare(f->FieldName(), Qt::CaseInsensitive) == 0; });
            if (trim)
                parts << QStringLiteral("RTRIM(") + f->FieldName() + QStringLiteral(") AS[") + f->FieldName() + u']';
            else
                parts << u'[' + f->FieldName() + u']';
        }
        const QString list = parts.join(QStringLiteral(", "));
        if (list.contains(KeyFieldName(), Qt::CaseInsensitive))
            return QStringLiteral("SELECT ") + list;
        return QStringLiteral("SELECT [") + KeyFieldName() + QStringLiteral("], ") + list;
    }
    return QStringLiteral("SELECT * ");
}

// Joins the range, the table filter (only while FFilteredTable is on) and the locate condition,
// skipping blank ones. Each gets its own parentheses, so an OR inside one cannot swallow the
// others: "A >= 1" with "B = 1 OR C = 2" gives WHERE (A >= 1) AND (B = 1 OR C = 2).
QString TCustomADODataSetMV_SQL::BuildWhereClause() const
{
    QStringList parts;
    for (const QString &p : {FRangeActive, FFilteredTable ? FFilterTable : QString(), FWhereLocate})
        if (!p.trimmed().isEmpty())
            parts << p;
    if (parts.isEmpty())
        return QString();
    return QStringLiteral(" WHERE (") + parts.join(QStringLiteral(") AND (")) + u')';
}

// The order comes from FCampos, the fields that SetIndexName split out of the index name. Without
// an index the command has no ORDER BY.
QString TCustomADODataSetMV_SQL::BuildTableCommand() const
{
    return ApplyOrderBy(FCampos, BuildSelectList() + QStringLiteral(" FROM ") + FTableName + BuildWhereClause());
}

// Makes the command sort by Fields and leaves it untouched when its order already begins with
// them. With Fields = COD, "ORDER BY COD, NOMBRE" stays. With Fields = NOMBRE it is replaced,
// because the first field differs.
QString TCustomADODataSetMV_SQL::ApplyOrderBy(const QStringList &Fields, const QString &Command)
{
    if (Fields.isEmpty())
        return Command;
    const QString clause = QStringLiteral(" ORDER BY ") + Fields.join(u',');
    const QString upper = Command.toUpper();
    // A cheap test that spares the regular expression for commands without any order.
    if (!upper.contains(QLatin1String("ORDER")))
        return Command + clause;
    static const QRegularExpression orderBy(QStringLiteral("ORDER\\s+BY\\b"));
    const QRegularExpressionMatch m = orderBy.match(upper);
    if (!m.hasMatch())
        return Command + clause;
    const QStringList existing = upper.mid(m.capturedEnd()).split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    // Extra fields at the end of the existing order do no harm, so it may be longer than Fields
    // but not shorter.
    bool same = existing.size() >= Fields.size();
    for (qsizetype i = 0; same && i < Fields.size(); ++i)
        same = existing[i] == Fields[i].trimmed().toUpper();
    if (same)
        return Command;
    // Everything from the old ORDER BY to the end of the command gives way to the new clause.
    return Command.left(m.capturedStart()) + clause;
}

// Turns the dotted words .AND., .OR., .T. and .F. into SQL ones outside quoted texts.
// "A=.T..AND.B='X.F.'" becomes "A=1 AND B='X.F.'". The text is cut at its apostrophes: unquoted
// pieces go through convert, quoted ones are copied.
QString TCustomADODataSetMV_SQL::NormalizeFilterText(const QString &Text)
{
    // Quoted texts are copied as they are ("S.A.I.C.F." stays intact).
    static const QList<std::pair<QRegularExpression, QString>> rules = {
        {QRegularExpression(QStringLiteral("\\.AND\\."), QRegularExpression::CaseInsensitiveOption), QStringLiteral("AND")},
        {QRegularExpression(QStringLiteral("\\.OR\\."), QRegularExpression::CaseInsensitiveOption), QStringLiteral("OR")},
        {QRegularExpression(QStringLiteral("\\.F\\."), QRegularExpression::CaseInsensitiveOption), QStringLiteral("0")},
        {QRegularExpression(QStringLiteral("\\.T\\."), QRegularExpression::CaseInsensitiveOption), QStringLiteral("1")},
    };
    // The two flags tell whether a quoted text touches the start or the end of this piece. They
    // matter for a word at the very edge: in "A='X'.OR.B=1" the piece ".OR.B=1" follows a quote,
    // so it becomes " OR B=1".
    auto convert = [&](QString part, bool quoteBefore, bool quoteAfter) {
        // The rules run one after the other, each over the output of the one before, so part is
        // rebuilt on every pass.
        for (const auto &[re, word] : rules) {
            QString out;
            qsizetype last = 0;
            QRegularExpressionMatchIterator it = re.globalMatch(part);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                out += part.mid(last, m.capturedStart() - last);
                QString w = word;
                // The logical words need blanks around them to stay words.
                if (word == QLatin1String("AND") || word == QLatin1String("OR")) {
                    if (m.capturedStart() > 0 ? !part[m.capturedStart() - 1].isSpace() : quoteBefore)
                        w.prepend(u' ');
                    if (m.capturedEnd() < part.size() ? !part[m.capturedEnd()].isSpace() : quoteAfter)
                        w.append(u' ');
                }
                out += w;
                last = m.capturedEnd();
            }
            out += part.mid(last);
            part = out;
        }
        return part;
    };
    QString result;
    QString plain;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'\'') {
            plain += Text[i];
            continue;
        }
        result += convert(plain, !result.isEmpty(), true);
        plain.clear();
        // Looks for the closing apostrophe. A doubled one belongs to the text and is stepped over,
        // so 'O''Higgins' stays in one piece. If the text is never closed, j runs to the end and
        // the whole rest is copied.
        qsizetype j = i + 1;
        while (j < Text.size()) {
            if (Text[j] == u'\'') {
                if (j + 1 < Text.size() && Text[j + 1] == u'\'') {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        result += Text.mid(i, j - i + 1);
        // i now stands on the closing apostrophe, and the loop's own increment moves past it.
        i = j;
    }
    return result + convert(plain, !result.isEmpty(), false);
}

// Prefers the column description of the open recordset, which can carry details such as
// foldedCollation that the fallback built from the field does not fill in. FieldNo counts from 1
// and the columns from 0.
ColumnDef TCustomADODataSetMV_SQL::ColumnOf(const TField *Field) const
{
    if (FRecordset && Field->FieldNo() > 0 && Field->FieldNo() <= FRecordset->columnCount())
        return FRecordset->columns()[Field->FieldNo() - 1];
    ColumnDef c;
    c.name = Field->FieldName();
    c.type = columnTypeOf(Field->DataType());
    c.size = Field->Size();
    return c;
}

// ---- index ----

bool TCustomADODataSetMV_SQL::CaptureCurrentKey(QString *FieldsOut, QList<DbValue> *Values) const
{
    // Before the first row or after the last there is no row whose key could be captured.
    if (!FRecordset || FRecordset->bof() || FRecordset->eof())
        return false;
    QStringList fields;
    const QString key = KeyFieldName();
    // The index fields come first, and the key field follows to tell apart rows with equal index
    // values: index COD with key ID gives "COD;ID". Without an index the key field stands alone.
    if (FCampos.join(u',').contains(key))
        fields = FCampos;
    else if (!FCampos.isEmpty())
        fields = FCampos + QStringList{key};
    else
        fields = QStringList{key};
    QList<DbValue> values;
    for (const QString &f : fields) {
        const int c = FRecordset->fieldIndex(f);
        // A field missing from the recordset makes the capture fail as a whole. The output
        // arguments are written only on success.
        if (c < 0)
            return false;
        values << FRecordset->value(c);
    }
    *FieldsOut = fields.join(u';');
    *Values = values;
    return true;
}

// Changes the sort order and tries to stay on the same row. On an open dataset it captures the
// current key, reopens with the new ORDER BY and locates the captured key again.
void TCustomADODataSetMV_SQL::SetIndexName(const QString &Value)
{
    if (Value == FIndexName)
        return;
    FIndexName = Value;
    FCampos = splitFields(Value);
    // A closed dataset only takes note of the index, which the next open uses. So do calls made
    // under FInternalSetIndexName, whose callers run the command themselves or search without it.
    if (!Active() || FInternalSetIndexName)
        return;
    QString keyFields;
    QList<DbValue> keyValues;
    // Must run before the close below, since it reads the current row. FCampos already holds the
    // new index here, so the values captured are those of the new order.
    const bool captured = CursorType != ctOpenForwardOnly && CursorType != ctDynamic && !Value.isEmpty()
                          && CaptureCurrentKey(&keyFields, &keyValues);
    CloseQuietly();
    ReopenQuietly();
    if (captured) {
        Locate(keyFields, keyFields, keyValues, 0);
        // The locate above takes the captured fields as its index, so the name the caller asked
        // for has to be set again.
        FIndexName = Value;
    }
}

// ---- range and filters ----

void TCustomADODataSetMV_SQL::OpenForFields()
{
    // Opens once with a condition that no row meets, so the field definitions become known without
    // loading rows. The caller's filter is put back on both ways out, otherwise "1 = 2" would
    // empty every later open.
    const QString keptFilter = FFilterTable;
    const bool keptFiltered = FFilteredTable;
    FFilterTable = QStringLiteral("1 = 2");
    FFilteredTable = true;
    try {
        ReopenQuietly();
        CloseQuietly();
    } catch (...) {
        FFilterTable = keptFilter;
        FFilteredTable = keptFiltered;
        throw;
    }
    FFilterTable = keptFilter;
    FFilteredTable = keptFiltered;
}

// Builds the lower bounds with >= and the upper bounds with <=, the i-th value belonging to the
// i-th index field. The index must therefore be set first. The field types are needed too, so a
// dataset without fields is opened briefly by OpenForFields.
QString TCustomADODataSetMV_SQL::BuildRangeCondition(const QList<DbValue> &RangeFrom, const QList<DbValue> &RangeTo)
{
    if (FieldCount() == 0)
        OpenForFields();
    RequireConnection();
    FManagerSQL->FPrepared = false;
    QString text;
    auto add = [&](const QList<DbValue> &values, const QString &op) {
        DbValue previous = DbValue::null();
        for (qsizetype i = 0; i < values.size(); ++i) {
            // More values than index fields is an error, not something to cut short.
            if (i >= FCampos.size())
                throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
            // An empty value takes over the one before it, and this carries on: 5, empty, empty is
            // used as 5, 5, 5. An empty first value stays null. Each list starts afresh, so no
            // lower bound leaks into the upper ones.
            const DbValue v = values[i].isEmpty() ? previous : values[i];
            previous = v;
            TField *f = FieldByName(FCampos[i]);
            text += FManagerSQL->GetFilterStr(ColumnOf(f), v, op, QStringLiteral("IS"), false, false)
                    + QStringLiteral(" AND ");
        }
    };
    add(RangeFrom, QStringLiteral(">="));
    add(RangeTo, QStringLiteral("<="));
    // Each condition ends in " AND ", so the last four characters are a spare "AND ". With no
    // values at all the text is empty and stays empty.
    text.chop(4);
    return text;
}

void TCustomADODataSetMV_SQL::SetRange(const QList<DbValue> &RangeFrom, const QList<DbValue> &RangeTo)
{
    // Built before anything is closed: if a value does not fit and this throws, the old range is
    // still in force.
    const QString range = BuildRangeCondition(RangeFrom, RangeTo);
    const bool was = Active();
    CloseQuietly();
    FRangeActive = range;
    if (was)
        ReopenQuietly();
}

void TCustomADODataSetMV_SQL::CancelRange()
{
    const bool was = Active();
    CloseQuietly();
    FRangeActive.clear();
    if (was)
        ReopenQuietly();
}

// The text is normalized and stored even while the table filter is off. It then takes effect when
// SetFilteredTable switches the filter on.
void TCustomADODataSetMV_SQL::SetFilterTable(const QString &Value)
{
    FFilterTable = NormalizeFilterText(Value);
    if (FFilteredTable)
        ApplyTableFilter();
}

void TCustomADODataSetMV_SQL::SetFilteredTable(bool Value)
{
    if (Value == FFilteredTable)
        return;
    FFilteredTable = Value;
    ApplyTableFilter();
}

void TCustomADODataSetMV_SQL::ApplyTableFilter()
{
    const bool was = Active();
    if (was)
        CloseQuietly();
    // With an OnFilterRecord handler the row-by-row filter follows the table filter, so both go on
    // and off together. This must be set before the reopen.
    if (OnFilterRecord)
        FFiltered = FFilteredTable;
    // The reopen only refreshes the rows, so the user's AfterOpen handler is kept out of it.
    if (was)
        withoutAfterOpen(*this, [&] {
            ReopenQuietly();
            return 0;
        });
}

// Changes index, range and table filter in one go, with a single final reopen instead of one for
// each. A dataset that was closed stays closed.
void TCustomADODataSetMV_SQL::SetFilter(const QString &AIndexName, const QList<DbValue> &RangeFrom,
                                        const QList<DbValue> &RangeTo, const QString &Filter)
{
    DisableControls();
    FInternalSetIndexName = true;
    // Runs on every way out, exceptions included: it switches AutoCalcFields on, lets SetIndexName
    // reopen again and releases the controls disabled above.
    struct Finally
    {
        TCustomADODataSetMV_SQL *ds;
        bool calc;
        ~Finally()
        {
            ds->AutoCalcFields = calc;
            ds->FInternalSetIndexName = false;
            ds->EnableControls();
        }
    } finally{this, true};
    const bool was = Active();
    CloseQuietly();
    AutoCalcFields = false;
    // Comes before the range, because BuildRangeCondition pairs the values with the fields of the
    // new index.
    SetIndexName(AIndexName);
    FRangeActive = RangeFrom.isEmpty() && RangeTo.isEmpty() ? QString() : BuildRangeCondition(RangeFrom, RangeTo);
    FFilterTable = NormalizeFilterText(Filter.trimmed());
    // An empty filter text also switches the table filter off.
    FFilteredTable = !FFilterTable.isEmpty();
    if (was)
        withoutAfterOpen(*this, [&] {
            ReopenQuietly();
            return 0;
        });
}

void TCustomADODataSetMV_SQL::CancelFilter()
{
    FFilteredTable = false;
    FFilterTable.clear();
    FRangeActive.clear();
    // The new command covers the whole table, with neither WHERE nor ORDER BY. ReplaceCommand also
    // changes CommandType to cmdText.
    ReplaceCommand(BuildSelectList() + QStringLiteral(" FROM ") + FTableName, false);
}

// Swaps the command text and reopens if the dataset was open. The same text again does nothing
// unless Force is set, which lets repeated locates work on the rows already loaded. FReabriendo is
// true only during the swap and is reset on failure too.
void TCustomADODataSetMV_SQL::ReplaceCommand(const QString &C, bool Force)
{
    if (C == FCommandText && !Force)
        return;
    FReabriendo = true;
    try {
        const bool was = Active();
        CloseQuietly();
        CommandType = cmdText;
        FCommandText = C;
        if (was)
            ReopenQuietly();
    } catch (...) {
        FReabriendo = false;
        throw;
    }
    FReabriendo = false;
}

// ---- locate ----

bool TCustomADODataSetMV_SQL::Locate(const QString &AIndexName, const QString &KeyFields,
                                     const QList<DbValue> &KeyValues, TLocateOptions Options)
{
    // While this is set, SetIndexName only records the index; the locate that follows does any
    // reopening.
    FInternalSetIndexName = true;
    bool found = false;
    try {
        // A range is written for the fields of its index, so it is dropped when another index is
        // chosen.
        if (AIndexName != FIndexName)
            FRangeActive.clear();
        SetIndexName(AIndexName);
        found = Locate(KeyFields, KeyValues, Options);
    } catch (...) {
        FInternalSetIndexName = false;
        throw;
    }
    FInternalSetIndexName = false;
    return found;
}

bool TCustomADODataSetMV_SQL::LocateYCancelFilter(const QString &AIndexName, const QString &KeyFields,
                                                  const QList<DbValue> &KeyValues, TLocateOptions Options)
{
    // Cleared ahead of the locate, so that a table command built while locating no longer contains
    // the filter.
    FFilteredTable = false;
    FFilterTable.clear();
    return Locate(AIndexName, KeyFields, KeyValues, Options);
}

bool TCustomADODataSetMV_SQL::Locate(const QString &KeyFields, const QList<DbValue> &KeyValues, TLocateOptions Options)
{
    if (!FCodeBaseCompatible)
        return TDataSet::Locate(KeyFields, KeyValues, Options);
    // The strategies below may reopen the dataset to find a row, which must not look like an open
    // to the user's handler.
    return withoutAfterOpen(*this, [&]() -> bool {
        switch (CursorType) {
        case ctOpenForwardOnly:
        case ctDynamic:
            // With these cursors a key that leads the index is found by a new query that starts at
            // the key. Any other key is searched for in the rows.
            return KeyLeadsIndex(KeyFields) ? LocateByQuery(KeyFields, KeyValues, Options & loPartialKey)
                                            : LocateInRows(KeyFields, KeyValues, Options & loPartialKey);
        case ctKeyset:
        case ctStatic: return LocateStatic(KeyFields, KeyValues, Options);
        case ctUnspecified: break;
        }
        return false;
    });
}

QString TCustomADODataSetMV_SQL::BuildKeyCondition(const QString &KeyFields, const QList<DbValue> &KeyValues)
{
    FManagerSQL->FPrepared = FPreparedMv;
    FManagerSQL->FListaCampos->Clear();
    // The conditions depend on each column's type, so the fields must exist before they are looked
    // up.
    if (FieldCount() == 0)
        OpenForFields();
    RequireConnection();
    const QList<TField *> fields = GetFieldList(KeyFields);
    QStringList parts;
    // A key field without a value of its own is treated as null.
    for (qsizetype i = 0; i < fields.size(); ++i)
        parts << FManagerSQL->GetFilterStr(ColumnOf(fields[i]), KeyValues.value(i, DbValue::null()), QStringLiteral(">="),
                                           QStringLiteral("IS"), false, false);
    return parts.join(QStringLiteral(" AND "));
}

bool TCustomADODataSetMV_SQL::LocateByQuery(const QString &KeyFields, const QList<DbValue> &KeyValues, bool Partial)
{
    // The reopen below would discard a pending edit or insert, so it is settled first.
    if (State() == dsEdit || State() == dsInsert)
        CheckBrowseMode();
    FCantNext = 1;
    // Only called for a key that leads the index: "at or after the key" then
    // stands on the key's own row.
    FWhereLocate = BuildKeyCondition(KeyFields, KeyValues);
    CloseQuietly();
    ReopenQuietly();
    // The query stands on the first row at or after the key, which need not be the key. Looking
    // for 15 among 10, 20, 30 lands on 20, and the answer is false.
    return MatchesKey(KeyFields, KeyValues, Partial);
}

bool TCustomADODataSetMV_SQL::KeyLeadsIndex(const QString &KeyFields) const
{
    return keysLeadIndex(KeyFields, FIndexName);
}

// A key that does not lead the index has no place in the index order, so a
// positioning condition would stand on some other row. The table's rows are
// searched instead, all of them and in the order the user chose.
bool TCustomADODataSetMV_SQL::LocateInRows(const QString &KeyFields, const QList<DbValue> &KeyValues, bool Partial)
{
    CheckBrowseMode();
    if (FOpenWithLocate) {
        FOpenWithLocate = false;
        CloseQuietly();
        ReopenQuietly();
    }
    DoBeforeScroll();
    bool found = false;
    TBookmark target = 0;
    const QList<TField *> fields = GetFieldList(KeyFields);
    // One whole key can use the sorted list of LocateByKeyIndex. Several fields or a partial key
    // need a walk through the rows, which stops at the first match in display order.
    if (fields.size() == 1 && !Partial) {
        found = LocateByKeyIndex(fields.first()->FieldName(), KeyValues.value(0));
    } else {
        const std::vector<RowPtr> rows = VisibleRows();
        for (int r = 0; r < int(rows.size()) && !found; ++r) {
            // Each row counts as a match until one of its fields differs.
            found = true;
            for (qsizetype i = 0; i < fields.size() && found; ++i) {
                const DbValue key = KeyValues.value(i, DbValue::null());
                DbValue value = FieldValueAt(r, fields[i]);
                // A partial key compares only as many characters as it has: "GARCIA" is cut to
                // "GAR" for the key "GAR".
                if (Partial && value.kind() == DbValue::Kind::String)
                    value = DbValue(value.toString().left(key.toString().size()));
                try {
                    found = CompareValues(value, key, fields[i]->FieldName()) == 0;
                } catch (const std::exception &) {
                    // A value that cannot be compared with the key counts as a different one, so
                    // the search goes on to the next row.
                    found = false;
                }
            }
            if (found)
                FRecordset->gotoBookmark(rows[r]->id);
        }
    }
    if (found)
        target = FRecordset->bookmark();
    FinishLocate(found, target);
    return found;
}

// Returns -1, 0 or 1. Two strings follow the column's collation or the field's case rule, and all
// other pairs go to DbValue::compare. BisectLocate relies on this order agreeing with the ORDER BY
// of the rows.
int TCustomADODataSetMV_SQL::CompareValues(const DbValue &A, const DbValue &B, const QString &FieldName) const
{
    if (A.kind() == DbValue::Kind::String && B.kind() == DbValue::Kind::String) {
        // The rows come in the database's order: compare as its collation does,
        // or a search by halving would miss keys that differ only in case.
        const TField *f = FindField(FieldName);
        if (f && ColumnOf(f).foldedCollation)
        {
            const int c = compareFoldedIgnoringTrailingBlanks(A.toString(), B.toString());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        return TCase::CompareText(A.toString(), B.toString(), IsCaseInsensitiveField(FTableName, FieldName));
    }
    const int c = A.compare(B);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool TCustomADODataSetMV_SQL::MatchesKey(const QString &KeyFields, const QList<DbValue> &KeyValues, bool Partial) const
{
    // A partial key (a search as the user types) matches the first row that begins with it.
    if (!FRecordset || FRecordset->isEmpty() || !FRecordset->currentRow())
        return false;
    // Every key field against its own value, whatever the index holds.
    const QStringList keys = splitFields(KeyFields);
    // Stricter than BuildKeyCondition: a key with a missing or surplus value never matches.
    if (keys.isEmpty() || keys.size() != KeyValues.size())
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        TField *f = FieldByName(keys[i]);
        try {
            DbValue value = f->Value();
            if (Partial && value.kind() == DbValue::Kind::String)
                value = DbValue(value.toString().left(KeyValues[i].toString().size()));
            if (CompareValues(value, KeyValues[i], f->FieldName()) != 0)
                return false;
        } catch (const std::exception &) {
            // A comparison that throws is reported here with table, owner, field and index, unlike
            // in LocateInRows, where it only means no match.
            QString text = QStringLiteral("Comparación en RegistroValido con tipos de datos distintos Table Name: ")
                           + FTableName;
            if (parent())
                text += QStringLiteral(" Owner:") + parent()->objectName();
            text += QStringLiteral(" Campo:") + f->FieldName() + QStringLiteral(" IndexName: ") + FIndexName;
            throw Exception(text);
        }
    }
    return true;
}

bool TCustomADODataSetMV_SQL::LocateStatic(const QString &KeyFields, const QList<DbValue> &KeyValues,
                                           TLocateOptions Options)
{
    CheckBrowseMode();
    DoBeforeScroll();
    // Lets the SetIndexName calls below record the new fields without a reopen of their own;
    // BisectLocate builds and runs the command.
    FInternalSetIndexName = true;
    bool found = false;
    TBookmark target = 0;
    try {
        // Decides between halving, which needs rows sorted by the key, and the key list, which
        // leaves the order alone. With a static cursor on index NOMBRE, a search for COD uses the
        // list, while "COD;SUC" changes the index to those two fields.
        const bool prefix = keysLeadIndex(KeyFields, FIndexName);
        const bool partial = Options & loPartialKey;
        if (CursorType == ctKeyset) {
            if (!prefix)
                SetIndexName(KeyFields);
            found = BisectLocate(KeyFields, KeyValues, partial);
        } else if (prefix) {
            found = BisectLocate(KeyFields, KeyValues, partial);
        } else if (partial || FIndexName.trimmed().isEmpty() || KeyFields.contains(u';')) {
            SetIndexName(KeyFields);
            found = BisectLocate(KeyFields, KeyValues, partial);
        } else {
            // One whole key under an unrelated index: the rows keep the order they are shown in.
            found = LocateByKeyIndex(KeyFields, KeyValues.value(0));
        }
        if (found)
            target = FRecordset->bookmark();
    } catch (...) {
        FInternalSetIndexName = false;
        throw;
    }
    FInternalSetIndexName = false;
    FinishLocate(found, target);
    return found;
}

// Sorts the rows by the key fields through the command, then finds the key by halving. It returns
// the first of several equal rows, or false without moving when there is none.
bool TCustomADODataSetMV_SQL::BisectLocate(const QString &KeyFields, const QList<DbValue> &KeyValues, bool Partial)
{
    const QStringList keys = splitFields(KeyFields);
    QString command = (CommandType == cmdTable || CommandType == cmdTableDirect)
                          ? BuildSelectList() + QStringLiteral(" FROM ") + FTableName
                          : FCommandText;
    command = ApplyOrderBy(keys, command);
    ReplaceCommand(command, FRefreshBinaryLocate);
    const std::vector<RowPtr> rows = VisibleRows();
    if (rows.empty())
        return false;
    QList<TField *> fields;
    for (const QString &k : keys)
        fields << FieldByName(k);
    // 1 when the key is above the row, -1 below, 0 equal.
    auto compareRow = [&](int index) {
        // The fields count from left to right, as in ORDER BY, and the first one that differs
        // decides.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const DbValue key = KeyValues.value(i, DbValue::null());
            DbValue value = FieldValueAt(index, fields[i]);
            if (Partial && value.kind() == DbValue::Kind::String)
                value = DbValue(value.toString().left(key.toString().size()));
            const int c = CompareValues(key, value, fields[i]->FieldName());
            if (c != 0)
                return c;
        }
        return 0;
    };
    // Rows before lo are below the key and rows after hi are above it. Once lo passes hi, the key
    // is not there.
    int lo = 0;
    int hi = int(rows.size()) - 1;
    int match = -1;
    while (match < 0 && hi >= lo) {
        const int mid = lo + (hi - lo) / 2;
        const int c = compareRow(mid);
        if (c > 0)
            lo = mid + 1;
        else if (c < 0)
            hi = mid - 1;
        else
            match = mid;
    }
    if (match < 0)
        return false;
    // The first of several equal keys.
    hi = match;
    // Narrows to the start of the run of equal keys. With 10, 20, 20, 20, 30 and key 20 the first
    // search stops at row 2; then row 1 is equal, row 0 is not, and the result is row 1.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (compareRow(mid) == 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    FRecordset->gotoBookmark(rows[hi]->id);
    return true;
}

// Finds a key through a list of key texts and bookmarks sorted apart from the rows. It serves
// equality only: as text, 10 sorts before 9.
bool TCustomADODataSetMV_SQL::LocateByKeyIndex(const QString &KeyField, const DbValue &KeyValue)
{
    TField *f = FieldByName(KeyField.trimmed());
    const bool insensitive = IsCaseInsensitiveField(FTableName, KeyField.trimmed()) || ColumnOf(f).foldedCollation;
    auto keyText = [&](const DbValue &v) { return insensitive ? TCase::NormalizeText(v.toString()) : v.toString(); };
    // The list is reused while the field stays the same and the list is not empty, so its
    // bookmarks must belong to the rows now loaded.
    if (LastKeyField.compare(KeyField.trimmed(), Qt::CaseInsensitive) != 0 || lstKeyField.isEmpty()) {
        lstKeyField.clear();
        const std::vector<RowPtr> rows = VisibleRows();
        for (int i = 0; i < int(rows.size()); ++i)
            lstKeyField.append({keyText(FieldValueAt(i, f)), TClassBookmark{rows[i]->id}});
        // Stable, so equal keys keep the order of the rows and lower_bound below lands on the
        // first one shown.
        std::stable_sort(lstKeyField.begin(), lstKeyField.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        LastKeyField = KeyField.trimmed();
    }
    const QString wanted = keyText(KeyValue);
    const auto it = std::lower_bound(lstKeyField.begin(), lstKeyField.end(), wanted,
                                     [](const auto &entry, const QString &w) { return entry.first < w; });
    if (it == lstKeyField.end() || it->first != wanted)
        return false;
    return FRecordset->gotoBookmark(it->second.Bookmark);
}

// Ends a locate whose caller has already run DoBeforeScroll. Without a match, or if the bookmark
// is gone, it only resyncs and AfterScroll does not run.
void TCustomADODataSetMV_SQL::FinishLocate(bool Found, TBookmark Target)
{
    if (!Found || !FRecordset->gotoBookmark(Target)) {
        Resync();
        return;
    }
    // The position and calculated fields are brought up to date first, so that controls and the
    // AfterScroll handler see the new row.
    FBof = FEof = false;
    CalculateFields();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// ---- local filter ----

void TCustomADODataSetMV_SQL::FiltroLocal(const QString &campo, const QString &, const QString &Desde,
                                          const QString &Hasta, bool Partial)
{
    QString text;
    // The bounds are quoted with their quotes doubled: a value, never part of the expression.
    if (!Partial || Desde.isEmpty() || Desde != Hasta) {
        // The usual form is a closed range: "A" to "M" on NOMBRE gives NOMBRE>='A' and
        // NOMBRE<='M'.
        text = campo + QStringLiteral(">=") + SqlDialect::quoteString(Desde) + QStringLiteral(" and ") + campo
               + QStringLiteral("<=") + SqlDialect::quoteString(Hasta);
    } else if (Desde != QLatin1String("*")) {
        // A partial search needs the same non-empty text in both bounds: "GAR" twice gives LIKE
        // 'GAR*'. A lone "*" changes nothing and leaves the current filter in place.
        text = campo + QStringLiteral(" LIKE ") + SqlDialect::quoteString(Desde + u'*');
    } else {
        return;
    }
    FFilteringLocal = true;
    try {
        // Filtering is off while the expression changes and goes on again with the new one in
        // place.
        SetFilteredValue(false);
        TDataSet::SetFilter(NormalizeFilterText(text));
        SetFilteredValue(true);
    } catch (...) {
        FFilteringLocal = false;
        throw;
    }
    FFilteringLocal = false;
}

void TCustomADODataSetMV_SQL::FiltrolocalCancel()
{
    // Taken before the filter goes, so the user can stay on the same row. If the bookmark no
    // longer holds, the first row is used.
    const TBookmark bm = GetBookmark();
    FFilteringLocal = true;
    try {
        TDataSet::SetFilter(QString());
        SetFilteredValue(false);
    } catch (...) {
        FFilteringLocal = false;
        throw;
    }
    FFilteringLocal = false;
    if (BookmarkValid(bm))
        GotoBookmark(bm);
    else
        First();
}
