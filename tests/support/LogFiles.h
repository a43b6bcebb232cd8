#pragma once
// The program's log files in a folder, read as the program writes them.
#include <QString>

namespace testsupport {

// Every "*.log" of the folder, in name order, one after the other.
QString logFilesText(const QString &folder);

} // namespace testsupport
