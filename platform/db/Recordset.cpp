/*
 * Keeps rows in memory and lets several cursors read, filter, sort and edit them together. Edits
 * go through RowStore, which holds a row's earlier values and status until the change is accepted
 * or cancelled, and raises a version number when rows or statuses change. A Recordset caches the
 * rows it shows with the version it last saw; sync compares the two and rebuilds a stale cache.
 * The row under the cursor stays cached even when it stops passing the filter, so counts and
 * listings test rows again with passes. A cursor may still hold a row its store dropped, which the
 * removed flag tells.
 */
#include "Recordset.h"

#include "DbError.h"

#include <algorithm>

namespace platform::db {

namespace {

// Must fold exactly as sameNameAscii does, or a name would be found differently once a store has
// more than 32 columns. Accented letters are left as they are, so "ñ" and "Ñ" stay different
// names.
QString upperAscii(QStringView s)
{
    QString r = s.toString();
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// Equal once ASCII letters are upper-cased, as the index by name compares.
bool sameNameAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// Raised wherever an operation needs a row under the cursor and there is none, or the row is
// already deleted.
[[noreturn]] void noCurrentRecord()
{
    throw DbError::client(DbError::NoCurrentRecord,
                          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                         "Requested operation requires a current record."));
}

} // namespace

// ---- RowStore ----

RowStore::RowStore(const QList<ColumnDef> &columns) : m_columns(columns) {}

int RowStore::columnIndex(QStringView name) const
{
    // A few columns (nearly every result) are looked through; many through
    // an index by name.
    if (m_columns.size() <= 32) {
        for (int i = 0; i < int(m_columns.size()); ++i)
            if (sameNameAscii(m_columns[i].name, name))
                return i;
        return -1;
    }
    // Filled on the first lookup and emptied by addColumn, so it never answers for an older set of
    // columns.
    if (m_columnByName.isEmpty()) {
        // Goes from last to first because insert replaces an existing key: with "ID" at positions
        // 0 and 5, 5 goes in first and 0 replaces it, the same first match the loop above gives.
        for (int i = int(m_columns.size()) - 1; i >= 0; --i)
            m_columnByName.insert(upperAscii(m_columns[i].name), i);
    }
    return m_columnByName.value(upperAscii(name), -1);
}

void RowStore::addColumn(const ColumnDef &column)
{
    m_columns.append(column);
    m_columnByName.clear();
    // Rows already present grow too, so that values stay as long as the column list. The originals
    // grow only where a snapshot exists, since an empty list means that there is none.
    for (const RowPtr &row : m_rows) {
        row->values.append(emptyValueFor(int(m_columns.size()) - 1));
        if (!row->originals.isEmpty())
            row->originals.append(DbValue());
    }
    ++m_version;
}

DbValue RowStore::emptyValueFor(int column) const
{
    const ColumnDef &c = m_columns[column];
    // A call makes a new recordset with a store of its own, so two parent rows never share their
    // detail rows.
    if (c.type == DbType::Detail)
        return DbValue(Recordset::create(c.detailColumns));
    return DbValue();
}

RowPtr RowStore::appendFetched(const QList<DbValue> &values)
{
    auto row = std::make_shared<Row>();
    row->id = m_nextId++;
    row->values = values;
    // A row fetched with fewer values than there are columns is filled up with nulls, so indexing
    // by column stays within the list.
    while (row->values.size() < m_columns.size())
        row->values.append(DbValue::null());
    m_rows.push_back(row);
    ++m_version;
    return row;
}

RowPtr RowStore::appendNew()
{
    auto row = std::make_shared<Row>();
    // Ids count up from 1 and are not given out again, which leaves 0 free to mean "no bookmark"
    // in Recordset::move.
    row->id = m_nextId++;
    row->status = rsNewRow;
    for (int i = 0; i < m_columns.size(); ++i)
        row->values.append(emptyValueFor(i));
    m_rows.push_back(row);
    ++m_version;
    return row;
}

DbValue RowStore::originalValue(const Row &row, int column) const
{
    // A new row has nothing stored behind it, so its original is an empty value whatever has been
    // typed in. Without a snapshot the current values are the stored ones. QList::value gives a
    // default value for a position out of range instead of failing.
    if (row.status & rsNewRow)
        return DbValue();
    if (row.originals.isEmpty())
        return row.values.value(column);
    return row.originals.value(column);
}

void RowStore::setValue(Row &row, int column, const DbValue &value)
{
    if (column < 0 || column >= m_columns.size())
        throw DbError::client(DbError::ItemNotFound,
                              QStringLiteral("Item cannot be found in the collection corresponding to the "
                                             "requested name or ordinal."));
    if (row.status & rsDeletedRow || row.removed)
        noCurrentRecord();
    // The snapshot is taken on the first change only; later edits keep it, so cancelling goes back
    // to the stored values and not to the previous edit. They also leave the version alone, so
    // cursors do not filter or sort again for them. A new row keeps its status and gets no
    // snapshot.
    if (row.status == rsUnchanged) {
        row.originals = row.values;
        row.status = rsModifiedRow;
        ++m_version;
    }
    row.values[column] = value;
}

void RowStore::removeRow(Row &row)
{
    // The flag is set before the store lets go of its pointer, because cursors still holding the
    // row learn from it that the row is gone. The caller must keep the row alive through another
    // pointer if it uses it afterwards.
    row.removed = true;
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&](const RowPtr &r) { return r.get() == &row; }),
                 m_rows.end());
    ++m_version;
}

void RowStore::deleteRow(Row &row)
{
    if (row.removed)
        return;
    // The database never had this row, so there is no deletion to keep pending: it leaves the
    // store at once.
    if (row.status & rsNewRow) {
        removeRow(row);
        return;
    }
    // A row modified before being deleted already has its snapshot, and keeps it, so cancelling
    // the delete also undoes the earlier edits.
    if (row.originals.isEmpty())
        row.originals = row.values;
    row.status = rsDeletedRow;
    ++m_version;
}

void RowStore::acceptRow(Row &row)
{
    if (row.removed || row.status == rsUnchanged)
        return;
    // Accepting a delete is what takes the row out of the store; until then it stays in the list,
    // marked as deleted.
    if (row.status & rsDeletedRow) {
        removeRow(row);
        return;
    }
    row.status = rsUnchanged;
    row.originals.clear();
    ++m_version;
}

void RowStore::cancelRow(Row &row)
{
    if (row.removed || row.status == rsUnchanged)
        return;
    // Undoing an insert leaves nothing to go back to, so the row is dropped. Modified and deleted
    // rows get their snapshot back and become unchanged.
    if (row.status & rsNewRow) {
        removeRow(row);
        return;
    }
    if (!row.originals.isEmpty())
        row.values = row.originals;
    row.originals.clear();
    row.status = rsUnchanged;
    ++m_version;
}

void RowStore::acceptAll()
{
    // Works on a copy of the list, since acceptRow may erase from m_rows during the loop. The
    // copied pointers also keep the dropped rows alive until it ends.
    const std::vector<RowPtr> rows = m_rows;
    for (const RowPtr &r : rows)
        acceptRow(*r);
}

void RowStore::cancelAll()
{
    const std::vector<RowPtr> rows = m_rows;
    for (const RowPtr &r : rows)
        cancelRow(*r);
}

bool RowStore::hasPendingChanges() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const RowPtr &r) { return r->status != rsUnchanged; });
}

// ---- Recordset ----

Recordset::Recordset(const std::shared_ptr<RowStore> &store) : m_store(store) {}

RecordsetPtr Recordset::create(const QList<ColumnDef> &columns)
{
    return over(std::make_shared<RowStore>(columns));
}

RecordsetPtr Recordset::over(const std::shared_ptr<RowStore> &store)
{
    // The constructor is private, so make_shared cannot be used here. The seen version starts at
    // the largest quint64, so the sync inside moveFirst builds the list of rows for the first
    // time.
    RecordsetPtr rs(new Recordset(store));
    rs->moveFirst();
    return rs;
}

RecordsetPtr Recordset::clone() const { return over(m_store); }

int Recordset::requireField(QStringView name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError::client(DbError::ItemNotFound,
                              QStringLiteral("Item cannot be found in the collection corresponding to the "
                                             "requested name or ordinal."));
    return i;
}

// Decides whether a row belongs to the view. Deleted rows are hidden except under the pending
// changes filter, which has to show them. Text conditions are joined by AND, so the first that
// fails settles it.
bool Recordset::passes(const Row &row) const
{
    if (row.removed)
        return false;
    switch (m_filterKind) {
    case FilterKind::None:
        return !(row.status & rsDeletedRow);
    case FilterKind::PendingChanges:
        return row.status != rsUnchanged;
    case FilterKind::Predicate:
        return !(row.status & rsDeletedRow) && m_predicate(*this, row);
    case FilterKind::Text:
        break;
    }
    if (row.status & rsDeletedRow)
        return false;
    for (const Condition &c : m_conditions) {
        const DbValue &v = row.values[c.column];
        // Against NULL the two sides of the test must agree: "=" wants an empty value and "<>" a
        // filled one. With "=" and an empty value it is true != true, so the row goes on to the
        // next condition.
        if (c.value.isNull()) {
            if ((c.op == QLatin1String("=")) != v.isEmptyOrNull())
                return false;
            continue;
        }
        // As in SQL, an empty value matches no comparison with a real value, not even "<>".
        if (v.isEmptyOrNull())
            return false;
        int cmp = 0;
        try {
            if (v.kind() == DbValue::Kind::String && c.value.kind() == DbValue::Kind::String)
                cmp = QString::compare(v.toString(), c.value.toString(), Qt::CaseInsensitive);
            else
                cmp = v.compare(c.value);
        } catch (const DbConvertError &) {
            // Values that cannot be compared, such as a text against a number it does not convert
            // to, hide the row instead of failing the whole view.
            return false;
        }
        bool ok = false;
        if (c.op == QLatin1String("="))
            ok = cmp == 0;
        else if (c.op == QLatin1String("<>"))
            ok = cmp != 0;
        else if (c.op == QLatin1String("<"))
            ok = cmp < 0;
        else if (c.op == QLatin1String(">"))
            ok = cmp > 0;
        else if (c.op == QLatin1String("<="))
            ok = cmp <= 0;
        else
            ok = cmp >= 0;
        if (!ok)
            return false;
    }
    return true;
}

void Recordset::sync() const
{
    if (m_seenVersion != m_store->version())
        rebuild();
}

void Recordset::rebuild() const
{
    // Noted before the rows are tested, because a predicate receives this recordset and may call
    // methods that sync; with the old version still in place they would start another rebuild
    // inside this one.
    m_seenVersion = m_store->version();
    // An empty view does not count as standing at EOF. Its position stays 0, so when another
    // cursor adds a row this one lands on it.
    const bool atEof = !m_visible.empty() ? m_pos >= qsizetype(m_visible.size()) : false;
    m_visible.clear();
    // The current row is kept even when the filter would hide it, so an edit does not pull the row
    // from under the cursor.
    for (const RowPtr &r : m_store->rows())
        if (passes(*r) || (r == m_current && !r->removed))
            m_visible.push_back(r);
    if (!m_sort.isEmpty()) {
        // The first key that differs decides. The stable sort leaves rows with equal keys in store
        // order, so rebuilding does not shuffle them.
        std::stable_sort(m_visible.begin(), m_visible.end(), [this](const RowPtr &a, const RowPtr &b) {
            for (const SortKey &k : m_sort) {
                const DbValue &va = a->values[k.column];
                const DbValue &vb = b->values[k.column];
                int c = 0;
                if (m_textCompare && va.kind() == DbValue::Kind::String && vb.kind() == DbValue::Kind::String)
                    c = m_textCompare(va.toString(), vb.toString(), k.column);
                else {
                    try {
                        c = va.compare(vb);
                    } catch (const DbConvertError &) {
                        c = va.toString().compare(vb.toString());
                    }
                }
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // The cursor follows its row, not its position: after sorting or adding rows it stands on the
    // same row at its new index.
    if (m_current && !m_current->removed) {
        const auto it = std::find(m_visible.begin(), m_visible.end(), m_current);
        m_pos = it - m_visible.begin();
        return;
    }
    if (atEof)
        m_pos = qsizetype(m_visible.size());
    // When the current row was removed, the position is kept and the next row moves into it. With
    // five rows and the cursor at 2, the former fourth row becomes current; at 4, only four rows
    // remain and 4 means EOF.
    m_pos = std::clamp<qsizetype>(m_pos, m_visible.empty() ? 0 : -1, qsizetype(m_visible.size()));
    m_current = (m_pos >= 0 && m_pos < qsizetype(m_visible.size())) ? m_visible[m_pos] : RowPtr();
}

bool Recordset::bof() const
{
    sync();
    return m_visible.empty() || m_pos < 0;
}

bool Recordset::eof() const
{
    sync();
    return m_visible.empty() || m_pos >= qsizetype(m_visible.size());
}

int Recordset::recordCount() const
{
    sync();
    // Counts again with passes, so a deleted or filtered out row that merely stays under the
    // cursor is left out.
    return int(std::count_if(m_visible.begin(), m_visible.end(), [this](const RowPtr &r) { return passes(*r); }));
}

int Recordset::absolutePosition() const
{
    sync();
    if (m_pos < 0 || m_pos >= qsizetype(m_visible.size()))
        return 0;
    int n = 0;
    // The current row counts even when it no longer passes. With A, B, C and the cursor on a
    // deleted B, the position is 2, while recordCount also gives 2, for A and C.
    for (qsizetype i = 0; i <= m_pos; ++i)
        if (passes(*m_visible[i]) || i == m_pos)
            ++n;
    return n;
}

void Recordset::moveFirst()
{
    sync();
    // A row kept only because the cursor stands on it has to be let go first, or the rebuilt list
    // would show it again and it could become the first row.
    if (m_current && !passes(*m_current)) {
        m_current.reset();
        rebuild();
    }
    m_pos = 0;
    m_current = m_visible.empty() ? RowPtr() : m_visible.front();
}

void Recordset::moveLast()
{
    sync();
    if (m_current && !passes(*m_current)) {
        m_current.reset();
        rebuild();
    }
    m_pos = m_visible.empty() ? 0 : qsizetype(m_visible.size()) - 1;
    m_current = m_visible.empty() ? RowPtr() : m_visible.back();
}

void Recordset::moveNext() { move(1); }

void Recordset::movePrevious() { move(-1); }

void Recordset::move(int n, quint64 startBookmark)
{
    sync();
    qsizetype from = m_pos;
    if (startBookmark != 0) {
        const auto it = std::find_if(m_visible.begin(), m_visible.end(),
                                     [&](const RowPtr &r) { return r->id == startBookmark; });
        if (it == m_visible.end())
            throw DbError::client(DbError::InvalidArgument, QStringLiteral("Bookmark is invalid."));
        from = it - m_visible.begin();
    }
    qsizetype to = from + n;
    // A row that no longer belongs to the view (deleted, filtered out) is
    // dropped once the cursor leaves it.
    if (n != 0 && m_current && m_pos >= 0 && m_pos < qsizetype(m_visible.size()) && !passes(*m_current)) {
        m_visible.erase(m_visible.begin() + m_pos);
        // Erasing moves the later rows down by one. In A, B, C with B deleted and current at 1,
        // moving next aims at 2, which becomes 1, where C now is; moving back aims at 0 and needs
        // no change.
        if (to > m_pos)
            --to;
    }
    // Going too far stops at BOF (-1) or EOF (the number of rows) without an error. An empty view
    // uses position 0, where bof and eof are both true.
    m_pos = std::clamp<qsizetype>(to, -1, qsizetype(m_visible.size()));
    if (m_visible.empty())
        m_pos = 0;
    m_current = (m_pos >= 0 && m_pos < qsizetype(m_visible.size())) ? m_visible[m_pos] : RowPtr();
}

const Row &Recordset::current() const
{
    sync();
    if (!m_current || m_current->removed)
        noCurrentRecord();
    return *m_current;
}

Row &Recordset::currentMutable() { return const_cast<Row &>(current()); }

// For callers that can do without a row: gives null where current would raise.
const Row *Recordset::currentRow() const
{
    sync();
    return m_current && !m_current->removed ? m_current.get() : nullptr;
}

DbValue Recordset::value(int column) const
{
    const Row &r = current();
    if (column < 0 || column >= r.values.size())
        requireField(QString());
    return r.values[column];
}

DbValue Recordset::originalValue(int column) const
{
    const Row &r = current();
    if (column < 0 || column >= r.values.size())
        requireField(QString());
    return m_store->originalValue(r, column);
}

void Recordset::setValue(int column, const DbValue &value) { m_store->setValue(currentMutable(), column, value); }

int Recordset::status() const { return current().status; }

void Recordset::addNew()
{
    // Worked out before appendNew, which changes the version. A current row that no longer passes
    // must be dropped from the list, and only a rebuild does that.
    const bool shownAsStored = m_seenVersion == m_store->version() && m_filterKind == FilterKind::None
                               && m_sort.isEmpty() && (!m_current || m_current->removed || passes(*m_current));
    m_current = m_store->appendNew();
    if (!shownAsStored) {
        rebuild();
        return;
    }
    // Unfiltered and unsorted, the cursor shows the store's rows in order:
    // the new row goes last, without going over all the others.
    m_visible.push_back(m_current);
    m_pos = qsizetype(m_visible.size()) - 1;
    m_seenVersion = m_store->version();
}

void Recordset::deleteCurrent()
{
    // The reference stays good even when the store drops a new row, because m_current holds a
    // pointer to it until sync moves the cursor on.
    Row &r = currentMutable();
    m_store->deleteRow(r);
    sync();
}

void Recordset::updateBatch(bool currentOnly)
{
    if (!currentOnly) {
        m_store->acceptAll();
        sync();
        return;
    }
    Row &row = currentMutable();
    // A row kept (not a delete) that an unfiltered, unsorted cursor shows
    // stays where it is: the rows shown are the same.
    const bool sameRows = m_seenVersion == m_store->version() && m_filterKind == FilterKind::None
                          && m_sort.isEmpty() && !(row.status & rsDeletedRow);
    m_store->acceptRow(row);
    // Taking over the new version spares the rebuild that sync would otherwise do for a mere
    // change of status.
    if (sameRows)
        m_seenVersion = m_store->version();
    sync();
}

// Cancelling a new row at the end leaves the cursor at EOF: with two stored rows and the new one
// at 2, two rows remain and 2 is past the last.
void Recordset::cancelBatch(bool currentOnly)
{
    if (currentOnly)
        m_store->cancelRow(currentMutable());
    else
        m_store->cancelAll();
    sync();
}

quint64 Recordset::bookmark() const { return current().id; }

// When the row is not found the cursor stays where it was. A row that is kept but no longer passes
// counts as not found.
bool Recordset::gotoBookmark(quint64 bookmark)
{
    sync();
    for (qsizetype i = 0; i < qsizetype(m_visible.size()); ++i) {
        if (m_visible[i]->id == bookmark && passes(*m_visible[i])) {
            m_pos = i;
            m_current = m_visible[i];
            return true;
        }
    }
    return false;
}

void Recordset::clearFilter()
{
    m_filterKind = FilterKind::None;
    m_filterText.clear();
    m_conditions.clear();
    m_predicate = nullptr;
    // Letting go of the current row first keeps the rebuild from holding on to one the new filter
    // hides. The sort is left as it is.
    m_current.reset();
    rebuild();
    moveFirst();
}

void Recordset::setFilterPendingChanges()
{
    clearFilter();
    m_filterKind = FilterKind::PendingChanges;
    m_current.reset();
    rebuild();
    moveFirst();
}

// Parses into local variables and sets the members at the end, so a malformed filter raises and
// leaves the earlier filter and position untouched. In "NAME='O''Brien' AND AGE>=30" the first
// condition gets the text O'Brien and the second the number 30.
void Recordset::setFilterText(const QString &filter)
{
    if (filter.trimmed().isEmpty()) {
        clearFilter();
        return;
    }
    auto bad = [&]() {
        return DbError::client(DbError::InvalidArgument,
                               QStringLiteral("Filter cannot be opened: %1").arg(filter));
    };
    QList<Condition> conditions;
    qsizetype i = 0;
    const qsizetype n = filter.size();
    auto skipBlanks = [&] {
        while (i < n && filter[i].isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        QString name;
        // Brackets let a column name hold blanks or operator signs. Without them the name ends at
        // the first blank or operator, so "AGE>=30" needs no spaces.
        if (i < n && filter[i] == u'[') {
            const qsizetype end = filter.indexOf(u']', i);
            if (end < 0)
                throw bad();
            name = filter.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < n && !filter[i].isSpace() && filter[i] != u'=' && filter[i] != u'<' && filter[i] != u'>')
                name += filter[i++];
        }
        const int column = fieldIndex(name);
        if (column < 0)
            throw bad();
        skipBlanks();
        QString op;
        // Takes the whole run of operator signs, so "<=" is not read as "<", and a run outside the
        // list, such as "=<", raises.
        while (i < n && (filter[i] == u'=' || filter[i] == u'<' || filter[i] == u'>'))
            op += filter[i++];
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        if (!ops.contains(op))
            throw bad();
        skipBlanks();
        DbValue value;
        if (i < n && filter[i] == u'\'') {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    throw bad();
                if (filter[i] == u'\'') {
                    if (i + 1 < n && filter[i + 1] == u'\'') {
                        text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += filter[i++];
            }
            value = DbValue(text);
        } else {
            QString word;
            // An unquoted value runs up to the next blank, so a blank must stand before AND.
            while (i < n && !filter[i].isSpace())
                word += filter[i++];
            if (word.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                value = DbValue::null();
            else if (auto d = Decimal::parse(word))
                value = DbValue(*d);
            else
                throw bad();
        }
        // NULL has no order, so only equality and inequality are allowed with it; passes relies on
        // this.
        if (value.isNull() && op != QLatin1String("=") && op != QLatin1String("<>"))
            throw bad();
        conditions.append({column, op, value});
        skipBlanks();
        if (i >= n)
            break;
        if (filter.mid(i, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) != 0)
            throw bad();
        i += 3;
    }
    m_filterKind = FilterKind::Text;
    m_filterText = filter;
    m_conditions = conditions;
    m_predicate = nullptr;
    m_current.reset();
    rebuild();
    moveFirst();
}

void Recordset::setFilterPredicate(const RowPredicate &predicate)
{
    m_filterKind = predicate ? FilterKind::Predicate : FilterKind::None;
    m_filterText.clear();
    m_conditions.clear();
    m_predicate = predicate;
    m_current.reset();
    rebuild();
    moveFirst();
}

// Goes through the setters, so the cursor ends on the first row, and a text filter is parsed again
// against the present columns.
void Recordset::restoreFilter(const FilterState &state)
{
    switch (state.kind) {
    case FilterKind::None: clearFilter(); break;
    case FilterKind::PendingChanges: setFilterPendingChanges(); break;
    case FilterKind::Text: setFilterText(state.text); break;
    case FilterKind::Predicate: setFilterPredicate(state.predicate); break;
    }
}

void Recordset::setSort(const QList<SortKey> &keys, const TextCompare &textCompare)
{
    m_sort = keys;
    m_textCompare = textCompare;
    // The current row is not reset, so the cursor stays on it at its new place.
    rebuild();
}

std::vector<RowPtr> Recordset::visibleRows() const
{
    sync();
    std::vector<RowPtr> out;
    out.reserve(m_visible.size());
    for (const RowPtr &r : m_visible)
        if (passes(*r))
            out.push_back(r);
    return out;
}

QList<DbValue> Recordset::getRows(int column)
{
    QList<DbValue> out;
    if (column < 0 || column >= columnCount())
        requireField(QString());
    while (!eof()) {
        // Skips a kept row that no longer passes, and the empty spot when starting from BOF, where
        // moveNext then leads to the first row.
        if (m_current && passes(*m_current))
            out.append(m_current->values[column]);
        moveNext();
    }
    return out;
}

} // namespace platform::db
