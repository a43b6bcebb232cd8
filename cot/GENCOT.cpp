#include "GENCOT.h"

#include "UFrmGeneracionCot.h"
#include "uInicializacionsGENCOT.h"
#include "udmGeneracionCOT.h"

#include "foundation/uQvFrmTransient.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"

const QString GenCotTitulo = QStringLiteral("Generación Archivo de Transporte de Bienes");

void Tapp::CrearFormularios()
{
    // The data module comes before the windows that use it.
    if (!dmGenCOT)
        dmGenCOT = platform::ui::TDataModule::Create<TdmGenCOT>();
    if (!frmMain)
        frmMain = TfrmAncestroInicialERP::CreateForm<TfrmMain>(dmGenCOT);
}

int Tapp::Ejecutar()
{
    // The main window is shown when the run starts; closing it ends the run.
    frmMain->show();
    return TInitApp::Ejecutar();
}

void WireSystemTypeSource()
{
    TQvFrmTransient::SetSystemTypeSource([]() -> QString {
        try {
            if (TSysClient *client = TQvSysInfoGateWay::GetClient(platform::win::Installation::number()))
                return client->SystemType();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, QStringLiteral("TQvFrmTransient: tipo de sistema"), e);
        }
        return QString();
    });
}

int RunGenCot()
{
    WireSystemTypeSource();
    int code = 1;
    {
        TInicializacionVexa context;
        Inicializacion = &context;
        ConnectMessageContext(&context);
        Tapp app;
        code = app.Inicializar(1, GenCotTitulo, platform::win::CommandLine::paramStr(5));
        delete frmMain;
        delete dmGenCOT;
        ConnectMessageContext(nullptr);
        Inicializacion = nullptr;
    }
    TQvFrmTransient::SetSystemTypeSource({});
    return code;
}
