#pragma once
// The process's managed log. Every part of the program writes its trace here.
// Any thread may log; logging never raises.
#include <QString>

#include <exception>

enum TLogType {
    ltForced,
    ltError,
    ltFail,
    ltStart,
    ltDown,
    ltAudit,
    ltMsg,
    ltTCPIP,
    ltTech,
    ltTime,
    ltTermLogIn,
    ltAppIn,
    ltUserLogin,
    ltCoLogin,
    ltCoLogOff,
    ltUserLogOff,
    ltAppOff,
    ltTermLogOff,
    ltEventViewer
};

class TManagedLogFile
{
public:
    TManagedLogFile() = delete;

    static bool Write(TLogType logType, const QString &message);
    // message + "(Excepción: " + class name + " - " + exception message + ")"
    static bool Write(TLogType logType, const QString &message, const std::exception &e);
    static bool Write(const QString &message);
    static bool WriteForced(const QString &message);
    static bool WriteResult(TLogType logType, const QString &message, bool result);
    static bool WriteInOtherFile(const QString &fileName, const QString &message);
    static void ClearThreadData();
};
