#include "uQvWriteToLog.h"

// Placeholder until the managed log lands: accepts every call, writes nothing.

bool TManagedLogFile::Write(TLogType, const QString &)
{
    return false;
}

bool TManagedLogFile::Write(TLogType, const QString &, const std::exception &)
{
    return false;
}

bool TManagedLogFile::Write(const QString &)
{
    return false;
}

bool TManagedLogFile::WriteForced(const QString &)
{
    return false;
}

bool TManagedLogFile::WriteResult(TLogType, const QString &, bool)
{
    return false;
}

bool TManagedLogFile::WriteInOtherFile(const QString &, const QString &)
{
    return false;
}

void TManagedLogFile::ClearThreadData() {}
