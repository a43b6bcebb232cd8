// The data-aware grid's keys and mouse: the keys it takes before its cells,
// what a numeric cell admits, moving and selecting with the mouse, and its
// context menu.
#include "UCWDBGridMv.h"
#include "UCWDBGridMv_p.h"

#include "UQvControlPrompts.h"

#include "data/uFieldsMV.h"
#include "foundation/UEQuarvControl.h"
#include "platform/db/Decimal.h"
#include "platform/db/FormatSettings.h"
#include "uQvEditButton.h"

#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QToolTip>

using namespace platform::db;
using platform::ui::ApplicationShell;
using namespace DBGridMv;

namespace {

// FillQuarvText puts the offending text in place of %s. Both the paste check and the check of a
// finished cell raise this message.
const QString kNotNumeric = QStringLiteral("El valor ingresado %s no es de tipo numérico");

QChar decimalSeparator()
{
    return formatSettings().DecimalSeparator;
}

// The data type alone does not settle it: a TDecimalFieldMV counts as fractional whatever type it
// reports, hence the cast in the default case. The field must not be null.
bool isFloatField(const TField *f)
{
    switch (f->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return true;
    default: return dynamic_cast<const TDecimalFieldMV *>(f) != nullptr;
    }
}

// A character a numeric field can hold.
bool validNumericChar(const TField *f, QChar c)
{
    // A field with its own ValidChars decides alone; the digits, signs and separator below apply
    // only to fields without them.
    if (!f->ValidChars.isEmpty())
        return f->IsValidChar(c);
    if (c.isDigit() || c == u'+' || c == u'-')
        return true;
    // No exponent: a letter never enters a number cell.
    return isFloatField(f) && c == decimalSeparator();
}

} // namespace

// With two fixed columns (0 and 1) the first free one is 2: Left is blocked there and allowed from
// column 3 on. When whole rows are selected there is no cell to hold back, so nothing is blocked.
bool TDBGridMv::LeftBlocked() const
{
    return FFixedCols > 0 && !(FOptions & dgRowSelect) && SelectedIndex() <= FFixedCols;
}

bool TDBGridMv::IsListKey(int AKey, Qt::KeyboardModifiers AShift)
{
    // Qt flags arrows on the numeric keypad with this modifier; left in, the exact comparisons
    // below would fail for them.
    AShift &= ~Qt::KeypadModifier;
    if (AKey == Qt::Key_F4)
        return AShift == Qt::NoModifier;
    return (AKey == Qt::Key_Down || AKey == Qt::Key_Up) && AShift == Qt::AltModifier;
}

// Returns true when the key should go on to BaseKey and false when it has been used up here, which
// is marked by setting AKey to 0. AKey and AShift are references because a handler, or the Insert
// case, may change what BaseKey receives.
bool TDBGridMv::KeyDown(int &AKey, Qt::KeyboardModifiers &AShift)
{
    // A read-only grid skips everything below, OnKeyDown included, so its keys travel on
    // unchanged.
    if (FReadOnly || !(FOptions & dgEditing))
        return true;
    // The handler runs before the grid's own rules: it can swallow the key by zeroing it, or
    // replace it, and the code below then works on the new key.
    if (OnKeyDown) {
        OnKeyDown(this, AKey, AShift);
        if (AKey == 0)
            return false;
    }
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) {
        AKey = 0;
        return false;
    }
    if (ReadOnlyPickList && EditorShown()) {
        TColumn *c = Column(SelectedIndex());
        static const QList<int> allowed = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                                           Qt::Key_Escape, Qt::Key_PageUp,  Qt::Key_PageDown, Qt::Key_End,
                                           Qt::Key_Home,   Qt::Key_Left,    Qt::Key_Right,  Qt::Key_Up,
                                           Qt::Key_Down};
        // Joining the entries makes a list of nothing but blank strings count as no list. With a
        // real list, only keys that move, confirm or cancel get through, so the value cannot be
        // typed over.
        if (c && !c->PickList.join(QString()).isEmpty() && !allowed.contains(AKey)) {
            AKey = 0;
            return false;
        }
    }
    // F4, Alt+Down and Alt+Up on a cell with a list open it, as in the cell's
    // editor: they are no move to another row.
    if (IsListKey(AKey, AShift) && !EditorShown()) {
        const TEditStyle style = EditStyleFor(currentIndex().column());
        if (style == esPickList || style == esDataList) {
            if (ShowEditor())
                FEditor->DropDown();
            // The key is used up even if the editor did not open; otherwise BaseKey would treat
            // Alt+Down as a plain row move.
            AKey = 0;
            return false;
        }
    }
    const bool ctrl = AShift & Qt::ControlModifier;
    switch (AKey) {
    case Qt::Key_Home:
        if (ctrl) {
            AKey = 0;
        } else if (ColumnCount() > 1 && !(FOptions & dgRowSelect)) {
            // Home stops at the first column after the fixed ones, not at column 0.
            SetSelectedIndex(FFixedCols);
            AKey = 0;
        }
        break;
    case Qt::Key_End:
        if (ctrl)
            AKey = 0;
        break;
    case Qt::Key_Up:
        if (ctrl) {
            ds->First();
            AKey = 0;
        } else if (OnArrowUp) {
            OnArrowUp(this);
            AKey = 0;
        }
        break;
    case Qt::Key_Down:
        if (ctrl) {
            ds->Last();
            AKey = 0;
        } else if (OnArrowDown) {
            OnArrowDown(this);
            AKey = 0;
        } else if (!CanInsert) {
            // Down on the last row never starts a new one.
            ds->MoveBy(1);
            if (ds->Eof())
                AKey = 0;
            else
                ds->MoveBy(-1);
        }
        break;
    case Qt::Key_Left:
        if (LeftBlocked())
            AKey = 0;
        break;
    case Qt::Key_Insert:
        // Inserting a row takes Ctrl+Insert. Ctrl is stripped because BaseKey inserts only on an
        // Insert without it; a plain Insert is swallowed here.
        if (ctrl && CanInsert)
            AShift &= ~Qt::ControlModifier;
        else
            AKey = 0;
        break;
    case Qt::Key_Delete:
        DeleteRows();
        AKey = 0;
        break;
    case Qt::Key_F7:
        if (!ctrl && !EditorShown()) {
            // The editor has to be open before its style can be asked. Only an ellipsis cell has a
            // button to press; for other styles the editor is closed again.
            if (ShowEditor()) {
                if (FEditor->EditStyle() == esEllipsis)
                    FEditor->ClickButton();
                else
                    HideEditor();
            }
            AKey = 0;
        }
        break;
    default:
        break;
    }
    return AKey != 0;
}

// A null AKey means refused: each check clears it, and one place below beeps. A paste is carried
// out here in full, so it returns false even when it succeeds; true leaves a typed character to
// the editor.
bool TDBGridMv::KeyPress(QChar &AKey, bool APaste)
{
    if (FReadOnly || !(FOptions & dgEditing))
        return true;
    if (ReadOnlyPickList && EditorShown()) {
        TColumn *c = Column(SelectedIndex());
        if (c && !c->PickList.join(QString()).isEmpty())
            AKey = QChar();
    }
    if (!AKey.isNull() && APaste) {
        if (!EditorShown())
            ShowEditor();
        // With the caret at the start and nothing selected, a paste replaces the cell: 7 pasted
        // over 12 gives 7, not 712. This must precede the numeric check, which works out the
        // resulting text from the selection.
        if (EditorShown() && !FEditor->hasSelectedText() && FEditor->cursorPosition() == 0)
            FEditor->selectAll();
    }
    if (!AKey.isNull() && isNumericField(SelectedField()) && !NumericKeyAllowed(AKey, APaste))
        AKey = QChar();
    if (AKey.isNull()) {
        QvControlPrompts::Beep();
        return false;
    }
    if (APaste) {
        if (EditorShown()) {
            FEditor->paste();
            FEditor->setCursorPosition(0);
            FEditor->deselect();
            // As Enter: the cell takes the text and the editor goes.
            commitData(FEditor);
            HideEditor();
        }
        return false;
    }
    return true;
}

// Returns true if the editor may apply the key or paste itself, false if it is refused or was
// already applied here, as a sign is. AStartEdit is called only when this function is about to
// change the text. AField must not be null; AEditor may be, and then counts as empty text.
bool NumericCellKeyAllowed(TField *AField, QLineEdit *AEditor, QChar &AKey, bool APaste,
                           const std::function<bool()> &AStartEdit)
{
    TField *f = AField;
    // The format limits digits only when the field has no edit mask.
    const QString format = !f->EditFormat.trimmed().isEmpty() && f->EditMask.isEmpty() ? f->EditFormat : QString();
    const QString text = AEditor ? AEditor->text() : QString();
    const int selStart = AEditor && AEditor->hasSelectedText() ? AEditor->selectionStart()
                                                               : (AEditor ? AEditor->cursorPosition() : 0);
    const int selLength = AEditor ? int(AEditor->selectedText().size()) : 0;
    // The text as it would stand after the input: with 23 selected in 1234, typing 9 gives 194.
    auto withInput = [&](const QString &input) { return text.left(selStart) + input + text.mid(selStart + selLength); };
    const QChar sep = decimalSeparator();
    auto fits = [&](const QString &t) {
        if (format.isEmpty())
            return true;
        // A sign takes no position.
        QString digits = t;
        const qsizetype sign = digits.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        if (sign >= 0)
            digits.remove(sign, 1);
        return QvEditButton::FitsDigits(digits, format, sep);
    };

    if (APaste) {
        const QString clip = QGuiApplication::clipboard()->text();
        if (clip.isEmpty())
            return true;
        const QString t = withInput(clip);
        // The whole resulting text is checked, not just the clipboard, so one stray space or line
        // break raises the error and nothing is pasted.
        for (QChar c : t) {
            if (!validNumericChar(f, c))
                throw EQuarvControl(qcNotNumeric, FillQuarvText(kNotNumeric, {t}), t);
        }
        return fits(t);
    }
    if (AKey.isDigit())
        return fits(withInput(AKey));
    if (AKey == u'-' || AKey == u'+') {
        // With everything selected, the sign simply replaces the text like any other character.
        if (!text.isEmpty() && selLength == text.size())
            return true;
        // The sign only: a sign there goes away, else the typed one goes in front.
        const qsizetype sign = text.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        // Either sign removes an existing one: 12 becomes -12 with a minus, and then 12 again with
        // a plus or a minus.
        const QString changed = sign >= 0 ? QString(text).remove(sign, 1) : AKey + text;
        // Read-only is read-only: a cell that cannot be written shows no sign of its own.
        if (fits(changed) && AEditor && !AEditor->isReadOnly() && AStartEdit()) {
            // A caret at the start moves behind the newly added sign; otherwise it goes to the
            // end.
            const int caret = AEditor->cursorPosition() == 0 && sign < 0 ? 1 : int(changed.size());
            AEditor->setText(changed);
            // QLineEdit's setText clears the modified flag, so it is set again after it.
            AEditor->setModified(true);
            AEditor->setCursorPosition(caret);
        }
        return false;
    }
    if (AKey == sep) {
        // Without a format a whole-number field takes no separator, a fractional one takes one.
        const TFieldType t = f->DataType();
        const bool fractional = t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
        // The format marks its decimals with a point whatever separator the user types, hence the
        // two different characters.
        return (format.isEmpty() ? fractional : format.contains(u'.')) && !text.contains(sep);
    }
    // No other character is a number's: a letter typed here would only be
    // refused when the row is left.
    return !f->ValidChars.isEmpty() && f->IsValidChar(AKey);
}

// Checks the finished text of a cell, and raises if it is no number. Blank text passes, as do
// fields that are not numeric.
void CheckNumericCellText(const TField *AField, const QString &AText)
{
    if (!isNumericField(AField) || AText.trimmed().isEmpty())
        return;
    QString text = AText.trimmed();
    bool ok = false;
    switch (AField->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        // Whole-number fields take no grouping or decimals: 1.234 and 12,5 both fail.
        text.toLongLong(&ok);
        break;
    default: {
        const FormatSettings &fs = formatSettings();
        // Grouping is dropped before converting: with a point for thousands, 1.234,50 is read as
        // 1234,50. If both separators were the same character, removing it would also lose the
        // decimal mark and turn 12.5 into 125.
        if (fs.ThousandSeparator != fs.DecimalSeparator)
            text.remove(fs.ThousandSeparator);
        Decimal value;
        ok = textToDecimal(text, &value);
        break;
    }
    }
    if (!ok)
        RaiseNotNumericCellText(AText);
}

void RaiseNotNumericCellText(const QString &AText)
{
    throw EQuarvControl(qcNotNumeric, FillQuarvText(kNotNumeric, {AText}), AText);
}

bool TDBGridMv::NumericKeyAllowed(QChar &AKey, bool APaste)
{
    TField *f = SelectedField();
    // The callback puts the dataset into edit before the sign changes the text, and reads the
    // state afterwards because calling Edit alone does not prove that editing began.
    return NumericCellKeyAllowed(f, FEditor.data(), AKey, APaste, [&] {
        if (FReadOnly || !f->CanModify() || !DataSource())
            return false;
        DataSource()->Edit();
        TDataSet *ds = DataSource()->DataSet();
        return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    });
}

void TDBGridMv::keyPressEvent(QKeyEvent *e)
{
    // Starts as true so that the key still counts as handled if HandleKey ends without returning a
    // value.
    bool taken = true;
    ApplicationShell::Guard(this, [&] { taken = HandleKey(e); });
    // Set last because QTableView may have changed the flag on the way. A key left unaccepted goes
    // on to the parent widget.
    e->setAccepted(taken);
}

bool TDBGridMv::HandleKey(QKeyEvent *e)
{
    // A shortcut of the column's own menu wins.
    if (TColumn *c = Column(SelectedIndex()); c && c->PopupMenu) {
        const QKeySequence pressed(e->keyCombination());
        for (QAction *a : c->PopupMenu->actions()) {
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                a->trigger();
                return true;
            }
        }
    }
    // Page keys leave before KeyDown, so neither OnKeyDown nor the grid's own rules see them here.
    if (isPageKey(e))
        return false;
    int key = e->key();
    Qt::KeyboardModifiers shift = e->modifiers();
    if (!KeyDown(key, shift))
        return true;
    const bool paste = e->matches(QKeySequence::Paste);
    if (paste) {
        // Only its not being null matters: for a paste, the checks read the clipboard and not this
        // character.
        QChar v(u'\x16');
        ApplicationShell::Guard(this, [&] { KeyPress(v, true); });
        return true;
    }
    BaseKey(key, shift, e);
    return true;
}

// Does what is left after KeyDown has let a key through: inserting, cancelling or appending a row,
// and otherwise QTableView's own handling.
void TDBGridMv::BaseKey(int AKey, Qt::KeyboardModifiers AShift, QKeyEvent *e)
{
    TDataSet *ds = DataSet();
    const bool editing = !FReadOnly && (FOptions & dgEditing) && ds && ds->Active() && ds->CanModify();
    if (AKey == Qt::Key_Insert && !(AShift & Qt::ControlModifier)) {
        if (editing)
            ds->Insert();
        return;
    }
    // Escape that arrives here drops the changes of the whole row, not just of one cell.
    if (AKey == Qt::Key_Escape && ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        ds->Cancel();
        return;
    }
    // Down on the last row starts a new one, but not while a row is still being inserted, so blank
    // rows do not pile up. In an empty grid with no current cell both sides are -1, and Down adds
    // the first row.
    if (AKey == Qt::Key_Down && !(AShift & Qt::ControlModifier) && editing && ds->State() != dsInsert &&
        currentIndex().row() == FModel->rowCount() - 1) {
        // The typed value goes to the last row first, as leaving any row posts it.
        const bool editor = EditorShown();
        if (editor) {
            commitData(FEditor);
            closeEditor(FEditor, QAbstractItemDelegate::SubmitModelCache);
        }
        // Committing the editor can itself bring the dataset into edit, so the state is read only
        // now, and the row is posted before Append leaves it.
        if (ds->State() == dsEdit)
            ds->Post();
        ds->Append();
        if (editor)
            ShowEditor();
        return;
    }
    if (AKey == e->key() && AShift == e->modifiers()) {
        QTableView::keyPressEvent(e);
        return;
    }
    // KeyDown or its handler changed the key, and a QKeyEvent's key cannot be altered in place, so
    // QTableView gets a new event.
    QKeyEvent changed(QEvent::KeyPress, AKey, AShift, e->text());
    QTableView::keyPressEvent(&changed);
}

void TDBGridMv::mousePressEvent(QMouseEvent *e)
{
    viewport()->update();
    QTableView::mousePressEvent(e);
    // Runs after QTableView has handled the press, so the handler finds the current cell already
    // updated.
    if (e->button() == Qt::LeftButton && OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), e->position().toPoint());
}

void TDBGridMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        const int col = columnAt(e->position().toPoint().x());
        // A right click moves the selected column to the one under the mouse, but never onto a
        // fixed column.
        if (col >= FFixedCols && col >= 0)
            SetSelectedIndex(col);
    }
    QTableView::mouseReleaseEvent(e);
}

void TDBGridMv::mouseMoveEvent(QMouseEvent *e)
{
    if (FViewColHint) {
        const int col = columnAt(e->position().toPoint().x());
        // The tip is replaced only on entering another column; one without a hint gets an empty
        // tip, so the previous column's text does not linger.
        if (col >= 0 && col != FHintCol) {
            FHintCol = col;
            QToolTip::hideText();
            setToolTip(FColHints.value(col));
        }
    }
    QTableView::mouseMoveEvent(e);
}

void TDBGridMv::contextMenuEvent(QContextMenuEvent *e)
{
    // The column under the mouse shows its own menu.
    const int col = columnAt(e->pos().x());
    TColumn *c = col >= 0 ? Column(col) : nullptr;
    if (c && c->PopupMenu) {
        c->PopupMenu->popup(e->globalPos());
        e->accept();
        return;
    }
    QTableView::contextMenuEvent(e);
}

bool TDBGridMv::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FFrozen->viewport() &&
        (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick)) {
        // A press on a frozen column is a press on the row's indicator.
        auto *m = static_cast<QMouseEvent *>(AEvent);
        const int row = FFrozen->rowAt(m->position().toPoint().y());
        if (row >= 0) {
            setFocus(Qt::MouseFocusReason);
            // The current cell never lands in the fixed columns: the row changes and the column
            // stays, or becomes the first free one.
            const int col = qMax(SelectedIndex(), FFixedCols);
            // Ctrl toggles the row in the selection and leaves the current cell where it is.
            if ((FOptions & dgMultiSelect) && (m->modifiers() & Qt::ControlModifier))
                selectionModel()->select(FModel->index(row, 0),
                                         QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            else
                setCurrentIndex(FModel->index(row, col));
        }
        // Swallowed even below the last row, so the frozen view never acts on a press itself.
        return true;
    }
    if (AObject == FFrozen->viewport() && AEvent->type() == QEvent::Wheel) {
        // The main viewport gets the wheel, so scrolling over the frozen columns scrolls the grid
        // itself.
        QCoreApplication::sendEvent(viewport(), AEvent);
        return true;
    }
    return QTableView::eventFilter(AObject, AEvent);
}
