#pragma once
// The flat list view's scroll box: hands every key press, focus change,
// mouse entry, leave and press on its empty area to its owner, and scrolls
// by the wheel (one notch, 120 pixels) unless Shift, Alt or Ctrl is held.
// Main thread only.
#include <QScrollArea>

#include <functional>

class TScrollBoxWithArrowsKeyDown : public QScrollArea
{
    Q_OBJECT
public:
    explicit TScrollBoxWithArrowsKeyDown(QWidget *AParent = nullptr);

    std::function<void(int &AKey, Qt::KeyboardModifiers AShift)> OnKeyDown;
    std::function<void()> OnEnter, OnExit, OnMouseEnter, OnMouseLeave, OnMouseDown, OnResize;

    // The panel the lines sit on.
    QWidget *Content() const { return widget(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // Tab and Shift+Tab leave the box like any other control.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
