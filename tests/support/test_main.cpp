// Shared main of every test program: one QApplication, headless unless the
// caller chose a platform. Test discovery runs the binaries at build time,
// outside CTest's environment, so the variable is set here too.
//
// Every folder a test could reach without naming one (home, the XDG folders,
// the machine-wide root, the message sockets) is a temporary folder of this
// process: no test touches the real home folder, and two runs of the suite on
// one machine never share a file.
#include "TestMainHooks.h"

#include "foundation/uQvWriteToLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <cstdio>

namespace {

void setIfEmpty(const char *name, const QString &value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, QFile::encodeName(value));
}

} // namespace

testsupport::BeforeApplicationHook &testsupport::beforeApplicationHook()
{
    static BeforeApplicationHook hook = nullptr;
    return hook;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("GENCOT_SOURCE_DIR"))
        qputenv("GENCOT_SOURCE_DIR", GENCOT_TEST_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("GENCOT_BINARY_DIR"))
        qputenv("GENCOT_BINARY_DIR", GENCOT_TEST_BINARY_DIR);

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/gencot-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
    for (const char *sub : {"home", "home/.local/share", "home/.config", "home/.cache", "runtime", "common", "msg"})
        QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/home/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/home/.cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    setIfEmpty("GENCOT_COMMON_APPDATA", root + QStringLiteral("/common"));
    setIfEmpty("GENCOT_MESSAGE_DIR", root + QStringLiteral("/msg"));

    // Listing the tests (as the build's discovery does) needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || qstrcmp(argv[i], "--gtest_list_tests") == 0;
    if (!listing && testsupport::beforeApplicationHook()) {
        QString error;
        if (!testsupport::beforeApplicationHook()(&error)) {
            fprintf(stderr, "test_main: %s\n", qPrintable(error));
            return 2;
        }
    }

    // Tests point these at folders of their own and remove them; the lines
    // logged as the application goes must not make those folders again.
    const QByteArray common = qgetenv("GENCOT_COMMON_APPDATA");
    const QByteArray messages = qgetenv("GENCOT_MESSAGE_DIR");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    qputenv("GENCOT_COMMON_APPDATA", common);
    qputenv("GENCOT_MESSAGE_DIR", messages);
    TManagedLogFile::ClearThreadData();
    return result;
}
