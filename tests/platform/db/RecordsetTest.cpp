/*
 * Exercises Recordset, a cursor over a RowStore that keeps rows in memory with their original
 * values and pending changes. The tests edit, delete, sort and filter through the cursor and then
 * read back what it shows, with no database involved. Several cursors can stand over one store:
 * edits made through one are seen by the others, while the position belongs to the cursor. Changes
 * stay pending until updateBatch accepts them or cancelBatch undoes them, and some tests depend on
 * that order of calls.
 */
#include "DbTestSupport.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::db;

namespace {

// The name is read as Latin-1, so a non-ASCII name given as UTF-8 bytes comes out garbled and has
// to be set afterwards.
ColumnDef col(const char *name, DbType type)
{
    ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    return c;
}

// ID, NAME: (1, uno), (2, dos), (3, tres), all fetched.
RecordsetPtr threeRows()
{
    auto store = std::make_shared<RowStore>(QList<ColumnDef>{col("ID", DbType::Int32), col("NAME", DbType::String)});
    store->appendFetched({DbValue(1), DbValue(QStringLiteral("uno"))});
    store->appendFetched({DbValue(2), DbValue(QStringLiteral("dos"))});
    store->appendFetched({DbValue(3), DbValue(QStringLiteral("tres"))});
    return Recordset::over(store);
}

// Leaves the cursor at EOF, so a caller that needs a current row must move again afterwards.
QList<int> ids(const RecordsetPtr &rs)
{
    QList<int> out;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        out << rs->value(0).toInt32();
    return out;
}

} // namespace

TEST(Recordset, NavigatesWithBofAndEof)
{
    RecordsetPtr rs = threeRows();
    EXPECT_FALSE(rs->bof());
    // Positions count from 1, and a cursor opened over rows starts on the first.
    EXPECT_EQ(rs->absolutePosition(), 1);
    rs->moveLast();
    EXPECT_EQ(rs->value(u"id").toInt32(), 3); // names without regard to case
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->bof());
    EXPECT_THROW(rs->value(0), DbError);
    // EOF counts as the place after the last row: from 4, two steps back land on row 2.
    rs->move(-2);
    EXPECT_EQ(rs->value(0).toInt32(), 2);
    // Moving past the start stops at BOF and does not throw.
    rs->move(-5);
    EXPECT_TRUE(rs->bof());

    RecordsetPtr empty = Recordset::create({col("ID", DbType::Int32)});
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(empty->recordCount(), 0);
    // EXPECT_THROW would prove the exception's type alone; catching it lets the native error code
    // be checked as well.
    try {
        empty->value(0);
        FAIL() << "no current record";
    } catch (const DbError &e) {
        EXPECT_EQ(e.nativeError(), DbError::NoCurrentRecord);
    }
    EXPECT_THROW(rs->value(u"MISSING"), DbError);
}

TEST(Recordset, KeepsOriginalValuesAndRowStatus)
{
    RecordsetPtr rs = threeRows();
    rs->moveFirst();
    rs->setValue(u"NAME", DbValue(QStringLiteral("UNO")));
    EXPECT_EQ(rs->status(), rsModifiedRow);
    EXPECT_EQ(rs->originalValue(u"NAME"), DbValue(QStringLiteral("uno")));
    rs->setValue(u"NAME", DbValue(QStringLiteral("otro")));
    EXPECT_EQ(rs->originalValue(u"NAME"), DbValue(QStringLiteral("uno"))); // first value kept

    rs->addNew();
    EXPECT_EQ(rs->status(), rsNewRow);
    EXPECT_TRUE(rs->value(0).isEmpty());
    EXPECT_TRUE(rs->originalValue(0).isEmpty());
    rs->setValue(0, DbValue(4));
    // Writing to a row that was just added leaves it new; it does not turn into a modified row.
    EXPECT_EQ(rs->status(), rsNewRow);
    EXPECT_EQ(rs->recordCount(), 4);

    // The argument true confines the call to the current row. Row 1 keeps its pending edit, which
    // is why cancelBatch further down can still bring back "uno".
    rs->updateBatch(true);
    EXPECT_EQ(rs->status(), rsUnchanged);
    // Accepting makes the current value the new original, so 4 replaces the unassigned value seen
    // before.
    EXPECT_EQ(rs->originalValue(0), DbValue(4));

    rs->moveFirst();
    rs->cancelBatch(true);
    EXPECT_EQ(rs->value(u"NAME"), DbValue(QStringLiteral("uno")));
    EXPECT_EQ(rs->status(), rsUnchanged);
}

TEST(Recordset, DeletedRowStaysCurrentUntilTheCursorMoves)
{
    RecordsetPtr rs = threeRows();
    rs->moveFirst();
    rs->deleteCurrent();
    EXPECT_EQ(rs->status(), rsDeletedRow);
    // A deleted row can still be asked for its status, but it refuses writes.
    EXPECT_THROW(rs->setValue(0, DbValue(9)), DbError);
    rs->moveNext();
    EXPECT_EQ(rs->value(0).toInt32(), 2);
    EXPECT_EQ(ids(rs), (QList<int>{2, 3}));
    EXPECT_EQ(rs->recordCount(), 2);

    // Deleting every row one after the other walks to EOF.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        rs->deleteCurrent();
    EXPECT_EQ(rs->recordCount(), 0);

    // Rows whose deletion is pending are hidden from a plain walk, yet this filter brings them
    // back with their values readable.
    rs->setFilterPendingChanges();
    EXPECT_EQ(ids(rs), (QList<int>{1, 2, 3}));
    // With false the whole batch is undone, so all three deletions are reverted in one call.
    rs->cancelBatch(false);
    rs->clearFilter();
    EXPECT_EQ(ids(rs), (QList<int>{1, 2, 3}));

    // A new row that is deleted is gone, not pending.
    rs->addNew();
    rs->deleteCurrent();
    rs->setFilterPendingChanges();
    // Nothing else is pending after the cancelBatch above, so a count of 0 shows that the added
    // and deleted row left no trace.
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST(Recordset, TextFilters)
{
    // Column names and compared texts ignore case, conditions join with AND, and a doubled quote
    // stands for one quote inside a text.
    struct Case
    {
        const char *filter;
        QList<int> ids;
    } cases[] = {
        {"ID = 2", {2}},
        {"id >= 2", {2, 3}},
        {"NAME = 'DOS'", {2}},
        {"ID <> 2 AND NAME <> 'tres'", {1}},
        {"NAME = NULL", {}},
        {"[NAME] = 'o''brien'", {}},
    };
    for (const Case &c : cases) {
        RecordsetPtr rs = threeRows();
        rs->setFilterText(QString::fromLatin1(c.filter));
        EXPECT_EQ(ids(rs), c.ids) << c.filter;
    }
    RecordsetPtr rs = threeRows();
    // In order: no operator, an unknown column, an unclosed text, an unknown operator, OR, and an
    // order comparison with NULL. Each must throw instead of filtering on a guess.
    for (const char *bad : {"ID", "NOPE = 1", "ID = 'x", "ID ~ 1", "ID = 1 OR ID = 2", "ID > NULL"})
        EXPECT_THROW(rs->setFilterText(QString::fromLatin1(bad)), DbError) << bad;
    rs->setFilterText(QString());
    EXPECT_EQ(rs->recordCount(), 3);
}

TEST(Recordset, ClonesShareRowsSortsAndBookmarks)
{
    RecordsetPtr rs = threeRows();
    RecordsetPtr other = rs->clone();
    other->moveLast();
    other->setValue(1, DbValue(QStringLiteral("TRES")));
    other->addNew();
    other->setValue(0, DbValue(0));
    // The row was added through the clone, but this cursor reaches it as its own last row, with ID
    // 0.
    rs->moveLast();
    EXPECT_EQ(rs->value(0).toInt32(), 0);
    EXPECT_EQ(rs->recordCount(), 4);
    rs->movePrevious();
    EXPECT_EQ(rs->value(1), DbValue(QStringLiteral("TRES")));

    // The mark is taken on the row with ID 3 and names the row, not its position, so it still
    // finds that row after sorting moves it.
    const quint64 mark = rs->bookmark();
    // The second member of a sort key asks for descending order: false gives 0, 1, 2, 3.
    rs->setSort({{0, false}});
    EXPECT_EQ(ids(rs), (QList<int>{0, 1, 2, 3}));
    rs->setSort({{1, true}});
    EXPECT_EQ(ids(rs), (QList<int>{1, 2, 3, 0})); // ordinal: "uno" > "dos" > "TRES" > unassigned
    ASSERT_TRUE(rs->gotoBookmark(mark));
    EXPECT_EQ(rs->value(0).toInt32(), 3);
    rs->setFilterText(QStringLiteral("ID < 3"));
    // The filter hides ID 3, so the jump reports failure although the row is still in the store.
    EXPECT_FALSE(rs->gotoBookmark(mark));
}

TEST(Recordset, DetailColumnsHoldOneRecordsetPerRow)
{
    ColumnDef detail = col("LINES", DbType::Detail);
    detail.detailColumns = {col("ITEM", DbType::String)};
    RecordsetPtr rs = Recordset::create({col("ID", DbType::Int32), detail});
    rs->addNew();
    rs->addNew();
    rs->moveFirst();
    RecordsetPtr first = rs->value(1).toRecordset();
    ASSERT_TRUE(first);
    // The row goes into the first detail alone; the second must stay empty, which would fail if
    // both rows shared one nested recordset.
    first->addNew();
    first->setValue(0, DbValue(QStringLiteral("a")));
    rs->moveNext();
    RecordsetPtr second = rs->value(1).toRecordset();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->recordCount(), 0);
    EXPECT_EQ(first->recordCount(), 1);
    // 136 is adChapter, ADO's type code for a nested recordset.
    EXPECT_EQ(adoTypeCode(rs->columns()[1].type), 136);
}

TEST(Recordset, GetRowsReadsToTheEnd)
{
    RecordsetPtr rs = threeRows();
    rs->moveNext();
    // Reading starts at the current row, here the second, so "uno" is left out; the argument picks
    // the column.
    const QList<DbValue> values = rs->getRows(1);
    EXPECT_EQ(values, (QList<DbValue>{DbValue(QStringLiteral("dos")), DbValue(QStringLiteral("tres"))}));
    EXPECT_TRUE(rs->eof());
}

// Appending and accepting rows through one cursor leave it showing the rows,
// and standing where, a cursor just opened over the same store would.
TEST(Recordset, AppendsAndAcceptsKeepTheCursorConsistent)
{
    RecordsetPtr rs = threeRows();
    int next = 10;
    // Every call uses up a number, so the IDs run from 10 to 15 in step order and the final list
    // can be traced back to the steps.
    auto append = [&](bool accept) {
        rs->addNew();
        rs->setValue(0, DbValue(next++));
        if (accept)
            rs->updateBatch(true);
    };
    struct Step
    {
        const char *name;
        std::function<void()> run;
    } steps[] = {
        {"append and accept", [&] { append(true); }},
        {"append twice, pending", [&] { append(false); append(false); }},
        {"accept the last", [&] { rs->updateBatch(true); }},
        {"append after a delete", [&] { rs->moveFirst(); rs->deleteCurrent(); append(false); }},
        {"accept after the delete", [&] { rs->updateBatch(true); }},
        {"delete and accept it", [&] { rs->deleteCurrent(); rs->updateBatch(true); }},
        {"append while sorted", [&] { rs->setSort({{0, true}}); append(true); }},
        {"append while filtered", [&] { rs->setSort({}); rs->setFilterText(QStringLiteral("ID > 2")); append(true); }},
    };
    for (const Step &s : steps) {
        s.run();
        // A new cursor with the same filter and sort works out its rows from scratch, which makes
        // it the reference for the list that rs keeps up to date step by step.
        RecordsetPtr fresh = Recordset::over(rs->store());
        fresh->restoreFilter(rs->filterState());
        fresh->setSort(rs->sortKeys());
        QList<int> shown, expected;
        // Reading visibleRows leaves the cursor in place; ids would move it to EOF and spoil the
        // position checks below.
        for (const RowPtr &r : rs->visibleRows())
            shown << r->values[0].toInt32();
        for (const RowPtr &r : fresh->visibleRows())
            expected << r->values[0].toInt32();
        EXPECT_EQ(shown, expected) << s.name;
        EXPECT_EQ(rs->recordCount(), fresh->recordCount()) << s.name;
        if (rs->eof())
            continue; // the accepted delete took the cursor's row away
        ASSERT_TRUE(fresh->gotoBookmark(rs->bookmark())) << s.name;
        EXPECT_EQ(rs->absolutePosition(), fresh->absolutePosition()) << s.name;
        EXPECT_EQ(rs->value(0), fresh->value(0)) << s.name;
    }
    // ID 1 was deleted, 2 is hidden by the filter, and 13 was added after the first delete and
    // then removed by the accepted one.
    EXPECT_EQ(ids(rs), (QList<int>{3, 10, 11, 12, 14, 15}));
}

// Columns are found by name with ASCII letters in either case, the first of
// equal names winning, whether a result has few columns or many.
TEST(Recordset, ColumnsByNameInFewAndManyColumns)
{
    // The first four columns stay the same, so both widths must give the same answers for them.
    for (int padding : {0, 40}) {
        QList<ColumnDef> columns;
        for (const char *name : {"Año", "AÑO", "id", "ID"})
            columns << col(name, DbType::String);
        for (int i = 0; i < padding; ++i)
            columns << col(QStringLiteral("C%1").arg(i).toLatin1().constData(), DbType::Int32);
        // These two names are set again because col would read each UTF-8 byte of the ñ as a
        // separate Latin-1 character.
        columns.first().name = QStringLiteral("Año");
        columns[1].name = QStringLiteral("AÑO");
        RowStore store(columns);
        SCOPED_TRACE(padding);
        // Only ASCII letters fold: a matches A, but Ñ does not match ñ, so the first column is
        // passed over.
        EXPECT_EQ(store.columnIndex(u"aÑo"), 1);
        EXPECT_EQ(store.columnIndex(u"AñO"), 0);
        EXPECT_EQ(store.columnIndex(u"Id"), 2);
        EXPECT_EQ(store.columnIndex(u"I"), -1);
        // With 40 extra columns this looks for c39 and expects index 4 + 39 = 43. With none it
        // looks for c-1, which does not exist.
        EXPECT_EQ(store.columnIndex(QStringLiteral("c%1").arg(padding - 1)), padding ? 4 + padding - 1 : -1);
    }
}
