/*
 * Draws the button at an edit's right edge, follows the mouse on it, and helps an edit judge keys,
 * drops and number text before taking them. ButtonWidth feeds ButtonRect, and that rectangle goes
 * to the painting functions. TButtonTracking holds the pressed state between mouse events and only
 * asks for a repaint, so the edit's painting has to read Pressed() itself. TextWithInsert builds
 * the text a key would lead to, in the form FitsDigits can test. Apart from the tracking object,
 * nothing here keeps state between calls.
 */
#include "uQvEditButton.h"

#include "platform/ui/ApplicationShell.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QDropEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace QvEditButton {

int ButtonWidth(const QWidget *AControl)
{
    // A scroll bar's width, but never narrower than the system's classic 16 pixels.
    const int w = AControl->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, AControl);
    return std::max(w, 16);
}

QRect ButtonRect(const QWidget *AControl, int AButtonWidth)
{
    return QRect(AControl->width() - AButtonWidth, 0, AButtonWidth, AControl->height());
}

void PaintEllipsis(QPainter &APainter, const QRect &ARect, bool APressed)
{
    const QPalette pal = QApplication::palette();
    APainter.save();
    APainter.fillRect(ARect, pal.color(QPalette::Button));
    if (!APressed) {
        APainter.setPen(pal.color(QPalette::Light));
        APainter.drawLine(ARect.topLeft(), ARect.topRight());
        APainter.drawLine(ARect.topLeft(), ARect.bottomLeft());
        APainter.setPen(pal.color(QPalette::Dark));
        APainter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
        APainter.drawLine(ARect.topRight(), ARect.bottomRight());
    } else {
        APainter.setPen(pal.color(QPalette::Mid));
        // drawRect with a one-pixel pen reaches one pixel past the width and height, so the
        // rectangle shrinks to stay inside the button.
        APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
    }
    // Below 8 pixels the division would give 0 and no dots. A width of 17 gives squares of 2 at cx
    // - 4, cx and cx + 4, with gaps of 2.
    const int side = ARect.width() <= 7 ? 1 : ARect.width() / 8;
    const int shift = APressed ? 1 : 0;
    const int cx = ARect.left() + ARect.width() / 2 + shift - 1;
    const int cy = ARect.top() + ARect.height() / 2 + shift - 1;
    for (int dx : {-2 * side, 0, 2 * side})
        APainter.fillRect(QRect(cx + dx, cy, side, side), Qt::black);
    APainter.restore();
}

void PaintDropDown(QPainter &APainter, const QWidget *AControl, const QRect &ARect, bool APressed, bool AEnabled)
{
    QStyleOption opt;
    // initFrom fills in the widget's own rectangle and state, so it must run before both are
    // replaced below.
    opt.initFrom(AControl);
    opt.rect = ARect.adjusted(1, 1, -1, -1);
    opt.state = AEnabled ? QStyle::State_Enabled : QStyle::State_None;
    if (APressed)
        opt.state |= QStyle::State_Sunken;
    APainter.save();
    APainter.fillRect(opt.rect, AControl->palette().color(QPalette::Button));
    APainter.setPen(AControl->palette().color(QPalette::Mid));
    APainter.drawLine(opt.rect.topLeft(), opt.rect.bottomLeft());
    // A 17 x 22 button leaves 15 x 20 inside its edge; taking 3 off each side and 6 off top and
    // bottom gives a 9 x 8 arrow.
    QRect arrow = opt.rect.adjusted(opt.rect.width() / 4, opt.rect.height() / 3, -opt.rect.width() / 4,
                                    -opt.rect.height() / 3);
    if (APressed)
        arrow.translate(1, 1);
    opt.rect = arrow;
    AControl->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &APainter, AControl);
    APainter.restore();
}

void Beep()
{
    QApplication::beep();
}

} // namespace QvEditButton

int QvEditButton::CharCodeOf(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    // Matching the platform's bindings also catches the likes of Shift+Insert, which carry no
    // control character. It comes before the text test, which turns down anything held with Ctrl.
    if (e->matches(QKeySequence::Paste))
        return 22;
    if (e->matches(QKeySequence::Cut))
        return 24;
    if (e->matches(QKeySequence::Copy))
        return 3;
    const QString t = e->text();
    // Delete comes with DEL as its text: an editing key, not a character typed.
    if (t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t.at(0).unicode() >= 32
        && t.at(0).unicode() != 127)
        return t.at(0).unicode();
    return 0;
}

bool QvEditButton::IsTextFromEdit(const QDropEvent *e)
{
    // The source is null when the drag began in another program; the casts then fail and the
    // answer is false.
    QObject *src = e->source();
    return e->mimeData() && e->mimeData()->hasText() &&
           (qobject_cast<QLineEdit *>(src) || qobject_cast<QPlainTextEdit *>(src) || qobject_cast<QTextEdit *>(src));
}

void QvEditButton::AcceptTextDrop(QDropEvent *e)
{
    // accept() keeps the action set here; acceptProposedAction() would put the proposed one back.
    e->setDropAction(e->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
}

namespace QvEditButton {

void PaintEllipsisOn(QWidget *AEdit, const QRect &AButtonRect, bool APressed)
{
    // A painter on a widget works only during its paint event, so call this from the edit's
    // paintEvent.
    QPainter p(AEdit);
    PaintEllipsis(p, AButtonRect.adjusted(0, 1, -1, -1), APressed);
}

void TButtonTracking::Start(QWidget *AEdit)
{
    FTracking = true;
    FPressed = true;
    AEdit->update();
}

void TButtonTracking::Follow(QWidget *AEdit, bool AOverButton)
{
    // Mouse moves that change nothing cause no repaint. FTracking is not looked at here, so the
    // caller checks Tracking() first.
    if (AOverButton == FPressed)
        return;
    FPressed = AOverButton;
    AEdit->update();
}

bool TButtonTracking::Stop(QWidget *AEdit)
{
    // Read before the reset, since it tells a click from a release elsewhere.
    const bool was = FPressed;
    FTracking = false;
    FPressed = false;
    AEdit->update();
    return was;
}

QWidget *CreateSpin(QWidget *AEdit, QToolButton *&AUp, QToolButton *&ADown, const std::function<void()> &AOnUp,
                    const std::function<void()> &AOnDown)
{
    using platform::ui::ApplicationShell;
    auto *spin = new QWidget(AEdit);
    spin->setObjectName(QStringLiteral("SpinButton"));
    auto *lay = new QVBoxLayout(spin);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    AUp = new QToolButton(spin);
    ADown = new QToolButton(spin);
    for (QToolButton *b : {AUp, ADown}) {
        // A click must leave the focus in the edit, or it would count as leaving it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(15);
        lay->addWidget(b);
    }
    AUp->setArrowType(Qt::UpArrow);
    ADown->setArrowType(Qt::DownArrow);
    // The handlers are captured by copy because they outlive this call; with AEdit as context, the
    // connection ends when the edit is destroyed.
    QObject::connect(AUp, &QToolButton::clicked, AEdit, [AEdit, AOnUp] { ApplicationShell::Guard(AEdit, AOnUp); });
    QObject::connect(ADown, &QToolButton::clicked, AEdit, [AEdit, AOnDown] { ApplicationShell::Guard(AEdit, AOnDown); });
    spin->hide();
    return spin;
}

QString TextWithInsert(const QLineEdit *AEdit, const QString &AInsert)
{
    // Works on a copy: "12.5" with "2.5" selected and "7" inserted gives "17", and the edit stays
    // as it was.
    QString t = AEdit->text();
    if (AEdit->hasSelectedText())
        t.replace(AEdit->selectionStart(), AEdit->selectedText().size(), AInsert);
    else
        t.insert(AEdit->cursorPosition(), AInsert);
    return t;
}

bool FitsDigits(const QString &AText, const QString &AFormat, QChar ASeparator)
{
    // The format's point is a dot whatever ASeparator is. "####.##" allows 4 and 2: "1234.5" fits,
    // "12345" and "1.234" do not, and empty text does.
    const int fdot = int(AFormat.indexOf(u'.'));
    const int fInt = fdot < 0 ? int(AFormat.size()) : fdot;
    const int fDec = fdot < 0 ? 0 : int(AFormat.size()) - fdot - 1;
    const int tdot = int(AText.indexOf(ASeparator));
    const int tInt = tdot < 0 ? int(AText.size()) : tdot;
    const int tDec = tdot < 0 ? 0 : int(AText.size()) - tdot - 1;
    // Grouped digits ("#,##0.00") picture a number of any size: only a
    // picture without groups limits the integer digits.
    const bool grouped = AFormat.left(fInt).contains(u',');
    return (grouped || tInt <= fInt) && tDec <= fDec;
}

} // namespace QvEditButton
