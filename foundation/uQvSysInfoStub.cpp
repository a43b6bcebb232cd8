/*
 * Carries each request to the service over a TCP channel and turns failures into a text or false.
 * A request builds a SysInfoCall, which copies the current host, port and key into its channel,
 * checks that the service is running and only then creates the proxy that the request uses. Basic
 * client records and the two platform records first pass through text caches, which a successful
 * write clears for the record it changed. The endpoint, the replaceable hooks and the mark of an
 * absent service are globals read anew by each request, so set them before calling.
 */
#include "uQvSysInfoStub.h"

#include "Exceptions.h"
#include "Lib_SysInfo_Intf.h"
#include "UQvTextHelpers.h"
#include "platform/text/Cp1252.h"
#include "uQvPaths.h"
#include "uQvWinUser.h"
#include "uQvWriteToLog.h"

#include "platform/remoting/RemotingError.h"
#include "platform/text/IniFile.h"
#include "platform/win/SystemClock.h"

#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <type_traits>

using platform::remoting::BinMessage;
using platform::remoting::RemotingError;
using platform::remoting::TcpChannel;
using platform::text::fromAnsi;
using platform::text::toAnsi;

const QString TQvSysInfoStub::ServiceName = QStringLiteral("QvSysInfoService");
const QString TQvSysInfoStub::ChannelKey = QStringLiteral("5E2B7D91C04A6F38E1B95D27A0C4F613");

namespace {

const QString kDefaultHost = QStringLiteral("127.0.0.1");
constexpr quint16 kDefaultPort = 9097;
constexpr int kStateRunning = 4;
constexpr int kStateStopped = 1;
constexpr int kMaxChecks = 4;
constexpr int kMaxReattemptsSleepSeconds = 10;
const QString kLastRead = QStringLiteral("LastRead=");
const QString kServerKey = QStringLiteral("Server");
const QString kClientKey = QStringLiteral("Client");

// Must stay below kDefaultHost: statics of one file are built in order of declaration, and this
// one copies it.
QString g_host = kDefaultHost;
quint16 g_port = kDefaultPort;
TQvSysInfoStub::ServiceStateProbe g_probe;
TQvSysInfoStub::Sleeper g_sleeper;
TQvSysInfoStub::WaitNotice g_notice;
// Set when a check ends with the service still stopped; a check that finds it running, or
// ClearCaches, resets it. While set, a stopped service fails the call at once, without sleep or
// notice.
bool g_serviceAbsent = false;

// Each entry is one line: key, '=', the text in hex, 'LastRead=' and the date serial of the read.
// ClientCache is keyed by installation number, PlatformCache by kServerKey or kClientKey.
QStringList ClientCache;
QStringList PlatformCache;

QString currentUserShort()
{
    return TQvWinUser::CurrentUserName_Short();
}

// Stands in for the service manager: the service runs when its port answers,
// is stopped when the connection is refused; anything else cannot be told.
bool GetServiceState(const QString &, int &state)
{
    // Zero stays in place when nothing can be told, and stateName gives it the unknown name.
    state = 0;
    if (g_probe)
        return g_probe(state);
    bool refused = false;
    if (platform::remoting::portAnswers(g_host, g_port, 2000, &refused)) {
        state = kStateRunning;
        return true;
    }
    if (refused) {
        state = kStateStopped;
        return true;
    }
    return false;
}

// Running (4) has no case because CheckSysInfoService returns before it would build a message for
// it; it would fall to the default together with 0.
QString stateName(int state)
{
    switch (state) {
    case 1: return QStringLiteral("detenido");
    case 2: return QStringLiteral("pendiente de inicio");
    case 3: return QStringLiteral("pendiente de detenerse");
    case 5: return QStringLiteral("pendiente de continuar");
    case 6: return QStringLiteral("pendiente de pausado");
    case 7: return QStringLiteral("pausado");
    default: return QStringLiteral("desconocido");
    }
}

// Gives the pause between two checks in milliseconds, from Services.Ini when that file exists and
// 2000 otherwise. The file is never created here, but a missing key is written with 2 so that it
// can be found and edited.
int GetReattemptsSleep()
{
    const QString folder = TQvPaths::ApplicationData_Quarv(QString());
    const QString fileName = folder + QStringLiteral("Services.Ini");
    if (folder.isEmpty() || !QFileInfo::exists(fileName))
        return 2000;
    platform::text::IniFile ini(fileName);
    const QString section = QStringLiteral("SysInfoService");
    const QString key = QStringLiteral("ReattemptsSleep");
    int seconds = ini.readInteger(section, key, -1);
    // -1 doubles as the sign of a missing key, so a stored -1 is also replaced by 2, while other
    // negatives go on to the range check below.
    if (seconds == -1) {
        seconds = 2;
        if (!ini.writeInteger(section, key, seconds))
            TManagedLogFile::Write(ltError, QStringLiteral("No fue posible escribir %1 en %2.").arg(key, fileName));
    }
    // A value out of range would block the program for long, or not wait at all.
    if (seconds < 0 || seconds > kMaxReattemptsSleepSeconds) {
        // A stored 60 becomes 10, so the wait is 10000 ms; a stored -5 becomes 0 and the checks
        // follow one another without a pause. The file keeps its own value, so the error is logged
        // again at each reading.
        const int bounded = std::clamp(seconds, 0, kMaxReattemptsSleepSeconds);
        TManagedLogFile::Write(ltError, QStringLiteral("%1=%2 en %3 fuera de rango; se usa %4.")
                                            .arg(key)
                                            .arg(seconds)
                                            .arg(fileName)
                                            .arg(bounded));
        seconds = bounded;
    }
    return seconds * 1000;
}

void sleepFor(int ms)
{
    if (g_sleeper)
        g_sleeper(ms);
    else
        QThread::msleep(ulong(ms));
}

QString stateMessage(int state)
{
    return QStringLiteral("El Servicio de Información del Sistema se encuentra en estado %1. \r\n"
                          "Es necesario activar el servicio para que esta aplicación funcione adecuadamente.")
        .arg(stateName(state));
}

// Tells the notice that a wait begins, and that it is over when it goes.
class WaitTold
{
public:
    void begin(const QString &message)
    {
        // Remembers whether someone was told, so that the destructor closes only a notice that was
        // opened.
        m_told = bool(g_notice);
        if (m_told)
            g_notice(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    // Runs on each way out of CheckSysInfoService, also while its exception unwinds, so the notice
    // is closed before the caller sees the failure. The notice must not throw here: an exception
    // leaving a destructor ends the program.
    ~WaitTold()
    {
        if (m_told)
            g_notice(QString());
    }

private:
    bool m_told = false;
};

// Returns only when the service runs; otherwise it throws with a message for the user. Only the
// stopped state is waited for: a pending or paused one leaves the loop at once and is reported by
// name. With four checks and the default pause, a service that stays stopped costs 4 x 2000 ms = 8
// seconds of sleep.
void CheckSysInfoService()
{
    // A service that stayed stopped through the waits is looked at once per
    // call after that: one start-up never waits for it twice.
    const int checks = g_serviceAbsent ? 1 : kMaxChecks;
    WaitTold told;
    // Negative means the pause has not been read yet. Zero is a valid pause, so the test below
    // must stay 'less than zero' or the notice would be opened again on each turn.
    int waitMs = -1;
    int state = 0;
    for (int check = 1; check <= checks; ++check) {
        if (!GetServiceState(TQvSysInfoStub::ServiceName, state))
            throw Exception(QStringLiteral("No fue posible evaluar el estado del Servicio de Información del Sistema. \r\n"
                                           "Es necesario instalar y activar el servicio para que esta aplicación funcione \r\n"
                                           "adecuadamente."));
        if (state == kStateRunning) {
            g_serviceAbsent = false;
            return;
        }
        if (state != kStateStopped || g_serviceAbsent)
            break;
        if (waitMs < 0) {
            waitMs = GetReattemptsSleep();
            told.begin(stateMessage(state));
        }
        sleepFor(waitMs);
    }
    // Only a service last seen stopped is marked; one left in a pending state gets the full number
    // of checks on the next call.
    if (state == kStateStopped)
        g_serviceAbsent = true;
    throw Exception(stateMessage(state));
}

// The message, channel and proxy of one call; all freed when it ends.
template<class Proxy>
struct SysInfoCall
{
    BinMessage message;
    TcpChannel channel;
    std::unique_ptr<Proxy> proxy;

    // The check comes before the proxy is created, so a stopped service is reported with its own
    // message and not as a failed connection. If it throws, the members built so far are freed,
    // though the destructor below does not run.
    SysInfoCall()
    {
        channel.SetSendKey(TQvSysInfoStub::ChannelKey);
        channel.SetReceiveKey(TQvSysInfoStub::ChannelKey);
        channel.Port = g_port;
        channel.Host = g_host;
        CheckSysInfoService();
        // Decided at compile time, since the two factories return different proxy types and only
        // the matching one fits the pointer.
        if constexpr (std::is_same_v<Proxy, ISvr_SysInfo>)
            proxy = CoSvr_SysInfo::Create(message, channel);
        else
            proxy = CoSvc_SysAdmin::Create(message, channel);
    }
    // The proxy was created with the message and the channel, so it goes first, while both still
    // exist.
    ~SysInfoCall() { proxy.reset(); }
};

// Line breaks are removed so that the failure stays one name=value line: 'A \r\nB' becomes
// 'SysInfoException=A B'. writeCache looks for the same word to keep failures out of the cache.
QString FormatSysInfoException(const QString &message)
{
    QString text = message;
    text.remove(QStringLiteral("\r\n"));
    return QStringLiteral("SysInfoException=") + text;
}

// The two known types carry their text as a QString; for the others what() is read as UTF-8.
QString messageOf(const std::exception &e)
{
    if (const auto *ours = dynamic_cast<const Exception *>(&e))
        return ours->message();
    if (const auto *remote = dynamic_cast<const RemotingError *>(&e))
        return remote->message();
    return QString::fromUtf8(e.what());
}

// Runs one call that returns ANSI bytes and converts them to text. The try also encloses the
// building of SysInfoCall, so a service found stopped comes back as a SysInfoException text just
// like a failure during the call.
template<class Proxy = ISvr_SysInfo, class F>
QString remoteRead(F call)
{
    try {
        SysInfoCall<Proxy> c;
        return fromAnsi(call(*c.proxy));
    } catch (const std::exception &e) {
        return FormatSysInfoException(messageOf(e));
    }
}

// False stands both for a refusal by the service and for a call that never reached it; the reason
// is dropped.
template<class F>
bool remoteWrite(F call)
{
    try {
        SysInfoCall<ISvr_SysInfo> c;
        return call(*c.proxy);
    } catch (const std::exception &) {
        return false;
    }
}

// 86400000 is the milliseconds of a day and 25569 the days from 1899-12-30 to 1970-01-01, so noon
// UTC on 2 January 1970 gives 1.5 + 25569 = 25570.5.
double nowInDays()
{
    // Days since 1899-12-30, the date serial the suite's cache lines carry.
    return double(platform::win::SystemClock::now().toMSecsSinceEpoch()) / 86400000.0 + 25569.0;
}

qsizetype findKey(const QStringList &cache, const QString &key)
{
    // The '=' belongs to the prefix so that key 12 does not find the line of key 123.
    const QString prefix = key + QLatin1Char('=');
    for (qsizetype i = 0; i < cache.size(); ++i) {
        if (cache.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// One day has 1440 minutes, so the limit is one minute. A read time of 0, used when the stamp is
// missing or unreadable, is long past and forces a new read.
bool CacheExpired(double readTime)
{
    return nowInDays() - readTime > 1.0 / 1440.0;
}

// An empty result means 'ask the service': no line, no value or an expired line, which is removed
// here. A record whose text is itself empty looks the same and is asked for each time.
QString readCache(QStringList &cache, const QString &key)
{
    const qsizetype index = findKey(cache, key);
    if (index < 0)
        return QString();
    const QString value = cache.at(index).mid(key.size() + 1);
    if (value.isEmpty())
        return QString();
    QString encoded = value;
    double readTime = 0;
    // The marker holds letters that are no hex digits, so it cannot turn up inside the encoded
    // text.
    const qsizetype marker = value.indexOf(kLastRead);
    if (marker >= 0) {
        encoded = value.left(marker);
        bool ok = false;
        readTime = value.mid(marker + kLastRead.size(), 100).toDouble(&ok);
        if (!ok)
            readTime = 0;
    }
    if (CacheExpired(readTime)) {
        cache.removeAt(index);
        return QString();
    }
    return HexTextToBytesW(encoded);
}

// The old line goes first, even when the new text is a failure. A failure is not stored, so the
// next call asks the service again instead of repeating the error for a minute.
void writeCache(QStringList &cache, const QString &key, const QString &text)
{
    const qsizetype index = findKey(cache, key);
    if (index >= 0)
        cache.removeAt(index);
    if (text.contains(QStringLiteral("SysInfoException")))
        return;
    // Hex keeps an '=' or a 'LastRead=' within the record from being taken for part of the line's
    // own layout.
    cache.append(key + QLatin1Char('=') + QString::fromLatin1(BytesToHexText(platform::text::toAnsi(text))) + kLastRead
                 + QString::number(nowInDays(), 'f', 10));
}

void removeCache(QStringList &cache, const QString &key)
{
    const qsizetype index = findKey(cache, key);
    if (index >= 0)
        cache.removeAt(index);
}

QString RemoteGetClient(const QString &InstallationNumber, TClientDataOption DataOption)
{
    return remoteRead([&](ISvr_SysInfo &p) {
        return p.GetClient(toAnsi(InstallationNumber), toAnsi(currentUserShort()), qint32(DataOption));
    });
}

} // namespace

QString TQvSysInfoStub::GetClient(const QString &InstallationNumber, TClientDataOption DataOption)
{
    // Only the basic option is cached, because the key is the installation number alone: an answer
    // for another option would be served as the basic one.
    if (DataOption == cdoBasic) {
        const QString cached = readCache(ClientCache, InstallationNumber);
        if (!cached.isEmpty())
            return cached;
    }
    const QString text = RemoteGetClient(InstallationNumber, DataOption);
    if (DataOption == cdoBasic)
        writeCache(ClientCache, InstallationNumber, text);
    return text;
}

QString TQvSysInfoStub::GetServer(const QString &InstallationNumber, TServerDataOption DataOption)
{
    return remoteRead([&](ISvr_SysInfo &p) { return p.GetServer(toAnsi(InstallationNumber), qint32(DataOption)); });
}

QString TQvSysInfoStub::GetClients(TEnumTypeSystem TypeSystem)
{
    return remoteRead([&](ISvr_SysInfo &p) { return p.GetClients(qint32(TypeSystem)); });
}

QString TQvSysInfoStub::GetServers(TEnumTypeSystem TypeSystem)
{
    return remoteRead([&](ISvr_SysInfo &p) { return p.GetServers(qint32(TypeSystem)); });
}

bool TQvSysInfoStub::SetClient(const QString &InstallationNumber, const QString &SysInfo)
{
    const bool ok = remoteWrite([&](ISvr_SysInfo &p) {
        return p.SetClient(toAnsi(InstallationNumber), toAnsi(currentUserShort()), toAnsi(SysInfo));
    });
    // Dropped only after a successful write, so the next basic GetClient reads the new record from
    // the service.
    if (ok)
        removeCache(ClientCache, InstallationNumber);
    return ok;
}

bool TQvSysInfoStub::SetClientCurrentUser(const QString &InstallationNumber, const QString &SysInfo)
{
    return remoteWrite([&](ISvr_SysInfo &p) {
        return p.SetClientCurrentUser(toAnsi(InstallationNumber), toAnsi(currentUserShort()), toAnsi(SysInfo));
    });
}

bool TQvSysInfoStub::SetServer(const QString &InstallationNumber, const QString &SysInfo)
{
    return remoteWrite([&](ISvr_SysInfo &p) {
        return p.SetServer(toAnsi(InstallationNumber), toAnsi(currentUserShort()), toAnsi(SysInfo));
    });
}

QString TQvSysInfoStub::Execute(const QString &ProcessLogicalName, const QString &InputParams, QString &OutPutParams)
{
    // Cleared before the try so that a failure leaves no earlier output behind; the new output is
    // assigned only once the call has returned. InputParams must therefore not be the same string
    // object.
    OutPutParams.clear();
    try {
        SysInfoCall<ISvr_SysInfo> c;
        QString out;
        const QString result = c.proxy->Execute(ProcessLogicalName, InputParams, out);
        OutPutParams = out;
        return result;
    } catch (const std::exception &e) {
        return FormatSysInfoException(messageOf(e));
    }
}

// An expired or missing record is read and stored again under kServerKey; SetPlatformServer
// removes that line after a successful write.
QString TQvSysInfoStub::GetPlatformServer()
{
    const QString cached = readCache(PlatformCache, kServerKey);
    if (!cached.isEmpty())
        return cached;
    const QString text = remoteRead([](ISvr_SysInfo &p) { return p.GetPlatformServer(); });
    writeCache(PlatformCache, kServerKey, text);
    return text;
}

bool TQvSysInfoStub::SetPlatformServer(const QString &SysInfo)
{
    const bool ok = remoteWrite([&](ISvr_SysInfo &p) { return p.SetPlatformServer(toAnsi(SysInfo)); });
    if (ok)
        removeCache(PlatformCache, kServerKey);
    return ok;
}

QString TQvSysInfoStub::GetPlatformClient()
{
    const QString cached = readCache(PlatformCache, kClientKey);
    if (!cached.isEmpty())
        return cached;
    const QString text = remoteRead([](ISvr_SysInfo &p) { return p.GetPlatformClient(); });
    writeCache(PlatformCache, kClientKey, text);
    return text;
}

bool TQvSysInfoStub::SetPlatformClient(const QString &SysInfo)
{
    const bool ok = remoteWrite([&](ISvr_SysInfo &p) { return p.SetPlatformClient(toAnsi(SysInfo)); });
    if (ok)
        removeCache(PlatformCache, kClientKey);
    return ok;
}

// A failure is swallowed and nothing tells the caller.
void TQvSysInfoStub::InterruptServices()
{
    try {
        SysInfoCall<ISvc_SysAdmin> c;
        c.proxy->InterruptServices();
    } catch (const std::exception &) {
    }
}

void TQvSysInfoStub::ReleaseServices()
{
    try {
        SysInfoCall<ISvc_SysAdmin> c;
        c.proxy->ReleaseServices();
    } catch (const std::exception &) {
    }
}

// False also comes back when the service cannot be reached, so it does not prove that the services
// are at work.
bool TQvSysInfoStub::ServicesInterruped()
{
    try {
        SysInfoCall<ISvc_SysAdmin> c;
        return c.proxy->ServicesInterrupted();
    } catch (const std::exception &) {
        return false;
    }
}

// Takes effect with the next call. The caches and the mark of an absent service stay, so call
// ClearCaches as well when records of the former endpoint must not be served.
void TQvSysInfoStub::SetEndpoint(const QString &host, quint16 port)
{
    g_host = host.isEmpty() ? kDefaultHost : host;
    g_port = port == 0 ? kDefaultPort : port;
}

void TQvSysInfoStub::SetServiceStateProbe(ServiceStateProbe probe)
{
    g_probe = std::move(probe);
}

void TQvSysInfoStub::SetSleeper(Sleeper sleeper)
{
    g_sleeper = std::move(sleeper);
}

void TQvSysInfoStub::SetWaitNotice(WaitNotice notice)
{
    g_notice = std::move(notice);
}

void TQvSysInfoStub::ClearCaches()
{
    ClientCache.clear();
    PlatformCache.clear();
    g_serviceAbsent = false;
}
