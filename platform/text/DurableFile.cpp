/*
 * Replaces or creates a file so that its name leads to the finished content, not a half-written
 * one. The data go to a hidden temporary file beside the target, are flushed and checked for size,
 * and only then take the name. NoReplace refuses a taken name, Replace follows a link to its file,
 * and ReplaceFile refuses links and anything but a regular file. Once the temporary file exists, a
 * failure before it gets its name removes it.
 */
#include "DurableFile.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::text {

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool fail(QString *error, const QString &text)
{
    // The caller may pass no error string. The constant false lets a failing step report and
    // return in one statement.
    if (error)
        *error = text;
    return false;
}

// Moves the finished file to its name unless that name is taken.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These codes mean the kernel or file system lacks the flag, so the link way is tried. Others,
    // such as EEXIST, are final; link also fails with EEXIST on a taken name, so neither way
    // overwrites.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    // A second name for the file, then the temporary one dropped.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    return errno;
}

// The file's own fsync does not cover its folder entry, so the new name needs this one. The result
// is ignored because the file is already in place.
void syncFolder(const QByteArray &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool DurableFile::write(const QString &fileName, const QByteArray &data, Mode mode, QString *error, Access access)
{
    // An empty function means no hook runs on the new file.
    return write(fileName, data, mode, error, access, {});
}

bool DurableFile::write(const QString &fileName, const QByteArray &data, Mode mode, QString *error, Access access,
                        const std::function<bool(int fd, QString *error)> &onCreate)
{
    // Shared by all calls in the process; with the process number it keeps the temporary names of
    // parallel writes apart.
    static QAtomicInteger<quint32> counter;
    QFileInfo info(fileName);
    // Through a link the file it points to is replaced; the link stays.
    if (mode == Replace && info.isSymLink()) {
        // Empty for a link whose target is missing; the link's stated target is then used, and the
        // file is created there.
        const QString target = info.canonicalFilePath();
        info = QFileInfo(target.isEmpty() ? info.symLinkTarget() : target);
    }
    // Process 412 writing notas.txt first uses .notas.txt.412-1.tmp. It must be in the target's
    // folder, since rename cannot cross file systems.
    const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName()
                              + QStringLiteral(".%1-%2.tmp").arg(QCoreApplication::applicationPid()).arg(++counter);
    const QByteArray tmp = QFile::encodeName(temporary);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());

    // Spares the work when the name is plainly taken. The binding check is renameNoReplace at the
    // end, as the name can be taken meanwhile.
    if (mode == NoReplace && QFileInfo::exists(fileName))
        return fail(error, QStringLiteral("%1 ya existe").arg(fileName));
    if (mode == ReplaceFile) {
        // A link swapped in after this check is replaced itself by the rename below, never followed.
        struct stat st;
        if (::lstat(target.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                return fail(error, QStringLiteral("%1 es un enlace simbólico; no se escribe a través de él").arg(fileName));
            if (!S_ISREG(st.st_mode))
                return fail(error, QStringLiteral("%1 no es un archivo común").arg(fileName));
        } else if (errno != ENOENT) {
            return fail(error, QStringLiteral("No se puede escribir %1: %2").arg(fileName, errnoText(errno)));
        }
    }
    // A file its user may not write is not replaced behind its back, though the folder would allow it.
    if (mode != NoReplace && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
        // Kept at once, before building the text can change errno. ENOENT just means a new file.
        const int code = errno;
        if (code != ENOENT)
            return fail(error, QStringLiteral("No se puede escribir %1: %2").arg(fileName, errnoText(code)));
    }

    int fd;
    do {
        // O_EXCL makes an existing entry of this name an error instead of opening it. The umask
        // narrows 0666.
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, access == OwnerOnly ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(error, QStringLiteral("No se pudo crear %1: %2").arg(temporary, errnoText(errno)));

    // Takes the error code by value because close and unlink may change errno.
    auto abandon = [&](const QString &what, int code) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmp.constData());
        return fail(error, QStringLiteral("%1 %2: %3").arg(what, fileName, errnoText(code)));
    };
    // The hook gets the descriptor while the file is empty and must leave it open. Bytes it wrote
    // would add to the size and fail the check below; it fills error itself.
    if (onCreate && !onCreate(fd, error)) {
        ::close(fd);
        ::unlink(tmp.constData());
        return false;
    }

    if (access == OwnerOnly) {
        if (::fchmod(fd, 0600) != 0)
            return abandon(QStringLiteral("No se pudo restringir el acceso a"), errno);
    } else if (mode != NoReplace) {
        // A target of mode 0640 stays 0640 even if the umask gave the new file 0644. With no old
        // target, the umask's mode stands.
        struct stat old;
        // Best effort, as a file system without permissions still takes the file.
        if ((mode == ReplaceFile ? ::lstat(target.constData(), &old) : ::stat(target.constData(), &old)) == 0)
            (void)::fchmod(fd, old.st_mode & 07777);
    }

    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(QStringLiteral("No se pudo escribir"), errno);
        }
        // No progress is treated as a full disk; going on could loop forever.
        if (n == 0)
            return abandon(QStringLiteral("No se pudo escribir"), ENOSPC);
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("No se pudo asentar en el disco"), errno);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return abandon(QStringLiteral("No se pudo verificar"), errno);
    if (qint64(st.st_size) != qint64(data.size()))
        return abandon(QStringLiteral("Quedó incompleto"), EIO);
    const int closed = ::close(fd);
    // Cleared even when close failed, so that abandon does not close a number another thread may
    // have been given since.
    fd = -1;
    if (closed != 0)
        return abandon(QStringLiteral("No se pudo cerrar"), errno);

    if (mode == NoReplace) {
        const int code = renameNoReplace(tmp, target);
        if (code != 0) {
            ::unlink(tmp.constData());
            if (code == EEXIST)
                return fail(error, QStringLiteral("%1 ya existe").arg(fileName));
            return fail(error, QStringLiteral("No se pudo poner en su lugar %1: %2").arg(fileName, errnoText(code)));
        }
    } else if (::rename(tmp.constData(), target.constData()) != 0) {
        return abandon(QStringLiteral("No se pudo poner en su lugar"), errno);
    }
    // Comes after the rename, since it is the changed folder entry that has to reach the disk.
    syncFolder(target);
    return true;
}

} // namespace platform::text
