#pragma once
// The client end of the channel: one call per connection. Dispatch connects,
// sends the enciphered request, waits for the reply and closes. Blocking: the
// calling thread waits; no event loop is needed. A frame on the wire is a
// 32-bit big-endian length followed by the enciphered message.
#include "BinMessage.h"

#include <QString>

namespace platform::remoting {

class TcpChannel
{
public:
    QString Host = QStringLiteral("127.0.0.1");
    quint16 Port = 9097;
    int TimeoutMs = 30000;

    void SetSendKey(const QString &hexKey) { m_sendKey = hexKey; }
    void SetReceiveKey(const QString &hexKey) { m_receiveKey = hexKey; }

    // Sends message's request and replaces it with the reply. A refused or
    // dropped connection, a time-out, a reply that cannot be deciphered or read,
    // or a fault of the service throws RemotingError.
    void Dispatch(BinMessage &message) const;

private:
    QString m_sendKey;
    QString m_receiveKey;
};

// Frame helpers shared with the server.
QByteArray frame(const QByteArray &payload);
// Takes one whole frame from the front of buffer; false while incomplete.
// Throws RemotingError for a length no frame can have.
bool takeFrame(QByteArray &buffer, QByteArray *payload);

// Whether something accepts connections at host:port within timeoutMs.
// refused is set when the connection was actively refused (nothing listens).
bool portAnswers(const QString &host, quint16 port, int timeoutMs, bool *refused);

} // namespace platform::remoting
