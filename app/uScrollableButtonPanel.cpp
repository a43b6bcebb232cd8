/*
 * Builds a button row from nested widgets: a panel holds two arrow buttons and a container, and
 * the container clips a wider strip that carries the buttons. Setters that change a size or an
 * option end in ArrangeControls, which decides on the arrows, realigns the container, sizes the
 * strip and then places the buttons. Holding an arrow starts a timer whose ticks move the strip by
 * growing steps until the arrow is released or an end of the strip is reached. The buttons can
 * also mirror an action's enabled state and visibility.
 */
#include "uScrollableButtonPanel.h"

#include "TickTimer.h"
#include "uGraphics.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// ---- button ----

TSmartButton2::TSmartButton2(QWidget *parent) : QPushButton(parent)
{
    // Pressed by a tap or its own key, never by an Enter meant for a field of the window.
    setAutoDefault(false);
    setFlat(true);
    ApplyStyle();
}

void TSmartButton2::SetChecked(bool Value)
{
    // Qt ignores setChecked on a button that is not checkable, so this comes first. It stays
    // switched on afterwards, also when Value is false.
    setCheckable(true);
    setChecked(Value);
    setDown(Value);
}

void TSmartButton2::SetCaption(const QString &Value)
{
    // The text is kept as given for Caption(); only the shown copy gets plain "\n" line breaks, so
    // "A\r\nB" appears as two lines.
    FCaption = Value;
    QString shown = Value;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.remove(QLatin1Char('\r'));
    if (font().family().compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0) {
        // That font's arrows fill their cell; the plain arrows are drawn larger to match.
        shown = WingdingsText(shown);
        // Only the size changes. The family stays Wingdings, so later captions are converted too;
        // the font must therefore be set before the caption.
        QFont f = font();
        f.setPointSize(22);
        setFont(f);
    }
    setText(shown);
}

void TSmartButton2::SetColors(quint32 Default, quint32 Pressed, quint32 Hot)
{
    FDefaultColor = Default;
    FPressedColor = Pressed;
    FHotColor = Hot;
    ApplyStyle();
}

void TSmartButton2::ApplyStyle()
{
    const auto name = [](quint32 c) { return WinColor(c).name(); };
    // Among style rules of equal weight the later one wins, so the pressed or checked colour
    // covers the hover colour. The arguments go in as default, hot, pressed, which is not the
    // parameter order of SetColors.
    setStyleSheet(QStringLiteral("TSmartButton2 { background: %1; color: white; border: none; }"
                                 "TSmartButton2:hover { background: %2; color: white; }"
                                 "TSmartButton2:pressed, TSmartButton2:checked { background: %3; }"
                                 "TSmartButton2:focus { border: 2px solid white; }"
                                 "TSmartButton2:disabled { color: #B0B0B0; }")
                      .arg(name(FDefaultColor), name(FHotColor), name(FPressedColor)));
}

void TSmartButton2::SetAction(QAction *Value)
{
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = Value;
    if (!Value)
        return;
    const auto follow = [this] {
        if (!FAction)
            return;
        setEnabled(FAction->isEnabled());
        setVisible(FAction->isVisible());
        // Called after the new state is applied, so the handler can already count or arrange by
        // visibility. Qt emits changed along with enabledChanged or visibleChanged, so one change
        // can call it more than once.
        if (OnActionChanged)
            OnActionChanged(this);
    };
    connect(Value, &QAction::changed, this, follow);
    connect(Value, &QAction::visibleChanged, this, follow);
    connect(Value, &QAction::enabledChanged, this, follow);
    connect(this, &QPushButton::clicked, Value, [this] {
        if (FAction && FAction->isEnabled())
            FAction->trigger();
    });
    SetCaption(Value->text());
    setEnabled(Value->isEnabled());
    setVisible(Value->isVisible());
}

// ---- panel ----

void TKuvelPanel::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    // The hook draws over the frame's own painting, while child widgets are painted later and stay
    // on top.
    if (OnPaintWindow) {
        QPainter p(this);
        OnPaintWindow(p, width(), height());
    }
}

void TKuvelPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    if (OnResize)
        OnResize();
}

// ---- scrollable row ----

TScrollableButtonPanel::TScrollableButtonPanel(QWidget *aOwner) : QObject(aOwner)
{
    FPanel = new TKuvelPanel(aOwner);
    FPanel->setFrameShape(QFrame::NoFrame);
    FPanel->setFocusPolicy(Qt::NoFocus);
    // Qt holds back the resize event of a hidden widget until it is shown. OnResize leads to
    // ArrangeControls, which needs the arrows and the container created further down.
    FPanel->hide();
    FPanel->OnResize = [this] { ArrangeControls(); };
    // The same filter goes on the panel, arrows, container, strip and buttons, so a right click
    // opens the popup menu on whichever of them it lands.
    FPanel->installEventFilter(this);

    FTimer = CreateTickTimer();

    const auto scrollButton = [this](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, FPanel);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #757575; color: white; border: none; "
                                        "font-size: 18px; } QPushButton:pressed { background: #3A3A3A; }"));
        b->resize(FScrollsWidth, b->height());
        b->installEventFilter(this);
        return b;
    };
    FLeftButton = scrollButton(QStringLiteral("«"), QStringLiteral("btnScrollLeft"));
    FRightButton = scrollButton(QStringLiteral("»"), QStringLiteral("btnScrollRight"));
    SetControlAlign(FLeftButton, alLeft);
    SetControlAlign(FRightButton, alRight);
    // Pressed and released are used instead of clicked, because scrolling has to last as long as
    // the arrow is held.
    connect(FLeftButton, &QPushButton::pressed, this, &TScrollableButtonPanel::ScrollLeftButtonDown);
    connect(FRightButton, &QPushButton::pressed, this, &TScrollableButtonPanel::ScrollRightButtonDown);
    connect(FLeftButton, &QPushButton::released, this, &TScrollableButtonPanel::ScrollButtonUp);
    connect(FRightButton, &QPushButton::released, this, &TScrollableButtonPanel::ScrollButtonUp);

    FContainer = new QFrame(FPanel);
    FContainer->setObjectName(QStringLiteral("grpContainer"));
    FContainer->setFrameShape(QFrame::NoFrame);
    FContainer->installEventFilter(this);
    SetControlAlign(FContainer, alClient);
    FScroller = new QFrame(FContainer);
    FScroller->setObjectName(QStringLiteral("grpScroller"));
    FScroller->setFrameShape(QFrame::NoFrame);
    FScroller->setGeometry(0, 0, FContainer->width(), FContainer->height());
    FScroller->installEventFilter(this);
}

TScrollableButtonPanel::~TScrollableButtonPanel()
{
    // The tick callback captures this, so ticking must end before the members are destroyed.
    FTimer->stop();
    // The controls go with their parents; a panel never given one goes here.
    if (FPanel && !FPanel->parentWidget())
        delete FPanel;
}

bool TScrollableButtonPanel::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && FPopupMenu
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        FPopupMenu->popup(QCursor::pos());
        // Consuming the press keeps it from the control underneath. Without a menu, or for another
        // mouse button, the event passes on unchanged.
        return true;
    }
    return false;
}

void TScrollableButtonPanel::SetParent(QWidget *Value)
{
    if (Value == FPanel->parentWidget())
        return;
    // Changing the parent hides a widget, so the state is read before and restored after. isHidden
    // tells whether the panel itself is hidden, even while its window is not on screen.
    const bool shown = !FPanel->isHidden();
    FPanel->setParent(Value);
    FPanel->setVisible(shown);
    if (FAlign != alNone && Value)
        SetControlAlign(FPanel, FAlign, QMargins(12, 5, 12, 1));
    ArrangeControls();
}

void TScrollableButtonPanel::SetWidth(int Value)
{
    if (Value == FPanel->width())
        return;
    FPanel->resize(Value, FPanel->height());
    // A hidden panel gets no resize event yet, so OnResize cannot be relied on to arrange the row
    // here.
    ArrangeControls();
}

void TScrollableButtonPanel::SetHeight(int Value)
{
    if (Value == FPanel->height())
        return;
    FPanel->resize(FPanel->width(), Value);
    RealignControls(FPanel->parentWidget());
    ArrangeControls();
}

void TScrollableButtonPanel::SetAlign(TAlign Value)
{
    if (Value == FAlign)
        return;
    FAlign = Value;
    if (FPanel->parentWidget())
        SetControlAlign(FPanel, Value, QMargins(12, 5, 12, 1));
    ArrangeControls();
}

void TScrollableButtonPanel::SetScrollsWidth(int Value)
{
    if (Value == FScrollsWidth)
        return;
    FScrollsWidth = Value;
    ArrangeControls();
}

void TScrollableButtonPanel::SetButtonWidth(int Value)
{
    if (Value == FButtonWidth)
        return;
    FButtonWidth = Value;
    ArrangeControls();
}

void TScrollableButtonPanel::SetStretchButtons(bool Value)
{
    if (Value == FStretchButtons)
        return;
    FStretchButtons = Value;
    ArrangeControls();
}

void TScrollableButtonPanel::SetHideScrolls(bool Value)
{
    if (Value == FHideScrolls)
        return;
    FHideScrolls = Value;
    ArrangeControls();
}

TSmartButton2 *TScrollableButtonPanel::AddButton(int AGroupIndex, TAlign AnAlign, const QString &AFontName, bool)
{
    auto *b = new TSmartButton2(FScroller);
    FButtons << b;
    (AnAlign == alRight ? FRightButtons : FLeftButtons) << b;
    b->resize(FButtonWidth, FContainer->height());
    // SetChecked makes the button checkable, so the next line must follow it: with group 0 the
    // button ends as a plain push button, with a group above 0 it can stay down.
    b->SetChecked(false);
    b->setCheckable(AGroupIndex > 0);
    b->GroupIndex = AGroupIndex;
    b->AllowAllUp = AGroupIndex > 0;
    QFont f(AFontName);
    f.setPointSize(10);
    b->setFont(f);
    b->setFocusPolicy(Qt::StrongFocus);
    b->installEventFilter(this);
    // A child added to a parent already on screen stays hidden until shown. The button has no
    // place in the row yet; the caller runs ArrangeControls after adding.
    b->show();
    return b;
}

void TScrollableButtonPanel::RemoveButton(TSmartButton2 *aButton)
{
    // Taken out of all three lists before the delete, so that no later arranging reaches a
    // destroyed button. The delete is immediate, so this must not be called from that button's own
    // click handler.
    FButtons.removeAll(aButton);
    FLeftButtons.removeAll(aButton);
    FRightButtons.removeAll(aButton);
    delete aButton;
}

int TScrollableButtonPanel::VisibleButtonCount() const
{
    // isHidden looks at the button's own state, so the count is also right while the window is not
    // shown.
    return int(std::count_if(FButtons.begin(), FButtons.end(), [](const TSmartButton2 *b) { return !b->isHidden(); }));
}

void TScrollableButtonPanel::ShowScrollButtons(bool Value)
{
    // When both arrows already are as wanted, the scroll position is kept; a real change moves the
    // strip back to its start.
    if (FLeftButton->isHidden() == !Value && FRightButton->isHidden() == !Value)
        return;
    FScroller->move(0, 0);
    FLeftButton->setVisible(Value);
    FRightButton->setVisible(Value);
}

void TScrollableButtonPanel::ArrangeControls()
{
    // Switched off, this allows many changes without arranging after each. SetRearrange(true) does
    // not arrange by itself, so ArrangeControls must be called afterwards.
    if (!FReArrange)
        return;
    FLeftButton->resize(FScrollsWidth, FLeftButton->height());
    FRightButton->resize(FScrollsWidth, FRightButton->height());
    // Each visible button counts with a gap of 10: five buttons 80 wide need 450 pixels. A panel
    // exactly 450 wide still shows the arrows, since the comparison is strict.
    const int needed = VisibleButtonCount() * (FButtonWidth + 10);
    ShowScrollButtons(!(FHideScrolls && needed < FPanel->width()));
    // Must come after the arrows are shown or hidden and before the container's width is read,
    // because the container gets the space they leave.
    RealignControls(FPanel);
    FScroller->resize(std::max(FContainer->width(), needed), FContainer->height());
    ArrangeButtons();
}

void TScrollableButtonPanel::ArrangeButtons()
{
    if (FButtons.isEmpty() || !FReArrange)
        return;
    const int visible = VisibleButtonCount();
    int w = FButtonWidth;
    if (FStretchButtons && visible > 0 && visible * (FButtonWidth + 10) < FScroller->width())
        w = (FScroller->width() - visible) / visible;
    int k = 0;
    for (TSmartButton2 *b : FLeftButtons) {
        b->resize(w, FContainer->height());
        if (b->isHidden())
            continue;
        b->move(k * (FButtonWidth + 10), 0);
        ++k;
    }
    k = 1;
    // Walked backwards, so the button added last sits at the right edge. In a strip 600 wide with
    // FButtonWidth 80 the positions are 520, 430 and 340; hidden buttons take no place.
    for (auto it = FRightButtons.rbegin(); it != FRightButtons.rend(); ++it) {
        TSmartButton2 *b = *it;
        b->resize(w, FContainer->height());
        if (b->isHidden())
            continue;
        b->move(FScroller->width() - k * FButtonWidth - (k - 1) * 10, 0);
        ++k;
    }
}

bool TScrollableButtonPanel::ScrollTimerActive() const
{
    return FTimer->isActive();
}

void TScrollableButtonPanel::ScrollLeftButtonDown()
{
    // The flag tells which way the strip moves, not which arrow is held: the left arrow moves the
    // strip right to uncover its start.
    FScrollingLeft = false;
    FIncrement = 0;
    FTimer->start(25, [this] { ScrollStep(); });
}

void TScrollableButtonPanel::ScrollRightButtonDown()
{
    FScrollingLeft = true;
    FIncrement = 0;
    FTimer->start(25, [this] { ScrollStep(); });
}

void TScrollableButtonPanel::ScrollButtonUp()
{
    FTimer->stop();
}

void TScrollableButtonPanel::ScrollStep()
{
    // The step itself grows with each tick: 1, 2, 3 and 4 pixels make 10 after four ticks.
    // Pressing an arrow sets it back to 0.
    FIncrement += FScrollingLeft ? -1 : 1;
    int position = FScroller->x() + FIncrement;
    // The strip is never arranged narrower than the container, so this is 0 or negative: a
    // container of 540 and a strip of 900 give -360. Passing either end pins the strip there and
    // stops the timer.
    const int lowest = FContainer->width() - FScroller->width();
    if (position > 0) {
        position = 0;
        FTimer->stop();
    } else if (position < lowest) {
        position = lowest;
        FTimer->stop();
    }
    FScroller->move(position, FScroller->y());
}
