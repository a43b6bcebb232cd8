// gencot-gallery <folder>: saves a PNG of every window the gallery knows
// (see Gallery.h). Runs headless unless a platform is chosen. Ends with a
// non-zero code when a window could not be made or saved.
#include "Gallery.h"

#include "cot/uDemoInstallation.h"
#include "cot/uInicializacionsGENCOT.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/win/Installation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>

namespace {
std::map<QString, TGalleryFactory> &windows()
{
    static std::map<QString, TGalleryFactory> all;
    return all;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
} // namespace

QString TGalleryEnv::DemoFolder()
{
    if (FDemoFolder.isEmpty()) {
        const QString folder = QDir(WorkDir).filePath(QStringLiteral("demo"));
        if (TDemoInstallation::Create(folder) != TDemoInstallation::Created)
            throw Exception(QStringLiteral("%1 already holds a demo").arg(folder));
        FDemoFolder = folder;
    }
    return FDemoFolder;
}

TInicializacion *TGalleryEnv::DemoContext()
{
    static TInicializacionVexa *context = nullptr;
    if (!context) {
        const QString folder = DemoFolder();
        platform::win::Installation::setFileName(TDemoInstallation::InstallationFile(folder));
        // No system-information service runs for the gallery.
        TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
        auto *made = new TInicializacionVexa();
        QString err;
        if (!made->Logueo()->ActivateLogon(1, folder, TDemoInstallation::User, TDemoInstallation::Company,
                                           TDemoInstallation::MenuId, err)) {
            delete made;
            throw std::runtime_error(err.toStdString());
        }
        context = made;
        Inicializacion = context;
        context->dbConnection();
    }
    return context;
}

bool AddGalleryWindow(const QString &AName, TGalleryFactory AFactory)
{
    windows()[AName] = std::move(AFactory);
    return true;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before the application: the log's last lines are written as the
    // application goes, and they must not make the scratch folder again.
    QTemporaryDir work;
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: gencot-gallery <folder>\n";
        return 2;
    }
    TGalleryEnv env;
    env.OutputDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(env.OutputDir)) {
        err << "gencot-gallery: cannot create " << env.OutputDir << "\n";
        return 1;
    }
    env.WorkDir = work.path();
    // The windows log as they are made: into the scratch folder, unless the
    // caller chose a folder.
    if (qEnvironmentVariableIsEmpty("GENCOT_COMMON_APPDATA"))
        qputenv("GENCOT_COMMON_APPDATA", QFile::encodeName(work.filePath(QStringLiteral("appdata"))));
    // Nothing the windows keep reaches the real home folder, and two galleries
    // running at once share no file.
    qputenv("HOME", QFile::encodeName(work.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("home/.local/share"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("home/.config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work.filePath(QStringLiteral("home/.cache"))));
    if (qEnvironmentVariableIsEmpty("GENCOT_MESSAGE_DIR"))
        qputenv("GENCOT_MESSAGE_DIR", QFile::encodeName(work.filePath(QStringLiteral("msg"))));

    int failures = 0;
    for (const auto &[name, factory] : windows()) {
        std::unique_ptr<QWidget> window;
        try {
            window.reset(factory(env));
        } catch (const std::exception &e) {
            err << name << ": " << QString::fromLocal8Bit(e.what()) << "\n";
        }
        if (!window) {
            err << name << ": no window\n";
            ++failures;
            continue;
        }
        window->show();
        settle();
        const QString file = QDir(env.OutputDir).filePath(name + QStringLiteral(".png"));
        if (!window->grab().save(file)) {
            err << name << ": cannot save " << file << "\n";
            ++failures;
        } else {
            QTextStream(stdout) << file << "\n";
        }
        window->close();
        window.reset();
        settle();
    }
    if (windows().empty()) {
        err << "gencot-gallery: no windows\n";
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
