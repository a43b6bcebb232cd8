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

// The text files people read and edit on this platform (the log, the settings
// files, the installation file, the message table) are UTF-8, the platform's
// own code page. A file still in Windows-1252 (not valid UTF-8) reads right.
QByteArray toSystemText(const QString &text);
QString fromSystemText(const QByteArray &bytes);

} // namespace platform::text
