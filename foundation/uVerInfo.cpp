/*
 * Reads the version resource of a file once and answers later questions from the copy it keeps.
 * The constructor and setFileName both run read(), which refills all fields; the getters then only
 * look at FValid, FHasTranslation and the stored values. String values and the character set need
 * a translation as well as a resource, while the fixed numbers need the resource alone. Two static
 * tables turn code pages and language identifiers into results.
 */
#include "uVerInfo.h"

#include "platform/win/VersionResource.h"

#include <QFileInfo>

#include <utility>

using platform::win::VersionResource;

namespace {

QString fixedText(quint32 ms, quint32 ls)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
}

} // namespace

TVersionInfo::TVersionInfo(const QString &AFileName) : FFileName(AFileName)
{
    read();
}

// Reads again even when the name is unchanged, which refreshes the values of a replaced file.
// Pointers obtained earlier from FixedFileInfo or Translation point into this object, so they show
// the new content.
void TVersionInfo::setFileName(const QString &AFileName)
{
    FFileName = AFileName;
    read();
}

void TVersionInfo::read()
{
    // Everything is cleared before the attempt, so that a failed read leaves no values of the
    // previous file behind.
    FValid = false;
    FFixed = TFixedFileInfo();
    FTranslation = TTranslation();
    FHasTranslation = false;
    FStrings.clear();
    const std::optional<VersionResource> r = VersionResource::read(FFileName);
    if (!r)
        return;
    FValid = true;
    FFixed.dwFileVersionMS = r->fileVersionMS;
    FFixed.dwFileVersionLS = r->fileVersionLS;
    FFixed.dwProductVersionMS = r->productVersionMS;
    FFixed.dwProductVersionLS = r->productVersionLS;
    FHasTranslation = r->hasTranslation;
    FTranslation.Language = r->language;
    FTranslation.CodePage = r->codePage;
    FStrings = r->strings;
}

// The cast to qint32 keeps the bits, so a major number of 0x8000 or more makes MS negative.
// TLongVersion::All goes back through quint32 for this reason: MS 0x00010002 and LS 0x00030004
// give 0x0001000200030004.
TLongVersion TVersionInfo::FileLongVersion() const
{
    if (!FValid)
        return {};
    return {qint32(FFixed.dwFileVersionMS), qint32(FFixed.dwFileVersionLS)};
}

TLongVersion TVersionInfo::ProductLongVersion() const
{
    if (!FValid)
        return {};
    return {qint32(FFixed.dwProductVersionMS), qint32(FFixed.dwProductVersionLS)};
}

// vcsUnknown covers three cases: no resource, no translation, and a code page that the table does
// not list.
TVersionCharSet TVersionInfo::VersionCharSet() const
{
    if (!FValid || !FHasTranslation)
        return vcsUnknown;
    return CharSetOfCodePage(FTranslation.CodePage);
}

// The name must match in case, since the map compares its QString keys exactly; an absent name
// gives an empty string.
QString TVersionInfo::GetVerValue(const QString &VerName) const
{
    if (!FValid || !FHasTranslation)
        return QString();
    return FStrings.value(VerName);
}

QString TVersionInfo::FileVersion() const
{
    if (!FValid)
        return QString();
    const QString s = GetVerValue(QStringLiteral("FileVersion"));
    // GetVerValue is also empty when there is no translation, so such a file still reports its
    // fixed version.
    return s.isEmpty() ? fixedText(FFixed.dwFileVersionMS, FFixed.dwFileVersionLS) : s;
}

QString TVersionInfo::ProductVersion() const
{
    if (!FValid)
        return QString();
    const QString s = GetVerValue(QStringLiteral("ProductVersion"));
    return s.isEmpty() ? fixedText(FFixed.dwProductVersionMS, FFixed.dwProductVersionLS) : s;
}

// Asks the file system at the time of the call, not at the time of read(). A file deleted since
// then gives a null date, and one changed since then gives its new time beside the old version
// values.
QDateTime TVersionInfo::VerFileDate() const
{
    const QFileInfo info(FFileName);
    if (!FValid || !info.exists())
        return QDateTime();
    return info.lastModified();
}

QString TVersionInfo::Language() const
{
    if (!FValid || !FHasTranslation)
        return QString();
    return LanguageName(FTranslation.Language);
}

// Code page 0 is a listed value and gives vcsASCII; it does not mean unknown.
TVersionCharSet TVersionInfo::CharSetOfCodePage(quint16 codePage)
{
    static const std::pair<quint16, TVersionCharSet> table[] = {
        {0, vcsASCII},        {932, vcsJapan},     {949, vcsKorea},
        {950, vcsTaiwan},     {1200, vcsUnicode},  {1250, vcsEasternEuropean},
        {1251, vcsCyrillic},  {1252, vcsMultilingual}, {1253, vcsGreek},
        {1254, vcsTurkish},   {1255, vcsHebrew},   {1256, vcsArabic},
    };
    for (const auto &[cp, cs] : table) {
        if (cp == codePage)
            return cs;
    }
    return vcsUnknown;
}

// Compares the whole identifier, with no fallback to a related language: 0x80A finds
// "Español(Mexico)", but an unlisted variant gives an empty string. Identifier 0 is listed and
// gives "Desconocido".
QString TVersionInfo::LanguageName(quint16 languageId)
{
    static const std::pair<quint16, const char16_t *> table[] = {
        {0x401, u"Árabe"},
        {0x402, u"Bulgaro"},
        {0x403, u"Catalán"},
        {0x404, u"Chino tradicional"},
        {0x405, u"Czech"},
        {0x406, u"Danés"},
        {0x407, u"Alemán"},
        {0x408, u"Griego"},
        {0x409, u"Inglés"},
        {0x40A, u"Español(España-Alfabetización tradicional)"},
        {0x40B, u"Finlandés"},
        {0x40C, u"Francés(Estandár)"},
        {0x40D, u"Hebreo"},
        {0x40E, u"Hungaro"},
        {0x40F, u"Islandés"},
        {0x410, u"Italiano(Estandár)"},
        {0x411, u"Japanes"},
        {0x412, u"Korean"},
        {0x413, u"Holandés"},
        {0x414, u"Noruego(Bokmal)"},
        {0x415, u"Polaco"},
        {0x416, u"Portugués(Brasileño)"},
        {0x417, u"RhaetoRomano"},
        {0x418, u"Romano"},
        {0x419, u"Ruso"},
        {0x41A, u"Serbo Croata"},
        {0x41B, u"Eslovaco"},
        {0x41C, u"Albano"},
        {0x41D, u"Sueco"},
        {0x41E, u"Thai"},
        {0x41F, u"Turco"},
        {0x420, u"Urdu"},
        {0x421, u"Indonesio"},
        {0x42D, u"Vasco"},
        {0x436, u"Africaans"},
        {0x804, u"Chino Simplificado"},
        {0x807, u"Alemán(Suizo)"},
        {0x809, u"Inglés(Británico)"},
        {0x80A, u"Español(Mexico)"},
        {0x80C, u"Francés (Belga)"},
        {0x810, u"Italiano(Suiza)"},
        {0x813, u"Holandés(Belga)"},
        {0x814, u"Noruego(Nynorsk)"},
        {0x816, u"Portugués(Estandár)"},
        {0x81A, u"Serbo Croata"},
        {0xC07, u"Alemán (Austríaco"},
        {0xC09, u"Inglés(Australiano"},
        {0xC0A, u"Español(España-Alfabetización tradicional)"},
        {0xC0C, u"Francés(Canadiense)"},
        {0x100C, u"Francés(Suiza)"},
        {0x2C0A, u"Español(Argentina)"},
        {0x0, u"Desconocido"},
    };
    for (const auto &[id, name] : table) {
        // The u"" literals end in a null character, which is how fromUtf16 finds their length.
        if (id == languageId)
            return QString::fromUtf16(name);
    }
    return QString();
}
