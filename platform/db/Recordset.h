#pragma once
// The in-memory row store that every result is read into, and the cursor
// views over it. A RowStore holds the column definitions and the rows, each
// with its current values, its values before pending changes and its status
// (new, modified, deleted). A Recordset is one cursor over a store, with its
// own position, filter and sort; clone() gives another cursor over the same
// rows. Columns of type Detail hold, per row, a recordset of detail rows.
// Main thread only.
#include "DbValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::db {

// Column attribute bits, as the provider reports them.
enum ColumnAttribute : int {
    caUpdatable = 0x4,
    caUnknownUpdatable = 0x8,
    caFixed = 0x10,
    caIsNullable = 0x20,
    caMayBeNull = 0x40,
    caLong = 0x80,
    caKeyColumn = 0x8000
};

struct ColumnDef
{
    QString name;
    DbType type = DbType::Unknown;
    int size = 0;      // characters for texts, bytes for binaries
    int precision = 0; // digits of decimals
    int scale = 0;     // decimals of decimals
    int attributes = caUpdatable | caIsNullable | caMayBeNull;
    QString declaredType; // as the database declares it ("varchar(30)")
    QString baseTable;    // table the column comes from, empty for computed columns
    QString baseColumn;
    bool optimize = false;            // a client-side index was asked for
    // The database compares and sorts the column's texts without regard to
    // case and accents (its collation): client-side searches in its order
    // must compare the same way.
    bool foldedCollation = false;
    bool autoIncrement = false;       // the database numbers the column's values itself
    QList<ColumnDef> detailColumns;   // Detail columns: the detail rows' columns

    bool isWritable() const { return attributes & (caUpdatable | caUnknownUpdatable); }
    bool acceptsNull() const { return attributes & caIsNullable; }
};

enum RowStatus : int { rsUnchanged = 0, rsNewRow = 1, rsModifiedRow = 2, rsDeletedRow = 4 };

struct Row
{
    quint64 id = 0; // bookmark: stable for the row's life, never reused in its store
    int status = rsUnchanged;
    bool removed = false; // dropped from its store (cancelled insert, applied delete)
    QList<DbValue> values;
    QList<DbValue> originals; // stored values before the pending change; empty when none
};
using RowPtr = std::shared_ptr<Row>;

class RowStore
{
public:
    explicit RowStore(const QList<ColumnDef> &columns = {});

    const QList<ColumnDef> &columns() const { return m_columns; }
    // A client-side index was asked for on the column.
    void setOptimized(int column) { m_columns[column].optimize = true; }
    // Position of a column, its name compared without regard to letter case; -1 when missing.
    int columnIndex(QStringView name) const;
    // Adds a column to a store without rows (building results and unconnected recordsets).
    void addColumn(const ColumnDef &column);

    const std::vector<RowPtr> &rows() const { return m_rows; }
    // A fetched row (no pending change).
    RowPtr appendFetched(const QList<DbValue> &values);
    // A pending new row, all values empty (detail columns get an empty recordset).
    RowPtr appendNew();

    DbValue originalValue(const Row &row, int column) const;
    void setValue(Row &row, int column, const DbValue &value);
    void deleteRow(Row &row);
    // Pending change becomes the stored state.
    void acceptRow(Row &row);
    // Pending change is undone.
    void cancelRow(Row &row);
    void acceptAll();
    void cancelAll();
    bool hasPendingChanges() const;

    // Changes whenever rows are added, removed or change status.
    quint64 version() const { return m_version; }

private:
    void removeRow(Row &row);
    DbValue emptyValueFor(int column) const;

    QList<ColumnDef> m_columns;
    mutable QHash<QString, int> m_columnByName; // upper-cased name to first position; built on demand
    std::vector<RowPtr> m_rows;
    quint64 m_nextId = 1;
    quint64 m_version = 0;
};

class Recordset : public std::enable_shared_from_this<Recordset>
{
public:
    enum class FilterKind { None, PendingChanges, Text, Predicate };
    struct SortKey
    {
        int column = 0;
        bool descending = false;
    };
    // Orders two texts of one column; ordinal when not given.
    using TextCompare = std::function<int(const QString &, const QString &, int column)>;
    using RowPredicate = std::function<bool(const Recordset &, const Row &)>;

    // An unconnected, empty recordset with these columns.
    static RecordsetPtr create(const QList<ColumnDef> &columns);
    static RecordsetPtr over(const std::shared_ptr<RowStore> &store);
    // Another cursor over the same rows, unfiltered, on the first row.
    RecordsetPtr clone() const;

    const std::shared_ptr<RowStore> &store() const { return m_store; }
    const QList<ColumnDef> &columns() const { return m_store->columns(); }
    int columnCount() const { return int(m_store->columns().size()); }
    // Position by name, letters compared without regard to case; -1 when missing.
    int fieldIndex(QStringView name) const { return m_store->columnIndex(name); }
    // As fieldIndex, raising the missing-item error.
    int requireField(QStringView name) const;

    bool bof() const;
    bool eof() const;
    bool isEmpty() const { return bof() && eof(); }
    int recordCount() const;
    // 1 for the first visible row; 0 before the first or after the last.
    int absolutePosition() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves by n rows from the current row (or from the row of a bookmark when given).
    void move(int n, quint64 startBookmark = 0);

    DbValue value(int column) const;
    DbValue value(QStringView name) const { return value(requireField(name)); }
    DbValue originalValue(int column) const;
    DbValue originalValue(QStringView name) const { return originalValue(requireField(name)); }
    void setValue(int column, const DbValue &value);
    void setValue(QStringView name, const DbValue &value) { setValue(requireField(name), value); }
    int status() const;
    const Row *currentRow() const;

    void addNew();
    // Marks the current row deleted (a new row is dropped); the cursor stays
    // on it until it moves.
    void deleteCurrent();
    // Pending changes of the current row, or of all rows, become stored.
    void updateBatch(bool currentOnly);
    // Pending changes of the current row, or of all rows, are undone.
    void cancelBatch(bool currentOnly);

    quint64 bookmark() const;
    // False when the row is gone or hidden by the filter.
    bool gotoBookmark(quint64 bookmark);

    FilterKind filterKind() const { return m_filterKind; }
    QString filterText() const { return m_filterText; }
    void clearFilter();
    void setFilterPendingChanges();
    // "COLUMN op value [AND ...]" with op one of = <> < > <= >=, value a
    // number, a quoted text ('' for a quote) or NULL; texts compare without
    // regard to letter case. Raises on any other text.
    void setFilterText(const QString &filter);
    void setFilterPredicate(const RowPredicate &predicate);
    struct FilterState
    {
        FilterKind kind = FilterKind::None;
        QString text;
        RowPredicate predicate;
    };
    FilterState filterState() const { return {m_filterKind, m_filterText, m_predicate}; }
    void restoreFilter(const FilterState &state);

    void setSort(const QList<SortKey> &keys, const TextCompare &textCompare = {});
    QList<SortKey> sortKeys() const { return m_sort; }

    // The rows the cursor shows (filter and sort applied), in order.
    std::vector<RowPtr> visibleRows() const;

    // The values of one column from the current row to the last; leaves the cursor at EOF.
    QList<DbValue> getRows(int column);

private:
    explicit Recordset(const std::shared_ptr<RowStore> &store);
    void sync() const;
    void rebuild() const;
    bool passes(const Row &row) const;
    const Row &current() const;
    Row &currentMutable();

    struct Condition
    {
        int column;
        QString op;
        DbValue value;
    };

    std::shared_ptr<RowStore> m_store;
    mutable std::vector<RowPtr> m_visible;
    mutable quint64 m_seenVersion = ~quint64(0);
    mutable RowPtr m_current; // kept visible while the cursor stands on it
    mutable qsizetype m_pos = 0; // -1 BOF, size() EOF
    FilterKind m_filterKind = FilterKind::None;
    QString m_filterText;
    QList<Condition> m_conditions;
    RowPredicate m_predicate;
    QList<SortKey> m_sort;
    TextCompare m_textCompare;
};

} // namespace platform::db
