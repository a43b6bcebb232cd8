#pragma once
// A small file system of a test's own, to see what a writer does when the
// disk fills up. The running test starts itself again in a child process, in
// a private mount namespace (unshare) where a tmpfs of a few pages is mounted
// on a fresh folder; the test's body runs there:
//
//     testsupport::SmallFileSystem fs;
//     if (!fs.entered())
//         return; // this process ran the child and took its outcome
//     ... write the old files under fs.folder(), fs.fill(), try the write ...
//
// Where the machine allows no private mount namespace, the test is skipped.
#include "TempDir.h"

#include <QString>

#include <memory>

namespace testsupport {

class SmallFileSystem
{
public:
    SmallFileSystem();
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // True in the child, where the test goes on on the small file system.
    // In the test's own process: runs the child, fails or skips the test as
    // the child did, and answers false.
    bool entered();

    // The folder the small file system is mounted on (in the child).
    QString folder() const { return m_folder; }
    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Takes all the room but `room` bytes (rounded to the file system's pages).
    void fill(qint64 room = 0);
    // Gives back what fill() took.
    void release();

private:
    void runChild();

    QString m_folder;
    std::unique_ptr<TempDir> m_mountPoint;
};

} // namespace testsupport
