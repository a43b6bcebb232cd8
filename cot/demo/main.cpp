// gencot-demo [folder]: builds the demo installation (default: GENCOT_DEMO_DIR,
// else the user's data folder) and prints its folder.
// gencot-demo --agency-port N [folder]: points the demo company's agency
// settings at the stand-in agency listening on port N (scripts/demo-agency),
// unless the user pointed them elsewhere, and prints the URL they hold.
// gencot-demo --restore-agency [folder]: points them back at the stand-in
// (whatever F6 stored there), keeping the demo's documents and sendings;
// refused (exit 1, nothing changed) while the demo runs.
#include "cot/uDemoInstallation.h"

#include "foundation/Exceptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    quint16 agencyPort = 0;
    bool restore = false;
    if (!args.isEmpty() && args.first() == QLatin1String("--restore-agency")) {
        restore = true;
        args = args.mid(1);
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--agency-port")) {
        bool ok = false;
        agencyPort = args.value(1).toUShort(&ok);
        if (!ok || agencyPort == 0) {
            std::fprintf(stderr, "gencot-demo: --agency-port needs a port number\n");
            return 2;
        }
        args = args.mid(2);
    }
    const QString folder = !args.isEmpty() ? args.first() : TDemoInstallation::DefaultFolder();
    try {
        if (restore) {
            switch (TDemoInstallation::RestoreAgency(folder)) {
            case TDemoInstallation::Restored:
                std::printf("gencot-demo: the demo in %s points at its stand-in agency again (its address, user and "
                            "password, no proxy), with its documents and sendings kept; start it with make run.\n",
                            qPrintable(folder));
                return 0;
            case TDemoInstallation::DemoRunning:
                std::fprintf(stderr, "gencot-demo: nothing was changed, because the demo in %s is running (its make "
                                     "run is still open); close the program, then run this again.\n",
                             qPrintable(folder));
                return 1;
            case TDemoInstallation::AgencyInUse:
                std::fprintf(stderr, "gencot-demo: nothing was changed, because the stand-in agency of %s is in use "
                                     "by a demo-agency still going; end it, then run this again.\n",
                             qPrintable(folder));
                return 1;
            }
            return 1;
        }
        if (agencyPort != 0) {
            QString url;
            const bool pointed = TDemoInstallation::PointAgencyAt(folder, agencyPort, url);
            std::printf("%s\n", qPrintable(url));
            return pointed ? 0 : 3;
        }
        TDemoInstallation::Create(folder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gencot-demo: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
