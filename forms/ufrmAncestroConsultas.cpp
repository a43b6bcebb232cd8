#include "ufrmAncestroConsultas.h"

#include "uDxStatusBar.h"

#include "app/UInitApplication.h"
#include "app/uMirvaMessage.h"
#include "controls/uFocusControlActivatingTabs.h"
#include "data/uControlesMirva.h"
#include "data/uShortCutText.h"
#include "foundation/Exceptions.h"
#include "foundation/UDmImages.h"
#include "foundation/UKuvelException.h"
#include "foundation/uQvWriteToLog.h"
#include "foundation/uRadRepositoryImages.h"
#include "platform/text/IniFile.h"
#include "platform/ui/ApplicationShell.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using platform::ui::ApplicationShell;

namespace {

const QString kLayoutSection = QStringLiteral("Barras");
const QString kSaveFailed = QStringLiteral("Fallo la grabación en el INI de la barra de botones.");

void nombrarBoton(QToolBar *bar, QAction *action, const char *name)
{
    if (QWidget *w = bar->widgetForAction(action))
        w->setObjectName(QString::fromLatin1(name));
}

} // namespace

// ---------------------------------------------------------------------------
// Bar layout

TdxBarManager::TdxBarManager(QMainWindow *AForm) : QObject(AForm), FForm(AForm) {}

bool TdxBarManager::SaveToIniFile(QString *Error)
{
    auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    if (IniFileName.isEmpty())
        return fail(QStringLiteral("sin archivo"));
    const QFileInfo info(IniFileName);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("no se pudo crear la carpeta ") + info.absolutePath());
    platform::text::IniFile ini(IniFileName);
    const QString state = QString::fromLatin1(FForm->saveState().toBase64());
    if (!ini.writeString(kLayoutSection, QStringLiteral("Estado"), state)
        || !ini.writeBool(kLayoutSection, QStringLiteral("IconosGrandes"), LargeIcons))
        return fail(QStringLiteral("no se pudo escribir ") + IniFileName);
    return true;
}

bool TdxBarManager::LoadFromIniFile()
{
    if (IniFileName.isEmpty() || !QFileInfo::exists(IniFileName))
        return false;
    platform::text::IniFile ini(IniFileName);
    const QByteArray state = QByteArray::fromBase64(ini.readString(kLayoutSection, QStringLiteral("Estado"), QString()).toLatin1());
    LargeIcons = ini.readBool(kLayoutSection, QStringLiteral("IconosGrandes"), false);
    if (state.isEmpty())
        return false;
    return FForm->restoreState(state);
}

void TdxBarManager::HideCustomizingForm()
{
    if (OnHideCustomizingForm)
        OnHideCustomizingForm();
}

// ---------------------------------------------------------------------------
// The window

TfrmAncestroConsultas::TfrmAncestroConsultas(QWidget *AOwner) : TfrmAncestroInicialERP(AOwner)
{
    FcreateFail = false;
    setWindowTitle(QStringLiteral("AncestroConsultas"));

    BtnAuxiliar = new QPushButton(QStringLiteral("BtnAuxiliar"), cxTabCtrlMain);
    BtnAuxiliar->setObjectName(QStringLiteral("BtnAuxiliar"));
    BtnAuxiliar->setFocusPolicy(Qt::ClickFocus);
    BtnAuxiliar->setGeometry(0, 0, 0, 0);

    auto make = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                       int image) {
        auto *a = new TFormAction(actLst, QString::fromLatin1(name), caption, hint, key, image);
        addAction(a);
        return a;
    };
    actFirst = make("actFirst", QStringLiteral("Primer registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F9), 5);
    actPrior = make("actPrior", QStringLiteral("Registro anterior"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F10), 6);
    actNext = make("actNext", QStringLiteral("Siguiente registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F11), 7);
    actLast = make("actLast", QStringLiteral("Último registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F12), 8);
    actImprimir = make("actImprimir", QStringLiteral("Imprimir"), QString(), QKeySequence(Qt::CTRL | Qt::Key_I), 10);
    actActualizar = make("actActualizar", QStringLiteral("Actualizar"), QStringLiteral("Actualizar datos"),
                         QKeySequence(Qt::Key_F5), 4);
    actVerItemMenu = make("actVerItemMenu", QStringLiteral("&Ver"), QString(), QKeySequence(), -1);
    actVerItemMenu->SetTag(1);
    actConfigItemMenu = make("actConfigItemMenu", QStringLiteral("&Configuración"), QString(), QKeySequence(), -1);
    actConfigItemMenu->SetTag(1);
    ActPerfil = make("ActPerfil", QStringLiteral("Perfil"), QStringLiteral("Seleccionar perfil"), QKeySequence(), 13);
    ActConfigConsulta = make("ActConfigConsulta", QStringLiteral("Parámetros"), QString(), QKeySequence(), 12);

    actFirst->OnExecute = [this](QAction *) { actFirstExecute(); };
    actFirst->OnUpdate = [this](QAction *a) { actFirstUpdate(a); };
    actPrior->OnExecute = [this](QAction *) { actPriorExecute(); };
    actPrior->OnUpdate = [this](QAction *a) { actPriorUpdate(a); };
    actNext->OnExecute = [this](QAction *) { actNextExecute(); };
    actNext->OnUpdate = [this](QAction *a) { actNextUpdate(a); };
    actLast->OnExecute = [this](QAction *) { actLastExecute(); };
    actLast->OnUpdate = [this](QAction *a) { actLastUpdate(a); };
    actImprimir->OnExecute = [this](QAction *) { actImprimirExecute(); };
    actImprimir->OnUpdate = [](QAction *a) { a->setEnabled(true); };
    actActualizar->OnExecute = [this](QAction *) { actActualizarExecute(); };
    actActualizar->OnUpdate = [this](QAction *a) { actActualizarUpdate(a); };
    actVerItemMenu->OnExecute = [](QAction *) {};
    actConfigItemMenu->OnExecute = [](QAction *) {};
    ActPerfil->OnExecute = [this](QAction *) { ActPerfilExecute(); };
    ActConfigConsulta->OnExecute = [this](QAction *) { ActConfigConsultaExecute(); };

    ActAceptar->setVisible(false);
    ActAceptar->SetImageIndex(0);
    actCancelar->setVisible(false);
    actCancelar->SetImageIndex(1);
    actConfigurarTeclas->SetImageIndex(21);
    actAyuda->SetImageIndex(11);

    // The bars.
    dxBarManager1 = new TdxBarManager(this);
    dxBarManager1->setObjectName(QStringLiteral("dxBarManager1"));
    dxBarManager1->Categories = {QStringLiteral("Ver"), QStringLiteral("Menus"), QStringLiteral("Ayuda"),
                                 QStringLiteral("Configuracion"), QStringLiteral("Perfil")};
    dxBarManager1->OnHideCustomizingForm = [this] { dxBarManager1HideCustomizingForm(); };

    dxBarManager1Bar1 = menuBar();
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setWindowTitle(QStringLiteral("Main Menu"));
    dxBarManager1Bar1->setFont(QFont(QStringLiteral("Segoe UI")));

    Ver1 = dxBarManager1Bar1->addMenu(actVerItemMenu->text());
    Ver1->setObjectName(QStringLiteral("Ver1"));
    Ver1->addAction(actFirst);
    Ver1->addAction(actPrior);
    Ver1->addAction(actNext);
    Ver1->addAction(actLast);
    Ver1->addSeparator();
    Ver1->addAction(actActualizar);
    actVerItemMenu->setMenu(Ver1);

    dxBarConfig = dxBarManager1Bar1->addMenu(actConfigItemMenu->text());
    dxBarConfig->setObjectName(QStringLiteral("dxBarConfig"));
    dxBarConfig->addAction(actConfigurarTeclas);
    dxBarConfig->addAction(ActConfigConsulta);
    actConfigItemMenu->setMenu(dxBarConfig);

    dxBarSubItemPerfil = dxBarManager1Bar1->addMenu(QStringLiteral("&Perfil"));
    dxBarSubItemPerfil->setObjectName(QStringLiteral("dxBarSubItemPerfil"));
    dxBarSubItemPerfil->addAction(ActPerfil);

    Ayuda1 = dxBarManager1Bar1->addMenu(actAyuda->text());
    Ayuda1->setObjectName(QStringLiteral("Ayuda1"));
    Ayuda1->addAction(actAyuda);

    dxBarManager1Bar2 = new QToolBar(QStringLiteral("Utiles"), this);
    dxBarManager1Bar2->setObjectName(QStringLiteral("dxBarManager1Bar2"));
    dxBarManager1Bar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, dxBarManager1Bar2);
    dxBarManager1Bar2->addAction(actActualizar);
    dxBarManager1Bar2->addSeparator();
    dxBarManager1Bar2->addAction(actFirst);
    dxBarManager1Bar2->addAction(actPrior);
    dxBarManager1Bar2->addAction(actNext);
    dxBarManager1Bar2->addAction(actLast);
    dxBarManager1Bar2->addAction(actImprimir);
    dxBarManager1Bar2->addSeparator();
    dxBarManager1Bar2->addAction(ActConfigConsulta);
    dxBarManager1Bar2->addAction(ActPerfil);
    dxBarManager1Bar2->addSeparator();
    dxBarManager1Bar2->addAction(actAyuda);
    nombrarBoton(dxBarManager1Bar2, actActualizar, "Actualizar1");
    nombrarBoton(dxBarManager1Bar2, actFirst, "Primerregistro1");
    nombrarBoton(dxBarManager1Bar2, actPrior, "Registroanterior1");
    nombrarBoton(dxBarManager1Bar2, actNext, "Siguienteregistro1");
    nombrarBoton(dxBarManager1Bar2, actLast, "ltimoregistro1");
    nombrarBoton(dxBarManager1Bar2, actImprimir, "Imprimir1");
    nombrarBoton(dxBarManager1Bar2, ActConfigConsulta, "dxBarButtonConfigConsulta");
    nombrarBoton(dxBarManager1Bar2, ActPerfil, "dxBarButtonPerfil");
    nombrarBoton(dxBarManager1Bar2, actAyuda, "itmAyuda");

    stsbMain = new TdxStatusBar(this);
    stsbMain->setObjectName(QStringLiteral("stsbMain"));
    setStatusBar(stsbMain);
    stsbMain->AddPanel(150, 0);
    stsbMain->AddPanel(200, 1);
    stsbMain->AddPanel(120, 2);
    stsbMain->AddPanel(100, 3);
}

TfrmAncestroConsultas::~TfrmAncestroConsultas() = default;

void TfrmAncestroConsultas::CrearListasImagenes()
{
    Fimage16x16 = TRadRepositoryImages::Image16x16(this);
    FImage32x32 = TRadRepositoryImages::Image32x32(this);
    FImageStatusBar = TRadRepositoryImages::imgStatusBar(this);
}

void TfrmAncestroConsultas::FormCreate()
{
    TfrmAncestroInicialERP::FormCreate();
    CrearListasImagenes();
    stsbMain->SetImages(FImageStatusBar);
    DefaultControl = nullptr;
    dxBarManager1->IniFileName = PathConfigToolbarForm();
    dxBarManager1->LoadFromIniFile();
    ElegirImagenesBarras();
}

void TfrmAncestroConsultas::ElegirImagenesBarras()
{
    const bool large = dxBarManager1->LargeIcons;
    actLst->SetImages(large ? FImage32x32 : Fimage16x16);
    const int size = large ? 32 : 16;
    dxBarManager1Bar2->setIconSize(QSize(size, size));
}

void TfrmAncestroConsultas::dxBarManager1HideCustomizingForm()
{
    ElegirImagenesBarras();
}

void TfrmAncestroConsultas::FormShow()
{
    TfrmAncestroInicialERP::FormShow();
    MostrarAtajosEnAyudas();
    OcultarBarrasVacias();
    BtnAuxiliar->setGeometry(BtnAuxiliar->x(), BtnAuxiliar->y(), 0, BtnAuxiliar->height());
    CargarConfigTeclado();
}

void TfrmAncestroConsultas::MostrarAtajosEnAyudas()
{
    for (TFormAction *a : actLst->FormActions()) {
        const QString keys = ShortCutToText(a->shortcut());
        a->setToolTip(keys.isEmpty() ? a->statusTip() : a->statusTip() + QStringLiteral(" (") + keys + QLatin1Char(')'));
    }
}

void TfrmAncestroConsultas::OcultarBarrasVacias()
{
    for (QToolBar *bar : findChildren<QToolBar *>()) {
        const QList<QAction *> items = bar->actions();
        const bool empty = std::none_of(items.cbegin(), items.cend(),
                                        [](const QAction *a) { return a->isVisible() && !a->isSeparator(); });
        if (empty)
            bar->hide();
    }
}

void TfrmAncestroConsultas::FormActivate()
{
    TfrmAncestroInicialERP::FormActivate();
    if (FControlActivo)
        EnfocarControl(FControlActivo);
}

void TfrmAncestroConsultas::FormClose()
{
    TfrmAncestroInicialERP::FormClose();
    GrabarConfigTeclado();
    GrabarToolbar();
}

void TfrmAncestroConsultas::GrabarToolbar()
{
    QString why;
    if (!dxBarManager1->SaveToIniFile(&why))
        TManagedLogFile::Write(ltError, kSaveFailed + QStringLiteral(" (") + why + QLatin1Char(')'));
}

void TfrmAncestroConsultas::DoShow()
{
    if (FcreateFail) {
        CerrarDiferido();
        return;
    }
    try {
        MostrarFormulario();
    } catch (const EAbort &) {
        // An abort is not reported; the window that could not show closes.
        CerrarDiferido();
    } catch (const std::exception &e) {
        QString text;
        TranslateExc(e, text);
        MirvaMessageBox(text + QStringLiteral(" No se pudo realizar la acción solicitada."),
                        TInitApp::ApplicationTitle(), MB_OK);
        CerrarDiferido();
    } catch (...) {
        MirvaMessageBox(QStringLiteral(" No se pudo realizar la acción solicitada."), TInitApp::ApplicationTitle(),
                        MB_OK);
        CerrarDiferido();
    }
}

void TfrmAncestroConsultas::MostrarAyuda()
{
    AntesDeAyuda();
    TfrmAncestroInicialERP::MostrarAyuda();
}

bool TfrmAncestroConsultas::EnfocarControl(QWidget *Control)
{
    if (!Control)
        return false;
    if (!DefaultControl)
        DefaultControl = Control;
    FControlActivo = Control;
    if (!Control->isHidden() && Control->isEnabled())
        return TfrmAncestroInicialERP::EnfocarControl(Control);
    return false;
}

void TfrmAncestroConsultas::FocoControlPorDefecto()
{
    if (DefaultControl)
        EnfocarControl(DefaultControl);
}

void TfrmAncestroConsultas::AplicarTema()
{
    TfrmAncestroInicialERP::AplicarTema();
    AplicarTemaBarManager(this);
    AplicarTemaMenu(dxBarManager1Bar1);
    AplicarTemaBarra(dxBarManager1Bar2);
    AplicarTemaStatusBar(stsbMain);
}

void TfrmAncestroConsultas::DespuesDeMostrar()
{
    AplicarTema();
}

// ---------------------------------------------------------------------------
// Committing the active editor

void TfrmAncestroConsultas::actLstExecute(QAction *Action, bool &Handled)
{
    TfrmAncestroInicialERP::actLstExecute(Action, Handled);
    QWidget *previo = focusWidget();
    if (!previo || previo == BtnAuxiliar)
        return;
    BtnAuxiliar->setFocus(Qt::OtherFocusReason);
    if (focusWidget() == BtnAuxiliar) {
        previo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The editor kept the focus (its value does not validate): nothing runs.
    Handled = true;
}

// ---------------------------------------------------------------------------
// Master navigation

void TfrmAncestroConsultas::RefrescarMaestro()
{
    if (!DstMaestro)
        return;
    if (auto *table = qobject_cast<TCB4TableMV *>(DstMaestro.data()))
        table->RefreshData();
    else
        DstMaestro->Refresh();
}

void TfrmAncestroConsultas::PrimerRegistro()
{
    if (DstMaestro && DstMaestro->Active())
        DstMaestro->First();
}

void TfrmAncestroConsultas::UltimoRegistro()
{
    if (DstMaestro && DstMaestro->Active())
        DstMaestro->Last();
}

void TfrmAncestroConsultas::SiguienteRegistro()
{
    if (DstMaestro && DstMaestro->Active())
        DstMaestro->Next();
}

void TfrmAncestroConsultas::RegistroAnterior()
{
    if (DstMaestro && DstMaestro->Active())
        DstMaestro->Prior();
}

void TfrmAncestroConsultas::Navegar(const std::function<void()> &Paso, bool Bloquear)
{
    IniciarEspera();
    if (Bloquear)
        setUpdatesEnabled(false);
    auto fin = [this, Bloquear] {
        if (Bloquear)
            setUpdatesEnabled(true);
        FinalizarEspera();
    };
    try {
        QPointer<QWidget> activo = focusWidget();
        FControlActivo = nullptr;
        Paso();
        if (!FControlActivo && activo && focusWidget() != activo)
            activo->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        fin();
        throw;
    }
    fin();
}

void TfrmAncestroConsultas::actFirstExecute()
{
    Navegar([this] {
        PrimerRegistro();
        actFirst->setEnabled(false);
        actPrior->setEnabled(false);
    }, true);
}

void TfrmAncestroConsultas::actPriorExecute()
{
    Navegar([this] { RegistroAnterior(); }, true);
}

void TfrmAncestroConsultas::actNextExecute()
{
    Navegar([this] { SiguienteRegistro(); }, true);
}

void TfrmAncestroConsultas::actLastExecute()
{
    Navegar([this] {
        UltimoRegistro();
        actLast->setEnabled(false);
        actNext->setEnabled(false);
    }, true);
}

void TfrmAncestroConsultas::actActualizarExecute()
{
    Navegar([this] { RefrescarMaestro(); }, false);
}

void TfrmAncestroConsultas::actFirstUpdate(QAction *Action)
{
    Action->setEnabled(!DstMaestro || !DstMaestro->Bof());
}

void TfrmAncestroConsultas::actPriorUpdate(QAction *Action)
{
    Action->setEnabled(!DstMaestro || !DstMaestro->Bof());
}

void TfrmAncestroConsultas::actNextUpdate(QAction *Action)
{
    Action->setEnabled(!DstMaestro || !DstMaestro->Eof());
}

void TfrmAncestroConsultas::actLastUpdate(QAction *Action)
{
    Action->setEnabled(!DstMaestro || !DstMaestro->Eof());
}

void TfrmAncestroConsultas::actActualizarUpdate(QAction *Action)
{
    Action->setEnabled(!DstMaestro || DstMaestro->State() == platform::db::dsBrowse);
}
