#pragma once
// A row of large touch buttons along an edge of a screen, some at its left
// end and some at its right end, that scrolls sideways with two arrow buttons
// ("«" and "»") held down when the buttons do not fit. The object builds the
// controls and owns them through their Qt parents. Main thread only.
#include "uControlAlign.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

class ITickTimer;
class QMenu;

// A touch button that can stay down; its colours are the suite's colour values.
class TSmartButton2 : public QPushButton
{
    Q_OBJECT
public:
    explicit TSmartButton2(QWidget *parent = nullptr);

    bool GetChecked() const { return isChecked(); }
    void SetChecked(bool Value);
    // The caption as the action gives it (lines apart by "\r\n").
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    quint32 DefaultColor() const { return FDefaultColor; }
    quint32 PressedColor() const { return FPressedColor; }
    quint32 HotColor() const { return FHotColor; }
    void SetColors(quint32 Default, quint32 Pressed, quint32 Hot);
    QAction *Action() const { return FAction; }
    // The button shows the action's caption, state and visibility and runs it.
    void SetAction(QAction *Value);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    std::function<void(TSmartButton2 *)> OnActionChanged;

private:
    void ApplyStyle();
    QString FCaption;
    quint32 FDefaultColor = 7697781u;
    quint32 FPressedColor = 0;
    quint32 FHotColor = 0;
    QPointer<QAction> FAction;
};

class TKuvelPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TKuvelPanel(QWidget *parent = nullptr) : QFrame(parent) {}
    std::function<void(QPainter &, int Width, int Height)> OnPaintWindow;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};

class TScrollableButtonPanel : public QObject
{
    Q_OBJECT
public:
    explicit TScrollableButtonPanel(QWidget *aOwner);
    ~TScrollableButtonPanel() override;

    TSmartButton2 *AddButton(int AGroupIndex, TAlign AnAlign, const QString &AFontName, bool AllowAllUp);
    void RemoveButton(TSmartButton2 *aButton);
    void SetRearrange(bool Value) { FReArrange = Value; }
    void ArrangeControls();
    int VisibleButtonCount() const;
    TSmartButton2 *getButtons(int iIndex) const { return FButtons.value(iIndex); }
    int ButtonCount() const { return int(FButtons.size()); }

    QWidget *Parent() const { return FPanel->parentWidget(); }
    void SetParent(QWidget *Value);
    int Left() const { return FPanel->x(); }
    int Top() const { return FPanel->y(); }
    int Width() const { return FPanel->width(); }
    int Height() const { return FPanel->height(); }
    void SetLeft(int Value) { FPanel->move(Value, FPanel->y()); }
    void SetTop(int Value) { FPanel->move(FPanel->x(), Value); }
    void SetWidth(int Value);
    void SetHeight(int Value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool Enabled() const { return FPanel->isEnabled(); }
    void SetEnabled(bool Value) { FPanel->setEnabled(Value); }
    int ScrollsWidth() const { return FScrollsWidth; }
    void SetScrollsWidth(int Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    bool StretchButtons() const { return FStretchButtons; }
    void SetStretchButtons(bool Value);
    bool HideScrolls() const { return FHideScrolls; }
    void SetHideScrolls(bool Value);
    QMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }

    TKuvelPanel *Panel() const { return FPanel; }
    QFrame *Container() const { return FContainer; }
    QFrame *Scroller() const { return FScroller; }
    QPushButton *LeftScrollButton() const { return FLeftButton; }
    QPushButton *RightScrollButton() const { return FRightButton; }
    bool ScrollTimerActive() const;
    const QList<TSmartButton2 *> &Buttons() const { return FButtons; }

    // What holding a scroll button does: the strip moves one pixel more at every tick.
    void ScrollLeftButtonDown();
    void ScrollRightButtonDown();
    void ScrollButtonUp();
    void ScrollStep();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void ArrangeButtons();
    void ShowScrollButtons(bool Value);

    std::unique_ptr<ITickTimer> FTimer;
    QPushButton *FLeftButton = nullptr;
    QPushButton *FRightButton = nullptr;
    int FScrollsWidth = 30;
    int FButtonWidth = 80;
    bool FStretchButtons = true;
    bool FHideScrolls = true;
    bool FScrollingLeft = false;
    int FIncrement = 0;
    bool FReArrange = true;
    QMenu *FPopupMenu = nullptr;
    QList<TSmartButton2 *> FButtons;
    QList<TSmartButton2 *> FLeftButtons;
    QList<TSmartButton2 *> FRightButtons;
    TKuvelPanel *FPanel = nullptr;
    QFrame *FContainer = nullptr;
    QFrame *FScroller = nullptr;
    TAlign FAlign = alNone;
};
