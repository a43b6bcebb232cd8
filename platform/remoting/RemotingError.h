#pragma once
// Every failure of the remoting layer: a connection that cannot be made or is
// dropped, a time-out, a reply that cannot be deciphered or read, or a fault
// reported by the service. The message is what the caller shows or logs.
#include <QByteArray>
#include <QString>

#include <exception>

namespace platform::remoting {

class RemotingError : public std::exception
{
public:
    explicit RemotingError(const QString &message) : m_message(message), m_what(message.toUtf8()) {}
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace platform::remoting
