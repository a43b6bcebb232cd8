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
    QString fileName() const { return m_fileName; }

    // Holds the lock on the file open as fd (a duplicate of it is kept, so
    // the caller may close fd), to be known as fileName; false, with
    // errorString(), when another holder has it. For a file written under a
    // temporary name: locked from its creation, it is never seen unlocked
    // under its own name.
    bool adopt(int fd, const QString &fileName);
    // The file was given this name since (by a rename that moved the open file).
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // Whether the lock is held and its name still names the very file locked
    // (same device and inode): false once the file was removed or replaced.
    bool holdsName() const;

    // Whether some holder (another process, or another FileLock of this one)
    // has the lock of that file now. A missing name, a link or anything but a
    // plain file is held by nobody. Only looks: the lock is never taken.
    static bool isHeld(const QString &fileName);

private:
    QString m_fileName;
    int m_fd = -1;
    bool m_locked = false;
    QString m_error;
};

} // namespace platform::win
