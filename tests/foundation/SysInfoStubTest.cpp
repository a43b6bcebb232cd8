/*
 * Checks how the stub checks the service's state, waits, caches and turns failures into text,
 * using a real service process and the fixture's fakes. Most expectations rest on counting: a
 * state query marks a call that went past the cache, and the recorded waits show the retries
 * without any time being spent. A failed read comes back as a text starting with
 * SysInfoException=, a failed write as false. ClearCaches also makes the stub forget that it gave
 * up on a stopped service, so loops over cases call it before each one.
 */
#include "SysInfoServiceFixture.h"

#include "foundation/uQvPaths.h"
#include "foundation/uQvSysInfoStub.h"
#include "foundation/uQvWinUser.h"
#include "platform/win/ExeInfo.h"
#include "support/ScopedEnv.h"
#include "support/RawReplyServer.h"

#include "platform/remoting/TcpChannel.h"

#include <QDir>
#include <QFileInfo>

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Compared as a whole, so it holds the exact wording with no line break, unlike the notice shown
// while waiting, which has one between its two sentences.
const QString kStopped = QStringLiteral(
    "SysInfoException=El Servicio de Información del Sistema se encuentra en estado detenido. "
    "Es necesario activar el servicio para que esta aplicación funcione adecuadamente.");

class SysInfoStubTest : public SysInfoServiceFixture
{
protected:
    // Asked of TQvPaths on each call, since the folder depends on the environment the fixture sets
    // for the running test.
    QString servicesIni() const { return TQvPaths::ApplicationData_Quarv(QString()) + QStringLiteral("Services.Ini"); }
};

// One scripted run of the check before a call: what the queries return, how many of them and how
// many waits must follow, and the text expected from the read.
struct StateCase
{
    const char *name;
    QList<int> states;
    QList<bool> evaluable;
    int queries;
    int waits;
    QString result; // empty: the service's record
};

} // namespace

// Only state 1, stopped, is worth retrying; the other states that are not running fail on the
// first query. The retry ends after four queries, with a wait after each, the fourth included. So
// {1, 1, 4} gives three queries and two waits, while {1, 1, 1, 1, 4} gives four of each and never
// reaches the 4.
TEST_F(SysInfoStubTest, ServiceStatesBeforeTheCall)
{
    const QList<StateCase> cases = {
        {"running", {4}, {}, 1, 0, QString()},
        {"stopped, then running", {1, 1, 4}, {}, 3, 2, QString()},
        {"stays stopped", {1, 1, 1, 1, 4}, {}, 4, 4, kStopped},
        {"start pending", {2}, {}, 1, 0,
         QStringLiteral("SysInfoException=El Servicio de Información del Sistema se encuentra en estado pendiente de "
                        "inicio. Es necesario activar el servicio para que esta aplicación funcione adecuadamente.")},
        {"paused", {7}, {}, 1, 0,
         QStringLiteral("SysInfoException=El Servicio de Información del Sistema se encuentra en estado pausado. "
                        "Es necesario activar el servicio para que esta aplicación funcione adecuadamente.")},
        {"state out of range", {9}, {}, 1, 0,
         QStringLiteral("SysInfoException=El Servicio de Información del Sistema se encuentra en estado desconocido. "
                        "Es necesario activar el servicio para que esta aplicación funcione adecuadamente.")},
        {"state not readable", {}, {false}, 1, 0,
         QStringLiteral("SysInfoException=No fue posible evaluar el estado del Servicio de Información del Sistema. "
                        "Es necesario instalar y activar el servicio para que esta aplicación funcione adecuadamente.")},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A case that stayed stopped would otherwise shorten the retries of the next one.
        TQvSysInfoStub::ClearCaches();
        stateQueries = 0;
        waits.clear();
        // Assigning the whole list also throws away states the previous case left unread.
        states = c.states;
        evaluable = c.evaluable;
        const QString text = TQvSysInfoStub::GetServer(QStringLiteral("S01"), sdoBasic);
        if (c.result.isEmpty()) {
            EXPECT_THAT(text.toStdString(), HasSubstr("Description=Servidor<S>"));
        } else {
            EXPECT_EQ(text, c.result);
        }
        EXPECT_EQ(stateQueries, c.queries);
        // Builds a list of c.waits entries of 2000 ms each, so both the number and the length of
        // the waits are checked; zero waits gives an empty list.
        EXPECT_EQ(waits, QList<int>(c.waits, 2000));

        // A write reports the same failure as false.
        states = c.states;
        evaluable = c.evaluable;
        // The write succeeds just when the read gave a record. The next case still expects the
        // server's Description, so a write must add its field to the record and not replace the
        // record.
        EXPECT_EQ(TQvSysInfoStub::SetServer(QStringLiteral("S01"), QStringLiteral("Category=B<S>")), c.result.isEmpty());
    }
}

// The full retry is spent once. After giving up, the stub remembers it, and later calls make one
// query without waiting until a query finds the service running again.
TEST_F(SysInfoStubTest, AStoppedServiceIsWaitedForOnceAndToldWhileWaiting)
{
    QStringList notices;
    TQvSysInfoStub::SetWaitNotice([&](const QString &text) { notices << text; });
    const QString told = QStringLiteral("El Servicio de Información del Sistema se encuentra en estado detenido. \n"
                                        "Es necesario activar el servicio para que esta aplicación funcione "
                                        "adecuadamente.");
    // Ten stopped states are exactly enough: four for the first read and one for each of the six
    // calls in the loop.
    states = QList<int>(10, 1);
    EXPECT_EQ(TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic), kStopped);
    EXPECT_EQ(stateQueries, 4);
    EXPECT_EQ(waits, QList<int>(4, 2000));
    // The empty text at the end tells the listener to take the notice away.
    EXPECT_EQ(notices, (QStringList{told, QString()}));

    // Every later call of the start looks once and fails at once.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(TQvSysInfoStub::GetPlatformClient(), kStopped);
        EXPECT_FALSE(TQvSysInfoStub::SetServer(QStringLiteral("S01"), QStringLiteral("Category=B<S>")));
    }
    EXPECT_EQ(stateQueries, 10);
    EXPECT_EQ(waits.size(), 4);
    EXPECT_EQ(notices.size(), 2);

    // Running again, it answers; stopped once more, it is waited for again.
    states = {4};
    // One running answer ends the given-up state, so the two stopped states further down bring two
    // new waits, 4 + 2 = 6, and a second pair of notices.
    EXPECT_THAT(TQvSysInfoStub::GetServer(QStringLiteral("S01"), sdoBasic).toStdString(),
                HasSubstr("Description=Servidor<S>"));
    states = {1, 1, 4};
    EXPECT_THAT(TQvSysInfoStub::GetServer(QStringLiteral("S01"), sdoBasic).toStdString(),
                HasSubstr("Description=Servidor<S>"));
    EXPECT_EQ(waits.size(), 6);
    EXPECT_EQ(notices, (QStringList{told, QString(), told, QString()}));
    // TearDown does not reset this hook, and the lambda refers to the local list, so it has to be
    // removed before the test returns.
    TQvSysInfoStub::SetWaitNotice({});
}

TEST_F(SysInfoStubTest, PortProbeTellsRunningFromStopped)
{
    // An empty function brings back the stub's own check in place of the scripted one. The sleeper
    // stays faked, so the four waits below take no time.
    TQvSysInfoStub::SetServiceStateProbe({});
    EXPECT_THAT(TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic).toStdString(),
                HasSubstr("Description=Caja principal<S>"));
    EXPECT_TRUE(waits.isEmpty());

    stopService();
    // Reads a server because the client's basic record is still cached from above and would be
    // answered without any check.
    EXPECT_EQ(TQvSysInfoStub::GetServer(QStringLiteral("S01"), sdoBasic), kStopped);
    EXPECT_EQ(waits, QList<int>(4, 2000));
    EXPECT_FALSE(TQvSysInfoStub::SetClient(QStringLiteral("0001"), QStringLiteral("Category=B<S>")));
}

// ReattemptsSleep is given in seconds and used in milliseconds, held between 0 and 10 seconds: 5
// gives 5000, 3600 gives 10000 and -7 gives 0. Section and key are found whatever their case. When
// the key is missing the default of 2 is used and written to the file.
TEST_F(SysInfoStubTest, WaitComesFromServicesIni)
{
    struct Case
    {
        const char *name;
        QByteArray ini; // empty: no file
        int wait;
        QByteArray after; // what the file holds afterwards, when checked
    };
    const QList<Case> cases = {
        {"no file", {}, 2000, {}},
        {"key missing: written", "[SysInfoService]\r\nOther=1\r\n", 2000, "ReattemptsSleep=2"},
        {"five seconds", "[SysInfoService]\r\nReattemptsSleep=5\r\n", 5000, {}},
        {"zero", "[SysInfoService]\r\nReattemptsSleep=0\r\n", 0, {}},
        {"too long: bounded", "[SysInfoService]\r\nReattemptsSleep=3600\r\n", 10000, {}},
        {"negative: bounded", "[sysinfoservice]\r\nreattemptssleep=-7\r\n", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQvSysInfoStub::ClearCaches(); // a start of its own
        QFile::remove(servicesIni());
        if (!c.ini.isEmpty())
            testsupport::writeAll(servicesIni(), c.ini);
        waits.clear();
        // Four stopped states use up the retry, so the wait under test is recorded four times.
        states = {1, 1, 1, 1};
        EXPECT_EQ(TQvSysInfoStub::GetServer(QStringLiteral("S01"), sdoBasic), kStopped);
        EXPECT_EQ(waits, QList<int>(4, c.wait));
        if (!c.after.isEmpty()) {
            EXPECT_THAT(testsupport::readAll(servicesIni()).toStdString(), HasSubstr(c.after.toStdString()));
        }
    }

    // A settings file that cannot be written costs the default wait, not the call.
    TQvSysInfoStub::ClearCaches();
    QFile::remove(servicesIni());
    // Makes a folder where the file should be, so it can be neither read nor written as a file.
    // The file of the last case has to be removed first, or the folder could not be created.
    QDir().mkpath(servicesIni());
    waits.clear();
    states = {1, 4};
    EXPECT_THAT(TQvSysInfoStub::GetServer(QStringLiteral("S01"), sdoBasic).toStdString(), HasSubstr("Servidor"));
    EXPECT_EQ(waits, QList<int>{2000});
}

// Follows stateQueries through the test, with one query for each call that reaches the service.
// Reads answered from the cache leave the count as it is; writes always add one.
TEST_F(SysInfoStubTest, BasicClientAndPlatformRecordsAreCachedForAMinute)
{
    const QString first = TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic);
    advanceClock(10);
    EXPECT_EQ(TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic), first);
    EXPECT_EQ(stateQueries, 1);
    // 10 + 51 = 61 seconds since the record was fetched, just past the minute. The earlier hit did
    // not extend its life.
    advanceClock(51);
    TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic);
    EXPECT_EQ(stateQueries, 2);

    // Other options always go to the service and leave the cache alone.
    TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoCUConfig);
    TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoCUConfig);
    EXPECT_EQ(stateQueries, 4);
    TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic);
    EXPECT_EQ(stateQueries, 4);

    // SetServer and SetClientCurrentUser leave it; SetClient drops the entry.
    EXPECT_TRUE(TQvSysInfoStub::SetClientCurrentUser(QStringLiteral("0001"), QStringLiteral("ShowMenuImage=True<B>")));
    TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic);
    // The fifth query is the write of the user's record; the read after it came from the cache.
    EXPECT_EQ(stateQueries, 5);
    EXPECT_TRUE(TQvSysInfoStub::SetClient(QStringLiteral("0001"), QStringLiteral("Categoria=B<S>")));
    EXPECT_THAT(TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic).toStdString(), HasSubstr("Categoria=B<S>"));
    // Two more queries: SetClient itself, and the read that has to fetch the record again.
    EXPECT_EQ(stateQueries, 7);

    TQvSysInfoStub::GetPlatformClient();
    TQvSysInfoStub::GetPlatformServer();
    advanceClock(59);
    TQvSysInfoStub::GetPlatformClient();
    TQvSysInfoStub::GetPlatformServer();
    EXPECT_EQ(stateQueries, 9);
    EXPECT_TRUE(TQvSysInfoStub::SetPlatformClient(QStringLiteral("CommonFilesQuarfShared=X<S>")));
    EXPECT_THAT(TQvSysInfoStub::GetPlatformClient().toStdString(), HasSubstr("CommonFilesQuarfShared=X<S>"));
    TQvSysInfoStub::GetPlatformServer();
    // The write makes ten and the new read of the client record eleven. The client and server
    // platform records are cached apart.
    EXPECT_EQ(stateQueries, 11) << "the server entry stays cached";
}

// The scripted state stays at running, so the check passes and the failure comes from the
// connection itself. The clock does not move after the failure, so a cached error text would be
// returned by the last read; the third query proves that it went to the service.
TEST_F(SysInfoStubTest, FailedReadIsNotCachedAndDropsTheOldEntry)
{
    TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic);
    advanceClock(61);
    stopService();
    EXPECT_THAT(TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic).toStdString(),
                StartsWith("SysInfoException=No fue posible conectar con 127.0.0.1:"));
    startService();
    EXPECT_THAT(TQvSysInfoStub::GetClient(QStringLiteral("0001"), cdoBasic).toStdString(), HasSubstr("Caja principal"));
    EXPECT_EQ(stateQueries, 3);
}

TEST_F(SysInfoStubTest, TransportFailuresBecomeTheExceptionText)
{
    // The service now uses another key than the stub, so the messages arrive but cannot be
    // deciphered.
    startService(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
    EXPECT_THAT(TQvSysInfoStub::GetServer(QStringLiteral("S01"), sdoBasic).toStdString(),
                StartsWith("SysInfoException=El mensaje recibido no pudo descifrarse"));
    EXPECT_FALSE(TQvSysInfoStub::SetPlatformServer(QStringLiteral("SocketPort=1<N>")));

    // A correctly framed message whose content is meaningless, so the failure lies past the
    // framing.
    testsupport::RawReplyServer garbled(platform::remoting::frame(QByteArray(40, '\x11')));
    TQvSysInfoStub::SetEndpoint(QStringLiteral("127.0.0.1"), garbled.port());
    const QString text = TQvSysInfoStub::GetServers(etsBoth);
    EXPECT_THAT(text.toStdString(), StartsWith("SysInfoException="));
    // A failure has to stay on one line, unlike a record with its line for each field.
    EXPECT_FALSE(text.contains(QStringLiteral("\r\n")));
}

TEST_F(SysInfoStubTest, ExecuteAndAdministrationPassThrough)
{
    // Starts with old text to show that Execute overwrites it, with the echoed parameters on
    // success and with nothing on failure.
    QString out = QStringLiteral("stale");
    EXPECT_EQ(TQvSysInfoStub::Execute(QStringLiteral("Echo"), QStringLiteral("a=1"), out),
              QStringLiteral("ProcessLogicalName=Echo\r\nResult=OK\r\n"));
    EXPECT_EQ(out, QStringLiteral("a=1"));

    EXPECT_THAT(TQvSysInfoStub::Execute(QStringLiteral("Nada"), QString(), out).toStdString(),
                StartsWith("SysInfoException="));
    EXPECT_EQ(out, QString());

    EXPECT_FALSE(TQvSysInfoStub::ServicesInterruped());
    TQvSysInfoStub::InterruptServices();
    EXPECT_TRUE(TQvSysInfoStub::ServicesInterruped());
    TQvSysInfoStub::ReleaseServices();
    EXPECT_FALSE(TQvSysInfoStub::ServicesInterruped());

    stopService();
    TQvSysInfoStub::InterruptServices(); // swallowed
    // When the service cannot be reached the answer is false, the same as for a service that is
    // not interrupted.
    EXPECT_FALSE(TQvSysInfoStub::ServicesInterruped());
}

// Under sudo, su, cron or a service USER names someone else or nobody: the
// record is the process's real user's all the same.
TEST_F(SysInfoStubTest, UserRecordsAreTheProcesssRealUsers)
{
    // Taken before the environment is altered, as the value to compare with.
    const QString real = platform::win::ExeInfo::processUserName();
    ASSERT_FALSE(real.isEmpty());
    const struct
    {
        const char *name;
        const char *user; // null: unset
    } cases[] = {{"someone else in USER", "intruso"}, {"no USER at all", nullptr}};
    for (const auto &c : cases) {
        testsupport::ScopedEnv user = c.user ? testsupport::ScopedEnv("USER", c.user) : testsupport::ScopedEnv("USER");
        // Removed as well, so that it cannot supply a name in place of USER.
        testsupport::ScopedEnv logname("LOGNAME");
        // Without this the second case could pass on the record written by the first. The write
        // has to create the folder again.
        QDir(storeDir.file(QStringLiteral("clients/0001/users"))).removeRecursively();
        EXPECT_EQ(TQvWinUser::CurrentUserName_Short(), real) << c.name;
        EXPECT_TRUE(TQvSysInfoStub::SetClientCurrentUser(QStringLiteral("0001"), QStringLiteral("ShowMenuImage=True<B>")))
            << c.name;
        EXPECT_THAT(readRecord(QStringLiteral("clients/0001/users/") + real + QStringLiteral(".txt")).toStdString(),
                    HasSubstr("ShowMenuImage=True<B>"))
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(storeDir.file(QStringLiteral("clients/0001/users/intruso.txt")))) << c.name;
    }
}
