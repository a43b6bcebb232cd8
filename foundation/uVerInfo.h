#pragma once
// The version resource of a file: its fixed version numbers, the string values
// of its first translation and the name of its language. Nothing raises: for a
// missing file or a file without a resource Valid is false and every value is
// empty or zero.
#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

struct TLongVersion
{
    qint32 MS = 0;
    qint32 LS = 0;
    quint64 All() const { return (quint64(quint32(MS)) << 32) | quint32(LS); }
};

enum TVersionCharSet {
    vcsASCII,
    vcsJapan,
    vcsKorea,
    vcsTaiwan,
    vcsUnicode,
    vcsEasternEuropean,
    vcsCyrillic,
    vcsMultilingual,
    vcsGreek,
    vcsTurkish,
    vcsHebrew,
    vcsArabic,
    vcsUnknown
};

struct TFixedFileInfo
{
    quint32 dwFileVersionMS = 0;
    quint32 dwFileVersionLS = 0;
    quint32 dwProductVersionMS = 0;
    quint32 dwProductVersionLS = 0;
};

struct TTranslation
{
    quint16 Language = 0;
    quint16 CodePage = 0;
};

class TVersionInfo
{
public:
    explicit TVersionInfo(const QString &AFileName);

    QString FileName() const { return FFileName; }
    // Reads the new file's resource.
    void setFileName(const QString &AFileName);
    bool Valid() const { return FValid; }

    const TFixedFileInfo *FixedFileInfo() const { return FValid ? &FFixed : nullptr; }
    TLongVersion FileLongVersion() const;
    TLongVersion ProductLongVersion() const;
    const TTranslation *Translation() const { return FValid && FHasTranslation ? &FTranslation : nullptr; }
    TVersionCharSet VersionCharSet() const;
    qint32 VersionNum() const { return FileLongVersion().MS; }

    QString Comments() const { return GetVerValue(QStringLiteral("Comments")); }
    QString CompanyName() const { return GetVerValue(QStringLiteral("CompanyName")); }
    QString FileDescription() const { return GetVerValue(QStringLiteral("FileDescription")); }
    QString InternalName() const { return GetVerValue(QStringLiteral("InternalName")); }
    QString LegalCopyright() const { return GetVerValue(QStringLiteral("LegalCopyright")); }
    QString LegalTrademarks() const { return GetVerValue(QStringLiteral("LegalTrademarks")); }
    QString OriginalFilename() const { return GetVerValue(QStringLiteral("OriginalFilename")); }
    QString ProductName() const { return GetVerValue(QStringLiteral("ProductName")); }
    QString SpecialBuild() const { return GetVerValue(QStringLiteral("SpecialBuild")); }
    QString PrivateBuild() const { return GetVerValue(QStringLiteral("PrivateBuild")); }
    // The string value; when it is empty, the fixed version "major.minor.release.build".
    QString FileVersion() const;
    QString ProductVersion() const;
    // Last modification of the file; null when the file does not exist or has no resource.
    QDateTime VerFileDate() const;
    QString Language() const;

    // A string value of the first translation; empty when missing.
    QString GetVerValue(const QString &VerName) const;

    // Language name by language identifier (empty when not known).
    static QString LanguageName(quint16 languageId);
    static TVersionCharSet CharSetOfCodePage(quint16 codePage);

private:
    void read();

    QString FFileName;
    bool FValid = false;
    TFixedFileInfo FFixed;
    TTranslation FTranslation;
    bool FHasTranslation = false;
    QMap<QString, QString> FStrings;
};
