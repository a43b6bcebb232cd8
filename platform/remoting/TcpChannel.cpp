/*
 * Carries one request and its reply over a fresh TCP connection, blocking the caller under one
 * deadline that connecting, writing and reading share. Dispatch seals the encoded message with the
 * send key, frames it, gathers bytes until takeFrame yields a whole frame, then opens that with
 * the receive key and decodes it. The caller's message is overwritten last, so a throw on the way
 * leaves the request in place.
 */
#include "TcpChannel.h"

#include "DesEnvelope.h"
#include "RemotingError.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QtEndian>
#include <QTcpSocket>

namespace platform::remoting {

namespace {
constexpr quint32 kMaxFrame = 64u * 1024u * 1024u;

QString where(const QString &host, quint16 port)
{
    return host + QLatin1Char(':') + QString::number(port);
}
} // namespace

QByteArray frame(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), out.data());
    return out + payload;
}

bool takeFrame(QByteArray &buffer, QByteArray *payload)
{
    if (buffer.size() < 4)
        return false;
    // Bytes 00 00 00 05 announce 5, so the frame is whole once 9 bytes are buffered; until then
    // the buffer stays untouched for the next try.
    const quint32 size = qFromBigEndian<quint32>(buffer.constData());
    if (size > kMaxFrame)
        throw RemotingError(QStringLiteral("El mensaje recibido no tiene el formato del canal."));
    if (quint32(buffer.size() - 4) < size)
        return false;
    *payload = buffer.mid(4, size);
    buffer.remove(0, 4 + size);
    return true;
}

void TcpChannel::Dispatch(BinMessage &message) const
{
    const QByteArray sealed = DesEnvelope(m_sendKey).seal(message.encode());
    const DesEnvelope receiver(m_receiveKey);

    QTcpSocket socket;
    const QDeadlineTimer deadline(TimeoutMs);
    socket.connectToHost(Host, Port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        throw RemotingError(QStringLiteral("No fue posible conectar con %1: %2")
                                .arg(where(Host, Port), socket.errorString()));
    socket.write(frame(sealed));
    QByteArray buffer;
    QByteArray payload;
    for (;;) {
        // A failed write ends this loop too. The steps below judge the outcome, so a reply sent
        // before the peer closed can still be read.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        }
        if (takeFrame(buffer, &payload))
            break;
        if (deadline.hasExpired())
            throw RemotingError(QStringLiteral("Se agotó el tiempo de espera de la respuesta de %1.")
                                    .arg(where(Host, Port)));
        // False means a time-out or a closed connection. The last bytes may have come with the
        // close, hence the drain before the state is judged.
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            buffer += socket.readAll();
            if (takeFrame(buffer, &payload))
                break;
            if (socket.state() != QAbstractSocket::ConnectedState)
                throw RemotingError(QStringLiteral("%1 cerró la conexión sin responder.").arg(where(Host, Port)));
            continue;
        }
        buffer += socket.readAll();
    }
    socket.disconnectFromHost();

    BinMessage reply = BinMessage::decode(receiver.open(payload));
    if (reply.kind() == BinMessage::Fault)
        throw RemotingError(reply.faultMessage());
    if (reply.kind() != BinMessage::Reply || reply.method() != message.method())
        throw RemotingError(QStringLiteral("El mensaje recibido no tiene el formato del canal."));
    message = reply;
}

bool portAnswers(const QString &host, quint16 port, int timeoutMs, bool *refused)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool ok = socket.waitForConnected(timeoutMs);
    // A time-out leaves refused false; only an active refusal sets it.
    if (refused)
        *refused = !ok && socket.error() == QAbstractSocket::ConnectionRefusedError;
    if (ok)
        socket.disconnectFromHost();
    return ok;
}

} // namespace platform::remoting
