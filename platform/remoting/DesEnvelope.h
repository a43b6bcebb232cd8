#pragma once
// Enciphers one message for the wire under the key both sides share: a key of
// 32 hexadecimal digits (16 bytes) used with two-key DES-EDE in CBC mode, a
// fresh random IV in front of every message. A marker inside the enciphered
// text tells a wrong key or a damaged message from a good one.
#include <QByteArray>
#include <QString>

namespace platform::remoting {

class DesEnvelope
{
public:
    // Throws RemotingError when the key is not 32 hexadecimal digits.
    explicit DesEnvelope(const QString &hexKey);

    QByteArray seal(const QByteArray &plain) const;
    // Throws RemotingError when the data was not sealed under this key or is damaged.
    QByteArray open(const QByteArray &sealed) const;

private:
    QByteArray m_key;
};

} // namespace platform::remoting
