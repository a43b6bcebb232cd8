/*
 * Builds the common window for working on a master dataset: actions, menus, toolbar and status
 * bar, and the steps behind them. The constructor binds an action's OnExecute to a handler and its
 * OnUpdate to a rule that enables or shows it. Those rules rest on EnEdicion, which joins the
 * form's own FModoEdit flag with the state of DstMaestro. Handlers that may take time run their
 * work through conFinal, so the wait state ends even after an error. FormCreate loads the bar
 * layout, FormShow resets the edit state, and FormClose saves the settings.
 */
#include "UfrmAncestroProcesoERP.h"

#include "uDxStatusBar.h"

#include "app/UInitApplication.h"
#include "app/uMirvaMessage.h"
#include "controls/uQvExitCheck.h"
#include "foundation/Exceptions.h"
#include "foundation/UAdministraprocesos.h"
#include "foundation/UDmImages.h"
#include "foundation/UKuvelException.h"
#include "foundation/uQvWriteToLog.h"
#include "foundation/uRadRepositoryImages.h"
#include "platform/db/DataSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>

using platform::db::dsBrowse;
using platform::db::dsEdit;
using platform::db::dsInsert;

namespace {

// Writes a start entry when created and an end entry when destroyed, so the end is logged on early
// returns and exceptions too. It must be a named local: an unnamed temporary would log both
// entries at once.
class LogStep
{
public:
    explicit LogStep(const char *method)
        : m_text(QStringLiteral("TfrmAncestroProcesoERP.") + QString::fromLatin1(method))
    {
        TManagedLogFile::Write(ltStart, m_text);
    }
    ~LogStep() { TManagedLogFile::Write(ltDown, m_text); }
    LogStep(const LogStep &) = delete;
    LogStep &operator=(const LogStep &) = delete;

private:
    QString m_text;
};

// Runs Work, then End, also when Work raises.
template <class W, class E>
void conFinal(W &&Work, E &&End)
{
    try {
        Work();
    } catch (...) {
        // End runs once on either path. On success it is called outside the try block, so an error
        // of its own does not start it a second time. If it raises here, its error replaces the
        // one from Work.
        End();
        throw;
    }
    End();
}

} // namespace

TfrmAncestroProcesoERP::TfrmAncestroProcesoERP(QWidget *AOwner) : TfrmAncestroInicialERP(AOwner)
{
    // DoShow passes this flag on to MostrarCerrandoAnteFalla, so a failure noted during creation
    // has to be stored before the window is shown.
    FcreateFail = false;
    MostrarTecladoAlIniciar = false;
    setWindowTitle(QStringLiteral("AncestroProceso"));

    // A helper that takes the focus for a moment in actLstExecute; it has to exist before an
    // action can run.
    BtnAuxiliar = CrearBotonAuxiliar();

    actEliminar = NuevaAccion("actEliminar", QStringLiteral("Eliminar"), QString(), QKeySequence(Qt::CTRL | Qt::Key_E), 13);
    actBuscar = NuevaAccion("actBuscar", QStringLiteral("Buscar"), QString(), QKeySequence(Qt::CTRL | Qt::Key_B), 12);
    actNuevo = NuevaAccion("actNuevo", QStringLiteral("Nuevo"), QString(), QKeySequence(Qt::CTRL | Qt::Key_N), 10);
    // Fills the four navigation pointers, which the bindings below dereference.
    NuevasAccionesNavegacion(14, actFirst, actPrior, actNext, actLast);
    actSalir = NuevaAccion("actSalir", QStringLiteral("Salir"), QString(), QKeySequence(Qt::ALT | Qt::Key_F4), 24);
    actImprimir = NuevaAccion("actImprimir", QStringLiteral("Imprimir"), QString(), QKeySequence(Qt::CTRL | Qt::Key_I), 18);
    // Hidden from the start but still bound and placed in the bars, so making it visible is enough
    // to offer it. The same goes for actEditar.
    actImprimir->setVisible(false);
    actActualizar = NuevaAccion("actActualizar", QStringLiteral("Actualizar"), QStringLiteral("Actualizar datos"),
                         QKeySequence(Qt::Key_F5), 11);
    actVerItemMenu = NuevaAccionDeMenu("actVerItemMenu", QStringLiteral("&Ver"));
    actConfigItemMenu = NuevaAccionDeMenu("actConfigItemMenu", QStringLiteral("&Configuración"));
    actEditar = NuevaAccion("actEditar", QStringLiteral("Editar"), QString(), QKeySequence(), 75);
    actEditar->setVisible(false);

    // From here on the handlers are paired: OnExecute runs a step, and OnUpdate works out again
    // whether the action is available. The lambdas hold the form pointer, so they must not be
    // called after the form is gone.
    ActAceptar->OnExecute = [this](QAction *a) { ActAceptarExecute(a); };
    ActAceptar->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeAceptar()); };
    actCancelar->OnExecute = [this](QAction *) { actCancelarExecute(); };
    actCancelar->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeCancelar()); };
    actNuevo->OnExecute = [this](QAction *) { actNuevoExecute(); };
    actNuevo->OnUpdate = [this](QAction *a) { actNuevoUpdate(a); };
    actEditar->OnExecute = [this](QAction *a) { actEditarExecute(a); };
    actEditar->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeEditar()); };
    actEliminar->OnExecute = [this](QAction *) { actEliminarExecute(); };
    actEliminar->OnUpdate = [this](QAction *a) { actEliminarUpdate(a); };
    actBuscar->OnExecute = [this](QAction *) { actBuscarExecute(); };
    actBuscar->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeBuscar()); };
    actFirst->OnExecute = [this](QAction *) { actFirstExecute(); };
    actFirst->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeIrPrimero()); };
    actPrior->OnExecute = [this](QAction *) { actPriorExecute(); };
    actPrior->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeIrAnterior()); };
    actNext->OnExecute = [this](QAction *) { actNextExecute(); };
    actNext->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeIrSiguiente()); };
    actLast->OnExecute = [this](QAction *) { actLastExecute(); };
    actLast->OnUpdate = [this](QAction *a) { a->setEnabled(PuedeIrUltimo()); };
    actActualizar->OnExecute = [this](QAction *) { actActualizarExecute(); };
    actActualizar->OnUpdate = [this](QAction *a) { actActualizarUpdate(a); };
    actImprimir->OnExecute = [this](QAction *) { actImprimirExecute(); };
    actImprimir->OnUpdate = [this](QAction *a) { a->setEnabled(!EnEdicion()); };
    actSalir->OnExecute = [this](QAction *) { actSalirExecute(); };
    actVerItemMenu->OnExecute = [this](QAction *) { actVerItemMenuExecute(); };
    // This rule changes visibility rather than the enabled state, so a menu with nothing to show
    // disappears. Ver1 and dxBarConfig are created further down; the lambdas read the members when
    // they run, not here.
    actVerItemMenu->OnUpdate = [this](QAction *a) { a->setVisible(TieneEnlacesVisibles(Ver1)); };
    actConfigItemMenu->OnExecute = [this](QAction *) { actConfigItemMenuExecute(); };
    actConfigItemMenu->OnUpdate = [this](QAction *a) { a->setVisible(TieneEnlacesVisibles(dxBarConfig)); };

    actConfigurarTeclas->SetImageIndex(29);
    actAyuda->SetImageIndex(19);
    ActOnScreenKeyboard->SetImageIndex(29);
    ActOnScreenNumPad->SetImageIndex(52);
    ActPopUp->SetImageIndex(51);

    // The bars.
    dxBarManager1 = CrearBarManager({QStringLiteral("Archivo"), QStringLiteral("Ver"), QStringLiteral("Menus"),
                                     QStringLiteral("Ayuda"), QStringLiteral("Configuracion")});
    dxBarManager1->OnHideCustomizingForm = [this] { dxBarManager1HideCustomizingForm(); };

    dxBarManager1Bar1 = CrearMenuPrincipal();

    // The menus and the toolbar share the same action objects, so enabling or hiding an action
    // changes both places at once.
    Archivo1 = AgregarMenu(dxBarManager1Bar1, QStringLiteral("&Archivo"), "Archivo1");
    Archivo1->addAction(ActAceptar);
    Archivo1->addAction(actCancelar);
    Archivo1->addAction(actActualizar);
    Archivo1->addSeparator();
    Archivo1->addAction(actImprimir);
    Archivo1->addAction(actSalir);

    Ver1 = AgregarMenu(dxBarManager1Bar1, actVerItemMenu->text(), "Ver1");
    Ver1->addAction(actBuscar);
    Ver1->addAction(actFirst);
    Ver1->addAction(actPrior);
    Ver1->addAction(actNext);
    Ver1->addAction(actLast);
    Ver1->addSeparator();
    Ver1->addAction(actNuevo);
    Ver1->addAction(actEliminar);
    Ver1->addSeparator();
    Ver1->addAction(ActPopUp);
    Ver1->addAction(ActOnScreenNumPad);
    Ver1->addAction(ActOnScreenKeyboard);

    dxBarConfig = AgregarMenu(dxBarManager1Bar1, actConfigItemMenu->text(), "dxBarConfig");
    dxBarConfig->addAction(actConfigurarTeclas);

    Ayuda1 = AgregarMenu(dxBarManager1Bar1, actAyuda->text(), "Ayuda1");
    Ayuda1->addAction(actAyuda);

    dxBarManager1Bar2 = CrearBarraUtiles();
    QToolBar *b = dxBarManager1Bar2;
    b->addAction(ActAceptar);
    b->addAction(actCancelar);
    b->addAction(actActualizar);
    b->addSeparator();
    b->addAction(actNuevo);
    b->addAction(actEliminar);
    b->addAction(actEditar);
    b->addSeparator();
    b->addAction(actBuscar);
    b->addAction(actFirst);
    b->addAction(actPrior);
    b->addAction(actNext);
    b->addAction(actLast);
    b->addSeparator();
    b->addAction(actImprimir);
    b->addSeparator();
    b->addAction(ActPopUp);
    b->addAction(ActOnScreenNumPad);
    b->addAction(ActOnScreenKeyboard);
    b->addSeparator();
    b->addAction(actConfigurarTeclas);
    b->addAction(actAyuda);
    b->addAction(actSalir);
    // A toolbar creates the button for an action when the action is added, so the names can only
    // be given after the addAction calls.
    NombrarBoton(b, ActAceptar, "Aceptar1");
    NombrarBoton(b, actCancelar, "Cancelar1");
    NombrarBoton(b, actActualizar, "Actualizar1");
    NombrarBoton(b, actNuevo, "Nuevo1");
    NombrarBoton(b, actEliminar, "Eliminar1");
    NombrarBoton(b, actEditar, "Editar");
    NombrarBoton(b, actBuscar, "itmBuscar");
    NombrarBotonesNavegacion(b, actFirst, actPrior, actNext, actLast);
    NombrarBoton(b, actImprimir, "Imprimir1");
    NombrarBoton(b, ActPopUp, "PopUp");
    NombrarBoton(b, ActOnScreenNumPad, "TecladoNumerico");
    NombrarBoton(b, ActOnScreenKeyboard, "TecladoAlfanumerico");
    NombrarBoton(b, actConfigurarTeclas, "dxTeclas");
    NombrarBoton(b, actAyuda, "itmAyuda");
    NombrarBoton(b, actSalir, "Salir1");

    dxStatusBarMain = CrearBarraEstado("dxStatusBarMain", {{150, 0}, {200, 1}, {120, 3}, {100, 2}});
}

TfrmAncestroProcesoERP::~TfrmAncestroProcesoERP() = default;

void TfrmAncestroProcesoERP::CrearListasImagenes()
{
    FImageList1 = TRadRepositoryImages::ImageList1(this);
    FImgLstTbLargeIcon = TRadRepositoryImages::ImgLstTbLargeIcon(this);
    FImageStatusBar = TRadRepositoryImages::imgStatusBar(this);
}

void TfrmAncestroProcesoERP::FormCreate()
{
    LogStep log("FormCreate");
    TfrmAncestroInicialERP::FormCreate();
    SetModoEdit(false);
    // Cleared so that the first control focused through EnfocarControl becomes the default one.
    DefaultControl = nullptr;
    dxBarManager1->LargeIcons = UsarIconosGrandes();
    {
        // A stored layout may leave a bar floating or the menu out of place:
        // those go back to where they were before the load.
        QList<std::pair<QString, TDetailDefaultsBars>> snapshot;
        // The snapshot has to be taken before the load, because RestaurarDisposicionBarras
        // compares against the places the bars had until then.
        GuardarDisposicionBarras(this, snapshot);
        dxBarManager1->IniFileName = PathConfigToolbarForm();
        dxBarManager1->LoadFromIniFile();
        RestaurarDisposicionBarras(this, snapshot);
        // menuBar() creates an empty bar when the window has none, so this comparison also catches
        // a menu that the load took out of the window.
        if (dxBarManager1Bar1 != menuBar())
            setMenuBar(dxBarManager1Bar1);
    }
    // The lists must be created before the status bar and the bars below receive them.
    CrearListasImagenes();
    dxStatusBarMain->SetImages(FImageStatusBar);
    ElegirImagenesBarras();
    QStringList &categories = dxBarManager1->Categories;
    // The categories get their accented names only after the load, which therefore still meets the
    // plain names given in the constructor. A name that is not found gives -1 and is skipped.
    for (auto &[from, to] : {std::pair{QStringLiteral("Configuracion"), QStringLiteral("Configuración")},
                             std::pair{QStringLiteral("Menus"), QStringLiteral("Menúes")}}) {
        const qsizetype i = categories.indexOf(from);
        if (i >= 0)
            categories[i] = to;
    }
}

void TfrmAncestroProcesoERP::ElegirImagenesBarras()
{
    UsarImagenesBarras(dxBarManager1, FImageList1, FImgLstTbLargeIcon, dxBarManager1Bar2);
}

bool TfrmAncestroProcesoERP::TieneEnlacesVisibles(const QMenu *Menu)
{
    if (!Menu)
        return false;
    const QList<QAction *> items = Menu->actions();
    // Separators are visible actions too, so they are left out; a menu with only separators and
    // hidden entries counts as empty.
    return std::any_of(items.cbegin(), items.cend(), [](const QAction *a) { return a->isVisible() && !a->isSeparator(); });
}

void TfrmAncestroProcesoERP::FormShow()
{
    LogStep log("FormShow");
    TfrmAncestroInicialERP::FormShow();
    // Reset at every showing and set only by ActAceptarExecute, so it tells whether changes were
    // accepted since the window was last shown.
    DatosAplicados = false;
    SetModoEdit(false);
    // Zero width keeps the button out of sight without hiding it. Qt gives no focus to a hidden
    // widget, and actLstExecute needs to move the focus here.
    BtnAuxiliar->setGeometry(BtnAuxiliar->x(), BtnAuxiliar->y(), 0, BtnAuxiliar->height());
    actVerItemMenu->setVisible(TieneEnlacesVisibles(Ver1));
    actConfigItemMenu->setVisible(TieneEnlacesVisibles(dxBarConfig));
    // The title in the menu bar is the menu's own action, separate from actVerItemMenu, so the
    // visibility has to be copied over. It must follow the two lines above, which compute it.
    Ver1->menuAction()->setVisible(actVerItemMenu->isVisible());
    dxBarConfig->menuAction()->setVisible(actConfigItemMenu->isVisible());
    FillStatusBar(dxStatusBarMain);
    CargarConfigTeclado();
}

void TfrmAncestroProcesoERP::FormClose()
{
    TfrmAncestroInicialERP::FormClose();
    // Pairs with CargarConfigTeclado in FormShow; the toolbar layout saved next is the one
    // FormCreate loads.
    GrabarConfigTeclado();
    GrabarToolbar();
}

void TfrmAncestroProcesoERP::GrabarToolbar()
{
    GrabarBarras(dxBarManager1);
}

void TfrmAncestroProcesoERP::DoShow()
{
    MostrarCerrandoAnteFalla(FcreateFail);
}

void TfrmAncestroProcesoERP::AbrirConfiguracionTeclas(bool Sistema)
{
    TfrmAncestroInicialERP::AbrirConfiguracionTeclas(Sistema);
    FillStatusBar(dxStatusBarMain);
}

bool TfrmAncestroProcesoERP::EnfocarControl(QWidget *Control)
{
    if (!Control)
        return false;
    // The first control focused through here is kept as the default, and later ones do not replace
    // it. FocoControlPorDefecto returns to it after accepting, cancelling, adding, editing or
    // deleting.
    if (!DefaultControl)
        DefaultControl = Control;
    return TfrmAncestroInicialERP::EnfocarControl(Control);
}

void TfrmAncestroProcesoERP::FocoControlPorDefecto()
{
    if (DefaultControl)
        EnfocarControl(DefaultControl);
}

void TfrmAncestroProcesoERP::AplicarTema()
{
    TfrmAncestroInicialERP::AplicarTema();
    AplicarTemaMenu(dxBarManager1Bar1);
    AplicarTemaBarra(dxBarManager1Bar2);
    AplicarTemaStatusBar(dxStatusBarMain);
    AplicarTemaBarManager(this);
}

// ---------------------------------------------------------------------------
// Rules

bool TfrmAncestroProcesoERP::MaestroEditando() const
{
    // The null and Active tests come first, so a form without a master, or with a closed one,
    // counts as not editing.
    return DstMaestro && DstMaestro->Active() && (DstMaestro->State() == dsEdit || DstMaestro->State() == dsInsert);
}

bool TfrmAncestroProcesoERP::EnEdicion()
{
    // Either source is enough: a form without a master relies on the flag alone, and a master
    // already in dsEdit or dsInsert counts even while the flag is false.
    return FModoEdit || MaestroEditando();
}

bool TfrmAncestroProcesoERP::PuedeAceptar()
{
    return EnEdicion();
}

bool TfrmAncestroProcesoERP::PuedeCancelar()
{
    return EnEdicion();
}

bool TfrmAncestroProcesoERP::PuedeAgregar()
{
    return !EnEdicion();
}

bool TfrmAncestroProcesoERP::PuedeBuscar()
{
    return !EnEdicion();
}

bool TfrmAncestroProcesoERP::PuedeIrAnterior()
{
    // Without a master there is no position to test, so outside edit mode the move stays enabled.
    return !EnEdicion() && (!DstMaestro || !DstMaestro->Bof());
}

bool TfrmAncestroProcesoERP::PuedeIrUltimo()
{
    return !EnEdicion() && (!DstMaestro || !DstMaestro->Eof());
}

bool TfrmAncestroProcesoERP::PuedeIrSiguiente()
{
    // Moving on and moving to the end share one rule, as both are pointless at Eof. PuedeIrPrimero
    // shares the rule of PuedeIrAnterior in the same way for Bof.
    return PuedeIrUltimo();
}

bool TfrmAncestroProcesoERP::PuedeIrPrimero()
{
    return PuedeIrAnterior();
}

bool TfrmAncestroProcesoERP::PuedeEliminar()
{
    if (EnEdicion())
        return false;
    if (!DstMaestro)
        return true;
    // Requires the cursor to stand on a real record: with 5 records, RecNo 0 or 6 disables the
    // action, and so does an empty or closed dataset.
    return DstMaestro->Active() && !DstMaestro->IsEmpty() && DstMaestro->RecNo() >= 1
           && DstMaestro->RecNo() <= DstMaestro->RecordCount();
}

bool TfrmAncestroProcesoERP::PuedeEditar()
{
    return !EnEdicion();
}

void TfrmAncestroProcesoERP::actNuevoUpdate(QAction *Sender)
{
    Sender->setEnabled(PuedeAgregar());
}

void TfrmAncestroProcesoERP::actEliminarUpdate(QAction *Sender)
{
    Sender->setEnabled(PuedeEliminar());
}

void TfrmAncestroProcesoERP::actActualizarUpdate(QAction *Action)
{
    // Disabled only when FModoEdit is set and there is no master in dsBrowse. With the flag set
    // and the master browsing, refreshing stays possible.
    Action->setEnabled(!(FModoEdit && (!DstMaestro || DstMaestro->State() != dsBrowse)));
}

QString TfrmAncestroProcesoERP::GetMsgEliminar()
{
    return QStringLiteral("¿Está seguro que quiere eliminar el registro?");
}

// ---------------------------------------------------------------------------
// Hiding groups of actions

void TfrmAncestroProcesoERP::OcultarAccionesEdicion()
{
    // Leaves actEditar as it is. Like the other hiding methods it works in one direction: none of
    // them makes an action visible again.
    ActAceptar->setVisible(false);
    actCancelar->setVisible(false);
    OcultarAltaBaja();
    OcultarNavegacion();
}

void TfrmAncestroProcesoERP::OcultarNavegacion()
{
    for (QAction *a : {actFirst, actNext, actPrior, actLast})
        a->setVisible(false);
}

void TfrmAncestroProcesoERP::OcultarAltaBaja()
{
    // Searching is hidden along with adding and deleting.
    for (QAction *a : {actBuscar, actEliminar, actNuevo})
        a->setVisible(false);
}

void TfrmAncestroProcesoERP::OcultarTeclados()
{
    ActOnScreenKeyboard->setVisible(false);
    ActOnScreenNumPad->setVisible(false);
}

void TfrmAncestroProcesoERP::OcultarMenuContextual()
{
    ActPopUp->setVisible(false);
}

void TfrmAncestroProcesoERP::OcultarConfigurarTeclas()
{
    actConfigurarTeclas->setVisible(false);
}

// ---------------------------------------------------------------------------
// Steps over the master

void TfrmAncestroProcesoERP::Refrescar()
{
    // A form may have no master; this step and the ones below then do nothing to a dataset.
    if (DstMaestro)
        DstMaestro->Refresh();
}

void TfrmAncestroProcesoERP::Cancelar()
{
    if (DstMaestro)
        DstMaestro->Cancel();
}

void TfrmAncestroProcesoERP::Eliminar()
{
    // Tested again here because PuedeEliminar also allows the action when there is no master.
    if (DstMaestro && DstMaestro->Active() && !DstMaestro->IsEmpty())
        DstMaestro->Delete();
}

void TfrmAncestroProcesoERP::Agregar()
{
    if (DstMaestro)
        DstMaestro->Append();
}

void TfrmAncestroProcesoERP::IrPrimero()
{
    // The dataset's move is passed as a member pointer, so the four navigation steps share the
    // single path through MoverMaestro.
    MoverMaestro(DstMaestro, &platform::db::TDataSet::First);
}

void TfrmAncestroProcesoERP::IrUltimo()
{
    MoverMaestro(DstMaestro, &platform::db::TDataSet::Last);
}

void TfrmAncestroProcesoERP::IrSiguiente()
{
    MoverMaestro(DstMaestro, &platform::db::TDataSet::Next);
}

void TfrmAncestroProcesoERP::IrAnterior()
{
    MoverMaestro(DstMaestro, &platform::db::TDataSet::Prior);
}

void TfrmAncestroProcesoERP::AgregarBotonesUtiles()
{
    // Painting is held back so the bar is redrawn once rather than after every added action.
    dxBarManager1Bar2->setUpdatesEnabled(false);
    // Qt takes an action off a widget before adding it again, so these four move behind whatever
    // was added after the constructor instead of appearing twice. The casts give the list one
    // element type.
    for (QAction *a : {static_cast<QAction *>(ActPopUp), static_cast<QAction *>(ActOnScreenNumPad),
                       static_cast<QAction *>(ActOnScreenKeyboard), static_cast<QAction *>(actSalir)})
        dxBarManager1Bar2->addAction(a);
    dxBarManager1Bar2->setUpdatesEnabled(true);
}

void TfrmAncestroProcesoERP::RecargarToolbar()
{
    dxBarManager1->IniFileName = PathConfigToolbarForm();
    dxBarManager1->LoadFromIniFile();
    setMenuBar(dxBarManager1Bar1);
    // Taking the bar out and adding it again puts it in the top area whatever the stored layout
    // says. Removing a toolbar also hides it, hence the show() at the end.
    removeToolBar(dxBarManager1Bar2);
    addToolBar(Qt::TopToolBarArea, dxBarManager1Bar2);
    dxBarManager1Bar2->show();
}

// ---------------------------------------------------------------------------
// Actions

void TfrmAncestroProcesoERP::actLstExecute(QAction *Action, bool &Handled)
{
    TfrmAncestroInicialERP::actLstExecute(Action, Handled);
    QWidget *previo = focusWidget();
    // With nothing focused, or with the helper button already focused, there is no pending input
    // to commit.
    if (!previo || previo == BtnAuxiliar)
        return;
    // A guarded pointer, because losing the focus can destroy the widget, as happens with a cell
    // editor in a grid.
    const QPointer<QWidget> dejado = previo;
    const QPointer<QAbstractItemView> grilla = GrillaDelEditor(previo);
    // A persistent index follows its cell if committing the value inserts or moves rows, and
    // becomes invalid if the row goes away.
    const QPersistentModelIndex celda = grilla ? grilla->currentIndex() : QModelIndex();
    // Lives until the method returns, so it covers both the move to the button and the way back.
    const TQvExitCheck::TCommitTrip viaje(previo);
    // Taking the focus away makes the current editor commit its value before the action works with
    // the data.
    BtnAuxiliar->setFocus(Qt::OtherFocusReason);
    if (focusWidget() == BtnAuxiliar) {
        // If the button got the focus, the editor let go. A cell editor that is gone or hidden
        // cannot be focused again, so the focus returns to its cell in the grid; otherwise it
        // returns to the same control.
        if (grilla && (!dejado || !dejado->isVisible()))
            VolverALaGrilla(grilla, celda);
        else if (dejado)
            EnfocarControl(dejado);
        return;
    }
    // The editor kept the focus (its value does not validate): nothing runs.
    Handled = true;
}

void TfrmAncestroProcesoERP::ActAceptarExecute(QObject *Sender)
{
    Q_UNUSED(Sender);
    IniciarEspera();
    conFinal(
        [this] {
            // The order matters: if AntesDeAceptar or AplicarCambios raises, the lines after it
            // are skipped, so edit mode stays on and DatosAplicados is not set. The user can then
            // correct the data and accept again.
            AntesDeAceptar();
            AplicarCambios();
            SetModoEdit(false);
            // Set before DespuesDeAceptar, so that step already sees the changes as applied.
            DatosAplicados = true;
            FocoControlPorDefecto();
            DespuesDeAceptar();
            AlCambiarModoEdicion(false);
        },
        [this] { FinalizarEspera(); });
}

void TfrmAncestroProcesoERP::actCancelarExecute()
{
    IniciarEspera();
    conFinal(
        [this] {
            // Same sequence as accepting, but DatosAplicados is left alone: an earlier accept
            // since the window was shown still counts.
            AntesDeCancelar();
            Cancelar();
            SetModoEdit(false);
            FocoControlPorDefecto();
            DespuesDeCancelar();
            AlCambiarModoEdicion(false);
        },
        [this] { FinalizarEspera(); });
}

void TfrmAncestroProcesoERP::actNuevoExecute()
{
    // On entering edit mode this call comes first, before the record is appended and the flag set;
    // on leaving it comes last, once the flag is cleared.
    AlCambiarModoEdicion(true);
    Agregar();
    SetModoEdit(true);
    FocoControlPorDefecto();
}

void TfrmAncestroProcesoERP::actEditarExecute(QObject *Sender)
{
    Q_UNUSED(Sender);
    AlCambiarModoEdicion(true);
    // Only the flag changes here. The master is not put into dsEdit, yet EnEdicion is true from
    // now on, which enables accept and cancel and disables navigation.
    SetModoEdit(true);
    FocoControlPorDefecto();
}

void TfrmAncestroProcesoERP::actEliminarExecute()
{
    IniciarEspera();
    conFinal(
        [this] {
            // The question takes the focus to the window; No leaves it where it was.
            QPointer<QWidget> antes = focusWidget();
            if (MirvaMessageBox(MsgEliminar(), QStringLiteral("Eliminar"), MB_YESNO) != IDYES) {
                if (antes)
                    antes->setFocus(Qt::OtherFocusReason);
                // Leaves only the lambda, so FinalizarEspera still runs.
                return;
            }
            Eliminar();
            SetModoEdit(false);
            FocoControlPorDefecto();
        },
        [this] { FinalizarEspera(); });
}

void TfrmAncestroProcesoERP::Navegar(const std::function<void()> &Paso)
{
    IniciarEspera();
    LockWindowUpdateNested(this);
    conFinal(
        [&] {
            // Remembers the focused control, since moving to another record can shift the focus.
            // The guarded pointer turns null if the step destroys the control, and then nothing is
            // focused again.
            QPointer<QWidget> activo = focusWidget();
            Paso();
            if (activo && focusWidget() != activo)
                EnfocarControl(activo);
        },
        [this] {
            // Undone in reverse order of the two calls above. Being in the final part, it also
            // runs when the step raises, so the window does not stay locked.
            LockWindowUpdateNested(nullptr);
            FinalizarEspera();
        });
}

void TfrmAncestroProcesoERP::actFirstExecute()
{
    Navegar([this] {
        IrPrimero();
        // Both actions are switched off at once, without waiting for the next OnUpdate, which
        // works the state out again from Bof. actLastExecute does the same with the two forward
        // actions.
        actFirst->setEnabled(false);
        actPrior->setEnabled(false);
    });
}

void TfrmAncestroProcesoERP::actPriorExecute()
{
    Navegar([this] { IrAnterior(); });
}

void TfrmAncestroProcesoERP::actNextExecute()
{
    Navegar([this] { IrSiguiente(); });
}

void TfrmAncestroProcesoERP::actLastExecute()
{
    Navegar([this] {
        IrUltimo();
        actLast->setEnabled(false);
        actNext->setEnabled(false);
    });
}

void TfrmAncestroProcesoERP::actActualizarExecute()
{
    IniciarEspera();
    conFinal(
        [this] {
            // Keeps the focus across the refresh the way Navegar does, but without locking the
            // window's painting.
            QPointer<QWidget> activo = focusWidget();
            Refrescar();
            if (activo && focusWidget() != activo)
                EnfocarControl(activo);
        },
        [this] { FinalizarEspera(); });
}

void TfrmAncestroProcesoERP::actSalirExecute()
{
    // Assumes the exit is wanted; only a refusal in the question below takes it back.
    // PuedeCerrarConEscape reads the result after running this action.
    salir = true;
    // The question depends on the master's state alone; FModoEdit by itself does not bring it up.
    if (DstMaestro && (DstMaestro->State() == dsEdit || DstMaestro->State() == dsInsert)) {
        if (MirvaMessageBox(QStringLiteral("La aplicación se encuentra en modo edición ¿Desea cerrarla sin actualizar?."),
                            QStringLiteral("Salir"), MB_YESNO)
            != IDYES)
            salir = false;
    }
    if (salir)
        close();
}

bool TfrmAncestroProcesoERP::PuedeCerrarConEscape()
{
    TFormAction *a = nullptr;
    for (TFormAction *candidate : actLst->FormActions()) {
        // Looked up by name without regard to case, and the first match wins.
        if (candidate->objectName().toLower() == QStringLiteral("actsalir")) {
            a = candidate;
            break;
        }
    }
    if (a) {
        // Brings the enabled state up to date before it is tested, as the last update may be old.
        a->Update();
        if (a->isEnabled() && a->isVisible()) {
            a->Execute();
            // The exit action closed the window itself: nothing is left to close.
            if (salir && isHidden())
                return false;
        }
    }
    // Holds the answer given in actSalirExecute: after No it is false and the window stays open.
    // If the exit action was missing, disabled or hidden, it is whatever value salir had before.
    return salir;
}

bool TfrmAncestroProcesoERP::FormKeyDown(QKeyEvent *Key)
{
    const bool esc = Key->key() == Qt::Key_Escape && Key->modifiers() == Qt::NoModifier;
    // Esc that belongs to the focused control (an open cell editor, a dropped
    // list, a grid editing its record, typed text) goes on to it.
    QWidget *focused = focusWidget();
    // Must be worked out before the base class handles the key, since that can change the focus or
    // the state of the control.
    const bool delControl = esc && focused && !EscapeCierraSegunControl(focused);
    const bool taken = TfrmAncestroInicialERP::FormKeyDown(Key);
    // Plain Esc is reported as handled unless the focused control wants it; with nothing focused
    // it also counts as handled. For other keys the base class decides.
    return taken || (esc && !delControl);
}

void TfrmAncestroProcesoERP::actVerItemMenuExecute()
{
    // Opens the menu right under its title, and only while that title is visible, because the
    // position is taken from the title's place in the menu bar.
    if (QAction *m = Ver1->menuAction(); m && m->isVisible())
        Ver1->popup(dxBarManager1Bar1->mapToGlobal(dxBarManager1Bar1->actionGeometry(m).bottomLeft()));
}

void TfrmAncestroProcesoERP::actConfigItemMenuExecute()
{
    if (QAction *m = dxBarConfig->menuAction(); m && m->isVisible())
        dxBarConfig->popup(dxBarManager1Bar1->mapToGlobal(dxBarManager1Bar1->actionGeometry(m).bottomLeft()));
}

// ---------------------------------------------------------------------------
// Default shortcut summary

void TfrmAncestroProcesoERP::ResumenShortcutsPorDefecto(QString &Texto)
{
    QString text;
    for (QAction *a : {static_cast<QAction *>(actSalir), static_cast<QAction *>(ActAceptar),
                       static_cast<QAction *>(actCancelar), static_cast<QAction *>(actActualizar),
                       static_cast<QAction *>(actNuevo), static_cast<QAction *>(actEliminar),
                       static_cast<QAction *>(actImprimir), static_cast<QAction *>(actConfigurarTeclas)}) {
        // Hidden actions are left out, so the summary lists only shortcuts of actions the window
        // offers.
        if (!a->isVisible())
            continue;
        QString entry;
        TextoShortcutAccion(a, entry);
        text += entry;
    }
    // Drops the last three characters, so TextoShortcutAccion has to end its entries with a
    // separator of exactly that length. If that separator changes, this number must change too.
    if (!text.isEmpty())
        text.chop(3);
    Texto = text;
}
