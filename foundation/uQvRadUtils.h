#pragma once
// The framework's small settings files: Boolean, integer and string values in
// INI files below two "RadCfg" roots of the installation, one shared by every
// user of the installation (HKCUPath) and one machine-wide (HKLMPath).
// Reads yield the caller's default; writes and deletes never raise.
// One process-wide instance, reached through RadUtils(). Main thread only.
#include <QString>

enum TPathType { ptHKCU, ptHKLM, ptNone };

class TRadUtils
{
public:
    TRadUtils();

    QString HKCUPath() const { return FHKCUPath; }
    QString HKLMPath() const { return FHKLMPath; }
    QString ReportMenuPath() const { return FRepMenuPath; }
    QString CFCfgPath() const { return FCFCfgPath; }
    QString CFLogPath() const { return FCFLogPath; }
    QString CFRepPath() const { return FCFRepPath; }
    QString ColaImpresionPath() const { return FColaImpresionPath; }
    QString MirvaCfgPath() const { return FMirvaCfgPath; }
    QString DispositivoLecturaPath() const { return FDispositivoLecturaPath; }

    bool CreateFolder(const QString &FolderName, TPathType RelativePath);

    void WriteBool(const QString &FolderPath, const QString &IniFile, const QString &Section,
                   const QString &Attribute, bool Value, TPathType RelativePath);
    bool ReadBool(const QString &FolderPath, const QString &IniFile, const QString &Section,
                  const QString &Attribute, TPathType RelativePath);
    bool ReadBoolDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                     const QString &Attribute, bool DefValue, TPathType RelativePath);

    void WriteString(const QString &FolderPath, const QString &IniFile, const QString &Section,
                     const QString &Attribute, const QString &Value, TPathType RelativePath);
    QString ReadString(const QString &FolderPath, const QString &IniFile, const QString &Section,
                       const QString &Attribute, TPathType RelativePath);
    QString ReadStringDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                          const QString &Attribute, const QString &DefValue, TPathType RelativePath);

    void WriteInt(const QString &FolderPath, const QString &IniFile, const QString &Section,
                  const QString &Attribute, int Value, TPathType RelativePath);
    int ReadInt(const QString &FolderPath, const QString &IniFile, const QString &Section,
                const QString &Attribute, TPathType RelativePath);
    int ReadIntDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                   const QString &Attribute, int DefValue, TPathType RelativePath);

    bool SectionExist(const QString &FolderPath, const QString &IniFile, const QString &Section,
                      TPathType RelativePath);
    void DeleteIniFile(const QString &FolderPath, const QString &IniFile, TPathType RelativePath);
    void DeleteIniFiles(const QString &FolderPath, const QString &FileMask, TPathType RelativePath);
    // FolderPath is a full folder path. Symbolic links to folders are never followed.
    void DeleteFiles(const QString &FolderPath, const QString &FileMask);

    // The file an operation addresses, after the defaults are filled in.
    QString ResolveFolder(const QString &FolderPath, TPathType RelativePath) const;
    static QString ResolveFileName(const QString &IniFile);
    static QString ResolveSection(const QString &Section);

private:
    QString FHKCUPath;
    QString FHKLMPath;
    QString FRepMenuPath;
    QString FCFCfgPath;
    QString FCFLogPath;
    QString FCFRepPath;
    QString FColaImpresionPath;
    QString FMirvaCfgPath;
    QString FDispositivoLecturaPath;
};

// The process-wide instance, built on first use; null in a process hosted by
// "dllhost.exe".
TRadUtils *RadUtils();
// Frees the instance at process end (tests also use it to move the roots).
void FinalizeRadUtils();
