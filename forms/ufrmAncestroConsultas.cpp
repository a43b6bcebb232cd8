/*
 * Builds the common query window: actions, menus, toolbar, status bar and the focus rules around
 * them. The constructor creates the widgets, FormCreate loads the images and the saved toolbar
 * layout, FormShow and FormActivate settle the focus, and FormClose saves the settings. Navigation
 * actions move the DstMaestro dataset through Navegar, which shows the wait state and puts the
 * focus back, while their update handlers read the dataset's position. actLstExecute sends the
 * focus through BtnAuxiliar first, so that an open editor commits its value before the action
 * runs.
 */
#include "ufrmAncestroConsultas.h"

#include "uDxStatusBar.h"

#include "app/UInitApplication.h"
#include "app/uMirvaMessage.h"
#include "controls/uFocusControlActivatingTabs.h"
#include "controls/uQvExitCheck.h"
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
#include <QAbstractItemView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using platform::ui::ApplicationShell;

// ---------------------------------------------------------------------------
// The window

TfrmAncestroConsultas::TfrmAncestroConsultas(QWidget *AOwner) : TfrmAncestroInicialERP(AOwner)
{
    FcreateFail = false;
    setWindowTitle(QStringLiteral("AncestroConsultas"));

    // A stopover for the focus: actLstExecute moves it here and back to make an editor commit.
    BtnAuxiliar = CrearBotonAuxiliar();

    NuevasAccionesNavegacion(5, actFirst, actPrior, actNext, actLast);
    actImprimir = NuevaAccion("actImprimir", QStringLiteral("Imprimir"), QString(), QKeySequence(Qt::CTRL | Qt::Key_I), 10);
    actActualizar = NuevaAccion("actActualizar", QStringLiteral("Actualizar"), QStringLiteral("Actualizar datos"),
                                QKeySequence(Qt::Key_F5), 4);
    actVerItemMenu = NuevaAccionDeMenu("actVerItemMenu", QStringLiteral("&Ver"));
    actConfigItemMenu = NuevaAccionDeMenu("actConfigItemMenu", QStringLiteral("&Configuración"));
    ActPerfil = NuevaAccion("ActPerfil", QStringLiteral("Perfil"), QStringLiteral("Seleccionar perfil"), QKeySequence(), 13);
    ActConfigConsulta = NuevaAccion("ActConfigConsulta", QStringLiteral("Parámetros"), QString(), QKeySequence(), 12);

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
    // These two actions only carry a caption and a submenu, so executing them does nothing.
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
    dxBarManager1 = CrearBarManager({QStringLiteral("Ver"), QStringLiteral("Menus"), QStringLiteral("Ayuda"),
                                     QStringLiteral("Configuracion"), QStringLiteral("Perfil")});
    dxBarManager1->OnHideCustomizingForm = [this] { dxBarManager1HideCustomizingForm(); };

    dxBarManager1Bar1 = CrearMenuPrincipal();

    // The menus take their captions from the actions, which must therefore exist by now.
    Ver1 = AgregarMenu(dxBarManager1Bar1, actVerItemMenu->text(), "Ver1");
    Ver1->addAction(actFirst);
    Ver1->addAction(actPrior);
    Ver1->addAction(actNext);
    Ver1->addAction(actLast);
    Ver1->addSeparator();
    Ver1->addAction(actActualizar);
    actVerItemMenu->setMenu(Ver1);

    dxBarConfig = AgregarMenu(dxBarManager1Bar1, actConfigItemMenu->text(), "dxBarConfig");
    dxBarConfig->addAction(actConfigurarTeclas);
    dxBarConfig->addAction(ActConfigConsulta);
    actConfigItemMenu->setMenu(dxBarConfig);

    dxBarSubItemPerfil = AgregarMenu(dxBarManager1Bar1, QStringLiteral("&Perfil"), "dxBarSubItemPerfil");
    dxBarSubItemPerfil->addAction(ActPerfil);

    Ayuda1 = AgregarMenu(dxBarManager1Bar1, actAyuda->text(), "Ayuda1");
    Ayuda1->addAction(actAyuda);

    dxBarManager1Bar2 = CrearBarraUtiles();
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
    // A toolbar makes the button when the action is added, so the names can be given only after
    // the addAction calls.
    NombrarBoton(dxBarManager1Bar2, actActualizar, "Actualizar1");
    NombrarBotonesNavegacion(dxBarManager1Bar2, actFirst, actPrior, actNext, actLast);
    NombrarBoton(dxBarManager1Bar2, actImprimir, "Imprimir1");
    NombrarBoton(dxBarManager1Bar2, ActConfigConsulta, "dxBarButtonConfigConsulta");
    NombrarBoton(dxBarManager1Bar2, ActPerfil, "dxBarButtonPerfil");
    NombrarBoton(dxBarManager1Bar2, actAyuda, "itmAyuda");

    stsbMain = CrearBarraEstado("stsbMain", {{150, 0}, {200, 1}, {120, 2}, {100, 3}});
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
    // Must come before the status bar and ElegirImagenesBarras, which both use these lists.
    CrearListasImagenes();
    stsbMain->SetImages(FImageStatusBar);
    DefaultControl = nullptr;
    dxBarManager1->IniFileName = PathConfigToolbarForm();
    dxBarManager1->LoadFromIniFile();
    // Chosen once the saved layout is loaded, and again each time the customizing form closes.
    ElegirImagenesBarras();
}

void TfrmAncestroConsultas::ElegirImagenesBarras()
{
    UsarImagenesBarras(dxBarManager1, Fimage16x16, FImage32x32, dxBarManager1Bar2);
}

void TfrmAncestroConsultas::dxBarManager1HideCustomizingForm()
{
    ElegirImagenesBarras();
}

void TfrmAncestroConsultas::FormShow()
{
    TfrmAncestroInicialERP::FormShow();
    OcultarBarrasVacias();
    // Zero width keeps the button out of sight but still able to take the focus; a hidden widget
    // could not, and actLstExecute depends on it.
    BtnAuxiliar->setGeometry(BtnAuxiliar->x(), BtnAuxiliar->y(), 0, BtnAuxiliar->height());
    CargarConfigTeclado();
    // Tells the next FormActivate that it follows a show.
    FActivarControlElegido = true;
}

void TfrmAncestroConsultas::OcultarBarrasVacias()
{
    // The search is recursive, so bars inside child widgets count too.
    for (QToolBar *bar : findChildren<QToolBar *>()) {
        const QList<QAction *> items = bar->actions();
        // Separators do not count as content. none_of is also true for an empty list, so a bar
        // with no actions at all is hidden as well.
        const bool empty = std::none_of(items.cbegin(), items.cend(),
                                        [](const QAction *a) { return a->isVisible() && !a->isSeparator(); });
        if (empty)
            bar->hide();
    }
}

void TfrmAncestroConsultas::FormActivate()
{
    // Read and cleared before the base call, so that a later activation is not taken for the first
    // one.
    const bool trasMostrar = FActivarControlElegido;
    FActivarControlElegido = false;
    TfrmAncestroInicialERP::FormActivate();
    if (!FControlActivo)
        return;
    // Coming back from a message or a dialog the focus stays where the user
    // left it (the platform puts it back); the chosen control takes it only at
    // the first activation after a show, or when that control is gone.
    QWidget *dejado = focusWidget();
    // The auxiliary button counts as lost focus, because it is only a stopover and the user never
    // chose it.
    const bool perdido = !dejado || dejado == BtnAuxiliar || !dejado->isVisible() || !dejado->isEnabled();
    if (trasMostrar || perdido)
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
    GrabarBarras(dxBarManager1);
}

void TfrmAncestroConsultas::DoShow()
{
    MostrarCerrandoAnteFalla(FcreateFail);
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
    // The first control asked for after FormCreate becomes the default that FocoControlPorDefecto
    // goes back to, unless one was set directly.
    if (!DefaultControl)
        DefaultControl = Control;
    // Recorded even if the control cannot take the focus now: FormActivate can then try again, and
    // Navegar can tell that its step chose a control.
    FControlActivo = Control;
    // Tests isHidden and not isVisible, since a control on a tab page that is not current is
    // invisible without being hidden itself, and must still reach the base method.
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
    // With no focus, or with the focus already on the button, there is no editor to commit.
    if (!previo || previo == BtnAuxiliar)
        return;
    // The commit may destroy the editor, so it is held by a QPointer that turns null instead of
    // dangling.
    const QPointer<QWidget> dejado = previo;
    const QPointer<QAbstractItemView> grilla = GrillaDelEditor(previo);
    // A persistent index follows its cell if the commit moves rows, and becomes invalid if the row
    // is removed.
    const QPersistentModelIndex celda = grilla ? grilla->currentIndex() : QModelIndex();
    // Lives until the function returns, so it covers the way out and the way back.
    const TQvExitCheck::TCommitTrip viaje(previo);
    // Losing the focus is what makes the editor validate and commit. Whether the button really
    // holds the focus afterwards tells if the value was accepted.
    BtnAuxiliar->setFocus(Qt::OtherFocusReason);
    if (focusWidget() == BtnAuxiliar) {
        // A cell editor may be closed or deleted by its own commit; the focus then returns to the
        // grid at the remembered cell. An editor that survives gets the focus back directly.
        if (grilla && (!dejado || !dejado->isVisible()))
            VolverALaGrilla(grilla, celda);
        else if (dejado)
            dejado->setFocus(Qt::OtherFocusReason);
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
    // The table class has its own RefreshData, which is used in place of the general Refresh.
    if (auto *table = qobject_cast<TCB4TableMV *>(DstMaestro.data()))
        table->RefreshData();
    else
        DstMaestro->Refresh();
}

void TfrmAncestroConsultas::PrimerRegistro()
{
    MoverMaestro(DstMaestro, &platform::db::TDataSet::First);
}

void TfrmAncestroConsultas::UltimoRegistro()
{
    MoverMaestro(DstMaestro, &platform::db::TDataSet::Last);
}

void TfrmAncestroConsultas::SiguienteRegistro()
{
    MoverMaestro(DstMaestro, &platform::db::TDataSet::Next);
}

void TfrmAncestroConsultas::RegistroAnterior()
{
    MoverMaestro(DstMaestro, &platform::db::TDataSet::Prior);
}

void TfrmAncestroConsultas::Navegar(const std::function<void()> &Paso, bool Bloquear)
{
    IniciarEspera();
    if (Bloquear)
        setUpdatesEnabled(false);
    // Shared by the normal and the exception path, so the window is not left frozen or waiting
    // when a step throws. It undoes the steps in reverse order.
    auto fin = [this, Bloquear] {
        if (Bloquear)
            setUpdatesEnabled(true);
        FinalizarEspera();
    };
    try {
        // The step may destroy the focused widget, hence the QPointer.
        QPointer<QWidget> activo = focusWidget();
        // Cleared so that a value found after the step means the step itself called
        // EnfocarControl. That choice wins; otherwise the focus returns to the widget that had it.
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
        // Switches off both backward actions at once, without waiting for their update handlers,
        // which later set them again from Bof. If the move throws, these lines are skipped.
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
        // The mirror of actFirstExecute: at the last record the two forward actions go off until
        // the handlers read Eof.
        actLast->setEnabled(false);
        actNext->setEnabled(false);
    }, true);
}

void TfrmAncestroConsultas::actActualizarExecute()
{
    // Passes false, so the window keeps painting during a refresh, though the wait state still
    // applies.
    Navegar([this] { RefrescarMaestro(); }, false);
}

void TfrmAncestroConsultas::actFirstUpdate(QAction *Action)
{
    // Without a dataset the action stays enabled; with one, it is off only at the beginning.
    Action->setEnabled(!DstMaestro || !DstMaestro->Bof());
}

void TfrmAncestroConsultas::actPriorUpdate(QAction *Action)
{
    Action->setEnabled(!DstMaestro || !DstMaestro->Bof());
}

void TfrmAncestroConsultas::actNextUpdate(QAction *Action)
{
    // Forward moves depend on Eof as backward ones do on Bof, so a dataset that reports both, with
    // no record to move to either way, disables all four.
    Action->setEnabled(!DstMaestro || !DstMaestro->Eof());
}

void TfrmAncestroConsultas::actLastUpdate(QAction *Action)
{
    Action->setEnabled(!DstMaestro || !DstMaestro->Eof());
}

void TfrmAncestroConsultas::actActualizarUpdate(QAction *Action)
{
    // A dataset in any state other than dsBrowse, such as during an edit, cannot be refreshed from
    // here; without a dataset the action stays enabled.
    Action->setEnabled(!DstMaestro || DstMaestro->State() == platform::db::dsBrowse);
}
