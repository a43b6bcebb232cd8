/*
 * Draws a vertical A to Z strip and turns presses and drags on it into letter callbacks. The inner
 * box forwards its painting and events to the bar, which maps the pointer's height to a letter,
 * reports it through FOnItemClickEvent and repaints. FPreviousChar links the two sides: it
 * suppresses repeated reports and marks the letter drawn highlighted. Sizes are scaled from a 1024
 * by 768 layout, and SetParent places the strip at the right of its host.
 */
#include "uAlphaNumericScrollbar.h"

#include "uControlAlign.h"
#include "uGraphics.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Invalid until SetScreenSize is called; while invalid, the primary screen is measured instead.
QSize g_screen;

QSize screenSize()
{
    if (g_screen.isValid())
        return g_screen;
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->size();
    return QSize(1024, 768);
}

// The inner box: the letters are painted on it and its pointer goes to the bar.
class LetterBox : public QWidget
{
public:
    LetterBox(TAlphaNumericScrollbar *bar, QWidget *parent) : QWidget(parent), m_bar(bar)
    {
        setObjectName(QStringLiteral("grpLetters"));
        setAttribute(Qt::WA_TranslucentBackground);
    }
    TAlphaNumericScrollbar *m_bar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_bar)
            m_bar->PaintLetters(p);
    }
    // Events the bar does not consume still need QWidget's own handling, such as painting.
    bool event(QEvent *e) override
    {
        if (m_bar && m_bar->HandleEvent(e))
            return true;
        return QWidget::event(e);
    }
};

} // namespace

// Multiplies before dividing to keep precision, then truncates: on a screen 1080 high, 20 becomes
// 28.
int TAlphaNumericScrollbar::ScaleY(int v) { return v * screenSize().height() / 768; }
int TAlphaNumericScrollbar::ScaleX(int v) { return v * screenSize().width() / 1024; }
// Call before constructing a bar: row height and font sizes are fixed in the constructor, while
// the paint offsets are rescaled on every paint.
void TAlphaNumericScrollbar::SetScreenSize(const QSize &size) { g_screen = size; }

TAlphaNumericScrollbar::TAlphaNumericScrollbar()
{
    FItemSeparation = ScaleY(20);
    FHighlightFontSize = ScaleY(32);
    FNormalFontSize = ScaleY(24);
    FOuterContainer = new QFrame();
    FOuterContainer->setObjectName(QStringLiteral("grpAlphaNumeric"));
    FOuterContainer->resize(ScaleX(70), FOuterContainer->height());
    FOuterContainer->setFrameShape(QFrame::NoFrame);
    FOuterContainer->setStyleSheet(QStringLiteral("QFrame#grpAlphaNumeric { border: 0px solid %1; background: transparent; }")
                                       .arg(WinColor(5412606u).name()));
    FContainer = new LetterBox(this, FOuterContainer);
    SetControlAlign(FContainer, alClient, QMargins(0, ScaleY(10), 0, 0));
}

// Boxes owned by a host can outlive the bar, so the back pointer is cleared and later paints or
// events do not reach a destroyed object.
TAlphaNumericScrollbar::~TAlphaNumericScrollbar()
{
    // The boxes go with their parent; one never placed goes here.
    if (FOuterContainer && !FOuterContainer->parentWidget())
        delete FOuterContainer;
    else if (FContainer)
        static_cast<LetterBox *>(FContainer.data())->m_bar = nullptr;
}

void TAlphaNumericScrollbar::SetParent(QWidget *Value)
{
    FOuterContainer->setParent(Value);
    SetControlAlign(FOuterContainer, alRight, QMargins(0, 1, 0, 1));
    // Qt hides a widget when its parent changes, so it must be shown again.
    FOuterContainer->show();
}

bool TAlphaNumericScrollbar::Visible() const { return FOuterContainer && FOuterContainer->isVisible(); }
void TAlphaNumericScrollbar::SetVisible(bool Value) { FOuterContainer->setVisible(Value); }

// With rows of 20, y = 45 gives index 2, "C"; positions beyond the ends clamp to "A" or "Z".
QChar TAlphaNumericScrollbar::LetterAt(int y) const
{
    const int index = FItemSeparation > 0 ? y / FItemSeparation : 0;
    return QChar(u'A' + std::clamp(index, 0, 25));
}

// Without a callback nothing is selected or highlighted. Dragging within one row reports its
// letter once.
void TAlphaNumericScrollbar::SelectAt(int y)
{
    if (!FOnItemClickEvent)
        return;
    const QChar c = LetterAt(y);
    if (c == FPreviousChar)
        return;
    FPreviousChar = c;
    FOnItemClickEvent(QString(c));
    if (FContainer)
        FContainer->update();
}

void TAlphaNumericScrollbar::ClearFilter()
{
    // "1" matches no letter, so nothing is highlighted and the same letter can be reported again.
    // The callback is not told.
    FPreviousChar = QLatin1Char('1');
    if (FContainer)
        FContainer->update();
}

void TAlphaNumericScrollbar::ShowFocus()
{
    FOuterContainer->setStyleSheet(QStringLiteral("QFrame#grpAlphaNumeric { border: 3px solid %1; background: transparent; }")
                                       .arg(WinColor(5412606u).name()));
}

void TAlphaNumericScrollbar::HideFocus()
{
    FOuterContainer->setStyleSheet(QStringLiteral("QFrame#grpAlphaNumeric { border: 0px; background: transparent; }"));
}

bool TAlphaNumericScrollbar::HandleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        FSeleccionando = true;
        SelectAt(int(static_cast<QMouseEvent *>(event)->position().y()));
        return true;
    case QEvent::MouseMove:
        if (FSeleccionando) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            SelectAt(pos.y());
            // Leaving the box ends the drag and drops the highlight, after the clamped letter has
            // gone through SelectAt; tracking resumes at the next press.
            if (!FContainer->rect().contains(pos)) {
                FSeleccionando = false;
                ClearFilter();
            }
        }
        return true;
    case QEvent::MouseButtonRelease:
        FSeleccionando = false;
        return true;
    default: return false;
    }
}

void TAlphaNumericScrollbar::PaintLetters(QPainter &p)
{
    const int centre = FContainer->width() / 2;
    for (int i = 0; i < 26; ++i) {
        const QChar letter(u'A' + i);
        // Must use the same row height as LetterAt, or clicks would miss the drawn letters.
        const int y = i * FItemSeparation;
        QFont f(QStringLiteral("Segoe UI"));
        const bool selected = letter == FPreviousChar;
        // The sizes are cell heights; the glyphs take about three quarters of them.
        f.setPixelSize((selected ? FHighlightFontSize : FNormalFontSize) * 3 / 4);
        f.setBold(selected);
        p.setFont(f);
        const QFontMetrics fm(f);
        const auto draw = [&](int x, int top, const QColor &colour) {
            p.setPen(colour);
            // drawText expects a baseline, hence the added ascent; x is the letter's centre.
            p.drawText(x - fm.horizontalAdvance(letter) / 2, top + fm.ascent(), QString(letter));
        };
        // Each letter is drawn twice, black first as a shadow; the selected one shifts right of
        // centre, the others left.
        if (selected) {
            draw(centre + ScaleX(13), y - ScaleY(3), Qt::black);
            draw(centre + ScaleX(12), y - ScaleY(5), WinColor(5412606u));
        } else {
            draw(centre - ScaleX(13), y + ScaleY(2), Qt::black);
            draw(centre - ScaleX(14), y, Qt::white);
        }
    }
}
