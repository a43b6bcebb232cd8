// The query-window ancestor as the program's main window: the demo window
// over the demo company's carriers, logged on as the demo user.
#include "Gallery.h"

#include "forms/DemoQueryWindow.h"

#include "cot/uDemoInstallation.h"
#include "cot/uInicializacionsGENCOT.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/win/Installation.h"

#include <stdexcept>


GENCOT_GALLERY_WINDOW(galleryDemoConsultas, "frmDemoConsultas")
{
    const QString folder = env.DemoFolder();
    platform::win::Installation::setFileName(TDemoInstallation::InstallationFile(folder));
    // No system-information service runs for the gallery.
    TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
    // Kept to the end of the process on purpose: its destructor logs, and the
    // log's per-thread data is gone by the time static objects are destroyed.
    static TInicializacionVexa *context = nullptr;
    if (!context) {
        context = new TInicializacionVexa();
        QString err;
        if (!context->Logueo()->ActivateLogon(1, folder, TDemoInstallation::User, TDemoInstallation::Company,
                                              TDemoInstallation::MenuId, err))
            throw std::runtime_error(err.toStdString());
        Inicializacion = context;
        context->dbConnection();
    }
    return TfrmAncestroInicialERP::CreateForm<TfrmDemoConsultas>(context->GetDatabaseName());
}
