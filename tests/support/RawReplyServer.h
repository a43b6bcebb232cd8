#pragma once
// A TCP server on 127.0.0.1 (ephemeral port) that answers its first
// connection with fixed bytes, whatever it was sent: a peer that speaks
// something else than the channel.
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <thread>

namespace testsupport {

class RawReplyServer
{
public:
    explicit RawReplyServer(QByteArray reply)
    {
        auto server = std::make_shared<QTcpServer>();
        server->listen(QHostAddress::LocalHost, 0);
        m_port = server->serverPort();
        server->moveToThread(nullptr);
        m_thread = std::thread([server, reply] {
            server->moveToThread(QThread::currentThread());
            if (!server->waitForNewConnection(5000))
                return;
            std::unique_ptr<QTcpSocket> socket(server->nextPendingConnection());
            socket->waitForReadyRead(2000);
            socket->write(reply);
            socket->waitForBytesWritten(2000);
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(2000);
        });
    }
    ~RawReplyServer() { m_thread.join(); }
    quint16 port() const { return m_port; }

private:
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace testsupport
