#pragma once
// Masks credentials in what a server sent back: a page that echoes the form
// it received may show a password as it was typed, HTML-escaped (named,
// decimal or hexadecimal references), URL-encoded (%XX of its UTF-8 or
// Windows-1252 bytes, "+" for a blank), quoted-printable (=XX of those
// bytes, soft line breaks "=" CR LF anywhere between characters) or
// JSON-escaped ("\"", "\/", "\uXXXX"), and in any mix of these, character
// by character, also when an escape's own characters were escaped again
// (JSON inside XML, "&amp;#67;"), up to three layers deep. Every such occurrence becomes "***".
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::net {

// Text already decoded (a log line, a message).
QString maskCredentials(const QString &text, const QStringList &credentials);
// Bytes as received, in UTF-8 or Windows-1252 (a kept copy of a reply).
QByteArray maskCredentials(const QByteArray &bytes, const QStringList &credentials);

// The passwords and the forms a page may show them in that are not escapes of
// their characters: base64 of each, alone and as "user:password" for each user
// (as a basic authentication header carries it, which a proxy may show), of
// their UTF-8 and Windows-1252 bytes, padded or not, standard or URL-safe;
// base64 of each password URL-encoded or JSON-escaped first, and hexadecimal
// of all those bytes (when not too short to tell from other text).
// What maskCredentials is to be given.
QStringList credentialForms(const QStringList &passwords, const QStringList &users);

} // namespace platform::net
