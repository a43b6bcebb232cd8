/*
 * Keeps a pair of scroll controls in step with a list and pages the list when they are used. A
 * check timer calls RefreshControls, which measures which rows are fully in view and then shows,
 * hides or enables the controls. Clicks and triggered actions go straight to ScrollGrid, while a
 * held button reaches it through a second, accelerating timer. FEsAccion decides whether the small
 * setters work on actions or on buttons. Grid and controls are held in QPointers, so their
 * deletion elsewhere reads as null here.
 */
#include "uGridScrollWrapper.h"

#include "TickTimer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QListView>
#include <QScrollBar>

TCustomGridScrollWrapper::TCustomGridScrollWrapper(QAbstractItemView *AGrid, QAbstractButton *AScrollUpButton,
                                                   QAbstractButton *AScrollDownButton)
{
    // The timers must exist first: SetearControl ends in ChangeGrid, which starts or stops
    // FActTimer.
    CreateTimers();
    SetearControl(AGrid, AScrollUpButton, AScrollDownButton);
}

TCustomGridScrollWrapper::TCustomGridScrollWrapper(QAbstractItemView *AGrid, QAction *AScrollUpAction,
                                                   QAction *AScrollDownAction)
{
    FEsAccion = true;
    FScrollUpButtonAction = AScrollUpAction;
    FScrollDownButtonAction = AScrollDownAction;
    // Both actions are used without a test and so must not be null, unlike the buttons, either of
    // which may be missing. They stay hidden until a check finds rows out of view.
    AScrollUpAction->setVisible(false);
    AScrollDownAction->setVisible(false);
    connect(AScrollUpAction, &QAction::triggered, this, [this] { ScrollGrid(ScrollPageUp); });
    connect(AScrollDownAction, &QAction::triggered, this, [this] { ScrollGrid(ScrollPageDown); });
    CreateTimers();
    ChangeGrid(AGrid);
}

TCustomGridScrollWrapper::~TCustomGridScrollWrapper()
{
    // Both timer callbacks capture this, so they are stopped before any member goes away.
    FScrollTimer->stop();
    FActTimer->stop();
}

void TCustomGridScrollWrapper::CreateTimers()
{
    FScrollTimer = CreateTickTimer();
    FActTimer = CreateTickTimer();
}

bool TCustomGridScrollWrapper::RepeatActive() const { return FScrollTimer->isActive(); }
bool TCustomGridScrollWrapper::CheckActive() const { return FActTimer->isActive(); }

void TCustomGridScrollWrapper::SetearControl(QAbstractItemView *AGrid, QAbstractButton *AScrollUpButton,
                                            QAbstractButton *AScrollDownButton)
{
    FScrollUpButton = AScrollUpButton;
    FScrollDownButton = AScrollDownButton;
    for (QAbstractButton *b : {AScrollUpButton, AScrollDownButton}) {
        if (!b)
            continue;
        // The filter notices press and release for the repeat, while clicked does the single page.
        // A tap shorter than the first 150 ms interval therefore scrolls once, through clicked
        // alone.
        b->installEventFilter(this);
        const int code = b == AScrollUpButton ? ScrollPageUp : ScrollPageDown;
        connect(b, &QAbstractButton::clicked, this, [this, code] { ScrollGrid(code); });
    }
    ChangeGrid(AGrid);
}

bool TCustomGridScrollWrapper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        StartAutoScroll(watched == FScrollUpButton ? ScrollPageUp : ScrollPageDown);
    else if (event->type() == QEvent::MouseButtonRelease)
        StopAutoScroll();
    // The event is passed on; swallowing it would keep the button from going down and from sending
    // clicked.
    return false;
}

void TCustomGridScrollWrapper::ChangeGrid(QAbstractItemView *AGrid)
{
    // A null grid stops the periodic check and hides the controls.
    if (AGrid) {
        FGrid = AGrid;
        Activate();
    } else {
        Deactivate();
        MostrarControles(false);
    }
}

void TCustomGridScrollWrapper::Activate()
{
    // Polling once a second catches new records, filtering and resizing without the grid having to
    // report them.
    FActTimer->start(1000, [this] { RefreshControls(); });
}

void TCustomGridScrollWrapper::Deactivate()
{
    FActTimer->stop();
}

void TCustomGridScrollWrapper::ScrollGrid(int Code)
{
    if (!FGrid)
        return;
    QScrollBar *bar = FGrid->verticalScrollBar();
    // Any code other than ScrollPageUp pages down.
    bar->triggerAction(Code == ScrollPageUp ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
}

void TCustomGridScrollWrapper::RefreshControls()
{
    const bool must = MustShowControls();
    if (FAlwaysVisible)
        HabilitarControles(must);
    else
        MostrarControles(must);
}

int TCustomGridScrollWrapper::RowCount() const
{
    return FGrid && FGrid->model() ? FGrid->model()->rowCount(FGrid->rootIndex()) : 0;
}

bool TCustomGridScrollWrapper::RecordVisible(int row) const
{
    const QModelIndex index = FGrid->model()->index(row, 0, FGrid->rootIndex());
    const QRect r = FGrid->visualRect(index);
    // A row counts only when its whole rectangle is inside the viewport: in a viewport 200 high, a
    // card from 180 to 230 is not visible. Callers make sure there is a grid with a model before
    // asking.
    return r.isValid() && FGrid->viewport()->rect().contains(r);
}

bool TCustomGridScrollWrapper::MustShowControls() const
{
    if (!FGrid)
        return false;
    auto *list = qobject_cast<QListView *>(FGrid.data());
    int shown = 0;
    int rows = 0;
    for (int r = 0; r < RowCount(); ++r) {
        // Hidden rows are left out of both counts, or a filtered list would seem to need
        // scrolling. With 5 rows, 1 hidden and 3 in view, 3 < 4 asks for controls; an empty list
        // gives 0 < 0 and does not.
        if (list && list->isRowHidden(r))
            continue;
        ++rows;
        if (RecordVisible(r))
            ++shown;
    }
    return shown < rows;
}

bool TCustomGridScrollWrapper::MustShowLeftControl() const
{
    return FGrid && RowCount() > 0 && !RecordVisible(0);
}

bool TCustomGridScrollWrapper::MustShowRightControl() const
{
    return FGrid && RowCount() > 0 && !RecordVisible(RowCount() - 1);
}

bool TCustomGridScrollWrapper::DownVisible() const
{
    if (FEsAccion)
        return FScrollDownButtonAction && FScrollDownButtonAction->isVisible();
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // its window is not shown, and would report changes that did not happen.
    return FScrollDownButton && !FScrollDownButton->isHidden();
}

void TCustomGridScrollWrapper::SetControlsVisible(bool Value)
{
    if (FEsAccion) {
        if (FScrollUpButtonAction)
            FScrollUpButtonAction->setVisible(Value);
        if (FScrollDownButtonAction)
            FScrollDownButtonAction->setVisible(Value);
    } else {
        if (FScrollUpButton)
            FScrollUpButton->setVisible(Value);
        if (FScrollDownButton)
            FScrollDownButton->setVisible(Value);
    }
}

void TCustomGridScrollWrapper::SetUpEnabled(bool Value)
{
    if (FEsAccion) {
        if (FScrollUpButtonAction)
            FScrollUpButtonAction->setEnabled(Value);
    } else if (FScrollUpButton) {
        FScrollUpButton->setEnabled(Value);
    }
}

void TCustomGridScrollWrapper::SetDownEnabled(bool Value)
{
    if (FEsAccion) {
        if (FScrollDownButtonAction)
            FScrollDownButtonAction->setEnabled(Value);
    } else if (FScrollDownButton) {
        FScrollDownButton->setEnabled(Value);
    }
}

void TCustomGridScrollWrapper::MostrarControles(bool Value)
{
    // Read before SetControlsVisible changes it; afterwards the comparison below could not see a
    // change. The down control speaks for both.
    const bool wasVisible = DownVisible();
    SetControlsVisible(Value);
    if (!StaticControl) {
        SetDownEnabled(MustShowRightControl());
        SetUpEnabled(MustShowLeftControl());
    }
    if (Value != wasVisible && OnVisibleChange)
        OnVisibleChange(nullptr);
    // Called on every pass, so with the check timer running about once a second, whereas
    // OnVisibleChange needs a real change and receives null as its sender.
    if (OnChange)
        OnChange(this);
}

void TCustomGridScrollWrapper::HabilitarControles(bool Value)
{
    if (!StaticControl) {
        SetUpEnabled(MustShowLeftControl());
        SetDownEnabled(MustShowRightControl());
    } else {
        // With StaticControl the two controls share one state instead of following the first and
        // last row separately.
        SetUpEnabled(Value);
        SetDownEnabled(Value);
    }
}

void TCustomGridScrollWrapper::SetAlwaysVisible(bool Value)
{
    FAlwaysVisible = Value;
    // False hides the controls at once, but the next check shows them again if rows are out of
    // view.
    SetControlsVisible(Value);
}

void TCustomGridScrollWrapper::StartAutoScroll(int Code)
{
    FDirScroll = Code;
    FRepeatInterval = 150;
    FScrollTimer->start(FRepeatInterval, [this] { AutoScrollTick(); });
}

void TCustomGridScrollWrapper::StopAutoScroll()
{
    FScrollTimer->stop();
}

void TCustomGridScrollWrapper::AutoScrollTick()
{
    // The interval shrinks from 150 to 90 to 30 ms and then stays, since 30 is no longer above 80.
    // Pages thus turn about 150, 240 and 270 ms after the press, then every 30 ms.
    if (FRepeatInterval > 80) {
        FRepeatInterval -= 60;
        FScrollTimer->start(FRepeatInterval, [this] { AutoScrollTick(); });
    }
    ScrollGrid(FDirScroll);
}
