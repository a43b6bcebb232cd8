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
    if (m_fd < 0) {
        const QByteArray path = QFile::encodeName(m_fileName);
        // O_NONBLOCK: a fifo planted under the name must not hold the open.
        do {
            m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            const int code = errno;
            m_error = code == ELOOP ? QStringLiteral("%1 es un enlace simbólico").arg(m_fileName)
                                    : QStringLiteral("No se pudo abrir %1: %2")
                                          .arg(m_fileName, QString::fromLocal8Bit(std::strerror(code)));
            return Unavailable;
        }
        struct stat st;
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            m_error = QStringLiteral("%1 no es un archivo común").arg(m_fileName);
            return Unavailable;
        }
    }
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

void FileLock::unlock()
{
    if (m_fd >= 0) {
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_locked = false;
}

} // namespace platform::win
