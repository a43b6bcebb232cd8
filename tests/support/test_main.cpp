// Shared main of every test program: one QApplication, headless unless the
// caller chose a platform. Test discovery runs the binaries at build time,
// outside CTest's environment, so the variable is set here too.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("GENCOT_SOURCE_DIR"))
        qputenv("GENCOT_SOURCE_DIR", GENCOT_TEST_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("GENCOT_BINARY_DIR"))
        qputenv("GENCOT_BINARY_DIR", GENCOT_TEST_BINARY_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
