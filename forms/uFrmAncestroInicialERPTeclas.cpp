// The ancestor window's actions, shortcuts and keys: the action timing, the
// shortcut editor, the shortcuts from the shortcut table and their summary,
// Esc, and the key preview that runs hidden actions' shortcuts.
#include "uFrmAncestroInicialERP.h"
#include "uFrmAncestroInicialERP_p.h"

#include "UfrmConfigureKeysERP.h"

#include "app/uInicializacion.h"
#include "controls/UCWDBCombos.h"
#include "controls/UdxDBGrid.h"
#include "controls/uQvExitCheck.h"
#include "data/uShortCutText.h"
#include "platform/db/DataSetModel.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

using platform::db::DbValue;
using platform::ui::ApplicationShell;
using namespace AncestroInicialERP;

// ---------------------------------------------------------------------------
// Actions

void TfrmAncestroInicialERP::actLstExecute(QAction *Action, bool &Handled)
{
    Q_UNUSED(Handled);
    if (!AccionEnEjecucion.isEmpty())
        return;
    const auto *a = qobject_cast<TFormAction *>(Action);
    AccionEnEjecucion = a ? a->text() + QLatin1Char('(') + a->objectName() + QLatin1Char(')') : Action->objectName();
    AccionEnEjecucionDesde.start();
}

void TfrmAncestroInicialERP::actLstUpdate(QAction *Action, bool &Handled)
{
    if (NoEjecutarAcciones) {
        Action->setEnabled(false);
        Handled = true;
        return;
    }
    if (!AccionEnEjecucion.isEmpty()) {
        const qint64 ms = AccionEnEjecucionDesde.isValid() ? AccionEnEjecucionDesde.elapsed() : 0;
        WriteMessageLog(QStringLiteral("Tiempos"), AccionEnEjecucion + QLatin1Char(' ') + QString::number(ms),
                        QStringLiteral("TI"));
        AccionEnEjecucion.clear();
    }
}

void TfrmAncestroInicialERP::actSiguienteCampoExecute()
{
    QWidget *w = QApplication::focusWidget();
    if (w && w->window() == this)
        focusNextChild();
}

void TfrmAncestroInicialERP::actConfigurarTeclasExecute()
{
    ConfigurarTeclas(EsConfigKeyDelMainForm());
}

void TfrmAncestroInicialERP::ConfigurarTeclas(bool Sistema)
{
    LogStep log("ConfigurarTeclas");
    IniciarEspera();
    try {
        AbrirConfiguracionTeclas(Sistema);
    } catch (...) {
        FinalizarEspera();
        throw;
    }
    FinalizarEspera();
}

void TfrmAncestroInicialERP::AbrirConfiguracionTeclas(bool Sistema)
{
    // Freed also when showing fails.
    std::unique_ptr<TfrmConfigureKeysERP> editor(
        Create<TfrmConfigureKeysERP>(this, FlstAction, IDConfigKey()));
    AntesDeConfigurarTeclas(editor.get());
    // Only the main window offers to put back the keys of the whole system.
    editor->actValoresAnteriorSistema->setVisible(Sistema);
    editor->ShowModal();
}

void TfrmAncestroInicialERP::AntesDeConfigurarTeclas(QWidget *Editor)
{
    Q_UNUSED(Editor);
}

void TfrmAncestroInicialERP::ActPopUpExecute()
{
    QWidget *a = focusWidget();
    if (!a)
        return;
    // A grid with a popup menu shows it at its top-left corner.
    if (QMenu *menu = PopupMenuOf(a); menu && qobject_cast<QAbstractItemView *>(a)) {
        menu->popup(a->mapToGlobal(QPoint(0, 0)));
        return;
    }
    for (QWidget *p = a; p && p != this; p = p->parentWidget()) {
        if (auto *grid = qobject_cast<TdxDBGrid *>(p); grid && grid->PopupMenu) {
            grid->PopupMenu->popup(grid->mapToGlobal(QPoint(0, 0)));
            return;
        }
    }
    // Anything else: what the menu key does, the control's own menu at its
    // caret (a key event sent to the control would open nothing).
    QPoint at = a->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    if (at.isNull() || !a->rect().contains(at))
        at = a->rect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, a->mapToGlobal(at), QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(a, &menuKey);
}

TFormAction *TfrmAncestroInicialERP::AccionOcultaDeTecla(const QKeyEvent *Key) const
{
    const QKeySequence seq(Key->keyCombination());
    QList<TActionList *> listas = FlstAction;
    if (!listas.contains(actLst))
        listas.prepend(actLst);
    for (TActionList *list : std::as_const(listas)) {
        for (QAction *a : list->Actions()) {
            auto *fa = qobject_cast<TFormAction *>(a);
            if (fa && !fa->isVisible() && !fa->shortcut().isEmpty() && fa->shortcut() == seq)
                return fa;
        }
    }
    return nullptr;
}

void TfrmAncestroInicialERP::CargarShortcuts()
{
    if (Inicializacion && Inicializacion->ConfigureKeys())
        Inicializacion->ConfigureKeys()->GetShortCuts(FlstAction, IDConfigKey());
}

void TfrmAncestroInicialERP::SetearShortcuts()
{
    LogStep log("SetearShortcuts");
    if (ShortCutsInicializados)
        return;
    ShortCutsInicializados = true;
    try {
        CargarShortcuts();
    } catch (const std::exception &e) {
        // A window without its stored shortcuts keeps its own.
        TManagedLogFile::Write(ltError, logName("SetearShortcuts"), e);
    }
}

// ---------------------------------------------------------------------------
// Shortcut summary

void TfrmAncestroInicialERP::TextoShortcutAccion(QAction *Action, QString &Texto)
{
    Texto.clear();
    if (!Action)
        return;
    const QString t = ShortCutToTextEs(Action->shortcut());
    if (t.isEmpty())
        return;
    QString caption = Action->text();
    caption.remove(QLatin1Char('&'));
    Texto = caption + QStringLiteral(" (") + t + QStringLiteral(") - ");
}

void TfrmAncestroInicialERP::ResumenShortcutsPorDefecto(QString &Texto)
{
    Texto.clear();
}

void TfrmAncestroInicialERP::ResumenShortcuts(QString &Texto)
{
    QList<std::pair<int, QString>> rows;
    try {
        TdmConfigureKeys *dm = Inicializacion && Inicializacion->ConfigureKeys() ? Inicializacion->ConfigureKeys()->Datamodule() : nullptr;
        if (dm && dm->tblConfiguraTeclado) {
            for (TActionList *list : FlstAction) {
                for (QAction *a : list->Actions()) {
                    if (!dm->tblConfiguraTeclado->Locate(dm->IdxAccionForm, QStringLiteral("ACCION;FORM"),
                                                         {platform::db::DbValue(a->objectName()), platform::db::DbValue(IDForm())},
                                                         0))
                        continue;
                    const int orden = dm->tblConfiguraTeclado->FieldByName(u"ORDEN")->AsInteger();
                    if (orden == 0)
                        continue;
                    QString entry;
                    TextoShortcutAccion(a, entry);
                    rows << std::make_pair(orden, entry.left(110));
                }
            }
        }
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("ResumenShortcuts"), e);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString text;
    for (const auto &r : rows)
        text += r.second;
    if (text.isEmpty()) {
        ResumenShortcutsPorDefecto(Texto);
        return;
    }
    text.chop(3);
    Texto = text;
}

// ---------------------------------------------------------------------------
// Esc

bool TfrmAncestroInicialERP::CambiadoDesdeLaEntrada(QWidget *A) const
{
    // A lookup's key or a combo box's item changed by the arrow keys or a
    // pick from its list, which is closed: the value of entry is still there
    // to put back.
    if (auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(A); lookup && lookup == FEditEntrado) {
        if (lookup->ListVisible())
            return false;
        const DbValue clave = lookup->KeyValue();
        if (clave.isEmptyOrNull() || FClaveDeEntrada.isEmptyOrNull())
            return clave.isEmptyOrNull() != FClaveDeEntrada.isEmptyOrNull();
        return !clave.equals(FClaveDeEntrada);
    }
    // One with an exit check of its own takes back its value itself.
    if (auto *combo = qobject_cast<QComboBox *>(A); combo && combo == FComboEntrado && !TQvExitCheck::Of(combo))
        return !(combo->view() && combo->view()->isVisible()) && combo->currentIndex() != FIndiceDeEntrada;
    return false;
}

bool TfrmAncestroInicialERP::EscapeCierraSegunControl(QWidget *A) const
{
    if (!A)
        return true;
    // An editor inside a grid belongs to the grid: the grid is editing.
    for (QWidget *p = A->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(p))
            return false;
    }
    // A grid whose record is being edited or inserted: Esc is the grid's.
    for (QWidget *p = A; p && !p->isWindow(); p = p->parentWidget()) {
        platform::db::TDataSet *ds = nullptr;
        if (auto *grid = qobject_cast<TdxDBGrid *>(p))
            ds = grid->DataSet();
        else if (auto *view = qobject_cast<QAbstractItemView *>(p))
            if (auto *model = qobject_cast<platform::db::TDataSetModel *>(view->model()))
                ds = model->DataSet();
        if (ds && (ds->State() == platform::db::dsEdit || ds->State() == platform::db::dsInsert))
            return false;
    }
    if (CambiadoDesdeLaEntrada(A))
        return false;
    // Qt keeps an edit modified after the clerk leaves it: a text typed on an
    // earlier visit is no typing of this one, and Esc is the window's.
    if (auto *edit = qobject_cast<QLineEdit *>(A); edit && edit->isModified()
        && !(!TQvExitCheck::Of(edit) && edit == FEditEntrado && edit->text() == FTextoDeEntrada))
        return false;
    if (auto *memo = qobject_cast<QTextEdit *>(A); memo && memo->document()->isModified())
        return false;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(A); memo && memo->document()->isModified())
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(A); combo && combo->view() && combo->view()->isVisible())
        return false;
    return true;
}

bool TfrmAncestroInicialERP::FormKeyDown(QKeyEvent *Key)
{
    if (Key->key() != Qt::Key_Escape || Key->modifiers() != Qt::NoModifier)
        return false;
    // The window's own focused control: a key may reach the window before
    // its activation after a dialog, while the application has no focus yet.
    QWidget *A = focusWidget();
    // Esc in the menu bar leaves the menu bar and gives the field back.
    if (EsBarraDeMenu(A))
        return false;
    bool closed = false;
    if (EscapeCierraSegunControl(A) && PuedeCerrarConEscape() && ConfirmaCierreConEscape()) {
        CerrarPorEscape(this);
        closed = true;
    }
    bool insideGrid = false;
    for (QWidget *p = A ? A->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(p)) {
            insideGrid = true;
            break;
        }
    }
    // The value of entry comes back once, and the Esc goes no further: the
    // control's own Esc would put back its key of before over it.
    if (!insideGrid && CambiadoDesdeLaEntrada(A)) {
        if (auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(A)) {
            lookup->SetKeyValue(FClaveDeEntrada);
            if (lookup->text() != FTextoDeEntrada)
                lookup->setText(FTextoDeEntrada);
            lookup->setModified(false);
            lookup->selectAll();
        } else if (auto *combo = qobject_cast<QComboBox *>(A)) {
            combo->setCurrentIndex(FIndiceDeEntrada);
        }
        return true;
    }
    // A control with an exit check of its own undoes its typing itself.
    if (!insideGrid && !TQvExitCheck::Of(A)) {
        if (auto *edit = qobject_cast<QLineEdit *>(A); edit && edit->isModified()) {
            // The typing is undone, never the field emptied: the text of entry comes back.
            edit->setText(edit == FEditEntrado ? FTextoDeEntrada : edit->text());
            edit->setModified(false);
        } else if (auto *memo = qobject_cast<QTextEdit *>(A); memo && memo->document()->isModified()) {
            memo->document()->setModified(false);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(A); memo && memo->document()->isModified()) {
            memo->document()->setModified(false);
        }
    }
    return closed;
}

QString TfrmAncestroInicialERP::AyudaDeBarra(const QAction *Action)
{
    if (!Action)
        return QString();
    QString hint = Action->toolTip();
    if (hint == Action->text())
        hint = QString(hint).remove(QLatin1Char('&'));
    const QString keys = ShortCutToText(Action->shortcut());
    return keys.isEmpty() ? hint : hint + QStringLiteral(" (") + keys + QLatin1Char(')');
}

bool TfrmAncestroInicialERP::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // A button that takes the focus by its Alt+letter, on the way to the
    // window it opens (see RecordarCelda); the helper button's round trip
    // gives it back by code.
    if (event->type() == QEvent::FocusIn && w->window() == this && w != FBotonAuxiliar
        && qobject_cast<QAbstractButton *>(w)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ShortcutFocusReason)
            FBotonPorAtajo = w;
        else if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            FBotonPorAtajo = nullptr;
    }
    // A bar's button names the shortcut in force beside the hint.
    if (event->type() == QEvent::ToolTip && w->window() == this) {
        auto *button = qobject_cast<QToolButton *>(w);
        if (button && button->defaultAction() && qobject_cast<QToolBar *>(button->parentWidget())) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), AyudaDeBarra(button->defaultAction()),
                               button);
            return true;
        }
    }
    // Esc in the menu bar gives the field back. A cell's editor closed when
    // a menu took the keyboard: the bar would keep it, so the grid takes it,
    // on the same cell.
    if (event->type() == QEvent::KeyPress && w->window() == this && qobject_cast<QMenuBar *>(w) && w->hasFocus()
        && !QApplication::activePopupWidget() && FGrillaDejada && FTomoLaCelda && EsBarraDeMenu(FTomoLaCelda)) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const QPointer<QAbstractItemView> grilla = FGrillaDejada;
            const QPersistentModelIndex celda = FCeldaDejada;
            ApplicationShell::Guard(this, [&] { VolverALaGrilla(grilla, celda); });
            if (!w->hasFocus())
                return true;
        }
    }
    // The main form's look at the application's input.
    if (mainFormSlot() == this || (!mainFormSlot() && FOwnerIsApplication)) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Close: {
            bool handled = false;
            ApplicationShell::Guard(watched, [&] { OnMessage(watched, event, handled); });
            if (handled)
                return true;
            break;
        }
        default:
            break;
        }
    }
    // The window's shortcuts go before the keys of its controls (an edit
    // would otherwise keep Ctrl+A or Ctrl+L for itself).
    if (event->type() == QEvent::ShortcutOverride && w->window() == this && !EsBarraDeMenu(w)) {
        const QKeySequence seq(static_cast<QKeyEvent *>(event)->keyCombination());
        QList<QAction *> candidates = actions();
        candidates += actLst->Actions();
        for (QAction *a : std::as_const(candidates)) {
            if (a->isEnabled() && a->shortcut() == seq) {
                event->ignore();
                return true;
            }
        }
    }
    // A hidden action still answers its shortcut (Qt's shortcut map leaves
    // it out): a key no visible action took runs it.
    if (event->type() == QEvent::KeyPress && w->window() == this
        && (w == focusWidget() || (w == this && !focusWidget()))) {
        if (TFormAction *oculta = AccionOcultaDeTecla(static_cast<QKeyEvent *>(event))) {
            // One that did not run (disabled, no handler) leaves the key to the control.
            bool ran = false;
            ApplicationShell::Guard(oculta, [&] {
                ran = true;
                ran = !TQvExitCheck::CommitFocus(this) || oculta->ExecuteAunqueOculta();
            });
            if (ran)
                return true;
        }
    }
    // Key preview: the window sees Esc before its focused control.
    if (event->type() == QEvent::KeyPress && w->window() == this
        && (w == focusWidget() || (w == this && !focusWidget()))) {
        bool taken = false;
        ApplicationShell::Guard(this, [&] { taken = FormKeyDown(static_cast<QKeyEvent *>(event)); });
        return taken;
    }
    return false;
}
