/*
 * Forwards keyboard, focus, mouse and resize events of a scroll area to callbacks set by the
 * owner. Mouse presses and wheel turns land on the viewport or the content widget first, so an
 * event filter on both brings them back to the box. Most handlers run the base class first and
 * then the callback.
 */
#include "UScrollBoxWithArrowsKeyDown.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

TScrollBoxWithArrowsKeyDown::TScrollBoxWithArrowsKeyDown(QWidget *AParent) : QScrollArea(AParent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content keeps the size it is given, so whoever fills it must also resize it.
    setWidgetResizable(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    content->setAutoFillBackground(false);
    setWidget(content);
    viewport()->installEventFilter(this);
    content->installEventFilter(this);
    setFocusPolicy(Qt::ClickFocus);
}

void TScrollBoxWithArrowsKeyDown::keyPressEvent(QKeyEvent *e)
{
    // With no handler the scroll area keeps its own key handling, such as scrolling by the arrows.
    if (!OnKeyDown) {
        QScrollArea::keyPressEvent(e);
        return;
    }
    // Esc belongs to the dialog around the box (its Cancel button).
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // An ignored key event goes on to the parent widget.
        e->ignore();
        return;
    }
    int key = e->key();
    // The mask drops the keypad flag, which some platforms set on arrow keys, so handlers can
    // compare modifiers exactly. The key goes by reference, but a changed value is not read back.
    OnKeyDown(key, e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    e->accept();
}

void TScrollBoxWithArrowsKeyDown::focusInEvent(QFocusEvent *e)
{
    QScrollArea::focusInEvent(e);
    if (OnEnter)
        OnEnter();
}

void TScrollBoxWithArrowsKeyDown::focusOutEvent(QFocusEvent *e)
{
    QScrollArea::focusOutEvent(e);
    if (OnExit)
        OnExit();
}

void TScrollBoxWithArrowsKeyDown::enterEvent(QEnterEvent *e)
{
    QScrollArea::enterEvent(e);
    if (OnMouseEnter)
        OnMouseEnter();
}

void TScrollBoxWithArrowsKeyDown::leaveEvent(QEvent *e)
{
    QScrollArea::leaveEvent(e);
    if (OnMouseLeave)
        OnMouseLeave();
}

void TScrollBoxWithArrowsKeyDown::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // Turning the wheel up gives a positive delta: from 300 one notch of 120 leads to 180. The
    // scroll bar itself clamps the value to its range.
    bar->setValue(bar->value() - e->angleDelta().y());
    e->accept();
}

bool TScrollBoxWithArrowsKeyDown::eventFilter(QObject *o, QEvent *e)
{
    // A press on the empty area of the box (not on a line).
    if ((o == viewport() || o == widget()) && e->type() == QEvent::MouseButtonPress && OnMouseDown) {
        // Focus is requested before the handler runs, and returning true ends the press here.
        setFocus(Qt::MouseFocusReason);
        OnMouseDown();
        return true;
    }
    // The wheel over the content reaches the box itself.
    if ((o == viewport() || o == widget()) && e->type() == QEvent::Wheel &&
        !(static_cast<QWheelEvent *>(e)->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
        wheelEvent(static_cast<QWheelEvent *>(e));
        return true;
    }
    return QScrollArea::eventFilter(o, e);
}

void TScrollBoxWithArrowsKeyDown::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    if (OnResize)
        OnResize();
}
