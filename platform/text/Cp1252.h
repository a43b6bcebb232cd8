#pragma once
// The Windows ANSI code page of the suite's files (Windows-1252).
// Characters the code page cannot hold are written as "?".
#include <QByteArray>
#include <QString>

namespace platform::text {

QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *bytes, qsizetype size);

// The byte for one character, or '?' when the code page cannot hold it.
char toAnsiChar(QChar c);

} // namespace platform::text
