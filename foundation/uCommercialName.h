#pragma once
// The name under which a file version is sold.
#include <QString>

class TCommercialName
{
public:
    TCommercialName() = delete;
    // major.minor.release.build of the file; "File not found" when it is
    // missing; empty when the file carries no version.
    static QString GetFileVersion(const QString &FileName);
    static QString GetFromFileVersion(const QString &AFileVersion);
};

// The four-group version a file carries, empty when none. The program's own
// file carries the version it was built with.
QString ReadFileVersionNumber(const QString &FileName);
