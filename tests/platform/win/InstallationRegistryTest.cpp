/*
 * Checks how settings and registry-like keys are read from one ini file, and what is answered when
 * the file, a section or a value is absent. The fixture points Installation at a path in a
 * temporary folder, and Registry reads the same file, where a section named by root and key path
 * stands for a registry key. Shell folders have further sources behind the file: environment
 * variables, then a folder beside the ini file. The file name is shared by the whole process, so
 * the fixture takes it back after each test.
 */
#include "platform/win/Installation.h"
#include "platform/win/KnownFolders.h"
#include "platform/win/Registry.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::win::Installation;
using platform::win::Registry;
using platform::win::RootKey;
using testsupport::ScopedEnv;
using testsupport::writeAll;

namespace {

// Starts with a backslash, while the section written to the file further down does not; the two
// must still match.
const QString kShellFolders = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");

// Only sets the name: neither the file nor its folder "sub" exists until a test writes it. The
// path is built from dir, so dir has to be declared first; both are ready when the constructor
// body runs.
class InstallationFile : public ::testing::Test
{
protected:
    InstallationFile() { Installation::setFileName(path); }
    ~InstallationFile() override { Installation::setFileName(QString()); }

    testsupport::TempDir dir;
    QString path = dir.file(QStringLiteral("sub/installation.ini"));
};

} // namespace

TEST_F(InstallationFile, ReadsValuesAndDefaults)
{
    // The lower-case section and key and the blanks around the first equals sign are deliberate:
    // the reader must accept them.
    writeAll(path,
             "[installation]\r\n"
             "number = 0042\r\n"
             "Identification=Transportes del Sur SA\r\n"
             "Legislation=CHILE\r\n"
             "Modules=ABC\r\n");
    // The number is text, so its leading zeros stay.
    EXPECT_EQ(Installation::number(), QStringLiteral("0042"));
    EXPECT_EQ(Installation::identification(), QStringLiteral("Transportes del Sur SA"));
    EXPECT_EQ(Installation::legislation(), QStringLiteral("CHILE"));
    EXPECT_EQ(Installation::installedModules(), QStringLiteral("ABC"));
    // Edition and Country are not in the file: the first comes back empty, the second has a
    // default.
    EXPECT_EQ(Installation::edition(), QString());
    EXPECT_EQ(Installation::country(), QStringLiteral("ARGENTINA"));
    EXPECT_EQ(Installation::folder(), dir.file(QStringLiteral("sub")));
}

TEST_F(InstallationFile, EnvironmentNamesTheFileWhenNotSet)
{
    // Takes back the fixture's name, so that the variable is what names the file.
    Installation::setFileName(QString());
    const QString other = dir.file(QStringLiteral("other.ini"));
    writeAll(other, "[Installation]\r\nNumber=7\r\n");
    ScopedEnv env("GENCOT_INSTALLATION", other.toLocal8Bit());
    EXPECT_EQ(Installation::fileName(), other);
    EXPECT_EQ(Installation::number(), QStringLiteral("7"));
}

TEST_F(InstallationFile, RegistryReadsSectionsOfTheFile)
{
    writeAll(path,
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarv]\r\n"
             "Ruta=C:\\Quarv\r\n"
             "Vacio=\r\n"
             "[hkey_current_user\\software\\quarv\\opciones]\r\n"
             "Tema=Claro\r\n");
    struct Case
    {
        const char *name;
        RootKey root;
        QString key;
        QString value;
        // Tells a value that is there but empty from one that is missing: "Vacio=" gives an
        // optional holding an empty string, "Otro" gives nullopt.
        std::optional<QString> expected;
    } cases[] = {
        {"value", RootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Quarv"), QStringLiteral("Ruta"), QStringLiteral("C:\\Quarv")},
        {"any letter case", RootKey::CurrentUser, QStringLiteral("Software\\Quarv\\Opciones\\"), QStringLiteral("TEMA"), QStringLiteral("Claro")},
        {"empty value", RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Quarv"), QStringLiteral("Vacio"), QString()},
        {"missing value", RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Quarv"), QStringLiteral("Otro"), std::nullopt},
        {"other root", RootKey::CurrentUser, QStringLiteral("SOFTWARE\\Quarv"), QStringLiteral("Ruta"), std::nullopt},
        {"missing key", RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Nadie"), QStringLiteral("Ruta"), std::nullopt},
    };
    // The keys are written with a backslash in front, behind or not at all, and all of these forms
    // must find their section.
    for (const Case &c : cases)
        EXPECT_EQ(Registry::readString(c.root, c.key, c.value), c.expected) << c.name;
    EXPECT_TRUE(Registry::keyExists(RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Quarv")));
    EXPECT_FALSE(Registry::keyExists(RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Nadie")));
}

TEST_F(InstallationFile, ShellFoldersComeFromThePlatformUnlessTheFileNamesThem)
{
    ScopedEnv common("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("common")).toLocal8Bit());
    ScopedEnv docs("GENCOT_DOCUMENTS", dir.file(QStringLiteral("docs")).toLocal8Bit());
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, kShellFolders, QStringLiteral("Common AppData")),
              dir.file(QStringLiteral("common")));
    EXPECT_EQ(Registry::readString(RootKey::CurrentUser, kShellFolders, QStringLiteral("Personal")),
              dir.file(QStringLiteral("docs")));
    // The common folder belongs to the machine root only; under the user root it is a missing
    // value, even with its variable set.
    EXPECT_EQ(Registry::readString(RootKey::CurrentUser, kShellFolders, QStringLiteral("Common AppData")), std::nullopt);

    writeAll(path, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n"
                   "Common AppData=%ProgramData%\r\n");
    // The file wins although the variable is still set, and its text comes back as written, with
    // %ProgramData% not expanded.
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, kShellFolders, QStringLiteral("Common AppData")),
              QStringLiteral("%ProgramData%"));
}

TEST_F(InstallationFile, MachineWideRootIsAFolderOfTheInstallationWhenNothingNamesIt)
{
    ScopedEnv common("GENCOT_COMMON_APPDATA");
    // Moves the home and data folders into the temporary one, so that the real ones of whoever
    // runs the test cannot play a part.
    ScopedEnv home("HOME", dir.file(QStringLiteral("home")).toLocal8Bit());
    ScopedEnv data("XDG_DATA_HOME", dir.file(QStringLiteral("home/.local/share")).toLocal8Bit());
    // Derived from the folder of the ini file: "sub/installation.ini" gives "sub", and
    // "appdata/common" is added to it.
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, kShellFolders, QStringLiteral("Common AppData")),
              dir.file(QStringLiteral("sub/appdata/common")));
    EXPECT_EQ(platform::win::KnownFolders::commonAppData(), dir.file(QStringLiteral("sub/appdata/common")));
}

TEST_F(InstallationFile, ReadingNeverCreatesAnything)
{
    // There is no file at all here, so these answers are the defaults.
    EXPECT_EQ(Installation::number(), QString());
    EXPECT_EQ(Installation::legislation(), QStringLiteral("ARG"));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Quarv"), QStringLiteral("Ruta")),
              std::nullopt);
    EXPECT_FALSE(Registry::keyExists(RootKey::CurrentUser, QStringLiteral("SOFTWARE\\Quarv")));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The parent folder must not appear either, as it would if a reader prepared the path for
    // writing.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("sub"))));

    const QByteArray content = "[Installation]\r\nNumber=1\r\n";
    writeAll(path, content);
    // The results are dropped on purpose: only what the calls do to the file matters. Asking for a
    // missing value must not write a default back, so the bytes are compared whole.
    Registry::readString(RootKey::LocalMachine, QStringLiteral("SOFTWARE\\Quarv"), QStringLiteral("Ruta"));
    Installation::value(QStringLiteral("Falta"));
    EXPECT_EQ(testsupport::readAll(path), content);
}
