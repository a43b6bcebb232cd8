#include "FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::win {

FileLock::FileLock(const QString &fileName) : m_fileName(fileName) {}

FileLock::~FileLock()
{
    unlock();
}

FileLock::Result FileLock::lock(int timeoutMs)
{
    if (m_locked)
        return Locked;
    if (m_fd < 0) {
        const QByteArray path = QFile::encodeName(m_fileName);
        do {
            m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return Unavailable;
    }
    const QDeadlineTimer deadline(timeoutMs);
    int pauseUs = 50;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return Locked;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Unavailable;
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
