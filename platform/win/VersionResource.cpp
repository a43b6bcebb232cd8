/*
 * Embeds this program's version as a marked text block and finds such blocks in files. Reading
 * locates the marker, takes the text up to the next zero byte and hands it to the parser, which
 * the program's own block goes through as well. The fixed file version decides whether there is a
 * result at all.
 */
#include "VersionResource.h"

#include "platform/text/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>

#ifndef GENCOT_VERSION
#define GENCOT_VERSION "0.0.0"
#endif
#ifndef GENCOT_BUILD_NUMBER
#define GENCOT_BUILD_NUMBER 0
#endif
// Two levels, so that the build number macro is replaced by its value before it is quoted.
#define GENCOT_STR2(x) #x
#define GENCOT_STR(x) GENCOT_STR2(x)
#define GENCOT_FULL_VERSION GENCOT_VERSION "." GENCOT_STR(GENCOT_BUILD_NUMBER)

// The block every program of ours carries. The marker is searched for when a
// file is read, so it must appear once in the binary: readers build it from
// its reversed spelling.
extern "C" __attribute__((used)) const char gencot_version_block[] =
    "\x7fGENCOT-VERSION-BLOCK\x7f"
    "FixedFileVersion=" GENCOT_FULL_VERSION "\n"
    "FixedProductVersion=" GENCOT_FULL_VERSION "\n"
    "Translation=2C0A04E4\n"
    "CompanyName=Quarv\n"
    "FileDescription=Generador del archivo COT\n"
    "FileVersion=" GENCOT_FULL_VERSION "\n"
    "InternalName=gencot\n"
    "ProductName=gencot\n"
    "ProductVersion=" GENCOT_VERSION "\n";

namespace platform::win {

namespace {

QByteArray marker()
{
    QByteArray m("\x7fKCOLB-NOISREV-TOCNEG\x7f");
    std::reverse(m.begin(), m.end());
    return m;
}

// "a.b.c.d" into the two 32-bit halves; nothing when not four numbers.
bool parseDotted(const QString &text, quint32 *ms, quint32 *ls)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint v = parts.at(i).toUInt(&ok);
        if (!ok || v > 0xFFFF)
            return false;
        n[i] = v;
    }
    *ms = (n[0] << 16) | n[1];
    *ls = (n[2] << 16) | n[3];
    return true;
}

} // namespace

std::optional<VersionResource> VersionResource::parse(const QByteArray &text)
{
    VersionResource r;
    bool fixed = false;
    const QString t = text::fromAnsi(text);
    for (const QString &line : t.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without "=" or without a name; a later "=" belongs to the value.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name == QLatin1String("FixedFileVersion")) {
            fixed = parseDotted(value, &r.fileVersionMS, &r.fileVersionLS);
        } else if (name == QLatin1String("FixedProductVersion")) {
            // A bad product version leaves zeros and does not reject the block.
            parseDotted(value, &r.productVersionMS, &r.productVersionLS);
        } else if (name == QLatin1String("Translation")) {
            bool ok = false;
            const uint v = value.toUInt(&ok, 16);
            // "2C0A04E4" splits into language 0x2C0A and code page 0x04E4, which is 1252.
            if (ok && value.size() == 8) {
                r.language = quint16(v >> 16);
                r.codePage = quint16(v & 0xFFFF);
                r.hasTranslation = true;
            }
        } else {
            r.strings.insert(name, value);
        }
    }
    if (!fixed)
        return std::nullopt;
    return r;
}

VersionResource VersionResource::own()
{
    const QByteArray block(gencot_version_block);
    // Dereferenced without a test, so the compiled block must hold a valid FixedFileVersion.
    return *parse(block.mid(marker().size()));
}

std::optional<VersionResource> VersionResource::read(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return std::nullopt;
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // Canonical paths make a link to the running program count as the program itself, which needs
    // no search.
    if (self.exists() && info.canonicalFilePath() == self.canonicalFilePath())
        return own();

    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return std::nullopt;
    const uchar *data = f.map(0, f.size());
    QByteArray copy;
    const char *begin = reinterpret_cast<const char *>(data);
    // Not every file can be mapped; the copy must then live until the search is over.
    if (!data) {
        copy = f.readAll();
        begin = copy.constData();
    }
    const char *end = begin + f.size();
    const QByteArray m = marker();
    const char *at = std::search(begin, end, std::boyer_moore_horspool_searcher(m.begin(), m.end()));
    if (at == end)
        return std::nullopt;
    const char *textBegin = at + m.size();
    const char *textEnd = std::find(textBegin, end, '\0');
    // Copies the text, so the result does not depend on the mapping, which ends with the file
    // object.
    return parse(QByteArray(textBegin, textEnd - textBegin));
}

} // namespace platform::win
