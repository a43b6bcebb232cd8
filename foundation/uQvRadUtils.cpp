/*
 * Keeps settings in INI files addressed by folder, file, section and attribute. The constructor
 * works out the root folders of the current installation and creates them on disk; a root that
 * fails stays empty. Reads and writes then pass through the same three steps, ResolveFolder,
 * ResolveFileName and ResolveSection, so a value written with blank arguments is found again by a
 * read with the same blanks. WriteBool and WriteInt end in WriteString, and the plain reads end in
 * their Def twins. RadUtils() builds the shared instance on first use and FinalizeRadUtils drops
 * it.
 */
#include "uQvRadUtils.h"

#include "uQvPaths.h"
#include "uQvWriteToLog.h"

#include "platform/text/IniFile.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/Installation.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <memory>

using platform::text::IniFile;
using platform::win::ExeInfo;
using platform::win::Installation;

namespace {

std::unique_ptr<TRadUtils> g_radUtils;
// Tells "not asked yet" from "asked, and the answer is null", which the pointer alone cannot.
bool g_radUtilsChecked = false;

// A folder below a root that could be made, or empty: a root that cannot be
// made leaves every folder below it empty, never a path at "/".
QString ensureFolder(const QString &root, const QString &name)
{
    if (root.isEmpty())
        return QString();
    // The closing "/" is part of the result: ResolveFolder appends the caller's folder to a root
    // without adding a separator of its own.
    const QString p = withDelimiter(root) + name + QLatin1Char('/');
    if (!QDir().mkpath(p)) {
        TManagedLogFile::Write(ltError, QStringLiteral("TRadUtils: no se pudo crear la carpeta ") + p);
        return QString();
    }
    return p;
}

} // namespace

// Building the object touches the disk, since the folders are created here. FHKLMPath must be set
// before the folders below it: while it is empty, ensureFolder leaves them empty too.
// FMirvaCfgPath hangs directly from the installation folder, so it does not depend on "RadCfg".
TRadUtils::TRadUtils()
{
    const QString number = Installation::number();
    const QString installation = TQvPaths::GetAppDataPathQuarv(number);
    FHKCUPath = ensureFolder(TQvPaths::GetCurrentUserPath(number, QString()), QStringLiteral("RadCfg"));
    FHKLMPath = ensureFolder(installation, QStringLiteral("RadCfg"));
    FRepMenuPath = ensureFolder(FHKLMPath, QStringLiteral("ReportesMenu"));
    FCFCfgPath = ensureFolder(FHKLMPath, QStringLiteral("ControladorFiscal"));
    FCFLogPath = ensureFolder(FHKLMPath, QStringLiteral("ControladorFiscal/LogFiscal"));
    FCFRepPath = ensureFolder(FHKLMPath, QStringLiteral("ControladorFiscal/Informes"));
    FColaImpresionPath = ensureFolder(FHKLMPath, QStringLiteral("ColaImpresion"));
    FMirvaCfgPath = ensureFolder(installation, QStringLiteral("Mirva"));
    FDispositivoLecturaPath = ensureFolder(FHKLMPath, QStringLiteral("DispositivoLectura"));
}

// With FHKCUPath "D:/Data/RadCfg/", the folder "Forms\Main" and ptHKCU give
// "D:/Data/RadCfg/Forms/Main/"; a blank folder gives the root itself. Under ptNone the folder
// stands alone, so a blank one has nothing to refer to and the answer is empty. The result ends in
// a delimiter because callers append the file name directly.
QString TRadUtils::ResolveFolder(const QString &Folder, TPathType RelativePath) const
{
    // Callers write folders with "\" as the suite always has.
    QString FolderPath = Folder;
    FolderPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty answer means "nowhere": the operation gives its default or does nothing.
    switch (RelativePath) {
    case ptHKCU:
        return FHKCUPath.isEmpty() ? QString() : withDelimiter(FHKCUPath + FolderPath.trimmed());
    case ptHKLM:
        return FHKLMPath.isEmpty() ? QString() : withDelimiter(FHKLMPath + FolderPath.trimmed());
    case ptNone:
        break;
    }
    return FolderPath.trimmed().isEmpty() ? QString() : withDelimiter(FolderPath);
}

// A blank name becomes the program's own file: "Ventas.exe" gives "Ventas.ini". Otherwise "datos"
// becomes "datos.ini", while "datos.cfg" keeps its suffix and "datos." is left alone because of
// its final dot.
QString TRadUtils::ResolveFileName(const QString &IniFile)
{
    QString name = IniFile;
    if (name.trimmed().isEmpty()) {
        const QFileInfo exe(ExeInfo::programName());
        const QString base = exe.suffix().isEmpty() ? exe.fileName() : exe.completeBaseName();
        name = base + QStringLiteral(".ini");
    }
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
        name += QStringLiteral(".ini");
    return name;
}

// Only a blank name is replaced; any other is passed on untrimmed, spaces included.
QString TRadUtils::ResolveSection(const QString &Section)
{
    return Section.trimmed().isEmpty() ? QStringLiteral("MAIN") : Section;
}

bool TRadUtils::CreateFolder(const QString &FolderName, TPathType RelativePath)
{
    try {
        const QString folder = ResolveFolder(FolderName, RelativePath);
        // mkpath also succeeds when the folder is already there, so true means that it exists
        // afterwards, not that it is new.
        return !folder.isEmpty() && QDir().mkpath(folder);
    } catch (...) {
        return false;
    }
}

// Stored as "1" or "0" through WriteString, which also supplies the folder creation and the error
// log.
void TRadUtils::WriteBool(const QString &FolderPath, const QString &IniFile, const QString &Section,
                          const QString &Attribute, bool Value, TPathType RelativePath)
{
    WriteString(FolderPath, IniFile, Section, Attribute, Value ? QStringLiteral("1") : QStringLiteral("0"),
                RelativePath);
}

void TRadUtils::WriteInt(const QString &FolderPath, const QString &IniFile, const QString &Section,
                         const QString &Attribute, int Value, TPathType RelativePath)
{
    WriteString(FolderPath, IniFile, Section, Attribute, QString::number(Value), RelativePath);
}

// The write is dropped silently when the root is empty, and logged when the folder or the file
// cannot be written. Neither reaches the caller, as there is no return value.
void TRadUtils::WriteString(const QString &FolderPath, const QString &IniFile, const QString &Section,
                            const QString &Attribute, const QString &Value, TPathType RelativePath)
{
    try {
        const QString folder = ResolveFolder(FolderPath, RelativePath);
        if (folder.isEmpty())
            return;
        const QString file = folder + ResolveFileName(IniFile);
        // The folder is made first, since a subfolder named by the caller may not exist yet. The
        // type is spelled from the global namespace because the parameter IniFile hides it.
        if (!QDir().mkpath(folder) ||
            !::platform::text::IniFile(file).writeString(ResolveSection(Section), Attribute, Value))
            TManagedLogFile::Write(ltError, QStringLiteral("TRadUtils: no se pudo escribir %1 [%2] en %3")
                                                .arg(Attribute, ResolveSection(Section), file));
    } catch (...) {
        // A settings write never disturbs its caller.
    }
}

bool TRadUtils::ReadBool(const QString &FolderPath, const QString &IniFile, const QString &Section,
                         const QString &Attribute, TPathType RelativePath)
{
    return ReadBoolDef(FolderPath, IniFile, Section, Attribute, false, RelativePath);
}

bool TRadUtils::ReadBoolDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                            const QString &Attribute, bool DefValue, TPathType RelativePath)
{
    // Reads resolve the same path as writes but never create the folder.
    const QString folder = ResolveFolder(FolderPath, RelativePath);
    if (folder.isEmpty())
        return DefValue;
    return ::platform::text::IniFile(folder + ResolveFileName(IniFile)).readBool(ResolveSection(Section), Attribute, DefValue);
}

QString TRadUtils::ReadString(const QString &FolderPath, const QString &IniFile, const QString &Section,
                              const QString &Attribute, TPathType RelativePath)
{
    return ReadStringDef(FolderPath, IniFile, Section, Attribute, QString(), RelativePath);
}

QString TRadUtils::ReadStringDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                                 const QString &Attribute, const QString &DefValue, TPathType RelativePath)
{
    const QString folder = ResolveFolder(FolderPath, RelativePath);
    if (folder.isEmpty())
        return DefValue;
    return ::platform::text::IniFile(folder + ResolveFileName(IniFile)).readString(ResolveSection(Section), Attribute, DefValue);
}

int TRadUtils::ReadInt(const QString &FolderPath, const QString &IniFile, const QString &Section,
                       const QString &Attribute, TPathType RelativePath)
{
    return ReadIntDef(FolderPath, IniFile, Section, Attribute, 0, RelativePath);
}

int TRadUtils::ReadIntDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                          const QString &Attribute, int DefValue, TPathType RelativePath)
{
    const QString folder = ResolveFolder(FolderPath, RelativePath);
    if (folder.isEmpty())
        return DefValue;
    return ::platform::text::IniFile(folder + ResolveFileName(IniFile)).readInteger(ResolveSection(Section), Attribute, DefValue);
}

// The section is looked up exactly as given, without the MAIN default that reads and writes apply.
bool TRadUtils::SectionExist(const QString &FolderPath, const QString &IniFile, const QString &Section,
                             TPathType RelativePath)
{
    try {
        const QString folder = ResolveFolder(FolderPath, RelativePath);
        const QString file = folder + ResolveFileName(IniFile);
        if (folder.isEmpty() || !QFileInfo::exists(file))
            return false;
        return ::platform::text::IniFile(file).sectionExists(Section);
    } catch (...) {
        return false;
    }
}

// A blank IniFile resolves to the program's own INI file here as well, and that file is then
// deleted.
void TRadUtils::DeleteIniFile(const QString &FolderPath, const QString &IniFile, TPathType RelativePath)
{
    const QString folder = ResolveFolder(FolderPath, RelativePath);
    const QString file = folder + ResolveFileName(IniFile);
    if (!folder.isEmpty() && QFileInfo::exists(file))
        QFile::remove(file);
}

void TRadUtils::DeleteIniFiles(const QString &FolderPath, const QString &FileMask, TPathType RelativePath)
{
    const QString folder = ResolveFolder(FolderPath, RelativePath);
    // Refuses masks that could reach other kinds of file: "*.INI" passes, while "*.*" has the
    // suffix "*" and "*" has none. DeleteFiles goes on into subfolders, so matching files there
    // are removed too.
    if (folder.isEmpty() || QFileInfo(FileMask).suffix().toLower() != QStringLiteral("ini"))
        return;
    DeleteFiles(folder, FileMask);
}

// Removes matching files in the folder, then calls itself for its subfolders. The folders
// themselves stay, even when emptied.
void TRadUtils::DeleteFiles(const QString &FolderPath, const QString &FileMask)
{
    // QDir takes an empty path as the current folder, so a blank argument must stop here before
    // anything is listed.
    if (FolderPath.trimmed().isEmpty())
        return;
    try {
        // Masks match without regard to letter case, as on the suite's file systems.
        QDir dir(FolderPath);
        // The whole list is taken before the first removal, so deleting does not disturb the
        // listing. Hidden and system files are included.
        const QFileInfoList files =
            dir.entryInfoList({FileMask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &f : files)
            QFile::remove(f.filePath());

        QStringList folders;
        const QFileInfoList dirs = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &d : dirs) {
            // A link could lead anywhere, even back up the tree: never follow one.
            if (d.isSymLink() || d.fileName().startsWith(QLatin1Char('.')))
                continue;
            // Links and folders whose name starts with a dot were skipped above, so their contents
            // are left in place.
            folders << withDelimiter(d.filePath());
        }
        for (const QString &sub : folders)
            DeleteFiles(sub, FileMask);
    } catch (...) {
    }
}

// The pointer stays owned here and is valid until FinalizeRadUtils; callers must allow for null.
TRadUtils *RadUtils()
{
    if (!g_radUtilsChecked) {
        // Set before the build, so a constructor that throws is not tried again: later calls
        // return null until FinalizeRadUtils clears the flag.
        g_radUtilsChecked = true;
        if (ExeInfo::programName().toLower() != QStringLiteral("dllhost.exe"))
            g_radUtils = std::make_unique<TRadUtils>();
    }
    return g_radUtils.get();
}

void FinalizeRadUtils()
{
    g_radUtils.reset();
    // Without this the next RadUtils() would return null instead of building an instance with
    // freshly resolved roots.
    g_radUtilsChecked = false;
}
