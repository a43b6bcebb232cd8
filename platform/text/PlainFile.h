#pragma once
// A file of a folder that other users can write (the installation's shared
// folders): read or removed only as a plain file under its own name. A
// symbolic link found there is never followed, neither read through nor
// taken for the file it points to; the caller is told, so the user can be.
#include <QByteArray>
#include <QString>

namespace platform::text {

class PlainFile
{
public:
    enum Kind {
        Missing, // nothing under the name
        Plain,   // a plain file
        Link,    // a symbolic link, whatever it points to (or nothing)
        Other    // a folder, a fifo, a device, ...
    };
    // What is under the name itself (a link is not followed).
    static Kind kind(const QString &fileName);
    // True for a plain file that has other names too (a hard link): writing
    // it would change the file under every other name.
    static bool hasOtherNames(const QString &fileName);

    // The whole file, at most maxSize bytes; false, with *error, when it is
    // missing, a link, not a plain file, larger than maxSize or unreadable.
    static bool read(const QString &fileName, qint64 maxSize, QByteArray *data, QString *error = nullptr);
    // The first size bytes of a plain file (all of a shorter one), with the
    // same refusals but for its size.
    static bool readHead(const QString &fileName, qint64 size, QByteArray *data, QString *error = nullptr);

    // Removes a plain file; a name already free counts as removed. A link or
    // anything but a plain file is left in place: false, with *error.
    static bool remove(const QString &fileName, QString *error = nullptr);

    // Gives a plain file another name in its folder, never over a name taken
    // (by a file or a link); a link under the old name is not moved.
    static bool rename(const QString &fileName, const QString &newName, QString *error = nullptr);

    // Adds data at the end of a plain file, created when the name is free. A
    // link, a file with other names or anything but a plain file is never
    // written: false, with *error.
    static bool append(const QString &fileName, const QByteArray &data, QString *error = nullptr);

private:
    static bool readPlain(const QString &fileName, qint64 maxSize, bool whole, QByteArray *data, QString *error);
};

} // namespace platform::text
