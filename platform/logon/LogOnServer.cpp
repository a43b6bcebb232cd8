/*
 * Builds the log-on error, storing UTF-8 bytes for what() to point into.
 */
#include "LogOnServer.h"

namespace platform::logon {

LogOnServerError::LogOnServerError(qint32 code, const QString &message)
    : m_code(code), m_message(message), m_what(message.toUtf8())
{}

} // namespace platform::logon
