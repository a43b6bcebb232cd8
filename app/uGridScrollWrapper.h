#pragma once
// Page scrolling of a touch list with two controls, "up" and "down", either
// buttons or actions: they stay hidden while every record shows, each is
// enabled only when there is something to scroll to in its direction, and a
// held button repeats the scroll faster and faster. A check timer looks at
// the grid every second. The grid, buttons and actions belong to the caller.
// Main thread only.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ITickTimer;
class QAbstractButton;
class QAbstractItemView;
class QAction;

class TCustomGridScrollWrapper : public QObject
{
    Q_OBJECT
public:
    // Scroll codes of the grid's controller.
    enum { ScrollPageUp = 2, ScrollPageDown = 3 };

    TCustomGridScrollWrapper(QAbstractItemView *AGrid, QAbstractButton *AScrollUpButton,
                             QAbstractButton *AScrollDownButton);
    TCustomGridScrollWrapper(QAbstractItemView *AGrid, QAction *AScrollUpAction, QAction *AScrollDownAction);
    ~TCustomGridScrollWrapper() override;

    void SetearControl(QAbstractItemView *AGrid, QAbstractButton *AScrollUpButton, QAbstractButton *AScrollDownButton);
    void ChangeGrid(QAbstractItemView *AGrid);
    void MostrarControles(bool Value);
    void HabilitarControles(bool Value);
    bool MustShowControls() const;
    bool MustShowLeftControl() const;
    bool MustShowRightControl() const;
    void Activate();
    void Deactivate();
    void RefreshControls();
    void ScrollGrid(int Code);

    bool AlwaysVisible() const { return FAlwaysVisible; }
    void SetAlwaysVisible(bool Value);
    bool StaticControl = false;
    std::function<void(QObject *)> OnChange;
    std::function<void(QObject *)> OnVisibleChange;

    // Held-button repetition.
    void StartAutoScroll(int Code);
    void StopAutoScroll();
    void AutoScrollTick();
    int RepeatInterval() const { return FRepeatInterval; }
    bool RepeatActive() const;
    bool CheckActive() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateTimers();
    bool RecordVisible(int row) const;
    int RowCount() const;
    void SetControlsVisible(bool Value);
    void SetUpEnabled(bool Value);
    void SetDownEnabled(bool Value);
    bool DownVisible() const;

    int FDirScroll = 0;
    std::unique_ptr<ITickTimer> FScrollTimer;
    std::unique_ptr<ITickTimer> FActTimer;
    int FRepeatInterval = 300;
    QPointer<QAbstractItemView> FGrid;
    QPointer<QAbstractButton> FScrollUpButton;
    QPointer<QAbstractButton> FScrollDownButton;
    bool FEsAccion = false;
    QPointer<QAction> FScrollUpButtonAction;
    QPointer<QAction> FScrollDownButtonAction;
    bool FAlwaysVisible = false;
};
