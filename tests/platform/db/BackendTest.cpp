/*
 * Exercises the database layer against real SQLite files: typed parameters and results, provider
 * errors, transactions, collation, repeated writes and read batches. The parameterized tests run
 * once per engine and reach it through DbBackend pointers made by connect(), so the same
 * expectations hold for both apart from the branches on odbc. The remaining backend tests build
 * their own file and drive one backend class directly. SqliteBackend refuses to open a file that
 * does not exist, so the tables are set up before open() is called. Failures of the layer arrive
 * as DbError.
 */
#include "DbTestSupport.h"
#include "platform/db/OdbcBackend.h"
#include "platform/db/TextFold.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform::db;

namespace {

// The same connection, transaction and type checks run on SQLite through its
// C API and through the ODBC driver manager with the SQLite ODBC driver.
struct BackendKind
{
    // Serves as the suffix of the test name too, so it must be unique and hold just letters,
    // digits and underscores, as googletest demands.
    const char *name;
    bool odbc;
};

// Googletest finds this overload by argument lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const BackendKind &k, std::ostream *os) { *os << k.name; }

// Each test gets a new fixture object, hence a new directory and an empty DOCS table, so rows from
// one test or engine cannot reach another.
class Backend : public ::testing::TestWithParam<BackendKind>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing driver shows up
        // as one clear failure and not as a string of connection errors.
        if (GetParam().odbc) {
            ASSERT_FALSE(dbtest::sqliteOdbcDriver().isEmpty()) << "the SQLite ODBC driver (libsqliteodbc) is missing";
        }
        file = dir.file(QStringLiteral("empresa.db"));
        // The column order matters: ReadsTypedValues inserts its first row without naming columns
        // and checks the definitions by position, such as c[4] for IMPORTE.
        dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE DOCS (ID_DOCS INTEGER PRIMARY KEY, NOMBRE VARCHAR(30), "
                                                "FECHA DATETIME, ANULADO BIT, IMPORTE DECIMAL(18,2), CANT INT, "
                                                "PRECIO FLOAT, LOGO VARBINARY(100))")});
    }

    // Each call opens a separate connection to the same file, which is what lets a test look at
    // one connection's work from another. An error from open() leaves here as an exception and
    // fails the test.
    std::unique_ptr<DbBackend> connect()
    {
        std::unique_ptr<DbBackend> b;
        if (GetParam().odbc)
            b = std::make_unique<OdbcBackend>(dbtest::odbcConnectionString(file));
        else
            b = std::make_unique<SqliteBackend>(file);
        b->open();
        return b;
    }

    // SQLite has no table hints, so this query also shows that the backend takes the T-SQL nolock
    // hint out before the engine parses the text.
    int count(DbBackend &b)
    {
        RecordsetPtr rs = b.query(QStringLiteral("select count(*) from DOCS with (nolock)"));
        return rs->value(0).toInt32();
    }

    // Connections are locals of the test body, so they are destroyed before this member is.
    testsupport::TempDir dir;
    QString file;
};

} // namespace

TEST_P(Backend, ReadsTypedValues)
{
    auto b = connect();
    EXPECT_EQ(b->dialect().kind(), SqlDialect::Kind::Sqlite);
    // The 250 milliseconds are there to catch a driver or format that cuts times to whole seconds.
    const DbValue when = DbValue::fromDateTime(QDateTime(QDate(2024, 3, 1), QTime(9, 30, 0, 250)));
    // The return value is the number of rows written. The byte array needs its explicit length 3:
    // it starts with a zero byte, and without a length QByteArray would stop there and be empty.
    EXPECT_EQ(b->execute(QStringLiteral("insert into DOCS values (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {DbValue(1), DbValue(QStringLiteral("Ñandú S.A.")), when, DbValue(true),
                          DbValue(Decimal::parse(u"1234.56").value()), DbValue(7), DbValue(0.5),
                          DbValue(QByteArray("\x00\x01\xff", 3))}),
              1);
    // This row comes from literals in the SQL text, not from bound values, so reading it covers
    // values the backend did not format itself, such as a date stored as text and 0.1 stored as a
    // floating point number.
    b->execute(QStringLiteral("insert into DOCS (ID_DOCS, NOMBRE, FECHA, ANULADO, IMPORTE) "
                              "values (2, 'O''Brien', '2023-12-31 00:00:00', 0, 0.1)"));
    // The seven columns left out become null and are checked at the third row.
    b->execute(QStringLiteral("insert into DOCS (ID_DOCS) values (3)"));

    // SET DATEFORMAT means nothing to SQLite. The text must still run, and the recordset must be
    // that of the select behind it.
    RecordsetPtr rs = b->query(QStringLiteral("SET DATEFORMAT dmy; select * from DOCS with (nolock) order by ID_DOCS"));
    ASSERT_EQ(rs->recordCount(), 3);
    const QList<ColumnDef> &c = rs->columns();
    EXPECT_EQ(c[1].type, DbType::String);
    // The size is the declared 30, not the length of the longest stored name.
    EXPECT_EQ(c[1].size, 30);
    EXPECT_EQ(c[2].type, DbType::DateTime);
    EXPECT_EQ(c[3].type, DbType::Bool);
    EXPECT_EQ(c[4].type, DbType::Decimal);
    if (!GetParam().odbc) { // the ODBC driver reports every decimal with scale 0
        EXPECT_EQ(c[4].scale, 2);
    }
    EXPECT_EQ(c[7].type, DbType::Bytes);

    EXPECT_EQ(rs->value(u"NOMBRE"), DbValue(QStringLiteral("Ñandú S.A.")));
    EXPECT_EQ(rs->value(u"FECHA").toMSecs(), when.toMSecs());
    EXPECT_EQ(rs->value(u"ANULADO").kind(), DbValue::Kind::Bool);
    EXPECT_TRUE(rs->value(u"ANULADO").toBool());
    EXPECT_EQ(rs->value(u"IMPORTE").kind(), DbValue::Kind::Decimal);
    EXPECT_EQ(rs->value(u"IMPORTE").toDecimal().toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(rs->value(u"CANT").kind(), DbValue::Kind::Int32);
    EXPECT_EQ(rs->value(u"PRECIO").toDouble(), 0.5);
    EXPECT_EQ(rs->value(u"LOGO").toBytes(), QByteArray("\x00\x01\xff", 3));
    // The query orders by ID_DOCS, so the cursor moves from row 1 to 2 and then to 3.
    rs->moveNext();
    EXPECT_EQ(rs->value(u"NOMBRE"), DbValue(QStringLiteral("O'Brien")));
    EXPECT_EQ(rs->value(u"FECHA").toDate(), QDate(2023, 12, 31));
    EXPECT_FALSE(rs->value(u"ANULADO").toBool());
    // Compared as decimals: a value carrying binary noise from the stored floating point 0.1 would
    // fail here.
    EXPECT_EQ(rs->value(u"IMPORTE").toDecimal(), Decimal::parse(u"0.1").value());
    rs->moveNext();
    // Starts at 1 because column 0 is the key, which holds 3.
    for (int i = 1; i < rs->columnCount(); ++i)
        EXPECT_TRUE(rs->value(i).isNull()) << c[i].name.toStdString();

    // Parameters of every kind find their rows again.
    struct Lookup
    {
        const char *column;
        // Each value must match row 1 alone. The amount is written 1234.560 while 1234.56 was
        // inserted, so it has to match as a number despite the extra digit. Row 2 differs in all
        // four columns, and row 3 holds nulls, which no equality matches.
        DbValue value;
    } lookups[] = {
        {"FECHA", when},
        {"IMPORTE", DbValue(Decimal::parse(u"1234.560").value())},
        {"ANULADO", DbValue(true)},
        {"NOMBRE", DbValue(QStringLiteral("Ñandú S.A."))},
    };
    for (const Lookup &l : lookups) {
        RecordsetPtr found = b->query(QStringLiteral("select ID_DOCS from DOCS where %1 = ?").arg(QLatin1String(l.column)),
                                      {l.value});
        ASSERT_EQ(found->recordCount(), 1) << l.column;
        EXPECT_EQ(found->value(0).toInt32(), 1) << l.column;
    }
    EXPECT_EQ(b->primaryKey(QStringLiteral("DOCS")), QStringList{QStringLiteral("ID_DOCS")});

    // A float reads back as the very number stored (text of 15 digits would
    // not), so it finds its own row again. The SQLite ODBC driver itself keeps
    // only 15 digits.
    if (!GetParam().odbc) {
        // One third has no short decimal form: cut to 0.333333333333333 it is a different double,
        // and both the equality and the search below would fail.
        const double third = 1.0 / 3.0;
        b->execute(QStringLiteral("update DOCS set PRECIO = ? where ID_DOCS = 2"), {DbValue(third)});
        const DbValue read = b->query(QStringLiteral("select PRECIO from DOCS where ID_DOCS = 2"))->value(0);
        EXPECT_EQ(read.toDouble(), third);
        // Binds the value just read, not the original constant, so the whole round trip is tested.
        // The other rows hold 0.5 and null.
        EXPECT_EQ(b->query(QStringLiteral("select ID_DOCS from DOCS where PRECIO = ?"), {read})->recordCount(), 1);
    }
}

TEST_P(Backend, TransactionsAndSecondConnections)
{
    auto a = connect();
    auto other = connect();
    a->beginTransaction(DbBackend::TransactionMode::Immediate);
    EXPECT_TRUE(a->inTransaction());
    a->execute(QStringLiteral("insert into DOCS (ID_DOCS, NOMBRE) values (1, 'x')"));
    // A connection sees its own uncommitted row, while the other one still reads the last
    // committed state.
    EXPECT_EQ(count(*a), 1);
    EXPECT_EQ(count(*other), 0); // not committed yet
    a->commit();
    EXPECT_FALSE(a->inTransaction());
    EXPECT_EQ(count(*other), 1);

    // Uses the default mode this time. The delete empties the table inside the transaction, so the
    // count of 1 afterwards proves that the rollback brought the row back.
    a->beginTransaction();
    a->execute(QStringLiteral("delete from DOCS"));
    a->rollback();
    EXPECT_EQ(count(*other), 1);
    // Matching no row is not an error; it is reported as a count of 0.
    EXPECT_EQ(a->execute(QStringLiteral("update DOCS set NOMBRE = 'y' where ID_DOCS = 99")), 0);
}

TEST_P(Backend, ReportsProviderErrors)
{
    auto b = connect();
    try {
        b->query(QStringLiteral("select * from NO_SUCH_TABLE"));
        // Reached when the query returns normally. FAIL records the failure and leaves the test,
        // so the checks in the handler are not silently passed over.
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.provider(), GetParam().odbc ? DbProvider::SqliteOdbc : DbProvider::Sqlite);
        EXPECT_TRUE(e.message().contains(QLatin1String("NO_SUCH_TABLE"))) << e.message().toStdString();
        // The error carries the statement as the caller wrote it.
        EXPECT_EQ(e.sql(), QStringLiteral("select * from NO_SUCH_TABLE"));
    }
    b->execute(QStringLiteral("insert into DOCS (ID_DOCS) values (1)"));
    // Repeats the key just inserted, which breaks the primary key.
    EXPECT_THROW(b->execute(QStringLiteral("insert into DOCS (ID_DOCS) values (1)")), DbError);
    // Unlike nolock, which is accepted and dropped, this hint must be refused with an error.
    EXPECT_THROW(b->query(QStringLiteral("select * from DOCS with (updlock)")), DbError);
    // Values and placeholders must match one to one.
    EXPECT_THROW(b->query(QStringLiteral("select * from DOCS where ID_DOCS = ?")), DbError);
    if (!GetParam().odbc) { // the ODBC driver ignores values beyond its placeholders
        EXPECT_THROW(b->query(QStringLiteral("select * from DOCS"), {DbValue(1)}), DbError);
    }
}

TEST(OdbcBackend, ReportsAMissingDriver)
{
    // The path names a library that does not exist, so the driver manager fails while loading it
    // and no database file is needed.
    OdbcBackend b(QStringLiteral("DRIVER=/nonexistent/libnothing.so;Database=x.db"));
    try {
        b.open();
        FAIL() << "opened";
    } catch (const DbError &e) {
        // The ODBC diagnostics must survive into the exception: a state code, and a message that
        // names the library.
        EXPECT_FALSE(e.sqlState().isEmpty());
        EXPECT_TRUE(e.message().contains(QLatin1String("libnothing.so"))) << e.message().toStdString();
    }
    // A failed open leaves the object closed.
    EXPECT_FALSE(b.isOpen());
}

// Runs each TEST_P of the fixture once per engine, under names such as
// Engines/Backend.ReadsTypedValues/SqliteApi.
INSTANTIATE_TEST_SUITE_P(Engines, Backend,
                         ::testing::Values(BackendKind{"SqliteApi", false}, BackendKind{"SqliteOdbc", true}),
                         [](const ::testing::TestParamInfo<BackendKind> &info) {
                             return std::string(info.param.name);
                         });

// SQLite does not ship a collation called Modern_Spanish_CI_AI, so the queries here depend on the
// one the connection supplies.
TEST(SqliteBackend, FoldingCollationAndTrailingBlanks)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("c.db"));
    dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE T (ID INT, NOMBRE VARCHAR(20) COLLATE Modern_Spanish_CI_AI)"),
                             QStringLiteral("INSERT INTO T VALUES (1, 'Ñandú'), (2, 'NANDU'), (3, 'AB  '), (4, 'Oso'), "
                                            "(5, 'nube')")});
    SqliteBackend b(file);
    b.open();
    struct Case
    {
        const char *name;
        const char *value;
        // The rows expected to match, in ID order; an empty list means that nothing may match.
        QList<int> ids;
    } cases[] = {
        {"case and accents folded, ñ kept", "ÑANDU", {1}},
        {"n is not ñ", "nandu", {2}},
        {"trailing blanks ignored", "AB", {3}},
        {"trailing blanks on both sides", "ab ", {3}},
        {"leading blanks count", " AB", {}},
    };
    for (const Case &c : cases) {
        // The column's own collation decides the comparison. For "ab " against the stored 'AB  ',
        // blanks at the end count on neither side and case is folded, so row 3 matches.
        RecordsetPtr rs = b.query(QStringLiteral("select ID from T where NOMBRE = ? order by ID"),
                                  {DbValue(QString::fromUtf8(c.value))});
        QList<int> ids;
        for (; !rs->eof(); rs->moveNext())
            ids << rs->value(0).toInt32();
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // Spanish order: ñ after n, before o.
    RecordsetPtr rs = b.query(QStringLiteral("select ID from T where ID in (1, 2, 4, 5) order by NOMBRE"));
    QList<int> order;
    for (; !rs->eof(); rs->moveNext())
        order << rs->value(0).toInt32();
    // NANDU, nube, Ñandú, Oso. Rows 2 and 5 share the first letter and are settled by a before u;
    // ñ then sorts as a letter of its own, even though its second letter is an a.
    EXPECT_EQ(order, (QList<int>{2, 5, 1, 4}));
    // The T-SQL form of the same comparison runs too.
    EXPECT_EQ(b.query(QStringLiteral("select ID from T with (nolock) where NOMBRE = 'ñandu' collate "
                                     "Modern_Spanish_CI_AI"))
                  ->recordCount(),
              1);
}

TEST(SqliteBackend, NeverCreatesAMissingDatabase)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("missing.db"));
    SqliteBackend b(file);
    EXPECT_THROW(b.open(), DbError);
    // Checked after the failed open, since opening with SQLite's usual flags would leave a new
    // empty database behind.
    EXPECT_FALSE(QFile::exists(file));
    // A backend that is not open answers a query with DbError.
    EXPECT_THROW(b.query(QStringLiteral("select 1")), DbError);
}

TEST(SqliteBackend, ResultColumnsKnowTheirTables)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("m.db"));
    dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE A (ID_A INTEGER PRIMARY KEY, N CHAR(3) NOT NULL)"),
                             QStringLiteral("INSERT INTO A VALUES (1, 'x')")});
    SqliteBackend b(file);
    b.open();
    // One key column, one plain column and one computed column, all through an alias; the base
    // table must come back as A, the name it was created with.
    RecordsetPtr rs = b.query(QStringLiteral("select a.ID_A, a.N, a.ID_A + 1 as NEXT from A a"));
    const QList<ColumnDef> &c = rs->columns();
    EXPECT_EQ(c[0].baseTable, QStringLiteral("A"));
    EXPECT_TRUE(c[0].attributes & caKeyColumn);
    EXPECT_EQ(c[1].type, DbType::FixedChar);
    EXPECT_FALSE(c[1].acceptsNull());
    // An expression belongs to no table, so there is nowhere to write a changed value back to.
    EXPECT_TRUE(c[2].baseTable.isEmpty());
    EXPECT_FALSE(c[2].isWritable());
    EXPECT_EQ(rs->value(2), DbValue(2));
}

TEST(SqliteBackend, AutoIncrementColumnsAreMarked)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("a.db"));
    dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, N int)"),
                             QStringLiteral("INSERT INTO T (N) VALUES (7)")});
    SqliteBackend b(file);
    b.open();
    // The third column reads the same ID through an expression, and the mark must not follow it
    // there.
    RecordsetPtr rs = b.query(QStringLiteral("select ID, N, ID + 0 as E from T"));
    const QList<ColumnDef> &c = rs->columns();
    EXPECT_TRUE(c[0].autoIncrement);
    EXPECT_FALSE(c[1].autoIncrement);
    EXPECT_FALSE(c[2].autoIncrement);
}

// The database's text comparison, on UTF-16 and on UTF-8 texts alike.
TEST(TextFold, FoldedComparisonInBothEncodings)
{
    struct Case
    {
        const char *a;
        const char *b;
        // Just the sign counts: -1 when a sorts first, 0 when equal, 1 when b does. In "é1"
        // against "E2" the first letters fold to the same one and the digits decide. "ab" sorts
        // before "abé" as its prefix. "Zeta" sorts after "árbol" because á counts as a, although
        // its code point is above that of Z.
        int expected;
    } cases[] = {
        {"ABC", "abc", 0},      {"abc  ", "ABC", 0},    {"abc", "abd", -1},     {"abd", "abc", 1},
        {"ab", "abc", -1},      {"ab", "abé", -1},      {"abé", "ab", 1},       {"abc", "abdé", -1},
        {"é1", "E2", -1},       {"José", "JOSE", 0},    {"nube", "ñandú", -1},  {"ñu", "oso", -1},
        {"a_b", "a-b", 1},      {"", "  ", 0},          {" a", "a", -1},        {"Zeta", "árbol", 1},
    };
    // The comparisons may return any negative or positive number, so results are reduced to their
    // sign first.
    const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(compareFoldedIgnoringTrailingBlanks(a, b)), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(sign(compareFoldedIgnoringTrailingBlanksUtf8(QByteArrayView(c.a), QByteArrayView(c.b))), c.expected)
            << c.a << " / " << c.b;
    }
}

// The collation compares UTF-8 texts itself and UTF-16 texts itself: a
// database of either encoding finds and orders the same rows.
TEST(SqliteBackend, FoldingCollationInBothEncodings)
{
    // The position in this list becomes the row's ID, so Ñandú is 0, árbol is 4 and "Arbol  " is
    // 5.
    const QStringList names = {QStringLiteral("Ñandú"), QStringLiteral("NANDU"), QStringLiteral("nube"),
                               QStringLiteral("Oso"),   QStringLiteral("árbol"), QStringLiteral("Arbol  "),
                               QStringLiteral("ÁRBOLES"), QStringLiteral("zeta"), QStringLiteral("Çedilla"),
                               QStringLiteral("cedilla")};
    for (const char *encoding : {"UTF-8", "UTF-16le"}) {
        SCOPED_TRACE(encoding);
        testsupport::TempDir dir;
        const QString file = dir.file(QStringLiteral("e.db"));
        QStringList setup = {QStringLiteral("PRAGMA encoding = '%1'").arg(QLatin1String(encoding)),
                             QStringLiteral("CREATE TABLE T (ID INT, NOMBRE VARCHAR(20) COLLATE Modern_Spanish_CI_AI)"),
                             QStringLiteral("CREATE INDEX T_NOMBRE ON T (NOMBRE)")};
        for (int i = 0; i < names.size(); ++i)
            setup << QStringLiteral("INSERT INTO T VALUES (%1, '%2')").arg(i).arg(names[i]);
        dbtest::runOnFile(file, setup);
        SqliteBackend b(file);
        b.open();
        ASSERT_EQ(b.query(QStringLiteral("PRAGMA encoding"))->value(0).toString(), QLatin1String(encoding));

        QStringList order;
        // ID breaks ties between names the collation holds equal: árbol (4) comes before "Arbol  "
        // (5), and Çedilla (8) before cedilla (9). Without it their order would not be fixed.
        for (RecordsetPtr rs = b.query(QStringLiteral("select NOMBRE from T order by NOMBRE, ID")); !rs->eof();
             rs->moveNext())
            order << rs->value(0).toString();
        EXPECT_EQ(order, (QStringList{QStringLiteral("árbol"), QStringLiteral("Arbol  "), QStringLiteral("ÁRBOLES"),
                                      QStringLiteral("Çedilla"), QStringLiteral("cedilla"), QStringLiteral("NANDU"),
                                      QStringLiteral("nube"), QStringLiteral("Ñandú"), QStringLiteral("Oso"),
                                      QStringLiteral("zeta")}));
        // Through the index, a bound value and a literal alike.
        EXPECT_EQ(b.query(QStringLiteral("select ID from T where NOMBRE = ? order by ID"), {DbValue(QStringLiteral("ARBOL"))})
                      ->recordCount(),
                  2);
        // Ñandú has ID 0. NANDU must not match, as n and ñ are different letters.
        EXPECT_EQ(b.query(QStringLiteral("select ID from T where NOMBRE = 'ñandu '"))->value(0), DbValue(0));
        // The three are Ñandú, Oso and zeta; nube stays below because u comes before z.
        EXPECT_EQ(b.query(QStringLiteral("select count(*) from T where NOMBRE > 'nz'"))->value(0).toInt32(), 3);
    }
}

// Whole numbers stored as such are read without their text; they must come
// out as their text would have.
TEST(SqliteBackend, WholeNumbersReadAsTheirColumnTypeSays)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("n.db"));
    struct Case
    {
        const char *declared;
        // Some numbers fit the declared type and others do not, such as 300 in a TINYINT. SQLite
        // stores them all, since a declared type does not limit the range there.
        qint64 stored;
    } cases[] = {
        {"TINYINT", 7},  {"TINYINT", 300},    {"SMALLINT", -70000},      {"INT", 1LL << 40},
        {"BIGINT", -(1LL << 62)}, {"BIT", 1}, {"BIT", 0}, {"DECIMAL(10,2)", 12}, {"MONEY", -5},
        {"DATETIME", 45000},
    };
    QStringList setup;
    // Each case gets a table of its own, T0 to T9, with the single column V.
    for (int i = 0; i < int(std::size(cases)); ++i)
        setup << QStringLiteral("CREATE TABLE T%1 (V %2)").arg(i).arg(QLatin1String(cases[i].declared))
              << QStringLiteral("INSERT INTO T%1 VALUES (%2)").arg(i).arg(cases[i].stored);
    dbtest::runOnFile(file, setup);
    SqliteBackend b(file);
    b.open();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.declared);
        SCOPED_TRACE(c.stored);
        // Makes sure that the number really is stored as an integer; otherwise the case would not
        // reach the path it is meant to test.
        ASSERT_EQ(b.query(QStringLiteral("select typeof(V) from T%1").arg(i))->value(0).toString(),
                  QStringLiteral("integer"));
        ColumnDef def;
        applyDeclaredType(def, QLatin1String(c.declared));
        DbValue expected;
        // The expected result is not written down but computed by decoding the same number as
        // text, so the test demands agreement between the two ways of reading.
        const bool readable = decodeColumnText(def, QString::number(c.stored), &expected);
        if (!readable) {
            // If the text cannot be decoded for this type, the query itself must throw, before any
            // value is asked for.
            EXPECT_THROW(b.query(QStringLiteral("select V from T%1").arg(i)), DbError);
            continue;
        }
        const DbValue read = b.query(QStringLiteral("select V from T%1").arg(i))->value(0);
        // The kind is checked separately, so the right number in the wrong kind is reported as
        // such.
        EXPECT_EQ(read.kind(), expected.kind());
        EXPECT_EQ(read, expected);
    }
    // A bit column holding another number is refused, as its text is.
    dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE B (V BIT)"), QStringLiteral("INSERT INTO B VALUES (2)")});
    EXPECT_THROW(b.query(QStringLiteral("select V from B")), DbError);
}

// Writes and savepoints run again and again by one text with other values:
// each run sees its own values and the table as it is now, also after a
// failed run and after the table was made anew.
TEST(SqliteBackend, WritesRunAgainByTheirTextSeeTheirValuesAndTheSchema)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("w.db"));
    dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N VARCHAR(5) NOT NULL)")});
    SqliteBackend b(file);
    b.open();
    // Naming the columns keeps this text valid when the table is made anew below with its columns
    // in another order.
    const QString insert = QStringLiteral("INSERT INTO T (ID, N) VALUES (?, ?)");
    const QString update = QStringLiteral("UPDATE T SET N = ? WHERE ID = ?");
    b.beginTransaction();
    // The first pass keeps n1, the second is undone by its rollback, and the third keeps n3.
    for (int i = 1; i <= 3; ++i) {
        b.execute(QStringLiteral("SAVEPOINT uno"));
        EXPECT_EQ(b.execute(insert, {DbValue(i), DbValue(QStringLiteral("n%1").arg(i))}), 1);
        if (i == 2)
            b.execute(QStringLiteral("ROLLBACK TO SAVEPOINT uno"));
        // ROLLBACK TO undoes the changes but leaves the savepoint in place, so the second pass
        // needs the release as well.
        b.execute(QStringLiteral("RELEASE SAVEPOINT uno"));
    }
    // The first insert repeats key 1 and the second has one value for two placeholders. Neither
    // may end the open transaction or spoil the next run of the same text.
    EXPECT_THROW(b.execute(insert, {DbValue(1), DbValue(QStringLiteral("otra"))}), DbError);
    EXPECT_THROW(b.execute(insert, {DbValue(4)}), DbError);
    EXPECT_EQ(b.execute(update, {DbValue(QStringLiteral("x")), DbValue(3)}), 1);
    // No row has ID 9, so the count must be 0 and not the 1 left from the run before.
    EXPECT_EQ(b.execute(update, {DbValue(QStringLiteral("y")), DbValue(9)}), 0);
    b.commit();
    const RecordsetPtr kept = b.query(QStringLiteral("select group_concat(N, ',') from (select N from T order by ID)"));
    // Row 2 was rolled back and row 3 changed from n3 to x, which leaves n1 and x.
    EXPECT_EQ(kept->value(0), DbValue(QStringLiteral("n1,x")));

    b.execute(QStringLiteral("DROP TABLE T"));
    b.execute(QStringLiteral("CREATE TABLE T (N VARCHAR(5), ID INTEGER PRIMARY KEY, EXTRA INT DEFAULT 7)"));
    // The same text as before, now against a table whose first column is N. Nothing remembered
    // about the old table may send 5 to N or "z" to ID.
    EXPECT_EQ(b.execute(insert, {DbValue(5), DbValue(QStringLiteral("z"))}), 1);
    const RecordsetPtr rs = b.query(QStringLiteral("select ID, N, EXTRA from T"));
    EXPECT_EQ(rs->value(0), DbValue(5));
    EXPECT_EQ(rs->value(1), DbValue(QStringLiteral("z")));
    // The insert does not name EXTRA, so the declared default fills it.
    EXPECT_EQ(rs->value(2), DbValue(7));
    b.close();
    b.open();
    // The update text already ran on the connection that was closed; it must work on the new one
    // and find row 5.
    EXPECT_EQ(b.execute(update, {DbValue(QStringLiteral("w")), DbValue(5)}), 1);
}

// Reads of a batch share a snapshot; nothing else may be held back by it.
TEST(SqliteBackend, ReadBatchesHoldBackNoWriteAndNoTransaction)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("lotes.db"));
    dbtest::runOnFile(file, {QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N VARCHAR(5))")});
    SqliteBackend a(file), other(file);
    a.open();
    other.open();
    auto count = [](DbBackend &b) { return b.query(QStringLiteral("select count(*) from T"))->value(0).toInt32(); };
    {
        const ReadBatch batch(&a);
        // This read comes before the write below, so the batch is already in use when the write
        // arrives.
        EXPECT_EQ(count(a), 0);
        // The snapshot of a batch must not show up as a transaction of the caller's.
        EXPECT_FALSE(a.inTransaction());
        // A write on its own is committed at once, not when the batch ends.
        a.execute(QStringLiteral("insert into T (ID, N) values (1, 'a')"));
        // Asked through the second connection while the batch is still open, because the writer's
        // own connection would see the row even uncommitted.
        EXPECT_EQ(count(other), 1);
        EXPECT_EQ(count(a), 1);
        // A transaction of the program's own starts and ends as outside.
        a.beginTransaction(DbBackend::TransactionMode::Immediate);
        EXPECT_TRUE(a.inTransaction());
        a.execute(QStringLiteral("insert into T (ID, N) values (2, 'b')"));
        a.rollback();
        EXPECT_FALSE(a.inTransaction());
        // The rollback takes back row 2 alone; row 1 was committed on its own earlier.
        EXPECT_EQ(count(a), 1);
        EXPECT_EQ(count(other), 1);
    }

    // A message box inside a batch runs the event loop: the snapshot ends
    // there, and another workstation commits without waiting for the answer.
    {
        const ReadBatch batch(&a);
        // Reads first, so that there is a snapshot for the event loop to end.
        EXPECT_EQ(count(a), 1);
        QCoreApplication::processEvents();
        // With no busy timeout SQLite reports a lock at once, so a snapshot still in the way would
        // fail the insert below instead of merely delaying it.
        other.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
        EXPECT_NO_THROW(other.execute(QStringLiteral("insert into T (ID, N) values (4, 'd')")));
        // Puts the table back to one row, which the counts here and in the part below rely on.
        other.execute(QStringLiteral("delete from T where ID = 4"));
        EXPECT_EQ(count(a), 1);
    }

    // Another workstation's commit goes through while a long batch keeps reading.
    std::atomic<bool> written{false};
    // The thread uses a connection of its own. It borrows the file name and the flag by reference,
    // which is sound because it is joined before they go out of scope.
    std::thread writer([&] {
        SqliteBackend w(file);
        w.open();
        w.execute(QStringLiteral("insert into T (ID, N) values (3, 'c')"));
        written = true;
    });
    bool seenInBatch = false;
    {
        const ReadBatch batch(&a);
        QElapsedTimer t;
        t.start();
        // Row 1 plus the writer's row 3 makes 2. The loop stops as soon as that is seen, and the
        // limit of 8000 milliseconds keeps a failing run from going on forever.
        while (!t.hasExpired(8000) && !seenInBatch)
            seenInBatch = count(a) == 2;
    }
    // Joined after the batch has ended, so a writer that was held back until then could still
    // finish. The written flag alone would therefore pass; seenInBatch is what tells that the
    // commit came through during the batch.
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(seenInBatch) << "the writer waited for the whole batch";
}
