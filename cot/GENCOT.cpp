#include "GENCOT.h"

#include "UFrmGeneracionCot.h"
#include "uInicializacionsGENCOT.h"
#include "udmGeneracionCOT.h"

#include "app/MessageBoxFlags.h"
#include "app/UInitApplication.h"
#include "app/uMirvaMessage.h"
#include "foundation/uFinalizaciones.h"
#include "foundation/uQvFrmTransient.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvWriteToLog.h"
#include "forms/UCWDialogs.h"
#include "platform/ui/KeysAheadOfAWindow.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>

const QString GenCotTitulo = QStringLiteral("Generación Archivo de Transporte de Bienes");

void Tapp::CrearFormularios()
{
    // The data module comes before the windows that use it.
    if (!dmGenCOT)
        dmGenCOT = platform::ui::TDataModule::Create<TdmGenCOT>();
    if (!frmMain)
        frmMain = TfrmAncestroInicialERP::CreateForm<TfrmMain>(dmGenCOT);
}

namespace {

QString ShellWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:=@%-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return u'\'' + QString(word).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + u'\'';
}

} // namespace

QString AvisoAgenciaCambiada(const QString &url, const QString &program, const QString &folder)
{
    QString command = ShellWord(program) + QStringLiteral(" --restore-agency");
    if (!folder.isEmpty())
        command += u' ' + ShellWord(folder);
    return QStringLiteral("La dirección de Rentas de esta demostración fue cambiada en Configuración (F6): los envíos "
                          "van a \"%1\" y no a la agencia de demostración de este equipo.\nPara volver a ella sin "
                          "perder los datos, cierre el programa y ejecute (vea el README):\n%2")
        .arg(url, command);
}

int Tapp::Ejecutar()
{
    // The main window is shown when the run starts; closing it ends the run.
    frmMain->show();
    // The demo's launcher names the agency address the user typed with F6
    // when it is not the demo's stand-in: sendings go there, and the clerk
    // hears it before the first one.
    const QString ajena = qEnvironmentVariable("GENCOT_DEMO_AGENCIA_CAMBIADA").trimmed();
    if (!ajena.isEmpty()) {
        QTimer::singleShot(0, frmMain, [ajena] {
            // The program beside this one, as the terminal reaches it when
            // it lies below the folder the run started from.
            const QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/gencot-demo");
            const QString relative = QDir::current().relativeFilePath(demo);
            MirvaMessageBoxWnd(frmMain,
                               AvisoAgenciaCambiada(ajena, relative.startsWith(QLatin1String("..")) ? demo : relative,
                                                    qEnvironmentVariable("GENCOT_DEMO_DIR")),
                               TInitApp::ApplicationTitle(), MB_OK | MB_ICONWARNING, 0);
        });
    }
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
    platform::ui::SetKeysDroppedLog([](const QString &line) { TManagedLogFile::Write(ltFail, line); });
    // Qt's own texts (the fields' context menus among them) read Spanish from the first window on.
    LoadQtSpanishTranslation();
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
    platform::ui::SetKeysDroppedLog({});
    FinalizeUnits();
    return code;
}
