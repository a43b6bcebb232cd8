/*
 * Lets the clerk filter issued documents, fetch the matching ones into the data module's candidate
 * table, tick rows in a grid and hand the ticked table on. Construction makes the actions, then
 * the widgets that use them; the first show opens the lookup lists and sets the starting filters.
 * The search button sends the filters to the module, the grid shows the resulting table, and ticks
 * are written straight into it. Accepting has the module copy the selection before the dialog
 * finishes, because finishing closes that table. An application-wide event filter gives Esc two
 * meanings: undo the typing in the field, or leave the dialog.
 */
#include "ufrmSeleccionComprobante.h"

#include "GENCOT.h"
#include "UFrmDetalleCot.h"
#include "udmGeneracionCOT.h"

#include "app/ModalRunner.h"
#include "app/uInicializacion.h"
#include "app/uMirvaMessage.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"
#include "controls/UGridDelegates.h"
#include "controls/uQvExitCheck.h"
#include "forms/UClasificador.h"
#include "foundation/UDmImages.h"
#include "foundation/uQvWriteToLog.h"
#include "foundation/uRadRepositoryImages.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/Installation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace platform::db;
using platform::ui::ApplicationShell;

namespace {

const QString kTitulo = QStringLiteral("Selección de Comprobantes");

// Fields the grid shows, in their order from left to right. A field of the query that is not named
// here stays hidden, so a new visible column needs its name added at the wanted position.
const QStringList &Columnas()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList columnas = {
        QStringLiteral("Seleccion"),  QStringLiteral("T_Comp"),     QStringLiteral("N_Comp"),
        QStringLiteral("Fecha_Emis"), QStringLiteral("Cod_Client"), QStringLiteral("Razon_Soci"),
        QStringLiteral("Localidad"),  QStringLiteral("Nombre_Pro"), QStringLiteral("Cod_Sucurs"),
        QStringLiteral("Nombre_ven"), QStringLiteral("Destino"),    QStringLiteral("Cod_Postal"),
        QStringLiteral("Localidad_T"), QStringLiteral("Dom_Trans"), QStringLiteral("Detalle")};
    return columnas;
}

// Finds the model column of a field by name, ignoring case. Gives -1 when the table is closed or
// lacks the field; callers must test for it before using the result as a section number.
int ColumnaDe(const TDataSetModel *model, const QString &field)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->FieldAt(c)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Hides the columns missing from Columnas() and moves the rest into its order. It works on the
// header alone, so model column numbers do not change and delegates can still be assigned by them.
void MostrarColumnas(QTableView *view, TDataSetModel *model)
{
    QHeaderView *h = view->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        const TField *f = model->FieldAt(c);
        h->setSectionHidden(c, !f || !Columnas().contains(f->FieldName(), Qt::CaseInsensitive));
    }
    // Places are filled from the left. If T_Comp belongs at place 1 and is seen at 4, it moves to
    // 1 and those at 1 to 3 shift one to the right; place 0, already settled, is not touched.
    for (int i = 0; i < Columnas().size(); ++i) {
        const int c = ColumnaDe(model, Columnas()[i]);
        // moveSection takes places on screen, while c is a model column, hence the visualIndex
        // conversion on both lines.
        if (c >= 0 && h->visualIndex(c) != i)
            h->moveSection(h->visualIndex(c), i);
    }
}

// The tick of a row: drawn as a check box, one click turns it.
class TCheckDelegate : public QStyledItemDelegate
{
public:
    // The delegate does not write to the model: it reports the row to toggle, and the dialog
    // changes the dataset.
    TCheckDelegate(QObject *parent, std::function<void(int)> toggle)
        : QStyledItemDelegate(parent), FToggle(std::move(toggle))
    {}

    // Paints in two passes: the ordinary cell first, for background and selection, then the check
    // box over it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // Without this the value's own text would be drawn under the check box.
        base.text.clear();
        // An option may come without a widget; the application's style serves then.
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, w);
        // Centred in the cell by its own size: the style's sub-element
        // rectangle is placed within a check box's rectangle, not the cell's.
        QStyleOptionButton box;
        box.rect = QRect(0, 0, style->pixelMetric(QStyle::PM_IndicatorWidth, &box, w),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &box, w));
        // With a 16 by 16 indicator in a cell 60 wide and 22 high, about 22 pixels stay free at
        // either side and 3 above and below.
        box.rect.moveCenter(option.rect.center());
        // Reads the field's value rather than its display text, so the tick does not depend on how
        // a boolean is formatted.
        box.state = QStyle::State_Enabled
                    | (index.data(TDataSetModel::ValueRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
    }

    // No editor opens on a tick: editorEvent turns it directly, without a widget to commit or
    // cancel.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

    // Turns the tick on a left press or on Space and tells the view the event is spent. The model
    // argument is ignored because the change goes through FToggle.
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            FToggle(index.row());
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
            FToggle(index.row());
            return true;
        }
        // A double click arrives as press, release, double click, release. The press alone toggles
        // and the others are swallowed, so the tick turns once and not twice. Other events return
        // false and stay with the view.
        return event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonRelease;
    }

private:
    // Receives the view's row number, which ToggleSeleccion takes as a position among the
    // dataset's visible rows.
    std::function<void(int)> FToggle;
};

// The key of a lookup as the search expects it, not the text on screen. No key gives an empty
// string, which is how a filter left blank is sent.
QString Valor(const TDBLookupComboBoxMv *lookup)
{
    const DbValue v = lookup->KeyValue();
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// A date as the selection reads it, day first; empty without a date.
QString TextoFecha(const TDateMv *edit)
{
    // 5 March 2024 gives "05/03/2024". The fixed format keeps the result independent of the
    // regional settings.
    return edit->IsEmpty() ? QString() : edit->DateTime().toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Without a module of its own the dialog takes the global dmGenCOT. That may be null as well, so
// the methods test FModulo before using it.
TfrmSeleccionComprobante::TfrmSeleccionComprobante(QWidget *AOwner, TdmGenCOT *Modulo)
    : QDialog(AOwner), FModulo(Modulo ? Modulo : dmGenCOT)
{
    setObjectName(QStringLiteral("frmSeleccionComprobante"));
    setWindowTitle(kTitulo);
    resize(750, 640);
    // Without a session LogOnSvr keeps its initial value; the classifier receives it later.
    if (Inicializacion && Inicializacion->Logueo())
        LogOnSvr = Inicializacion->Logueo()->LogOnSvr();
    // Actions come first: the menus, tool bar and radio buttons made by CrearControles take these
    // pointers.
    CrearAcciones();
    CrearControles();
    // Qt emits finished after both accept and reject, so the candidate table is closed whichever
    // way the dialog ends.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    connect(qApp, &QApplication::focusChanged, this, &TfrmSeleccionComprobante::ControlEntrado);
    // Installed on the application to see keys before the fields do. It therefore receives events
    // of other windows too, which eventFilter has to let through.
    qApp->installEventFilter(this);
}

TfrmSeleccionComprobante::~TfrmSeleccionComprobante()
{
    // The application object may already be gone if the dialog is destroyed late in the shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
    // The model lets go of the table before its view is torn down.
    ModeloCandidatos->SetDataSet(nullptr);
}

// Photographs a field as the focus enters it: which edit, its text and, for a lookup, its key.
// EscapeDeshace compares against this photograph and Deshacer restores it.
void TfrmSeleccionComprobante::ControlEntrado(QWidget *Anterior, QWidget *Actual)
{
    // Actual is null when the focus leaves the application. The photograph is kept then, as it is
    // for menus and for other windows, so Esc still undoes the earlier typing after coming back.
    if (!Actual || Actual == this || Actual->window() != this || qobject_cast<QMenuBar *>(Actual)
        || qobject_cast<QMenu *>(Actual))
        return;
    // Only a move from another control of the dialog enters a field again:
    // coming back from a list, a message box or the menu bar is no new entry.
    const bool desdeOtroControl = Anterior && Anterior != Actual && Anterior->window() == this && Anterior != this
                                  && !qobject_cast<QMenuBar *>(Anterior) && !qobject_cast<QMenu *>(Anterior);
    auto *edit = qobject_cast<QLineEdit *>(Actual);
    // Typing "Ros", answering a message box and returning to the same edit keeps the old
    // photograph, so Esc still takes "Ros" away. Going to a check box and back counts as a new
    // entry, and "Ros" becomes the text to return to.
    if (edit && (edit != FEditEntrado || desdeOtroControl)) {
        FEditEntrado = edit;
        FTextoDeEntrada = edit->text();
        auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(edit);
        // A plain edit has no key; null keeps the previous lookup's key from lingering here.
        FClaveDeEntrada = lookup ? lookup->KeyValue() : DbValue::null();
    }
}

// Decides what Esc means for the focused control: true sends it to Deshacer, false lets it leave
// the dialog. A null control, one that is not a line edit and a read-only edit have nothing to
// undo.
bool TfrmSeleccionComprobante::EscapeDeshace(QWidget *Control) const
{
    auto *edit = qobject_cast<QLineEdit *>(Control);
    if (!edit || edit->isReadOnly())
        return false;
    // Without a photograph of this edit, Qt's modified flag is the one sign of typing.
    if (edit != FEditEntrado)
        return edit->isModified();
    if (auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(edit)) {
        // Typed text no row took yet (refused on the way out): the lookup's own.
        if (lookup->isModified())
            return true;
        const DbValue clave = lookup->KeyValue();
        // Two empty keys count as the same, an empty and a filled one as different, and equals is
        // asked only when both hold a value. A type entered with a null key and "   ", later
        // reading "", is thus unchanged, and Esc leaves.
        const bool mismaClave = clave.isEmptyOrNull() ? FClaveDeEntrada.isEmptyOrNull()
                                                      : (!FClaveDeEntrada.isEmptyOrNull() && clave.equals(FClaveDeEntrada));
        // The text follows the key; blanks alone (the type's on showing) are no typing.
        return !mismaClave || lookup->text().trimmed() != FTextoDeEntrada.trimmed();
    }
    // Qt keeps an edit modified after the clerk leaves it: a text typed on an
    // earlier visit is no typing of this one, and Esc is the dialog's.
    return edit->text() != FTextoDeEntrada;
}

// Takes back the typing of one field. A lookup returns to its key and text of entry, a control
// with its own exit check first gets the Esc itself, and a plain edit gets its text of entry back.
// Called from eventFilter once EscapeDeshace has said yes.
void TfrmSeleccionComprobante::Deshacer(QWidget *Control, const QKeyEvent *Escape)
{
    auto *edit = qobject_cast<QLineEdit *>(Control);
    if (!edit)
        return;
    // False means the photograph belongs to another edit, so its text and key must not be written
    // into this one.
    const bool entrado = edit == FEditEntrado;
    // Hands the field a copy of the key. The flag tells eventFilter to stand aside; without it the
    // filter would take the copy as a new Esc and call Deshacer again without end.
    auto pasarEscape = [&] {
        QKeyEvent copia(QEvent::KeyPress, Escape->key(), Escape->modifiers(), Escape->text());
        FPasandoEscape = true;
        try {
            // sendEvent returns after the delivery, so the flag covers this one key and nothing
            // that follows.
            QCoreApplication::sendEvent(edit, &copia);
        } catch (...) {
            // Left set after a throw, the flag would keep the filter in its passing mode and
            // switch off the shortcuts of the dialog.
            FPasandoEscape = false;
            throw;
        }
        FPasandoEscape = false;
    };
    if (auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(edit)) {
        // Its typing goes back to the key and text it began from.
        if (lookup->isModified()) {
            pasarEscape();
            // With the flag cleared, the next Esc is judged by comparing key and text instead of
            // being given to the lookup again.
            lookup->setModified(false);
            return;
        }
        if (entrado) {
            // Key first, text second: the text shown follows the key, and the text of entry may
            // differ from it, as the three blanks set on a null type do.
            lookup->SetKeyValue(FClaveDeEntrada);
            if (lookup->text() != FTextoDeEntrada)
                lookup->setText(FTextoDeEntrada);
        }
        lookup->setModified(false);
        lookup->selectAll();
        return;
    }
    // A control of ours takes back its own typing (its mask, its number);
    // it sees the Esc, the dialog does not close on it.
    if (TQvExitCheck::Of(edit)) {
        pasarEscape();
        // The control's own undo may stop short of the text of entry; in that case the code goes
        // on and restores it. Without a photograph there is nothing to compare, so the control's
        // result stands.
        if (!entrado || edit->text() == FTextoDeEntrada)
            return;
    }
    // The typing is undone, never the field emptied: the text of entry comes back.
    if (entrado)
        edit->setText(FTextoDeEntrada);
    // Matters when the edit has no photograph: its text stays, and a modified flag left on would
    // make EscapeDeshace answer yes at each Esc, so the key would not leave the dialog.
    edit->setModified(false);
}

// Handles two stages of a key. At ShortcutOverride it settles whether the key becomes a shortcut
// or goes to the field; at KeyPress it acts on Esc. Returning true stops the event there, false
// lets it go its usual way.
bool TfrmSeleccionComprobante::eventFilter(QObject *Watched, QEvent *Event)
{
    // The application also delivers events of objects that are not widgets; this test is what
    // makes the cast to QWidget below valid.
    if (!Watched->isWidgetType())
        return false;
    if (FPasandoEscape) {
        // The Esc handed to a field is the field's: no shortcut acts on it
        // (the dialog's Esc would close it), and one the field ignores goes
        // no further.
        if (Event->type() == QEvent::ShortcutOverride) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press
            // instead of firing a shortcut.
            Event->accept();
            return true;
        }
        // Qt passes an ignored key up to the parents. A receiver other than the focused widget
        // means the field ignored this Esc, and it must not reach the dialog.
        return Event->type() == QEvent::KeyPress && Watched != QApplication::focusWidget();
    }
    auto *w = static_cast<QWidget *>(Watched);
    // Keys of other windows, such as a message box or the detail dialog, and of menus are not this
    // dialog's business.
    if (w->window() != this || qobject_cast<QMenuBar *>(w) || qobject_cast<QMenu *>(w))
        return false;
    // The dialog's shortcuts go before the keys of its fields (an edit would
    // keep Ctrl+A for itself, a lookup too after its list took its row).
    if (Event->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(Event);
        // Esc is also a shortcut of actSalir. Claiming it here keeps that shortcut from firing, so
        // the key comes back as a KeyPress and the field's typing can be undone first. The keypad
        // modifier is ignored.
        if (k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            Event->accept();
            return true;
        }
        const QKeySequence tecla(k->keyCombination());
        for (QAction *a : actions()) {
            // Ignoring the event and stopping it keeps the field from claiming the key, so the
            // action fires. With candidates loaded, Ctrl+A in the locality field ticks the rows;
            // without them actSeleccionar is disabled, the loop finds nothing and the edit selects
            // its own text.
            if (a->isEnabled() && a->shortcuts().contains(tecla)) {
                Event->ignore();
                return true;
            }
        }
        return false;
    }
    if (Event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(Event);
    // Esc together with Shift, Ctrl or Alt is left to the field.
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget *foco = QApplication::focusWidget();
    // Acts where the key first arrives: the focused widget, or the dialog when nothing has the
    // focus. The same Esc on its way up through the parents is not handled a second time. The
    // search for a grid starts at the parent, so with the grid itself focused Esc leaves the
    // dialog.
    if (w != foco && !(w == this && !foco))
        return false;
    // An editor inside the grid belongs to the grid.
    for (QWidget *p = foco ? foco->parentWidget() : nullptr; p && p != this; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p))
            return false;
    ApplicationShell::Guard(this, [&] {
        if (EscapeDeshace(foco))
            Deshacer(foco, key);
        else
            actSalir->trigger();
    });
    // Stopped in both cases; otherwise QDialog would see the same Esc and close right after a
    // field was undone.
    return true;
}

// Creates the dialog's commands through one helper, so they share the same route: commit the
// focused field, then run the method.
void TfrmSeleccionComprobante::CrearAcciones()
{
    auto accion = [this](const char *name, const QString &caption, const QKeySequence &key, void (TfrmSeleccionComprobante::*slot)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // Adding the action to the dialog makes its shortcut work without a menu, and puts it in
        // the actions() list that eventFilter searches.
        addAction(a);
        // A menu's item acts on what the focused field holds, as its key does.
        connect(a, &QAction::triggered, this, [this, slot] {
            // If CommitFocus answers false the command does not run. This holds for leaving too,
            // as Esc reaches actSalir through this same route.
            ApplicationShell::Guard(this, [&] {
                if (TQvExitCheck::CommitFocus(this))
                    (this->*slot)();
            });
        });
        return a;
    };
    actAceptar = accion("actAceptar", QStringLiteral("&Aceptar"), QKeySequence(Qt::Key_F10),
                        &TfrmSeleccionComprobante::actAceptarExecute);
    // setShortcuts below replaces the whole list, which is why Alt+F4 is named again there. Esc
    // stands first because a menu shows the first shortcut.
    actSalir = accion("actSalir", QStringLiteral("&Salir"), QKeySequence(Qt::ALT | Qt::Key_F4),
                      &TfrmSeleccionComprobante::actSalirExecute);
    // The menu names Esc; the key itself goes first to the field, which
    // undoes its typing, and only then leaves (see eventFilter).
    actSalir->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_F4)});
    actLimpiar = accion("actLimpiar", QStringLiteral("Limpiar Grilla"), QKeySequence(Qt::CTRL | Qt::Key_L),
                        &TfrmSeleccionComprobante::actLimpiarExecute);
    actLimpiar->setToolTip(QStringLiteral("Limpiar"));
    actSeleccionar = accion("actSeleccionar", QStringLiteral("Seleccionar todo"), QKeySequence(Qt::CTRL | Qt::Key_A),
                            &TfrmSeleccionComprobante::actSeleccionarExecute);
    actDeseleccionar = accion("actDeseleccionar", QStringLiteral("Deseleccionar todo"),
                              QKeySequence(Qt::CTRL | Qt::Key_D), &TfrmSeleccionComprobante::actDeseleccionarExecute);
    actAyuda = accion("actAyuda", QStringLiteral("A&yuda"), QKeySequence(), &TfrmSeleccionComprobante::actAyudaExecute);
    actCerrar = accion("actCerrar", QStringLiteral("&Cerrar"), QKeySequence(), &TfrmSeleccionComprobante::actCerrarExecute);
    actHabituales = accion("actHabituales", QStringLiteral("Habituales"), QKeySequence(),
                           &TfrmSeleccionComprobante::actHabitualesExecute);
    actOcasionales = accion("actOcasionales", QStringLiteral("Ocasionales"), QKeySequence(),
                            &TfrmSeleccionComprobante::actOcasionalesExecute);
    actClasificador = accion("actClasificador", QStringLiteral("Clasificador"), QKeySequence(),
                             &TfrmSeleccionComprobante::actClasificadorExecute);
    // Whichever of the four asks for its update, the four are refreshed together from the state of
    // the candidate table.
    for (QAction *a : {actAceptar, actLimpiar, actSeleccionar, actDeseleccionar})
        ApplicationShell::SetActionUpdate(a, [this](QAction *) { ActualizarAcciones(); });
    // The image list may be missing or shorter than expected; the action then stays without a
    // picture.
    if (TImageList *imagenes = TRadRepositoryImages::Image16x16(this)) {
        auto icono = [imagenes](QAction *a, int i) {
            if (i < imagenes->Count())
                a->setIcon(imagenes->Icon(i));
        };
        icono(actAceptar, 0);
        icono(actSalir, 1);
    }
    // One variable serves the four pictures, so each must be assigned before the next GetIcon
    // overwrites it.
    QIcon icono;
    TRadRepositoryImages::GetIcon(ieActClean, icono, is16p);
    actLimpiar->setIcon(icono);
    TRadRepositoryImages::GetIcon(ieActSelectedFolder, icono, is16p);
    actSeleccionar->setIcon(icono);
    TRadRepositoryImages::GetIcon(ieActOpenFolder, icono, is16p);
    actDeseleccionar->setIcon(icono);
    TRadRepositoryImages::GetIcon(ieActHelp, icono, is16p);
    actAyuda->setIcon(icono);
}

// Builds the filters above and the grid below, and connects them. The grid gets its dataset here,
// while the lookups get theirs in FormShow, once the dialog is shown.
void TfrmSeleccionComprobante::CrearControles()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dxBarManager1Bar2 = new QMenuBar(this);
    dxBarManager1Bar2->setObjectName(QStringLiteral("dxBarManager1Bar2"));
    QMenu *archivo = dxBarManager1Bar2->addMenu(QStringLiteral("&Archivo"));
    archivo->setObjectName(QStringLiteral("mnuArchivo"));
    archivo->addAction(actAceptar);
    archivo->addAction(actSalir);
    QMenu *opciones = dxBarManager1Bar2->addMenu(QStringLiteral("O&pciones"));
    opciones->setObjectName(QStringLiteral("mnuOpciones"));
    opciones->addAction(actLimpiar);
    opciones->addAction(actSeleccionar);
    opciones->addAction(actDeseleccionar);
    // The menu bar shows the caption, the tool bar the picture.
    QAction *ayuda = dxBarManager1Bar2->addAction(actAyuda->text());
    ayuda->setObjectName(QStringLiteral("mnuAyuda"));
    // Passing through actAyuda keeps the focused-field commit that its own trigger performs.
    connect(ayuda, &QAction::triggered, actAyuda, &QAction::trigger);
    layout->setMenuBar(dxBarManager1Bar2);

    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setIconSize(QSize(16, 16));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxBarManager1Bar1->addAction(actAceptar);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(actLimpiar);
    dxBarManager1Bar1->addAction(actSeleccionar);
    dxBarManager1Bar1->addAction(actDeseleccionar);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(actAyuda);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(actSalir);
    layout->addWidget(dxBarManager1Bar1);

    cxSplitter1 = new QSplitter(Qt::Vertical, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    // Neither the filters nor the grid can be dragged down to nothing.
    cxSplitter1->setChildrenCollapsible(false);
    layout->addWidget(cxSplitter1, 1);

    auto *filtros = new QWidget(cxSplitter1);
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto *filtrosLayout = new QGridLayout(filtros);
    filtrosLayout->setContentsMargins(8, 6, 8, 6);

    auto etiqueta = [](QWidget *parent, const char *name, const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    auto lookup = [](QWidget *parent, const char *name) {
        auto *l = new TDBLookupComboBoxMv(parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    cxGroupBox1 = new QGroupBox(QStringLiteral(" Datos de Comprobantes "), filtros);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    auto *g1 = new QGridLayout(cxGroupBox1);
    DBLookupTipoComp = lookup(cxGroupBox1, "DBLookupTipoComp");
    DBLookupDesdeNum = lookup(cxGroupBox1, "DBLookupDesdeNum");
    DBLookupHastaNum = lookup(cxGroupBox1, "DBLookupHastaNum");
    dtDesdeFecha = new TDateMv(cxGroupBox1);
    dtDesdeFecha->setObjectName(QStringLiteral("dtDesdeFecha"));
    dtHastaFecha = new TDateMv(cxGroupBox1);
    dtHastaFecha->setObjectName(QStringLiteral("dtHastaFecha"));
    for (TDateMv *e : {dtDesdeFecha, dtHastaFecha}) {
        // No date until the user types one.
        e->Clear();
        e->setMaximumWidth(120);
    }
    g1->addWidget(etiqueta(cxGroupBox1, "lblTipoComp", QStringLiteral("Tipo: "), DBLookupTipoComp), 0, 0);
    g1->addWidget(DBLookupTipoComp, 0, 1);
    g1->addWidget(etiqueta(cxGroupBox1, "lblDesdeNum", QStringLiteral("Desde Número: "), DBLookupDesdeNum), 1, 0);
    g1->addWidget(DBLookupDesdeNum, 1, 1);
    g1->addWidget(etiqueta(cxGroupBox1, "lblHastaNum", QStringLiteral("Hasta Número: "), DBLookupHastaNum), 2, 0);
    g1->addWidget(DBLookupHastaNum, 2, 1);
    g1->addWidget(etiqueta(cxGroupBox1, "lblDesdeFecha", QStringLiteral("Desde Fecha: "), dtDesdeFecha), 3, 0);
    g1->addWidget(dtDesdeFecha, 3, 1);
    g1->addWidget(etiqueta(cxGroupBox1, "lblHastaFecha", QStringLiteral("Hasta Fecha: "), dtHastaFecha), 4, 0);
    g1->addWidget(dtHastaFecha, 4, 1);
    g1->setColumnStretch(1, 1);

    cxGroupBox2 = new QGroupBox(QStringLiteral(" Datos de Clientes "), filtros);
    cxGroupBox2->setObjectName(QStringLiteral("cxGroupBox2"));
    auto *g2 = new QGridLayout(cxGroupBox2);
    // Hooked to clicked and not to toggled: the action itself calls setChecked, which would emit
    // toggled and start it again. It also means that clicking the classifier button while it is
    // already chosen opens the classifier anew.
    auto radio = [this](const char *name, QAction *action) {
        auto *r = new QRadioButton(action->text(), cxGroupBox2);
        r->setObjectName(QString::fromLatin1(name));
        connect(r, &QRadioButton::clicked, action, &QAction::trigger);
        return r;
    };
    cxRadioButton1 = radio("cxRadioButton1", actHabituales);
    cxRadioButton2 = radio("cxRadioButton2", actOcasionales);
    cxRadioButton3 = radio("cxRadioButton3", actClasificador);
    auto *modos = new QHBoxLayout;
    modos->addWidget(cxRadioButton1);
    modos->addWidget(cxRadioButton2);
    modos->addWidget(cxRadioButton3);
    modos->addStretch();
    g2->addLayout(modos, 0, 0, 1, 2);
    DBLookupCliente = lookup(cxGroupBox2, "DBLookupCliente");
    DBLookupProvincia = lookup(cxGroupBox2, "DBLookupProvincia");
    txtLocalidad = edit(cxGroupBox2, "txtLocalidad");
    lblCliente = etiqueta(cxGroupBox2, "lblCliente", QStringLiteral("Cliente: "), DBLookupCliente);
    g2->addWidget(lblCliente, 1, 0);
    g2->addWidget(DBLookupCliente, 1, 1);
    g2->addWidget(etiqueta(cxGroupBox2, "lblProvincia", QStringLiteral("Provincia: "), DBLookupProvincia), 2, 0);
    g2->addWidget(DBLookupProvincia, 2, 1);
    g2->addWidget(etiqueta(cxGroupBox2, "lblLocalidad", QStringLiteral("Localidad: "), txtLocalidad), 3, 0);
    g2->addWidget(txtLocalidad, 3, 1);
    g2->setColumnStretch(1, 1);
    g2->setRowStretch(4, 1);

    cxGroupBox3 = new QGroupBox(QStringLiteral("Otros Datos "), filtros);
    cxGroupBox3->setObjectName(QStringLiteral("cxGroupBox3"));
    auto *g3 = new QGridLayout(cxGroupBox3);
    DBLookupDeposito = lookup(cxGroupBox3, "DBLookupDeposito");
    DBLookupTransporte = lookup(cxGroupBox3, "DBLookupTransporte");
    DBLookupVendedor = lookup(cxGroupBox3, "DBLookupVendedor");
    DBLookupZona = lookup(cxGroupBox3, "DBLookupZona");
    edImporteMinimo = new TNumEditMv(cxGroupBox3);
    edImporteMinimo->setObjectName(QStringLiteral("edImporteMinimo"));
    edCantidadMinima = new TNumEditMv(cxGroupBox3);
    edCantidadMinima->setObjectName(QStringLiteral("edCantidadMinima"));
    for (TNumEditMv *e : {edImporteMinimo, edCantidadMinima}) {
        e->SetDecimalPlaces(2);
        e->SetLinkStyle(lsNormal);
        e->setMaximumWidth(120);
    }
    chkComprobantesProcesados = new QCheckBox(QStringLiteral("Incluye comprobantes procesados"), cxGroupBox3);
    chkComprobantesProcesados->setObjectName(QStringLiteral("chkComprobantesProcesados"));
    cxCheckBox1 = new QCheckBox(QStringLiteral("Incluye Comprobantes que no Afectan Stock"), cxGroupBox3);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    // Hidden and left unticked, so the search receives false for it. It shares its grid cell with
    // the search button added further down.
    cxCheckBox1->setVisible(false);
    cxButton1 = new QPushButton(QStringLiteral("&Obtener comprobantes"), cxGroupBox3);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setToolTip(QStringLiteral("Alt+O"));
    // In a dialog Enter presses an auto-default button; off, Enter in a filter does not start a
    // search.
    cxButton1->setAutoDefault(false);
    QIcon buscar;
    TRadRepositoryImages::GetIcon(ieActSearch, buscar, is16p);
    cxButton1->setIcon(buscar);
    connect(cxButton1, &QPushButton::clicked, this, [this] { ApplicationShell::Guard(this, [this] { cxButton1Click(); }); });
    lblTransporte = etiqueta(cxGroupBox3, "lblTransporte", QStringLiteral("Transportista: "), DBLookupTransporte);
    g3->addWidget(etiqueta(cxGroupBox3, "lblDeposito", QStringLiteral("Depósito: "), DBLookupDeposito), 0, 0);
    g3->addWidget(DBLookupDeposito, 0, 1);
    g3->addWidget(lblTransporte, 1, 0);
    g3->addWidget(DBLookupTransporte, 1, 1);
    g3->addWidget(etiqueta(cxGroupBox3, "lblVendedor", QStringLiteral("Vendedor: "), DBLookupVendedor), 2, 0);
    g3->addWidget(DBLookupVendedor, 2, 1);
    g3->addWidget(etiqueta(cxGroupBox3, "lblZona", QStringLiteral("Zona: "), DBLookupZona), 3, 0);
    g3->addWidget(DBLookupZona, 3, 1);
    g3->addWidget(etiqueta(cxGroupBox3, "lblImporteMinimo", QStringLiteral("Desde importe total con impuestos:"),
                           edImporteMinimo),
                  0, 2);
    g3->addWidget(edImporteMinimo, 0, 3);
    g3->addWidget(etiqueta(cxGroupBox3, "lblCantidadMinima", QStringLiteral("Desde cantidad total de kilos:"),
                           edCantidadMinima),
                  1, 2);
    g3->addWidget(edCantidadMinima, 1, 3);
    g3->addWidget(chkComprobantesProcesados, 2, 2, 1, 2);
    g3->addWidget(cxCheckBox1, 3, 2, 1, 2);
    g3->addWidget(cxButton1, 3, 2, 1, 2, Qt::AlignRight);
    g3->setColumnStretch(1, 1);
    g3->setColumnMinimumWidth(2, 10);

    filtrosLayout->addWidget(cxGroupBox1, 0, 0);
    filtrosLayout->addWidget(cxGroupBox2, 0, 1);
    filtrosLayout->addWidget(cxGroupBox3, 1, 0, 1, 2);
    filtrosLayout->setColumnStretch(0, 1);
    filtrosLayout->setColumnStretch(1, 1);

    auto *abajo = new QWidget(cxSplitter1);
    abajo->setObjectName(QStringLiteral("pnlGrilla"));
    auto *abajoLayout = new QVBoxLayout(abajo);
    abajoLayout->setContentsMargins(8, 0, 8, 6);
    cxGrid1DBTableView1 = new QTableView(abajo);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view opens no editors by itself. The ticks do not need one, since their delegate
    // receives the mouse and key events directly.
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(22);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Columns are fitted to the rows in sight, not to every candidate of a long list.
    cxGrid1DBTableView1->horizontalHeader()->setResizeContentsPrecision(30);
    // The model is a child of the view and is destroyed with it, which is why the destructor
    // detaches the dataset beforehand.
    ModeloCandidatos = new TDataSetModel(cxGrid1DBTableView1);
    ModeloCandidatos->SetDataSet(FModulo ? FModulo->cmdSeleccionComprobantesB : nullptr);
    ModeloCandidatos->AttachView(cxGrid1DBTableView1);
    cxGrid1DBTableView1->setModel(ModeloCandidatos);
    auto *tick = new TCheckDelegate(cxGrid1DBTableView1, [this](int row) { ToggleSeleccion(row); });
    // Starting choices; FormShow narrows them to "Cliente" when module X is present.
    DelegadoDestino = new TFixedListDelegate(cxGrid1DBTableView1);
    DelegadoDestino->SetItems({QStringLiteral("Cliente"), QStringLiteral("Transportista")});
    auto *detalle = new TLinkDelegate(cxGrid1DBTableView1);
    // The columns exist once the table is open: shown, ordered and given their editors at every reset.
    auto columnas = [this, tick, detalle] {
        MostrarColumnas(cxGrid1DBTableView1, ModeloCandidatos);
        // After a reset the same column number may belong to another field, so old delegates are
        // removed before the new ones are assigned by name.
        for (int c = 0; c < ModeloCandidatos->columnCount(); ++c)
            cxGrid1DBTableView1->setItemDelegateForColumn(c, nullptr);
        const auto asignar = [this](const char *field, QAbstractItemDelegate *delegate) {
            const int c = ColumnaDe(ModeloCandidatos, QString::fromLatin1(field));
            if (c >= 0)
                cxGrid1DBTableView1->setItemDelegateForColumn(c, delegate);
        };
        asignar("Seleccion", tick);
        asignar("Destino", DelegadoDestino);
        asignar("Detalle", detalle);
    };
    connect(ModeloCandidatos, &QAbstractItemModel::modelReset, this, columnas);
    // Run once by hand as well, because the table may already be open and its reset long past.
    columnas();
    connect(detalle, &TLinkDelegate::clicked, this, [this](const QModelIndex &index) {
        ApplicationShell::Guard(this, [&] { cxGrid1DBTableView1DetallePropertiesStartClick(index.row()); });
    });
    abajoLayout->addWidget(cxGrid1DBTableView1, 1);
    auto *pie = new QHBoxLayout;
    cxCantSelected = edit(abajo, "cxCantSelected");
    // Being read-only, it has nothing for Esc to undo, so Esc here leaves the dialog.
    cxCantSelected->setReadOnly(true);
    cxCantSelected->setAlignment(Qt::AlignRight);
    cxCantSelected->setMaximumWidth(80);
    cxCantSelected->setText(QStringLiteral("0"));
    pie->addStretch();
    pie->addWidget(etiqueta(abajo, "lblCantidad", QStringLiteral("Cantidad de Registros: "), cxCantSelected));
    pie->addWidget(cxCantSelected);
    abajoLayout->addLayout(pie);
    // Extra height goes to the grid, the second pane.
    cxSplitter1->setStretchFactor(1, 1);

    // The type fills the number lists; the numbers check their range.
    connect(DBLookupTipoComp, &QLineEdit::textChanged, this,
            [this] { ApplicationShell::Guard(this, [this] { DBLookupTipoCompPropertiesChange(); }); });
    DBLookupDesdeNum->OnKeyValueAccepted = [this](TDBLookupControlMV *) {
        ApplicationShell::Guard(this, [this] { DBLookupDesdeNumPropertiesChange(); });
    };
    DBLookupHastaNum->OnKeyValueAccepted = [this](TDBLookupControlMV *) {
        ApplicationShell::Guard(this, [this] { DBLookupHastaNumPropertiesChange(); });
    };

    // Each call puts its second widget right after its first, so the chain has to be written from
    // front to back. A new control must be linked into both of its neighbours.
    setTabOrder(DBLookupTipoComp, DBLookupDesdeNum);
    setTabOrder(DBLookupDesdeNum, DBLookupHastaNum);
    setTabOrder(DBLookupHastaNum, dtDesdeFecha);
    setTabOrder(dtDesdeFecha, dtHastaFecha);
    setTabOrder(dtHastaFecha, cxRadioButton1);
    setTabOrder(cxRadioButton1, cxRadioButton2);
    setTabOrder(cxRadioButton2, cxRadioButton3);
    setTabOrder(cxRadioButton3, DBLookupCliente);
    setTabOrder(DBLookupCliente, DBLookupProvincia);
    setTabOrder(DBLookupProvincia, txtLocalidad);
    setTabOrder(txtLocalidad, DBLookupDeposito);
    setTabOrder(DBLookupDeposito, DBLookupTransporte);
    setTabOrder(DBLookupTransporte, DBLookupVendedor);
    setTabOrder(DBLookupVendedor, DBLookupZona);
    setTabOrder(DBLookupZona, edImporteMinimo);
    setTabOrder(edImporteMinimo, edCantidadMinima);
    setTabOrder(edCantidadMinima, chkComprobantesProcesados);
    setTabOrder(chkComprobantesProcesados, cxButton1);
    setTabOrder(cxButton1, cxGrid1DBTableView1);
}

// Asks the session when there is one, otherwise looks for the letter among the installed modules.
bool TfrmSeleccionComprobante::ExisteModulo(QChar Modulo) const
{
    if (Inicializacion)
        return Inicializacion->ExisteSistema(Modulo);
    return platform::win::Installation::installedModules().contains(Modulo);
}

// Centres the dialog and runs FormShow at the first show alone; FMostrado remembers it.
// Spontaneous events come from the window system, such as a restore from minimised, and do not
// move it.
void TfrmSeleccionComprobante::showEvent(QShowEvent *Event)
{
    // Opened centred on the window that opened it, inside on inside, as its
    // other dialogs; moved aside by the clerk, it stays there.
    if (!FMostrado && !Event->spontaneous()) {
        if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
            // The layout must settle first, as it may still change the size used for centring.
            if (layout())
                layout()->activate();
            // An owner whose inside is 1000 by 800 at (100, 100) has its centre at (599, 499). A
            // dialog of 750 by 640 has its own at (374, 319), so it opens at (225, 180).
            setGeometry(QRect(owner->geometry().center() - rect().center(), size()));
        }
    }
    QDialog::showEvent(Event);
    if (!FMostrado) {
        // Set before FormShow, so a throw in it or a show event during it does not run it again.
        FMostrado = true;
        ApplicationShell::Guard(this, [this] { FormShow(); });
    }
}

// Prepares the dialog once: opens and binds the lookup lists, then sets the starting filters and
// what depends on module X, and last puts the focus on the type. The focus comes after the values
// so that the photograph taken on entry holds the starting text.
void TfrmSeleccionComprobante::FormShow()
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TfrmSeleccionComprobante.FormShow"));
    FMostrado = true;
    // Decides three things below: the help file, whether "Transportista" is offered as a
    // destination, and whether the carrier filter can be used.
    const bool moduloX = ExisteModulo(u'X');
    ApplicationShell::SetHelpFile(platform::win::ExeInfo::programDir() + u'/'
                                  + (moduloX ? QStringLiteral("GV2") : QStringLiteral("GV")));
    if (FModulo) {
        // One entry per lookup, so the loop below can open, title and bind them in the same way.
        struct Lista
        {
            TDBLookupComboBoxMv *control;
            TADODataSetMV *datos;
            TDataSource *origen;
            // Field names separated by semicolons. The first is the key sent to the search, so
            // their order matters; titulos follows the same order.
            const char *campos;
            // Position in campos of the field shown in the box. For the zone, 1 shows NOMBRE_ZON
            // while the key is COD_ZONA. The type uses 0, because ActualizarRangoNumeros reads the
            // code from the box's text.
            int mostrado;
            QStringList titulos;
        };
        const Lista listas[] = {
            {DBLookupTransporte, FModulo->adsTransporte, FModulo->dsTransporte, "COD_TRANSP;NOMBRE_TRA", 1,
             {QStringLiteral("Código"), QStringLiteral("Nombre")}},
            {DBLookupCliente, FModulo->adsCliente, FModulo->dsCliente, "COD_CLIENT;RAZON_SOCI", 1,
             {QStringLiteral("Código"), QStringLiteral("Razón Social")}},
            {DBLookupTipoComp, FModulo->adsTipoComp, FModulo->dsTipoComp, "IDENT_COMP;DESCRIPCIO", 0,
             {QStringLiteral("Código"), QStringLiteral("Descripción")}},
            {DBLookupDeposito, FModulo->adsDeposito, FModulo->dsDeposito, "COD_SUCURS;NOMBRE_SUC", 1,
             {QStringLiteral("Código"), QStringLiteral("Sucursal")}},
            {DBLookupProvincia, FModulo->adsProvincia, FModulo->dsProvincia, "COD_PROVIN;NOMBRE_PRO", 1,
             {QStringLiteral("Código"), QStringLiteral("Provincia")}},
            {DBLookupVendedor, FModulo->adsVendedor, FModulo->dsVendedor, "COD_VENDED;NOMBRE_VEN", 1,
             {QStringLiteral("Código"), QStringLiteral("Vendedor")}},
            {DBLookupZona, FModulo->adsZona, FModulo->dsZona, "COD_ZONA;NOMBRE_ZON", 1,
             {QStringLiteral("Código"), QStringLiteral("Zona")}},
        };
        for (const Lista &l : listas) {
            // A list the module already has open is used as it is, not queried again; FormClose
            // leaves these lists open too.
            if (!l.datos->Active())
                l.datos->Open();
            const QStringList campos = QString::fromLatin1(l.campos).split(u';');
            for (int i = 0; i < campos.size(); ++i)
                if (TField *f = l.datos->FindField(campos[i]))
                    f->DisplayLabel = l.titulos.value(i);
            l.control->SetListSource(l.origen);
            l.control->SetKeyField(campos.first());
            l.control->SetListField(QString::fromLatin1(l.campos));
            l.control->SetListFieldIndex(l.mostrado);
            l.control->SetListFieldDisplayIndex(l.mostrado);
        }
    }
    DBLookupTipoComp->SetKeyValue(DbValue::null());
    // Blanks alone count as no type: ActualizarRangoNumeros trims them and keeps the numbers
    // disabled.
    DBLookupTipoComp->setText(QStringLiteral("   "));
    for (TDBLookupComboBoxMv *n : {DBLookupDesdeNum, DBLookupHastaNum})
        n->setEnabled(false);
    cxRadioButton1->setChecked(true);
    // setChecked does not emit clicked, so the action behind the radio button does not run and the
    // client type must be set by hand.
    FTipoCliente = QStringLiteral("H");
    DelegadoDestino->SetItems(moduloX ? QStringList{QStringLiteral("Cliente")}
                                      : QStringList{QStringLiteral("Cliente"), QStringLiteral("Transportista")});
    lblTransporte->setEnabled(!moduloX);
    DBLookupTransporte->setEnabled(!moduloX);
    // Starting minimums that the clerk can change. LimpiarFiltros does not reset them.
    edImporteMinimo->SetText(QStringLiteral("45000"));
    edCantidadMinima->SetText(QStringLiteral("4500"));
    FRadPureThemeStyler.SetStyleToMenuMain(dxBarManager1Bar2);
    FRadPureThemeStyler.SetStyleToToolBar(dxBarManager1Bar1);
    FRadPureThemeStyler.SetStyleToForm(this);
    ActualizarAcciones();
    DBLookupTipoComp->setFocus();
    TManagedLogFile::Write(ltDown, QStringLiteral("TfrmSeleccionComprobante.FormShow"));
}

// Ties both number lists to the type. Without a type they are emptied and disabled; with one the
// module loads its documents and both boxes share that single source.
void TfrmSeleccionComprobante::ActualizarRangoNumeros()
{
    const QString tipo = DBLookupTipoComp->text().trimmed();
    if (tipo.isEmpty()) {
        for (TDBLookupComboBoxMv *n : {DBLookupDesdeNum, DBLookupHastaNum}) {
            n->setEnabled(false);
            // Key and text both go, so no number stays behind as a filter without its type.
            n->SetKeyValue(DbValue::null());
            n->clear();
        }
        return;
    }
    if (!FModulo)
        return;
    // Must come before the loop, which looks up N_COMP in the table this call fills.
    FModulo->TraerComprobantes(tipo);
    for (TDBLookupComboBoxMv *n : {DBLookupDesdeNum, DBLookupHastaNum}) {
        if (TField *f = FModulo->adsComprobantes->FindField(u"N_COMP"))
            f->DisplayLabel = QStringLiteral("Número");
        n->SetListSource(FModulo->dsComprobantes);
        n->SetKeyField(QStringLiteral("N_COMP"));
        n->SetListField(QStringLiteral("N_COMP"));
        n->setEnabled(true);
    }
}

// Hooked to textChanged, which Qt also emits for text set by code. Clearing the type in
// LimpiarFiltros therefore disables the numbers as well.
void TfrmSeleccionComprobante::DBLookupTipoCompPropertiesChange()
{
    ActualizarRangoNumeros();
}

// Warns when the first number lies above the last and sends the focus to the last. It does not
// block the search; it only tells the clerk.
void TfrmSeleccionComprobante::ValidarRango()
{
    const QStringList rango = {DBLookupDesdeNum->text(), DBLookupHastaNum->text()};
    // The same pair of texts is judged once, so the warning does not come back until either number
    // changes.
    if (rango == FRangoJuzgado)
        return;
    // Noted before the message appears, because showing it and moving the focus may bring the
    // handlers here again.
    FRangoJuzgado = rango;
    // Compared as text, character by character: "00000020" against "00000005" gives more than 0
    // and warns, while equal numbers pass. This follows the numeric order when both have the same
    // width.
    if (DBLookupDesdeNum->text().compare(DBLookupHastaNum->text(), Qt::CaseSensitive) > 0) {
        MirvaMessageBox(QStringLiteral("Rango inválido"), GenCotTitulo, MB_OK | MB_ICONWARNING);
        DBLookupHastaNum->setFocus();
    }
}

void TfrmSeleccionComprobante::DBLookupDesdeNumPropertiesChange()
{
    // With no last number yet there is no range to judge; that waits until the clerk picks one.
    if (!DBLookupHastaNum->text().trimmed().isEmpty())
        ValidarRango();
}

void TfrmSeleccionComprobante::DBLookupHastaNumPropertiesChange()
{
    ValidarRango();
}

// Besides setting the type "H", puts back what the other two modes change in the client box and
// its label. LimpiarFiltros relies on it for that.
void TfrmSeleccionComprobante::actHabitualesExecute()
{
    cxRadioButton1->setChecked(true);
    DBLookupCliente->setEnabled(true);
    DBLookupCliente->setVisible(true);
    lblCliente->setText(QStringLiteral("Cliente: "));
    lblCliente->setPalette(QPalette());
    QFont f = lblCliente->font();
    f.setBold(false);
    lblCliente->setFont(f);
    FTipoCliente = QStringLiteral("H");
}

void TfrmSeleccionComprobante::actOcasionalesExecute()
{
    cxRadioButton2->setChecked(true);
    DBLookupCliente->setEnabled(false);
    // An occasional client has no key in the list. The old one is dropped so that the search
    // receives an empty client and not a leftover.
    DBLookupCliente->SetKeyValue(DbValue::null());
    DBLookupCliente->clear();
    FTipoCliente = QStringLiteral("O");
}

// Swaps the client box for a choice of folders. The label takes over its place and tells how many
// were chosen.
void TfrmSeleccionComprobante::actClasificadorExecute()
{
    cxRadioButton3->setChecked(true);
    DBLookupCliente->setEnabled(false);
    DBLookupCliente->setVisible(false);
    DBLookupCliente->SetKeyValue(DbValue::null());
    DBLookupCliente->clear();
    FTipoCliente = QStringLiteral("C");
    QString condicion;
    // The classifier writes its query condition into condicion.
    GetItemsPorRubroClasificador(u'V', LogOnSvr, condicion, true, false);
    // Kept in the module: cxButton1Click passes just the "C" and not the condition, so it has to
    // be stored before searching.
    if (FModulo)
        FModulo->Clasif_Query = condicion;
    QPalette p = lblCliente->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    lblCliente->setPalette(p);
    QFont f = lblCliente->font();
    f.setBold(true);
    lblCliente->setFont(f);
    // With three folders chosen the label reads "Carpetas seleccionadas: 3".
    lblCliente->setText(QStringLiteral("Carpetas seleccionadas: ")
                        + QString::number(GetFoldersNamesClasificador().size()));
}

// Runs the search with the filters as they stand: commits the field being left, lets the module
// refill the candidate table, then brings count, buttons and focus up to date. Filters left blank
// travel as empty strings.
void TfrmSeleccionComprobante::cxButton1Click()
{
    if (!FModulo)
        return;
    // As a click with the mouse does, the button takes the focus first: the
    // box being left checks what was typed, and a value it refuses (a
    // mistyped date) stops the search instead of being read as the last one.
    if (focusWidget() != cxButton1 && cxButton1->isVisible()) {
        cxButton1->setFocus(Qt::OtherFocusReason);
        if (focusWidget() != cxButton1)
            return;
    }
    TManagedLogFile::Write(ltStart, QStringLiteral("TfrmSeleccionComprobante.cxButton1Click"));
    // Stops repainting while the rows are replaced. Both ways out must switch it on again, or the
    // grid would stay frozen.
    cxGrid1DBTableView1->setUpdatesEnabled(false);
    // An empty minimum is sent as "0".
    auto minimo = [](const TNumEditMv *e) { return e->text().trimmed().isEmpty() ? QStringLiteral("0") : e->Text(); };
    try {
        // Set before the call, as the module is told the kind of load through this field and not
        // by an argument. actAceptarExecute sets 3 in the same way.
        FModulo->Tipo_Carga = 2;
        FModulo->ObtenerComprobantes(Valor(DBLookupTipoComp), Valor(DBLookupDesdeNum), Valor(DBLookupHastaNum),
                                     TextoFecha(dtDesdeFecha), TextoFecha(dtHastaFecha), FTipoCliente,
                                     Valor(DBLookupCliente), Valor(DBLookupProvincia), txtLocalidad->text(),
                                     Valor(DBLookupZona), Valor(DBLookupDeposito), Valor(DBLookupTransporte),
                                     Valor(DBLookupVendedor), cxCheckBox1->isChecked(), minimo(edImporteMinimo),
                                     minimo(edCantidadMinima), chkComprobantesProcesados->isChecked());
    } catch (...) {
        cxGrid1DBTableView1->setUpdatesEnabled(true);
        // The table may have changed before the failure, so the count is read again before the
        // exception goes on to the caller.
        MostrarCantidad();
        throw;
    }
    cxGrid1DBTableView1->setUpdatesEnabled(true);
    cxGrid1DBTableView1->resizeColumnsToContents();
    MostrarCantidad();
    ActualizarAcciones();
    // With the focus in the grid, Space can turn ticks at once.
    cxGrid1DBTableView1->setFocus();
    TManagedLogFile::Write(ltDown, QStringLiteral("TfrmSeleccionComprobante.cxButton1Click"));
}

// The order of the tests matters: the module must exist and the table be open before it is asked
// whether it is empty.
bool TfrmSeleccionComprobante::HayCandidatos() const
{
    return FModulo && FModulo->cmdSeleccionComprobantesB->Active() && !FModulo->cmdSeleccionComprobantesB->IsEmpty();
}

// Shows how many candidates the table holds, not how many are ticked. Without a module or with the
// table closed it shows 0.
void TfrmSeleccionComprobante::MostrarCantidad()
{
    const TDataSet *b = FModulo ? FModulo->cmdSeleccionComprobantesB : nullptr;
    cxCantSelected->setText(QString::number(b && b->Active() ? b->RecordCount() : 0));
}

void TfrmSeleccionComprobante::ActualizarAcciones()
{
    const bool hay = HayCandidatos();
    for (QAction *a : {actAceptar, actLimpiar, actSeleccionar, actDeseleccionar})
        a->setEnabled(hay);
}

// Turns the tick of one grid row. It makes that row the current record, so whatever reads the
// table afterwards finds it there.
void TfrmSeleccionComprobante::ToggleSeleccion(int Row)
{
    TDataSet *b = FModulo ? FModulo->cmdSeleccionComprobantesB : nullptr;
    // Guards against a table closed or shortened since the grid was painted.
    if (!b || !b->Active() || Row < 0 || Row >= int(b->VisibleRows().size()))
        return;
    b->MoveToIndex(Row);
    // A field can be changed only while its record is in edit state; Post stores the change and
    // ends that state.
    b->Edit();
    TField *f = b->FieldByName(u"Seleccion");
    f->SetAsBoolean(!f->AsBoolean());
    b->Post();
}

void TfrmSeleccionComprobante::MarcarTodos(bool Valor)
{
    TDataSet *b = FModulo ? FModulo->cmdSeleccionComprobantesB : nullptr;
    if (!b || !b->Active())
        return;
    // The grid would otherwise follow the cursor through the whole table, one row at a time.
    b->DisableControls();
    try {
        for (b->First(); !b->Eof(); b->Next()) {
            b->Edit();
            b->FieldByName(u"Seleccion")->SetAsBoolean(Valor);
            b->Post();
        }
    } catch (...) {
        // Each DisableControls needs its EnableControls, also after a failure; without it the grid
        // would stop following the table.
        b->EnableControls();
        throw;
    }
    b->EnableControls();
}

void TfrmSeleccionComprobante::actSeleccionarExecute()
{
    MarcarTodos(true);
}

void TfrmSeleccionComprobante::actDeseleccionarExecute()
{
    MarcarTodos(false);
}

void TfrmSeleccionComprobante::actAceptarExecute()
{
    // Checked again because the button's state may lag behind the table.
    if (!HayCandidatos())
        return;
    FModulo->Tipo_Carga = 3;
    // Must come before accept: that emits finished, and FormClose then closes the table this call
    // reads.
    FModulo->SincronizarGrillaSeleccionConGrillaAscii();
    accept();
}

void TfrmSeleccionComprobante::actSalirExecute()
{
    reject();
}

void TfrmSeleccionComprobante::actCerrarExecute()
{
    reject();
}

// Empties the filters and returns to usual clients. The minimum amounts and the tick for processed
// documents are left alone.
void TfrmSeleccionComprobante::LimpiarFiltros()
{
    // The type goes first; clearing its text already empties and disables the two numbers through
    // ActualizarRangoNumeros.
    for (TDBLookupComboBoxMv *l : {DBLookupTipoComp, DBLookupDesdeNum, DBLookupHastaNum, DBLookupCliente,
                                   DBLookupDeposito, DBLookupVendedor, DBLookupZona, DBLookupProvincia,
                                   DBLookupTransporte}) {
        l->SetKeyValue(DbValue::null());
        l->clear();
    }
    txtLocalidad->clear();
    dtDesdeFecha->Clear();
    dtHastaFecha->Clear();
    actHabitualesExecute();
    cxCheckBox1->setChecked(false);
}

// Clears the filters and also drops the candidates found, ticks included.
void TfrmSeleccionComprobante::actLimpiarExecute()
{
    LimpiarFiltros();
    if (FModulo) {
        TDataSet *b = FModulo->cmdSeleccionComprobantesB;
        // A record still being edited is posted first, so the table is not closed in the middle of
        // an edit.
        if (b->State() == dsEdit || b->State() == dsInsert)
            b->Post();
        b->Close();
    }
    cxCantSelected->setText(QStringLiteral("0"));
    // With the table closed the four row commands are disabled, this one among them, until a
    // search finds rows.
    ActualizarAcciones();
}

void TfrmSeleccionComprobante::actAyudaExecute()
{
    bool callHelp = true;
    ApplicationShell::InvokeHelp(1, HelpContext, callHelp);
}

// Opens the detail of the clicked row in a modal dialog on top of this one.
void TfrmSeleccionComprobante::cxGrid1DBTableView1DetallePropertiesStartClick(int Row)
{
    TDataSet *b = FModulo ? FModulo->cmdSeleccionComprobantesB : nullptr;
    if (!b || !b->Active() || Row < 0 || Row >= int(b->VisibleRows().size()))
        return;
    // The click gives a row, but the fields are read from the current record, so the cursor has to
    // move there first.
    b->MoveToIndex(Row);
    auto texto = [b](const char16_t *name) { return b->FieldByName(name)->AsString(); };
    TfrmDetalleCot detalle(this, FModulo);
    detalle.resize(750, detalle.height());
    // Loads the detail before the dialog runs, so that it opens on the data of this row.
    FModulo->ObtenerDetalleGrilla(texto(u"T_Comp"), texto(u"N_Comp"), texto(u"TComp_In_S"), texto(u"NComp_In_S"));
    RunModal(detalle);
}

// Runs after accepting and after leaving alike. The table belongs to the module and outlives the
// dialog, so it is closed here rather than by the destructor.
void TfrmSeleccionComprobante::FormClose()
{
    if (!FModulo)
        return;
    TDataSet *b = FModulo->cmdSeleccionComprobantesB;
    if (b->State() == dsEdit || b->State() == dsInsert)
        b->Post();
    b->Close();
}
