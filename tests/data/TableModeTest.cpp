/*
 * Checks table mode, where a table is opened by name with an index, ranges and filters instead of
 * a written query. One group compares the SQL text the table builds, over a backend that records
 * commands and over SQLite. The others run on real SQLite files and follow the cursor through
 * locates, local filters, edits, transactions and master-detail links. Where the cursor stands is
 * read from the key of the current row. Cursor type matters throughout: static and keyset cursors
 * search the rows they hold, while the dynamic one re-opens the table on the key.
 */
#include "DataTestSupport.h"
#include "data/ErpSchema.h"
#include "platform/db/TextFold.h"

#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

using namespace platform::db;
using datatest::RecordingBackend;

namespace {

// Columns of a small ERP-like table: what every SELECT of the recording backend returns.
RecordsetPtr clientesColumns()
{
    // Same columns and declared types as the CREATE TABLE in the fixture's SQLite branch. Both
    // dialects share their expectations, so the two lists must stay equal.
    QList<ColumnDef> cols;
    // The first pair spells out its type because a nested braced list gives the compiler nothing
    // to deduce from. The others follow it.
    for (const auto &[name, type] : {std::pair<const char *, const char *>{"ID_GVA14", "int"}, {"COD_CLIENT", "varchar(6)"},
                                     {"RAZON_SOCI", "varchar(60)"}, {"FECHA_ALTA", "datetime"}, {"HABILITADO", "bit"}}) {
        ColumnDef c;
        c.name = QString::fromLatin1(name);
        applyDeclaredType(c, QString::fromLatin1(type));
        cols << c;
    }
    // No row is added. The command tests need the columns and their types, not data.
    return Recordset::create(cols);
}

// The name labels the test instance and the flag chooses the backend in SetUp.
struct Dialect
{
    const char *name;
    bool sqlite;
};
// googletest finds this by argument lookup when it prints a parameter. Without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Dialect &d, std::ostream *os) { *os << d.name; }

// A table over the recording backend (SQL Server) or an empty SQLite file.
class TableCommand : public ::testing::TestWithParam<Dialect>
{
protected:
    // Prepares the chosen backend, then opens the connection and points the table at it by name.
    // The table itself stays closed, so each test sets index, cursor and fields first.
    void SetUp() override
    {
        if (GetParam().sqlite) {
            file = dir.file(QStringLiteral("t.db"));
            datatest::runOnFile(file, {QStringLiteral("CREATE TABLE gva14 (ID_GVA14 int PRIMARY KEY, COD_CLIENT varchar(6), "
                                                      "RAZON_SOCI varchar(60), FECHA_ALTA datetime, HABILITADO bit)")});
            conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        } else {
            // The recording backend has to be in place before the connection opens with its
            // provider name.
            RecordingBackend::install();
            // A count query gets 0 and any other command gets the empty column set. The prefix
            // test is case-sensitive, so it depends on the exact spelling of the count command.
            RecordingBackend::script() = [](const QString &sql, const QList<DbValue> &) -> RecordsetPtr {
                if (sql.startsWith(QLatin1String("Select count(*)")))
                    return datatest::singleValue(DbValue(0));
                return clientesColumns();
            };
            conn.SetConnectionString(QStringLiteral("Provider=Recording"));
        }
        conn.SetDatabaseName(QStringLiteral("TM"));
        conn.Open();
        table.SetdatabaseName(QStringLiteral("TM"));
        table.SetTableName(QStringLiteral("gva14"));
    }
    // Runs for both dialects, including SQLite, where nothing was installed. The table and the
    // connection are destroyed after it.
    void TearDown() override { RecordingBackend::uninstall(); }

    // Gives the date literal the dialect is expected to produce, such as '2024-03-05 00:00:00' for
    // SQLite. The SQL Server branch is fixed text for that one day and does not read the argument,
    // so callers pass 2024-03-05.
    QString date(const char *iso) const
    {
        return GetParam().sqlite ? QStringLiteral("'") + QString::fromLatin1(iso) + QStringLiteral(" 00:00:00'")
                                 : QStringLiteral("'05/03/2024'");
    }

    testsupport::TempDir dir;
    QString file;
    TCB4DataBaseMV conn;
    // Declared after the connection, so it is destroyed first, while the connection still exists.
    TCB4TableMV table;
};

} // namespace

TEST_P(TableCommand, IndexRangeAndFilterMakeTheCommand)
{
    // The index name becomes the ORDER BY. The expected texts are compared whole, so the two
    // blanks before FROM and the one before a closing parenthesis count.
    table.SetIndexName(QStringLiteral("COD_CLIENT"));
    table.Open();
    EXPECT_EQ(table.CommandText(), QStringLiteral("SELECT *  FROM gva14 ORDER BY COD_CLIENT"));

    // The quote inside A'1 must come out doubled, and the bounds are inclusive on both sides.
    table.SetRange({DbValue(QStringLiteral("A'1"))}, {DbValue(QStringLiteral("B"))});
    EXPECT_EQ(table.CommandText(),
              QStringLiteral("SELECT *  FROM gva14 WHERE (COD_CLIENT >= 'A''1' AND COD_CLIENT <= 'B' ) ORDER BY COD_CLIENT"));

    // The dotted words are translated outside quotes only: 'S.A.I.C.F.' contains .F. and must
    // survive. Range and filter each get their own parentheses, so the OR inside the filter cannot
    // let rows out of the range.
    table.SetFilterTable(QStringLiteral("HABILITADO = .T. .AND. RAZON_SOCI <> 'S.A.I.C.F.' .OR. HABILITADO = .F."));
    table.SetFilteredTable(true);
    EXPECT_EQ(table.CommandText(),
              QStringLiteral("SELECT *  FROM gva14 WHERE (COD_CLIENT >= 'A''1' AND COD_CLIENT <= 'B' ) AND "
                             "(HABILITADO = 1 AND RAZON_SOCI <> 'S.A.I.C.F.' OR HABILITADO = 0) ORDER BY COD_CLIENT"));

    // Two fields but one starting value: only FECHA_ALTA gets a condition, while both fields go
    // into the ORDER BY. The empty list means no upper bound. The call replaces the earlier range,
    // filter and index order.
    table.SetFilter(QStringLiteral("FECHA_ALTA;COD_CLIENT"), {DbValue::fromDate(QDate(2024, 3, 5))}, {},
                    QStringLiteral("HABILITADO = 1"));
    EXPECT_EQ(table.CommandText(), QStringLiteral("SELECT *  FROM gva14 WHERE (FECHA_ALTA >= %1 ) AND (HABILITADO = 1) "
                                                  "ORDER BY FECHA_ALTA,COD_CLIENT")
                                       .arg(date("2024-03-05")));

    // Drops the conditions but keeps the order set by the last SetFilter, not the index chosen at
    // the start.
    table.CancelFilter();
    EXPECT_EQ(table.CommandText(), QStringLiteral("SELECT *  FROM gva14 ORDER BY FECHA_ALTA,COD_CLIENT"));
}

TEST_P(TableCommand, StaticSelectListNamesTheKeyOnce)
{
    // The field list does not name the key, so the table puts it in front, built from ID_ and the
    // table name exactly as it was typed: ID_gva14.
    table.CursorType = ctStatic;
    table.AddField(QStringLiteral("COD_CLIENT"), ftString, 6);
    table.AddField(QStringLiteral("RAZON_SOCI"), ftString, 60);
    EXPECT_EQ(table.BuildSelectList(), QStringLiteral("SELECT [ID_gva14], [COD_CLIENT], [RAZON_SOCI]"));
    table.Close();
    table.ClearFields();
    // Now the list names the key in other letter case. The comparison must ignore case, or the
    // select would hold both ID_gva14 and ID_GVA14.
    table.AddField(QStringLiteral("ID_GVA14"), ftInteger);
    table.AddField(QStringLiteral("COD_CLIENT"), ftString, 6);
    table.AddField(QStringLiteral("RAZON_SOCI"), ftString, 60);
    EXPECT_EQ(table.BuildSelectList(), QStringLiteral("SELECT [ID_GVA14], [COD_CLIENT], [RAZON_SOCI]"));
}

INSTANTIATE_TEST_SUITE_P(Dialects, TableCommand, ::testing::Values(Dialect{"SqlServer", false}, Dialect{"Sqlite", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TableMode, OrderByIsKeptOrReplaced)
{
    // One command, the wanted order fields, and the text expected back.
    struct Case
    {
        const char *command;
        QStringList fields;
        const char *expected;
    };
    // An order that already names the same fields is kept as written, even with a blank after the
    // comma. One that differs is cut off and replaced: "ORDER BY A" with A and B wanted gives
    // "ORDER BY A,B", with two blanks before it because the one ahead of the old clause stays. The
    // clause is recognised in lower case too, and an empty field list leaves the command alone.
    const QList<Case> cases = {
        {"SELECT * FROM T", {QStringLiteral("A")}, "SELECT * FROM T ORDER BY A"},
        {"SELECT * FROM T ORDER BY A, B", {QStringLiteral("A"), QStringLiteral("B")}, "SELECT * FROM T ORDER BY A, B"},
        {"SELECT * FROM T ORDER BY A", {QStringLiteral("A"), QStringLiteral("B")}, "SELECT * FROM T  ORDER BY A,B"},
        {"SELECT * FROM T order by b", {QStringLiteral("A")}, "SELECT * FROM T  ORDER BY A"},
        {"SELECT * FROM T", {}, "SELECT * FROM T"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCustomADODataSetMV_SQL::ApplyOrderBy(c.fields, QString::fromLatin1(c.command)),
                  QString::fromLatin1(c.expected))
            << c.command;
}

TEST(TableMode, OlderFilterSyntaxOutsideQuotesOnly)
{
    // In .t..and. two words stand back to back, each with its own dots, and both must be read.
    // Blanks are added around AND and OR because the input has none, and the quoted X.AND.Y is
    // left as it is.
    EXPECT_EQ(TCustomADODataSetMV_SQL::NormalizeFilterText(QStringLiteral("A=.t..and.B='X.AND.Y'.or.C=.F.")),
              QStringLiteral("A=1 AND B='X.AND.Y' OR C=0"));
}

namespace {

// Customers on a SQLite file: codes with repeats, for the locate families.
class TableLocate : public ::testing::Test
{
protected:
    // Fills the file before connecting, then gives the table its name and index but leaves it
    // closed, because the tests choose the cursor type before Open.
    void SetUp() override
    {
        file = dir.file(QStringLiteral("t.db"));
        QStringList sql = {QStringLiteral("CREATE TABLE GVA14 (ID_GVA14 int PRIMARY KEY, COD_CLIENT varchar(6), "
                                          "RAZON_SOCI varchar(60))")};
        // C20 appears twice, so a locate can land on the wrong one of two equal keys. By code the
        // rows run in the order of their ids, while by RAZON_SOCI they run 2, 3, 5, 4, 1, so the
        // two orders cannot be confused.
        const QList<std::tuple<int, const char *, const char *>> rows = {
            {1, "C10", "Zeta"}, {2, "C20", "Alfa"}, {3, "C20", "Beta"}, {4, "C40", "Gamma"}, {5, "D50", "Delta"}};
        for (const auto &[id, code, name] : rows)
            sql << QStringLiteral("INSERT INTO GVA14 VALUES (%1, '%2', '%3')")
                       .arg(id)
                       .arg(QString::fromLatin1(code), QString::fromLatin1(name));
        datatest::runOnFile(file, sql);
        conn.SetDatabaseName(QStringLiteral("TL"));
        conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn.Open();
        table.SetdatabaseName(QStringLiteral("TL"));
        table.SetTableName(QStringLiteral("GVA14"));
        table.SetIndexName(QStringLiteral("COD_CLIENT"));
    }
    // Key of the current row, the tests' evidence of where the cursor stands. It only means
    // something while the table is open on a row.
    int id() { return table.FieldByName(u"ID_GVA14")->AsInteger(); }

    testsupport::TempDir dir;
    QString file;
    TCB4DataBaseMV conn;
    TCB4TableMV table;
};

} // namespace

TEST_F(TableLocate, StaticCursorFindsTheFirstOfEqualKeys)
{
    table.CursorType = ctStatic;
    table.CursorLocation = clUseClient;
    table.Open();
    // Rows 2 and 3 both have C20. A halving search may hit either one and must then step back to
    // the first.
    EXPECT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C20")), 0));
    EXPECT_EQ(id(), 2);
    // With loPartialKey the value only has to start the field, so D finds D50.
    EXPECT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("D")), loPartialKey));
    EXPECT_EQ(id(), 5);
    EXPECT_FALSE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C30")), 0));
    // A field not in front of the index: found through the key index.
    EXPECT_TRUE(table.Locate(QStringLiteral("RAZON_SOCI"), DbValue(QStringLiteral("Gamma")), 0));
    EXPECT_EQ(id(), 4);
    // Searching by another field must not leave the table ordered by it.
    EXPECT_EQ(table.IndexName(), QStringLiteral("COD_CLIENT"));
    // Changing the index keeps the current record.
    table.SetIndexName(QStringLiteral("RAZON_SOCI"));
    EXPECT_EQ(id(), 4);
    // The order is now by name, so Alfa comes first although its code is not the lowest.
    table.First();
    EXPECT_EQ(id(), 2); // Alfa
}

TEST_F(TableLocate, DynamicCursorStandsOnTheNextKeyAndFirstRequeries)
{
    table.Open();
    EXPECT_EQ(table.RecordCount(), 5);
    // C30 is absent, so the result is false, but the cursor rests on the next code, C40. Callers
    // must look at the result and not at the position.
    EXPECT_FALSE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C30")), 0));
    EXPECT_EQ(id(), 4);
    // True while the table is open only on the rows from the located key onwards.
    EXPECT_TRUE(table.OpenWithLocate());
    EXPECT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C20")), 0));
    EXPECT_EQ(id(), 2);
    // Going to the first record has to query again, since the rows before C40 or C20 are not in
    // the re-opened set.
    table.First();
    EXPECT_FALSE(table.OpenWithLocate());
    EXPECT_EQ(id(), 1);

    // No code starts with C3, and the next one in order is C40.
    table.FindNearest({DbValue(QStringLiteral("C3"))});
    EXPECT_EQ(id(), 4);
    table.SetRange({DbValue(QStringLiteral("C20"))}, {DbValue(QStringLiteral("C40"))});
    EXPECT_EQ(table.RecordCount(), 3); // counted on the server, within the range
}

TEST_F(TableLocate, DynamicCursorFindsAKeyOffItsIndexAmongAllItsRowsInItsOrder)
{
    // The index is COD_CLIENT; the first locate may leave the table standing
    // past the row sought.
    const struct
    {
        const char *name;
        // When set, leaves the table open from that code on, so the row sought lies outside the
        // rows at hand.
        const char *before; // a code located first, or none
        const char *fields;
        QList<DbValue> key;
        TLocateOptions options;
        int id; // 0: not found
    } cases[] = {
        {"another field", nullptr, "RAZON_SOCI", {DbValue(QStringLiteral("Gamma"))}, 0, 4},
        {"the key column", nullptr, "ID_GVA14", {DbValue(3)}, 0, 3},
        {"before the row a locate stood on", "C40", "RAZON_SOCI", {DbValue(QStringLiteral("Alfa"))}, 0, 2},
        {"absent", nullptr, "RAZON_SOCI", {DbValue(QStringLiteral("Omega"))}, 0, 0},
        {"begins with", nullptr, "RAZON_SOCI", {DbValue(QStringLiteral("Ga"))}, loPartialKey, 4},
        {"index second", nullptr, "RAZON_SOCI;COD_CLIENT", {DbValue(QStringLiteral("Beta")), DbValue(QStringLiteral("C20"))}, 0, 3},
        {"a search as typed, on the index", nullptr, "COD_CLIENT", {DbValue(QStringLiteral("D"))}, loPartialKey, 5},
    };
    table.Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the narrowing a previous case may have left, so the cases do not depend on their
        // order.
        table.First();
        if (c.before)
            table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QString::fromLatin1(c.before)), 0);
        const bool found = table.Locate(QString::fromLatin1(c.fields), c.key, c.options);
        EXPECT_EQ(found, c.id != 0);
        // The position is checked only on success, because a miss on a dynamic cursor can rest on
        // a neighbouring row.
        if (found) {
            EXPECT_EQ(id(), c.id);
        }
        EXPECT_EQ(table.IndexName(), QStringLiteral("COD_CLIENT"));
        // Skips the two searches with loPartialKey, and the one on the index may well leave the
        // table re-opened on its key.
        if (c.options == 0) {
            // Every row stays, in the index's order.
            EXPECT_FALSE(table.OpenWithLocate());
            // All five rows must be in view, not only those from the record found onwards.
            EXPECT_EQ(int(table.VisibleRows().size()), 5);
        }
    }
    // Without an index nothing leads it: a key the table lacks is not found.
    table.SetIndexName(QString());
    EXPECT_FALSE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C99")), 0));
    EXPECT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C40")), 0));
    EXPECT_EQ(id(), 4);
}

TEST_F(TableLocate, TheLocalFilterCountsAllItsRowsAfterALocate)
{
    // Eight rows, five of them from C20 to E50.
    datatest::runOnFile(file, {QStringLiteral("INSERT INTO GVA14 VALUES (6, 'B20', 'Eta')"),
                               QStringLiteral("INSERT INTO GVA14 VALUES (7, 'E50', 'Theta')"),
                               QStringLiteral("INSERT INTO GVA14 VALUES (8, 'F60', 'Iota')")});
    table.Open();
    // Both bounds are inclusive: C20 twice, C40, D50 and E50 make five. B20, C10 and F60 fall
    // outside.
    table.FiltroLocal(QStringLiteral("COD_CLIENT"), QString(), QStringLiteral("C20"), QStringLiteral("E50"), false);
    ASSERT_EQ(table.RecordCount(), 5);
    // Each locate re-opens on the rows at or after its key; the count stays the filter's.
    for (const char *key : {"E50", "B20", "C40", "F60"}) {
        SCOPED_TRACE(key);
        // The keys cover the last row inside the filter, one before it, one in the middle and one
        // after it. Counting the rows at hand after E50 would give 1 instead of 5.
        table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QString::fromLatin1(key)), 0);
        EXPECT_EQ(table.RecordCount(), 5);
    }
    table.FiltrolocalCancel();
    EXPECT_EQ(table.RecordCount(), 8);
}

TEST_F(TableLocate, FilterPropertyIsRefusedAndTheLocalFilterWorks)
{
    // The count is the filtered one on every cursor: the dynamic one counts
    // on the server, where the local filter does not reach.
    for (TCursorType cursor : {ctStatic, ctDynamic}) {
        SCOPED_TRACE(cursor == ctStatic ? "static" : "dynamic");
        // The cursor type is changed only while the table is closed, and it takes effect at the
        // next Open.
        table.Close();
        table.CursorType = cursor;
        table.Open();
        // Only the form taking an expression is refused. The form with fields and values works, as
        // the command tests show.
        try {
            table.SetFilter(QStringLiteral("COD_CLIENT = 'C10'"));
            FAIL();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Propiedad no soportada"));
        }
        table.FiltroLocal(QStringLiteral("COD_CLIENT"), QString(), QStringLiteral("C20"), QStringLiteral("C40"), false);
        EXPECT_EQ(table.RecordCount(), 3);
        // With true the bounds are prefixes, so D matches D50. D50 lies outside the C20 to C40 of
        // the call before, so the new filter replaces the old one and is not added to it.
        table.FiltroLocal(QStringLiteral("COD_CLIENT"), QString(), QStringLiteral("D"), QStringLiteral("D"), true);
        EXPECT_EQ(table.RecordCount(), 1);
        // An asterisk in both bounds leaves the current filter in force, hence still one row and
        // not five.
        table.FiltroLocal(QStringLiteral("COD_CLIENT"), QString(), QStringLiteral("*"), QStringLiteral("*"), true);
        EXPECT_EQ(table.RecordCount(), 1); // nothing changes
        table.FiltrolocalCancel();
        EXPECT_EQ(table.RecordCount(), 5);
        EXPECT_EQ(id(), 5); // back on the record it stood on

        // Bounds typed by the user are values, never part of the expression.
        datatest::runOnFile(file, {QStringLiteral("UPDATE GVA14 SET RAZON_SOCI = 'O''Hara' WHERE ID_GVA14 = 4")});
        // The name was changed through another connection, so the rows have to be read again
        // before a filter can see it.
        table.Refresh();
        table.FiltroLocal(QStringLiteral("RAZON_SOCI"), QString(), QStringLiteral("O'Hara"), QStringLiteral("O'Hara"), false);
        EXPECT_EQ(table.RecordCount(), 1);
        table.FiltroLocal(QStringLiteral("RAZON_SOCI"), QString(), QStringLiteral("O'"), QStringLiteral("O'"), true);
        EXPECT_EQ(table.RecordCount(), 1);
        // Pasted into an expression, this text would close the quote and match other rows. As a
        // value it sorts after the upper bound Z, so the range is empty and nothing matches.
        table.FiltroLocal(QStringLiteral("RAZON_SOCI"), QString(), QStringLiteral("Z' or RAZON_SOCI<>'"),
                          QStringLiteral("Z"), false);
        EXPECT_EQ(table.RecordCount(), 0);
        // The next cursor expects to start without a filter.
        table.FiltrolocalCancel();
        EXPECT_EQ(table.RecordCount(), 5);
    }
}

TEST_F(TableLocate, AnEditOfTheIndexFieldIsFoundInItsNewPlace)
{
    // Shortens the many key values below.
    auto code = [](const char *c) { return DbValue(QString::fromLatin1(c)); };
    for (TCursorType cursor : {ctStatic, ctKeyset}) {
        SCOPED_TRACE(cursor == ctStatic ? "static" : "keyset");
        // Keys whose order a halving search over rows left in place would miss.
        datatest::runOnFile(file, {QStringLiteral("UPDATE GVA14 SET COD_CLIENT = 'A10' WHERE ID_GVA14 = 1"),
                                   QStringLiteral("UPDATE GVA14 SET COD_CLIENT = 'B20' WHERE ID_GVA14 = 2"),
                                   QStringLiteral("UPDATE GVA14 SET COD_CLIENT = 'C30' WHERE ID_GVA14 = 3"),
                                   QStringLiteral("UPDATE GVA14 SET COD_CLIENT = 'D40' WHERE ID_GVA14 = 4"),
                                   QStringLiteral("UPDATE GVA14 SET COD_CLIENT = 'E50' WHERE ID_GVA14 = 5")});
        // The codes are reset through another connection, so the table has to be opened again to
        // hold them, and the second cursor starts from the same data as the first.
        table.Close();
        table.CursorType = cursor;
        table.Open();
        // The first row moved to the end, then the last row moved in front;
        // each time its neighbour is still found where it was.
        const struct
        {
            const char *from;
            const char *to;
            int id;
            const char *neighbour;
            // Checked after the move, to show that re-sorting one row did not lose the others.
            int neighbourId;
        } moves[] = {{"A10", "Z99", 1, "B20", 2}, {"E50", "A05", 5, "D40", 4}};
        for (const auto &m : moves) {
            SCOPED_TRACE(m.to);
            // A row left in its old slot would give Z99, B20, C30, D40, E50. A halving search for
            // Z99 starts at C30, goes right and misses it in front.
            ASSERT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), code(m.from), 0));
            table.Edit();
            table.FieldByName(u"COD_CLIENT")->SetAsString(QString::fromLatin1(m.to));
            table.Post();

            EXPECT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), code(m.neighbour), 0));
            EXPECT_EQ(id(), m.neighbourId);
            EXPECT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), code(m.to), 0));
            EXPECT_EQ(id(), m.id);
            // The old code must be gone from whatever order or key list the table keeps.
            EXPECT_FALSE(table.Locate(QStringLiteral("COD_CLIENT"), code(m.from), 0));
        }
    }
}

TEST_F(TableLocate, PostsTakeIdentifiersFromTheGenerator)
{
    // Names the field that Append and Post fill with identifiers. Set before the table opens.
    table.IDFieldName = QStringLiteral("ID_GVA14");
    table.Open();
    table.Append();
    // A new record has a negative placeholder until it is posted. The next Append gives -2, so two
    // unsaved records do not share one.
    EXPECT_EQ(id(), -1);
    table.FieldByName(u"COD_CLIENT")->SetAsString(QStringLiteral("E60   "));
    table.Post();
    // The highest stored identifier is 5, so the post replaces the placeholder with 6.
    EXPECT_EQ(id(), 6);
    // The post opened a transaction to take the number and must have closed it again.
    EXPECT_FALSE(conn.InTransaction());
    table.Append();
    EXPECT_EQ(id(), -2);
    table.FieldByName(u"COD_CLIENT")->SetAsString(QStringLiteral("E70"));
    table.Post();
    EXPECT_EQ(id(), 7); // the maximum read again in the post's own transaction

    // Reads through a second backend, because the table itself might trim the text on reading and
    // hide what was stored.
    SqliteBackend b(file, false);
    b.open();
    EXPECT_EQ(b.query(QStringLiteral("SELECT COD_CLIENT FROM GVA14 WHERE ID_GVA14 = 6"))->value(0).toString(),
              QStringLiteral("E60")); // stored without the trailing blanks
}

TEST_F(TableLocate, ANonMasterTablePostsInTheCallersTransactionAndRereadsAfterRollback)
{
    // Set before the edits: a table that is not a master joins the transaction its caller opened
    // instead of finishing one of its own.
    table.SetIsMaster(false);
    table.CursorType = ctStatic;
    table.Open();
    conn.StartTransaction();
    table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C10")), 0);
    table.Edit();
    table.FieldByName(u"RAZON_SOCI")->SetAsString(QStringLiteral("Cambiada"));
    table.Post();
    EXPECT_TRUE(conn.InTransaction());
    // The table remembers that it wrote inside a transaction that is still open. The rollback uses
    // this to read its rows again and then clears it.
    EXPECT_TRUE(table.PostedInTransaction());
    conn.Rollback();
    EXPECT_FALSE(table.PostedInTransaction());
    // The cursor must come back to the same row after the reread, now with the old name.
    EXPECT_EQ(id(), 1);
    EXPECT_EQ(table.FieldByName(u"RAZON_SOCI")->AsString(), QStringLiteral("Zeta"));

    // Pending edits of a table stay after a plain rollback and are cancelled
    // when the caller asks for it.
    for (bool cancel : {false, true}) {
        // This time the edit is not posted, so there is nothing in the file to undo and only the
        // pending change is at stake.
        conn.StartTransaction();
        table.Edit();
        table.FieldByName(u"RAZON_SOCI")->SetAsString(QStringLiteral("Pendiente"));
        conn.Rollback(cancel);
        // Without the argument set, the table stays in edit mode with Pendiente. With it, the edit
        // is dropped and Zeta shows again.
        EXPECT_EQ(table.State(), cancel ? dsBrowse : dsEdit) << cancel;
        EXPECT_EQ(table.FieldByName(u"RAZON_SOCI")->AsString(),
                  cancel ? QStringLiteral("Zeta") : QStringLiteral("Pendiente"))
            << cancel;
        // Needed after the first pass, which ends with the edit still pending. The second pass
        // must start from Zeta.
        table.Cancel();
    }
}

TEST_F(TableLocate, EditOfARowWithoutKeyIsRefused)
{
    datatest::runOnFile(file, {QStringLiteral("CREATE TABLE GVA99 (ID_GVA99 int, NOMBRE varchar(10))"),
                               QStringLiteral("INSERT INTO GVA99 VALUES (NULL, 'x')")});
    // A separate table, since the fixture's own is bound to GVA14. It finds the same connection by
    // name.
    TCB4TableMV loose;
    loose.SetdatabaseName(QStringLiteral("TL"));
    loose.SetTableName(QStringLiteral("GVA99"));
    loose.Open();
    // The key column exists but this row holds NULL in it, so the row could not be located later.
    // Unlike the keyless query dataset, the table refuses at Edit and stays in browse mode.
    EXPECT_THROW(loose.Edit(), EDatabaseError);
    EXPECT_EQ(loose.State(), dsBrowse);
}

TEST(TableMode, RangeOnAClosedTableLearnsItsFieldsOnceAndStaysClosed)
{
    RecordingBackend::install();
    RecordingBackend::script() = [](const QString &, const QList<DbValue> &) { return clientesColumns(); };
    {
        // The inner block destroys the table and the connection before the backend is uninstalled.
        TCB4DataBaseMV conn;
        conn.SetDatabaseName(QStringLiteral("RANGO"));
        conn.SetConnectionString(QStringLiteral("Provider=Recording"));
        conn.Open();
        // Forgets what opening the connection sent, so the list below holds the table's own
        // commands only.
        RecordingBackend::calls().clear();
        TCB4TableMV table;
        table.SetdatabaseName(QStringLiteral("RANGO"));
        table.SetTableName(QStringLiteral("gva14"));
        table.SetIndexName(QStringLiteral("COD_CLIENT"));
        // The bounds can only be written once the field types are known, so the closed table asks
        // for its columns with a condition that returns no rows. The comparison with a one-item
        // list shows it asks once.
        table.SetRange({DbValue(QStringLiteral("A"))}, {DbValue(QStringLiteral("B"))});
        EXPECT_EQ(RecordingBackend::sqlTexts(),
                  QStringList{QStringLiteral("SELECT *  FROM gva14 WHERE (1 = 2) ORDER BY COD_CLIENT")});
        EXPECT_FALSE(table.Active());
        table.Open();
        // Opening uses the range set earlier, without the probing condition.
        EXPECT_EQ(RecordingBackend::sqlTexts().last(),
                  QStringLiteral("SELECT *  FROM gva14 WHERE (COD_CLIENT >= 'A' AND COD_CLIENT <= 'B' ) ORDER BY COD_CLIENT"));
    }
    RecordingBackend::uninstall();
}

TEST_F(TableLocate, PreparedLocateBindsTheKeyAsAParameter)
{
    // Set before Open. The test checks that binding the key gives the same answers as writing it
    // into the command.
    table.SetPreparedMv(true);
    table.Open();
    EXPECT_TRUE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C40")), 0));
    EXPECT_EQ(id(), 4);
    EXPECT_FALSE(table.Locate(QStringLiteral("COD_CLIENT"), DbValue(QStringLiteral("C99")), 0));
    // C99 lies between C40 and D50, so the cursor rests on D50 although the result is false.
    EXPECT_EQ(id(), 5); // the next greater key
}

TEST_F(TableLocate, DetailTableFollowsAndMarksItsMaster)
{
    datatest::runOnFile(file, {QStringLiteral("CREATE TABLE GVA15 (ID_GVA15 int PRIMARY KEY, COD_CLIENT varchar(6), NOTA varchar(20))"),
                               QStringLiteral("INSERT INTO GVA15 VALUES (1, 'C10', 'uno')"),
                               QStringLiteral("INSERT INTO GVA15 VALUES (2, 'C20', 'dos')"),
                               QStringLiteral("INSERT INTO GVA15 VALUES (3, 'C20', 'tres')")});
    // Declared before the detail table, so the detail is destroyed first while its source still
    // exists.
    TDataSource source;
    source.SetDataSet(&table);
    TCB4TableMV notes;
    notes.SetdatabaseName(QStringLiteral("TL"));
    notes.SetTableName(QStringLiteral("GVA15"));
    notes.SetIsMaster(false);
    notes.SetMasterSource(&source);
    // The detail shows the rows whose COD_CLIENT equals that of the master's current record.
    notes.MasterFields = QStringLiteral("COD_CLIENT");
    table.CursorType = ctStatic;
    table.Open(); // opens its details too
    ASSERT_TRUE(notes.Active());
    // The master opens on C10, which has one note. Moving to C20 must bring two without any call
    // on the detail.
    EXPECT_EQ(notes.VisibleRows().size(), 1u);
    table.Next();
    EXPECT_EQ(notes.VisibleRows().size(), 2u);
    notes.Edit();
    EXPECT_EQ(table.State(), dsEdit); // the master row counts as modified
    EXPECT_TRUE(table.Modified());
    notes.FieldByName(u"NOTA")->SetAsString(QStringLiteral("DOS"));
    notes.Post();
    // The master is still in edit mode because of the detail, so that state is dropped before
    // closing. Closing the master closes its detail too.
    table.Cancel();
    table.Close();
    EXPECT_FALSE(notes.Active());
}

namespace {

// Names in mixed letter case in a column with the database's case- and
// accent-insensitive collation, and a column whose name starts another's.
class ExactLocate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file(QStringLiteral("e.db"));
        // The collation is attached to NOMBRE alone, while COD and COD_ZONA compare as plain text.
        QStringList sql = {QStringLiteral("CREATE TABLE GVA99 (ID_GVA99 int PRIMARY KEY, COD varchar(6), "
                                          "COD_ZONA varchar(6), NOMBRE varchar(20) COLLATE ")
                           + foldingCollationName() + u')'};
        // In the collation's order the names run alfa, Beta, Delta, epsilon, gamma. By bytes the
        // capitals would come first: Beta, Delta, alfa. A search that compares one way over rows
        // sorted the other way misses names here. COD and COD_ZONA also order the rows differently
        // from each other.
        const QList<std::tuple<int, const char *, const char *, const char *>> rows = {
            {1, "B", "Z1", "alfa"}, {2, "A", "Z2", "Beta"}, {3, "D", "Z0", "gamma"}, {4, "C", "Z3", "Delta"},
            {5, "E", "Z4", "epsilon"}};
        for (const auto &[id, cod, zona, name] : rows)
            sql << QStringLiteral("INSERT INTO GVA99 VALUES (%1, '%2', '%3', '%4')")
                       .arg(id)
                       .arg(QString::fromLatin1(cod), QString::fromLatin1(zona), QString::fromLatin1(name));
        datatest::runOnFile(file, sql);
        conn.SetDatabaseName(QStringLiteral("EL"));
        conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn.Open();
        table.SetdatabaseName(QStringLiteral("EL"));
        table.SetTableName(QStringLiteral("GVA99"));
    }
    // Key of the current row, used as in the fixture above.
    int id() { return table.FieldByName(u"ID_GVA99")->AsInteger(); }

    testsupport::TempDir dir;
    QString file;
    TCB4DataBaseMV conn;
    TCB4TableMV table;
};

} // namespace

TEST_F(ExactLocate, AbsentKeysAreNeverFoundAndPresentOnesAlways)
{
    struct Case
    {
        const char *name;
        TCursorType cursor;
        const char *index;
        const char *keyFields;
        QList<DbValue> values;
        int found; // the record found; 0: not found
    };
    // Wraps a literal as a key value to keep the table of cases readable.
    auto t = [](const char *s) { return DbValue(QString::fromUtf8(s)); };
    // Each absent key is chosen to tempt a wrong match. A exists with Z2, so A and Z9 must fail
    // although the index field alone matches. beto falls just after Beta, where a dynamic cursor
    // would rest on the next row. COD starts the name COD_ZONA, so comparing field names by prefix
    // would search in the wrong order.
    const Case cases[] = {
        {"dynamic, no index, absent key", ctDynamic, "", "NOMBRE", {t("beto")}, 0},
        {"dynamic, no index, present key", ctDynamic, "", "COD", {t("C")}, 4},
        {"dynamic, more key fields than the index, second absent", ctDynamic, "COD", "COD;COD_ZONA", {t("A"), t("Z9")}, 0},
        {"dynamic, more key fields than the index, both present", ctDynamic, "COD", "COD;COD_ZONA", {t("A"), t("Z2")}, 2},
        {"dynamic, other letter case under the collation", ctDynamic, "NOMBRE", "NOMBRE", {t("DELTA")}, 4},
        {"static, mixed case in the collation's order", ctStatic, "NOMBRE", "NOMBRE", {t("Beta")}, 2},
        {"static, other letter case", ctStatic, "NOMBRE", "NOMBRE", {t("EPSILON")}, 5},
        {"static, absent between two keys", ctStatic, "NOMBRE", "NOMBRE", {t("beto")}, 0},
        {"static, a key that is not the index", ctStatic, "COD_ZONA", "NOMBRE", {t("Gamma")}, 3},
        {"static, a field whose name starts the index's", ctStatic, "COD_ZONA", "COD", {t("B")}, 1},
        {"static, absent key that is not the index", ctStatic, "COD_ZONA", "COD", {t("Q")}, 0},
        {"keyset, mixed case", ctKeyset, "NOMBRE", "NOMBRE", {t("Beta")}, 2},
    };
    for (const Case &c : cases) {
        // Closed for each case so that cursor type and index apply from a fresh open and no
        // earlier locate carries over.
        table.Close();
        table.CursorType = c.cursor;
        table.SetIndexName(QString::fromLatin1(c.index));
        table.Open();
        const bool found = table.Locate(QString::fromLatin1(c.keyFields), c.values, 0);
        // Only the returned flag decides. A miss may leave the cursor on some row, so its position
        // is not checked.
        EXPECT_EQ(found, c.found != 0) << c.name;
        if (found) {
            EXPECT_EQ(id(), c.found) << c.name;
        }
    }
}

TEST_F(ExactLocate, ARowJustSavedIsFoundByItsNewValue)
{
    for (TCursorType cursor : {ctStatic, ctDynamic}) {
        SCOPED_TRACE(cursor == ctStatic ? "static" : "dynamic");
        table.Close();
        table.CursorType = cursor;
        table.SetIndexName(QStringLiteral("COD"));
        table.Open();
        // A locate by a field that is not the index builds the key list.
        ASSERT_TRUE(table.Locate(QStringLiteral("COD_ZONA"), {DbValue(QStringLiteral("Z3"))}, 0));
        EXPECT_EQ(id(), 4);
        table.Edit();
        table.FieldByName(u"COD_ZONA")->SetAsString(QStringLiteral("Z8"));
        // From here on a key list built before the edit is out of date, and the next two locates
        // would show it by finding Z3 or missing Z8.
        table.Post();

        EXPECT_FALSE(table.Locate(QStringLiteral("COD_ZONA"), {DbValue(QStringLiteral("Z3"))}, 0));
        ASSERT_TRUE(table.Locate(QStringLiteral("COD_ZONA"), {DbValue(QStringLiteral("Z8"))}, 0));
        EXPECT_EQ(id(), 4);
        // Put back for the next cursor.
        table.Edit();
        table.FieldByName(u"COD_ZONA")->SetAsString(QStringLiteral("Z3"));
        table.Post();
    }
}

// Another program writes the same table while this dataset is open: its
// rows count at once, with and without a local filter.
TEST_F(ExactLocate, ARowAddedByAnotherConnectionIsCounted)
{
    // Each case has a starting count, and the same insert must raise it by one.
    const struct
    {
        const char *name;
        bool filtered; // a local filter
        bool locate;   // a locate that re-opened the table on its key
        int before;
    } cases[] = {
        {"the server's count", false, false, 5},
        {"a local filter's rows, after a locate", true, true, 3},
        {"a local filter's rows, no locate", true, false, 3},
    };
    // Keeps counting across the cases, giving the added rows the ids 6, 7 and 8.
    int next = 6;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row the previous case added, so each one starts from the five of the
        // fixture.
        datatest::runOnFile(file, {QStringLiteral("DELETE FROM GVA99 WHERE ID_GVA99 > 5")});
        table.Close();
        table.SetIndexName(QStringLiteral("COD"));
        table.Open();
        if (c.filtered)
            table.FiltroLocal(QStringLiteral("COD"), QString(), QStringLiteral("B"), QStringLiteral("D"), false);
        if (c.locate)
            table.Locate(QStringLiteral("COD"), DbValue(QStringLiteral("C")), 0);
        ASSERT_EQ(table.RecordCount(), c.before);
        // The code C lies inside the filter from B to D, so the new row counts with the filter as
        // well as without it. Nothing refreshes the table between the two counts.
        datatest::runOnFile(file, {QStringLiteral("INSERT INTO GVA99 VALUES (%1, 'C', 'Z5', 'zeta')").arg(next++)});
        EXPECT_EQ(table.RecordCount(), c.before + 1);
        if (c.filtered)
            table.FiltrolocalCancel();
    }
    // The row added by the last case is still there, so B to D holds B, C twice and D: four rows.
    table.SetRange({DbValue(QStringLiteral("B"))}, {DbValue(QStringLiteral("D"))});
    EXPECT_EQ(table.RecordCount(), 4) << "within the range";
}
