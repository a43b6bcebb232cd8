/*
 * Reruns the current GoogleTest test in a child process on a 256 KiB tmpfs and carries the child's
 * outcome back to the parent. An environment variable tells the two apart: entered() finds it
 * empty in the parent and calls runChild(), while in the child it holds the mount point, from
 * which the folder is made. fill() and release() work beside that folder, so they need entered()
 * to have answered true.
 */
#include "SmallFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char kMountVariable[] = "GENCOT_SMALL_FS";

bool namespacesAllowed()
{
    // Static, so the probe process runs once however many tests ask.
    static const bool allowed =
        QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) == 0;
    return allowed;
}

// The filler sits beside the test's folder, so the test sees only its own files there.
QByteArray fillerName(const QString &folder)
{
    // For <mount>/datos this resolves to <mount>/relleno, on the same tmpfs, so the filler uses up
    // the test's room.
    return QFile::encodeName(folder + QStringLiteral("/../relleno"));
}

} // namespace

SmallFileSystem::SmallFileSystem() = default;

SmallFileSystem::~SmallFileSystem() = default;

bool SmallFileSystem::entered()
{
    const QString mountPoint = qEnvironmentVariable(kMountVariable);
    if (mountPoint.isEmpty()) {
        runChild();
        return false;
    }
    m_folder = mountPoint + QStringLiteral("/datos");
    if (!QDir().mkpath(m_folder)) {
        ADD_FAILURE() << "cannot make " << m_folder.toStdString();
        return false;
    }
    return true;
}

void SmallFileSystem::runChild()
{
    if (!namespacesAllowed())
        GTEST_SKIP() << "this machine allows no private mount namespace (unshare -rm)";
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_mountPoint = std::make_unique<TempDir>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kMountVariable), m_mountPoint->path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // exec replaces the shell with the test program, so the exit code read below is the program's
    // own. The second "sh" fills $0, leaving "$@" to the program and its arguments.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$%1\" && exec \"$@\"")
                     .arg(QString::fromLatin1(kMountVariable)),
                 QStringLiteral("sh"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name())),
                 QStringLiteral("--gtest_color=no")});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        ADD_FAILURE() << "the test on a small file system did not end";
        return;
    }
    const QString out = QString::fromLocal8Bit(child.readAll());
    // Exit code 0 is not enough: a filter that matches no test also ends with 0, so the summary
    // must count one passed test.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && out.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        return;
    if (child.exitCode() == 0 && out.contains(QStringLiteral("[  SKIPPED ] 1 test")))
        GTEST_SKIP() << out.toStdString();
    ADD_FAILURE() << "on a small file system:\n" << out.toStdString();
}

void SmallFileSystem::fill(qint64 room)
{
    const int fd = ::open(fillerName(m_folder).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << "cannot create the filler";
    static const char zeros[65536] = {};
    // A short write goes round again, so the last partial piece is used up too.
    for (;;) {
        const ssize_t n = ::write(fd, zeros, sizeof zeros);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    struct stat st;
    if (room > 0 && ::fstat(fd, &st) == 0) {
        // Rounds up to whole pages: with 4096-byte pages, a room of 5000 frees 8192. A filler no
        // larger than that is cut to nothing.
        const off_t freed = off_t((room + page - 1) / page * page);
        EXPECT_EQ(::ftruncate(fd, st.st_size > freed ? st.st_size - freed : 0), 0);
    }
    ::close(fd);
}

void SmallFileSystem::release()
{
    ::unlink(fillerName(m_folder).constData());
}

} // namespace testsupport
