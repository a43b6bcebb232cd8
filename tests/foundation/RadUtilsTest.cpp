/*
 * Drives the settings store behind RadUtils() with real folders and INI files under a temporary
 * installation, and checks the results both through the store and directly on disk. Each test sets
 * the program path before it first uses the store, because the installation folder and the default
 * file name follow from it. From there a folder and a path type resolve to a directory, a file
 * name gets its extension, and values are read or written in a section. Later tests put obstacles
 * in the way, such as a file where a folder belongs, and expect empty paths and default values
 * rather than errors.
 */
#include "InstallationFixture.h"

#include "foundation/uQvWriteToLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::win::ExeInfo;

namespace {

class RadUtilsTest : public InstallationTest
{
protected:
    // Asks RadUtils() again on each call instead of keeping a reference, so a test may call
    // FinalizeRadUtils() halfway and still work with the current instance.
    TRadUtils &rad()
    {
        TRadUtils *r = RadUtils();
        EXPECT_NE(r, nullptr);
        return *r;
    }
};

TEST_F(RadUtilsTest, RootsAndWellKnownFoldersAreCreatedBelowTheInstallation)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    const QString inst = installationFolder();
    // The per-user root sits under Usuarios/ and the machine-wide one directly under the
    // installation, so the same folder and file name in ptHKCU and ptHKLM lead to different files.
    // Returned paths end in a slash, and callers here append names without adding one.
    EXPECT_EQ(rad().HKCUPath(), inst + QStringLiteral("Usuarios/RadCfg/"));
    EXPECT_EQ(rad().HKLMPath(), inst + QStringLiteral("RadCfg/"));
    EXPECT_EQ(rad().MirvaCfgPath(), inst + QStringLiteral("Mirva/"));
    EXPECT_EQ(rad().CFLogPath(), inst + QStringLiteral("RadCfg/ControladorFiscal/LogFiscal/"));
    // The test makes none of these folders itself, so isDir() proves that the store created them.
    for (const QString &p : {rad().HKCUPath(), rad().HKLMPath(), rad().ReportMenuPath(), rad().CFCfgPath(),
                             rad().CFLogPath(), rad().CFRepPath(), rad().ColaImpresionPath(), rad().MirvaCfgPath(),
                             rad().DispositivoLecturaPath()})
        EXPECT_TRUE(QFileInfo(p).isDir()) << p.toStdString();
    // Two calls must give the same object; otherwise references held by callers would refer to
    // different stores.
    EXPECT_EQ(RadUtils(), &rad());
}

TEST_F(RadUtilsTest, BlankPartsTakeTheirDefaults)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot.exe")));
    // No gencot.ini exists yet, so the caller's default 7 comes back.
    EXPECT_EQ(rad().ReadIntDef(QString(), QString(), QString(), QStringLiteral("Top"), 7, ptHKLM), 7);

    testsupport::writeAll(rad().HKLMPath() + QStringLiteral("gencot.ini"), "[MAIN]\r\nTop=12\r\n");
    // Parts made of blanks count as empty: the folder becomes the root, the file becomes
    // gencot.ini (the program name without .exe) and the section becomes MAIN. The lookup
    // therefore finds Top=12 in the file just written instead of returning 7.
    EXPECT_EQ(rad().ReadIntDef(QString(), QStringLiteral("   "), QStringLiteral(" "), QStringLiteral("Top"), 7, ptHKLM), 12);

    // A name without extension gets ".ini"; one with an extension keeps it.
    rad().WriteString(QStringLiteral("Forms"), QStringLiteral("Form"), QStringLiteral("S"), QStringLiteral("K"),
                      QStringLiteral("v"), ptHKCU);
    EXPECT_TRUE(QFileInfo::exists(rad().HKCUPath() + QStringLiteral("Forms/Form.ini")));
    // Reading through "Form.ini" finds what was written through "Form", so both spellings name one
    // file.
    EXPECT_EQ(rad().ReadString(QStringLiteral("Forms"), QStringLiteral("Form.ini"), QStringLiteral("S"),
                               QStringLiteral("K"), ptHKCU),
              QStringLiteral("v"));
    EXPECT_EQ(TRadUtils::ResolveFileName(QStringLiteral("Config.dat")), QStringLiteral("Config.dat"));
}

TEST_F(RadUtilsTest, FolderResolution)
{
    // One row of the table: the folder as a caller would pass it, the root it is relative to and
    // the full path expected. The name is printed when the row fails.
    struct Case {
        const char *name;
        QString folder;
        TPathType type;
        QString expected;
    };
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    const QString lm = rad().HKLMPath();
    const QString cu = rad().HKCUPath();
    // Below a root the outer blanks go and one slash closes the path: "  Empresa 1  " gives
    // "Empresa 1/", with the inner blank kept, and "7\TfrmMain\" gives "7/TfrmMain/" without a
    // doubled slash. With ptNone the folder is itself the path, so "/tmp/a " keeps its last blank
    // and gains a slash after it.
    const Case cases[] = {
        {"empty folder is the root", QString(), ptHKLM, lm},
        {"blanks trimmed below a root", QStringLiteral("  Empresa 1  "), ptHKCU, cu + QStringLiteral("Empresa 1/")},
        {"backslashes separate folders", QStringLiteral("7\\TfrmMain\\"), ptHKLM, lm + QStringLiteral("7/TfrmMain/")},
        {"ptNone keeps blanks", QStringLiteral("/tmp/a "), ptNone, QStringLiteral("/tmp/a /")},
        {"ptNone, empty folder is nowhere", QString(), ptNone, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rad().ResolveFolder(c.folder, c.type), c.expected) << c.name;
}

TEST_F(RadUtilsTest, WritesCreateFoldersReadsDoNot)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    const QString folder = rad().HKCUPath() + QStringLiteral("a/b/c");
    EXPECT_FALSE(rad().ReadBool(QStringLiteral("a/b/c"), QStringLiteral("x"), QString(), QStringLiteral("k"), ptHKCU));
    EXPECT_EQ(rad().ReadString(QStringLiteral("a/b/c"), QStringLiteral("x"), QString(), QStringLiteral("k"), ptHKCU),
              QString());
    // Both reads above returned empty values for a missing file. They must not leave a/b/c behind,
    // or merely looking up a setting would fill the tree with empty folders.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // This first write has to make three folder levels at once. The second write goes to the same
    // file and must keep what the first stored, since key b is read back after i has been added.
    // The empty section is stored as MAIN, which is the name used for reading b.
    rad().WriteBool(QStringLiteral("a/b/c"), QStringLiteral("x"), QString(), QStringLiteral("b"), true, ptHKCU);
    rad().WriteInt(QStringLiteral("a/b/c"), QStringLiteral("x"), QString(), QStringLiteral("i"), -42, ptHKCU);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(rad().ReadBool(QStringLiteral("a/b/c"), QStringLiteral("x"), QStringLiteral("MAIN"), QStringLiteral("b"), ptHKCU));
    EXPECT_EQ(rad().ReadInt(QStringLiteral("a/b/c"), QStringLiteral("x"), QString(), QStringLiteral("i"), ptHKCU), -42);
    // The section was stored as MAIN and is found as "main": section names match without regard to
    // case.
    EXPECT_TRUE(rad().SectionExist(QStringLiteral("a/b/c"), QStringLiteral("x"), QStringLiteral("main"), ptHKCU));
    // The section test takes the section as given: no "MAIN" default.
    EXPECT_FALSE(rad().SectionExist(QStringLiteral("a/b/c"), QStringLiteral("x"), QString(), ptHKCU));
    EXPECT_FALSE(rad().SectionExist(QStringLiteral("nowhere"), QStringLiteral("x"), QStringLiteral("MAIN"), ptHKCU));

    // A value that is not a number reads as the default; hexadecimal is understood.
    testsupport::writeAll(folder + QStringLiteral("/y.ini"), "[MAIN]\r\nn=abc\r\nh=0x10\r\nb=2\r\n");
    EXPECT_EQ(rad().ReadIntDef(QStringLiteral("a/b/c"), QStringLiteral("y"), QString(), QStringLiteral("n"), 5, ptHKCU), 5);
    EXPECT_EQ(rad().ReadInt(QStringLiteral("a/b/c"), QStringLiteral("y"), QString(), QStringLiteral("h"), ptHKCU), 16);
    // The stored 2 reads as true, so a true value need not be 1.
    EXPECT_TRUE(rad().ReadBool(QStringLiteral("a/b/c"), QStringLiteral("y"), QString(), QStringLiteral("b"), ptHKCU));
}

TEST_F(RadUtilsTest, WriteThatCannotHappenIsSilent)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    // A file stands where the folder should be.
    testsupport::writeAll(rad().HKLMPath() + QStringLiteral("blocked"), "x");
    // WriteString returns nothing, and "blocked" is a plain file, so "blocked/sub" cannot become a
    // folder. The test gets past this line only if the failed write raises nothing.
    rad().WriteString(QStringLiteral("blocked/sub"), QStringLiteral("f"), QString(), QStringLiteral("k"),
                      QStringLiteral("v"), ptHKLM);
    // CreateFolder meets the same obstacle but reports it, so a caller that must know whether the
    // folder exists should check this result.
    EXPECT_FALSE(rad().CreateFolder(QStringLiteral("blocked/sub"), ptHKLM));
    EXPECT_TRUE(rad().CreateFolder(QStringLiteral("fresh/sub"), ptHKLM));
}

TEST_F(RadUtilsTest, DeletesIniFilesThroughTheTreeWithoutFollowingLinks)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    const QString root = rad().HKCUPath() + QStringLiteral("cfg/");
    const QString outside = m_tmp.file(QStringLiteral("outside/"));
    for (const QString &f : {root + QStringLiteral("a.ini"), root + QStringLiteral("keep.txt"),
                             root + QStringLiteral("x/B.INI"), root + QStringLiteral("x/y/z/c.ini"),
                             outside + QStringLiteral("precious.ini")})
        testsupport::writeAll(f, "[MAIN]\r\n");
    // An assertion, because without the link the check on precious.ini further down would pass
    // without testing anything.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("link")));

    // The mask matches keep.txt, yet the file survives: the mask can narrow the choice among .ini
    // files but cannot widen it to other extensions.
    rad().DeleteIniFiles(QStringLiteral("cfg"), QStringLiteral("*.txt"), ptHKCU);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("a.ini")));

    // "*.INI" removes a.ini as well as x/B.INI, so case does not count, and it reaches three
    // levels down to x/y/z/c.ini. The linked folder is not entered, which leaves precious.ini
    // outside the tree in place.
    rad().DeleteIniFiles(QStringLiteral("cfg"), QStringLiteral("*.INI"), ptHKCU);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("a.ini")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("x/B.INI")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("x/y/z/c.ini")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("precious.ini")));

    testsupport::writeAll(rad().HKCUPath() + QStringLiteral("gencot.ini"), "[MAIN]\r\n");
    // Empty folder and file names take the same defaults as in a read, so this deletes gencot.ini
    // in the per-user root.
    rad().DeleteIniFile(QString(), QString(), ptHKCU);
    EXPECT_FALSE(QFileInfo::exists(rad().HKCUPath() + QStringLiteral("gencot.ini")));
    rad().DeleteIniFile(QString(), QStringLiteral("missing"), ptHKCU); // no error
}

TEST_F(RadUtilsTest, NoInstanceInsideDllHost)
{
    // Two spellings of the host name, since the comparison must ignore case.
    for (const char *name : {"dllhost.exe", "DllHost.EXE"}) {
        // Drops the instance before the program path changes, so that RadUtils() has to decide
        // afresh for the new name.
        FinalizeRadUtils();
        ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("sys/")) + QString::fromLatin1(name));
        EXPECT_EQ(RadUtils(), nullptr) << name;
        // Asked a second time to make sure that the first refusal left no instance behind for
        // later callers.
        EXPECT_EQ(RadUtils(), nullptr) << name;
    }
    // A refused call must also have no side effect on disk, so the machine-wide root has not been
    // created.
    EXPECT_FALSE(QFileInfo::exists(installationFolder() + QStringLiteral("RadCfg")));
}

} // namespace

TEST_F(RadUtilsTest, RootThatCannotBeMadeStaysEmptyAndNothingIsWritten)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    // A file stands where the machine-wide root should be: nothing below it can be made.
    testsupport::writeAll(m_tmp.file(QStringLiteral("file")), "x");
    qputenv("GENCOT_COMMON_APPDATA", m_tmp.file(QStringLiteral("file/below")).toUtf8());
    // Order matters here: the cached paths and the instance are dropped after the variable has
    // changed and before rad() is used, so the next instance works from the blocked root.
    TQvPaths::ResetCache();
    FinalizeRadUtils();

    for (const QString &p : {rad().HKCUPath(), rad().HKLMPath(), rad().ReportMenuPath(), rad().CFCfgPath(),
                             rad().CFLogPath(), rad().CFRepPath(), rad().ColaImpresionPath(), rad().MirvaCfgPath(),
                             rad().DispositivoLecturaPath()})
        EXPECT_EQ(p, QString());
    // The process id makes the name unique, so a file left at the filesystem root by something
    // else cannot upset the checks at the end.
    const QString name = QStringLiteral("gencot-test-%1").arg(QCoreApplication::applicationPid());
    for (TPathType type : {ptHKCU, ptHKLM}) {
        // An empty root must make the whole result empty. Joining it with the folder would give
        // "Forms/" or "/Forms/", both real places outside the installation.
        EXPECT_EQ(rad().ResolveFolder(QStringLiteral("Forms"), type), QString());
        rad().WriteInt(QString(), name, QStringLiteral("S"), QStringLiteral("k"), 5, type);
        rad().WriteInt(QStringLiteral("Forms"), name, QStringLiteral("S"), QStringLiteral("k"), 5, type);
        // The default 9 comes back rather than the 5 written above, which shows that the write was
        // dropped and not diverted to another file.
        EXPECT_EQ(rad().ReadIntDef(QString(), name, QStringLiteral("S"), QStringLiteral("k"), 9, type), 9);
        EXPECT_FALSE(rad().CreateFolder(QStringLiteral("Forms"), type));
    }
    // These are the places where files would land if an empty root were simply joined to a name
    // with a slash.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/RadCfg")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Forms")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/") + name + QStringLiteral(".ini")));
}

TEST_F(RadUtilsTest, EmptyFolderWithoutARootIsNowhere)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    const QString name = QStringLiteral("gencot-test-%1").arg(QCoreApplication::applicationPid());
    // With ptNone blanks normally belong to the path, but a folder of nothing but blanks is
    // treated like an empty one.
    for (const QString &folder : {QString(), QStringLiteral("   ")}) {
        EXPECT_EQ(rad().ResolveFolder(folder, ptNone), QString());
        rad().WriteString(folder, name, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), ptNone);
        EXPECT_EQ(rad().ReadStringDef(folder, name, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d"), ptNone),
                  QStringLiteral("d"));
        EXPECT_FALSE(rad().SectionExist(folder, name, QStringLiteral("S"), ptNone));
    }
    // A lost folder could turn the name into an absolute path at the filesystem root or into one
    // relative to the current directory, so both places are checked.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/") + name + QStringLiteral(".ini")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(name + QStringLiteral(".ini"))));
}

TEST_F(RadUtilsTest, UnreadableSettingsFileKeepsItsContentAndTheDefaultApplies)
{
    ExeInfo::setProgramPath(m_tmp.file(QStringLiteral("bin/gencot")));
    // Root reads any file, so a folder where Form.ini should be stands for one that cannot be read.
    const QString form = rad().HKCUPath() + QStringLiteral("Form.ini");
    ASSERT_TRUE(QDir().mkpath(form));
    testsupport::writeAll(form + QStringLiteral("/kept"), "user's");
    TManagedLogFile::ClearThreadData();
    rad().WriteInt(QString(), QStringLiteral("Form"), QStringLiteral("TfrmMain"), QStringLiteral("Top"), 3, ptHKCU);
    QString log;
    const QDir logs(m_tmp.file(QStringLiteral("common/Quarv/Logs")));
    // Gathers the text of every .log file, so the check does not depend on how the log file is
    // named.
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files))
        log += QString::fromUtf8(testsupport::readAll(logs.filePath(name)));
    // The write has no result, so the log line is how the failure shows. It names the key, the
    // section and the full path of the file.
    EXPECT_TRUE(log.contains(QStringLiteral("TRadUtils: no se pudo escribir Top [TfrmMain] en ") + form))
        << log.toStdString();
    TManagedLogFile::ClearThreadData();
    // Gives the caller's default 8, not the 3 that could not be stored.
    EXPECT_EQ(rad().ReadIntDef(QString(), QStringLiteral("Form"), QStringLiteral("TfrmMain"), QStringLiteral("Top"), 8, ptHKCU),
              8);
    // A failed write must not clear the way for itself: what stands at the path of Form.ini stays
    // there with its content.
    EXPECT_TRUE(QFileInfo(form).isDir());
    EXPECT_EQ(testsupport::readAll(form + QStringLiteral("/kept")), QByteArray("user's"));
}
