/*
 * Plants one state after another under a name in a temporary folder (file, nothing, symbolic or
 * hard link, folder, fifo) and checks what the plain-file calls and the durable write do with it.
 * The two larger tests are tables: a row's lambda sets up its state, then the loop runs the same
 * calls on it and derives the expected results from the row's kind or flag. A second file, written
 * anew for each row, is what the links point to; it is read back after the calls, so a write that
 * followed a link would show there.
 */
#include "platform/text/DurableFile.h"
#include "platform/text/PlainFile.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::text::DurableFile;
using platform::text::PlainFile;

// What stands under a name in a folder others can write: only a plain file
// is read, replaced or removed; through a link nothing is read, written or
// removed, and the file it points to stays as it was.
TEST(PlainFile, NothingIsReadWrittenOrRemovedThroughALink)
{
    testsupport::TempDir dir;
    const QString name = dir.file(QStringLiteral("TB_1_Incierto.json"));
    const QString clerks = dir.file(QStringLiteral("del-usuario.txt"));
    // The lambdas hold the names by reference and run only inside the loop, once the previous row
    // has been cleared away. The kind is the state expected after planting, and the results of the
    // calls below are worked out from it.
    const struct
    {
        const char *name;
        std::function<void()> plant;
        PlainFile::Kind kind;
    } cases[] = {
        {"plain file", [&] { testsupport::writeAll(name, "registro"); }, PlainFile::Plain},
        {"nothing", [] {}, PlainFile::Missing},
        {"link to a file", [&] { QFile::link(clerks, name); }, PlainFile::Link},
        {"link to nothing", [&] { QFile::link(dir.file(QStringLiteral("nada")), name); }, PlainFile::Link},
        {"folder", [&] { QDir().mkpath(name); }, PlainFile::Other},
        {"fifo", [&] { ::mkfifo(QFile::encodeName(name).constData(), 0600); }, PlainFile::Other},
    };
    for (const auto &c : cases) {
        // Rows whose calls are refused leave their link, folder or fifo behind. remove() unlinks a
        // link or a fifo but not a folder, which the second call takes; with the name still taken,
        // the next link or mkfifo would fail and the row would test the state before it.
        QFile::remove(name);
        QDir(name).removeRecursively();
        testsupport::writeAll(clerks, "del usuario");
        c.plant();
        const bool plain = c.kind == PlainFile::Plain;
        EXPECT_EQ(PlainFile::kind(name), c.kind) << c.name;

        QByteArray data;
        QString error;
        EXPECT_EQ(PlainFile::read(name, 1024, &data, &error), plain) << c.name;
        // A refused read must also leave the buffer empty, not just return false.
        EXPECT_EQ(data, plain ? QByteArray("registro") : QByteArray()) << c.name;
        if (c.kind == PlainFile::Link) {
            EXPECT_TRUE(error.contains(QStringLiteral("enlace simbólico"))) << c.name << error.toStdString();
        }
        // Emptied so that the bytes checked next can only come from readHead: 3 of the 8 bytes of
        // "registro", that is "reg".
        data.clear();
        EXPECT_EQ(PlainFile::readHead(name, 3, &data), plain) << c.name;
        EXPECT_EQ(data, plain ? QByteArray("reg") : QByteArray()) << c.name;

        error.clear();
        const bool appended = PlainFile::append(name, "+", &error);
        // A missing file is no error for append: it is created, and then holds the added "+"
        // alone.
        EXPECT_EQ(appended, plain || c.kind == PlainFile::Missing) << c.name << ' ' << error.toStdString();
        if (appended) {
            EXPECT_EQ(testsupport::readAll(name), plain ? QByteArray("registro+") : QByteArray("+")) << c.name;
        }
        EXPECT_EQ(testsupport::readAll(clerks), QByteArray("del usuario")) << c.name;
        // After a successful append the row "nothing" has become a plain file; a refused one must
        // still be the same kind of thing as planted.
        EXPECT_EQ(PlainFile::kind(name), appended ? PlainFile::Plain : c.kind) << c.name;

        error.clear();
        // Both rows that may be written hold a file by now, since append made one for "nothing",
        // so this is a replacement in each of them. On a link it must fail, and not put a file in
        // the link's place.
        const bool written = DurableFile::write(name, "nuevo", DurableFile::ReplaceFile, &error);
        EXPECT_EQ(written, plain || c.kind == PlainFile::Missing) << c.name << ' ' << error.toStdString();
        EXPECT_EQ(testsupport::readAll(clerks), QByteArray("del usuario")) << c.name;
        EXPECT_EQ(PlainFile::kind(name), written ? PlainFile::Plain : c.kind) << c.name;

        error.clear();
        // The row "nothing" is expected to succeed like the plain one, because append and write
        // have put a file there in the meantime.
        EXPECT_EQ(PlainFile::remove(name, &error), c.kind != PlainFile::Link && c.kind != PlainFile::Other)
            << c.name << ' ' << error.toStdString();
        EXPECT_EQ(PlainFile::kind(name), written || c.kind == PlainFile::Missing ? PlainFile::Missing : c.kind) << c.name;
        EXPECT_EQ(testsupport::readAll(clerks), QByteArray("del usuario")) << c.name;
        // No temporary file stays behind.
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).isEmpty()) << c.name;
    }
}

// A hard link planted under a name of the shared folder is another file of
// the clerk's under a second name: appending there would change that file.
TEST(PlainFile, NothingIsAppendedToAFileWithOtherNames)
{
    testsupport::TempDir dir;
    const QString clerks = dir.file(QStringLiteral("del-usuario.txt"));
    const QString name = dir.file(QStringLiteral("gencot.log"));
    testsupport::writeAll(clerks, QByteArray());
    // Both names now lead to one file with a link count of two. It is an ordinary file under
    // either name, so its kind alone cannot tell it apart.
    ASSERT_EQ(::link(QFile::encodeName(clerks).constData(), QFile::encodeName(name).constData()), 0);

    EXPECT_TRUE(PlainFile::hasOtherNames(name));
    QString error;
    EXPECT_FALSE(PlainFile::append(name, "línea", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("enlace duro"))) << error.toStdString();
    EXPECT_EQ(testsupport::readAll(clerks), QByteArray());

    // The file under the name stays the same one; only its second name goes. The append refused
    // above must now pass.
    ASSERT_TRUE(QFile::remove(clerks));
    EXPECT_FALSE(PlainFile::hasOtherNames(name));
    EXPECT_TRUE(PlainFile::append(name, "línea", &error)) << error.toStdString();
}

TEST(PlainFile, AFileLargerThanTheCapIsNotRead)
{
    testsupport::TempDir dir;
    const QString name = dir.file(QStringLiteral("grande"));
    testsupport::writeAll(name, QByteArray(101, 'x'));
    QByteArray data;
    QString error;
    // The cap is inclusive: 101 bytes fail against 100 and pass against 101. The message gives the
    // real size.
    EXPECT_FALSE(PlainFile::read(name, 100, &data, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("101 bytes"))) << error.toStdString();
    EXPECT_TRUE(PlainFile::read(name, 101, &data, &error));
    EXPECT_EQ(data.size(), 101);
    // Its beginning is read all the same, never more of it.
    for (const qint64 head : {0, 1, 100, 101, 4096}) {
        data.clear();
        EXPECT_TRUE(PlainFile::readHead(name, head, &data)) << head;
        // A head longer than the file gives the whole file, 4096 asked and 101 returned, and a
        // head of 0 succeeds with no bytes.
        EXPECT_EQ(data, QByteArray(int(qMin<qint64>(head, 101)), 'x')) << head;
    }
}

// A file set aside under another name: never over a name taken, by a file or
// a link, and a link is not moved.
TEST(PlainFile, ARenameNeverTakesANameOrMovesALink)
{
    testsupport::TempDir dir;
    const QString from = dir.file(QStringLiteral("respuesta.xml"));
    const QString to = dir.file(QStringLiteral("respuesta_1.xml"));
    const QString clerks = dir.file(QStringLiteral("del-usuario.txt"));
    const struct
    {
        const char *name;
        std::function<void()> plant;
        bool moved;
    } cases[] = {
        {"free name", [] {}, true},
        {"name taken by a file", [&] { testsupport::writeAll(to, "otro"); }, false},
        {"name taken by a link", [&] { QFile::link(clerks, to); }, false},
        {"name taken by a link to nothing", [&] { QFile::link(dir.file(QStringLiteral("nada")), to); }, false},
        {"a link to move", [&] {
             // The loop has already written a plain file here, and a link cannot be made over a
             // taken name.
             QFile::remove(from);
             QFile::link(clerks, from);
         },
         false},
    };
    for (const auto &c : cases) {
        QFile::remove(from);
        // Takes away a link itself, not what it points to, so a link planted by one row is gone
        // before the next.
        QFile::remove(to);
        testsupport::writeAll(from, "respuesta");
        testsupport::writeAll(clerks, "del usuario");
        c.plant();
        // Missing when the source is the link, otherwise what was planted. Comparing with it
        // afterwards shows both that a taken name kept its holder and that a refused move created
        // nothing.
        const PlainFile::Kind before = PlainFile::kind(to);
        QString error;
        EXPECT_EQ(PlainFile::rename(from, to, &error), c.moved) << c.name << ' ' << error.toStdString();
        if (c.moved) {
            EXPECT_EQ(testsupport::readAll(to), QByteArray("respuesta")) << c.name;
            EXPECT_EQ(PlainFile::kind(from), PlainFile::Missing) << c.name;
        } else {
            EXPECT_EQ(PlainFile::kind(to), before) << c.name;
            // Only its presence is checked, since the source is a plain file in most rows and a
            // link in the last.
            EXPECT_NE(PlainFile::kind(from), PlainFile::Missing) << c.name;
        }
        EXPECT_EQ(testsupport::readAll(clerks), QByteArray("del usuario")) << c.name;
    }
}
