// The lock file is a plain file of its own: never reached through a link.
#include "platform/win/FileLock.h"

#include "support/TempDir.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

using platform::win::FileLock;

TEST(FileLock, ExcludesASecondHolderAndCreatesItsFile)
{
    testsupport::TempDir dir;
    const QString name = dir.file(QStringLiteral("turno.lock"));
    FileLock first(name);
    FileLock second(name);
    ASSERT_EQ(first.lock(0), FileLock::Locked);
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_EQ(second.lock(0), FileLock::TimedOut);
    first.unlock();
    EXPECT_EQ(second.lock(0), FileLock::Locked);
    EXPECT_TRUE(second.errorString().isEmpty());
}

// Whatever was planted under the lock's name, nothing is created, opened or
// written where it points, and the reason is given.
TEST(FileLock, ALinkOrAnythingButAFileUnderItsNameIsUnavailable)
{
    testsupport::TempDir dir;
    const QString existing = dir.file(QStringLiteral("ajeno.txt"));
    testsupport::writeAll(existing, "no tocar");
    const QString missing = dir.file(QStringLiteral("creado-por-el-enlace"));
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> plant;
        const char *reason;
    } cases[] = {
        {"link to a file", [&](const QString &n) { return QFile::link(existing, n); }, "enlace simbólico"},
        {"link to nowhere", [&](const QString &n) { return QFile::link(missing, n); }, "enlace simbólico"},
        {"link to a folder", [&](const QString &n) { return QFile::link(dir.path(), n); }, "enlace simbólico"},
        {"fifo", [](const QString &n) { return ::mkfifo(QFile::encodeName(n).constData(), 0600) == 0; },
         "no es un archivo común"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dir.file(QString::fromLatin1(c.name).replace(u' ', u'-') + QStringLiteral(".lock"));
        ASSERT_TRUE(c.plant(name));
        FileLock lock(name);
        EXPECT_EQ(lock.lock(0), FileLock::Unavailable);
        EXPECT_FALSE(lock.isLocked());
        EXPECT_TRUE(lock.errorString().contains(QString::fromUtf8(c.reason))) << lock.errorString().toStdString();
        EXPECT_TRUE(lock.errorString().contains(name)) << lock.errorString().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(testsupport::readAll(existing), QByteArray("no tocar"));
}

// A lock taken on a file written under a temporary name goes with the file to
// its own name: others see it held there; once the name is removed or names
// another file, its holder is told.
TEST(FileLock, AnAdoptedLockFollowsItsFileAndKnowsWhenItsNameIsLost)
{
    testsupport::TempDir dir;
    const QString temporary = dir.file(QStringLiteral(".registro.tmp"));
    const QString name = dir.file(QStringLiteral("registro.json"));
    QFile file(temporary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    FileLock live(temporary);
    ASSERT_TRUE(live.adopt(file.handle(), name));
    file.close(); // the lock keeps its own descriptor
    EXPECT_FALSE(live.holdsName());
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(name).constData()), 0);
    EXPECT_TRUE(live.holdsName());
    EXPECT_TRUE(FileLock::isHeld(name));
    // Looking does not take it: a second look sees it held too, and no other holder gets it.
    EXPECT_TRUE(FileLock::isHeld(name));
    FileLock other(name);
    EXPECT_EQ(other.lock(0), FileLock::TimedOut);
    other.unlock();

    const QString moved = dir.file(QStringLiteral("movido.json"));
    ASSERT_TRUE(QFile::rename(name, moved));
    ASSERT_TRUE(QFile::copy(moved, name)); // another file under the name
    EXPECT_FALSE(live.holdsName());
    EXPECT_FALSE(FileLock::isHeld(name));
    EXPECT_TRUE(FileLock::isHeld(moved));
    QFile::remove(name);
    EXPECT_FALSE(live.holdsName());

    // Nothing, a link (even to the held file) or a folder under a name is held by nobody.
    ASSERT_TRUE(QFile::link(moved, dir.file(QStringLiteral("enlace.json"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
    for (const char *n : {"nada.json", "enlace.json", "carpeta"})
        EXPECT_FALSE(FileLock::isHeld(dir.file(QString::fromLatin1(n)))) << n;
    live.unlock();
    EXPECT_FALSE(FileLock::isHeld(moved));
}
