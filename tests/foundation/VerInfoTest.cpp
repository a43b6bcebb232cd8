/*
 * Checks how version data is read from files, how Windows versions are named from raw numbers, and
 * how file sizes are found by name. The first test reads the program in bin/, which must be built
 * beforehand; the others write small files to a temporary folder, with blockFile wrapping a text
 * as a version block. A file without such a block gives an object that is not Valid and answers
 * with empty texts, zeros and null pointers. The Windows rules are fed made-up OsVersion values,
 * so they can be checked on a platform that has no such version.
 */
#include "foundation/uJCLCopied.h"
#include "foundation/uVerInfo.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/OsVersion.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using platform::win::OsVersion;
using testsupport::writeAll;

namespace {

QString builtProgram()
{
    // The test programs are built in <build>/tests, the program in <build>/bin.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/gencot"));
}

// The expected fixed MS half from the compiled-in "major.minor.release".
qint32 versionMS()
{
    // The major number goes in the upper 16 bits and the minor in the lower: "16.1.0" gives 16 *
    // 65536 + 1 = 1048577. The version must have at least two groups, or at(1) is out of range.
    const QStringList p = QStringLiteral(GENCOT_VERSION).split(QLatin1Char('.'));
    return qint32((p.at(0).toUInt() << 16) | p.at(1).toUInt());
}

// A file that carries a version block of its own content.
QByteArray blockFile(const QByteArray &text)
{
    // The marker is written backwards and turned round at run time, so that its true byte order
    // does not stand in this program's own constants. The tests read this program's file for a
    // version block too.
    QByteArray marker("\x7fKCOLB-NOISREV-TOCNEG\x7f");
    std::reverse(marker.begin(), marker.end());
    // Other bytes stand before and after the block, so it has to be found inside the file, and the
    // zero byte marks where its text ends.
    return QByteArray("\x01\x02 some binary ") + marker + text + QByteArray(1, '\0') + QByteArray("tail");
}

} // namespace

TEST(VersionInfo, ReadsTheBuiltProgram)
{
    ASSERT_TRUE(QFile::exists(builtProgram())) << qPrintable(builtProgram());
    const TVersionInfo vi(builtProgram());
    ASSERT_TRUE(vi.Valid());
    EXPECT_TRUE(vi.FileVersion().startsWith(QStringLiteral(GENCOT_VERSION ".")));
    // Three dots make four groups: the compiled-in version and one more number.
    EXPECT_EQ(vi.FileVersion().count(QLatin1Char('.')), 3);
    EXPECT_EQ(vi.VersionNum(), versionMS());
    EXPECT_EQ(vi.FileLongVersion().MS, versionMS());
    EXPECT_EQ(vi.ProductVersion(), QStringLiteral(GENCOT_VERSION));
    EXPECT_EQ(vi.ProductName(), QStringLiteral("gencot"));
    EXPECT_EQ(vi.CompanyName(), QStringLiteral("Quarv"));
    EXPECT_EQ(vi.Language(), QStringLiteral("Español(Argentina)"));
    EXPECT_EQ(vi.VersionCharSet(), vcsMultilingual);
    // Fatal on null, because the next lines read through the pointer.
    ASSERT_NE(vi.Translation(), nullptr);
    EXPECT_EQ(vi.Translation()->Language, 0x2C0A);
    EXPECT_EQ(vi.Translation()->CodePage, 1252);
    EXPECT_TRUE(vi.VerFileDate().isValid());
    EXPECT_EQ(vi.GetVerValue(QStringLiteral("NoSuchValue")), QString());

    // The running program answers the same as its file read from disk.
    const TVersionInfo self(platform::win::ExeInfo::programPath());
    // This holds only while the test program carries the same version block as the built program.
    EXPECT_EQ(self.FileVersion(), vi.FileVersion());
    EXPECT_EQ(self.FileLongVersion().All(), vi.FileLongVersion().All());
}

TEST(VersionInfo, FileWithoutVersion)
{
    testsupport::TempDir dir;
    writeAll(dir.file(QStringLiteral("plain.txt")), "no version here\r\n");
    writeAll(dir.file(QStringLiteral("empty.bin")), QByteArray());
    // Four ways to have no version: a text without a block, an empty file, a missing one and a
    // folder. None may throw or leave a value half set.
    for (const QString &name : {dir.file(QStringLiteral("plain.txt")), dir.file(QStringLiteral("empty.bin")),
                                dir.file(QStringLiteral("missing.exe")), dir.path()}) {
        const TVersionInfo vi(name);
        EXPECT_FALSE(vi.Valid()) << qPrintable(name);
        EXPECT_EQ(vi.FileVersion(), QString());
        EXPECT_EQ(vi.ProductVersion(), QString());
        EXPECT_EQ(vi.VersionNum(), 0);
        EXPECT_EQ(vi.Language(), QString());
        EXPECT_EQ(vi.VersionCharSet(), vcsUnknown);
        EXPECT_EQ(vi.FixedFileInfo(), nullptr);
        EXPECT_EQ(vi.Translation(), nullptr);
        EXPECT_FALSE(vi.VerFileDate().isValid());
    }
}

TEST(VersionInfo, StringTableWithoutFileVersionGivesTheFixedNumbers)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("other.exe"));
    // The translation is two hexadecimal halves: 0409 is the language, Inglés, and 04B0 is 1200,
    // the code page of vcsUnicode. The block has no FileVersion text, so the fixed numbers must
    // serve. The 65535 is the largest value 16 bits can hold.
    writeAll(path, blockFile("FixedFileVersion=3.10.65535.7\nFixedProductVersion=3.0.0.1\nTranslation=040904B0\n"
                             "ProductName=Otro\n"));
    TVersionInfo vi(path);
    ASSERT_TRUE(vi.Valid());
    EXPECT_EQ(vi.FileVersion(), QStringLiteral("3.10.65535.7"));
    EXPECT_EQ(vi.ProductVersion(), QStringLiteral("3.0.0.1"));
    // The upper half holds 3 and the lower 10, which makes 196618.
    EXPECT_EQ(vi.VersionNum(), (3 << 16) | 10);
    EXPECT_EQ(vi.Language(), QStringLiteral("Inglés"));
    EXPECT_EQ(vi.VersionCharSet(), vcsUnicode);

    // Setting the name reads the new file.
    vi.setFileName(builtProgram());
    EXPECT_EQ(vi.ProductName(), QStringLiteral("gencot"));
    // A missing file must clear what the file before it left, or the old product name would still
    // be answered.
    vi.setFileName(dir.file(QStringLiteral("missing")));
    EXPECT_FALSE(vi.Valid());
    EXPECT_EQ(vi.ProductName(), QString());
}

TEST(VersionInfo, LanguageAndCharacterSetTables)
{
    // An id of 0 has a name of its own, while an id not in the table gives an empty text.
    const std::pair<quint16, QString> languages[] = {
        {0x2C0A, QStringLiteral("Español(Argentina)")}, {0x409, QStringLiteral("Inglés")},
        {0xC07, QStringLiteral("Alemán (Austríaco")},   {0x0, QStringLiteral("Desconocido")},
        {0x999, QString()},
    };
    for (const auto &[id, name] : languages)
        EXPECT_EQ(TVersionInfo::LanguageName(id), name) << id;

    // A code page outside the table, such as 437, falls back to vcsUnknown.
    const std::pair<quint16, TVersionCharSet> charSets[] = {
        {0, vcsASCII}, {932, vcsJapan}, {1200, vcsUnicode}, {1252, vcsMultilingual}, {1256, vcsArabic}, {437, vcsUnknown},
    };
    for (const auto &[cp, cs] : charSets)
        EXPECT_EQ(TVersionInfo::CharSetOfCodePage(cp), cs) << cp;
}

TEST(WindowsVersion, DetectionRules)
{
    // The product type separates editions with equal numbers: 10.0 is wvWin10 for type 1 and
    // wvWin10Server for type 3.
    auto nt = [](int major, int minor, int productType) {
        OsVersion v;
        v.platform = OsVersion::Win32NT;
        v.major = major;
        v.minor = minor;
        v.productType = productType;
        return std::optional<OsVersion>(v);
    };
    // The major number stays 4 in this family. The minor picks the release, and the service pack
    // letter the edition: minor 0 with " B " is wvWin95OSR2, so the blanks around the letter must
    // not count.
    auto w9x = [](int minor, const char *sp) {
        OsVersion v;
        v.platform = OsVersion::Win32Windows;
        v.major = 4;
        v.minor = minor;
        v.servicePack = QString::fromLatin1(sp);
        return std::optional<OsVersion>(v);
    };
    struct Case
    {
        const char *name;
        std::optional<OsVersion> info;
        TWindowsVersion expected;
        const char *printed;
    } cases[] = {
        {"query failed", std::nullopt, wvUnknown, "Unknown"},
        {"95", w9x(0, ""), wvWin95, "Win95"},
        {"95 OSR2", w9x(0, " B "), wvWin95OSR2, "Win95OSR2"},
        {"98 SE", w9x(10, "A"), wvWin98SE, "Win98SE"},
        {"ME", w9x(90, ""), wvWinME, "WinME"},
        {"9x other", w9x(95, ""), wvUnknown, "Unknown"},
        {"NT 3.51", nt(3, 51, 1), wvWinNT351, "WinNT351"},
        {"XP", nt(5, 1, 1), wvWinXP, "WinXP"},
        {"Seven", nt(6, 1, 1), wvWinSeven, "WinSeven"},
        {"Server 2012 R2", nt(6, 3, 3), wvWinServer2012R2, "WinServer2012R2"},
        {"2012 domain controller", nt(6, 2, 2), wvUnknown, "Unknown"},
        {"6.4", nt(6, 4, 1), wvUnknown, "Unknown"},
        {"10 workstation", nt(10, 0, 1), wvWin10, "Win10"},
        {"10 server", nt(10, 0, 3), wvWin10Server, "Win10Server"},
        {"major 11", nt(11, 0, 1), wvUnknown, "Unknown"},
    };
    // The two steps are checked apart: numbers to enum value, then enum value to text. Numbers
    // that fit no rule, such as 6.4 or major 11, must give wvUnknown and not the nearest known
    // version.
    for (const Case &c : cases) {
        EXPECT_EQ(WindowsVersionOf(c.info), c.expected) << c.name;
        EXPECT_EQ(WindowsVersionName(c.expected), QString::fromLatin1(c.printed)) << c.name;
    }
    // This platform does not answer the Windows query.
    EXPECT_EQ(DetectWindowsVersion(), wvUnknown);
    EXPECT_FALSE(OsVersion::prettyName().isEmpty());
}

TEST(WindowsVersion, FileSize)
{
    testsupport::TempDir dir;
    writeAll(dir.file(QStringLiteral("a.log")), QByteArray(1025, 'x'));
    writeAll(dir.file(QStringLiteral("b.log")), QByteArray(3, 'x'));
    EXPECT_EQ(GetFileSizeByName(dir.file(QStringLiteral("a.log"))), 1025);
    // The pattern fits both files, and the answer is the 1025 of a.log, not the 1028 of both
    // together.
    EXPECT_EQ(GetFileSizeByName(dir.file(QStringLiteral("?.log"))), 1025);
    EXPECT_EQ(GetFileSizeByName(dir.file(QStringLiteral("b*"))), 3);
    // The answer is -1 and not 0, so that a missing file differs from an empty one. A folder
    // counts as missing too.
    EXPECT_EQ(GetFileSizeByName(dir.file(QStringLiteral("missing.log"))), -1);
    EXPECT_EQ(GetFileSizeByName(dir.file(QStringLiteral("*.bak"))), -1);
    EXPECT_EQ(GetFileSizeByName(dir.path()), -1);
}
