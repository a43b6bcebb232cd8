/*
 * Checks that taking the quoted texts out of a select's conditions leaves its results unchanged.
 * The first test compares what shapeOf returns with a table of expected shapes and texts. The
 * fixture tests send statements to a SqliteBackend with through() and compare the rows with those
 * of direct(), which reads the same file on its own SQLite connection, or with rows written out by
 * hand. The last test changes the schema, writes from a second connection and reopens the backend
 * between runs, so an answer that relied on an earlier state would show.
 */
#include "DbTestSupport.h"
#include "platform/db/DbError.h"
#include "platform/db/StatementShape.h"
#include "platform/db/TextFold.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace platform::db;

// Which quoted texts a statement's shape takes out, and which statements have none.
TEST(StatementShape, TakesOutTheTextsOfConditionsOnly)
{
    // The literals hold UTF-8, which is why the loop below decodes them with fromUtf8 before
    // shaping and comparing.
    struct Case
    {
        const char *name;
        const char *sql;
        const char *shape; // nullptr: not shaped
        // Expected in the order of their placeholders and with doubled quotes undone, so 'it''s'
        // is listed as it's. Empty also for a statement that is shaped but has no text to give,
        // such as a plain select.
        QStringList texts;
    } cases[] = {
        {"where", "select A from T where B = 'x' and C = 'it''s'", "select A from T where B = ? and C = ?",
         {QStringLiteral("x"), QStringLiteral("it's")}},
        {"join and in list", "SELECT A FROM T JOIN U ON U.K = T.K AND U.X = 'a' WHERE B IN ('b', 'ñ')",
         "SELECT A FROM T JOIN U ON U.K = T.K AND U.X = ? WHERE B IN (?, ?)",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ñ")}},
        {"result columns keep theirs", "select 'x', ifnull(A, '') as A, (select max(B) from U where C = 'y') from T",
         "select 'x', ifnull(A, '') as A, (select max(B) from U where C = 'y') from T", {}},
        {"subquery of a condition", "select A from T where B in (select B from U where C = 'y') and D = 'z'",
         "select A from T where B in (select B from U where C = ?) and D = ?", {QStringLiteral("y"), QStringLiteral("z")}},
        {"derived table keeps its result columns", "select * from (select 'k' K, A from T where B = 'w') s",
         "select * from (select 'k' K, A from T where B = ?) s", {QStringLiteral("w")}},
        {"group, having, order", "select A from T group by 'g' having max(B) > 'h' order by 'o' limit 1",
         "select A from T group by 'g' having max(B) > ? order by 'o' limit 1", {QStringLiteral("h")}},
        {"caller's values keep their places", "select A from T where B = ? and C = 'c' and D = ?",
         "select A from T where B = ? and C = ? and D = ?", {QStringLiteral("c")}},
        {"blob, number, quoted names", "select A from [T] where \"B\" = x'00' and C = 1.5e+3 and `D` = 'd'",
         "select A from [T] where \"B\" = x'00' and C = 1.5e+3 and `D` = ?", {QStringLiteral("d")}},
        {"next to a dot", "select A from T t where t.'B' = 'b'", "select A from T t where t.'B' = ?",
         {QStringLiteral("b")}},
        {"comments", "-- 'c'\nselect A /* 'd' */ from T where B = 'e';",
         "-- 'c'\nselect A /* 'd' */ from T where B = ?;", {QStringLiteral("e")}},
        {"no text at all", "select A from T", "select A from T", {}},
        {"another statement", "update T set A = 'x' where B = 'y'", nullptr, {}},
        {"two statements", "select A from T where B = 'x'; select 1", nullptr, {}},
        {"named value", "select A from T where B = :b and C = 'c'", nullptr, {}},
        {"numbered value", "select A from T where B = ?1 and C = 'c'", nullptr, {}},
        {"text never closed", "select A from T where B = 'x", nullptr, {}},
        {"parenthesis never opened", "select A from T where B = 'x')", nullptr, {}},
        {"a word that starts with select", "selected A from T where B = 'x'", nullptr, {}},
    };
    for (const Case &c : cases) {
        const std::optional<StatementShape> shape = shapeOf(QString::fromUtf8(c.sql));
        // These cases stop here, since an optional without a value must not be dereferenced by the
        // checks below.
        if (!c.shape) {
            EXPECT_FALSE(shape.has_value()) << c.name;
            continue;
        }
        // An assertion rather than an expectation, because the next lines read through the
        // optional. It leaves the whole test, so the cases after a failing one are not run.
        ASSERT_TRUE(shape.has_value()) << c.name;
        EXPECT_EQ(shape->sql, QString::fromUtf8(c.shape)) << c.name;
        EXPECT_EQ(shape->texts, c.texts) << c.name;
        // One source per placeholder, the caller's own included: "B = ? and C = 'c' and D = ?"
        // gives one text but three sources. The count takes in any question mark in the shape, so
        // a new case must not have one inside a text or comment that stays.
        EXPECT_EQ(shape->sources.size(), shape->sql.count(u'?')) << c.name;
    }
}

namespace {

// Column names and the text of every value, read straight from SQLite.
struct Rows
{
    QStringList names;
    QList<QStringList> rows;
    // Column names and row order count too, so a statement without an order by is only comparable
    // while both sides return its rows in the same order.
    bool operator==(const Rows &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Rows.
// A result with IDs 1 and 3 prints as "ID: [1] [3]" in a failure message.
void PrintTo(const Rows &r, std::ostream *os)
{
    *os << r.names.join(u',').toStdString() << ":";
    for (const QStringList &row : r.rows)
        *os << " [" << row.join(u',').toStdString() << "]";
}

// Runs the statements of sql one after another and returns the columns and rows of the last one. A
// statement that does not prepare ends the loop, and the result of the one before it is returned,
// or an empty Rows if there was none.
Rows direct(const QString &file, const QString &sql)
{
    Rows out;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // SQLite keeps only the name of a collation in the file, and each connection has to register
    // the function itself. Without this, a comparison on T.NOMBRE would not prepare here.
    sqlite3_create_collation_v2(db, "Modern_Spanish_CI_AI", SQLITE_UTF8, nullptr,
                                [](void *, int la, const void *a, int lb, const void *b) {
                                    // SQLite passes lengths in bytes and does not promise a
                                    // terminating null, so the views are built with them.
                                    return compareFoldedIgnoringTrailingBlanksUtf8(
                                        QByteArrayView(static_cast<const char *>(a), la),
                                        QByteArrayView(static_cast<const char *>(b), lb));
                                },
                                nullptr);
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    const char *p = text.constData();
    const char *tail = nullptr;
    // Prepare succeeds with a null statement when only blanks or comments are left, and that is
    // the normal end of the loop.
    while (sqlite3_prepare_v2(db, p, -1, &st, &tail) == SQLITE_OK && st) {
        // Starting afresh for each statement is what leaves just the last result: "select ID from
        // T where ID = 1; select ID from T where TIPO = 'REM'" ends with the row 2 alone.
        out = {};
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            out.names << QString::fromUtf8(sqlite3_column_name(st, c));
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            // The type is asked before the text, because sqlite3_column_text may convert the value
            // and the type is not defined after that. The marker keeps a null apart from an empty
            // text.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << (sqlite3_column_type(st, c) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
            out.rows << row;
        }
        // Has to come before sqlite3_close, which refuses to close a connection that still has
        // statements.
        sqlite3_finalize(st);
        p = tail;
    }
    sqlite3_close(db);
    return out;
}

// Gives the backend's answer in the same form as direct(), with the same null marker and the other
// values as text, so that the two can be compared with ==. The backend must be open, and a DbError
// from query passes on to the test.
Rows through(SqliteBackend &b, const QString &sql, const QList<DbValue> &params = {})
{
    Rows out;
    RecordsetPtr rs = b.query(sql, params);
    for (const ColumnDef &c : rs->columns())
        out.names << c.name;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QStringList row;
        for (int c = 0; c < rs->columnCount(); ++c)
            row << (rs->value(c).isNull() ? QStringLiteral("<null>") : rs->value(c).toString());
        out.rows << row;
    }
    return out;
}

// SetUp runs before each test, so what one test does to the tables never reaches the next.
class ShapedStatements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file(QStringLiteral("s.db"));
        // Later checks count on these rows: T has FAC in IDs 1, 3 and 4 and REM in ID 2, with a
        // null name in row 4, and U has X = 'a' in rows 1 and 3. The collation on NOMBRE makes
        // comparisons with it go through the folding function instead of comparing bytes.
        dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE T (ID INT, NOMBRE VARCHAR(20) COLLATE Modern_Spanish_CI_AI, "
                                                "TIPO CHAR(3))"),
                                 QStringLiteral("CREATE TABLE U (ID INT, T_ID INT, X TEXT)"),
                                 QStringLiteral("INSERT INTO T VALUES (1, 'José', 'FAC'), (2, 'ana', 'REM'), "
                                                "(3, 'O''Brien', 'FAC'), (4, NULL, 'FAC')"),
                                 QStringLiteral("INSERT INTO U VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 3, 'a')")});
        b = std::make_unique<SqliteBackend>(file);
        b->open();
    }

    // Declared before the backend so that it is destroyed after it, when the database file is no
    // longer in use by b.
    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<SqliteBackend> b;
};

} // namespace

// A statement run through its shape gives what SQLite gives for its text:
// the same columns by the same names, the same rows, run after run.
TEST_F(ShapedStatements, GiveWhatTheirTextGives)
{
    // The first two differ only in a condition's text and so share a shape, while the two count
    // queries keep 'a' and 'b' among their result columns and have one each. The pair of selects
    // joined by a semicolon has no shape and must still give its last result.
    const char *statements[] = {
        "select ID from T where NOMBRE = 'JOSE' order by ID",
        "select ID from T where NOMBRE = 'ana' order by ID",
        "select ID from T where NOMBRE = 'o''brien'",
        "select 'lit', ID from T where TIPO = 'FAC' order by ID",
        "select ID, (select count(*) from U where U.T_ID = T.ID and X = 'a') from T where TIPO <> 'REM' order by 1",
        "select ID, (select count(*) from U where U.T_ID = T.ID and X = 'b') from T where TIPO <> 'FAC' order by 1",
        "select T.ID, U.ID from T join U on U.T_ID = T.ID and U.X = 'a' where T.NOMBRE like 'j%' order by T.ID",
        "select TIPO, count(*) from T where ID > 0 group by TIPO having TIPO <> 'X' order by TIPO",
        "select ID from 'T' where TIPO = 'FAC' order by ID",
        "select ID from T t where t.'TIPO' = 'REM'",
        "select ID from T -- where TIPO = 'x'\n where TIPO = 'FAC' order by ID;",
        "select ID from T where ID = 1; select ID from T where TIPO = 'REM'",
        "select ID from T where NOMBRE is null and TIPO = 'FAC'",
        "select * from (select 'k' K, ID from T where TIPO = 'REM') s",
    };
    // In the second round each statement has been run before, so bound texts or a position left
    // over from the first run would give other rows.
    for (int round = 0; round < 2; ++round) {
        for (const char *s : statements) {
            const QString sql = QString::fromUtf8(s);
            EXPECT_EQ(through(*b, sql), direct(file, sql)) << s;
        }
    }
    // The program's T-SQL: rewritten once per shape, as each statement would be.
    for (const char *name : {"ana", "JOSE", "nadie"}) {
        // SQLite cannot run this text itself, so the comparison is with the equivalent written by
        // hand below. "nadie" matches no row, and the column name must come back all the same.
        const QString tsql = QStringLiteral("SET DATEFORMAT dmy; select ID from T with (nolock) where "
                                            "ISNULL(NOMBRE, '') = '%1' order by ID").arg(QLatin1String(name));
        const QString sqlite = QStringLiteral("select ID from T where ifnull(NOMBRE, '') = '%1' order by ID")
                                   .arg(QLatin1String(name));
        EXPECT_EQ(through(*b, tsql), direct(file, sqlite)) << name;
    }
    // Refused both times: the first failure must not leave anything behind that lets the second
    // run pass.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(b->query(QStringLiteral("select ID from T with (updlock) where TIPO = 'FAC'")), DbError);

    // The caller's values keep their places among the texts taken out.
    EXPECT_EQ(through(*b, QStringLiteral("select ID from T where TIPO = ? and NOMBRE in ('ana', 'O''Brien') and ID > ?"),
                      {DbValue(QStringLiteral("FAC")), DbValue(1)}),
              direct(file, QStringLiteral("select ID from T where TIPO = 'FAC' and NOMBRE in ('ana', 'O''Brien') "
                                          "and ID > 1")));
    // The shape has three placeholders, but the caller owes only two values, as the text 'FAC' is
    // filled in from the statement itself.
    const QString twoValues = QStringLiteral("select ID from T where TIPO = 'FAC' and ID > ? and ID < ?");
    // One value too few and one too many must both raise, instead of shifting into the place of
    // the text.
    EXPECT_THROW(b->query(twoValues, {DbValue(1)}), DbError);
    EXPECT_THROW(b->query(twoValues, {DbValue(1), DbValue(3), DbValue(5)}), DbError);
    // Of the FAC rows 1, 3 and 4, only 3 lies strictly between 1 and 4.
    EXPECT_EQ(through(*b, twoValues, {DbValue(1), DbValue(4)}).rows, (QList<QStringList>{{QStringLiteral("3")}}));
    EXPECT_THROW(b->query(QStringLiteral("select ID from T where NOPE = 'x'")), DbError);
}

// Prepared shapes never stand in the way of the schema, of other
// connections or of closing, and stay right when many come and go.
TEST_F(ShapedStatements, KeptStatementsFollowTheDatabase)
{
    // The star matters here: the columns depend on the table at the time of the run, not on the
    // text of the statement.
    const QString byX = QStringLiteral("select * from U where X = '%1' order by ID");
    EXPECT_EQ(through(*b, byX.arg(QStringLiteral("a"))).names.size(), 3);
    // The shape stays the same while the table grows from three columns to four, so a statement
    // prepared before this must report Z as well.
    b->execute(QStringLiteral("ALTER TABLE U ADD COLUMN Z INT"));
    const Rows after = through(*b, byX.arg(QStringLiteral("b")));
    EXPECT_EQ(after.names.last(), QStringLiteral("Z"));
    EXPECT_EQ(after.rows, (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("b"),
                                                QStringLiteral("<null>")}}));

    // A second connection writes right after a read of this one.
    SqliteBackend other(file);
    other.open();
    // The read must be over when through() returns. In rollback-journal mode an unfinished one
    // would keep a shared lock on the file and hold up the other connection's commit.
    through(*b, byX.arg(QStringLiteral("a")));
    other.beginTransaction(DbBackend::TransactionMode::Immediate);
    other.execute(QStringLiteral("INSERT INTO U (ID, T_ID, X) VALUES (9, 2, 'a')"));
    other.commit();
    // Rows 1 and 3 from SetUp and the row 9 just committed by the other connection.
    EXPECT_EQ(through(*b, byX.arg(QStringLiteral("a"))).rows.size(), 3);

    // Many shapes, more than are kept; the first ones again.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(through(*b, QStringLiteral("select ID + %1 from T where TIPO = 'REM'").arg(i)).rows,
                  (QList<QStringList>{{QString::number(2 + i)}}));
    EXPECT_EQ(through(*b, QStringLiteral("select ID + 0 from T where TIPO = 'FAC' order by 1")).rows.size(), 3);

    // The same columns made again with other types: read as the new ones.
    EXPECT_EQ(b->query(byX.arg(QStringLiteral("a")))->columns().at(0).type, DbType::Int32);
    // SQLite will not drop a table while a statement of the same connection is still reading, so
    // the query above must have left none active.
    b->execute(QStringLiteral("DROP TABLE U"));
    // The four column names are the same as before and only the types of ID and Z differ, so names
    // alone cannot show that the table is another one.
    b->execute(QStringLiteral("CREATE TABLE U (ID VARCHAR(5), T_ID INT, X TEXT, Z BIT)"));
    b->execute(QStringLiteral("INSERT INTO U VALUES ('x1', 1, 'a', 1)"));
    RecordsetPtr remade = b->query(byX.arg(QStringLiteral("a")));
    EXPECT_EQ(remade->columns().at(0).type, DbType::String);
    EXPECT_EQ(remade->columns().at(3).type, DbType::Bool);
    EXPECT_EQ(remade->value(0), DbValue(QStringLiteral("x1")));

    b->execute(QStringLiteral("DROP TABLE U"));
    // The same text ran well a moment ago, and with the table gone it must raise rather than
    // answer from what was kept.
    EXPECT_THROW(b->query(byX.arg(QStringLiteral("a"))), DbError);
    // Prepared statements belong to their connection, so none from before close() may be used once
    // the backend is open again.
    b->close();
    b->open();
    EXPECT_EQ(through(*b, QStringLiteral("select ID from T where TIPO = 'REM'")).rows,
              (QList<QStringList>{{QStringLiteral("2")}}));
}
