#include "uQvRadUtils.h"

#include "uQvPaths.h"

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
bool g_radUtilsChecked = false;

// Callers write folders with "\" as the suite always has.
QString withDelimiter(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString ensureFolder(const QString &path)
{
    const QString p = withDelimiter(path);
    QDir().mkpath(p);
    return p;
}

} // namespace

TRadUtils::TRadUtils()
{
    const QString number = Installation::number();
    const QString userRoot = withDelimiter(TQvPaths::GetCurrentUserPath(number, QString())) + QStringLiteral("RadCfg");
    const QString installation = withDelimiter(TQvPaths::GetAppDataPathQuarv(number));
    FHKCUPath = ensureFolder(userRoot);
    FHKLMPath = ensureFolder(installation + QStringLiteral("RadCfg"));
    FRepMenuPath = ensureFolder(FHKLMPath + QStringLiteral("ReportesMenu"));
    FCFCfgPath = ensureFolder(FHKLMPath + QStringLiteral("ControladorFiscal"));
    FCFLogPath = ensureFolder(FHKLMPath + QStringLiteral("ControladorFiscal/LogFiscal"));
    FCFRepPath = ensureFolder(FHKLMPath + QStringLiteral("ControladorFiscal/Informes"));
    FColaImpresionPath = ensureFolder(FHKLMPath + QStringLiteral("ColaImpresion"));
    FMirvaCfgPath = ensureFolder(installation + QStringLiteral("Mirva"));
    FDispositivoLecturaPath = ensureFolder(FHKLMPath + QStringLiteral("DispositivoLectura"));
}

QString TRadUtils::ResolveFolder(const QString &FolderPath, TPathType RelativePath) const
{
    switch (RelativePath) {
    case ptHKCU:
        return withDelimiter(FHKCUPath + FolderPath.trimmed());
    case ptHKLM:
        return withDelimiter(FHKLMPath + FolderPath.trimmed());
    case ptNone:
        break;
    }
    return withDelimiter(FolderPath);
}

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

QString TRadUtils::ResolveSection(const QString &Section)
{
    return Section.trimmed().isEmpty() ? QStringLiteral("MAIN") : Section;
}

bool TRadUtils::CreateFolder(const QString &FolderName, TPathType RelativePath)
{
    try {
        QString base;
        if (RelativePath == ptHKCU)
            base = FHKCUPath;
        else if (RelativePath == ptHKLM)
            base = FHKLMPath;
        QString folder = base + FolderName;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir().mkpath(folder);
    } catch (...) {
        return false;
    }
}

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

void TRadUtils::WriteString(const QString &FolderPath, const QString &IniFile, const QString &Section,
                            const QString &Attribute, const QString &Value, TPathType RelativePath)
{
    try {
        const QString folder = ResolveFolder(FolderPath, RelativePath);
        const QString file = folder + ResolveFileName(IniFile);
        if (!QDir().mkpath(folder))
            return;
        ::platform::text::IniFile(file).writeString(ResolveSection(Section), Attribute, Value);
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
    const QString file = ResolveFolder(FolderPath, RelativePath) + ResolveFileName(IniFile);
    return ::platform::text::IniFile(file).readBool(ResolveSection(Section), Attribute, DefValue);
}

QString TRadUtils::ReadString(const QString &FolderPath, const QString &IniFile, const QString &Section,
                              const QString &Attribute, TPathType RelativePath)
{
    return ReadStringDef(FolderPath, IniFile, Section, Attribute, QString(), RelativePath);
}

QString TRadUtils::ReadStringDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                                 const QString &Attribute, const QString &DefValue, TPathType RelativePath)
{
    const QString file = ResolveFolder(FolderPath, RelativePath) + ResolveFileName(IniFile);
    return ::platform::text::IniFile(file).readString(ResolveSection(Section), Attribute, DefValue);
}

int TRadUtils::ReadInt(const QString &FolderPath, const QString &IniFile, const QString &Section,
                       const QString &Attribute, TPathType RelativePath)
{
    return ReadIntDef(FolderPath, IniFile, Section, Attribute, 0, RelativePath);
}

int TRadUtils::ReadIntDef(const QString &FolderPath, const QString &IniFile, const QString &Section,
                          const QString &Attribute, int DefValue, TPathType RelativePath)
{
    const QString file = ResolveFolder(FolderPath, RelativePath) + ResolveFileName(IniFile);
    return ::platform::text::IniFile(file).readInteger(ResolveSection(Section), Attribute, DefValue);
}

bool TRadUtils::SectionExist(const QString &FolderPath, const QString &IniFile, const QString &Section,
                             TPathType RelativePath)
{
    try {
        const QString file = ResolveFolder(FolderPath, RelativePath) + ResolveFileName(IniFile);
        if (!QFileInfo::exists(file))
            return false;
        return ::platform::text::IniFile(file).sectionExists(Section);
    } catch (...) {
        return false;
    }
}

void TRadUtils::DeleteIniFile(const QString &FolderPath, const QString &IniFile, TPathType RelativePath)
{
    const QString file = ResolveFolder(FolderPath, RelativePath) + ResolveFileName(IniFile);
    if (QFileInfo::exists(file))
        QFile::remove(file);
}

void TRadUtils::DeleteIniFiles(const QString &FolderPath, const QString &FileMask, TPathType RelativePath)
{
    if (QFileInfo(FileMask).suffix().toLower() != QStringLiteral("ini"))
        return;
    DeleteFiles(ResolveFolder(FolderPath, RelativePath), FileMask);
}

void TRadUtils::DeleteFiles(const QString &FolderPath, const QString &FileMask)
{
    try {
        // Masks match without regard to letter case, as on the suite's file systems.
        QDir dir(FolderPath);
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
            folders << withDelimiter(d.filePath());
        }
        for (const QString &sub : folders)
            DeleteFiles(sub, FileMask);
    } catch (...) {
    }
}

TRadUtils *RadUtils()
{
    if (!g_radUtilsChecked) {
        g_radUtilsChecked = true;
        if (ExeInfo::programName().toLower() != QStringLiteral("dllhost.exe"))
            g_radUtils = std::make_unique<TRadUtils>();
    }
    return g_radUtils.get();
}

void FinalizeRadUtils()
{
    g_radUtils.reset();
    g_radUtilsChecked = false;
}
