/*
 * Reads and writes ini files through IniFile and compares both the values returned and the exact
 * bytes on disk. One group of tests fixes how text is understood: case, blanks, quotes,
 * duplicates, numbers and the two encodings. The other fixes when a write must be refused: text
 * that would not read back, files that cannot be read or written, and a full disk. In those cases
 * the file and the object's own copy must both stay as they were, which is why tests read again
 * after each refusal.
 */
#include "platform/text/Cp1252.h"
#include "platform/text/IniFile.h"
#include "support/AsOtherUser.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

using platform::text::IniFile;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The name is fixed, so files that must exist side by side need separate folders.
QString fixture(const testsupport::TempDir &dir, const QByteArray &content)
{
    const QString path = dir.file(QStringLiteral("a.ini"));
    writeAll(path, content);
    return path;
}

} // namespace

TEST(IniFile, ReadsWithProfileSemantics)
{
    testsupport::TempDir dir;
    // Nivel and the section Global both appear twice in different case, to show that the first one
    // counts. The byte F1 is ñ in Windows-1252.
    const QString path = fixture(dir,
        "; comment=not a key\r\n"
        "[Global]\r\n"
        "  Nivel  =  7  \r\n"
        "nivel=9\r\n"
        "Ruta=C:\\a;b\r\n"
        "Quoted=\" \"\r\n"
        "Hex=0x1F\r\n"
        "Bad=12a\r\n"
        "[global]\r\n"
        "Other=1\r\n"
        "[Tama\xF1o]\r\n"
        "Clave=Tama\xF1o\r\n");
    IniFile ini(path);
    struct Case
    {
        const char *name;
        QString section, key, expected;
    };
    // The fallback "def" appears nowhere in the file, so getting it proves that the key was not
    // found. In the first row NIVEL gives 7, not the 9 of the later line, and without the blanks
    // around it.
    const Case cases[] = {
        {"section and key ignore case, blanks trimmed", QStringLiteral("GLOBAL"), QStringLiteral("NIVEL"), QStringLiteral("7")},
        {"semicolon inside a value is kept", QStringLiteral("Global"), QStringLiteral("Ruta"), QStringLiteral("C:\\a;b")},
        {"quotes around a value are dropped", QStringLiteral("Global"), QStringLiteral("Quoted"), QStringLiteral(" ")},
        {"second section of the same name is not read", QStringLiteral("Global"), QStringLiteral("Other"), QStringLiteral("def")},
        {"comment line is no key", QStringLiteral("Global"), QStringLiteral("; comment"), QStringLiteral("def")},
        {"Windows-1252 file: names and values", QStringLiteral("Tamaño"), QStringLiteral("clave"), QStringLiteral("Tamaño")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("def")), c.expected) << c.name;

    // The raw read keeps the quotes that readString drops.
    EXPECT_EQ(ini.readRawString(QStringLiteral("Global"), QStringLiteral("Quoted"), QString()), QStringLiteral("\" \""));
    // Hex 1F is 1 * 16 + 15 = 31. "12a" is refused as a whole, not read as 12, and gives the
    // fallback.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Global"), QStringLiteral("Hex"), 0), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Global"), QStringLiteral("Bad"), -5), -5);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Global"), QStringLiteral("Missing"), 3), 3);
    // Nivel is 7: a number other than zero counts as true, not just 1.
    EXPECT_TRUE(ini.readBool(QStringLiteral("Global"), QStringLiteral("Nivel"), false));
    // Each key is listed once in its first spelling, and Other is absent because it stands in the
    // second section of that name.
    EXPECT_EQ(ini.readSection(QStringLiteral("global")), QStringList({QStringLiteral("Nivel"), QStringLiteral("Ruta"),
                                                                      QStringLiteral("Quoted"), QStringLiteral("Hex"),
                                                                      QStringLiteral("Bad")}));
    EXPECT_EQ(ini.readSections(), QStringList({QStringLiteral("Global"), QStringLiteral("Tamaño")}));
}

TEST(IniFile, RewriteKeepsOrderCommentsAndUnknownLines)
{
    testsupport::TempDir dir;
    const QString path = fixture(dir,
        "; header\r\n"
        "garbage line\r\n"
        "[A]\r\n"
        "x=1\r\n"
        "\r\n"
        "[B]\r\n"
        "y=2\r\n");
    IniFile ini(path);
    // Found without regard to case, but the line keeps the spelling of the file: "x=10", not
    // "X=10".
    ASSERT_TRUE(ini.writeString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10")));
    // A new key goes after the last entry of its section and before the blank line, so the gap
    // between sections stays in place.
    ASSERT_TRUE(ini.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("Tamaño")));
    // An unknown section is added at the end of the file.
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("C"), QStringLiteral("n"), -4));
    EXPECT_EQ(readAll(path), QByteArray("; header\r\n"
                                        "garbage line\r\n"
                                        "[A]\r\n"
                                        "x=10\r\n"
                                        "z=Tama\xC3\xB1o\r\n"
                                        "\r\n"
                                        "[B]\r\n"
                                        "y=2\r\n"
                                        "[C]\r\n"
                                        "n=-4\r\n"));
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("b"), QStringLiteral("Y")));
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("c")));
    // A second object reads the file anew, so these checks see what reached the disk and not what
    // the first object remembers.
    IniFile again(path);
    EXPECT_FALSE(again.valueExists(QStringLiteral("B"), QStringLiteral("y")));
    // Deleting the last key leaves the section header; only eraseSection removes it.
    EXPECT_TRUE(again.sectionExists(QStringLiteral("B")));
    EXPECT_FALSE(again.sectionExists(QStringLiteral("C")));
    EXPECT_EQ(again.readString(QStringLiteral("A"), QStringLiteral("z"), QString()), QStringLiteral("Tamaño"));
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnWrite)
{
    testsupport::TempDir dir;
    // Neither folder exists yet. Reading does not need them, and the first write creates them
    // along with the file.
    const QString path = dir.file(QStringLiteral("sub/dir/new.ini"));
    IniFile ini(path);
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("X")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("X"), QStringLiteral("k"), 42), 42);
    ASSERT_TRUE(ini.writeBool(QStringLiteral("X"), QStringLiteral("k"), true));
    // A bool is stored as a digit, and the new file begins directly with the section header.
    EXPECT_EQ(readAll(path), QByteArray("[X]\r\nk=1\r\n"));
}

TEST(IniFile, WhatCouldNotBeReadBackIsRefused)
{
    // Each row would come back as something else. The value "uno", a line break and "[Otra]" would
    // open a new section, and the key "a=b" with value 1 would read as key "a" with value "b=1".
    struct Case
    {
        const char *name;
        QString section, key, value;
    } cases[] = {
        {"CR LF in the value", QStringLiteral("Datos"), QStringLiteral("Nota"), QStringLiteral("uno\r\n[Otra]")},
        {"LF in the value", QStringLiteral("Datos"), QStringLiteral("Nota"), QStringLiteral("uno\ndos")},
        {"= in the key", QStringLiteral("Datos"), QStringLiteral("a=b"), QStringLiteral("1")},
        {"line break in the key", QStringLiteral("Datos"), QStringLiteral("a\rb"), QStringLiteral("1")},
        {"key read as a comment", QStringLiteral("Datos"), QStringLiteral(";Nota"), QStringLiteral("1")},
        {"key read as a section", QStringLiteral("Datos"), QStringLiteral("[Nota]"), QStringLiteral("1")},
        {"blank key", QStringLiteral("Datos"), QStringLiteral("  "), QStringLiteral("1")},
        {"] in the section", QStringLiteral("Da]tos"), QStringLiteral("Nota"), QStringLiteral("1")},
        {"line break in the section", QStringLiteral("Da\ntos"), QStringLiteral("Nota"), QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        // A new folder and file for each row, so that one wrongly accepted write cannot disturb
        // the next.
        testsupport::TempDir dir;
        const QString path = fixture(dir, "[Datos]\r\nNota=vieja\r\n");
        IniFile ini(path);
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(readAll(path), QByteArray("[Datos]\r\nNota=vieja\r\n")) << c.name;
        // Read by another object, to be sure that the file still parses as before.
        EXPECT_EQ(IniFile(path).readString(QStringLiteral("Datos"), QStringLiteral("Nota"), QString()),
                  QStringLiteral("vieja"))
            << c.name;
    }
    // A value that only holds an "=" reads back whole.
    testsupport::TempDir dir;
    // The line is "Filtro=a=b". Only the first "=" separates key and value, so this is harmless in
    // a value though refused in a key.
    IniFile ini(dir.file(QStringLiteral("b.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Datos"), QStringLiteral("Filtro"), QStringLiteral("a=b")));
    EXPECT_EQ(IniFile(ini.fileName()).readString(QStringLiteral("Datos"), QStringLiteral("Filtro"), QString()),
              QStringLiteral("a=b"));
}

TEST(IniFile, IntegerTexts)
{
    struct Case
    {
        const char *text;
        bool ok;
        int value;
    };
    // Hex may use all 32 bits, so 0xFFFFFFFF becomes -1, while the same number in decimal,
    // 4294967295, is past the largest int and fails. A "$" also marks hex: $20 is 2 * 16 = 32. A
    // prefix without digits is no number.
    const Case cases[] = {
        {"0x10", true, 16}, {"0XfF", true, 255}, {"$20", true, 32}, {"-12", true, -12},
        {" 5 ", true, 5},   {"0xFFFFFFFF", true, -1}, {"4294967295", false, 0}, {"", false, 0},
        {"1.5", false, 0},  {"0x", false, 0},
    };
    for (const Case &c : cases) {
        int v = 0;
        EXPECT_EQ(IniFile::parseInteger(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        // The value is checked only on success; nothing is promised here about it after a failure.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(IniFile, UnwritableFileReportsFailure)
{
    // The kernel does not let folders be created under /proc, even by root, so the write fails
    // whoever runs the test.
    IniFile ini(QStringLiteral("/proc/gencot-no-such/a.ini"));
    EXPECT_FALSE(ini.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
}

TEST(IniFile, ReadsEitherCodePageAndWritesUtf8)
{
    // The same text in three encodings. In the last row the bytes above 7F do not form valid
    // UTF-8, so it cannot be mistaken for the first.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QByteArray("[Men\xC3\xBA]\r\nversi\xC3\xB3n=a\xC3\xB1o \xE2\x82\xAC\r\n")},
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF[Men\xC3\xBA]\r\nversi\xC3\xB3n=a\xC3\xB1o \xE2\x82\xAC\r\n")},
        {"Windows-1252", QByteArray("[Men\xFA]\r\nversi\xF3n=a\xF1o \x80\r\n")},
    };
    for (const auto &c : cases) {
        testsupport::TempDir dir;
        const QString path = fixture(dir, c.bytes);
        IniFile ini(path);
        // The key differs from the file in the case of an accented letter as well, so ignoring
        // case has to work beyond ASCII.
        EXPECT_EQ(ini.readString(QStringLiteral("menú"), QStringLiteral("VERSIÓN"), QString()), QStringLiteral("año €"))
            << c.name;
        // One added key rewrites the whole file: old lines become UTF-8 too and the byte-order
        // mark is gone, which is why a single expected text serves all rows.
        ASSERT_TRUE(ini.writeString(QStringLiteral("Menú"), QStringLiteral("otro"), QStringLiteral("ñ"))) << c.name;
        EXPECT_EQ(readAll(path), QByteArray("[Men\xC3\xBA]\r\nversi\xC3\xB3n=a\xC3\xB1o \xE2\x82\xAC\r\notro=\xC3\xB1\r\n"))
            << c.name;
    }
}

// Root reads files whatever their permissions, so the cases are what root
// cannot read either: a folder where the file should be, and a file whose
// reading fails.
TEST(IniFile, UnreadableFileIsNeverWrittenOver)
{
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(folder + QStringLiteral("/inside.txt"), "kept");
    const QString failing = dir.file(QStringLiteral("failing.ini"));
    // This file can be opened, but reading it at address 0 gives an error, so a successful open
    // does not prove that the content was read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), failing));
    const QString dangling = dir.file(QStringLiteral("dangling.ini"));
    // The link's target lies in a folder that does not exist, so there is nothing to read through
    // it.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("gone/target.ini")), dangling));

    for (const QString &path : {folder, failing, dangling}) {
        IniFile ini(path);
        EXPECT_TRUE(ini.unreadable()) << path.toStdString();
        EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("b"), 7), 7) << path.toStdString();
        // With unknown content, writing would replace it by this one key, so each kind of change
        // is refused.
        EXPECT_FALSE(ini.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("1"))) << path.toStdString();
        EXPECT_FALSE(ini.deleteKey(QStringLiteral("A"), QStringLiteral("b"))) << path.toStdString();
        EXPECT_FALSE(ini.eraseSection(QStringLiteral("A"))) << path.toStdString();
        // Still the fallback: the refused value 1 was not kept in memory.
        EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("b"), 7), 7) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(readAll(folder + QStringLiteral("/inside.txt")), QByteArray("kept"));
    // The link is still a link with the same target, not a plain file put in its place.
    EXPECT_EQ(QFileInfo(failing).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("gone/target.ini"))));
    // A file that is simply absent is a different case: it counts as empty, and so it may be
    // created.
    EXPECT_FALSE(IniFile(dir.file(QStringLiteral("absent.ini"))).unreadable());
}

TEST(IniFile, FileTheUserMayWriteButNotReadKeepsItsContent)
{
    testsupport::TempDir dir;
    const QString path = fixture(dir, "[Ventana]\r\nTop=120\r\nLeft=40\r\n");
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray file = QFile::encodeName(path);
    // The folder open to all (a replacement could be written there), the file
    // writable but not readable by its owner.
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    // Permissions do not hold root back, so the file is given to another user and tried as that
    // user below. Anyone else already owns the file and is bound by its mode.
    if (geteuid() == 0) {
        if (const std::string why = testsupport::AsOtherUser::CannotHandOver(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_EQ(::chown(file.constData(), testsupport::AsOtherUser::kNobody, testsupport::AsOtherUser::kNobody), 0);
    }
    ASSERT_EQ(::chmod(file.constData(), 0200), 0);
    {
        // Confined to this block, because the chmod and the reading after it belong to the user
        // who started the test.
        testsupport::AsOtherUser other;
        IniFile ini(path);
        EXPECT_TRUE(ini.unreadable());
        EXPECT_EQ(ini.readInteger(QStringLiteral("Ventana"), QStringLiteral("Top"), 7), 7);
        // Refused although the mode allows writing: the object never saw Left=40 and would drop
        // it.
        EXPECT_FALSE(ini.writeInteger(QStringLiteral("Ventana"), QStringLiteral("Top"), 300));
    }
    // Made readable again, since a test not run as root could not read its own file otherwise.
    ASSERT_EQ(::chmod(file.constData(), 0600), 0);
    EXPECT_EQ(readAll(path), QByteArray("[Ventana]\r\nTop=120\r\nLeft=40\r\n"));
}

// The folder would let a replacement in, but the file is not the user's to write.
TEST(IniFile, FileTheUserMayReadButNotWriteIsLeftAlone)
{
    testsupport::TempDir dir;
    const QByteArray content = "[Ventana]\r\nTop=120\r\n";
    const QString path = fixture(dir, content);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QByteArray file = QFile::encodeName(path);
    if (geteuid() == 0) {
        if (const std::string why = testsupport::AsOtherUser::CannotHandOver(); !why.empty())
            GTEST_SKIP() << why;
        // Handed over for the same reason as in the test before: root could write the file
        // whatever its mode.
        ASSERT_EQ(::chown(file.constData(), testsupport::AsOtherUser::kNobody, testsupport::AsOtherUser::kNobody), 0);
    }
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    {
        testsupport::AsOtherUser other;
        IniFile ini(path);
        EXPECT_FALSE(ini.unreadable());
        // A new file renamed over this one would need rights on the folder only, and those are
        // open, so the mode of the file itself has to be respected.
        EXPECT_FALSE(ini.writeInteger(QStringLiteral("Ventana"), QStringLiteral("Top"), 300));
        // The old 120, not the refused 300.
        EXPECT_EQ(ini.readInteger(QStringLiteral("Ventana"), QStringLiteral("Top"), 7), 120);
    }
    EXPECT_EQ(readAll(path), content);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.ini")});
}

// On a full disk every kind of write is refused, the file stays as it was,
// and the object forgets the refused change: a later write that goes through
// does not carry it along.
TEST(IniFile, FullDiskKeepsTheFileAndRefusesTheWrite)
{
    testsupport::SmallFileSystem fs;
    if (!fs.entered())
        return;
    const QByteArray old = "[Ventana]\r\nTop=120\r\nLeft=40\r\n\r\n[Otra]\r\nA=1\r\n";
    // One row for each kind of change. Each works on the section or key named in old, or adds one
    // that old does not have.
    const struct
    {
        const char *name;
        std::function<bool(IniFile &)> write;
    } cases[] = {
        {"new value", [](IniFile &i) { return i.writeString(QStringLiteral("Ventana"), QStringLiteral("Width"), QStringLiteral("9")); }},
        {"changed value", [](IniFile &i) { return i.writeInteger(QStringLiteral("Ventana"), QStringLiteral("Top"), 300); }},
        {"new section", [](IniFile &i) { return i.writeBool(QStringLiteral("Nueva"), QStringLiteral("B"), true); }},
        {"deleted key", [](IniFile &i) { return i.deleteKey(QStringLiteral("Ventana"), QStringLiteral("Left")); }},
        {"erased section", [](IniFile &i) { return i.eraseSection(QStringLiteral("Otra")); }},
    };
    const QString path = fs.file(QStringLiteral("a.ini"));
    for (const auto &c : cases) {
        // Puts the old content back, as the end of the previous pass added "C=2" to it.
        writeAll(path, old);
        // Loaded before the disk is filled, so the object knows the content when its write fails.
        IniFile ini(path);
        fs.fill();
        EXPECT_FALSE(c.write(ini)) << c.name;
        EXPECT_EQ(readAll(path), old) << c.name;
        EXPECT_EQ(QDir(fs.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.ini")}) << c.name;
        // Disk was checked above; from here on it is the object's memory. Top must be 120 again,
        // Width must not be listed and Left must be, and Nueva must be absent while Otra is
        // present.
        EXPECT_EQ(ini.readInteger(QStringLiteral("Ventana"), QStringLiteral("Top"), 0), 120) << c.name;
        EXPECT_EQ(ini.readSection(QStringLiteral("Ventana")), (QStringList{QStringLiteral("Top"), QStringLiteral("Left")}))
            << c.name;
        EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("Ventana"), QStringLiteral("Otra")})) << c.name;
        fs.release();
        // Saving writes the whole content held in memory, so a change left over from the refused
        // write would reach the disk now. Only "C=2" may be new, placed after "A=1" in its
        // section.
        ASSERT_TRUE(ini.writeString(QStringLiteral("Otra"), QStringLiteral("C"), QStringLiteral("2"))) << c.name;
        EXPECT_EQ(readAll(path), QByteArray("[Ventana]\r\nTop=120\r\nLeft=40\r\n\r\n[Otra]\r\nA=1\r\nC=2\r\n")) << c.name;
    }
}
