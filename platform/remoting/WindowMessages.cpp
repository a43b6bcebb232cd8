/*
 * Passes fixed-size messages between programs through local sockets whose paths are built from a
 * process number or a message name. A poster connects, writes one message and waits briefly for a
 * one-byte acknowledgement, which MessageEndpoint sends before it emits messageReceived. A
 * broadcast is a post to each socket found in the message's folder, so the folder listing serves
 * as the register of listeners. Listening first makes the folders private, then clears an old
 * socket file, then binds.
 */
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform::remoting {

namespace {
// The number and both parameters as encode writes them, 4 + 8 + 8 = 20 bytes. The receiver cuts
// the stream by this size, so the two must change together.
constexpr int kFrameSize = 4 + 8 + 8;

QByteArray encode(quint32 msg, qint64 wParam, qint64 lParam)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << msg << wParam << lParam;
    return out;
}
// Refused outright: a socket file that no program listens on any more.
bool nobodyListens(const QString &endpoint)
{
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (socket.waitForConnected(200)) {
        socket.disconnectFromServer();
        return false;
    }
    return socket.error() == QLocalSocket::ConnectionRefusedError;
}

} // namespace

QString messageRoot()
{
    // The variable names the root itself, with no subfolder added, so makePrivateFolder tightens
    // that very folder to 0700.
    const QString env = qEnvironmentVariable("GENCOT_MESSAGE_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).absolutePath() + QStringLiteral("/gencot-messages");
#ifdef Q_OS_UNIX
    return QDir::tempPath() + QStringLiteral("/gencot-messages-") + QString::number(getuid());
#else
    return QDir::tempPath() + QStringLiteral("/gencot-messages");
#endif
}

bool makePrivateFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no failure yet; the checks below decide whether it may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // Never through a link, never a folder someone else made or can enter:
    // anyone who could would read or fake the messages.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // A folder of the user's own with mode 0755 has 0755 & 077 = 055, so it is narrowed to 0700
    // rather than refused.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
#else
    return QDir().mkpath(path);
#endif
}

bool makePrivatePath(const QString &folder)
{
    const QString root = messageRoot();
    const QString parent = QFileInfo(root).absolutePath();
    if (!QDir().mkpath(parent) || !makePrivateFolder(root))
        return false;
    if (!folder.startsWith(root + QLatin1Char('/')))
        return QDir().mkpath(folder);
    QString path = root;
    // Each level is checked before the next one is made inside it, so nothing is created below a
    // folder that failed.
    for (const QString &name : folder.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        if (!makePrivateFolder(path))
            return false;
    }
    return true;
}

quint32 RegisterWindowMessage(const QString &name)
{
    const QByteArray key = name.toUpper().toUtf8();
    // FNV-1a over the name, folded into the registered-message range.
    quint32 h = 2166136261u;
    for (char c : key) {
        // Without the cast, a byte such as 0xC3 would be sign-extended where char is signed, and
        // programs could disagree on the number.
        h ^= quint8(c);
        h *= 16777619u;
    }
    // An empty name keeps the start value 0x811C9DC5; its remainder 0x1DC5 gives 0xDDC5. With
    // 16384 possible results, two names can share a number.
    return 0xC000u + (h % 0x4000u);
}

QString applicationEndpoint(qint64 pid)
{
    return messageRoot() + QStringLiteral("/apps/") + QString::number(pid);
}

QString broadcastFolder(const QString &messageName)
{
    // Upper case here matches RegisterWindowMessage, so spellings that share a number also share a
    // folder.
    return messageRoot() + QLatin1Char('/') + messageName.toUpper();
}

bool PostMessage(const QString &endpoint, quint32 msg, qint64 wParam, qint64 lParam, int timeoutMs)
{
    if (endpoint.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(msg, wParam, lParam));
    // The result is settled here, by the bytes written; a missing acknowledgement only delays the
    // return.
    const bool ok = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    // The receiver acknowledges as soon as it has read the message, before
    // handling it: messages to one program keep their order.
    if (ok && socket.bytesAvailable() == 0)
        socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return ok;
}

int BroadcastMessage(const QString &messageName, qint64 wParam, qint64 lParam)
{
    const quint32 msg = RegisterWindowMessage(messageName);
    const QDir dir(broadcastFolder(messageName));
    int delivered = 0;
    // QDir counts sockets as system entries on Unix; without that filter the listeners would not
    // be listed.
    for (const QString &name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString endpoint = dir.filePath(name);
        // A listener that is merely slow fails the post but keeps its socket file; only a refused
        // connection has it removed.
        if (PostMessage(endpoint, msg, wParam, lParam, 200))
            ++delivered;
        else if (nobodyListens(endpoint))
            QFile::remove(endpoint); // left behind by a program that ended without closing it
    }
    return delivered;
}

bool EndpointAnswers(const QString &endpoint, int timeoutMs)
{
    if (endpoint.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    const bool ok = socket.waitForConnected(timeoutMs);
    if (ok)
        socket.disconnectFromServer();
    return ok;
}

MessageEndpoint::MessageEndpoint(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            // The server owns its pending sockets, so without this they would pile up until the
            // endpoint is destroyed.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A message may arrive in pieces or several at once: fewer than 20 bytes wait for
                // the next readyRead, 40 give two rounds.
                while (socket->bytesAvailable() >= kFrameSize) {
                    QDataStream s(socket->read(kFrameSize));
                    quint32 msg = 0;
                    qint64 wParam = 0;
                    qint64 lParam = 0;
                    s >> msg >> wParam >> lParam;
                    socket->write("\x01", 1);
                    // Sent now, as the byte would otherwise wait for the event loop until directly
                    // connected slots had returned.
                    socket->flush();
                    emit messageReceived(msg, wParam, lParam);
                }
            });
        }
    });
}

MessageEndpoint::~MessageEndpoint()
{
    m_server.close();
}

bool MessageEndpoint::listen(const QString &path)
{
    if (!makePrivatePath(QFileInfo(path).absolutePath()))
        return false;
    // A program that crashed leaves its file behind, and a reused process number would then find
    // the path taken. Each instance holds one server, so the application socket and every
    // broadcast need an endpoint of their own.
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

bool MessageEndpoint::listenApplication()
{
    return listen(applicationEndpoint(QCoreApplication::applicationPid()));
}

bool MessageEndpoint::listenBroadcast(const QString &messageName)
{
    return listen(broadcastFolder(messageName) + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid()));
}

} // namespace platform::remoting
