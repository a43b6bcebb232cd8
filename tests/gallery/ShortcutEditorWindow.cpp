// The shortcut editor opened from the program's main window (the demo query
// window over the demo company), listing the main window's actions with the
// keys the demo company's shortcut table gives them.
#include "Gallery.h"

#include "forms/DemoQueryWindow.h"

#include "app/uInicializacion.h"
#include "cot/uDemoInstallation.h"
#include "cot/uInicializacionsGENCOT.h"
#include "data/udmConfigureKeys.h"
#include "forms/UfrmConfigureKeysERP.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/win/Installation.h"

#include <QTreeWidget>

#include <stdexcept>

// Named after the demo window's entry so it comes after it and shares its log-on.
GENCOT_GALLERY_WINDOW(galleryConfigureKeys, "frmDemoConsultas_ConfigurarTeclas")
{
    if (!Inicializacion) {
        const QString folder = env.DemoFolder();
        platform::win::Installation::setFileName(TDemoInstallation::InstallationFile(folder));
        TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
        // Kept to the end of the process, as the demo window's entry does.
        auto *context = new TInicializacionVexa();
        QString err;
        if (!context->Logueo()->ActivateLogon(1, folder, TDemoInstallation::User, TDemoInstallation::Company,
                                              TDemoInstallation::MenuId, err))
            throw std::runtime_error(err.toStdString());
        Inicializacion = context;
        context->dbConnection();
    }
    auto *main = TfrmAncestroInicialERP::CreateForm<TfrmDemoConsultas>(Inicializacion->GetDatabaseName());
    // The keys a user of the demo company would find for the main window.
    TdmConfigureKeys *dm = Inicializacion->ConfigureKeys()->Datamodule();
    const std::pair<const char *, const char *> keys[] = {
        {"actActualizar", "F5"},        {"actFirst", "Ctrl+F9"},  {"actPrior", "Ctrl+F10"},
        {"actNext", "Ctrl+F11"},        {"actLast", "Ctrl+F12"},  {"actImprimir", "Ctrl+I"},
        {"actConfigurarTeclas", "Ctrl+F1"}, {"actSiguienteCampo", "F12"}, {"actAyuda", "F1"},
    };
    for (const auto &[accion, teclas] : keys)
        dm->AgregarAccion(QString::fromLatin1(accion), main->IDConfigKey(), QString::fromLatin1(teclas));
    main->show();
    auto *editor = TfrmAncestroInicialERP::Create<TfrmConfigureKeysERP>(main, main->FlstAction, main->IDConfigKey());
    editor->actValoresAnteriorSistema->setVisible(true);
    QObject::connect(editor, &QObject::destroyed, main, [main] {
        main->hide();
        main->deleteLater();
    });
    return editor;
}
