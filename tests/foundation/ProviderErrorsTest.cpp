/*
 * Checks that driver errors become exceptions the rest of the program can classify.
 * MakeProviderException takes the kind of backend, the SQLSTATE, the native code and the driver's
 * text; ExceptionMessageNumber and IsConnectionLostExc then read the resulting EOleException back.
 * One test feeds a fixed table of errors, the other provokes real ones in SQLite, so that SQLite's
 * codes and texts do not rest on the table alone. Both go through expectRoundTrip.
 */
#include "foundation/UKuvelException.h"
#include "foundation/uProviderErrors.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

struct Expect
{
    // What ExceptionMessageNumber must return; the backends share these numbers, so 150 stands for
    // a duplicate value in SQL Server and SQLite alike.
    qint32 number;
    // True also where the server answered but refused the login or the database, as with 18456 and
    // 4060, not just for a broken link.
    bool lost;
};

// The exception is all that is passed on, so the number and the lost flag must be recoverable from
// it with the driver's text still inside. The name labels each failure, since a whole table runs
// through here.
void expectRoundTrip(const EOleException &e, const QString &driverMessage, Expect expect, const char *name)
{
    // The source is the same for every kind, SQLite included.
    EXPECT_EQ(e.Source, QStringLiteral("Microsoft OLE DB Provider for SQL Server")) << name;
    EXPECT_TRUE(e.message().contains(driverMessage)) << name << ": the driver's text is kept";
    EXPECT_EQ(ExceptionMessageNumber(e), expect.number) << name;
    EXPECT_EQ(IsConnectionLostExc(e), expect.lost) << name;
}

} // namespace

TEST(ProviderErrors, TranslateAndDetectLostConnections)
{
    using K = TProviderKind;
    struct Case
    {
        const char *name;
        K kind;
        const char *sqlState;
        // For SQLite the low byte is the primary code: 2067 = 8 * 256 + 19 and 787 = 3 * 256 + 19
        // are both constraint failures. A bare 19 does not tell UNIQUE from NOT NULL, so there the
        // text decides between 150 and 149; code 1 is split by text into 151, 154 and 146.
        int native;
        const char *message;
        Expect expect;
    };
    // Neither code is enough alone. With native code 0, HYT00 gives 147 with the connection kept
    // and HYT01 gives 94 with it lost; with HY000, 20047 gives 94 and 9999 gives 62. The user
    // error 50000 and SQLite's foreign key failure also give 62, having no number of their own
    // here.
    const Case cases[] = {
        // SQL Server through ODBC: its own texts, chosen by native number and SQLSTATE.
        {"ss duplicate row", K::SqlServerOdbc, "23000", 2601,
         "[FreeTDS][SQL Server]Cannot insert duplicate key row in object 'dbo.t' with unique index 'ix'.", {150, false}},
        {"ss primary key", K::SqlServerOdbc, "23000", 2627,
         "Violation of PRIMARY KEY constraint 'PK_t'. Cannot insert duplicate key in object 'dbo.t'.", {158, false}},
        {"ss null", K::SqlServerOdbc, "23000", 515,
         "Cannot insert the value NULL into column 'c', table 'db.dbo.t'; column does not allow nulls. INSERT fails.",
         {149, false}},
        {"ss delete conflicted", K::SqlServerOdbc, "23000", 547,
         "The DELETE statement conflicted with the REFERENCE constraint \"FK_x\".", {157, false}},
        {"ss syntax", K::SqlServerOdbc, "42000", 102, "Incorrect syntax near 'selec'.", {151, false}},
        {"ss invalid column", K::SqlServerOdbc, "42S22", 207, "Invalid column name 'x'.", {154, false}},
        {"ss invalid object", K::SqlServerOdbc, "42S02", 208, "Invalid object name 't'.", {146, false}},
        {"ss datetime out of range", K::SqlServerOdbc, "22007", 242,
         "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.",
         {256, false}},
        {"ss deadlock", K::SqlServerOdbc, "40001", 1205,
         "Transaction (Process ID 52) was deadlocked on lock resources with another process and has been chosen as "
         "the deadlock victim. Rerun the transaction.",
         {257, false}},
        {"ss time-out", K::SqlServerOdbc, "HYT00", 0, "[FreeTDS][SQL Server]Query timeout expired", {147, false}},
        {"ss user error", K::SqlServerOdbc, "42000", 50000, "Documento ya emitido", {62, false}},
        {"ss unknown", K::SqlServerOdbc, "HY000", 9999, "Something odd", {62, false}},
        {"ss communication link", K::SqlServerOdbc, "08S01", 0, "[FreeTDS][SQL Server]Communication link failure",
         {94, true}},
        {"ss read failed", K::SqlServerOdbc, "08S01", 20004, "Read from the server failed", {94, true}},
        {"ss cannot connect", K::SqlServerOdbc, "08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source",
         {94, true}},
        {"ss connection reset", K::SqlServerOdbc, "", 10054, "An existing connection was forcibly closed", {94, true}},
        {"ss dead process", K::SqlServerOdbc, "HY000", 20047, "DBPROCESS is dead or not enabled", {94, true}},
        {"ss login time-out", K::SqlServerOdbc, "HYT01", 0, "Login timeout expired", {94, true}},
        {"ss cannot open database", K::SqlServerOdbc, "42000", 4060,
         "Cannot open database \"erp\" requested by the login. The login failed.", {160, true}},
        {"ss login failed", K::SqlServerOdbc, "28000", 18456, "Login failed for user 'sa'.", {144, true}},
        // SQLite C API, extended and primary result codes.
        {"sqlite unique", K::Sqlite, "", 2067, "UNIQUE constraint failed: t.u", {150, false}},
        {"sqlite primary key", K::Sqlite, "", 1555, "UNIQUE constraint failed: t.id", {150, false}},
        {"sqlite not null", K::Sqlite, "", 1299, "NOT NULL constraint failed: t.nn", {149, false}},
        {"sqlite unique, primary code", K::Sqlite, "", 19, "UNIQUE constraint failed: t.u", {150, false}},
        {"sqlite not null, primary code", K::Sqlite, "", 19, "NOT NULL constraint failed: t.nn", {149, false}},
        {"sqlite foreign key", K::Sqlite, "", 787, "FOREIGN KEY constraint failed", {62, false}},
        {"sqlite syntax", K::Sqlite, "", 1, "near \"selec\": syntax error", {151, false}},
        {"sqlite no column", K::Sqlite, "", 1, "no such column: x", {154, false}},
        {"sqlite no table", K::Sqlite, "", 1, "no such table: x", {146, false}},
        // A database another writer holds: its own words and the wait that ran out, never SQL Server's deadlock.
        {"sqlite busy", K::Sqlite, "", 5, "database is locked", {147, false}},
        {"sqlite busy, extended", K::Sqlite, "", 517, "database is locked", {147, false}},
        {"odbc busy", K::SqliteOdbc, "HY000", 5, "[SQLite]database is locked (5)", {147, false}},
        {"sqlite cannot open", K::Sqlite, "", 14, "unable to open database file", {160, true}},
        {"sqlite not a database", K::Sqlite, "", 26, "file is not a database", {160, true}},
        {"sqlite io error read", K::Sqlite, "", 266, "disk I/O error", {94, true}},
        // SQLite through its ODBC driver: HY000 and the primary result code.
        {"odbc unique", K::SqliteOdbc, "HY000", 19, "[SQLite]UNIQUE constraint failed: t.id (19)", {150, false}},
        {"odbc not null", K::SqliteOdbc, "HY000", 19, "[SQLite]NOT NULL constraint failed: t.nn (19)", {149, false}},
        {"odbc syntax", K::SqliteOdbc, "HY000", 1, "[SQLite]near \"selec\": syntax error (1)", {151, false}},
        {"odbc connect failed", K::SqliteOdbc, "HY000", 14, "[SQLite]connect failed", {160, true}},
        {"odbc connection class", K::SqliteOdbc, "08001", 0, "[unixODBC]connection failed", {94, true}},
    };
    for (const Case &c : cases) {
        const QString message = QString::fromUtf8(c.message);
        const EOleException e = MakeProviderException(c.kind, QString::fromLatin1(c.sqlState), c.native, message);
        expectRoundTrip(e, message, c.expect, c.name);
        // Each backend's error in its own words.
        if (c.kind != K::SqlServerOdbc) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("deadlock"))) << c.name;
        }
    }
}

// The codes and texts the SQLite library really reports, both with and
// without extended result codes.
TEST(ProviderErrors, RealSqliteErrorsRoundTrip)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The one row supplies the clashes for the cases below: id 1 and u 'a' are taken, and nn
    // refuses null.
    ASSERT_EQ(sqlite3_exec(db, "create table t(id integer primary key, u text unique, nn text not null);"
                               "insert into t values(1, 'a', 'x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    struct Case
    {
        const char *sql;
        Expect expect;
    };
    // Each statement breaks a single rule; the first repeats the id but brings a new u. All six
    // fail, so the table is unchanged and the second pass meets the same state.
    const Case cases[] = {
        {"insert into t values(1, 'b', 'x')", {150, false}},
        {"insert into t values(2, 'a', 'x')", {150, false}},
        {"insert into t values(3, 'c', null)", {149, false}},
        {"selec * from t", {151, false}},
        {"select nocolumn from t", {154, false}},
        {"select * from notable", {146, false}},
    };
    // The inserts report 19 in the first pass and 1555, 2067 and 1299 in the second; both passes
    // must give the same numbers. A duplicate primary key is 150 here, not the 158 of SQL Server.
    for (const bool extended : {false, true}) {
        sqlite3_extended_result_codes(db, extended ? 1 : 0);
        for (const Case &c : cases) {
            ASSERT_NE(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
            const int code = extended ? sqlite3_extended_errcode(db) : sqlite3_errcode(db);
            // Read before the next call on db, which would replace the code and the text.
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            expectRoundTrip(MakeProviderException(TProviderKind::Sqlite, QString(), code, message), message, c.expect,
                            c.sql);
        }
    }
    sqlite3_close(db);

    sqlite3 *missing = nullptr;
    // Without SQLITE_OPEN_CREATE and with no such folder the open must fail. SQLite still hands
    // back a handle on such a failure; it holds the error text and has to be closed like a good
    // one.
    const int rc = sqlite3_open_v2("/nonexistent-folder/none.db", &missing, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_NE(rc, SQLITE_OK);
    const QString message = QString::fromUtf8(sqlite3_errmsg(missing));
    expectRoundTrip(MakeProviderException(TProviderKind::Sqlite, QString(), rc, message), message, {160, true},
                    "missing file");
    sqlite3_close(missing);
}
