/*
 * Keeps one number in step with the text shown for it. Nearly every change of text by code goes
 * through SetText, which parses, picks the edit or display format by FFocused, checks the bounds
 * when not focused, then stores the text, FOldValue and fValue. Gaining the focus rewrites the
 * text from fValue; keys are filtered by KeyAccepted before QLineEdit sees them. Losing it clears
 * FFocused first, then DoExit sends the typed text back through SetText. A refused value leaves by
 * exception, with the focus taken back and fValue unchanged.
 */
#include "UCWNumEdit.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/ApplicationShell.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

#include <cmath>

using platform::ui::ApplicationShell;

namespace {

QChar decSep()
{
    // Read at each call rather than cached, so a change to the format settings applies from the
    // next key or parse on.
    return platform::db::formatSettings().DecimalSeparator;
}

QChar groupSep()
{
    return platform::db::formatSettings().ThousandSeparator;
}

// Empty is 0; a text that is not a number is 0 too (never an error).
double parseNumber(const QString &Text, bool *ok = nullptr)
{
    if (ok)
        *ok = true;
    if (Text.trimmed().isEmpty())
        return 0;
    platform::db::Decimal d;
    if (platform::db::textToDecimal(Text.trimmed(), &d))
        return d.toDouble();
    // This flag is how a caller tells bad text from a real zero: "abc" gives 0 with ok false,
    // while a blank text gives 0 with ok true.
    if (ok)
        *ok = false;
    return 0;
}

QString withoutGroups(const QString &Text)
{
    // Works on a copy because remove() edits in place. Separators go wherever they stand: with a
    // comma as group separator, "1,234.50" becomes "1234.50" and "1,2" becomes "12".
    return QString(Text).remove(groupSep());
}

} // namespace

TNumEditMv::TNumEditMv(QWidget *parent) : QLineEdit(parent)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QStringLiteral("TNumEditMv"));
    fButtonWidth = QvEditButton::ButtonWidth(this);
    // Without tracking, move events arrive only while a mouse button is down, and mouseMoveEvent
    // could not change the cursor over the button area.
    setMouseTracking(true);
    setDragEnabled(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetText(QStringLiteral("0"));
    FModified = false;
    FExit.SetCommit([this] { CommitValue(); });
}

QString TNumEditMv::FormatNumber(const QString &Format, double Value)
{
    // The masks' own notation: sections, literals, and the rounding of the mask.
    return platform::db::formatFloat(Format, platform::db::Decimal::fromDouble(Value));
}

void TNumEditMv::SetRawText(const QString &Value)
{
    setText(Value);
    // A change made by code is what Esc goes back to.
    FOldValue = Value;
}

QString TNumEditMv::Text() const
{
    const QString raw = text();
    if (raw.isEmpty())
        return QStringLiteral("0");
    return withoutGroups(raw);
}

void TNumEditMv::SetText(const QString &Value)
{
    QString fmt = FFocused ? FEditFormatMV : FDisplayFormat;
    // A 9 in a mask is handled as #, an optional digit; the replacement is made on the local copy,
    // so the stored format keeps its 9s.
    fmt.replace(u'9', u'#');
    const double N = parseNumber(withoutGroups(Value));
    // While the user is editing, a number out of bounds is let through, since a half-typed value
    // may still become valid. OnDisplayText also depends on this branch: it fires only when
    // FCheckRange is on.
    if (!FFocused && FCheckRange) {
        try {
            RangeCheck(N);
            if (OnDisplayText)
                OnDisplayText(this);
        } catch (...) {
            // Thrown before the text and fValue are written, so what the user typed stays on
            // screen for correction.
            ReturnFocus();
            throw;
        }
    }
    SetRawText(fmt.isEmpty() ? platform::db::floatToText(N) : FormatNumber(fmt, N));
    // Stores the parsed number, not the rounded one: 1.239 shown through 0.00 still keeps 1.239
    // here.
    fValue = N;
}

void TNumEditMv::SetValue(double Value)
{
    // A value the bounds refuse is not kept behind the text.
    const double old = fValue;
    // Set ahead of SetText so that an OnDisplayText handler reading Value() already gets the new
    // number.
    fValue = Value;
    try {
        SetText(platform::db::floatToText(Value));
    } catch (...) {
        fValue = old;
        throw;
    }
}

void TNumEditMv::SetEditText(const QString &Value)
{
    // Writes the text only: no format, no bounds, and fValue and FOldValue stay as they are until
    // the edit is left or committed. Skipping an equal text keeps the cursor and selection.
    if (Value != text())
        setText(Value);
}

void TNumEditMv::RangeCheck(double N) const
{
    // A bound counts only with its own flag. The comparison uses the unrounded number: with a
    // maximum of 100 and two decimals, 100.001 is refused although the message prints it as
    // 100.00.
    const bool below = N < FMinValue && FCheckMinRange;
    const bool above = N > FMaxValue && FCheckMaxRange;
    if (!below && !above)
        return;
    const int d = FDecimalPlaces;
    const QString n = QString::number(N, 'f', d), mn = QString::number(FMinValue, 'f', d),
                  mx = QString::number(FMaxValue, 'f', d);
    // The message depends on which checks are on, not on which bound was broken: with 0 to 100
    // both checked, 150 and -1 both report the whole range.
    if (FCheckMinRange && FCheckMaxRange)
        throw EQuarvControl(qcOutOfRange, FillQuarvText(QuarvTexts::OutOfRange, {n, mn, mx}),
                            JoinMessageParameters({n, mn, mx}));
    if (FCheckMaxRange)
        throw EQuarvControl(qcAboveMaximum, FillQuarvText(QuarvTexts::AboveMaximum, {n, mx}),
                            JoinMessageParameters({n, mx}));
    throw EQuarvControl(qcBelowMinimum, FillQuarvText(QuarvTexts::BelowMinimum, {n, mn}),
                        JoinMessageParameters({n, mn}));
}

void TNumEditMv::BuildEditFormat()
{
    if (FMaxLength == 0)
        SetMaxLength(12);
    const int d = FDecimalPlaces;
    const QString dec = d == 0 ? QString() : u'.' + QString(d, u'0');
    // Two places are held back for the decimal separator and the final 0. Length 12 with 2
    // decimals gives 8 # signs, then "0" and ".00", 12 characters in all. The max() covers lengths
    // too short for that: length 3 with 2 decimals gives "0.00".
    QString whole = QString(std::max(0, FMaxLength - d - 2), u'#');
    if (d > 0)
        whole += u'0';
    if (FSeparator) {
        int L = int(whole.size());
        // Inserts from the right, so earlier positions stay valid. "########0" has 9 characters:
        // commas go in at 6 and then 3, giving "###,###,##0".
        while (L > 4) {
            L -= 3;
            whole.insert(L, u',');
        }
    }
    FEditFormatMV = whole + dec;
}

void TNumEditMv::SetDecimalPlaces(int Value)
{
    // An unchanged value returns before BuildEditFormat, which would overwrite a format given
    // through SetEditFormatMV.
    if (Value == FDecimalPlaces)
        return;
    FDecimalPlaces = Value;
    BuildEditFormat();
}

void TNumEditMv::SetSeparator(bool Value)
{
    if (Value == FSeparator)
        return;
    FSeparator = Value;
    BuildEditFormat();
}

void TNumEditMv::SetDisplayFormat(const QString &Value)
{
    if (Value == FDisplayFormat)
        return;
    FDisplayFormat = Value;
    // Reparses the shown text and applies the new format at once, without a bounds check and
    // without touching fValue.
    const double N = parseNumber(Text());
    SetRawText(Value.isEmpty() ? platform::db::floatToText(N) : FormatNumber(Value, N));
}

void TNumEditMv::UpdateCheckRange()
{
    // A bound other than 0 turns this on even with both flags off. RangeCheck then refuses
    // nothing, but SetText does call OnDisplayText.
    FCheckRange = FMinValue != 0 || FMaxValue != 0 || FCheckMaxRange || FCheckMinRange;
}

void TNumEditMv::SetMinValue(double Value)
{
    FMinValue = Value;
    UpdateCheckRange();
}

void TNumEditMv::SetMaxValue(double Value)
{
    FMaxValue = Value;
    UpdateCheckRange();
}

void TNumEditMv::SetCheckMinRange(bool Value)
{
    FCheckMinRange = Value;
    UpdateCheckRange();
}

void TNumEditMv::SetCheckMaxRange(bool Value)
{
    FCheckMaxRange = Value;
    UpdateCheckRange();
}

void TNumEditMv::SetMaxLength(int Value)
{
    // The edit format is not rebuilt here, so set the length before the decimals and the
    // separator, whose setters derive the mask from it.
    FMaxLength = Value;
    setMaxLength(Value > 0 ? Value : 32767);
}

void TNumEditMv::SetLinkStyle(TLinkStyle Value)
{
    if (Value == fLinkStyle)
        return;
    fLinkStyle = Value;
    LayoutButton();
    update();
}

void TNumEditMv::SetModified(bool Value)
{
    // Both flags are written because Modified() is true when either one is; clearing a single flag
    // would not be enough.
    FModified = Value;
    setModified(Value);
}

bool TNumEditMv::FitsEditFormat(const QString &Text, const QString &Format) const
{
    return QvEditButton::FitsDigits(Text, Format, decSep());
}

// Key is a character code, not a Qt::Key value. The answer depends on the current text and
// selection, so it must be asked before the key is applied.
bool TNumEditMv::KeyAccepted(int Key)
{
    const QChar k(Key);
    bool ok = k == u'+' || k == u'-' || (k >= u'0' && k <= u'9') || Key == 3 || Key == 22 || Key == 24 ||
              Key == 27 || Key == 8;
    // A second separator is allowed only when the existing one is selected and will be replaced by
    // the typed one.
    if (k == decSep())
        ok = selectedText().contains(decSep()) || !text().contains(decSep());
    if (!ok)
        return false;
    const QString fmt = FEditFormatMV.trimmed();
    if (Key == 22) {
        // A paste that is not a number is refused, whatever the format.
        const QString clip = QGuiApplication::clipboard()->text();
        // The test is made on the text as it would be after the paste, so a fragment is judged
        // together with what surrounds it.
        const QString c = clip.isEmpty() ? QString() : QvEditButton::TextWithInsert(this, clip);
        bool isNumber = true;
        if (!c.trimmed().isEmpty())
            parseNumber(withoutGroups(c), &isNumber);
        if (!isNumber)
            return false;
        return fmt.isEmpty() || FitsEditFormat(c, fmt);
    }
    // Only digits are measured against the format; signs, the separator and control codes have
    // passed the checks above. An empty format sets no limit.
    if (!fmt.isEmpty() && k.isDigit())
        return FitsEditFormat(QvEditButton::TextWithInsert(this, QString(k)), fmt);
    return true;
}

void TNumEditMv::keyPressEvent(QKeyEvent *e)
{
    ApplicationShell::Guard(this, [&] {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && e->modifiers() == Qt::ControlModifier && fLinkStyle == lsEllipsis) {
            ButtonAction();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            RevertToOldValueText();
            e->accept();
            return;
        }
        const int code = QvEditButton::CharCodeOf(e);
        // Ctrl+Tab is the window's (its pages), not a character.
        if (code == 0 || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        e->accept(); // Enter and Esc are the edit's while it has the focus
        const QChar original(code);
        // A refused key never reaches QLineEdit, yet OnKeyPress still hears of it.
        if (!KeyAccepted(code)) {
            if (OnKeyPress)
                OnKeyPress(this, original);
            return;
        }
        // With everything selected, or an empty edit, the sign is typed normally and replaces the
        // text. Otherwise it toggles: "-" turns "5" into "-5", and either sign turns "-5" into
        // "5", wherever the cursor stands.
        if ((original == u'-' || original == u'+') && selectedText().size() != text().size()) {
            // Read-only is read-only: no sign of its own either.
            if (isReadOnly())
                return;
            QString t = text();
            if (t.contains(u'-') || t.contains(u'+'))
                t.remove(0, 1);
            else
                t.prepend(original);
            setText(t);
            end(false);
            FModified = true;
            return;
        }
        QLineEdit::keyPressEvent(e);
        if (OnKeyPress)
            OnKeyPress(this, original);
        FModified = true;
    });
}

void TNumEditMv::RevertToOldValue()
{
    // Puts back the text alone; unlike RevertToOldValueText it does not reparse, so fValue is left
    // as it is.
    setText(FOldValue);
}

void TNumEditMv::RevertToOldValueText()
{
    SetText(withoutGroups(FOldValue));
}

void TNumEditMv::ButtonAction()
{
    if (!isReadOnly() && OnButtonClick)
        OnButtonClick(this);
}

void TNumEditMv::ReturnFocus()
{
    // Within a refused exit the edit never really left: no new entry.
    if (FExit.Leaving())
        FExit.TakeBack();
    else if (!hasFocus())
        setFocus();
}

void TNumEditMv::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!FExit.Enter(e))
        return;
    FOldValue = text();
    ApplicationShell::Guard(this, [this] { DoEnter(); });
}

void TNumEditMv::DoEnter()
{
    FFocused = true;
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LayoutButton();
    // FFocused must already be true here, to select the edit format and skip the bounds. Starting
    // from fValue instead of the shown text brings back decimals that DisplayFormat rounded away,
    // as far as the edit format has room.
    SetText(platform::db::floatToText(fValue));
    selectAll();
    if (OnEnter)
        OnEnter(this);
}

void TNumEditMv::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!FExit.Leave(e))
        return;
    // Must be read before DoExit, because the setText made there resets Qt's own modified flag.
    FModified = isModified();
    // Cleared before DoExit runs, so that SetText applies the display format and checks the
    // bounds.
    FFocused = false;
    FExit.Run([this] { DoExit(); });
}

void TNumEditMv::CommitValue()
{
    // Updates fValue without reformatting the text, so the user can go on typing; a refusal throws
    // before fValue changes.
    const double N = parseNumber(Text());
    if (FCheckRange)
        RangeCheck(N);
    fValue = N;
}

void TNumEditMv::DoExit()
{
    LayoutButton();
    try {
        // On refusal the lines after the catch are skipped: the alignment stays left and OnExit
        // does not fire.
        SetText(Text());
    } catch (...) {
        // The focus went back to the edit: it keeps its edit form.
        FFocused = true;
        LayoutButton();
        throw;
    }
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (OnExit)
        OnExit(this);
}

bool TNumEditMv::ButtonShown() const
{
    return fLinkStyle != lsNormal && FFocused;
}

QRect TNumEditMv::ButtonRect() const
{
    return QvEditButton::ButtonRect(this, fButtonWidth);
}

void TNumEditMv::LayoutButton()
{
    // The right margin keeps the text from running under the button. It depends on FFocused and
    // fLinkStyle, so call this after changing either.
    setTextMargins(0, 0, ButtonShown() ? fButtonWidth : 0, 0);
    update();
}

void TNumEditMv::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && ButtonShown() && ButtonRect().contains(e->position().toPoint())) {
        // The press is kept from QLineEdit, so clicking the button neither moves the cursor nor
        // drops the selection.
        FButton.Start(this);
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TNumEditMv::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    QRect area = ButtonRect();
    area.setLeft(area.left() - 4);
    setCursor(fLinkStyle != lsNormal && area.contains(p) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (FButton.Tracking()) {
        FButton.Follow(this, ButtonRect().contains(p));
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void TNumEditMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (FButton.Tracking()) {
        // Tracking ends before the action, so OnButtonClick runs with the button already released.
        const bool was = FButton.Stop(this);
        if (e->button() == Qt::LeftButton && was && fLinkStyle == lsEllipsis)
            ApplicationShell::Guard(this, [this] { ButtonAction(); });
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TNumEditMv::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (ButtonShown())
        QvEditButton::PaintEllipsisOn(this, ButtonRect(), FButton.Pressed());
}

void TNumEditMv::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    LayoutButton();
}

void TNumEditMv::dragEnterEvent(QDragEnterEvent *e)
{
    if (QvEditButton::IsTextFromEdit(e) && !isReadOnly())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TNumEditMv::dragMoveEvent(QDragMoveEvent *e)
{
    if (QvEditButton::IsTextFromEdit(e) && !isReadOnly())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TNumEditMv::dropEvent(QDropEvent *e)
{
    // The dragged text replaces the whole value when it fits the edit format.
    const QString S = e->mimeData() ? e->mimeData()->text() : QString();
    // Taken before setFocus(), which can rewrite the text in its edit form.
    const QString remembered = Text();
    ApplicationShell::Guard(this, [&] {
        try {
            // Text that is not a number is refused, never read as 0.
            bool isNumber = false;
            parseNumber(withoutGroups(S), &isNumber);
            // The blank test is needed as well, because parseNumber reports a blank text as a
            // valid 0.
            if (!isNumber || S.trimmed().isEmpty() || !FitsEditFormat(S, FEditFormatMV) || e->source() == this) {
                QvEditButton::Beep();
                e->ignore();
                return;
            }
            // Once this brings the focus in, SetText uses the edit format and the bounds wait
            // until the edit is left.
            setFocus();
            SetText(S);
            FModified = true;
            QvEditButton::AcceptTextDrop(e);
            setCursorPosition(int(text().size()));
        } catch (...) {
            SetText(remembered);
            e->ignore();
            throw;
        }
    });
}
