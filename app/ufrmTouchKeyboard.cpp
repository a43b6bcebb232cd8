/*
 * Hosts a numeric and an alphanumeric layout in one inner panel and shows one of them at a time.
 * ShowKeyboard stores the rectangle and the type, places the widget, takes the layout from Frame,
 * hides the others and then scales and centres. The callback and button setters also go through
 * Frame with the stored type, so the type has to be chosen before they are called. Frame creates a
 * layout on first use as a child of the panel, which owns it from then on.
 */
#include "ufrmTouchKeyboard.h"

#include "uGraphics.h"
#include "uframeBaseKeyboard.h"

#include <QFrame>
#include <QPainter>

#include <cstdlib>

TfrmTouchKeyboard::TfrmTouchKeyboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTouchKeyboard"));
    // With no focus policy and no activation on show, the field being typed into keeps the focus
    // when the keyboard appears.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(76, 76, 76));
    setPalette(pal);
    resize(600, 300);
    grpContainer = new QFrame(this);
    grpContainer->setObjectName(QStringLiteral("grpContainer"));
    grpContainer->setFrameShape(QFrame::NoFrame);
    grpContainer->setGeometry(0, 0, 600, 300);
}

void TfrmTouchKeyboard::SetBackground(const QPixmap &Value)
{
    FBackground = Value;
    update();
}

TframeBaseKeyboard *TfrmTouchKeyboard::Frame(TKeyboardType Type)
{
    TframeBaseKeyboard *frame = nullptr;
    if (Type == kt_Num) {
        if (!FframeNumericKeyboard)
            FframeNumericKeyboard = new TframeNumericKeyboard(grpContainer);
        frame = FframeNumericKeyboard;
    } else if (Type == kt_AlfaNum) {
        if (!FframeAlphaKeyboard)
            FframeAlphaKeyboard = new TframeAlphaKeyboard(grpContainer);
        frame = FframeAlphaKeyboard;
    }
    // A type without a layout returns null and leaves FFrameKeyboard on the frame used before.
    if (frame) {
        frame->move(0, 0);
        frame->resize(grpContainer->width(), frame->DesignHeight());
        FFrameKeyboard = frame;
    }
    return frame;
}

void TfrmTouchKeyboard::PlaceKeyboard()
{
    // A bottom of 800 and a height of 300 give a top of 495, which leaves a gap of 5 pixels.
    setGeometry(FContainerRect.x(), RectBottom(FContainerRect) - height() - 5, RectRight(FContainerRect), height());
}

void TfrmTouchKeyboard::ShowKeyboard(TKeyboardType KeyboardType, const QRect &ContainerRect)
{
    SuspendRedraw(this);
    FContainerRect = ContainerRect;
    FKeyboardType = KeyboardType;
    PlaceKeyboard();
    TframeBaseKeyboard *frame = Frame(KeyboardType);
    // When frame is null no child equals it, so every layout ends up hidden.
    for (TframeBaseKeyboard *other : grpContainer->findChildren<TframeBaseKeyboard *>(QString(), Qt::FindDirectChildrenOnly))
        if (other != frame)
            other->hide();
    if (frame)
        frame->ChangeSize(FContainerRect, 0.7, 0.82);
    CenterInnerKeyboard(FContainerRect);
    ResumeRedraw(this, 2);
    show();
    raise();
    if (frame) {
        frame->show();
        frame->raise();
    }
}

void TfrmTouchKeyboard::ChangeSize(const QRect &ContainerRect)
{
    if (FFrameKeyboard)
        FFrameKeyboard->ChangeSize(ContainerRect, 0.7, 0.82);
}

void TfrmTouchKeyboard::CenterInnerKeyboard(const QRect &)
{
    // A widget 1000 wide with a panel 600 wide puts the panel at x = 200; its y is kept.
    grpContainer->move(std::abs(width() - grpContainer->width()) / 2, grpContainer->y());
}

void TfrmTouchKeyboard::ConfigKeyboard(int Width, int)
{
    grpContainer->resize(Width, grpContainer->height());
}

QRect TfrmTouchKeyboard::Bounds() const
{
    // The keyboard's own rectangle on the screen.
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

// The callback reaches the frame of FKeyboardType alone and is dropped for a type without a
// layout. Callbacks are not copied between frames, so each layout needs its own.
void TfrmTouchKeyboard::SetOnHideKeyboard(std::function<void()> Value)
{
    if (TframeBaseKeyboard *f = Frame(FKeyboardType))
        f->OnHideKeyboard = std::move(Value);
}

void TfrmTouchKeyboard::SetOnAcceptAction(std::function<void()> Value)
{
    if (TframeBaseKeyboard *f = Frame(FKeyboardType))
        f->OnAcceptAction = std::move(Value);
}

void TfrmTouchKeyboard::SetOnCancelAction(std::function<void()> Value)
{
    if (TframeBaseKeyboard *f = Frame(FKeyboardType))
        f->OnCancelAction = std::move(Value);
}

void TfrmTouchKeyboard::SetShowAcceptAction(bool Value)
{
    if (TframeBaseKeyboard *f = Frame(FKeyboardType))
        f->SetShowAcceptAction(Value);
}

void TfrmTouchKeyboard::SetShowCancelAction(bool Value)
{
    if (TframeBaseKeyboard *f = Frame(FKeyboardType))
        f->SetShowCancelAction(Value);
}

void TfrmTouchKeyboard::paintEvent(QPaintEvent *)
{
    // Without a pixmap the grey filled in from the palette stays visible.
    if (FBackground.isNull())
        return;
    QPainter p(this);
    TGraphics::PaintTileImage(p, FBackground, width(), height());
}
