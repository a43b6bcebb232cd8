// gencot-demo [folder]: builds the demo installation (default: GENCOT_DEMO_DIR,
// else the user's data folder) and prints its folder; a folder that already
// holds a demo, or whose demo runs, is refused (exit 1, nothing changed).
// gencot-demo --agency-port N [folder]: points the demo company's agency
// settings at the stand-in agency listening on port N (scripts/demo-agency),
// unless the user pointed them elsewhere, and prints the URL they hold.
// gencot-demo --restore-agency [folder]: points them back at the stand-in
// (whatever F6 stored there), keeping the demo's documents and sendings;
// refused (exit 1, nothing changed) while the demo runs.
// The options go before or after the folder; an unknown one is refused with
// the usage (exit 2).
#include "cot/uDemoInstallation.h"

#include "foundation/Exceptions.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char kUsage[] = "usage: gencot-demo [--restore-agency | --agency-port N] [folder]\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    quint16 agencyPort = 0;
    bool restore = false;
    QStringList folders;
    // Options go before or after the folder; anything else that looks like
    // one is refused rather than taken for a folder to build in.
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--restore-agency") && !restore) {
            restore = true;
        } else if (arg == QLatin1String("--agency-port") && agencyPort == 0) {
            bool ok = false;
            agencyPort = args.value(++i).toUShort(&ok);
            if (!ok || agencyPort == 0) {
                std::fprintf(stderr, "gencot-demo: --agency-port needs a port number\n%s", kUsage);
                return 2;
            }
        } else if (arg.startsWith(u'-') || !folders.isEmpty()) {
            std::fprintf(stderr, "gencot-demo: %s is not understood\n%s", qPrintable(arg), kUsage);
            return 2;
        } else {
            folders << arg;
        }
    }
    if (restore && agencyPort != 0) {
        std::fprintf(stderr, "gencot-demo: --restore-agency and --agency-port go one at a time\n%s", kUsage);
        return 2;
    }
    const QString folder = !folders.isEmpty() ? folders.first() : TDemoInstallation::DefaultFolder();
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
        switch (TDemoInstallation::Create(folder)) {
        case TDemoInstallation::Created:
            break;
        case TDemoInstallation::DemoExists:
            std::fprintf(stderr, "gencot-demo: nothing was built, because %s already holds a demo (its installation "
                                 "or its databases), and building over it would lose its documents and sendings; "
                                 "start it with make run, name another folder, or delete this one to build the "
                                 "demo afresh.\n",
                         qPrintable(folder));
            return 1;
        case TDemoInstallation::CreateWhileRunning:
            std::fprintf(stderr, "gencot-demo: nothing was built, because the demo in %s is running (its make run "
                                 "is still open).\n",
                         qPrintable(folder));
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gencot-demo: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
