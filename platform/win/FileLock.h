#pragma once
// An exclusive lock named by a file, held between threads and between
// processes (the file is opened for each holder, so two threads of one
// process exclude each other too). The lock goes with its holder: a process
// that dies releases it. The file itself stays.
#include <QString>

#include <memory>

namespace platform::win {

class FileLock
{
public:
    explicit FileLock(const QString &fileName);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    enum Result { Locked, TimedOut, Unavailable };
    // Waits up to timeoutMs. Unavailable: the lock file cannot be opened or
    // created (no folder, no rights).
    Result lock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_locked; }

private:
    QString m_fileName;
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace platform::win
