/*
 * Sets up what the stub needs to talk to a real service process. SetUp redirects the stub's clock,
 * waits and state queries to members of the fixture, fills the record store and then starts the
 * service, whose announced port becomes the stub's endpoint. A test may stop and restart the
 * service midway, because the store folder outlives the process. TearDown puts the process-wide
 * settings back for the next test.
 */
#include "SysInfoServiceFixture.h"

#include "foundation/uQvPaths.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/SystemClock.h"

#include <QDir>
#include <QRegularExpression>

void SysInfoServiceFixture::SetUp()
{
    // Set before ResetCache, so that a path worked out earlier does not outlast the change.
    qputenv("GENCOT_COMMON_APPDATA", appData.path().toLocal8Bit());
    TQvPaths::ResetCache();
    TQvSysInfoStub::ClearCaches();
    platform::win::SystemClock::setSource([this] { return now; });
    TQvSysInfoStub::SetSleeper([this](int ms) { waits.append(ms); });
    // A query is counted even when it is scripted to fail. A failing one returns before touching
    // states: with evaluable {false} and states {4} it gives false and leaves the 4 for the next
    // query.
    TQvSysInfoStub::SetServiceStateProbe([this](int &state) {
        ++stateQueries;
        if (!evaluable.isEmpty() && !evaluable.takeFirst())
            return false;
        state = states.isEmpty() ? 4 : states.takeFirst();
        return true;
    });

    QDir store(storeDir.path());
    store.mkpath(QStringLiteral("clients/0001"));
    store.mkpath(QStringLiteral("servers/S01"));
    writeRecord(QStringLiteral("clients/0001/basic.txt"),
                "Description=Caja principal<S>\r\nTipoSistema=A<S>\r\nWorkingDir=C:\\Trabajo\\<S>\r\n"
                "AdminExist=True<B>\r\nAuditEvents=7<N>\r\nDataCompName=SRV1<S>\r\n");
    writeRecord(QStringLiteral("clients/0001/services.txt"), "{FF060F58-535B-4876-9655-FA5598CF857B}=host:211\r\n");
    writeRecord(QStringLiteral("clients/0001/dictionary.txt"), "DictionaryCnxnStr=Provider=SQLOLEDB<S>\r\n");
    writeRecord(QStringLiteral("clients/0001/exportoptions.txt"), "ExpOption0=COM_Classname=Exp.Excel<S>\r\n");
    // The records of the process's real user, whom the stub asks for.
    writeRecord(QStringLiteral("clients/0001/users/") + platform::win::ExeInfo::processUserName() + QStringLiteral(".txt"),
                "UltimoAccesoEmpresa=EMP1<S>\r\nUltimoAccesoUsuario=ANA<S>\r\nMostrarTeclado=True<B>\r\n");
    writeRecord(QStringLiteral("servers/S01/basic.txt"),
                "Description=Servidor<S>\r\nPlataformaServer=PELNO<S>\r\nPort=1433<N>\r\nMonoUsuario=S<S>\r\n");
    writeRecord(QStringLiteral("platform/client.txt"),
                "CommonFiles=C:\\Comunes\\<S>\r\nCommonFilesQuarvClient=C:\\Comunes\\Quarv\\Cliente\\<S>\r\n");
    writeRecord(QStringLiteral("platform/server.txt"), "SocketPort=211<N>\r\n");
    // Comes last so that the service finds the store already filled.
    startService();
}

void SysInfoServiceFixture::TearDown()
{
    stopService();
    TQvSysInfoGateWay::FreeCurrentRecords();
    TQvSysInfoStub::ClearCaches();
    TQvSysInfoStub::SetEndpoint(QString(), 0);
    // The fakes capture this, so they must be gone before the fixture is destroyed.
    TQvSysInfoStub::SetServiceStateProbe({});
    TQvSysInfoStub::SetSleeper({});
    platform::win::SystemClock::setSource({});
    platform::win::ExeInfo::setProgramPath(QString());
    qunsetenv("GENCOT_COMMON_APPDATA");
    TQvPaths::ResetCache();
}

void SysInfoServiceFixture::writeRecord(const QString &relativePath, const QByteArray &text)
{
    testsupport::writeAll(storeDir.file(relativePath), text);
}

QByteArray SysInfoServiceFixture::readRecord(const QString &relativePath) const
{
    return testsupport::readAll(storeDir.file(relativePath));
}

// A restart does not clear the stub's caches, so a test can set an old entry against a new
// process. Port 0 lets the system pick a free port, which is why the endpoint is set again after
// each start.
void SysInfoServiceFixture::startService(const QString &key)
{
    stopService();
    const QString program = QStringLiteral(GENCOT_TEST_BIN_DIR "/qvsysinfo-service");
    QStringList args{QStringLiteral("--store"), storeDir.path(), QStringLiteral("--port"), QStringLiteral("0")};
    if (!key.isEmpty())
        args << QStringLiteral("--key") << key;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(program, args);
    ASSERT_TRUE(service.waitForStarted(10000)) << qPrintable(program);
    QByteArray out;
    // The port line may arrive in pieces, so output is gathered up to a line break. Ten seconds
    // without output, or the end of the process, leaves the loop and makes the match below fail.
    while (!out.contains('\n') && service.waitForReadyRead(10000))
        out += service.readAllStandardOutput();
    const auto match = QRegularExpression(QStringLiteral("LISTENING (\\d+)")).match(QString::fromLatin1(out));
    ASSERT_TRUE(match.hasMatch()) << out.constData() << service.readAllStandardError().constData();
    port = quint16(match.captured(1).toUInt());
    TQvSysInfoStub::SetEndpoint(QStringLiteral("127.0.0.1"), port);
}

void SysInfoServiceFixture::stopService()
{
    // Does nothing when the process is not running, so it may be called twice. The wait matters
    // because startService reuses the same QProcess.
    if (service.state() != QProcess::NotRunning) {
        service.kill();
        service.waitForFinished(5000);
    }
}
