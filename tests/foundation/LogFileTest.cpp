/*
 * Checks the text log from the level filter to the bytes on disk. A line whose kind passes the
 * level goes to a file that gets a five-line header when new, becomes the backup when too big and
 * is guarded by a lock file. TextWriterTest drives a TTextWriter directly, while the LogFixture
 * tests go through ManagedLog or a TLogFile. The clock moves only when a test sets it, so stamps
 * and thread labels can be compared as whole strings. The first line in a new file makes six lines
 * with the header.
 */
#include "LogFixture.h"

#include "foundation/Exceptions.h"
#include "foundation/uVerInfo.h"
#include "platform/win/FileLock.h"
#include "platform/win/OsVersion.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>
#include <unistd.h>
#include <thread>

using testsupport::LogFixture;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The fixture's clock as the log prints it, with milliseconds after a third colon. The label below
// is the same moment as a share of the day: 25689.045 of 86400 seconds, cut after six digits;
// rounding would give 297327.
const QString kStamp = QStringLiteral("2026/03/05 07:08:09:045");
// 07:08:09.045 is 0.2973269... of the day.
const QString kLabel = QStringLiteral("297326");

class TextWriterTest : public LogFixture
{
protected:
    // A writer on a file of its own, with the settings given in code.
    std::unique_ptr<TTextWriter> writer(const QString &name = QStringLiteral("w.log"))
    {
        auto w = std::make_unique<TTextWriter>();
        w->PropText()->setPath(dir.path() + QStringLiteral("/w/"));
        w->PropText()->setFileName(name);
        // A fixed label keeps these lines independent of the clock and of the writing thread.
        w->PropText()->setThreadID(QStringLiteral("321"));
        return w;
    }
    QString writerFile(const QString &name = QStringLiteral("w.log")) const
    {
        return dir.path() + QStringLiteral("/w/") + name;
    }
    // A log of the given size as this writer leaves it: lines opening with their stamp.
    static QByteArray logOfSize(qint64 size)
    {
        // The opening takes 41 bytes, so size must be at least that. No line end follows, and the
        // next line lands straight after the last x; the rotation test counts on this when it adds
        // up sizes.
        QByteArray text = (kStamp + QStringLiteral(" | 321 | T_AUDI | ")).toLatin1();
        return text + QByteArray(size - text.size(), 'x');
    }
};

} // namespace

// A level is a sum of mask bits, and a kind passes when its bit is in the sum. 7 is 1 + 2 + 4 and
// 12 is 4 + 8, so audit lines pass both while ltMsg passes only 12. ltForced has mask 0 and passes
// even at level 0. Opening and closing kinds share a bit, as ltAppIn and ltAppOff share 256, so a
// level shows both or neither.
TEST(LogLevels, TagsMasksAndLevels)
{
    struct Row
    {
        TLogType type;
        const char *tag;
        quint32 mask;
        bool passes7;
        bool passes12;
    } rows[] = {
        {ltForced, "FORZADO", 0, true, true},     {ltError, "#FALLA", 1, true, false},
        {ltFail, "#EXCEP", 1, true, false},        {ltStart, "INICIO", 2, true, false},
        {ltDown, "SALIDA", 2, true, false},        {ltAudit, "T_AUDI", 4, true, true},
        {ltMsg, "T_MNSJ", 8, false, true},         {ltTCPIP, "TCP/IP", 16, false, false},
        {ltTech, "T_TECH", 32, false, false},      {ltTime, "T_TIME", 64, false, false},
        {ltTermLogIn, "E_TERM", 128, false, false}, {ltAppIn, "E_APLC", 256, false, false},
        {ltUserLogin, "E_USUA", 512, false, false}, {ltCoLogin, "E_EMPR", 1024, false, false},
        {ltCoLogOff, "S_EMPR", 1024, false, false}, {ltUserLogOff, "S_USUA", 512, false, false},
        {ltAppOff, "S_APLC", 256, false, false},   {ltTermLogOff, "S_TERM", 128, false, false},
        {ltEventViewer, "", 2048, false, false},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(LogTypeTag(r.type), QString::fromLatin1(r.tag)) << r.type;
        EXPECT_EQ(LogTypeMask(r.type), r.mask) << r.type;
        EXPECT_EQ(LogTypePasses(r.type, 7), r.passes7) << r.type;
        EXPECT_EQ(LogTypePasses(r.type, 12), r.passes12) << r.type;
        EXPECT_EQ(LogTypePasses(r.type, 0), r.type == ltForced) << r.type;
        EXPECT_TRUE(LogTypePasses(r.type, 4095)) << r.type;
    }
}

// The fields are stamp, program, user, thread label, tag and message. Program and user are left
// out whole when not wanted, and a wanted user that is unknown leaves no empty field either; an
// empty tag keeps its place. A message may hold the separator itself, so a reader must take
// everything after the tag as message.
TEST_F(TextWriterTest, LineFormat)
{
    platform::win::ExeInfo::setProgramPath(QStringLiteral("/opt/quarv/gencot.exe"));
    struct Case
    {
        const char *name;
        TLogType type;
        QString message;
        bool showProcess;
        bool showUser;
        QString user;
        QString expected;
    } cases[] = {
        {"error", ltError, QStringLiteral("falla de conexión"), false, false, QString(),
         kStamp + QStringLiteral(" | 321 | #FALLA | falla de conexión")},
        {"empty tag", ltEventViewer, QStringLiteral("visor"), false, false, QString(),
         kStamp + QStringLiteral(" | 321 |  | visor")},
        {"message unchanged", ltAudit, QStringLiteral("  a | b  "), false, false, QString(),
         kStamp + QStringLiteral(" | 321 | T_AUDI |   a | b  ")},
        {"program name", ltAudit, QStringLiteral("m"), true, false, QString(),
         kStamp + QStringLiteral(" | gencot.exe | 321 | T_AUDI | m")},
        {"user", ltMsg, QStringLiteral("m"), false, true, QStringLiteral("OFICINA\\ana"),
         kStamp + QStringLiteral(" | OFICINA\\ana | 321 | T_MNSJ | m")},
        {"user wanted but unknown", ltMsg, QStringLiteral("m"), false, true, QString(),
         kStamp + QStringLiteral(" | 321 | T_MNSJ | m")},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A file per case: the header comes only with a new file, which gives the five lines
        // before the one checked.
        const QString name = QStringLiteral("case%1.log").arg(n++);
        auto w = writer(name);
        w->PropText()->setShowProcessName(c.showProcess);
        w->PropText()->setOSCurrentUser(c.showUser);
        w->setCurrentUserName(c.user);
        EXPECT_TRUE(w->Write(c.type, c.message)) << c.name;
        const QStringList got = lines(writerFile(name));
        ASSERT_EQ(got.size(), 6) << c.name;
        EXPECT_EQ(got.last(), c.expected) << c.name;
    }
    // UTF-8 bytes and CR LF line ends.
    EXPECT_TRUE(readAll(writerFile(QStringLiteral("case0.log"))).endsWith("falla de conexi\xC3\xB3n\r\n"));
}

// The indent is one tab text less than the number of open starts. ltStart counts before its line
// is written and ltDown after, so a pair stands at the same depth: the first a and b have no
// indent, c is the second open start and gets one >>, as do d and the closing c, and the closing a
// is back at none.
TEST_F(TextWriterTest, StartAndDownLinesIndent)
{
    auto w = writer();
    w->PropText()->setTabs(QStringLiteral(">>"));
    const std::pair<TLogType, const char *> calls[] = {
        {ltStart, "a"}, {ltAudit, "b"}, {ltStart, "c"}, {ltAudit, "d"}, {ltDown, "c"}, {ltDown, "a"}, {ltStart, "e"},
    };
    for (const auto &[type, text] : calls)
        EXPECT_TRUE(w->Write(type, QString::fromLatin1(text)));
    QStringList messages;
    for (const QString &l : lines(writerFile()).mid(5))
        messages.append(messageOf(l));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(">>c"), QStringLiteral(">>d"),
                                     QStringLiteral(">>c"), QStringLiteral("a"), QStringLiteral("e")}));
}

// The header lines are audit lines although the line that brings them is a start line, and they
// carry the same stamp and label.
TEST_F(LogFixture, NewFileOpensWithTheHeader)
{
    ASSERT_TRUE(ManagedLog::Write(ltStart, QStringLiteral("primera")));
    const QString program = platform::win::ExeInfo::programPath();
    const QString version = TVersionInfo(program).FileVersion();
    EXPECT_TRUE(version.startsWith(QStringLiteral(GENCOT_VERSION "."))) << qPrintable(version);
    const QString prefix = kStamp + QStringLiteral(" | ") + kLabel + QStringLiteral(" | ");
    const QStringList expected = {
        prefix + QStringLiteral("T_AUDI | ") + QString(50, QLatin1Char('*')),
        prefix + QStringLiteral("T_AUDI | File:           ") + program,
        prefix + QStringLiteral("T_AUDI | File Version:   ") + version,
        prefix + QStringLiteral("T_AUDI | OS Version:     ") + platform::win::OsVersion::prettyName(),
        prefix + QStringLiteral("T_AUDI | ") + QString(50, QLatin1Char('*')),
        prefix + QStringLiteral("INICIO | primera"),
    };
    EXPECT_EQ(lines(logFile()), expected);

    // Only a new file gets the header.
    ASSERT_TRUE(ManagedLog::Write(ltDown, QStringLiteral("segunda")));
    EXPECT_EQ(lines(logFile()).size(), 7);
}

// At level 1 only forced lines and kinds with mask 1 pass, yet the header keeps its T_AUDI tag,
// whose mask is 4. The steps build on each other: a filtered line leaves no file at all, a blank
// one brings the five header lines but is not written itself, and the next two add a line each.
TEST_F(LogFixture, HeaderIgnoresTheLevelButNeedsAPassingLine)
{
    writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=1\r\n");
    struct Step
    {
        const char *name;
        TLogType type;
        QString message;
        bool result;
        int linesAfter;
    } steps[] = {
        {"kind filtered out: no file", ltAudit, QStringLiteral("auditoría"), false, 0},
        {"blank message: header only", ltError, QStringLiteral("   "), false, 5},
        {"passing line", ltError, QStringLiteral("falla"), true, 6},
        {"forced line", ltForced, QStringLiteral("forzada"), true, 7},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(ManagedLog::Write(s.type, s.message), s.result) << s.name;
        EXPECT_EQ(lines(logFile()).size(), s.linesAfter) << s.name;
    }
    const QStringList got = lines(logFile());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got.at(i).section(QStringLiteral(" | "), 2, 2), QStringLiteral("T_AUDI")) << i;
    EXPECT_EQ(got.at(5).section(QStringLiteral(" | "), 2), QStringLiteral("#FALLA | falla"));
    EXPECT_EQ(got.at(6).section(QStringLiteral(" | "), 2), QStringLiteral("FORZADO | forzada"));
}

// The limit counts units of 1024 bytes and is held against the size before the new line is added.
// At 1024 a log of 1048576 bytes stays and one of 1048577 goes; at 2, 2049 bytes already exceed
// 2048. Zero and negative limits switch rotation off.
TEST_F(TextWriterTest, RotatesAboveTheSizeLimit)
{
    struct Case
    {
        const char *name;
        qint64 size;
        qint32 maxSize;
        bool rotated;
    } cases[] = {
        {"exactly 1024 KB stays", 1048576, 1024, false},
        {"one byte more rotates", 1048577, 1024, true},
        {"small limit", 2049, 2, true},
        {"limit 0 never rotates", 1048577, 0, false},
        {"negative limit never rotates", 1048577, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = logOfSize(c.size);
        const QByteArray olderBackup = logOfSize(100);
        writeAll(writerFile(), before);
        // An older backup is there in each case: rotation must replace it with the whole old log,
        // and without rotation it must stay untouched.
        writeAll(writerFile(QStringLiteral("w.bak")), olderBackup);
        auto w = writer();
        w->PropText()->setMaxSize(c.maxSize);
        EXPECT_TRUE(w->Write(ltAudit, QStringLiteral("siguiente")));
        const QByteArray log = readAll(writerFile());
        if (c.rotated) {
            EXPECT_EQ(readAll(writerFile(QStringLiteral("w.bak"))), before);
            EXPECT_EQ(lines(writerFile()).size(), 6);
            EXPECT_TRUE(log.startsWith(kStamp.toLatin1()));
        } else {
            EXPECT_EQ(readAll(writerFile(QStringLiteral("w.bak"))), olderBackup);
            // A log that goes on gets no second header: it grows by exactly the one line.
            EXPECT_EQ(log.size(), c.size + (kStamp + QStringLiteral(" | 321 | T_AUDI | siguiente\r\n")).size());
            EXPECT_TRUE(log.startsWith(before));
        }
    }
}

TEST_F(TextWriterTest, FailedRotationKeepsBothFilesAndStillAppends)
{
    const QByteArray before = logOfSize(3000);
    writeAll(writerFile(), before);
    // A backup that cannot be deleted: a folder with something in it.
    writeAll(writerFile(QStringLiteral("w.bak/keep")), "k");
    auto w = writer();
    // 3000 bytes are over the bound of 2048, so rotation is due; when it fails, the line must
    // still go to the oversized log.
    w->PropText()->setMaxSize(2);
    EXPECT_TRUE(w->Write(ltAudit, QStringLiteral("igual")));
    EXPECT_TRUE(QFileInfo(writerFile(QStringLiteral("w.bak"))).isDir());
    const QByteArray log = readAll(writerFile());
    EXPECT_TRUE(log.startsWith(before));
    EXPECT_TRUE(log.endsWith("| 321 | T_AUDI | igual\r\n"));
}

// Level 0 shuts out all but forced lines, so the calls that should succeed use ltForced or
// WriteForced. Write with a message alone makes an audit line and returns false here. An exception
// is appended to the message with its class name and text; a standard one is named in full, as
// std::runtime_error.
TEST_F(LogFixture, WriteVariants)
{
    writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=0\r\n");
    struct Case
    {
        const char *name;
        std::function<bool()> call;
        bool result;
        QString message;
    } cases[] = {
        {"our exception", [] { return ManagedLog::Write(ltForced, QStringLiteral("Convirtiendo"),
                                                        EConvertError(QStringLiteral("'x' no es un número"))); },
         true, QStringLiteral("Convirtiendo(Excepción: EConvertError - 'x' no es un número)")},
        {"standard exception", [] { return ManagedLog::Write(ltForced, QStringLiteral("Leyendo"),
                                                             std::runtime_error("sin datos")); },
         true, QStringLiteral("Leyendo(Excepción: std::runtime_error - sin datos)")},
        {"forced at level 0", [] { return ManagedLog::WriteForced(QStringLiteral("siempre")); }, true,
         QStringLiteral("siempre")},
        {"result true", [] { return ManagedLog::WriteResult(ltForced, QStringLiteral("Conectar"), true); }, true,
         QStringLiteral("Conectar     --> Result = True")},
        {"result false", [] { return ManagedLog::WriteResult(ltForced, QStringLiteral("Conectar"), false); }, true,
         QStringLiteral("Conectar     --> Result = False")},
        {"audit at level 0", [] { return ManagedLog::Write(QStringLiteral("no")); }, false, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        // The cases share one log, so the newest line is the case's own; a dropped line leaves
        // nothing to compare.
        if (c.result) {
            EXPECT_EQ(messageOf(lines(logFile()).last()), c.message) << c.name;
        }
    }
}

TEST_F(LogFixture, WriteFmtFillsTheFormat)
{
    TLogFile log;
    log.setPath(dir.path() + QStringLiteral("/fmt"));
    EXPECT_EQ(log.Path(), dir.path() + QStringLiteral("/fmt/"));
    // The minus pads ab on the right to six places, and %x gives capitals, FF for 255, unlike
    // printf. A missing argument or one of the wrong type makes WriteFmt return false instead of
    // throwing.
    EXPECT_TRUE(log.WriteFmt(ltAudit, QStringLiteral("%-6s|%5d|%x|%.2f|100%%"),
                             {QStringLiteral("ab"), 42, 255, 1.5}));
    EXPECT_EQ(messageOf(lines(log.Path() + log.FileName()).last()), QStringLiteral("ab    |   42|FF|1.50|100%"));
    EXPECT_FALSE(log.WriteFmt(ltAudit, QStringLiteral("%s %s"), {QStringLiteral("uno")}));
    EXPECT_FALSE(log.WriteFmt(ltAudit, QStringLiteral("%d"), {QStringLiteral("texto")}));
}

// A full path is used as it is, with its folders made on the way; a bare name lands in the logs
// folder, and an empty one means the usual log.
TEST_F(LogFixture, WriteInOtherFile)
{
    const QString other = dir.path() + QStringLiteral("/otra/carpeta/aparte.log");
    EXPECT_TRUE(ManagedLog::WriteInOtherFile(other, QStringLiteral("a ruta completa")));
    EXPECT_TRUE(ManagedLog::WriteInOtherFile(QStringLiteral("suelto.log"), QStringLiteral("a nombre solo")));
    // Must come before the call with an empty name, which creates this file.
    EXPECT_FALSE(QFileInfo::exists(logFile()));
    EXPECT_TRUE(ManagedLog::WriteInOtherFile(QString(), QStringLiteral("al archivo de siempre")));
    EXPECT_EQ(messageOf(lines(other).last()), QStringLiteral("a ruta completa"));
    EXPECT_EQ(messageOf(lines(logsDir() + QStringLiteral("suelto.log")).last()), QStringLiteral("a nombre solo"));
    EXPECT_EQ(messageOf(lines(logFile()).last()), QStringLiteral("al archivo de siempre"));

    // A log file object goes back to its own file afterwards.
    TLogFile log;
    log.setPath(dir.path() + QStringLiteral("/propio/"));
    log.setFileName(QStringLiteral("propio.log"));
    EXPECT_TRUE(log.WriteInOtherFile(other, QStringLiteral("de paso")));
    EXPECT_TRUE(log.Write(QStringLiteral("de vuelta")));
    EXPECT_EQ(messageOf(lines(other).last()), QStringLiteral("de paso"));
    EXPECT_EQ(messageOf(lines(dir.path() + QStringLiteral("/propio/propio.log")).last()), QStringLiteral("de vuelta"));
}

TEST_F(LogFixture, ThreadLabels)
{
    auto labelOf = [](const QString &line) { return line.section(QStringLiteral(" | "), 1, 1); };
    setClock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    ASSERT_TRUE(ManagedLog::Write(QStringLiteral("uno")));
    setClock(QDateTime(QDate(2026, 3, 5), QTime(13, 0)));
    ASSERT_TRUE(ManagedLog::Write(QStringLiteral("dos")));

    setClock(QDateTime(QDate(2026, 3, 5), QTime(18, 0)));
    // Joined at once, so the order of the lines is fixed and the clock does not change under the
    // thread.
    std::thread([] { ManagedLog::Write(QStringLiteral("otro hilo")); }).join();

    TManagedLogFile::ClearThreadData();
    setClock(QDateTime(QDate(2026, 3, 5), QTime(6, 0)));
    ASSERT_TRUE(ManagedLog::Write(QStringLiteral("tres")));

    const QStringList got = lines(logFile()).mid(5);
    ASSERT_EQ(got.size(), 4);
    const QStringList labels = {labelOf(got[0]), labelOf(got[1]), labelOf(got[2]), labelOf(got[3])};
    EXPECT_EQ(labels, (QStringList{QStringLiteral("500000"), QStringLiteral("500000"), QStringLiteral("750000"),
                                   QStringLiteral("250000")}));
}

TEST_F(LogFixture, LineIsDroppedWhileAnotherWriterKeepsTheFile)
{
    ASSERT_TRUE(ManagedLog::Write(QStringLiteral("antes")));
    {
        // The lock is a file of its own beside the log, and holding it shuts other writers out.
        // Leaving the block releases it before the next write.
        platform::win::FileLock other(logFile() + QStringLiteral(".lock"));
        ASSERT_EQ(other.lock(0), platform::win::FileLock::Locked);
        EXPECT_FALSE(ManagedLog::Write(QStringLiteral("perdida")));
    }
    EXPECT_TRUE(ManagedLog::Write(QStringLiteral("después")));
    const QStringList got = lines(logFile());
    // Five header lines and two written ones: the line refused under the lock is dropped and not
    // kept for later.
    ASSERT_EQ(got.size(), 7);
    EXPECT_EQ(messageOf(got.at(5)), QStringLiteral("antes"));
    EXPECT_EQ(messageOf(got.at(6)), QStringLiteral("después"));
}

TEST_F(LogFixture, NoFolderNoLine)
{
    // Log.Ini falls back to the current folder when the maker's folder is missing.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // An ordinary file in the middle of the path makes creating the folders below it fail,
    // whatever the user's rights.
    writeAll(dir.file(QStringLiteral("blocked")), "a file where the folders would go");
    testsupport::ScopedEnv root("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("blocked/below")).toLocal8Bit());
    // Makes the paths be worked out anew, since cached ones would hide the changed variable.
    TQvPaths::ResetCache();
    EXPECT_FALSE(ManagedLog::WriteForced(QStringLiteral("perdida")));
    // Put back before the temporary folder goes; the current folder belongs to the whole process.
    QDir::setCurrent(oldCurrent);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("blocked/below"))));
}

// A clerk may plant a link at the log's name in the shared folder: the log is
// never written through it, the link stays, and the program says so once.
TEST_F(LogFixture, ALinkAtTheLogsNameIsNeverWrittenThrough)
{
    const QString clerks = dir.file(QStringLiteral("del-empleado.txt"));
    const QString nothing = dir.file(QStringLiteral("nada.txt"));
    const struct
    {
        const char *name;
        QString target;
    } cases[] = {
        {"to a file", clerks},
        {"to nothing", nothing},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A log name of its own per row: the program tells of a name once.
        platform::win::ExeInfo::setProgramPath(dir.file(QStringLiteral("programa%1").arg(++row)));
        writeAll(clerks, "del empleado");
        // No line has been logged in this test yet, so the folder may be missing, and a link
        // cannot be made in a missing folder.
        ASSERT_TRUE(QDir().mkpath(logsDir()));
        ASSERT_TRUE(QFile::link(c.target, logFile()));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ManagedLog::Write(QStringLiteral("primera")));
        EXPECT_FALSE(ManagedLog::WriteForced(QStringLiteral("segunda")));
        const std::string told = testing::internal::GetCapturedStderr();

        EXPECT_EQ(readAll(clerks), QByteArray("del empleado"));
        // Opening the dangling link for writing would have created its target.
        EXPECT_FALSE(QFileInfo::exists(nothing));
        EXPECT_EQ(QFileInfo(logFile()).symLinkTarget(), c.target);
        // The link must not be moved aside as a backup either.
        EXPECT_FALSE(QFileInfo::exists(logsDir() + QStringLiteral("programa%1.bak").arg(row)));
        const QString text = QString::fromLocal8Bit(told);
        // Two refused writes give one notice, on standard error because the log itself cannot take
        // it.
        EXPECT_EQ(text.count(QStringLiteral("enlace simbólico")), 1) << told;
        EXPECT_TRUE(text.contains(logFile())) << told;
    }
}

// A hard link at the usual log's name: the other file keeps its bytes, and the
// log lets that name go and begins anew rather than stop for good.
TEST_F(LogFixture, AHardLinkAtTheLogsNameIsLetGoAndANewLogBegun)
{
    const QString clerks = dir.file(QStringLiteral("del-empleado.txt"));
    platform::win::ExeInfo::setProgramPath(dir.file(QStringLiteral("enlazado")));
    writeAll(clerks, "del empleado");
    ASSERT_TRUE(QDir().mkpath(logsDir()));
    // Both names now stand for one file, and unlike a symbolic link neither points at the other.
    // Writing in place would change the clerk's file too, so the log has to give up the name and
    // create a new file.
    ASSERT_EQ(::link(QFile::encodeName(clerks).constData(), QFile::encodeName(logFile()).constData()), 0);

    EXPECT_TRUE(ManagedLog::WriteForced(QStringLiteral("primera")));
    EXPECT_TRUE(ManagedLog::WriteForced(QStringLiteral("segunda")));

    EXPECT_EQ(readAll(clerks), QByteArray("del empleado"));
    const QStringList written = lines(logFile());
    ASSERT_GE(written.size(), 3);
    // The notice goes into the new log once; the second write finds an ordinary file and has
    // nothing more to report.
    EXPECT_EQ(written.filter(QStringLiteral("enlace duro")).size(), 1) << qPrintable(written.join(u'\n'));
    EXPECT_EQ(messageOf(written.last()), QStringLiteral("segunda"));
}
