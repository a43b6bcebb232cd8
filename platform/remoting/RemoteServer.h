#pragma once
// The service end of the channel: accepts connections on 127.0.0.1, reads one
// enciphered request per connection, hands it to the handler, sends the reply
// (or a fault with the handler's error text) and closes. Runs on the thread
// that owns it, from its event loop.
#include "BinMessage.h"

#include <QTcpServer>

#include <functional>

namespace platform::remoting {

class RemoteServer : public QObject
{
    Q_OBJECT
public:
    // The handler fills reply for request, or throws (RemotingError or any
    // std::exception) to answer with a fault.
    using Handler = std::function<void(const BinMessage &request, BinMessage &reply)>;

    RemoteServer(const QString &hexKey, Handler handler, QObject *parent = nullptr);

    // Port 0 picks a free one; port() then tells which.
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    void onNewConnection();
    void answer(class QTcpSocket *socket, const QByteArray &payload);

    QString m_key;
    Handler m_handler;
    QTcpServer m_server;
};

} // namespace platform::remoting
