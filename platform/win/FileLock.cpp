/*
 * Implements an exclusive lock with flock on an open descriptor, which belongs to the open file
 * and not to the process. The descriptor comes either from lock(), which opens the file by name,
 * or from adopt(), which duplicates one already open; unlock() and the destructor give it back. A
 * descriptor can stay open without the lock, so m_locked tells the two states apart.
 */
#include "FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::win {

FileLock::FileLock(const QString &fileName) : m_fileName(fileName) {}

FileLock::~FileLock()
{
    unlock();
}

FileLock::Result FileLock::lock(int timeoutMs)
{
    m_error.clear();
    if (m_locked)
        return Locked;
    // After a timeout the descriptor stays open, so the next call goes straight to the locking.
    if (m_fd < 0) {
        const QByteArray path = QFile::encodeName(m_fileName);
        // O_NONBLOCK: a fifo planted under the name must not hold the open.
        do {
            m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            // Saved first, as building the message could change errno. ELOOP is what O_NOFOLLOW
            // gives for a link.
            const int code = errno;
            m_error = code == ELOOP ? QStringLiteral("%1 es un enlace simbólico").arg(m_fileName)
                                    : QStringLiteral("No se pudo abrir %1: %2")
                                          .arg(m_fileName, QString::fromLocal8Bit(std::strerror(code)));
            return Unavailable;
        }
        struct stat st;
        // Checks the file actually opened, not the name, which may have changed meanwhile.
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            m_error = QStringLiteral("%1 no es un archivo común").arg(m_fileName);
            return Unavailable;
        }
    }
    // The deadline is looked at after an attempt, so a timeout of 0 still tries once. Pauses
    // double from 50 microseconds (100, 200, 400...) up to 2000.
    const QDeadlineTimer deadline(timeoutMs);
    int pauseUs = 50;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return Locked;
        }
        const int code = errno;
        if (code != EWOULDBLOCK && code != EINTR) {
            m_error = QStringLiteral("No se pudo bloquear %1: %2").arg(m_fileName, QString::fromLocal8Bit(std::strerror(code)));
            return Unavailable;
        }
        if (deadline.hasExpired())
            return TimedOut;
        QThread::usleep(pauseUs);
        pauseUs = qMin(pauseUs * 2, 2000);
    }
}

bool FileLock::adopt(int fd, const QString &fileName)
{
    // Whatever this object held before is released first, even if the adoption then fails.
    unlock();
    m_error.clear();
    m_fileName = fileName;
    // The duplicate shares the caller's open file, and so one lock with it.
    m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = QStringLiteral("No se pudo bloquear %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Other workstations look at a record with a brief shared lock: that
    // look must not make the sending that owns it fail.
    int r;
    // Up to 101 attempts with 20 ms between them, about two seconds; any error but a busy lock
    // ends it at once.
    for (int intento = 0;; ++intento) {
        do {
            r = ::flock(m_fd, LOCK_EX | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        if (r == 0 || errno != EWOULDBLOCK || intento >= 100)
            break;
        ::usleep(20000);
    }
    if (r != 0) {
        m_error = QStringLiteral("No se pudo bloquear %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_locked = true;
    return true;
}

bool FileLock::holdsName() const
{
    if (!m_locked || m_fd < 0)
        return false;
    struct stat held, named;
    // lstat does not follow a link, so one put under the name fails the plain-file test below.
    if (::fstat(m_fd, &held) != 0 || ::lstat(QFile::encodeName(m_fileName).constData(), &named) != 0)
        return false;
    return S_ISREG(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool FileLock::isHeld(const QString &fileName)
{
    int fd;
    do {
        // Without O_CREAT, asking about a missing file does not create it.
        fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    bool held = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Shared: two workstations looking at once never see each other as the holder.
        int r;
        do {
            r = ::flock(fd, LOCK_SH | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        held = r != 0 && errno == EWOULDBLOCK;
    }
    ::close(fd); // drops the shared lock, if taken
    return held;
}

void FileLock::unlock()
{
    // The explicit LOCK_UN matters after adopt(): closing alone would leave the lock in place
    // while the caller's descriptor is open.
    if (m_fd >= 0) {
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_locked = false;
}

} // namespace platform::win
