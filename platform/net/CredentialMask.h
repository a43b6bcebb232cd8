#pragma once
// Masks credentials in what a server sent back: a page that echoes the form
// it received may show a password as it was typed, HTML-escaped (named,
// decimal or hexadecimal references) or URL-encoded (%XX of its UTF-8 or
// Windows-1252 bytes, "+" for a blank), and in any mix of these, character
// by character. Every such occurrence becomes "***".
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::net {

// Text already decoded (a log line, a message).
QString maskCredentials(const QString &text, const QStringList &credentials);
// Bytes as received, in UTF-8 or Windows-1252 (a kept copy of a reply).
QByteArray maskCredentials(const QByteArray &bytes, const QStringList &credentials);

} // namespace platform::net
