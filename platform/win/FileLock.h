#pragma once
// An exclusive lock named by a file, held between threads and between
// processes (the file is opened for each holder, so two threads of one
// process exclude each other too). The lock goes with its holder: a process
// that dies releases it. The file itself stays.
//
// The file is never reached through a symbolic link, and only a plain file
// serves: a link or anything else planted under its name (in a folder other
// users can write) makes the lock Unavailable, so nothing is created or
// opened where the link points.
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
    // created (no folder, no rights), or its name is taken by a symbolic link
    // or by something other than a plain file.
    Result lock(int timeoutMs);
    // Why the last lock() was Unavailable, for a message; empty otherwise.
    QString errorString() const { return m_error; }
    void unlock();
    bool isLocked() const { return m_locked; }

private:
    QString m_fileName;
    int m_fd = -1;
    bool m_locked = false;
    QString m_error;
};

} // namespace platform::win
