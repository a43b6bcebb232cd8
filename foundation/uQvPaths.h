#pragma once
// Where the system keeps its files. Every answer is a full folder path with a
// final "/", cleaned of characters the suite does not allow in folder names,
// and created on disk before it is returned; empty when it cannot be.
// All operations are class methods; nothing is instantiated.
#include <QString>

// A folder path with its final "/"; an empty path stays empty (never the root folder).
QString withDelimiter(const QString &path);

class TQvPaths
{
public:
    TQvPaths() = delete;

    static QString ApplicationData(const QString &SubFolder);
    static QString GetAppDataPath(const QString &SubFolder) { return ApplicationData(SubFolder); }
    static QString ApplicationData_Quarv(const QString &SubFolder);
    static QString GetAppDataPathQuarv(const QString &SubFolder) { return ApplicationData_Quarv(SubFolder); }
    static QString ApplicationData_CurrentUser(const QString &InstallationNumber, const QString &UserName);
    static QString GetCurrentUserPath(const QString &InstallationNumber, const QString &UserName)
    {
        return ApplicationData_CurrentUser(InstallationNumber, UserName);
    }
    static QString ApplicationDataQuarv_WindowsCurrentUser(const QString &InstallationNumber);
    static QString MyDocuments(const QString &SubFolder);
    static QString GetMyDocumnetsPath(const QString &SubFolder) { return MyDocuments(SubFolder); }

    // Cleans every name part of Path and adds a final "/"; an empty Path stays empty.
    static void FormatPathFolder(QString &Path);
    static bool IsLocalDrivePath(const QString &APath);

    // Expands the first %NAME% token of a registry value (every occurrence of it).
    static QString ExpandFirstToken(const QString &value);
    // Forgets the machine-wide root read earlier (tests move the roots).
    static void ResetCache();
};
