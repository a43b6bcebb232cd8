/*
 * Runs a query dataset against a real database file and checks what it reads, what its edits write
 * back and when it refuses to write. The fixture builds a fresh file for each test, opens a named
 * connection on it, and the datasets reach that connection by the same name. Tests change rows
 * behind the dataset's back through a separate helper and read results through a separate backend,
 * so an expectation shows what is stored and not what the dataset remembers. The suite runs once
 * through the SQLite API and once through ODBC.
 */
#include "DataTestSupport.h"
#include "data/ErpSchema.h"

#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Copies two table definitions out of the full schema, so each test creates a small file. The
// match is exact and case-sensitive, and a name the schema lacks is left out without an error.
QList<ErpTable> fixtureTables()
{
    QList<ErpTable> out;
    for (const ErpTable &t : ErpSchema::Tables())
        if (t.name == QLatin1String("STA14") || t.name == QLatin1String("GVA124"))
            out << t;
    return out;
}

// A company file with two dispatch notes sharing a number, and a connection to it.
class QueryDataSet : public ::testing::TestWithParam<datatest::Engine>
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp ends SetUp at once, and googletest then skips the test body,
        // so a missing driver gives one clear message instead of a chain of connection errors.
        if (GetParam().odbc) {
            ASSERT_FALSE(datatest::sqliteOdbcDriver().isEmpty()) << "the SQLite ODBC driver (libsqliteodbc) is missing";
        }
        file = dir.file(QStringLiteral("empresa.db"));
        ErpSchema::Options options;
        // SQLite knows a custom collation only on connections that registered it, so the file
        // opened through the ODBC driver is created without one.
        options.foldingCollation = !GetParam().odbc;
        ErpSchema::Create(file, options, fixtureTables());
        // The rows differ on purpose. Row 1 has blanks after its code and the 1800 date, row 2 has
        // the same number but another T_COMP and a real date, and row 3 leaves code, date and
        // FILLER out.
        datatest::runOnFile(
            file, {QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, COD_PRO_CL, FECHA_MOV, "
                                  "ID_A_RENTA, FILLER) VALUES (1, 'REM', '0001', 'FR', 'C1    ', '1800-01-01 00:00:00', 0, 'a')"),
                   QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, COD_PRO_CL, FECHA_MOV, "
                                  "ID_A_RENTA, FILLER) VALUES (2, 'FAC', '0001', 'RE', 'C2', '2024-03-05 00:00:00', 0, 'b')"),
                   QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, ID_A_RENTA) VALUES (3, 'REM', '0002', 0)")});
        // The datasets in open() look for this exact name, so the two must change together.
        conn.SetDatabaseName(QStringLiteral("QDS"));
        conn.SetConnectionString(datatest::connectionString(GetParam(), file));
        conn.Open();
    }

    // Reads the first column of the first row through a backend of its own, outside the connection
    // under test. It therefore sees only committed data, which the transaction test relies on. No
    // row gives a default DbValue.
    DbValue fileValue(const QString &sql)
    {
        SqliteBackend b(file, false);
        b.open();
        RecordsetPtr rs = b.query(sql);
        return rs->isEmpty() ? DbValue() : rs->value(0);
    }

    // Returns a dataset already open on the fixture's connection. An error from Open leaves
    // through here as an exception, and the caller's dataset is destroyed at the end of the test
    // body, before the fixture's connection.
    std::unique_ptr<TADODataSetMV> open(const QString &sql)
    {
        auto ds = std::make_unique<TADODataSetMV>();
        ds->SetdatabaseName(QStringLiteral("QDS"));
        ds->SetCommandText(sql);
        ds->Open();
        return ds;
    }

    // Members are destroyed in reverse order, so the connection goes before the directory that
    // holds its file.
    testsupport::TempDir dir;
    QString file;
    TCB4DataBaseMV conn;
};

} // namespace

TEST_P(QueryDataSet, ReadsNullDatesAndTextsWithoutTrailingBlanks)
{
    auto ds = open(QStringLiteral("select * from Sta14 with (nolock) order by ID_STA14"));
    EXPECT_TRUE(ds->FieldByName(u"FECHA_MOV")->IsNull()); // stored 01/01/1800
    // The file holds C1 followed by four blanks.
    EXPECT_EQ(ds->FieldByName(u"COD_PRO_CL")->AsString(), QStringLiteral("C1"));
    ds->Next();
    EXPECT_EQ(ds->FieldByName(u"FECHA_MOV")->AsString(), QStringLiteral("05/03/2024"));
    ds->Next();
    EXPECT_TRUE(ds->FieldByName(u"FECHA_MOV")->IsNull()); // stored NULL
}

TEST_P(QueryDataSet, DateFormatPrefixIsAddedOnce)
{
    // Three opens in all: one in open() and two below. A prefix added on each open would show up
    // three times in the command text.
    auto ds = open(QStringLiteral("select * from Sta14 with (nolock)"));
    ds->Close();
    ds->Open();
    ds->Close();
    ds->Open();
    EXPECT_EQ(ds->CommandText(), QStringLiteral("SET DATEFORMAT dmy; select * from Sta14 with (nolock)"));
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_P(QueryDataSet, ProviderErrorsReachTheCaller)
{
    // The exception starts inside the fixture's open(), at the dataset's Open, so no half-open
    // dataset reaches the test.
    EXPECT_THROW(open(QStringLiteral("select * from NoSuchTable")), EOleException);
}

TEST_P(QueryDataSet, EditOfAFilteredRowUpdatesOnlyTheChangedColumns)
{
    // The query returns rows 1 and 2, which share the number. The filter then leaves row 1 alone,
    // so the edit must find its record through the filtered view.
    auto ds = open(QStringLiteral("select * from Sta14 with (nolock) where (N_Comp = '0001' )"));
    ds->SetFilter(QStringLiteral("T_Comp = 'REM' and N_Comp = '0001'"));
    ds->SetFilteredValue(true);
    ASSERT_EQ(ds->RecordCount(), 1);
    // Another process changes a column this edit does not touch.
    datatest::runOnFile(file, {QStringLiteral("UPDATE STA14 SET FILLER = 'otro' WHERE ID_STA14 = 1")});
    // The dataset still holds 'a' in FILLER while the file says 'otro'. Post must neither fail on
    // that difference nor write the old text back.
    ds->Edit();
    ds->FieldByName(u"ID_A_RENTA")->SetAsInteger(17);
    // The amount is given as text with a point and must arrive as the number 1234.5.
    ds->FieldByName(u"IMPORTE_TOTAL_CON_IMPUESTOS")->SetAsString(QStringLiteral("1234.5"));
    ds->Post();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE ID_STA14 = 1")).toInt32(), 17);
    EXPECT_EQ(fileValue(QStringLiteral("SELECT IMPORTE_TOTAL_CON_IMPUESTOS FROM STA14 WHERE ID_STA14 = 1")).toDouble(), 1234.5);
    EXPECT_EQ(fileValue(QStringLiteral("SELECT FILLER FROM STA14 WHERE ID_STA14 = 1")).toString(), QStringLiteral("otro"));
    EXPECT_EQ(fileValue(QStringLiteral("SELECT FECHA_MOV FROM STA14 WHERE ID_STA14 = 1")).toString(),
              QStringLiteral("01/01/1800")); // a null nobody touched is not written
    // Row 2 has the same N_COMP. An update that looked its row up by the number alone would have
    // changed it to 17 as well.
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE ID_STA14 = 2")).toInt32(), 0);
}

TEST_P(QueryDataSet, RowChangedByAnotherConnectionRaises)
{
    auto ds = open(QStringLiteral("select * from Sta14 with (nolock) where (N_Comp = '0001' ) order by ID_STA14"));
    // The file now says 99 where the dataset read 0. The edit below touches this same column,
    // which separates this case from the FILLER change in the previous test.
    datatest::runOnFile(file, {QStringLiteral("UPDATE STA14 SET ID_A_RENTA = 99 WHERE ID_STA14 = 1")});
    ds->Edit();
    ds->FieldByName(u"ID_A_RENTA")->SetAsInteger(17);
    // Written as try and catch because the start of the message is checked too, not only the
    // exception type.
    try {
        ds->Post();
        FAIL() << "no error";
    } catch (const EOleException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Row cannot be located for updating"))) << e.message().toStdString();
    }
    // A failed Post leaves the dataset in edit mode, so the caller has to Cancel or try again.
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE ID_STA14 = 1")).toInt32(), 99);
    ds->Cancel();
    // Cancel goes back to the value read at open, 0, and does not fetch the 99 now in the file.
    EXPECT_EQ(ds->FieldByName(u"ID_A_RENTA")->AsInteger(), 0);

    // A row deleted meanwhile: the delete does not report success either.
    datatest::runOnFile(file, {QStringLiteral("DELETE FROM STA14 WHERE ID_STA14 = 1")});
    // The row is already gone from the file, so the delete hits nothing and raises. The copy in
    // memory stays, and both rows are still counted.
    EXPECT_THROW(ds->Delete(), EOleException);
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST_P(QueryDataSet, AppendToAnEmptyQueryInsertsWithStoredDefaults)
{
    // The condition is false for any row, so the query brings the columns and no data. That is
    // enough to append.
    auto ds = open(QStringLiteral("select * from gva124 with (nolock) where (1=2)"));
    EXPECT_TRUE(ds->IsEmpty());
    ds->Append();
    ds->FieldByName(u"COD_INTEG")->SetAsString(QStringLiteral("ABC"));
    ds->FieldByName(u"ID_A_RENTA")->SetAsInteger(5);
    ds->FieldByName(u"PATENTE_AC")->SetAsString(QStringLiteral("AB123CD-TOO-LONG")); // cut to its 10 characters
    ds->Post();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt32(), 1);
    EXPECT_EQ(fileValue(QStringLiteral("SELECT COD_INTEG FROM GVA124")).toString(), QStringLiteral("ABC"));
    EXPECT_EQ(fileValue(QStringLiteral("SELECT PATENTE_AC FROM GVA124")).toString(), QStringLiteral("AB123CD-TO"));
    // FECHA_SAL was not set. The insert stores 01/01/1800 for it, and the dataset shows that same
    // date as null, as the reading test does.
    EXPECT_EQ(fileValue(QStringLiteral("SELECT FECHA_SAL FROM GVA124")).toString(), QStringLiteral("01/01/1800"));
    EXPECT_TRUE(ds->FieldByName(u"FECHA_SAL")->IsNull());
}

TEST_P(QueryDataSet, WritesRunInTheCallersTransaction)
{
    // Both datasets are opened before the transaction starts, so their rows date from before it
    // and must be brought back to that state by the rollback.
    auto sta = open(QStringLiteral("select * from Sta14 with (nolock) where (N_Comp = '0001' ) order by ID_STA14"));
    auto gva = open(QStringLiteral("select * from gva124 with (nolock) where (1=2)"));
    conn.StartTransaction();
    sta->Edit();
    sta->FieldByName(u"ID_A_RENTA")->SetAsInteger(1);
    sta->Post();
    gva->Append();
    gva->FieldByName(u"ID_A_RENTA")->SetAsInteger(1);
    gva->Post();
    // Undoes the update of one dataset and the insert of the other together, which shows that both
    // writes went through the connection's transaction.
    conn.Rollback();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE ID_STA14 = 1")).toInt32(), 0);
    EXPECT_EQ(fileValue(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt32(), 0);
    // The rows in memory are those of the database again, so the same write
    // can be done once more.
    EXPECT_EQ(sta->FieldByName(u"ID_A_RENTA")->AsInteger(), 0);
    // The appended row must leave memory too, or the dataset would show a record the file does not
    // have.
    EXPECT_TRUE(gva->IsEmpty());
    // Memory and file both hold 0 again, so setting 1 is a real change and its row can be located.
    // The commit then makes it visible to fileValue.
    conn.StartTransaction();
    sta->Edit();
    sta->FieldByName(u"ID_A_RENTA")->SetAsInteger(1);
    sta->Post();
    conn.Commit();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE ID_STA14 = 1")).toInt32(), 1);

    conn.StartTransaction();
    gva->Append();
    gva->FieldByName(u"ID_A_RENTA")->SetAsInteger(2);
    gva->Post();
    conn.Commit();
    // The query has no condition and reads the first row, so it also shows that the rolled back
    // row with 1 did not come back.
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM GVA124")).toInt32(), 2);
}

TEST_P(QueryDataSet, BooleanAndDateDefaultsAndATableWithoutKey)
{
    // These tables are made with plain SQL outside the schema. PRUEBA declares a primary key,
    // while SUELTA has no key and two identical rows.
    datatest::runOnFile(file, {QStringLiteral("CREATE TABLE PRUEBA (ID_PRUEBA int PRIMARY KEY, ACTIVO bit, ALTA datetime)"),
                               QStringLiteral("CREATE TABLE SUELTA (A int, B varchar(10))"),
                               QStringLiteral("INSERT INTO SUELTA VALUES (1, 'x')"),
                               QStringLiteral("INSERT INTO SUELTA VALUES (1, 'x')")});
    auto ds = open(QStringLiteral("select * from PRUEBA"));
    ds->Append();
    ds->FieldByName(u"ID_PRUEBA")->SetAsInteger(1);
    ds->Post();
    // ACTIVO was not set and is stored as 0, so it does not read as null. The unset date does.
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ACTIVO FROM PRUEBA")).toInt32(), 0);
    EXPECT_FALSE(ds->FieldByName(u"ACTIVO")->IsNull());
    EXPECT_TRUE(ds->FieldByName(u"ALTA")->IsNull());

    // Without a key the row cannot be told apart from its twin: refused.
    auto loose = open(QStringLiteral("select * from SUELTA"));
    // Edit is accepted on a table without a key. The refusal comes at Post.
    loose->Edit();
    loose->FieldByName(u"B")->SetAsString(QStringLiteral("y"));
    // EDatabaseError here, against EOleException for the twins below, where a key column exists
    // but matches two rows.
    EXPECT_THROW(loose->Post(), EDatabaseError);
    loose->Cancel();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT COUNT(*) FROM SUELTA WHERE B = 'x'")).toInt32(), 2);

    // A key column that is not unique: the write that would change both twins
    // is refused and undone.
    datatest::runOnFile(file, {QStringLiteral("CREATE TABLE DOBLE (ID_DOBLE int, B varchar(10))"),
                               QStringLiteral("INSERT INTO DOBLE VALUES (1, 'x')"),
                               QStringLiteral("INSERT INTO DOBLE VALUES (1, 'x')")});
    // ID_DOBLE is not declared as a primary key, yet it serves to locate the row. It matches both
    // twins, and both must still hold 'x' afterwards.
    auto twins = open(QStringLiteral("select * from DOBLE"));
    twins->Edit();
    twins->FieldByName(u"B")->SetAsString(QStringLiteral("y"));
    EXPECT_THROW(twins->Post(), EOleException);
    twins->Cancel();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT COUNT(*) FROM DOBLE WHERE B = 'x'")).toInt32(), 2);
    // A refused write must not leave a transaction open on the shared connection.
    EXPECT_FALSE(conn.InTransaction());
}

TEST_P(QueryDataSet, ColumnsWithoutANamedBaseTableAreWrittenToTheQuerysTable)
{
    if (!GetParam().odbc)
        GTEST_SKIP() << "only ODBC drivers leave the base table unnamed";
    // What a SQL Server driver reports for every column of a plain query:
    // no base table. The edit still reaches the table of the FROM.
    auto ds = open(QStringLiteral("select ID_STA14 + 0 as ID_STA14, ID_A_RENTA + 0 as ID_A_RENTA from Sta14 "
                                  "where ID_STA14 = 2"));
    // Adding 0 turns both columns into expressions with no base table. Were they taken as
    // read-only for that, the rest of the test would have nothing to write.
    ASSERT_FALSE(ds->FieldByName(u"ID_A_RENTA")->ReadOnly);
    ds->Edit();
    ds->FieldByName(u"ID_A_RENTA")->SetAsInteger(8);
    ds->Post();
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE ID_STA14 = 2")).toInt32(), 8);
    // Row 1 keeps its 0, so the update was limited by the key that came through the aliased
    // column.
    EXPECT_EQ(fileValue(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE ID_STA14 = 1")).toInt32(), 0);
}

TEST_P(QueryDataSet, LookupCacheIsDroppedWhenTheDatasetPosts)
{
    auto ds = open(QStringLiteral("select * from Sta14 with (nolock) order by ID_STA14"));
    // This first answer may be remembered. The same question is asked again after the post and
    // after the refresh, and a stale cache would still say 'b'.
    EXPECT_EQ(ds->Lookup(QStringLiteral("ID_STA14"), DbValue(2), QStringLiteral("FILLER")).toString(), QStringLiteral("b"));
    ds->Locate(QStringLiteral("ID_STA14"), DbValue(2), 0);
    ds->Edit();
    ds->FieldByName(u"FILLER")->SetAsString(QStringLiteral("z"));
    ds->Post();
    EXPECT_EQ(ds->Lookup(QStringLiteral("ID_STA14"), DbValue(2), QStringLiteral("FILLER")).toString(), QStringLiteral("z"));
    // A null key gives a null result, not the value of some row.
    EXPECT_TRUE(ds->Lookup(QStringLiteral("ID_STA14"), DbValue::null(), QStringLiteral("FILLER")).isNull());

    // A refresh reads the rows again, keeps the cursor and drops the cached answer.
    datatest::runOnFile(file, {QStringLiteral("UPDATE STA14 SET FILLER = 'w' WHERE ID_STA14 = 2")});
    // Taken before the refresh on purpose, so the check below shows that pointers to fields
    // outlive it.
    TField *filler = ds->FieldByName(u"FILLER");
    ds->Refresh();
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(filler->AsString(), QStringLiteral("w")); // the same field object, reading the new rows
    EXPECT_EQ(ds->Lookup(QStringLiteral("ID_STA14"), DbValue(2), QStringLiteral("FILLER")).toString(), QStringLiteral("w"));
}

// Each engine's name becomes the suffix of its test names, so it must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, QueryDataSet,
                         ::testing::Values(datatest::Engine{"SqliteApi", false}, datatest::Engine{"SqliteOdbc", true}),
                         [](const auto &info) { return std::string(info.param.name); });
