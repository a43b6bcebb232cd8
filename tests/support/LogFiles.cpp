/*
 * Joins a folder's log files into one string, passing each file's bytes through fromSystemText()
 * separately; a file that does not open adds nothing.
 */
#include "LogFiles.h"

#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QString logFilesText(const QString &folder)
{
    QString text;
    const QDir logs(folder);
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile f(logs.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            text += platform::text::fromSystemText(f.readAll());
    }
    return text;
}

} // namespace testsupport
