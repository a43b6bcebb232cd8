/*
 * Checks that pictures in a binary Qt resource file can be reached by name from load until free.
 * The module is built on the spot by running Qt's rcc in a temporary folder, and the test is
 * skipped when that cannot be done. The handle returned by load is what picturePath and free take,
 * and 0 means that nothing was loaded.
 */
#include "platform/win/ResourceModule.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>

#include <gtest/gtest.h>

using platform::win::ResourceModule;

namespace {

// A resource module holding one picture, made with Qt's resource compiler.
QString makeModule(const testsupport::TempDir &dir)
{
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    // An empty path is the helper's one sign of failure, whichever step failed; the caller turns
    // it into a skip.
    if (!QFileInfo(rcc).isExecutable())
        return QString();
    // The unusual size of 4 by 3 lets the test recognise this picture when it is read back.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!image.save(dir.file(QStringLiteral("SPLASH.png"))))
        return QString();
    testsupport::writeAll(dir.file(QStringLiteral("module.qrc")),
                          "<RCC><qresource prefix=\"/\"><file>SPLASH.png</file></qresource></RCC>");
    QProcess p;
    // The names passed to rcc are relative, so they resolve only from inside the temporary folder.
    p.setWorkingDirectory(dir.path());
    p.start(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), QStringLiteral("module.rcc"),
                  QStringLiteral("module.qrc")});
    // The wait also returns false when rcc could not be started or is still running after 30
    // seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return dir.file(QStringLiteral("module.rcc"));
}

TEST(ResourceModule, PicturesAreFoundByNameWhileLoaded)
{
    testsupport::TempDir dir;
    const QString path = makeModule(dir);
    if (path.isEmpty())
        GTEST_SKIP() << "no resource compiler";

    const auto module = ResourceModule::load(path);
    ASSERT_NE(module, 0u);
    const QString picture = ResourceModule::picturePath(module, QStringLiteral("SPLASH"));
    EXPECT_EQ(QImage(picture).size(), QSize(4, 3));
    // The name works with or without its extension, and both forms give the same path.
    EXPECT_EQ(ResourceModule::picturePath(module, QStringLiteral("SPLASH.png")), picture);
    EXPECT_EQ(ResourceModule::picturePath(module, QStringLiteral("LOGIN")), QString());

    EXPECT_TRUE(ResourceModule::free(module));
    // A handle is good for one free; the second call reports false, and lookups through it then
    // give an empty path.
    EXPECT_FALSE(ResourceModule::free(module));
    EXPECT_EQ(ResourceModule::picturePath(module, QStringLiteral("SPLASH")), QString());
}

TEST(ResourceModule, FileThatIsNoModuleIsNotLoaded)
{
    testsupport::TempDir dir;
    testsupport::writeAll(dir.file(QStringLiteral("bad.rcc")), "not a resource file");
    EXPECT_EQ(ResourceModule::load(dir.file(QStringLiteral("bad.rcc"))), 0u);
    EXPECT_EQ(ResourceModule::load(dir.file(QStringLiteral("missing.rcc"))), 0u);
    EXPECT_EQ(ResourceModule::load(QString()), 0u);
}

} // namespace
