// From the program's start (the suite's command line on the demo
// installation: log-on, data-version check, data module, main window) to its
// main window shown, against a bare Qt main window shown in the same process.
// Prints the median of each and their ratio. Run by hand: build/bin/bench_startup
#include "cot/GENCOT.h"
#include "cot/UFrmGeneracionCot.h"
#include "cot/uDemoInstallation.h"

#include "app/MessageBoxPresenter.h"
#include "forms/uFrmAncestroInicialERP.h"
#include "foundation/UInternacionalizacion.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int kVueltas = 7;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("GENCOT_COMMON_APPDATA", TDemoInstallation::CommonAppData(dir.path()).toLocal8Bit());
    qputenv("GENCOT_USER_APPDATA", TDemoInstallation::UserAppData(dir.path()).toLocal8Bit());
    platform::win::CommandLine::keep(argc, argv);
    platform::ui::ShellApplication app(argc, argv);
    SetProcessNumberSeparators();
    if (TDemoInstallation::Create(dir.path()) != TDemoInstallation::Created)
        return 1;
    platform::win::Installation::setFileName(TDemoInstallation::InstallationFile(dir.path()));
    // No system-information service: the banner asks once and goes on.
    TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
    TRecordingMessageBox boxes; // the exit question, answered Yes

    std::vector<double> bare, program;
    for (int i = 0; i < kVueltas; ++i) {
        QElapsedTimer t;
        t.start();
        {
            QMainWindow w;
            w.resize(900, 600);
            w.show();
            if (!QTest::qWaitForWindowExposed(&w))
                return 1;
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
        }

        double shown = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (frmMain && frmMain->isVisible() && shown < 0) {
                shown = double(t.nsecsElapsed()) / 1e6;
                frmMain->close();
            }
        });
        poll.start(0);
        platform::win::CommandLine::keep(QStringList{QStringLiteral("gencot")} + TDemoInstallation::CommandLine());
        t.restart();
        const int code = RunGenCot();
        poll.stop();
        platform::ui::ApplicationShell::ResetTerminated();
        TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
        if (code != 0 || shown < 0) {
            QTextStream(stderr) << "bench_startup: the program did not show its main window (code " << code << ")\n";
            return 1;
        }
        program.push_back(shown);
    }
    const double b = mediana(bare), p = mediana(program);
    QTextStream(stdout) << QStringLiteral("bare Qt main window shown: %1 ms\n").arg(b, 0, 'f', 1)
                        << QStringLiteral("gencot start to main window shown: %1 ms\n").arg(p, 0, 'f', 1)
                        << QStringLiteral("ratio: %1\n").arg(p / b, 0, 'f', 1);
    return 0;
}
