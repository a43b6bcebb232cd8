#pragma once
// Writes a whole file so that it is either there complete or not at all:
// the bytes go to a temporary file beside it without buffering, every write
// is checked, the file is flushed to the disk and its size checked, and only
// then is it renamed into place. A full disk, a quota or a crash leave no
// empty or cut file under the final name. The temporary file is removed on
// every failure. Replacing through a symbolic link replaces the file it
// points to (ReplaceFile refuses a link instead), a replaced file keeps its
// permissions, and a file the user may not write is not replaced.
#include <QByteArray>
#include <QString>

#include <functional>

namespace platform::text {

class DurableFile
{
public:
    enum Mode {
        Replace,   // an existing file of that name is replaced in one step
        NoReplace, // an existing file of that name is left alone and the write fails
        // Replace, in a folder other users can write: only a plain file under
        // the name is replaced; a symbolic link or anything else there is left
        // alone and the write fails, so nothing is written where a link points.
        ReplaceFile
    };
    enum Access {
        UsualAccess, // a replaced file's permissions, or the usual ones for a new file
        OwnerOnly    // readable and writable by its owner only, before a byte is written
    };

    // True when the whole file is in place; otherwise *error says why.
    static bool write(const QString &fileName, const QByteArray &data, Mode mode, QString *error = nullptr,
                      Access access = UsualAccess);
    // The same; onCreate is called with the temporary file open (its
    // descriptor) as soon as it is created, before a byte is written: false,
    // with its own *error, drops the write. What it did to the open file (a
    // lock taken on it) stays with the file put in place; when the write then
    // fails it is the caller's to undo.
    static bool write(const QString &fileName, const QByteArray &data, Mode mode, QString *error, Access access,
                      const std::function<bool(int fd, QString *error)> &onCreate);
};

} // namespace platform::text
