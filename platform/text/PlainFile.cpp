/*
 * Reads, appends to, removes and renames a file only when the name itself stands for a regular
 * file, and reports each refusal through fail() in words for the user. Reading and appending open
 * the name first, refusing a link in the open itself, and then test the open descriptor, so the
 * file tested is the file used. remove() and rename() work on names and ask kind() before they
 * act. No state is kept between calls.
 */
#include "PlainFile.h"

#include <QFile>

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
    if (error)
        *error = text;
    return false;
}

QString kindText(const QString &fileName, PlainFile::Kind kind)
{
    return kind == PlainFile::Link ? QStringLiteral("%1 es un enlace simbólico").arg(fileName)
                                   : QStringLiteral("%1 no es un archivo común").arg(fileName);
}

} // namespace

PlainFile::Kind PlainFile::kind(const QString &fileName)
{
    struct stat st;
    // ENOTDIR means a part of the path is no folder, so nothing can be under the name. Other
    // failures, such as a folder that may not be searched, count as Other, so that callers refuse
    // and do not take the name for free.
    if (::lstat(QFile::encodeName(fileName).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Missing : Other;
    if (S_ISLNK(st.st_mode))
        return Link;
    return S_ISREG(st.st_mode) ? Plain : Other;
}

bool PlainFile::hasOtherNames(const QString &fileName)
{
    struct stat st;
    return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

bool PlainFile::read(const QString &fileName, qint64 maxSize, QByteArray *data, QString *error)
{
    return readPlain(fileName, maxSize, true, data, error);
}

bool PlainFile::readHead(const QString &fileName, qint64 size, QByteArray *data, QString *error)
{
    return readPlain(fileName, size, false, data, error);
}

// With whole set, a file above maxSize is refused; without it, the result is cut at maxSize. *data
// is assigned only on success.
bool PlainFile::readPlain(const QString &fileName, qint64 maxSize, bool whole, QByteArray *data, QString *error)
{
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    // O_NONBLOCK: a fifo planted under the name must not hold the open.
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP)
            return fail(error, kindText(fileName, Link));
        return fail(error, QStringLiteral("No se pudo abrir %1: %2").arg(fileName, errnoText(code)));
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(error, QStringLiteral("No se pudo leer %1: %2").arg(fileName, errnoText(errno)));
    if (!S_ISREG(st.st_mode))
        return fail(error, kindText(fileName, Other));
    if (whole && qint64(st.st_size) > maxSize)
        return fail(error, QStringLiteral("%1 tiene %2 bytes, más de los %3 admitidos")
                               .arg(fileName)
                               .arg(qint64(st.st_size))
                               .arg(maxSize));
    QByteArray bytes;
    bytes.resize(qsizetype(qMin<qint64>(qint64(st.st_size), maxSize)));
    qint64 got = 0;
    for (;;) {
        // With whole set, maxSize 100 and a file of 100 bytes, the buffer is full at 100 and grows
        // to 101. The next read returns 0 and ends the loop or, had the file grown, one byte, and
        // the size test after the loop refuses it. A reported size of 0 starts with an empty
        // buffer, which grows here before the first read.
        if (got == bytes.size()) {
            if (!whole && got >= maxSize)
                break;
            // It may have grown since: one byte more says so.
            if (got >= maxSize + 1)
                break;
            bytes.resize(qsizetype(qMin<qint64>(whole ? maxSize + 1 : maxSize, got + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(error, QStringLiteral("No se pudo leer %1: %2").arg(fileName, errnoText(errno)));
        }
        if (n == 0)
            break;
        got += n;
    }
    if (whole && got > maxSize)
        return fail(error, QStringLiteral("%1 tiene más de los %2 bytes admitidos").arg(fileName).arg(maxSize));
    bytes.truncate(qsizetype(got));
    if (data)
        *data = bytes;
    return true;
}

bool PlainFile::remove(const QString &fileName, QString *error)
{
    const Kind k = kind(fileName);
    if (k == Missing)
        return true;
    if (k != Plain)
        return fail(error, kindText(fileName, k) + QStringLiteral("; no se borra"));
    // A link swapped in after the check is what unlink removes: its target is never touched.
    if (::unlink(QFile::encodeName(fileName).constData()) == 0 || errno == ENOENT)
        return true;
    return fail(error, QStringLiteral("No se pudo borrar %1: %2").arg(fileName, errnoText(errno)));
}

bool PlainFile::rename(const QString &fileName, const QString &newName, QString *error)
{
    const Kind k = kind(fileName);
    if (k != Plain)
        return fail(error, k == Missing ? QStringLiteral("%1 no existe").arg(fileName)
                                        : kindText(fileName, k) + QStringLiteral("; no se mueve"));
    const QByteArray from = QFile::encodeName(fileName);
    const QByteArray to = QFile::encodeName(newName);
    int code = 0;
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    code = errno;
    // These three codes mean the kernel or the file system lacks the call or its flag, and link()
    // below is tried instead. Any other, such as EEXIST for a name taken, is the final answer.
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP)
        return fail(error, QStringLiteral("No se pudo mover %1 a %2: %3").arg(fileName, newName, errnoText(code)));
#endif
    // A second name for the file, then the old one dropped: link() never replaces.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    code = errno;
    return fail(error, QStringLiteral("No se pudo mover %1 a %2: %3").arg(fileName, newName, errnoText(code)));
}

bool PlainFile::append(const QString &fileName, const QByteArray &data, QString *error)
{
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    do {
        // O_APPEND puts each write at the end as it is at that moment, even with another writer on
        // the file. The umask narrows 0666 when the file is created.
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP)
            return fail(error, kindText(fileName, Link));
        // Opening a fifo for writing without blocking fails with ENXIO when nobody reads it. One
        // that has a reader opens, and the fstat() test below turns it away.
        if (code == ENXIO)
            return fail(error, kindText(fileName, Other));
        return fail(error, QStringLiteral("No se pudo abrir %1: %2").arg(fileName, errnoText(code)));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, kindText(fileName, Other));
    }
    // Counted on the open descriptor, not by name with hasOtherNames(), so the answer is about the
    // file that will be written.
    if (st.st_nlink > 1) {
        ::close(fd);
        return fail(error, QStringLiteral("%1 es un enlace duro a otro archivo").arg(fileName));
    }
    qsizetype done = 0;
    // write() may take fewer bytes than asked, so done moves on by what it took. Empty data skips
    // the loop, and the file is still created.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because close() may change errno.
            const int code = errno;
            ::close(fd);
            return fail(error, QStringLiteral("No se pudo escribir %1: %2").arg(fileName, errnoText(code)));
        }
        done += n;
    }
    // Some file systems report a failed write only at close. EINTR is let pass and not retried: on
    // Linux the descriptor is gone by then.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(error, QStringLiteral("No se pudo escribir %1: %2").arg(fileName, errnoText(errno)));
    return true;
}

} // namespace platform::text
