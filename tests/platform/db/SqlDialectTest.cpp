/*
 * Pins down the SQL text that SqlDialect produces for SQL Server and SQLite, and how connection
 * strings are mapped to a backend. The program's statements are written in T-SQL: prepare passes
 * them unchanged to SQL Server and rewrites a small set of constructs for SQLite. What cannot be
 * rewritten has to raise DbError, so that a statement does not run with another meaning. Literals,
 * identifiers and transaction statements are compared as exact text, and nothing is executed. A
 * change in spacing or letter case of the generated SQL therefore fails here.
 */
#include "DbTestSupport.h"
#include "platform/db/SqlDialect.h"

#include <gtest/gtest.h>

using namespace platform::db;

TEST(SqlDialect, SqliteRewriteOfTheProgramsTSql)
{
    // Removing the hint leaves the blanks on both sides of it, hence the double space in the
    // expected text, while the blank between ISNULL and its parenthesis disappears. Quoted texts
    // and bracketed names must pass through untouched, even when they contain the words being
    // rewritten.
    struct Case
    {
        const char *name;
        const char *sql;
        const char *expected;
    } cases[] = {
        {"nolock hint", "select * from Sta14 with (nolock) where X = 1", "select * from Sta14  where X = 1"},
        {"nolock any case and blanks", "select * from a WITH( NOLOCK ) join b with (nolock) on 1=1",
         "select * from a  join b  on 1=1"},
        {"isnull", "select isnull(A, 0), ISNULL (B,'') from T", "select ifnull(A, 0), ifnull(B,'') from T"},
        {"leading date format", "SET DATEFORMAT dmy; select 1", "select 1"},
        {"date format twice", "SET DATEFORMAT dmy; SET DATEFORMAT dmy;select 1", "select 1"},
        {"only the date format", "Set DateFormat dmy", ""},
        {"quoted text untouched", "select 'with (nolock) isnull(' from T", "select 'with (nolock) isnull(' from T"},
        {"bracketed name untouched", "select [isnull(x] from T", "select [isnull(x] from T"},
        {"folding collation kept", "select * from T where A = 'x' COLLATE Modern_Spanish_CI_AI",
         "select * from T where A = 'x' COLLATE Modern_Spanish_CI_AI"},
        {"identifier that contains isnull", "select myisnull(a) from T", "select myisnull(a) from T"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlDialect::sqlite().prepare(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.name;

    // Dropping these would change what the statement does: a lock hint, an index hint beside
    // nolock, a case-sensitive collation, and a date format set after the first statement. They
    // are refused as a whole.
    for (const char *unsupported : {"select * from T with (updlock)", "select * from T with (nolock, index(ix))",
                                    "select * from T where A = B collate Latin1_General_CS_AS",
                                    "select 1; set dateformat mdy"}) {
        EXPECT_THROW(SqlDialect::sqlite().prepare(QString::fromLatin1(unsupported)), DbError) << unsupported;
    }
    // Through ODBC SQLite has no folding collation: asking for it is an error, not a silent change.
    const SqlDialect odbcSqlite(SqlDialect::Kind::Sqlite, false, DbProvider::SqliteOdbc);
    EXPECT_THROW(odbcSqlite.prepare(QStringLiteral("select 1 where 'a' = 'A' collate Modern_Spanish_CI_AI")), DbError);

    // SQL Server receives the text as written.
    const QString tsql = QStringLiteral("SET DATEFORMAT dmy; select isnull(A,0) from T with (nolock)");
    EXPECT_EQ(SqlDialect::sqlServer().prepare(tsql), tsql);
    // SQL Server gets the date format once per session because its date literals are written day
    // first; SQLite's are written year first and need no such setting.
    EXPECT_EQ(SqlDialect::sqlServer().sessionSetup(), QStringList{QStringLiteral("Set DateFormat dmy")});
    EXPECT_TRUE(SqlDialect::sqlite().sessionSetup().isEmpty());
}

TEST(SqlDialect, DateFormatPrefixIsNeverDoubled)
{
    const QString once = SqlDialect::withDateFormatPrefix(QStringLiteral("select 1"));
    EXPECT_EQ(once, QStringLiteral("SET DATEFORMAT dmy; select 1"));
    // Applying the prefix to its own result must change nothing, so callers may pass a text that
    // already went through it.
    EXPECT_EQ(SqlDialect::withDateFormatPrefix(once), once);
    // An existing prefix is recognised in any letter case, after leading blanks and without a
    // semicolon, and the text comes back exactly as given.
    EXPECT_EQ(SqlDialect::withDateFormatPrefix(QStringLiteral("  set dateformat dmy\nselect 2")),
              QStringLiteral("  set dateformat dmy\nselect 2"));
}

TEST(SqlDialect, LiteralsOnBothDialects)
{
    const qint64 jan5 = DbValue::fromDateTime(QDateTime(QDate(2024, 1, 5), QTime(0, 0))).toMSecs();
    const qint64 jan5At = DbValue::fromDateTime(QDateTime(QDate(2024, 1, 5), QTime(14, 3, 9))).toMSecs();
    // The column type decides the form, not just the value. The same moment, 14:03:09 on 5
    // January, loses its time as Date and its day as Time, where SQLite stores day zero,
    // 1899-12-30, in its place. At midnight SQL Server's literal leaves the time out, while
    // SQLite's keeps 00:00:00 so that stored texts have one form and sort by date.
    struct Case
    {
        const char *name;
        DbValue value;
        DbType type;
        const char *sqlServer;
        const char *sqlite;
    } cases[] = {
        {"date", DbValue::fromMSecs(jan5At), DbType::Date, "'05/01/2024'", "'2024-01-05 00:00:00'"},
        {"date-time at midnight", DbValue::fromMSecs(jan5), DbType::DateTime, "'05/01/2024'", "'2024-01-05 00:00:00'"},
        {"date-time", DbValue::fromMSecs(jan5At), DbType::DateTime, "'05/01/2024 14:03:09'", "'2024-01-05 14:03:09'"},
        {"time", DbValue::fromMSecs(jan5At), DbType::Time, "'14:03:09'", "'1899-12-30 14:03:09'"},
        {"true", DbValue(true), DbType::Bool, "1", "1"},
        {"false", DbValue(false), DbType::Bool, "0", "0"},
        {"text with quote", DbValue(QStringLiteral("O'Higgins")), DbType::String, "'O''Higgins'", "'O''Higgins'"},
        {"only a quote", DbValue(QStringLiteral("'")), DbType::String, "''''", "''''"},
        {"empty text", DbValue(QString()), DbType::String, "''", "''"},
        {"null", DbValue::null(), DbType::Int32, "Null", "Null"},
        {"unassigned", DbValue(), DbType::String, "Null", "Null"},
        {"decimal", DbValue(Decimal::parse(u"-1234.50").value()), DbType::Decimal, "-1234.5", "-1234.5"},
        {"number given as text", DbValue(QStringLiteral(" 12,5 ")), DbType::Double, "12.5", "12.5"},
        {"first day of 1753", DbValue::fromDate(QDate(1753, 1, 1)), DbType::Date, "'01/01/1753'", "'1753-01-01 00:00:00'"},
        {"last day of 9999", DbValue::fromDate(QDate(9999, 12, 31)), DbType::DateTime, "'31/12/9999'",
         "'9999-12-31 00:00:00'"},
    };
    for (const Case &c : cases) {
        // Both dialects get the same value and type, so a row shows side by side where their texts
        // differ and where they must agree.
        EXPECT_EQ(SqlDialect::sqlServer().literal(c.value, c.type), QString::fromUtf8(c.sqlServer)) << c.name;
        EXPECT_EQ(SqlDialect::sqlite().literal(c.value, c.type), QString::fromUtf8(c.sqlite)) << c.name;
    }

    // Outside what SQL Server's datetime holds, on both dialects.
    const DbValue outOfRange[] = {DbValue::fromDate(QDate(1752, 12, 31)),
                                  DbValue::fromDateTime(QDateTime(QDate(9999, 12, 31), QTime(10, 0)))};
    // The limits are tight: 1 January 1753 and midnight of 31 December 9999 pass in the table
    // above, while the day before the first and 10:00 on the last are rejected.
    for (const DbValue &v : outOfRange) {
        // SQLite could store these dates, but it applies the same range so that both backends
        // accept the same data.
        for (const SqlDialect *d : {&SqlDialect::sqlServer(), &SqlDialect::sqlite()}) {
            try {
                d->literal(v, DbType::DateTime);
                // FAIL leaves the test function at once, so values after the first one wrongly
                // accepted are not tried.
                FAIL() << "no range error for " << v.toString().toStdString();
            } catch (const DbConvertError &e) {
                // The message is compared word for word; rewording it in the database layer means
                // changing it here too.
                EXPECT_EQ(e.message(), QStringLiteral("La fecha está fuera del rango admitido por la base de datos."));
            }
        }
    }
    // A text that is not a number never reaches the SQL of a numeric column.
    EXPECT_THROW(SqlDialect::sqlServer().literal(DbValue(QStringLiteral("1; drop table x")), DbType::Int32),
                 DbConvertError);
}

TEST(SqlDialect, NamesAndIdQueries)
{
    // A name with a blank needs brackets to be read as one identifier; the plain name in the next
    // check is left as it is.
    EXPECT_EQ(SqlDialect::fieldName(QStringLiteral("COD CLIENT")), QStringLiteral("[COD CLIENT]"));
    EXPECT_EQ(SqlDialect::fieldName(QStringLiteral("COD_CLIENT")), QStringLiteral("COD_CLIENT"));
    // Inside brackets a closing bracket is doubled, otherwise the name would end at the one in the
    // middle.
    EXPECT_EQ(SqlDialect::quoteIdentifier(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
    // UPDLOCK with HOLDLOCK keeps the range locked until the transaction ends, so two sessions
    // cannot both read the same maximum and derive the same next ID.
    EXPECT_EQ(SqlDialect::sqlServer().maxIdQuery(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")),
              QStringLiteral("SELECT MAX([ID_GVA124]) FROM [gva124] WITH (UPDLOCK, HOLDLOCK)"));
    // SQLite has no table hints; it admits one writer at a time for the whole database.
    EXPECT_EQ(SqlDialect::sqlite().maxIdQuery(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")),
              QStringLiteral("SELECT MAX([ID_GVA124]) FROM [gva124]"));
}

TEST(SqlDialect, TransactionStatements)
{
    // SQL Server: explicit, so "SAVE TRANSACTION" may come first, and a
    // rollback after the server ended the transaction is no error.
    const SqlDialect &ss = SqlDialect::sqlServer();
    // The argument makes no difference on SQL Server, where both calls give the same statement.
    EXPECT_EQ(ss.beginTransactionSql(true), QStringLiteral("BEGIN TRANSACTION"));
    EXPECT_EQ(ss.beginTransactionSql(false), QStringLiteral("BEGIN TRANSACTION"));
    EXPECT_EQ(ss.commitSql(), QStringLiteral("COMMIT TRANSACTION"));
    // ROLLBACK without an open transaction is an error in T-SQL, so the count is tested first.
    EXPECT_EQ(ss.rollbackSql(), QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
    const SqlDialect &lite = SqlDialect::sqlite();
    // IMMEDIATE takes the write lock at the start. A plain BEGIN waits until the first write,
    // which can then fail because another connection holds the lock.
    EXPECT_EQ(lite.beginTransactionSql(true), QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_EQ(lite.beginTransactionSql(false), QStringLiteral("BEGIN"));
    EXPECT_EQ(lite.commitSql(), QStringLiteral("COMMIT"));
    EXPECT_EQ(lite.rollbackSql(), QStringLiteral("ROLLBACK"));
}

TEST(ConnectionString, MapsProvidersToBackends)
{
    ConnectionSpec s = mapConnectionString(QStringLiteral("Provider=SQLite;Data Source=/tmp/a b.db"));
    EXPECT_EQ(s.kind, ConnectionSpec::Kind::Sqlite);
    EXPECT_EQ(s.sqliteFile, QStringLiteral("/tmp/a b.db"));

    // The port is split off the server at the comma. The quotes protect the semicolon in the
    // password, and in the ODBC string braces take over that task, so its closing brace is
    // doubled: p;w}d becomes {p;w}}d}.
    s = mapConnectionString(QStringLiteral(
        "Provider=SQLOLEDB.1;Persist Security Info=True;Data Source=srv,1533;Initial Catalog=EMPRESA;"
        "User ID=sa;Password=\"p;w}d\""));
    EXPECT_EQ(s.kind, ConnectionSpec::Kind::Odbc);
    EXPECT_EQ(s.odbcString, QStringLiteral("DRIVER={FreeTDS};SERVER=srv;PORT=1533;DATABASE=EMPRESA;UID=sa;"
                                           "PWD={p;w}}d};TDS_Version=7.4;ClientCharset=UTF-8"));

    // The name (local) turns into the loopback address. Integrated security gives
    // Trusted_Connection, with no UID or PWD entry at all.
    s = mapConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=(local);Initial Catalog=X;"
                                           "Integrated Security=SSPI"));
    EXPECT_EQ(s.odbcString, QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=X;Trusted_Connection=Yes;"
                                           "TDS_Version=7.4;ClientCharset=UTF-8"));

    // A string that names a driver instead of a provider goes to ODBC as it stands, with its
    // keywords in capitals and without the entries added for FreeTDS.
    s = mapConnectionString(QStringLiteral("Driver=/x/lib.so;Database=/tmp/f.db"));
    EXPECT_EQ(s.odbcString, QStringLiteral("DRIVER=/x/lib.so;DATABASE=/tmp/f.db"));

    EXPECT_THROW(mapConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb")), DbError);
    // A known provider is not enough: SQLite without a data source names no file to open.
    EXPECT_THROW(mapConnectionString(QStringLiteral("Provider=SQLite")), DbError);
    // The password's value is replaced by a fixed mark that does not give away its length, while
    // the other entries stay readable.
    EXPECT_EQ(maskedConnectionString(QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=secreto")),
              QStringLiteral("PROVIDER=SQLOLEDB;USER ID=sa;PASSWORD=***"));
}

// Where the rewrite's words stand on their own and where they do not.
TEST(SqlDialect, SqliteRewriteFindsItsWordsExactly)
{
    // A word counts when a blank, a parenthesis or another non-word character sets it apart, so
    // (select 1 x)with(nolock) is rewritten but xwith is not. A hint that is never closed and a
    // common table expression stay as written. The long s, U+017F, folds to a plain s when case is
    // ignored, so words spelled with it must be found as well.
    struct Case
    {
        const char *name;
        const char *sql;
        const char *expected;
    } cases[] = {
        {"hint after a parenthesis", "select * from (select 1 x)with(nolock)", "select * from (select 1 x)"},
        {"hint after line breaks and tabs", "select * from T with\t\r\n(\tnolock\n)", "select * from T "},
        {"word that ends in with", "select * from T xwith (nolock)", "select * from T xwith (nolock)"},
        {"word that starts with with", "select * from T withx (nolock)", "select * from T withx (nolock)"},
        {"hint never closed", "select * from T with (nolock", "select * from T with (nolock"},
        {"common table expression", "with x as (select 1 a) select a from x", "with x as (select 1 a) select a from x"},
        {"date format ended by the text", "set dateformat dmy  ", ""},
        {"date format with line breaks", "\r\nSET\tDATEFORMAT\nDMY\n;\nselect 1", "select 1"},
        {"date format of a long s", "\u017Fet dateformat dmy; select 1", "select 1"},
        {"isnull across lines", "select isnull\r\n\t(A, 0) from T", "select ifnull(A, 0) from T"},
        {"words that contain isnull", "select xisnull(A), isnullx(B), A is null from T",
         "select xisnull(A), isnullx(B), A is null from T"},
        {"isnull of a long s", "select i\u017Fnull(A, 0) from T", "select ifnull(A, 0) from T"},
        {"no rewrite word at all", "select A from T where B = 'x'", "select A from T where B = 'x'"},
    };
    // UTF-8 matters here, since Latin-1 has no long s.
    for (const Case &c : cases)
        EXPECT_EQ(SqlDialect::sqlite().prepare(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.name;

    // A setting other than dmy is refused, and so is dmy when more letters follow it or when
    // another statement comes first.
    for (const char *unsupported : {"select * from T WITH(index(ix))", "set dateformat dmyx select 1",
                                    "set dateformat ymd; select 1", "select 1;\nSET  DATEFORMAT dmy"}) {
        EXPECT_THROW(SqlDialect::sqlite().prepare(QString::fromUtf8(unsupported)), DbError) << unsupported;
    }
    EXPECT_EQ(SqlDialect::withDateFormatPrefix(QStringLiteral("\tSET\nDateFormat dmy; select 1")),
              QStringLiteral("\tSET\nDateFormat dmy; select 1"));
    // The word dateformats merely starts like the setting, so the text does not count as prefixed
    // and gets the real prefix in front.
    EXPECT_EQ(SqlDialect::withDateFormatPrefix(QStringLiteral("set dateformats")),
              QStringLiteral("SET DATEFORMAT dmy; set dateformats"));
}
