#pragma once
// Window messages between programs of the suite, over local sockets.
// A program's application window is the socket "<root>/apps/<pid>"; a
// registered message is broadcast to every socket in "<root>/<message name>/".
// The root is $GENCOT_MESSAGE_DIR, else "gencot-messages" in $XDG_RUNTIME_DIR,
// else a folder named after the user's number in the temporary folder; it and
// the folders below it are the user's only (0700): a listener refuses a root
// that is a link, another user's, or cannot be made so. A message is its number, wParam and lParam; posting never waits for
// the receiver to handle it, only for it to take it, so that the messages
// posted to one program arrive in order.
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace platform::remoting {

// Standard message numbers the suite's programs understand on their
// application socket.
constexpr quint32 WM_NULL = 0x0000;
constexpr quint32 WM_ACTIVATE = 0x0006; // bring the program's window to the front
constexpr quint32 WM_CLOSE = 0x0010;

QString messageRoot();
// Creates folder (the root or a folder below it) private to the user, checking
// every folder from the root down; false when one is not the user's alone.
bool makePrivatePath(const QString &folder);
// Same name (in any letter case), same number, in every program.
quint32 RegisterWindowMessage(const QString &name);
QString applicationEndpoint(qint64 pid);
QString broadcastFolder(const QString &messageName);

// False when nothing listens there (a window that has gone): silent otherwise.
bool PostMessage(const QString &endpoint, quint32 msg, qint64 wParam, qint64 lParam, int timeoutMs = 1000);
// Posts to every listener of the registered message; returns how many took it.
int BroadcastMessage(const QString &messageName, qint64 wParam, qint64 lParam);
// Whether something accepts a connection at endpoint within timeoutMs.
bool EndpointAnswers(const QString &endpoint, int timeoutMs);

// The receiving end: an application socket or a listener of one registered message.
class MessageEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit MessageEndpoint(QObject *parent = nullptr);
    ~MessageEndpoint() override;

    bool listen(const QString &path);
    bool listenApplication(); // applicationEndpoint(own pid)
    bool listenBroadcast(const QString &messageName);
    QString path() const { return m_server.fullServerName(); }

signals:
    void messageReceived(quint32 msg, qint64 wParam, qint64 lParam);

private:
    QLocalServer m_server;
};

} // namespace platform::remoting
