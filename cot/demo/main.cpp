// gencot-demo [folder]: builds the demo installation (default: GENCOT_DEMO_DIR,
// else the user's data folder) and prints its folder.
#include "cot/uDemoInstallation.h"

#include "foundation/Exceptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString folder = args.size() > 1 ? args.at(1) : TDemoInstallation::DefaultFolder();
    try {
        TDemoInstallation::Create(folder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gencot-demo: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
