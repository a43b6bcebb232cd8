#pragma once
// One line of the flat list view: an optional icon and one label per text,
// laid out once at creation, with a look per state (normal, hovered,
// selected). The value it carries is held by the list (as std::any). Its
// labels and icon let the mouse through, so the line gets every press,
// click and entry. Owned by the list's scroll box. Main thread only.
#include "UQvFlatListViewTextLinesStateFontStyles.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QList>

#include <any>
#include <functional>

class QLabel;

class TQvFlatListViewItem : public QFrame
{
    Q_OBJECT
public:
    TQvFlatListViewItem(QWidget *AParent, std::any AValue, const QStringList &AText, const QIcon &AIcon,
                        int AIconSize, QColor AHoverColor, QColor ASelectedColor,
                        TQvFlatListViewTextLinesStateFontStyles *AStyles);

    const std::any &Value() const { return FValue; }
    bool IsHovered() const { return FIsHovered; }
    bool IsSelected() const { return FIsSelected; }
    bool Enabled() const { return FEnabled; }
    void SetHovered(bool AValue);
    void SetSelected(bool AValue);
    void SetEnabled(bool AValue);

    const QList<QLabel *> &TextLines() const { return FTextLines; }
    QLabel *IconImage() const { return FIconImage; }
    TQvFlatListViewItemState State() const;

    std::function<void(TQvFlatListViewItem *)> OnMouseEnter, OnMouseLeave, OnMouseDown, OnClick, OnDblClick;

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void Layout(int AIconSize);
    void ApplyLook();

    std::any FValue;
    QList<QLabel *> FTextLines;
    QLabel *FIconImage;
    QColor FSelectedColor, FHoverColor;
    TQvFlatListViewTextLinesStateFontStyles *FTextLinesStateFontStyles;
    bool FIsHovered = false, FIsSelected = false, FEnabled = true;
    bool FPressed = false;
};
