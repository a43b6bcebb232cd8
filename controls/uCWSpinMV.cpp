/*
 * A line edit that holds its number only as text: Value parses and clamps the text, SetValue
 * clamps, formats and writes it, and a step is one after the other. Keys go through keyPressEvent,
 * which steps, filters with AcceptsChar or passes them to QLineEdit. Leaving the edit pulls a
 * number outside the bounds back in. The button pair is a child laid over the right end, and
 * PlaceButton sets both its position and the text margin that keeps the text clear of it.
 */
#include "uCWSpinMV.h"

#include "UQvControlPrompts.h"
#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "platform/db/FormatSettings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {
const int kButtonWidth = 15;
const int kButtonHeight = 17;

QChar decimalSeparator()
{
    return platform::db::formatSettings().DecimalSeparator;
}
} // namespace

TSpinButton::TSpinButton(QWidget *AOwner) : QWidget(AOwner), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    setObjectName(QStringLiteral("Button"));
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        // A click on an arrow leaves the keyboard focus where it is.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setIconSize(QSize(7, 4));
    }
    setFocusPolicy(Qt::NoFocus);
    resize(kButtonWidth, kButtonHeight);
}

void TSpinButton::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    FUp->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 17 is split into 8 and 9.
    FDown->setGeometry(0, half, width(), height() - half);
}

TSpinEditMV::TSpinEditMV(QWidget *AOwner) : QLineEdit(AOwner), FButton(new TSpinButton(this))
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QStringLiteral("TSpinEditMV"));
    FButton->setFocusProxy(this);
    connect(FButton->UpButton(), &QToolButton::clicked, this, [this] { StepUp(); });
    connect(FButton->DownButton(), &QToolButton::clicked, this, [this] { StepDown(); });
    SetValue(FMinValue);
    UpdateMinimumHeight();
    PlaceButton();
}

void TSpinEditMV::UpdateMinimumHeight()
{
    // The text with a quarter of its height to spare, and the frame.
    const int text = fontMetrics().height();
    // A font height of 16 gives 16 + 4 + 4 + 2 = 26.
    setMinimumHeight(text + text / 4 + 4 + 2);
}

void TSpinEditMV::SetDecimals(int AValue)
{
    FDecimals = AValue;
    // The text is the only store, so fewer decimals round it for good: 1.26 becomes 1.3 with one
    // decimal.
    SetValue(Value());
}

double TSpinEditMV::TextValue(bool *AOk) const
{
    QString t = text().trimmed();
    if (decimalSeparator() != u'.')
        t.replace(decimalSeparator(), u'.');
    return t.toDouble(AOk);
}

double TSpinEditMV::Value() const
{
    bool ok = false;
    const double v = TextValue(&ok);
    if (!ok)
        return FMinValue;
    return ClampValue(v);
}

void TSpinEditMV::SetValue(double AValue)
{
    setText(FormatValue(AValue));
}

double TSpinEditMV::ClampValue(double AValue) const
{
    // Has to come before the comparisons, which would force each value to the one number when the
    // bounds are equal.
    if (FMaxValue == FMinValue)
        return AValue;
    if (AValue < FMinValue)
        return FMinValue;
    if (AValue > FMaxValue)
        return FMaxValue;
    return AValue;
}

QString TSpinEditMV::FormatValue(double AValue) const
{
    QString t = QString::number(ClampValue(AValue), 'f', qMax(0, FDecimals));
    // -0.001 with two decimals prints as -0.00; nothing is left without zeros and point, so the
    // sign goes. It looks for a point and so runs before the separator is put in.
    if (t.startsWith(u'-') && t.mid(1).remove(u'0').remove(u'.').isEmpty())
        t.remove(0, 1); // no "-0.00"
    if (decimalSeparator() != u'.')
        t.replace(u'.', decimalSeparator());
    return t;
}

bool TSpinEditMV::AcceptsChar(QChar AKey) const
{
    const ushort c = AKey.unicode();
    if (!FEditorEnabled && (c >= 32 || c == 8))
        return false;
    if (AKey == u'+' || AKey == u'-' || (AKey >= u'0' && AKey <= u'9') || AKey == decimalSeparator())
        return true;
    return c < 32 && c != 13;
}

void TSpinEditMV::StepUp()
{
    if (isReadOnly()) {
        QvControlPrompts::Beep();
        return;
    }
    // Text that is no number counts as MinValue, so a step from an empty edit starts there. At the
    // upper bound the value stays, yet the handler is still called.
    SetValue(Value() + FIncrement);
    if (OnUpClick)
        OnUpClick(this);
}

void TSpinEditMV::StepDown()
{
    if (isReadOnly()) {
        QvControlPrompts::Beep();
        return;
    }
    SetValue(Value() - FIncrement);
    if (OnDownClick)
        OnDownClick(this);
}

void TSpinEditMV::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Up)
        StepUp();
    else if (e->key() == Qt::Key_Down)
        StepDown();
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
        if (FEditorEnabled && !isReadOnly())
            QLineEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    // Navigation keys and shortcuts skip the character filter.
    if (typed.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!FEditorEnabled && (e->key() == Qt::Key_Delete))
            return;
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar key = typed.at(0);
    if (!AcceptsChar(key)) {
        QvControlPrompts::Beep();
        return;
    }
    const QString t = text();
    const bool wholeSelected = !t.isEmpty() && selectedText() == t;
    if ((key == u'+' || key == u'-') && !wholeSelected) {
        // The sign only: a sign there is taken away, else the typed one goes in front.
        const qsizetype sign = t.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        // Typing "-" on 5.00 gives -5.00; a further "-" or "+" gives 5.00 again.
        setText(sign >= 0 ? QString(t).remove(sign, 1) : key + t);
        end(false);
        return;
    }
    // A digit is dropped when the text is as long as the formatted maximum: for 100 with two
    // decimals that is 100.00, six characters. With a selection it passes, as it replaces text.
    if (key.isDigit() && FMaxValue != FMinValue && t.size() == FormatValue(FMaxValue).size() && !hasSelectedText())
        return;
    QLineEdit::keyPressEvent(e);
}

void TSpinEditMV::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    if (!FEditorEnabled || isReadOnly()) {
        for (QAction *a : menu->actions()) {
            const QString n = a->objectName();
            if (n == QLatin1String("edit-paste") || n == QLatin1String("edit-cut"))
                a->setEnabled(false);
        }
    }
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TSpinEditMV::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // A click places the cursor itself, so it selects nothing; otherwise the selection waits until
    // this event has been handled.
    if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        QTimer::singleShot(0, this, [this] { selectAll(); });
}

void TSpinEditMV::focusOutEvent(QFocusEvent *e)
{
    bool ok = false;
    const double v = TextValue(&ok);
    // Text that is no number stays as typed.
    if (ok && ClampValue(v) != v)
        SetValue(v);
    QLineEdit::focusOutEvent(e);
}

void TSpinEditMV::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    PlaceButton();
}

void TSpinEditMV::PlaceButton()
{
    FButton->setGeometry(width() - kButtonWidth - 1, 1, kButtonWidth, qMax(kButtonHeight, height() - 2));
    // In an edit 15 high the button would be 17, so it is cut to the 13 inside the frame.
    if (FButton->height() > height() - 2)
        FButton->setGeometry(width() - kButtonWidth - 1, 1, kButtonWidth, qMax(1, height() - 2));
    const QMargins m = textMargins();
    setTextMargins(m.left(), m.top(), kButtonWidth + 2, m.bottom());
}

void TSpinEditMV::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        UpdateMinimumHeight();
    // A styler sets the text margins right after the style: the button's room is given back afterwards.
    if (e->type() == QEvent::StyleChange)
        QTimer::singleShot(0, this, [this] { PlaceButton(); });
}
