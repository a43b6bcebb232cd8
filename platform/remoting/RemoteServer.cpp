/*
 * Collects the bytes of each connection until takeFrame yields a whole payload, then deciphers and
 * decodes it, runs the handler and writes back one sealed reply before closing. The handler runs
 * inside the readyRead slot, so other connections wait until it returns.
 */
#include "RemoteServer.h"

#include "DesEnvelope.h"
#include "RemotingError.h"
#include "TcpChannel.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace platform::remoting {

RemoteServer::RemoteServer(const QString &hexKey, Handler handler, QObject *parent)
    : QObject(parent), m_key(hexKey), m_handler(std::move(handler))
{
    // Built only for its key check, so a malformed key throws here and not later, while a request
    // is being answered.
    DesEnvelope check(m_key);
    connect(&m_server, &QTcpServer::newConnection, this, &RemoteServer::onNewConnection);
}

bool RemoteServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 RemoteServer::port() const
{
    return m_server.serverPort();
}

QString RemoteServer::errorString() const
{
    return m_server.errorString();
}

void RemoteServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The lambda shares ownership of the buffer, which keeps partial data between readyRead
        // signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            QByteArray payload;
            try {
                if (!takeFrame(*buffer, &payload))
                    return;
            } catch (const RemotingError &) {
                // A framing error leaves no payload to answer, so the connection is dropped at
                // once.
                socket->abort();
                return;
            }
            answer(socket, payload);
        });
    }
}

void RemoteServer::answer(QTcpSocket *socket, const QByteArray &payload)
{
    const DesEnvelope envelope(m_key);
    BinMessage reply;
    try {
        const BinMessage request = BinMessage::decode(envelope.open(payload));
        // The inner try keeps the decoded request in scope, so a fault can carry its names.
        // InitializeFault also discards results the handler had already written.
        try {
            reply.InitializeReply(request);
            m_handler(request, reply);
        } catch (const RemotingError &e) {
            reply.InitializeFault(request, e.message());
        } catch (const std::exception &e) {
            reply.InitializeFault(request, QString::fromUtf8(e.what()));
        }
    } catch (const RemotingError &e) {
        // A request that cannot be read still gets an answer the caller can read
        // (when it shares the key), so it fails with the reason instead of a drop.
        reply.InitializeFault(BinMessage(), e.message());
    }
    socket->write(frame(envelope.seal(reply.encode())));
    // Qt sends the pending reply bytes before it closes the socket.
    socket->disconnectFromHost();
}

} // namespace platform::remoting
