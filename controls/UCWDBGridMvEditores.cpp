// The data-aware grid's editors: the in-place cell editor with its button,
// pick list and lookup drop-down, and the lookup and popup list boxes.
#include "UCWDBGridMv.h"
#include "UCWDBGridMv_p.h"

#include "UQvControlPrompts.h"

#include "uQvEditButton.h"

#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

using namespace platform::db;
using platform::ui::ApplicationShell;
using namespace DBGridMv;

namespace {

// Caps the search text of both list boxes; further characters are not added until the text is
// shortened or cleared.
const int kMaxSearch = 32;

} // namespace

// --- TDBGridInplaceEditMV --------------------------------------------------------------------

TDBGridInplaceEditMV::TDBGridInplaceEditMV(QWidget *AParent, TInplaceEditHost *AHost, int AColumn)
    : QLineEdit(AParent), FHost(AHost), FColumn(AColumn),
      FButtonWidth(AHost->EditHostWidget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, AHost->EditHostWidget())),
      FLookupSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("InplaceEditor"));
    setFrame(false);
    setMouseTracking(true);
    // The style has to be set before anything below asks for it: the button margin, and
    // ListField(), which returns null while the style is esSimple.
    FEditStyle = FHost->EditStyleFor(FColumn);
    TColumn *c = FHost->EditColumn(FColumn);
    TField *f = FHost->EditField(FColumn);
    // A lookup field is exempt from the CanModify test because the list writes its key field, not
    // the lookup field itself. CanModifyLookupKey() checks that key when a row is picked.
    setReadOnly((c && c->ReadOnly) || (f && !f->CanModify() && f->FieldKind() != fkLookup) || FHost->EditReadOnly());
    setFont(FHost->EditHostWidget()->font());
    if (FEditStyle != esSimple)
        setTextMargins(0, 0, FButtonWidth + 2, 0);
    if (f && isNumericField(f))
        setAlignment(Qt::AlignRight);
    // Kept because CloseUp() writes a pick to the dataset at once, so PutBackEntryValue() needs
    // the earlier value to undo it.
    if (TField *target = ListField())
        FEntryValue = target->Value();
}

// The list is detached from its dataset before the members are destroyed. Both pop-ups have no
// parent widget, so the unique_ptr members are what deletes them.
TDBGridInplaceEditMV::~TDBGridInplaceEditMV()
{
    if (FDataList)
        FDataList->SetListSource(nullptr, QString(), QString());
}

// Without a button the rectangle is empty and contains no point, so the mouse handlers need no
// style check of their own. For an editor 100 wide and a button of 17, the button covers x 83 to
// 99, or 0 to 16 in a right-to-left layout.
QRect TDBGridInplaceEditMV::ButtonRect() const
{
    if (FEditStyle == esSimple)
        return {};
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(0, 0, FButtonWidth, height());
    return QRect(width() - FButtonWidth, 0, FButtonWidth, height());
}

// Null also for a list style whose list has not been opened yet, since DropDown() creates the list
// on first use. Callers have to check.
QWidget *TDBGridInplaceEditMV::ActiveList() const
{
    if (FEditStyle == esPickList)
        return FPickList.get();
    if (FEditStyle == esDataList)
        return FDataList.get();
    return nullptr;
}

// Depends on FEditStyle. Null for the simple and ellipsis styles, and also when a lookup field
// yields no key field.
TField *TDBGridInplaceEditMV::ListField() const
{
    TField *f = FHost->EditField(FColumn);
    if (FEditStyle == esDataList)
        return lookupKeyField(f);
    return FEditStyle == esPickList ? f : nullptr;
}

void TDBGridInplaceEditMV::PutBackEntryValue()
{
    TField *target = ListField();
    // An unchanged value returns here, so a plain Esc does not put the dataset into edit state. An
    // open list returns too: Esc then only closes it.
    if (FListVisible || !target || target->Value() == FEntryValue)
        return;
    ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
        FHost->EditDataSource()->Edit();
        target->SetValue(FEntryValue);
        // The text comes from the cell's field, not from the target: for a lookup the target is
        // the key, while the cell shows the looked-up value.
        setText(FHost->EditField(FColumn)->DisplayText());
        setModified(false);
    });
}

// Every link has to allow writing: the key field, its dataset and the host. The lookup field's own
// CanModify is not asked, as it is never written.
bool TDBGridInplaceEditMV::CanModifyLookupKey() const
{
    TField *f = FHost->EditField(FColumn);
    TField *key = lookupKeyField(f);
    TDataSet *ds = FHost->EditDataSource()->DataSet();
    return key && key->CanModify() && ds && ds->CanModify() && !FHost->EditReadOnly();
}

// Fills, sizes and places the list for the current style, then marks it visible. Calling it with
// the list already open does nothing, which lets keyPressEvent() call it for each typed letter.
// CloseUp() is its counterpart.
void TDBGridInplaceEditMV::DropDown()
{
    if (FListVisible || (FEditStyle != esPickList && FEditStyle != esDataList))
        return;
    TColumn *c = FHost->EditColumn(FColumn);
    TField *f = FHost->EditField(FColumn);
    if (!c || !f)
        return;
    QWidget *list = nullptr;
    if (FEditStyle == esPickList) {
        // The list is created once and kept for later openings; its items are refilled each time.
        // A release inside it accepts, one outside does not.
        if (!FPickList) {
            FPickList = std::make_unique<TPopupListbox>();
            FPickList->OnCloseUp = [this](bool inside) { CloseUp(inside); };
        }
        FPickList->clear();
        FPickList->addItems(c->PickList);
        FPickList->setFont(FHost->EditHostWidget()->font());
        // With 10 items and DropDownRows 7 the list shows 7 rows; with 3 items it shows 3. At 18
        // pixels a row, the latter gives a height of 3 * 18 + 4 = 58. An empty list has no row to
        // measure, so the minimums of 11 pixels and one row apply.
        const int rows = qMin(int(c->PickList.size()), c->DropDownRows);
        const int itemHeight = qMax(11, FPickList->sizeHintForRow(0));
        int widest = width();
        for (int i = 0; i < FPickList->count(); ++i)
            widest = qMax(widest, FPickList->sizeHintForColumn(0) + 2 * FPickList->frameWidth() + 4);
        FPickList->resize(widest, qMax(1, rows) * itemHeight + 4);
        // Starts with nothing chosen, so that accepting without a pick leaves the cell as it is.
        // Only an item equal to the field's text is preselected below, the first one if several
        // are equal.
        FPickList->setCurrentRow(-1);
        FPickList->clearSelection();
        if (!f->IsNull()) {
            const QList<QListWidgetItem *> same = FPickList->findItems(f->Text(false), Qt::MatchExactly);
            if (!same.isEmpty())
                FPickList->setCurrentItem(same.first());
        }
        list = FPickList.get();
    } else {
        if (!FDataList) {
            FDataList = std::make_unique<TPopupDataListMv>();
            FDataList->OnCloseUp = [this](bool inside) { CloseUp(inside); };
        }
        // Typing in the open list overwrites the editor with the search text; a close that does
        // not accept puts this text back.
        FSavedText = f->DisplayText();
        FDataList->RowCount = c->DropDownRows;
        // The host is told before the list reads the dataset, so changes a handler makes to it,
        // such as opening it, are seen by SetListSource() below. That call resolves fields only on
        // an active dataset.
        FHost->EditLookupDropDown(f->LookupDataSet, f->LookupResultField);
        FLookupSource->SetDataSet(f->LookupDataSet);
        // For a lookup field the column's PickList holds field names, not values. Without any, the
        // list shows the result field alone.
        const QString listFields = c->PickList.isEmpty() ? f->LookupResultField : c->PickList.join(u';');
        // The list selects by a single key: of "A;B" only "A" is used.
        FDataList->SetListSource(f->LookupDataSet, f->LookupKeyFields.section(u';', 0, 0), listFields);
        FDataList->setFont(FHost->EditHostWidget()->font());
        int listWidth = width();
        FDataList->ListFieldIndex = 0;
        // With several fields the list is as wide as its columns together; with one field or none
        // named it takes the editor's width.
        if (c->PickList.size() >= 2) {
            listWidth = 0;
            const QFontMetrics metrics(FHost->EditHostWidget()->font());
            const int a = metrics.horizontalAdvance(u'a');
            // A field's display width, and the size of a text field, may be 0
            // (an integer field always has size 0): a column is never narrower
            // than the texts it shows.
            const int margin =
                2 * (FDataList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FDataList.get()) + 1) + 2;
            TDataSet *lds = f->LookupDataSet;
            const int rows = FDataList->model()->rowCount();
            for (int i = 0; i < c->PickList.size(); ++i) {
                TField *lf = lds ? lds->FindField(c->PickList.at(i)) : nullptr;
                // The first estimate is in characters: DisplayWidth 20 and Size 10 with an "a" of
                // 7 pixels give 140. A name that is no field gets 10 characters, so 70.
                int w = (lf ? qMax(lf->DisplayWidth, lf->Size()) : 10) * a;
                if (lf) {
                    // This measures each row of the lookup dataset, not just the rows on screen,
                    // so the time to open grows with the dataset.
                    for (int r = 0; r < rows; ++r)
                        w = qMax(w, metrics.horizontalAdvance(lds->FieldTextAt(r, lf)) + margin);
                }
                FDataList->setColumnWidth(i, w);
                listWidth += w;
                // Typing searches the result field when it is among the shown ones, because that
                // is the text the cell displays; otherwise the search stays on the first.
                if (c->PickList.at(i).compare(f->LookupResultField, Qt::CaseInsensitive) == 0 &&
                    FDataList->ListFieldIndex == 0)
                    FDataList->ListFieldIndex = i;
            }
            listWidth += 2 * FDataList->frameWidth();
            // The scroll bar of a long list takes its room beside the columns, not from the last one.
            if (rows > c->DropDownRows)
                listWidth += FDataList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FDataList.get());
        } else {
            FDataList->setColumnWidth(0, listWidth - 2 * FDataList->frameWidth());
        }
        const int rowHeight = FDataList->verticalHeader()->defaultSectionSize();
        // Unlike the pick list, the height is for DropDownRows rows even when the dataset has
        // fewer.
        FDataList->resize(listWidth, c->DropDownRows * rowHeight + 2 * FDataList->frameWidth());
        // A null or unknown key selects the first row, so accepting the list then writes that
        // row's key.
        if (TField *key = lookupKeyField(f))
            FDataList->SetKeyValue(key->Value());
        list = FDataList.get();
    }
    // Placing needs the final height to decide between below and above, so it comes after the
    // resize and before the show.
    PlaceList(list);
    list->show();
    FListVisible = true;
    // The list follows the window when it moves.
    window()->installEventFilter(this);
    update();
}

// With the editor's lower edge at 1000, a list 135 high and a screen area ending at 1079, the list
// would reach 1135, so it goes above, its lower edge on the editor's top.
void TDBGridInplaceEditMV::PlaceList(QWidget *list)
{
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen(); s && at.y() + list->height() > s->availableGeometry().bottom())
        at = mapToGlobal(QPoint(0, -list->height()));
    list->move(at);
}

// Installed on the window only while the list is open. The event goes on to the window in every
// case; this only reacts to it.
bool TDBGridInplaceEditMV::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == window() && FListVisible && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        if (QWidget *list = ActiveList())
            PlaceList(list);
    // The window closing (Alt+F4 reaches the window manager, not the editor)
    // takes the list's row first, as the window's other keys do.
    if (watched == window() && FListVisible && e->type() == QEvent::Close)
        CloseUp(true);
    return QLineEdit::eventFilter(watched, e);
}

bool TDBGridInplaceEditMV::event(QEvent *e)
{
    // Tab and the window's keys (F10, Alt+letter, Ctrl+Tab...) take the open
    // list's row first, then go on as they would with the list closed.
    if (e->type() == QEvent::ShortcutOverride && FListVisible) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Shift is left out of the mask because Shift+Tab arrives as Backtab and has to count as
        // well. Ctrl+Tab is left to IsWindowKey().
        const bool tab = (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                         !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // ShortcutOverride comes before the key is acted on. Closing here writes the row while the
        // editor still has the focus; focusOutEvent() would close the list without accepting, and
        // after this it finds nothing open.
        if (tab || ApplicationShell::IsWindowKey(k, window()))
            CloseUp(true);
    }
    // A press anywhere but on the editor and its list closes the list, not accepting.
    if (e->type() == platform::ui::CancelModeEvent::type()) {
        QWidget *sender = static_cast<platform::ui::CancelModeEvent *>(e)->Sender();
        QWidget *list = ActiveList();
        // The sender may be a child of the list, such as its viewport or scroll bar, hence the
        // isAncestorOf() test besides the plain comparison.
        if (FListVisible && sender != this && !(list && (sender == list || list->isAncestorOf(sender))))
            CloseUp(false);
        return true;
    }
    return QLineEdit::event(e);
}

void TDBGridInplaceEditMV::CloseUp(bool AAccept)
{
    // Makes repeated calls harmless: a key, a mouse release, the closing window and the loss of
    // focus may each ask for the same close.
    if (!FListVisible)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    TField *f = FHost->EditField(FColumn);
    TDataSet *ds = FHost->EditDataSource()->DataSet();
    if (FEditStyle == esDataList && FDataList) {
        // Read before SetListSource(nullptr), which resets the model and with it the selection;
        // afterwards KeyValue() would be unassigned.
        const DbValue value = FDataList->KeyValue();
        FDataList->hide();
        FDataList->SetListSource(nullptr, QString(), QString());
        FDataList->ClearSearch();
        FLookupSource->SetDataSet(nullptr);
        // Cleared before the write, so that anything the write sets off that calls CloseUp() again
        // returns at its first test.
        FListVisible = false;
        if (AAccept && !value.isEmptyOrNull() && CanModifyLookupKey()) {
            ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
                FHost->EditDataSource()->Edit();
                // Only the key is written. The cell's text is then read back from the lookup
                // field, which follows the key, instead of being taken from the list.
                lookupKeyField(f)->SetValue(value);
                setText(f->DisplayText());
            });
        } else if (!AAccept) {
            setText(FSavedText);
        }
    } else if (FPickList) {
        QListWidgetItem *chosen = FPickList->currentItem();
        // Current is not enough: an item can be current without being selected, and only a
        // selected one counts as chosen.
        const bool selected = chosen && chosen->isSelected();
        const QString value = selected ? chosen->text() : QString();
        FPickList->hide();
        FListVisible = false;
        // Without a chosen item the cell keeps what it had.
        if (AAccept && selected && !isReadOnly() && f && f->CanModify() && ds && ds->CanModify()) {
            ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
                FHost->EditDataSource()->Edit();
                // If the field rejects the value with an exception, the two lines below are
                // skipped and the editor keeps its text.
                f->SetText(value);
                setText(value);
                setModified(false);
            });
        }
    }
    FListVisible = false;
    // Ends what DropDown() installed; the window's moves no longer matter once the list is hidden.
    window()->removeEventFilter(this);
    update();
}

void TDBGridInplaceEditMV::ClickButton()
{
    FHost->EditButtonClick();
}

// Has to agree with keyPressEvent(), which does the work for the keys claimed here. Enter with the
// list closed is not claimed, so it stays with the delegate. Alt combinations are left out because
// Alt+Enter and Alt+Esc do not close the list.
bool TDBGridInplaceEditMV::WantsKey(const QKeyEvent *e) const
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (FListVisible && (enter || key == Qt::Key_Escape) && !(e->modifiers() & Qt::AltModifier))
        return true;
    if (FEditStyle == esEllipsis && enter && e->modifiers() == Qt::ControlModifier)
        return true;
    return false;
}

bool TDBGridInplaceEditMV::RefusesText()
{
    // Text that was not typed is not checked: setText() clears the modified flag, so a picked or
    // restored value passes without a message.
    if (!isModified() || isReadOnly())
        return false;
    // Starts as refused and is cleared only when the check gets past its possible exception, so a
    // raised error leaves it true.
    bool refused = true;
    ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
        CheckNumericCellText(FHost->EditField(FColumn), text());
        refused = false;
    });
    return refused;
}

// The order of the tests decides who gets a key: the column's menu, the window's page keys, the
// grid's row delete, the read-only filter, the list, the grid's navigation, the character rules
// and last the line edit. A new key has to go before the first test that would swallow it.
void TDBGridInplaceEditMV::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // A shortcut of the column's own menu wins.
    if (TColumn *c = FHost->EditColumn(FColumn); c && c->PopupMenu) {
        const QKeySequence pressed(e->keyCombination());
        for (QAction *a : c->PopupMenu->actions()) {
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                a->trigger();
                return;
            }
        }
    }
    // The window's page switch: the grid passes it on to its parents.
    if (isPageKey(e)) {
        e->ignore();
        return;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool alt = mods & Qt::AltModifier;
    // Ctrl+Del is the grid's: it deletes the row, not a word of the cell.
    if (key == Qt::Key_Delete && (mods & Qt::ControlModifier)) {
        // The grid gets a copy, so whether it accepts or ignores the key does not change the
        // editor's own event.
        QKeyEvent copy(QEvent::KeyPress, key, mods, e->text());
        FHost->EditKeyToHost(&copy);
        return;
    }
    // A read-only pick list: the value comes from the list only.
    if (FHost->EditReadOnlyPickList() && FHost->EditColumn(FColumn) &&
        !FHost->EditColumn(FColumn)->PickList.join(QString()).isEmpty()) {
        // Compared without modifiers, so Alt+Down still opens the list. Letters are stopped here
        // and therefore neither open the list nor search in it.
        static const QList<int> allowed = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                                           Qt::Key_Escape, Qt::Key_PageUp,  Qt::Key_PageDown, Qt::Key_End,
                                           Qt::Key_Home,   Qt::Key_Left,    Qt::Key_Right,  Qt::Key_Up,
                                           Qt::Key_Down};
        if (!allowed.contains(key)) {
            // Keys without text, such as Shift alone, are dropped silently; only a refused
            // character beeps.
            if (!e->text().isEmpty())
                QvControlPrompts::Beep();
            return;
        }
    }
    if (FEditStyle == esPickList || FEditStyle == esDataList) {
        if ((enter || key == Qt::Key_Escape) && !alt && FListVisible) {
            // Enter accepts the selected row, Esc leaves the cell's value alone.
            CloseUp(enter);
            return;
        }
        // F4 closes the open list as Alt+Down does.
        if (key == Qt::Key_F4 && !(mods & ~Qt::KeypadModifier) && FListVisible) {
            CloseUp(true);
            return;
        }
        if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (FListVisible)
                CloseUp(true);
            else
                DropDown();
            return;
        }
        // Delete empties the whole lookup by clearing its key, not one character of the text. When
        // the key cannot be written the key press is swallowed all the same.
        if (key == Qt::Key_Delete && FEditStyle == esDataList) {
            if (CanModifyLookupKey()) {
                ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
                    FHost->EditDataSource()->Edit();
                    lookupKeyField(FHost->EditField(FColumn))->Clear();
                    clear();
                    setModified(false);
                });
            }
            return;
        }
        const bool letterOrDigit = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
        // No return here: the letter that opens the list goes on to it below and becomes the first
        // character of the search.
        if (letterOrDigit && !(mods & (Qt::AltModifier | Qt::ControlModifier)))
            DropDown();
        // An open list takes all keys that get this far, arrows and Home or End included, so the
        // navigation rules below apply only with the list closed.
        if (FListVisible) {
            if (FEditStyle == esPickList) {
                FPickList->HandleKey(e);
            } else {
                FDataList->HandleKey(e);
                // The editor mirrors the search text of the lookup list, which may be shorter than
                // what was typed, because a numeric search drops characters that match nothing.
                // The pick list leaves the editor's text alone.
                setText(FDataList->SearchText());
                end(false);
            }
            return;
        }
    }
    auto toGrid = [&] {
        // These keys may leave the cell, so text that cannot be stored keeps the editor open. Each
        // use of toGrid is followed by a return, so the editor is not touched after the grid has
        // had the key.
        if (RefusesText())
            return;
        QKeyEvent copy(QEvent::KeyPress, key, mods, e->text());
        FHost->EditKeyToHost(&copy);
    };
    const bool ctrl = mods & Qt::ControlModifier;
    // Left and Right leave the cell only at its ends or with all the text selected. In "abc", Left
    // goes to the grid with the cursor at 0 or all 3 characters selected; with the cursor at 2, or
    // only "ab" selected, it stays in the editor.
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = int(selectedText().size());
    if (key == Qt::Key_Left &&
        (ctrl || (selStart == 0 && (selLength == 0 || selLength == text().size())))) {
        toGrid();
        return;
    }
    if (key == Qt::Key_Right &&
        (ctrl || (selStart + selLength == text().size() && (selLength == 0 || selStart == 0)))) {
        toGrid();
        return;
    }
    // Home and End at the editor's ends are the data-aware grid's, as Left and Right are.
    const bool homeEnd = FHost->EditHomeEndToHost();
    if (homeEnd && key == Qt::Key_Home &&
        (ctrl || (selStart == 0 && (selLength == 0 || selLength == text().size())))) {
        toGrid();
        return;
    }
    if (homeEnd && key == Qt::Key_End &&
        (ctrl || (selStart + selLength == text().size() && (selLength == 0 || selStart == 0)))) {
        toGrid();
        return;
    }
    if (FEditStyle == esEllipsis && ((enter && mods == Qt::ControlModifier) || key == Qt::Key_F7)) {
        ClickButton();
        return;
    }
    // Tested before the character rules below, which would take a keypad plus or minus as a typed
    // sign.
    if ((mods & Qt::KeypadModifier) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        toGrid();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        toGrid();
        return;
    }
    const bool paste = e->matches(QKeySequence::Paste);
    const QString typed = e->text();
    if (paste || (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(mods & (Qt::ControlModifier | Qt::AltModifier)))) {
        // A paste is passed as character 0x16, the code of Ctrl+V, and the flag tells the grid to
        // judge the clipboard instead of the character.
        QChar ch = paste ? QChar(u'\x16') : typed.at(0);
        bool go = false;
        // The grid's rules run code outside the editor that may delete it, so it is checked before
        // the key is used further. An exception in the call leaves go false, which refuses the
        // key.
        QPointer<TDBGridInplaceEditMV> self(this);
        ApplicationShell::Guard(FHost->EditHostWidget(), [&] { go = FHost->EditKeyPress(ch, paste); });
        if (!go || !self)
            return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBGridInplaceEditMV::mousePressEvent(QMouseEvent *e)
{
    // A new press starts afresh, even if the release of the last one never came.
    FHandedToList = false;
    if (e->button() == Qt::LeftButton && ButtonRect().contains(e->position().toPoint())) {
        if (FListVisible) {
            CloseUp(false);
        } else if (FEditStyle == esEllipsis) {
            // The ellipsis acts on the release, so moving off the button before letting go cancels
            // the click. A list opens on the press already, so that one drag can open it and pick
            // a row.
            FPressed = true;
            update();
        } else {
            FTracking = true;
            DropDown();
        }
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TDBGridInplaceEditMV::mouseMoveEvent(QMouseEvent *e)
{
    setCursor(ButtonRect().contains(e->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
    // The press stays the editor's until the button is released: once handed
    // to the list, the list follows the mouse through the editor.
    if (FHandedToList) {
        if (FListVisible)
            SendToList(e);
        return;
    }
    if (FTracking && FListVisible) {
        // Onto the open list: the list takes over the press.
        QWidget *list = ActiveList();
        const QPoint g = mapToGlobal(e->position().toPoint());
        // The list is a top-level window, so its geometry is in screen coordinates and is compared
        // with the global position.
        if (list && list->geometry().contains(g)) {
            FTracking = false;
            FHandedToList = true;
            // The editor holds the mouse until the release, so the list never saw a press. Without
            // this made-up one its tracking would stay off and the following moves would select
            // nothing.
            QMouseEvent press(QEvent::MouseButtonPress, e->position(), e->globalPosition(), Qt::LeftButton,
                              Qt::LeftButton, e->modifiers());
            SendToList(&press);
        }
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

// The viewport is the target because item views handle their mouse events there; the position is
// converted from the screen to it. The event is delivered before the call returns, so a release
// may already have closed the list by then.
void TDBGridInplaceEditMV::SendToList(QMouseEvent *e)
{
    QAbstractItemView *list = nullptr;
    if (FEditStyle == esDataList)
        list = FDataList.get();
    else if (FEditStyle == esPickList)
        list = FPickList.get();
    if (!list)
        return;
    QWidget *target = list->viewport();
    QMouseEvent moved(e->type(), target->mapFromGlobal(e->globalPosition()), e->globalPosition(), e->button(),
                      e->buttons(), e->modifiers());
    QCoreApplication::sendEvent(target, &moved);
}

void TDBGridInplaceEditMV::mouseReleaseEvent(QMouseEvent *e)
{
    FTracking = false;
    if (FHandedToList) {
        FHandedToList = false;
        // The release on the list picks the row under it, as a click there does.
        if (FListVisible && e->button() == Qt::LeftButton)
            SendToList(e);
        return;
    }
    if (FPressed) {
        // The pressed state is ended before the click handler runs, so the button is not left
        // sunken if the handler opens a window.
        FPressed = false;
        update();
        if (ButtonRect().contains(e->position().toPoint()))
            ClickButton();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TDBGridInplaceEditMV::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double click arrives as this event. Dropping it on the button keeps
    // the text unselected and leaves open the list that the first press opened.
    if (ButtonRect().contains(e->position().toPoint()))
        return;
    QLineEdit::mouseDoubleClickEvent(e);
}

void TDBGridInplaceEditMV::focusOutEvent(QFocusEvent *e)
{
    // The pop-ups never take the focus, so opening one does not end up here; a real loss of focus
    // closes the list without accepting.
    CloseUp(false);
    QLineEdit::focusOutEvent(e);
}

void TDBGridInplaceEditMV::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (FEditStyle == esSimple)
        return;
    QPainter p(this);
    const QRect r = ButtonRect();
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    opt.state |= (FPressed || FListVisible) ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    if (FEditStyle == esEllipsis) {
        // A button of 17 gives dots 2 pixels wide, 4 apart from start to start, so with a gap of 2
        // between them.
        const int side = qMax(1, FButtonWidth / 8);
        const int shift = FPressed ? 1 : 0;
        const QPoint c = r.center() + QPoint(shift, shift);
        for (int i = -1; i <= 1; ++i)
            p.fillRect(c.x() - side / 2 + i * 2 * side, c.y() - side / 2, side, side, palette().color(QPalette::ButtonText));
    } else {
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = r.adjusted(3, 3, -3, -3);
        if (!ActiveList() && FEditStyle == esDataList && !FHost->EditField(FColumn)->LookupDataSet)
            arrow.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    }
}

// --- TDBLookupListBoxMv ------------------------------------------------------------------------

class TDBLookupListBoxMv::Model : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The reset makes the view drop its current index and selection along with the old rows.
    void Set(TDataSet *ds, const QList<TField *> &fields)
    {
        beginResetModel();
        FDataSet = ds;
        FFields = fields;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The rows are counted in the dataset on every call, not stored; a missing or closed
        // dataset counts as empty.
        return parent.isValid() || !FDataSet || !FDataSet->Active() ? 0 : int(FDataSet->VisibleRows().size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(FFields.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !FDataSet || index.column() >= FFields.size())
            return {};
        return FDataSet->FieldTextAt(index.row(), FFields.at(index.column()));
    }
    TDataSet *FDataSet = nullptr;
    QList<TField *> FFields;
};

TDBLookupListBoxMv::TDBLookupListBoxMv(QWidget *AOwner)
    : QTableView(AOwner), FModel(new Model(this)), FSource(new TDataSource(this))
{
    setModel(FModel);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setStretchLastSection(true);
    setShowGrid(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Runs while the mouse is held above or below the list: each tick moves the selection one row
    // in FScrollStep's direction, stopping at the first or last row, and the view scrolls along.
    connect(&FScrollTimer, &QTimer::timeout, this, [this] {
        const int row = qBound(0, currentIndex().row() + FScrollStep, FModel->rowCount() - 1);
        if (FModel->rowCount() > 0)
            setCurrentIndex(FModel->index(row, 0));
    });
}

TDBLookupListBoxMv::~TDBLookupListBoxMv() = default;

// Calling it with a null dataset detaches the list. Names are trimmed, and those the dataset does
// not have are left out, so ListFields() holds only fields that were found.
void TDBLookupListBoxMv::SetListSource(TDataSet *ADataSet, const QString &AKeyField, const QString &AListFields)
{
    FSource->SetDataSet(ADataSet);
    FKeyField = AKeyField;
    FListFields.clear();
    QList<TField *> fields;
    if (ADataSet && ADataSet->Active()) {
        for (const QString &name : AListFields.split(u';', Qt::SkipEmptyParts)) {
            if (TField *f = ADataSet->FindField(name.trimmed())) {
                FListFields.append(f->FieldName());
                fields.append(f);
            }
        }
    }
    FModel->Set(ADataSet, fields);
    // A single field fills the list's width; several keep the widths that the editor sets after
    // this call.
    horizontalHeader()->setStretchLastSection(fields.size() <= 1);
}

TDataSet *TDBLookupListBoxMv::ListDataSet() const { return FModel->FDataSet; }

int TDBLookupListBoxMv::RowOfKey(const DbValue &AValue) const
{
    TDataSet *ds = ListDataSet();
    TField *key = ds ? ds->FindField(FKeyField) : nullptr;
    if (!key || AValue.isEmptyOrNull())
        return -1;
    for (int r = 0; r < FModel->rowCount(); ++r) {
        // Compared as text, so an integer key 5 finds a row whose key is the string "5". With
        // equal keys the first row wins.
        if (ds->FieldValueAt(r, key).toString() == AValue.toString())
            return r;
    }
    return -1;
}

DbValue TDBLookupListBoxMv::KeyValue() const
{
    TDataSet *ds = ListDataSet();
    TField *key = ds ? ds->FindField(FKeyField) : nullptr;
    const QModelIndex cur = currentIndex();
    // The current row has to be selected too. An unassigned result tells CloseUp() that there is
    // nothing to write.
    if (!key || !cur.isValid() || !selectionModel()->isRowSelected(cur.row(), QModelIndex()))
        return DbValue();
    return ds->FieldValueAt(cur.row(), key);
}

void TDBLookupListBoxMv::SetKeyValue(const DbValue &AValue)
{
    const int row = RowOfKey(AValue);
    if (FModel->rowCount() > 0)
        setCurrentIndex(FModel->index(row >= 0 ? row : 0, 0));
}

void TDBLookupListBoxMv::KeyPress(QChar AKey)
{
    if (OnKeyPress) {
        // The handler gets the character by reference: it may replace it, or set it to null to
        // stop it here.
        OnKeyPress(this, AKey);
        if (AKey.isNull())
            return;
    }
    const ushort c = AKey.unicode();
    if (c == 8 || c == 0x16)
        FSearchText.chop(1);
    else if (c == 27)
        FSearchText.clear();
    else if (c >= 32 && FSearchText.size() < kMaxSearch)
        FSearchText.append(AKey);
    else
        return;
    // Emptying the search text leaves the selection where it is, as Search() returns at once on an
    // empty text.
    Search();
    update();
}

void TDBLookupListBoxMv::Search()
{
    TDataSet *ds = ListDataSet();
    if (!CanChange || !ds || FSearchText.isEmpty() || FListFields.isEmpty())
        return;
    // An index outside the shown fields falls back to the first one.
    TField *f = ds->FindField(FListFields.value(ListFieldIndex, FListFields.first()));
    if (!f)
        return;
    const int rows = FModel->rowCount();
    const DbType type = columnTypeOf(f->DataType());
    if (type == DbType::String || f->DataType() == ftString || f->DataType() == ftWideString ||
        f->DataType() == ftFixedChar || f->DataType() == ftMemo) {
        // For texts the first row with that beginning is selected, whatever its case. Without a
        // match both the selection and the search text stay as they are.
        for (int r = 0; r < rows; ++r) {
            if (ds->FieldTextAt(r, f).startsWith(FSearchText, Qt::CaseInsensitive)) {
                setCurrentIndex(FModel->index(r, 0));
                return;
            }
        }
        return;
    }
    if (!isIntegerType(type) && !isFloatType(type))
        return;
    // Numbers: when nothing begins with what was typed, the last character goes, and so on.
    QString text = FSearchText;
    int found = -1;
    // The count is fixed before the text shrinks. With 10, 25 and 31 in the list, "27" finds
    // nothing, is cut to "2" and selects 25 in the second pass; the search text is then "2". A "9"
    // finds nothing, stays as typed and selects the last row.
    const int passes = int(text.size());
    for (int pass = 0; pass < passes && found < 0; ++pass) {
        for (int r = 0; r < rows; ++r) {
            // Only the whole-number form is compared, so decimals cannot be searched for.
            const QString value = QString::number(ds->FieldValueAt(r, f).toInt64());
            if (value.left(text.size()).compare(text, Qt::CaseInsensitive) == 0) {
                found = r;
                break;
            }
        }
        if (found < 0 && text.size() >= 2)
            text.chop(1);
    }
    FSearchText = text;
    if (rows > 0)
        setCurrentIndex(FModel->index(found >= 0 ? found : rows - 1, 0));
}

// The list has no focus of its own, so the editor passes its keys in through this public entry.
void TDBLookupListBoxMv::HandleKey(QKeyEvent *e)
{
    keyPressEvent(e);
}

void TDBLookupListBoxMv::keyPressEvent(QKeyEvent *e)
{
    const QString typed = e->text();
    if (e->key() == Qt::Key_Backspace) {
        KeyPress(QChar(8));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        KeyPress(QChar(27));
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        KeyPress(QChar(0x16));
        return;
    }
    // Printable characters go to the search instead of the view's own keyboard search; what is
    // left, such as arrows and page keys, moves the selection in the base class.
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        KeyPress(typed.at(0));
        return;
    }
    QTableView::keyPressEvent(e);
}

void TDBLookupListBoxMv::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        const int row = rowAt(e->position().toPoint().y());
        if (row >= 0)
            setCurrentIndex(FModel->index(row, 0));
        // Set even when the press hits no row, so that a drag can start in the empty area and the
        // release still closes the list.
        FTracking = true;
        return;
    }
    QTableView::mousePressEvent(e);
}

void TDBLookupListBoxMv::mouseMoveEvent(QMouseEvent *e)
{
    if (!FTracking) {
        QTableView::mouseMoveEvent(e);
        return;
    }
    const int y = e->position().toPoint().y();
    const QRect area = viewport()->rect();
    if (y < area.top() || y > area.bottom()) {
        const int distance = y < area.top() ? area.top() - y : y - area.bottom();
        FScrollStep = y < area.top() ? -1 : 1;
        // The further outside, the faster: 4 pixels give 200 - 60 = 140 ms, 10 give 50, and from
        // 14 on the interval is 0, a step on each turn of the event loop. Every mouse move outside
        // restarts the timer with the new distance.
        FScrollTimer.start(ScrollInterval(distance));
    } else {
        FScrollTimer.stop();
        const int row = rowAt(y);
        if (row >= 0)
            setCurrentIndex(FModel->index(row, 0));
    }
}

void TDBLookupListBoxMv::mouseReleaseEvent(QMouseEvent *e)
{
    FScrollTimer.stop();
    const bool tracking = FTracking;
    FTracking = false;
    // Only a release whose press was tracked by the list closes it; a stray one goes to the base
    // class.
    if (e->button() == Qt::LeftButton && tracking && OnCloseUp) {
        OnCloseUp(viewport()->rect().contains(e->position().toPoint()));
        return;
    }
    QTableView::mouseReleaseEvent(e);
}

TPopupDataListMv::TPopupDataListMv(QWidget *AOwner) : TDBLookupListBoxMv(AOwner)
{
    // The flags and attributes work together to leave the focus with the editor. If the list took
    // it, the editor's focusOutEvent() would close the list at once.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
}

// --- TPopupListbox ---------------------------------------------------------------------------

TPopupListbox::TPopupListbox() : QListWidget(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setSelectionMode(SingleSelection);
    // Set here so that KeyPress() has a clock from the start; a caller may replace it.
    TickCount = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void TPopupListbox::KeyPress(QChar AKey)
{
    const ushort c = AKey.unicode();
    // Backspace empties the whole search text here, whereas the lookup list drops only the last
    // character.
    if (c == 8 || c == 27) {
        FSearchText.clear();
        return;
    }
    if (c < 32)
        return;
    const qint64 now = TickCount ? TickCount() : 0;
    // After "a" at 1000 ms, a "b" at 2500 searches for "ab"; at 5000 the pause is 4000, so the
    // search starts again with "b".
    if (now - FSearchTickCount > 2000)
        FSearchText.clear();
    FSearchTickCount = now;
    if (FSearchText.size() < kMaxSearch)
        FSearchText.append(AKey);
    // The first match in list order is taken. Without one the selection stays, but the character
    // is kept, so further typing finds nothing until a pause or Backspace clears the text.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(FSearchText, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            break;
        }
    }
}

void TPopupListbox::HandleKey(QKeyEvent *e)
{
    keyPressEvent(e);
}

void TPopupListbox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape) {
        FSearchText.clear();
        return;
    }
    const QString typed = e->text();
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        KeyPress(typed.at(0));
        return;
    }
    QListWidget::keyPressEvent(e);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *e)
{
    QListWidget::mouseReleaseEvent(e);
    // Called after the base class has handled the release, because the callback hides the list.
    // Unlike the lookup list, a release of any button counts here, with no check for an earlier
    // press.
    if (OnCloseUp)
        OnCloseUp(rect().contains(e->position().toPoint()));
}
