/*
 * Ties a line edit and a plain-text memo to one dataset field through a data link. The link's
 * callbacks show the field's text in the control. Typing first puts the dataset into edit state
 * and marks the link modified, and UpdateData writes the text back when the link asks for it,
 * which leaving the control brings about through UpdateRecord. FShowing is raised while code sets
 * a text, so that showing a value is not taken for typing. The edit also filters keys by field
 * type and format, checks bounds and steps numbers and times.
 */
#include "UCWDbedit.h"

#include "UCWPeriod.h"
#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "data/uFieldsMV.h"
#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/ApplicationShell.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolButton>

using namespace platform::db;
using platform::ui::ApplicationShell;

namespace {

QChar decSep()
{
    return formatSettings().DecimalSeparator;
}

bool isNumericType(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd: return true;
    default: return false;
    }
}

// The subset of the numeric types for which FieldValidChar refuses a decimal separator and an
// exponent.
bool isIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

} // namespace

// ---- TDBEditMv ----

TDBEditMv::TDBEditMv(QWidget *parent) : TCustomMaskEditMv(parent)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomDbEdit>(QStringLiteral("TDBEditMv"));
    setDragEnabled(true);
    FDataLink->OnDataChange = [this] { ApplicationShell::Guard(this, [this] { DataChange(); }); };
    // Not wrapped in Guard like the data change: a refused value has to travel as an exception
    // through UpdateRecord to DoExit and CommitCheck, which react to it.
    FDataLink->OnUpdateData = [this] { UpdateData(); };
    FDataLink->OnEditingChange = [this] { EditingChange(); };

    FSpin = QvEditButton::CreateSpin(this, FUp, FDown, [this] { SpinUp(); }, [this] { SpinDown(); });

    // textEdited is raised by the user's typing but not by setText, so the code that sets a text
    // on the user's behalf (spin steps, sign toggle, drops) calls Modify itself.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!FShowing)
            FDataLink->Modify();
    });
    // textChanged is raised by setText too, hence the FShowing test; DataChange calls Change on
    // its own after showing a value.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FShowing)
            ApplicationShell::Guard(this, [this] { Change(); });
    });
    EditingChange();
}

void TDBEditMv::SetDataSource(TDataSource *Value)
{
    FDataLink->SetDataSource(Value);
    DataChange();
}

void TDBEditMv::SetDataField(const QString &Value)
{
    FDataLink->SetFieldName(Value);
    DataChange();
}

void TDBEditMv::SetReadOnly(bool Value)
{
    FDataLink->ReadOnly = Value;
    EditingChange();
}

// Without a field only the link's flag counts, so an unbound edit can still be typed in.
void TDBEditMv::EditingChange()
{
    setReadOnly(FDataLink->ReadOnly || (Field() && !Field()->CanModify()));
}

// A TDecimalFieldMV counts as numeric by its class, whatever data type it reports.
bool TDBEditMv::IsNumericField() const
{
    return Field() && (isNumericType(Field()->DataType()) || dynamic_cast<TDecimalFieldMV *>(Field()));
}

void TDBEditMv::ShowField()
{
    TField *f = Field();
    FShowing = true;
    if (!f) {
        SetEditMask(QString());
        setText(QString());
    } else {
        SetEditMask(f->EditMask);
        // The same text again keeps the selection (entering edit state re-shows the record).
        if (!f->EditMask.isEmpty()) {
            if (Text() != f->Text())
                SetText(f->Text());
        } else {
            // With the focus the edit shows the plain text to type over, without it the formatted
            // one. DoEnter and DoExit call ShowField to switch between the two.
            const QString t = hasFocus() ? f->Text() : f->DisplayText();
            if (t != text())
                setText(t);
        }
        const Qt::Alignment a = Qt::AlignVCenter |
                                (isNumericType(f->DataType()) && !hasFocus() ? Qt::AlignRight : Qt::AlignLeft);
        if (alignment() != a)
            setAlignment(a);
        // The field's size limits the typing: size 20 takes 20 characters. A size of 0 means no
        // limit of its own and goes back to 32767, the line edit's default.
        if (f->DataType() == ftString || f->DataType() == ftWideString || f->DataType() == ftFixedChar)
            if (maxLength() != (f->Size() > 0 ? f->Size() : 32767))
                setMaxLength(f->Size() > 0 ? f->Size() : 32767);
    }
    // setText clears the flag by itself, but it is not called when the text is unchanged, so the
    // flag is cleared here for that case.
    setModified(false);
    FShowing = false;
}

void TDBEditMv::DataChange()
{
    ShowField();
    EditingChange();
    // The textChanged handler is silent while ShowField runs, so the change is announced here.
    Change();
}

void TDBEditMv::UpdateData()
{
    TField *f = Field();
    if (!f)
        return;
    // Validation comes before the field is cleared or set: when it throws, neither of the writes
    // below is reached.
    ValidateEdit();
    const QString t = IsMasked() ? Text() : text();
    // Blank text is stored as null. A mask that saves its literals is not blank when nothing is
    // typed, since "  /  /  " still holds its slashes, so it is compared with the empty mask as
    // well.
    if (t.trimmed().isEmpty() || (IsMasked() && t == EmptyMaskText()))
        f->Clear();
    else
        f->SetText(t);
}

// Checks the numeric bounds first and the mask's required places last, throwing on the first
// failure. UpdateData relies on it to stop a bad value.
void TDBEditMv::ValidateEdit()
{
    const QString t = IsMasked() ? Text() : text();
    if (!t.isEmpty() && IsNumericField() && (FMaxValueAssigned || FMinValueAssigned)) {
        bool ok = false;
        const double n = QString(t).remove(formatSettings().ThousandSeparator).toDouble(&ok);
        // The bounds are inclusive: with 0 and 10, "10" passes, while "11" throws and carries
        // "0~10" as its last argument. A text that does not parse as a number is not judged here.
        if (ok && ((FMaxValueAssigned && n > FMaxValue) || (FMinValueAssigned && n < FMinValue)))
            // A refusal the clerk is not told about reads as a lost key: say why.
            throw EQuarvControl(qcIntegerRange,
                                FillQuarvText(QuarvTexts::OutOfRange, {QString(t).remove(formatSettings().ThousandSeparator),
                                                                       QString::number(FMinValue),
                                                                       QString::number(FMaxValue)}),
                                QStringLiteral("%1~%2").arg(FMinValue).arg(FMaxValue));
    }
    auto *dt = dynamic_cast<TDateTimeFieldMv *>(Field());
    // A typed date goes to the field before the mask's required places are checked, and only if
    // the dataset is already in edit or insert state. An empty mask skips the check of required
    // places when the field allows an empty date; otherwise it falls through to that check.
    if (IsMasked() && isModified() && dt) {
        if (!t.isEmpty() && t != EmptyMaskText()) {
            const TDataSetState s = dt->DataSet()->State();
            if (s == dsEdit || s == dsInsert)
                dt->SetText(t);
            TCustomMaskEditMv::ValidateEdit();
            return;
        }
        if (dt->AllowEmptyDate)
            return;
    }
    TCustomMaskEditMv::ValidateEdit();
}

// The two bounds are switched on and off together, and count only while they differ.
// SetMaxValue(10) alone therefore also enforces the minimum of 0, and setting both to 5 turns
// checking off.
void TDBEditMv::SetMaxValue(int Value)
{
    FMaxValue = Value;
    FMaxValueAssigned = FMinValueAssigned = FMaxValue != FMinValue;
}

void TDBEditMv::SetMinValue(int Value)
{
    FMinValue = Value;
    FMaxValueAssigned = FMinValueAssigned = FMaxValue != FMinValue;
}

// The link button and the spin arrows exclude each other: choosing one here or in SetSpinButton
// turns the other off.
void TDBEditMv::SetLinkStyle(TLinkStyle Value)
{
    if (Value != lsNormal && FSpinButton)
        SetSpinButton(false);
    TCustomMaskEditMv::SetLinkStyle(Value);
}

void TDBEditMv::SetSpinButton(bool Value)
{
    if (Value == FSpinButton)
        return;
    FSpinButton = Value;
    if (Value)
        TCustomMaskEditMv::SetLinkStyle(lsNormal);
    FSpin->setVisible(Value);
    PlaceSpin();
    LayoutButtons();
}

int TDBEditMv::ButtonsWidth() const
{
    // The 16 pixels must match the strip PlaceSpin uses, because LayoutButtons takes this width as
    // the right text margin that keeps the text clear of the arrows.
    return TCustomMaskEditMv::ButtonsWidth() + (FSpinButton ? 16 : 0);
}

void TDBEditMv::PlaceSpin()
{
    FSpin->setGeometry(width() - 16, 1, 15, height() - 2);
}

void TDBEditMv::resizeEvent(QResizeEvent *e)
{
    TCustomMaskEditMv::resizeEvent(e);
    PlaceSpin();
}

void TDBEditMv::Change()
{
    // Typed keys tell the period combo in keyPressEvent; this covers texts that change while the
    // dataset is only browsing.
    if (FPeriodControl && FDataLink->DataSet() && FDataLink->DataSet()->State() == dsBrowse)
        FPeriodControl->SetUserDefined();
    update();
}

void TDBEditMv::SetPeriodControlObject(QObject *Combo)
{
    FPeriodControl = qobject_cast<TPeriodMv *>(Combo);
}

// Writes straight to the field, past the mask and the bounds, opening edit state when needed.
// Without a field or a dataset it does nothing.
void TDBEditMv::WriteDateToField(double Days)
{
    TField *f = Field();
    TDataSet *ds = FDataLink->DataSet();
    if (!f || !ds)
        return;
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    f->SetAsDateTime(Days);
}

void TDBEditMv::DoButtonClick()
{
    if (isReadOnly())
        return;
    TCustomMaskEditMv::DoButtonClick();
}

// AutoEdit is required because a drop has to put the dataset into edit state by itself, as
// DropText does first.
bool TDBEditMv::AcceptsDrop(const QDropEvent *e) const
{
    return TCustomMaskEditMv::AcceptsDrop(e) && !ReadOnly() && !(Field() && !Field()->CanModify()) &&
           DataSource() && DataSource()->AutoEdit;
}

bool TDBEditMv::DropText(const QString &S, bool Own, int Pos)
{
    // This comes before the text is set: entering edit state shows the record again, which would
    // overwrite the dropped text.
    FDataLink->Edit();
    bool ok;
    if (IsMasked()) {
        ok = TCustomMaskEditMv::DropText(S, Own, Pos);
    } else {
        // A number is replaced whole; a text takes the drop where it fell, within the field's width.
        QString t = IsNumericField() ? S : text().insert(std::min<int>(Pos, int(text().size())), S);
        if (TField *f = Field()) {
            // The display width wins over the size. With a width of 5, "AB" dropped at position 2
            // of "12345" makes "12AB345", which is cut to "12AB3".
            const int width = f->DisplayWidth > 0 ? f->DisplayWidth : f->Size();
            if (width > 0)
                t = t.left(width);
        }
        setText(t);
        setModified(true);
        ok = true;
    }
    if (ok)
        FDataLink->Modify();
    return ok;
}

bool TDBEditMv::FieldValidChar(QChar c) const
{
    TField *f = Field();
    if (!f)
        return true;
    // A field's own list of valid characters replaces the numeric rules below instead of adding to
    // them.
    if (!f->ValidChars.isEmpty())
        return f->IsValidChar(c);
    if (IsNumericField()) {
        if (c.isDigit() || c == u'+' || c == u'-')
            return true;
        if (!isIntegerType(f->DataType()))
            return c == decSep() || c == u'e' || c == u'E';
        return false;
    }
    return true;
}

bool TDBEditMv::Fits(const QString &Text, const QString &Format) const
{
    if (Format.trimmed().isEmpty())
        return true;
    QString t = Text;
    // Signs take no digit place in the format, so they are not counted.
    t.remove(u'-').remove(u'+');
    return QvEditButton::FitsDigits(t, Format, decSep());
}

// True lets the key go on to the line edit. A sign is mostly put in or taken out right here, and
// false then keeps the line edit from inserting it again. Needs a field: the caller checks that.
bool TDBEditMv::NumericKeyAccepted(int Key)
{
    TField *f = Field();
    // EditFormat limits the digits only when no edit mask is set; an empty F means no limit.
    const QString F = !f->EditFormat.trimmed().isEmpty() && f->EditMask.isEmpty() ? f->EditFormat : QString();
    const QChar k(Key);
    if (Key == 22) {
        const QString clip = QGuiApplication::clipboard()->text();
        // The paste is judged as the whole text it would produce, not by the clipboard alone. The
        // exception is raised before anything has changed, and the Guard in keyPressEvent receives
        // it.
        const QString c = clip.isEmpty() ? QString() : QvEditButton::TextWithInsert(this, clip);
        for (QChar ch : c)
            if (!FieldValidChar(ch))
                throw EQuarvControl(qcNotNumeric, FillQuarvText(QuarvTexts::NotNumeric, {c}), QString());
        return Fits(c, F);
    }
    if (k == u'+' || k == u'-') {
        if (k == u'-' && BoundsApply() && FMinValue >= 0)
            return false;
        // With the whole text selected the sign replaces it, so the line edit handles it as an
        // ordinary character.
        if (hasSelectedText() && selectedText().size() >= text().size())
            return true;
        QString t = text();
        // Either sign key removes a sign already there: "12" with "-" becomes "-12", and a further
        // "-" or "+" brings back "12".
        const bool hadSign = t.contains(u'-') || t.contains(u'+');
        if (hadSign)
            t.remove(0, 1);
        else
            t.prepend(k);
        // Read-only is read-only: the shown value never departs from the field's.
        if (Fits(t, F) && !isReadOnly() && f->CanModify() && FDataLink->Edit()) {
            const int pos = cursorPosition();
            FShowing = true;
            setText(t);
            FShowing = false;
            FDataLink->Modify();
            // The caret goes to the end, except when a sign was added with the caret at the start:
            // then it stays in front of the digits, just after the sign.
            setCursorPosition(pos != 0 || hadSign ? int(t.size()) : 1);
        }
        return false;
    }
    if (k.isDigit())
        return Fits(QvEditButton::TextWithInsert(this, QString(k)), F);
    // The format decides whether decimals are allowed: "0.00" takes one separator, "0" takes none.
    // The format uses a point whatever the local separator is.
    if (k == decSep() && !F.trimmed().isEmpty())
        return F.contains(u'.') && !text().contains(decSep());
    return true;
}

// Replaces the base class's key handling rather than extending it: keys go straight to QLineEdit,
// so OnKeyDown, the typed mask separators and the commit on Enter in TCustomMaskEditMv play no
// part here.
void TDBEditMv::keyPressEvent(QKeyEvent *e)
{
    ApplicationShell::Guard(this, [&] {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (LinkStyle() == lsEllipsis &&
            ((enter && e->modifiers() == Qt::ControlModifier) || e->key() == Qt::Key_F7)) {
            DoButtonClick();
            e->accept();
            return;
        }
        if (FSpinButton && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
            e->key() == Qt::Key_Up ? SpinUp() : SpinDown();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            // Esc first undoes the typing; only then does the window see it.
            const bool undo = HasSomethingToUndo();
            FDataLink->Reset();
            selectAll();
            e->setAccepted(undo);
            return;
        }
        const int code = QvEditButton::CharCodeOf(e);
        // These codes bypass the character filter. Delete is handled here too, and since it
        // changes the text it opens the edit state first.
        if (code == 0 || code == 3 || code == 9) {
            if (e->key() == Qt::Key_Delete && !isReadOnly())
                FDataLink->Edit();
            QLineEdit::keyPressEvent(e);
            return;
        }
        e->accept();
        if (FPeriodControl)
            FPeriodControl->SetUserDefined();
        bool accepted = code != 13;
        // Codes below 32, such as backspace or paste, are not characters to check; for numeric
        // fields NumericKeyAccepted examines the paste itself.
        if (accepted && code >= 32 && code <= 255 && !FieldValidChar(QChar(code)))
            accepted = false;
        if (accepted && Field() && IsNumericField())
            accepted = NumericKeyAccepted(code);
        if (!accepted) {
            QvEditButton::Beep();
            return;
        }
        if (isReadOnly())
            return;
        // A bound edit whose dataset refuses edit state must not take the key, or it would show a
        // text the record cannot receive. Without a data source the edit works as a plain one.
        if (Field() && !FDataLink->Edit() && FDataLink->DataSource()) {
            QvEditButton::Beep();
            return;
        }
        QLineEdit::keyPressEvent(e);
    });
}

bool TDBEditMv::HasSomethingToUndo() const
{
    return isModified() || FDataLink->Modified();
}

bool TDBEditMv::event(QEvent *e)
{
    // The window's Esc shortcut waits while the edit has typing to undo.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && HasSomethingToUndo()) {
            // Accepting the override makes Qt deliver Esc as a normal key press, which
            // keyPressEvent then uses to undo.
            e->accept();
            return true;
        }
    }
    return TCustomMaskEditMv::event(e);
}

void TDBEditMv::DoEnter()
{
    TCustomMaskEditMv::DoEnter();
    Fentered = FSpinButton;
    // Switches to the text for editing, but leaves typing that is not yet written alone.
    if (Field() && !isModified())
        ShowField();
    selectAll();
}

void TDBEditMv::DoExit()
{
    Fentered = false;
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // A refused value keeps the clerk in the edit with the text selected; the rethrow skips
        // the redisplay and the base class's exit, so OnExit is not raised.
        ReturnFocus();
        selectAll();
        throw;
    }
    // The display text returns and the modified flag is cleared, so the base class's exit does not
    // validate the typing a second time. Without a field the flag stays, and the base check does
    // run.
    if (Field())
        ShowField();
    TCustomMaskEditMv::DoExit();
}

// The same commit as in DoExit, but without the exit: the text is not switched to its display form
// and OnExit is not raised.
void TDBEditMv::CommitCheck()
{
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        selectAll();
        throw;
    }
}

void TDBEditMv::SpinUp()
{
    if (Step(true) && OnUpClick)
        OnUpClick(this);
}

void TDBEditMv::SpinDown()
{
    if (Step(false) && OnDownClick)
        OnDownClick(this);
}

// Returns false when the step is refused or stops at a limit, and then no click handler runs. True
// is also returned for a text this method does not step, so that OnUpClick or OnDownClick can act
// on it.
bool TDBEditMv::Step(bool Up)
{
    TField *f = Field();
    TDataSet *ds = FDataLink->DataSet();
    if (isReadOnly() || !f || !f->CanModify() || !ds || !ds->CanModify()) {
        QvEditButton::Beep();
        return false;
    }
    try {
        if (IsNumericField()) {
            bool ok = false;
            int v = text().toInt(&ok);
            if (!ok)
                v = 0;
            const int n = Up ? v + 1 : v - 1;
            // Only the bound in the direction of the step is tested: with a maximum of 10, a 15
            // cannot go up but can come down to 14.
            if (BoundsApply() && (Up ? n > FMaxValue : n < FMinValue))
                return false;
            FDataLink->Edit();
            setText(QString::number(n));
            FDataLink->Modify();
            return true;
        }
        auto *dt = dynamic_cast<TDateTimeFieldMv *>(f);
        if (!dt || formatSettings().ShortDateFormat.contains(u'Y'))
            return true;
        const QChar sep = formatSettings().TimeSeparator;
        // Here the hours are a count, not a time of day: 23:59 goes up to 24:00, 02:00 goes down
        // to 01:59 and 00:00 stops. Only hours and minutes are written back, so "10:30:15" goes up
        // to "10:31".
        if (dt->AllowAnyTime) {
            const QString t = text();
            const int i = int(t.indexOf(sep));
            if (i < 0)
                return true;
            int h = t.left(i).trimmed().toInt();
            int m = t.mid(i + 1).left(2).toInt();
            if (Up) {
                if (++m == 60)
                    m = 0, ++h;
            } else if (m == 0) {
                if (h == 0)
                    return false;
                m = 59, --h;
            } else {
                --m;
            }
            FDataLink->Edit();
            setText(QString::number(h).rightJustified(2, u'0') + sep + QString::number(m).rightJustified(2, u'0'));
            FDataLink->Modify();
            return true;
        }
        qint64 ms = 0;
        if (!textToDateTime(text(), &ms))
            return true;
        const qint64 day = DbValue::MSecsPerDay;
        // Reduces the value to the time of day. Adding a day before the second remainder keeps it
        // from being negative for moments before the zero date.
        qint64 t = ((ms % day) + day) % day;
        if (!Up && t == 0)
            return false;
        // One minute per step. Up wraps from 23:59 to 00:00, while Down has already stopped at
        // 00:00 above.
        t = Up ? (t + 60000) % day : t - 60000;
        FDataLink->Edit();
        const QString fmt = f->DisplayFormat.isEmpty() ? formatSettings().LongTimeFormat : f->DisplayFormat;
        setText(formatDateTime(fmt, t));
        FDataLink->Modify();
        selectAll();
    } catch (...) {
    }
    return true;
}

// ---- TDBMemoMv ----

TDBMemoMv::TDBMemoMv(QWidget *parent) : QPlainTextEdit(parent)
{
    TQvStyler::RegisterControlClass<TQvControlStylerDbMemo>(QStringLiteral("TDBMemoMv"));
    FDataLink->OnDataChange = [this] { ApplicationShell::Guard(this, [this] { DataChange(); }); };
    FDataLink->OnUpdateData = [this] { UpdateData(); };
    // QPlainTextEdit raises textChanged for setPlainText as well, so FShowing is what tells typing
    // from showing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FShowing)
            FDataLink->Modify();
    });
}

void TDBMemoMv::SetDataSource(TDataSource *Value)
{
    FDataLink->SetDataSource(Value);
    DataChange();
}

void TDBMemoMv::SetDataField(const QString &Value)
{
    FDataLink->SetFieldName(Value);
    DataChange();
}

void TDBMemoMv::SetReadOnly(bool Value)
{
    FDataLink->ReadOnly = Value;
    // Follows the flag alone; whether the field itself can be modified is asked at each editing
    // key, paste or drop.
    setReadOnly(Value);
}

void TDBMemoMv::DataChange()
{
    const QString t = Field() ? Field()->Text() : QString();
    // Setting the same text again would lose the caret, the selection and the undo history.
    if (t == toPlainText())
        return;
    FShowing = true;
    setPlainText(t);
    FShowing = false;
}

void TDBMemoMv::UpdateData()
{
    if (TField *f = Field()) {
        const QString t = toPlainText();
        // Only a truly empty memo becomes null; unlike in the edit, blanks alone are stored as
        // text.
        if (t.isEmpty())
            f->Clear();
        else
            f->SetAsString(t);
    }
}

void TDBMemoMv::keyPressEvent(QKeyEvent *e)
{
    const int code = QvEditButton::CharCodeOf(e);
    const bool edits = code == 8 || code == 13 || code == 22 || code == 24 || code >= 32 ||
                       e->key() == Qt::Key_Delete;
    if (edits && Field()) {
        // Edit state is opened before the text changes, and when it is refused the key is dropped.
        if (ReadOnly() || !FDataLink->CanModify() || !FDataLink->Edit()) {
            if (code != 3)
                return;
        }
    }
    if (e->key() == Qt::Key_Escape) {
        FDataLink->Reset();
        // Esc is passed on even when it undid something, so the parent sees the same key press,
        // unlike in the edit.
        e->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// Drops and pastes from the context menu do not come through keyPressEvent, so the edit state is
// requested here as well.
void TDBMemoMv::insertFromMimeData(const QMimeData *source)
{
    // A drop or paste goes in whole: the memo's text is never cut to a display width.
    if (Field() && (ReadOnly() || !FDataLink->CanModify() || !FDataLink->Edit()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemoMv::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    FExit.Enter(e);
}

void TDBMemoMv::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    // Not every loss of focus is an exit: the text is committed only when Leave says so.
    if (FExit.Leave(e))
        FExit.Run([this] { FDataLink->UpdateRecord(); });
}
