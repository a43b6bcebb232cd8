/*
 * Exercises the connection layer at three depths. Unopened objects cover names, attached datasets
 * and cloning; real SQLite files, reached through the native API and through ODBC, cover
 * transactions, typed values, rollback and id generation; a recording backend captures the SQL
 * Server text and plays back server failures. Registered names, the default connection and the
 * recorder's call list are shared by the whole process, so tests release or clear them around the
 * step they measure. Most failures are compared by message text, which makes those texts part of
 * the tested behaviour.
 */
#include "DataTestSupport.h"
#include "data/UGenId_SQL.h"

#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform::db;
using datatest::Engine;
using datatest::RecordingBackend;

namespace {

// Runs f and returns the message of the expected exception type. An exception of another type
// passes through and fails the test, and a call that does not throw gives "<no exception>", so a
// missing error shows up as a plain text mismatch.
template<class E, class F>
QString messageOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

// A dataset attached to a connection, recording what the connection asks of it.
class FakeDataset : public TCB4ConnectionClient
{
public:
    // Keeps a pointer to the caller's log without owning it, so the log has to outlive the
    // dataset. The two flags are the answers it gives when a rollback asks whether there is an
    // edit to cancel.
    FakeDataset(QStringList *log, const QString &id, bool table, bool modified)
        : m_log(log), m_id(id), m_table(table), m_modified(modified)
    {}
    void SetDatabaseNameFromConnection(const QString &name) override { *m_log << m_id + u'=' + name; }
    bool IsTable() const override { return m_table; }
    void RefreshRollback() override { *m_log << m_id + QStringLiteral(".RefreshRollback"); }
    bool TableModified() const override { return m_modified; }
    void Cancel() override { *m_log << m_id + QStringLiteral(".Cancel"); }

private:
    QStringList *m_log;
    QString m_id;
    bool m_table;
    bool m_modified;
};

} // namespace

// Follows one connection through the registry of names. Names are trimmed before they are stored
// and compared without regard to case, so "  Empresa  " is found as EMPRESA.
TEST(Connection, RegistersItsDatabaseName)
{
    TCB4DataBaseMV db;
    db.SetDatabaseName(QStringLiteral("  Empresa  "));
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("Empresa"));
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("EMPRESA")), &db);

    // Differs from the current name in case alone. The connection must not count itself as a
    // duplicate, and the new spelling replaces the old one.
    db.SetDatabaseName(QStringLiteral("EMPRESA"));
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("EMPRESA"));
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("empresa")), &db);

    // A name of blanks is empty once trimmed and is refused. The message quotes the text as it was
    // given, with its three spaces.
    EXPECT_EQ(messageOf<EDatabaseError>([&] { db.SetDatabaseName(QStringLiteral("   ")); }),
              QStringLiteral("El nombre de base de datos '   ' es inválido"));

    {
        // The inner scope ends the life of this connection before the lookup that follows it.
        TCB4DataBaseMV other;
        other.SetDatabaseName(QStringLiteral("Sistema"));
        // A name in use is refused, and the refused connection keeps its own registration.
        EXPECT_EQ(messageOf<EDatabaseError>([&] { other.SetDatabaseName(QStringLiteral(" empresa ")); }),
                  QStringLiteral("Nombre la base 'empresa' duplicado"));
        EXPECT_EQ(other.DatabaseName(), QStringLiteral("Sistema"));
        EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("Sistema")), &other);
        EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("Empresa")), &db);
    }
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("Sistema")), nullptr); // destroyed: unregistered

    // A rename gives up the old name, so no second entry keeps pointing at the connection.
    db.SetDatabaseName(QStringLiteral("Nueva"));
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("Empresa")), nullptr);
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("Nueva")), &db);
}

// The new name reaches plain datasets and tables alike, starting with the one attached last.
TEST(Connection, PassesARenameToItsDatasetsLastToFirst)
{
    QStringList log;
    // Declared before db, so the connection is destroyed first, while the datasets it still has
    // attached are alive.
    FakeDataset a(&log, QStringLiteral("a"), false, false), b(&log, QStringLiteral("b"), true, false);
    TCB4DataBaseMV db;
    db.AttachDataset(&a);
    db.AttachDataset(&b);
    db.SetDatabaseName(QStringLiteral("Renombrada"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("b=Renombrada"), QStringLiteral("a=Renombrada")}));
}

// Shows the order of precedence: a connection given directly wins even when the name belongs to
// another one, then the name is looked up, and with neither the shared default connection is used.
TEST(Connection, ResolvesTheConnectionOfADataset)
{
    TCB4DataBaseMV named;
    named.SetDatabaseName(QStringLiteral("Resuelta"));
    TCB4DataBaseMV own;
    EXPECT_EQ(TCB4DatabaseMV_SQL::ResolveConnection(&own, QStringLiteral("Resuelta")), &own);
    EXPECT_EQ(TCB4DatabaseMV_SQL::ResolveConnection(nullptr, QStringLiteral("resuelta")), &named);
    EXPECT_EQ(messageOf<EDatabaseError>([] { TCB4DatabaseMV_SQL::ResolveConnection(nullptr, QStringLiteral("Otra")); }),
              QStringLiteral("Unknown database name Otra"));
    // The default connection is handed out unconfigured and closed; resolving it opens nothing.
    TCB4DatabaseMV_SQL *def = TCB4DatabaseMV_SQL::ResolveConnection(nullptr, QString());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(TCB4DatabaseMV_SQL::DefaultConnection(), def);
    EXPECT_TRUE(def->ConnectionString().isEmpty());
    EXPECT_FALSE(def->Connected());
    // Frees the process-wide object so that a later test does not meet the one used here.
    TCB4DatabaseMV_SQL::FreeDefaultConnection();
}

// A clone takes over the parent and the connection string but neither the name nor the open state.
// The path does not exist, so the test needs no file as long as cloning does not open anything.
TEST(Connection, ClonesUnconnected)
{
    QObject owner;
    auto *db = new TCB4DataBaseMV(&owner);
    db->SetDatabaseName(QStringLiteral("Original"));
    db->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=/nonexistent.db"));
    TCB4DataBaseMV *clone = db->Clone(QStringLiteral(" Copia "));
    EXPECT_EQ(clone->parent(), &owner);
    EXPECT_EQ(clone->DatabaseName(), QStringLiteral("Copia"));
    EXPECT_EQ(clone->ConnectionString(), db->ConnectionString());
    EXPECT_FALSE(clone->Connected());
    // The requested name is already held by the first clone in another letter case. The object
    // made for the refused clone must be destroyed again, or owner would have three children.
    EXPECT_EQ(messageOf<EDatabaseError>([&] { db->Clone(QStringLiteral("copia")); }),
              QStringLiteral("Nombre la base 'copia' duplicado"));
    EXPECT_EQ(owner.children().size(), 2); // the refused clone was not left behind
    // An empty name is accepted here and leaves the clone unregistered, unlike the blank name that
    // SetDatabaseName refuses.
    TCB4DataBaseMV *unnamed = db->Clone(QString());
    EXPECT_TRUE(unnamed->DatabaseName().isEmpty());
}

// Runs each test against a fresh SQLite file once per engine. The tables are created by a separate
// run before any tested connection opens the file.
class ConnectionOnFile : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        // A missing ODBC driver fails the test instead of skipping it, so the second engine cannot
        // drop out of a run unnoticed.
        if (GetParam().odbc) {
            ASSERT_FALSE(datatest::sqliteOdbcDriver().isEmpty()) << "the SQLite ODBC driver (libsqliteodbc) is missing";
        }
        file = dir.file(QStringLiteral("empresa.db"));
        // The first table has a primary key and typed columns for the value tests. SINCLAVE has no
        // key, which allows a null id, and a text column that cannot serve as an id.
        datatest::runOnFile(file, {QStringLiteral("CREATE TABLE gva124 (ID_GVA124 INTEGER PRIMARY KEY, "
                                                  "NOMBRE VARCHAR(30), FECHA DATETIME, ACTIVO BIT, SALDO DECIMAL(18,2))"),
                                   QStringLiteral("CREATE TABLE SINCLAVE (ID_SINCLAVE INT, OTRO_ID INT, TEXTO VARCHAR(10))")});
    }

    // Every call gives an independent, unnamed connection to the same file, so two of them can
    // play two users. The empty name is why messages show ''.
    std::unique_ptr<TCB4DataBaseMV> connect()
    {
        auto db = std::make_unique<TCB4DataBaseMV>();
        db->SetConnectionString(datatest::connectionString(GetParam(), file));
        db->Open();
        return db;
    }

    // The nolock hint is SQL Server syntax that SQLite itself does not know, so this helper also
    // relies on the layer accepting it for both engines.
    int count(TCB4DataBaseMV &db)
    {
        return db.OpenQuery(QStringLiteral("select count(*) from gva124 with (nolock)"))->value(0).toInt32();
    }

    testsupport::TempDir dir;
    QString file;
};

// A second connection counts the rows at each step, because the writing connection would see its
// own uncommitted changes.
TEST_P(ConnectionOnFile, TransactionsAreSeenBySecondConnectionsOnlyWhenCommitted)
{
    auto db = connect();
    auto other = connect();
    EXPECT_TRUE(db->Connected());
    EXPECT_TRUE(db->FUseTables->InTransaction()); // its second connection holds its transaction

    // Transactions do not nest. The second start is refused with an error and leaves the first one
    // usable, since the insert and the commit below still work on it.
    db->StartTransaction();
    EXPECT_EQ(messageOf<EDatabaseError>([&] { db->StartTransaction(); }),
              QStringLiteral("La conexión '' ya tiene una transacción iniciada"));
    db->Execute(QStringLiteral("insert into gva124 (ID_GVA124, NOMBRE) values (?, ?)"),
                {DbValue(1), DbValue(QStringLiteral("Uno"))});
    EXPECT_EQ(count(*other), 0);
    db->Commit();
    EXPECT_EQ(count(*other), 1);

    db->StartTransaction();
    db->Execute(QStringLiteral("delete from gva124"));
    // The delete is undone, so the other connection still counts one row; the argument false
    // leaves pending dataset edits alone.
    db->Rollback(false);
    EXPECT_EQ(count(*other), 1);
    EXPECT_FALSE(db->InTransaction());
}

// Writes through parameters and reads back through a statement in SQL Server style, checking that
// kind and precision survive.
TEST_P(ConnectionOnFile, ReadsTypedValuesAndRaisesProviderErrors)
{
    auto db = connect();
    // Lies before day zero of the date count, 30 December 1899. From 1 January 1800 to 1 January
    // 1900 there are 36524 days, less 2 gives 36522, hence the negative value expected below.
    const DbValue when = DbValue::fromDateTime(QDateTime(QDate(1800, 1, 1), QTime(0, 0)));
    db->Execute(QStringLiteral("insert into gva124 values (?, ?, ?, ?, ?)"),
                {DbValue(7), DbValue(QStringLiteral("Ñandú")), when, DbValue(true),
                 DbValue(Decimal::parse(u"-10.05").value())});
    // A SET statement in front of the SELECT, the hint and the two-argument isnull are all SQL
    // Server forms. The recordset must be that of the SELECT, not of the statement before it.
    RecordsetPtr rs = db->OpenQuery(QStringLiteral("SET DATEFORMAT dmy; select * from gva124 with (nolock) where "
                                                   "isnull(ACTIVO, 0) = 1"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(u"FECHA").toDays(), -36522.0);
    // SQLite has no boolean storage class, so a plain read of the value would give a number; the
    // column still has to arrive as Bool.
    EXPECT_EQ(rs->value(u"ACTIVO").kind(), DbValue::Kind::Bool);
    EXPECT_EQ(rs->value(u"SALDO").toDecimal(), Decimal::parse(u"-10.05").value());
    EXPECT_EQ(rs->value(u"NOMBRE"), DbValue(QStringLiteral("Ñandú")));

    EXPECT_THROW(db->OpenQuery(QStringLiteral("select * from NO_EXISTE")), EOleException);
    // Not just any table hint is let through: tablock raises an error where nolock is accepted.
    EXPECT_THROW(db->OpenQuery(QStringLiteral("select * from gva124 with (tablock)")), EOleException);
}

// Rollback refreshes each attached dataset in order of attachment and then, when asked, cancels
// edits. Cancelling needs a table with changes: q is modified but no table, t1 is a table without
// changes, so t2 alone gets Cancel.
TEST_P(ConnectionOnFile, RollbackRefreshesTablesAndOptionallyCancelsTheirEdits)
{
    struct Case
    {
        // Passed to Rollback; true adds the cancelling pass after all the refreshes.
        bool cancel;
        QStringList expected;
    } cases[] = {
        {false,
         {QStringLiteral("q.RefreshRollback"), QStringLiteral("t1.RefreshRollback"), QStringLiteral("t2.RefreshRollback")}},
        {true,
         {QStringLiteral("q.RefreshRollback"), QStringLiteral("t1.RefreshRollback"), QStringLiteral("t2.RefreshRollback"),
          QStringLiteral("t2.Cancel")}},
    };
    auto db = connect();
    for (const Case &c : cases) {
        QStringList log;
        FakeDataset query(&log, QStringLiteral("q"), false, true), t1(&log, QStringLiteral("t1"), true, false),
            t2(&log, QStringLiteral("t2"), true, true);
        db->AttachDataset(&query);
        db->AttachDataset(&t1);
        db->AttachDataset(&t2);
        db->StartTransaction();
        db->Rollback(c.cancel);
        EXPECT_EQ(log, c.expected) << c.cancel;
        // The fakes live for one round while db lives on, so they have to be detached before they
        // are destroyed. It also leaves the next round an empty list of datasets.
        db->DetachDataset(&query);
        db->DetachDataset(&t1);
        db->DetachDataset(&t2);
    }
}

// Follows the id counters through two transactions. The first request for a table and column reads
// the maximum; later ones count on in memory until the transaction ends.
TEST_P(ConnectionOnFile, GeneratesIdsInsideTransactions)
{
    auto db = connect();
    const QString outside = QStringLiteral("Genid Fuera de transaccion");
    // Refused before any counter exists: without a transaction nothing would keep another user
    // from getting the same number.
    EXPECT_EQ(messageOf<Exception>([&] { db->GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")); }),
              outside);

    db->StartTransaction();
    // The table is empty, so its maximum is null and counts as 0, which makes the first id 1.
    EXPECT_EQ(db->GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")), 1);
    EXPECT_EQ(db->GetNewId(QStringLiteral(" GVA124 "), QStringLiteral("id_gva124 ")), 2); // one entry
    EXPECT_EQ(db->GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")), 3);
    ASSERT_EQ(db->Genid->Items().size(), 1u);
    // The key is trimmed, in upper case and joined with a comma, which is how the differently
    // written second request found the same counter. TableName keeps the spelling of the first
    // request.
    EXPECT_EQ(db->Genid->Items().begin()->first, QStringLiteral("GVA124,ID_GVA124"));
    EXPECT_EQ(db->Genid->Items().begin()->second.TableName, QStringLiteral("gva124"));
    // Puts a higher id in the table during the transaction. The next id is 4 and not 42, so the
    // maximum was not read again.
    db->Execute(QStringLiteral("insert into gva124 (ID_GVA124) values (41)"));
    EXPECT_EQ(db->GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")), 4); // counted on in memory
    // Two columns of one table are counted apart; a null maximum counts as 0.
    db->Execute(QStringLiteral("insert into SINCLAVE values (NULL, 9, 'x')"));
    EXPECT_EQ(db->GetNewId(QStringLiteral("SINCLAVE"), QStringLiteral("ID_SINCLAVE")), 1);
    EXPECT_EQ(db->GetNewId(QStringLiteral("SINCLAVE"), QStringLiteral("OTRO_ID")), 10);
    // Failures add no entry.
    for (const char *column : {"NO_EXISTE", "TEXTO"}) {
        db->Execute(QStringLiteral("update SINCLAVE set TEXTO = 'abc'"));
        EXPECT_EQ(messageOf<Exception>([&] { db->GetNewId(QStringLiteral("SINCLAVE"), QString::fromLatin1(column)); }),
                  QStringLiteral("Error al Generar ID"))
            << column;
    }
    EXPECT_EQ(messageOf<Exception>([&] { db->GetNewId(QStringLiteral("NO_EXISTE"), QStringLiteral("ID")); }),
              QStringLiteral("Error al Generar ID"));
    // One entry for gva124 and two for the columns of SINCLAVE; the three failed requests added
    // none.
    EXPECT_EQ(db->Genid->Items().size(), 3u);
    db->Commit();
    EXPECT_EQ(messageOf<Exception>([&] { db->GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")); }),
              outside);

    // A new transaction reads the maxima again, so rows of others are counted.
    auto other = connect();
    // Committed on its own before the next transaction starts, because SQLite allows one writer at
    // a time. The counter from before stood at 4, so 101 can only come from a new read.
    other->Execute(QStringLiteral("insert into gva124 (ID_GVA124) values (100)"));
    db->StartTransaction();
    EXPECT_EQ(db->GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")), 101);
    db->Rollback();
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionOnFile,
                         ::testing::Values(Engine{"SqliteApi", false}, Engine{"SqliteOdbc", true}),
                         [](const ::testing::TestParamInfo<Engine> &info) { return std::string(info.param.name); });

// Two connections that read the same maximum would give out the same id. The test shows that by
// the time an id is handed out no other connection can begin writing.
TEST(Connection, TheIdMaximumIsReadUnderTheWriteLock)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("lock.db"));
    datatest::runOnFile(file, {QStringLiteral("CREATE TABLE T (ID_T INTEGER PRIMARY KEY)")});
    TCB4DataBaseMV db;
    db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
    db.Open();
    db.StartTransaction();
    EXPECT_EQ(db.GetNewId(QStringLiteral("T"), QStringLiteral("ID_T")), 1);

    // Another writer cannot start until this transaction ends, so it cannot
    // read the same maximum meanwhile.
    SqliteBackend writer(file);
    writer.open();
    // BEGIN IMMEDIATE asks for the write lock at once instead of at the first write. A busy
    // timeout of 0 makes the refusal immediate, where a longer one would wait for a lock this same
    // thread holds.
    EXPECT_THROW(writer.execute(QStringLiteral("PRAGMA busy_timeout = 0; BEGIN IMMEDIATE")), DbError);
    db.Commit();
    // The same statement succeeds after the commit, so the earlier refusal was due to the lock.
    // The rollback then ends the writer's transaction.
    writer.execute(QStringLiteral("PRAGMA busy_timeout = 0; BEGIN IMMEDIATE"));
    writer.rollback();
}

// SQLite by default creates a file that is not there, which would turn a wrong path into an empty
// database. Opening must fail instead and leave no file behind.
TEST(Connection, OpeningAMissingFileRaisesAndCreatesNothing)
{
    testsupport::TempDir dir;
    TCB4DataBaseMV db;
    db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.file(QStringLiteral("x.db")));
    EXPECT_THROW(db.Open(), EOleException);
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.db"))));
    // A connection that could not be opened does not start a transaction either; the error has the
    // same type as that of Open.
    EXPECT_THROW(db.StartTransaction(), EOleException);
}

// Replaces the server with a recorder for connection strings that say Provider=Recording. Calls
// and script are static, so the recorder is installed and removed around each test.
class SqlServerText : public ::testing::Test
{
protected:
    void SetUp() override { RecordingBackend::install(); }
    void TearDown() override { RecordingBackend::uninstall(); }
};

TEST_F(SqlServerText, ConnectSetsTheDateFormatAndOpensTheSecondConnection)
{
    TCB4DataBaseMV db;
    // The line break has to be gone when the string is passed on to the second connection, as the
    // next check shows.
    db.SetConnectionString(QStringLiteral("Provider=Recording;\r\nData Source=srv"));
    db.Open();
    EXPECT_EQ(db.FUseTables->ConnectionString(), QStringLiteral("Provider=Recording;Data Source=srv"));
    // The order matters: the second connection sets its isolation level before it begins its
    // transaction, and the main connection sets the date format last.
    EXPECT_EQ(RecordingBackend::sqlTexts(),
              (QStringList{QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"), QStringLiteral("<begin>"),
                           QStringLiteral("Set DateFormat dmy")}));
    // A second connect of the same object sets it again; the second connection keeps its transaction.
    db.Close();
    // Cleared after Close, so the list holds what the second Open sends and nothing else.
    RecordingBackend::calls().clear();
    db.Open();
    EXPECT_EQ(RecordingBackend::sqlTexts(), QStringList{QStringLiteral("Set DateFormat dmy")});
}

// Opening takes several steps, and a failure in any of them must leave the object closed, not half
// set up. Each case lets one statement fail, in the order in which they are sent.
TEST_F(SqlServerText, AConnectionThatCannotBeSetUpWholeIsClosed)
{
    struct Case
    {
        const char *name;
        const char *failing; // the statement the server refuses
    };
    const Case cases[] = {
        {"second connection", "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"},
        {"date format", "Set DateFormat dmy"},
    };
    for (const Case &c : cases) {
        RecordingBackend::calls().clear();
        // Refuses the chosen statement and answers any other with an empty recordset. It refers to
        // the current case and is therefore removed before the round ends.
        RecordingBackend::script() = [&](const QString &sql, const QList<DbValue> &) -> RecordsetPtr {
            if (sql == QString::fromLatin1(c.failing))
                throw std::runtime_error("el servidor no responde");
            return Recordset::create({});
        };
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=Recording;Data Source=srv"));
        EXPECT_ANY_THROW(db.Open()) << c.name;
        EXPECT_FALSE(db.Connected()) << c.name;
        // In the date format case the second connection has already begun its transaction when the
        // error comes, so this requires that it is undone.
        EXPECT_FALSE(db.FUseTables->InTransaction()) << c.name;
        EXPECT_ANY_THROW(db.Execute(QStringLiteral("SELECT 1"))) << c.name << ": nothing runs on a half-open connection";
        EXPECT_FALSE(RecordingBackend::sqlTexts().contains(QStringLiteral("SELECT 1"))) << c.name;

        // The server answers again: the next open sets everything up.
        RecordingBackend::script() = nullptr;
        RecordingBackend::calls().clear();
        db.Open();
        EXPECT_TRUE(db.Connected()) << c.name;
        EXPECT_TRUE(RecordingBackend::sqlTexts().contains(QStringLiteral("Set DateFormat dmy"))) << c.name;
        EXPECT_TRUE(db.FUseTables->InTransaction()) << c.name;
    }
}

// On SQL Server the lock comes from hints in the query. UPDLOCK stops another transaction from
// taking the same lock, and HOLDLOCK keeps it until the transaction ends, so two users cannot both
// read 41.
TEST_F(SqlServerText, IdMaximumIsReadWithUpdateAndHoldLocks)
{
    TCB4DataBaseMV db;
    db.SetConnectionString(QStringLiteral("Provider=Recording"));
    db.Open();
    // Answers the maximum query with 41, giving 42 and then 43.
    RecordingBackend::script() = [](const QString &sql, const QList<DbValue> &) {
        return sql.startsWith(QLatin1String("SELECT MAX")) ? datatest::singleValue(DbValue(41))
                                                            : Recordset::create({});
    };
    db.StartTransaction();
    // Cleared after StartTransaction so that its statement is not counted. A single recorded query
    // for two ids shows that the second was counted in memory.
    RecordingBackend::calls().clear();
    EXPECT_EQ(db.GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")), 42);
    EXPECT_EQ(db.GetNewId(QStringLiteral("gva124"), QStringLiteral("ID_GVA124")), 43);
    EXPECT_EQ(RecordingBackend::sqlTexts(),
              QStringList{QStringLiteral("SELECT MAX([ID_GVA124]) FROM [gva124] WITH (UPDLOCK, HOLDLOCK)")});
}

// Walks through the preconditions in the order they are checked: a connection string, started
// notifiers, a table name. Then come the call itself, a refusal, a server error and closing.
TEST_F(SqlServerText, TableUseRegistrationProcedures)
{
    TUseTables use;
    EXPECT_EQ(messageOf<Exception>([&] { use.StartAllNotifiers(); }), QStringLiteral("No hay ConnectionString definido."));
    EXPECT_EQ(messageOf<Exception>([&] { use.AddTable(QStringLiteral("1"), QStringLiteral("gva14"), umShare); }),
              QStringLiteral("No hay notificación existente"));
    use.SetConnectionString(QStringLiteral("Provider=Recording"));
    use.StartAllNotifiers();
    EXPECT_EQ(messageOf<Exception>([&] { use.AddTable(QStringLiteral("1"), QStringLiteral("  "), umShare); }),
              QStringLiteral("No hay tabla asignada"));

    int returnValue = 0;
    // Holds returnValue by reference, so setting it to 1 further down changes the answer without a
    // new script.
    RecordingBackend::script() = [&](const QString &, const QList<DbValue> &) {
        return datatest::singleValue(DbValue(returnValue));
    };
    RecordingBackend::calls().clear();
    use.AddTable(QStringLiteral("7"), QStringLiteral(" gva14 "), umExclusive);
    ASSERT_EQ(RecordingBackend::calls().size(), 1);
    const RecordingBackend::Call call = RecordingBackend::calls().first();
    // A procedure's return value is not a result set, so the batch stores it in a variable and
    // selects it as a single row. The parameters are positional and have to follow the order of
    // the question marks.
    EXPECT_EQ(call.sql, QStringLiteral("DECLARE @RETURN_VALUE int; EXEC @RETURN_VALUE = sp_OpenExclusive "
                                       "@ProcessID = ?, @TableName = ?, @TableID = ?, @CloseFirst = ?; "
                                       "SELECT @RETURN_VALUE"));
    // The table name is trimmed and put in upper case before it is sent: " gva14 " becomes GVA14.
    // The id goes as text.
    EXPECT_EQ(call.params, (QList<DbValue>{DbValue(use.GUID()), DbValue(QStringLiteral("GVA14")),
                                           DbValue(QStringLiteral("7")), DbValue(QStringLiteral("0"))}));
    EXPECT_TRUE(use.GUID().startsWith(u'{') && use.GUID().endsWith(u'}'));

    // Any procedure call now returns 1. Where 0 was accepted above, this means the table could not
    // be opened, and the message names it.
    returnValue = 1;
    EXPECT_EQ(messageOf<Exception>([&] { use.AddTable(QStringLiteral("7"), QStringLiteral("gva14"), umShare); }),
              QStringLiteral("No fue posible realizar la lectura  para la tabla GVA14"));
    RecordingBackend::script() = [](const QString &, const QList<DbValue> &) -> RecordsetPtr {
        throw DbError(DbProvider::SqlServerOdbc, QStringLiteral("42000"), 2812, QStringLiteral("Could not find stored procedure"));
    };
    EXPECT_EQ(messageOf<Exception>([&] { use.AddTable(QStringLiteral("7"), QStringLiteral("gva14"), umShare); }),
              QStringLiteral("Se produjo un error al conectarse al servidor de base de datos."));

    // Closing never raises: on failure the second connection is dropped.
    RecordingBackend::calls().clear();
    // The script still throws, so this close fails on the server. The error is swallowed, the
    // transaction is gone, and AddTable asks for started notifiers again.
    use.CloseTable(QStringLiteral("7"), QStringLiteral("gva14"));
    EXPECT_EQ(RecordingBackend::calls().first().sql,
              QStringLiteral("DECLARE @RETURN_VALUE int; EXEC @RETURN_VALUE = sp_Close @ProcessID = ?, "
                             "@TableName = ?, @TableID = ?; SELECT @RETURN_VALUE"));
    EXPECT_FALSE(use.InTransaction());
    EXPECT_EQ(messageOf<Exception>([&] { use.AddTable(QStringLiteral("7"), QStringLiteral("gva14"), umShare); }),
              QStringLiteral("No hay notificación existente"));
}

// SQLite has no stored procedures. Starting the notifiers works all the same, and it is the first
// AddTable that reports the general connection message.
TEST(TableUse, ProceduresAreNotSupportedOnSqlite)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("u.db"));
    datatest::runOnFile(file, {});
    TUseTables use;
    use.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
    use.StartAllNotifiers();
    EXPECT_EQ(messageOf<Exception>([&] { use.AddTable(QStringLiteral("1"), QStringLiteral("T"), umExclusive); }),
              QStringLiteral("Se produjo un error al conectarse al servidor de base de datos."));
}
