/*
 * Checks how the log's settings travel from Log.Ini to what gets written. TLogIni::ReadIni picks
 * the sections that apply and returns their keys as text, creating or completing the file where it
 * can; TPropertyTextWriter::SetProps or TTextWriter::Initialize turns such text into values, and
 * ManagedLog::Write and TLogFile::Write obey them. The managed log keeps its settings per thread,
 * so a test that rewrites Log.Ini calls ClearThreadData before it expects the new values. Tests
 * that have TLogIni itself create or complete the file set OnGetDefaultConfiguration first. Levels
 * are sums of bits: 12 is 4 + 8.
 */
#include "LogFixture.h"
#include "support/AsOtherUser.h"
#include "support/SmallFileSystem.h"

#include "foundation/uLogIni.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <latch>
#include <thread>

using testsupport::LogFixture;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

qint32 levelFrom(const QString &settings)
{
    TPropertyTextWriter w;
    w.SetProps(settings);
    return w.Level();
}

} // namespace

TEST_F(LogFixture, FirstLineCreatesLogIni)
{
    // Level 7 is 1 + 2 + 4, so ltMsg, worth 8, is refused, while the plain line after it passes.
    EXPECT_FALSE(ManagedLog::Write(ltMsg, QStringLiteral("nivel 7 no deja pasar mensajes")));
    EXPECT_TRUE(ManagedLog::Write(QStringLiteral("auditoría")));

    const QStringList got = lines(iniFile());
    const qsizetype global = got.indexOf(QStringLiteral("[GLOBAL]"));
    ASSERT_GT(global, 2);
    EXPECT_EQ(got.first(), QStringLiteral("[LogFileHelp]"));
    const QStringList help = got.mid(1, global - 1);
    EXPECT_EQ(help.first(), QString(77, QLatin1Char('*')));
    EXPECT_EQ(help.last(), QString(77, QLatin1Char('*')));
    for (const QString &l : help) {
        EXPECT_EQ(l.size(), 77) << qPrintable(l);
        EXPECT_TRUE(l.startsWith(QStringLiteral("**")) && l.endsWith(QStringLiteral("**"))) << qPrintable(l);
    }
    EXPECT_TRUE(help.join(QLatin1Char('\n')).contains(QStringLiteral("100000000000 = 2048  ltEventViewer")));
    EXPECT_TRUE(help.join(QLatin1Char('\n')).contains(QStringLiteral("Archivo_Texto_Nivel=12, es decir ltAudit(4) + ltMsg(8)")));

    const QStringList expectedGlobal = {
        QStringLiteral("[GLOBAL]"),
        QStringLiteral("Debug_Activo=1"),
        QStringLiteral("Archivo_Texto_Nivel=7"),
        QStringLiteral("Archivo_Texto_Mostrar_Usuario=0"),
        QStringLiteral("Archivo_Texto_Tamaño_Maximo=1024"),
        QStringLiteral("Archivo_Texto_Directorio=") + logsDir(),
        QStringLiteral("Archivo_Texto_Nombre= "),
        QStringLiteral("Archivo_Texto_Identacion=\" \""),
    };
    EXPECT_EQ(got.mid(global), expectedGlobal);
    // Checked on the raw bytes, because lines() decodes them: the ñ is written as the UTF-8 pair
    // C3 B1.
    EXPECT_TRUE(readAll(iniFile()).contains("Archivo_Texto_Tama\xC3\xB1o_Maximo=1024\r\n"));
    EXPECT_EQ(lines(logFile()).size(), 6);
}

// Root reads any file: a folder where Log.Ini should be, and a link to a file
// whose reading fails, stand for a Log.Ini that cannot be read.
TEST_F(LogFixture, UnreadableLogIniIsNeverCompletedOverAndTheDefaultsApply)
{
    QDir().mkpath(dir.path() + QStringLiteral("/Quarv"));
    for (const char *kind : {"folder", "read error"}) {
        SCOPED_TRACE(kind);
        QFile::remove(iniFile());
        QDir(iniFile()).removeRecursively();
        if (QByteArray(kind) == "folder") {
            ASSERT_TRUE(QDir().mkpath(iniFile()));
            testsupport::writeAll(iniFile() + QStringLiteral("/kept"), "user's");
        } else {
            // Opening this link succeeds, but reading from offset 0 fails, since no memory is
            // mapped there; so the error comes from the read and not from the open.
            ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), iniFile()));
        }
        TLogIni ini(QStringLiteral("gencot"), QString());
        ini.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
        EXPECT_EQ(ini.ReadIni(), QString());
        // An empty result alone would not show that the path was left alone: completing the file
        // through a rename would replace the link by a plain file, and clearing the folder would
        // lose the file kept in it.
        if (QByteArray(kind) == "folder") {
            EXPECT_TRUE(QFileInfo(iniFile()).isDir());
            EXPECT_EQ(testsupport::readAll(iniFile() + QStringLiteral("/kept")), QByteArray("user's"));
        } else {
            EXPECT_EQ(QFileInfo(iniFile()).symLinkTarget(), QStringLiteral("/proc/self/mem"));
        }
        // The log still writes, with its defaults.
        TManagedLogFile::ClearThreadData();
        EXPECT_TRUE(ManagedLog::Write(QStringLiteral("auditoría con Log.Ini ilegible")));
    }
    QFile::remove(iniFile());
}

TEST_F(LogFixture, LogIniTheUserMayWriteButNotReadKeepsItsContent)
{
    const QByteArray content = "[GLOBAL]\r\nArchivo_Texto_Nivel=12\r\n";
    writeIni(content);
    const QByteArray folder = QFile::encodeName(dir.path() + QStringLiteral("/Quarv"));
    const QByteArray file = QFile::encodeName(iniFile());
    // The other user must be able to reach the folder and create files in it. With 0777 a
    // replacement by rename would succeed, so only ReadIni's own restraint keeps the content.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    // Root passes over the mode bits, so the file is given to another user and read as that user;
    // when that cannot be arranged the test is skipped.
    if (geteuid() == 0) {
        if (const std::string why = testsupport::AsOtherUser::CannotHandOver(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_EQ(::chown(file.constData(), testsupport::AsOtherUser::kNobody, testsupport::AsOtherUser::kNobody), 0);
    }
    ASSERT_EQ(::chmod(file.constData(), 0200), 0);
    {
        testsupport::AsOtherUser other;
        TLogIni ini(QStringLiteral("gencot"), QString());
        ini.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
        EXPECT_EQ(ini.ReadIni(), QString());
    }
    ASSERT_EQ(::chmod(file.constData(), 0600), 0);
    EXPECT_EQ(testsupport::readAll(iniFile()), content);
}

TEST_F(LogFixture, MissingSectionsArePutBack)
{
    // A bare header is enough for a section to count as present: "no global" has an empty
    // [LogFileHelp] and gets no help added.
    struct Case
    {
        const char *name;
        QByteArray content;
        QString returned; // from the content as it was before the additions
        bool helpAdded;
        bool globalAdded;
    } cases[] = {
        {"no help block", "[GLOBAL]\r\nArchivo_Texto_Nivel=12\r\n", QStringLiteral("Archivo_Texto_Nivel=12\r\n"), true, false},
        {"no global", "[LogFileHelp]\r\n[gencot]\r\nArchivo_Texto_Nivel=1\r\n", QStringLiteral("Archivo_Texto_Nivel=1\r\n"),
         false, true},
        {"neither", "; a comment\r\n[gencot]\r\nArchivo_Texto_Nivel=1\r\n", QStringLiteral("Archivo_Texto_Nivel=1\r\n"), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.content);
        TLogIni ini(QStringLiteral("gencot"), QString());
        ini.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
        // In "no global" the call returns level 1 from [gencot], although the [GLOBAL] it appends
        // to the file carries level 7.
        EXPECT_EQ(ini.ReadIni(), c.returned);

        QStringList expected = platform::text::fromSystemText(c.content).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The help goes before everything, even a leading comment, and the default section after
        // everything: "neither" becomes help, comment, [gencot], its level, then [GLOBAL] and its
        // keys.
        if (c.helpAdded)
            expected = TLogIni::HelpBlock() + expected;
        if (c.globalAdded)
            expected += ini.DefaultGlobalSection();
        EXPECT_EQ(lines(iniFile()), expected);
        // Complete now: the next read changes nothing.
        const QByteArray after = readAll(iniFile());
        ini.ReadIni();
        EXPECT_EQ(readAll(iniFile()), after);
    }
}

// On a full disk Log.Ini is neither left empty nor cut: a missing one stays
// missing (the defaults apply, the log goes on), an incomplete one stays as
// it was and its values still count.
TEST_F(LogFixture, FullDiskLeavesLogIniWholeOrAbsent)
{
    testsupport::SmallFileSystem fs;
    if (!fs.entered())
        return;
    // Hides the fixture's own common and points the variable at the small disk. The cached paths
    // and the thread's state are dropped after this, or values found earlier could still point at
    // the fixture's folder.
    testsupport::ScopedEnv common("GENCOT_COMMON_APPDATA", QFile::encodeName(fs.folder()));
    TQvPaths::ResetCache();
    TManagedLogFile::ClearThreadData();
    const QString path = fs.file(QStringLiteral("Quarv/Log.Ini"));
    ASSERT_TRUE(QDir().mkpath(fs.file(QStringLiteral("Quarv/Logs"))));
    const auto leftovers = [&] {
        return QDir(fs.file(QStringLiteral("Quarv"))).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    };

    fs.fill();
    TLogIni missing(QStringLiteral("gencot"), QString());
    missing.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
    EXPECT_EQ(missing.ReadIni(), QString());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(ManagedLog::Write(QStringLiteral("sin lugar en el disco")));
    EXPECT_EQ(leftovers(), QStringList());

    fs.release();
    const QByteArray incomplete = "[GLOBAL]\r\nArchivo_Texto_Nivel=12\r\n";
    testsupport::writeAll(path, incomplete);
    fs.fill();
    TLogIni ini(QStringLiteral("gencot"), QString());
    ini.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
    EXPECT_EQ(ini.ReadIni(), QStringLiteral("Archivo_Texto_Nivel=12\r\n"));
    EXPECT_EQ(readAll(path), incomplete);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(LogFixture, SectionsThatApplyAndGlobalWins)
{
    // Shows the order of sections: [GLOBAL] wins, then the sections of the process and of
    // process_identifier supply keys it lacks, then the defaults. With identifier 7 the section
    // [gencot_7] gives 64; with 8 no section matches and the level falls back to 7. A value that
    // is not a number also gives 7, and 0x0C is read as 12.
    struct Case
    {
        const char *name;
        QByteArray content;
        QString process;
        QString id;
        qint32 level;
    } cases[] = {
        {"global wins", "[GLOBAL]\r\nArchivo_Texto_Nivel=12\r\n[gencot]\r\nArchivo_Texto_Nivel=1\r\n", QStringLiteral("gencot"), QString(), 12},
        {"process fills a missing key", "[GLOBAL]\r\nDebug_Activo=1\r\n[gencot]\r\nArchivo_Texto_Nivel=1\r\n", QStringLiteral("gencot"), QString(), 1},
        {"names in any case", "[global]\r\narchivo_texto_nivel=12\r\n", QString(), QString(), 12},
        {"process and identifier", "[GLOBAL]\r\nDebug_Activo=1\r\n[gencot_7]\r\nArchivo_Texto_Nivel=64\r\n", QStringLiteral("gencot"), QStringLiteral("7"), 64},
        {"other identifier", "[GLOBAL]\r\nDebug_Activo=1\r\n[gencot_7]\r\nArchivo_Texto_Nivel=64\r\n", QStringLiteral("gencot"), QStringLiteral("8"), 7},
        {"no process name: only global", "[GLOBAL]\r\nDebug_Activo=1\r\n[gencot]\r\nArchivo_Texto_Nivel=1\r\n", QString(), QString(), 7},
        {"debug off changes nothing", "[GLOBAL]\r\nDebug_Activo=0\r\nArchivo_Texto_Nivel=4\r\n", QString(), QString(), 4},
        {"not a number", "[GLOBAL]\r\nArchivo_Texto_Nivel=mucho\r\n", QString(), QString(), 7},
        {"hexadecimal", "[GLOBAL]\r\nArchivo_Texto_Nivel=0x0C\r\n", QString(), QString(), 12},
    };
    for (const Case &c : cases) {
        // With this header in front and a [GLOBAL] in every row the file counts as complete, so
        // ReadIni has nothing to add and no default configuration is set.
        writeIni(QByteArray("[LogFileHelp]\r\n") + c.content);
        EXPECT_EQ(levelFrom(TLogIni(c.process, c.id).ReadIni()), c.level) << c.name;
    }
}

TEST_F(LogFixture, ManagedLogReadsGlobalOncePerThread)
{
    writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=12\r\n[test_foundation]\r\nArchivo_Texto_Mostrar_Usuario=1\r\n");
    EXPECT_FALSE(ManagedLog::Write(ltError, QStringLiteral("no pasa")));
    EXPECT_TRUE(ManagedLog::Write(ltMsg, QStringLiteral("pasa")));
    // Whether a line would be taken, asked before building it, agrees.
    EXPECT_FALSE(ManagedLog::Takes(ltError));
    EXPECT_TRUE(ManagedLog::Takes(ltMsg));

    writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=1\r\n");
    // The new level 1 would admit ltError, but this thread still uses the settings it read for its
    // first line; ClearThreadData makes the next call read the file again.
    EXPECT_FALSE(ManagedLog::Write(ltError, QStringLiteral("todavía no")));
    TManagedLogFile::ClearThreadData();
    EXPECT_TRUE(ManagedLog::Takes(ltError));
    EXPECT_TRUE(ManagedLog::Write(ltError, QStringLiteral("ahora sí")));
}

TEST_F(LogFixture, SemicolonInAValueIsKept)
{
    // The semicolon must not start a comment inside a value, and the quotes round the indentation
    // are taken off, so the writer ends up with a bare semicolon.
    writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nombre=uno;dos.log\r\nArchivo_Texto_Identacion=\";\"\r\n");
    EXPECT_TRUE(ManagedLog::Write(QStringLiteral("con punto y coma")));
    EXPECT_EQ(messageOf(lines(logsDir() + QStringLiteral("uno;dos.log")).last()), QStringLiteral("con punto y coma"));

    TPropertyTextWriter w;
    w.SetProps(TLogIni(QString(), QString()).ReadIni());
    EXPECT_EQ(w.FileName(), QStringLiteral("uno;dos.log"));
    EXPECT_EQ(w.Tabs(), QStringLiteral(";"));
}

TEST_F(LogFixture, SettingsTextRoundTrip)
{
    TPropertyTextWriter a;
    a.setLevel(76);
    a.setOSCurrentUser(true);
    a.setMaxSize(10);
    a.setPath(QStringLiteral("/var/log/x"));
    a.setFileName(QStringLiteral("y.log"));
    a.setTabs(QStringLiteral("  "));
    TPropertyTextWriter b;
    b.SetProps(a.GetProps());
    EXPECT_EQ(b.Level(), 76);
    EXPECT_TRUE(b.OSCurrentUser());
    EXPECT_EQ(b.MaxSize(), 10);
    EXPECT_EQ(b.Path(), QStringLiteral("/var/log/x/"));
    EXPECT_EQ(b.FileName(), QStringLiteral("y.log"));
    EXPECT_EQ(b.Tabs(), QStringLiteral("  "));

    struct Case
    {
        const char *value;
        bool expected;
    } users[] = {{"0", false}, {"-1", true}, {"2", true}, {"true", true}, {"FALSE", false}, {"si", false}};
    for (const Case &c : users) {
        b.SetProps(QStringLiteral("Archivo_Texto_Mostrar_Usuario=") + QString::fromLatin1(c.value));
        EXPECT_EQ(b.OSCurrentUser(), c.expected) << c.value;
    }
    // Missing keys: level and size back to their defaults, folder and name kept.
    b.SetProps(QStringLiteral("ThreadID=9"));
    EXPECT_EQ(b.Level(), 7);
    EXPECT_EQ(b.MaxSize(), 1024);
    EXPECT_EQ(b.Path(), QStringLiteral("/var/log/x/"));
    EXPECT_EQ(b.ThreadID(), QStringLiteral("9"));
}

TEST_F(LogFixture, ConcurrentCreationLeavesOneCompleteFile)
{
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    QString results[kThreads];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Braces are needed: with parentheses, ini(QString(), QString()) would declare a
            // function instead of an object.
            TLogIni ini{QString(), QString()};
            ini.OnGetDefaultConfiguration = &TLogFile::DefaultConfiguration;
            // Holds all eight threads until the last one arrives, so that they meet a missing
            // Log.Ini at about the same time.
            start.arrive_and_wait();
            results[i] = ini.ReadIni();
        });
    }
    for (auto &t : threads)
        t.join();
    for (const QString &r : results)
        EXPECT_TRUE(r.startsWith(QStringLiteral("Debug_Activo=1\r\nArchivo_Texto_Nivel=7\r\n"))) << qPrintable(r);
    const QStringList file = lines(iniFile());
    // Two threads that both found the file incomplete could each add a section; a count of 1 rules
    // that out.
    EXPECT_EQ(file.count(QStringLiteral("[GLOBAL]")), 1);
    EXPECT_EQ(file.count(QStringLiteral("[LogFileHelp]")), 1);
    EXPECT_EQ(file.first(), QStringLiteral("[LogFileHelp]"));
}

TEST_F(LogFixture, OwnLogFileAlsoReadsItsProcessSection)
{
    // Both process sections apply together: level 8 comes from [test_foundation] and size 5 from
    // the one ending in _77, the identifier set below. The ñ is the single Windows-1252 byte F1
    // here, yet the key is recognised, as it is in UTF-8.
    writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nDebug_Activo=1\r\n[test_foundation]\r\nArchivo_Texto_Nivel=8\r\n"
             "[test_foundation_77]\r\nArchivo_Texto_Tama\xF1o_Maximo=5\r\n");
    TLogFile own;
    own.setIDProceso(QStringLiteral("77"));
    EXPECT_TRUE(own.Write(ltMsg, QStringLiteral("propio")));
    EXPECT_FALSE(own.Write(ltError, QStringLiteral("propio")));
    EXPECT_EQ(own.TextWriter()->PropText()->MaxSize(), 5);

    // The managed log passes no process name: only [GLOBAL] and the defaults.
    EXPECT_FALSE(ManagedLog::Write(ltMsg, QStringLiteral("gestionado")));
    EXPECT_TRUE(ManagedLog::Write(ltError, QStringLiteral("gestionado")));
}

TEST_F(LogFixture, InitializeAppliesATextKeyByKey)
{
    // Initialize reads the user flag more strictly than SetProps: -1 is true there and false here.
    // The indentation loses its quotes, the folder gains a closing slash, and the last key needs
    // no CR LF after it.
    const QString text = QStringLiteral("Archivo_Texto_Nivel=12\r\nArchivo_Texto_Mostrar_Usuario=-1\r\n"
                                        "Archivo_Texto_Nombre=todos.log\r\nArchivo_Texto_Identacion=\"--\"\r\n"
                                        "Archivo_Texto_Directorio=/srv/logs");
    TTextWriter global;
    global.Initialize(text, true);
    TPropertyTextWriter *g = global.PropText();
    EXPECT_EQ(g->Level(), 12);
    EXPECT_FALSE(g->OSCurrentUser()); // only "1" counts here
    EXPECT_EQ(g->MaxSize(), 1024);
    EXPECT_EQ(g->FileName(), QStringLiteral("todos.log"));
    EXPECT_EQ(g->Tabs(), QStringLiteral("--"));
    EXPECT_EQ(g->Path(), QStringLiteral("/srv/logs/"));
    EXPECT_TRUE(g->ShowProcessName());

    TTextWriter partial;
    // Set beforehand to tell kept values from reset ones: Initialize leaves the size at 9 since
    // the text has no such key, whereas SetProps would put it back to 1024. Its second argument
    // decides ShowProcessName, so false clears the true set here.
    partial.PropText()->setMaxSize(9);
    partial.PropText()->setShowProcessName(true);
    partial.Initialize(QStringLiteral("Archivo_Texto_Mostrar_Usuario=1"), false);
    EXPECT_TRUE(partial.PropText()->OSCurrentUser());
    EXPECT_EQ(partial.PropText()->MaxSize(), 9);
    EXPECT_EQ(partial.PropText()->Level(), 7);
    EXPECT_FALSE(partial.PropText()->ShowProcessName());
}

// Log.Ini lies where every clerk can write it: the file it names for the log
// is written, moved or deleted only when it is a file of the log's folder that
// this log wrote. Otherwise the log goes to its usual file and says so once.
TEST_F(LogFixture, LogIniNamingAnythingButALogLeavesItAloneAndTheUsualLogIsWritten)
{
    // Each row names something the log must not touch. "../" from data/sub and the absolute path
    // both leave the log's folder; the symbolic link leads to the database; the empty lock file,
    // and its hard link with a log's name, cannot be told from a new log by content; and the file
    // that does not exist yet must not be created.
    struct Case
    {
        const char *name;
        QString folder;   // under the row's folder
        QString fileName; // "%1" stands for the row's folder
        QString victim;   // what must stay as it was, under the row's folder
    } cases[] = {
        {"another file of the folder", QStringLiteral("data"), QStringLiteral("empresa.db"), QStringLiteral("data/empresa.db")},
        {"a name going up", QStringLiteral("data/sub"), QStringLiteral("../empresa.db"), QStringLiteral("data/empresa.db")},
        {"an absolute path", QString(), QStringLiteral("%1/data/empresa.db"), QStringLiteral("data/empresa.db")},
        {"a link to a file", QStringLiteral("data"), QStringLiteral("enlace.log"), QStringLiteral("data/empresa.db")},
        {"a folder", QStringLiteral("data"), QStringLiteral("carpeta"), QStringLiteral("data/carpeta/dentro")},
        {"an empty file of the program", QStringLiteral("data"), QStringLiteral("EnvioCOT.lock"), QStringLiteral("data/EnvioCOT.lock")},
        {"a file the program makes later", QStringLiteral("data"), QStringLiteral("SecuenciaCOT_30712345671.txt"),
         QStringLiteral("data/empresa.db")},
        {"a hard link to an empty file of the program", QStringLiteral("data"), QStringLiteral("turno.log"),
         QStringLiteral("data/EnvioCOT.lock")},
    };
    // At 3015 bytes it exceeds the 1 KB limit set below, so a log that took it for its own would
    // have reason to move it aside.
    const QByteArray database = QByteArray("SQLite format 3") + QByteArray(3000, '\0');
    const QString usualBackup = logsDir() + QFileInfo(logFile()).completeBaseName() + QStringLiteral(".bak");
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = dir.path() + QStringLiteral("/fila%1").arg(++row);
        writeAll(base + QStringLiteral("/data/empresa.db"), database);
        writeAll(base + QStringLiteral("/data/carpeta/dentro"), "del empleado");
        writeAll(base + QStringLiteral("/data/EnvioCOT.lock"), QByteArray());
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/data/sub")));
        ASSERT_TRUE(QFile::link(base + QStringLiteral("/data/empresa.db"), base + QStringLiteral("/data/enlace.log")));
        ASSERT_EQ(::link(QFile::encodeName(base + QStringLiteral("/data/EnvioCOT.lock")).constData(),
                         QFile::encodeName(base + QStringLiteral("/data/turno.log")).constData()),
                  0);
        // Taken once all the files and links are in place; a stray backup, a new file or a missing
        // name would change the list. System also brings in links whose target is gone.
        const QStringList before = QDir(base + QStringLiteral("/data")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        const QByteArray victim = readAll(base + u'/' + c.victim);
        QFile::remove(logFile());
        QFile::remove(usualBackup);

        const QString folder = c.folder.isEmpty() ? QString() : base + u'/' + c.folder + u'/';
        const QString named = QString(c.fileName).replace(QStringLiteral("%1"), base);
        writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Directorio=" + folder.toUtf8()
                 + "\r\nArchivo_Texto_Nombre=" + named.toUtf8()
                 + "\r\nArchivo_Texto_Tama\xC3\xB1o_Maximo=1\r\n");
        TManagedLogFile::ClearThreadData();
        // Lines past 1 KB, until the usual log has been rotated once, and one more.
        int last = 0;
        for (bool rotated = false; !rotated && last < 40; ++last) {
            rotated = QFileInfo::exists(usualBackup);
            EXPECT_TRUE(ManagedLog::Write(QStringLiteral("línea %1").arg(last)));
        }

        EXPECT_EQ(readAll(base + u'/' + c.victim), victim);
        EXPECT_EQ(QDir(base + QStringLiteral("/data")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
        EXPECT_EQ(QFileInfo(base + QStringLiteral("/data/enlace.log")).symLinkTarget(), base + QStringLiteral("/data/empresa.db"));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/data/carpeta")).isDir());

        ASSERT_TRUE(QFileInfo::exists(usualBackup));
        // The backup holds the older lines, so joined in this order the last element is the newest
        // line; the notice may be in either file.
        const QStringList written = lines(usualBackup) + lines(logFile());
        EXPECT_EQ(messageOf(written.last()), QStringLiteral("línea %1").arg(last - 1));
        // One notice for the whole row: it is repeated neither at each line nor after the
        // rotation.
        EXPECT_EQ(written.filter(QStringLiteral(" | #FALLA | El ")).size(), 1) << qPrintable(written.join(u'\n'));
        EXPECT_EQ(written.filter(named).size(), 1);
    }
}
