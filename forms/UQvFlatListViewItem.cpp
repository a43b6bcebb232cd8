/*
 * Builds one row from an icon label and a label per text, places them by hand and recolours the
 * row when its state changes. SetHovered, SetSelected and SetEnabled store a flag and end in
 * ApplyLook, which derives fonts and background from the flags. Mouse events become the row's
 * callbacks, which may be left empty. The font styles object is held as a bare pointer and read at
 * construction and at every change of look, so it has to outlive the row's use.
 */
#include "UQvFlatListViewItem.h"

#include <QLabel>
#include <QMouseEvent>

TQvFlatListViewItem::TQvFlatListViewItem(QWidget *AParent, std::any AValue, const QStringList &AText,
                                         const QIcon &AIcon, int AIconSize, QColor AHoverColor,
                                         QColor ASelectedColor, TQvFlatListViewTextLinesStateFontStyles *AStyles)
    : QFrame(AParent), FValue(std::move(AValue)), FIconImage(new QLabel(this)), FSelectedColor(ASelectedColor),
      FHoverColor(AHoverColor), FTextLinesStateFontStyles(AStyles)
{
    setFrameShape(QFrame::NoFrame);
    // Needed for the Window colour that ApplyLook puts in the palette to be painted as the row's
    // background.
    setAutoFillBackground(true);
    FIconImage->setObjectName(QStringLiteral("IconImage"));
    FIconImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!AIcon.isNull())
        FIconImage->setPixmap(AIcon.pixmap(AIconSize, AIconSize));
    for (const QString &t : AText) {
        auto *label = new QLabel(t, this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Plain text keeps Qt from reading markup in the caller's strings.
        label->setTextFormat(Qt::PlainText);
        FTextLines.append(label);
    }
    Layout(AIcon.isNull() ? 0 : AIconSize);
    // Also runs ApplyLook, so the row starts with its normal fonts and background.
    SetEnabled(true);
}

void TQvFlatListViewItem::Layout(int AIconSize)
{
    const int width = parentWidget() ? parentWidget()->width() : 0;
    const int w = AIconSize > 0 ? AIconSize : 4;
    // The text starts after the icon plus half its width on either side: an icon of 32 gives 32 +
    // 2 * 16 = 64. Without an icon w is 4 and the text starts at 8.
    const int left = w + 2 * (w / 2);
    int top = 2;
    for (int i = 0; i < FTextLines.size(); ++i) {
        QLabel *label = FTextLines[i];
        // The font must be set before sizeHint is read, because the line height comes from it.
        // Heights are measured with the normal style only and stay the same in the other states.
        label->setFont(FTextLinesStateFontStyles->FontFor(istNormal, i));
        const int h = label->sizeHint().height();
        label->setGeometry(left, top, qMax(0, width - left), h);
        top += h;
    }
    int height = top + 4;
    if (AIconSize <= 0) {
        FIconImage->setGeometry(0, 0, 0, 0);
    } else {
        // An icon lower than the text is centred on it. Otherwise it gets a margin of an eighth of
        // its size, at least 2. Two lines of 15 give height 36; an icon of 48 then gets iconTop 6,
        // the row grows to 2 * 6 + 48 = 60, and the labels shift so that the first one sits at (60
        // - 2 - 30) / 2 = 14.
        const int iconTop = AIconSize < height ? (height - AIconSize) / 2 : qMax(AIconSize / 8, 2);
        FIconImage->setGeometry(w / 2, iconTop, AIconSize, AIconSize);
        if (iconTop + AIconSize > height) {
            height = 2 * iconTop + AIconSize;
            if (!FTextLines.isEmpty()) {
                const int t0 = FTextLines.first()->y();
                int sum = 0;
                for (QLabel *l : FTextLines)
                    sum += l->height();
                for (QLabel *l : FTextLines)
                    l->move(l->x(), l->y() - t0 + (height - t0 - sum) / 2);
            }
        }
    }
    resize(width, height);
}

TQvFlatListViewItemState TQvFlatListViewItem::State() const
{
    // Selection wins over hover for the fonts, while ApplyLook lets hover win for the background.
    // A row that is both shows the selected fonts on the hover colour.
    if (FIsSelected)
        return istSelected;
    return FIsHovered ? istHovered : istNormal;
}

void TQvFlatListViewItem::ApplyLook()
{
    const TQvFlatListViewItemState state = State();
    for (int i = 0; i < FTextLines.size(); ++i)
        FTextLines[i]->setFont(FTextLinesStateFontStyles->FontFor(state, i));
    QColor back = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
    if (FIsHovered)
        back = FHoverColor;
    else if (FIsSelected)
        back = FSelectedColor;
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    setPalette(p);
}

void TQvFlatListViewItem::SetHovered(bool AValue)
{
    FIsHovered = AValue;
    ApplyLook();
}

void TQvFlatListViewItem::SetSelected(bool AValue)
{
    FIsSelected = AValue;
    ApplyLook();
}

void TQvFlatListViewItem::SetEnabled(bool AValue)
{
    FEnabled = AValue;
    for (QLabel *l : FTextLines)
        l->setEnabled(AValue);
    FIconImage->setEnabled(AValue);
    ApplyLook();
}

void TQvFlatListViewItem::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQvFlatListViewItem::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQvFlatListViewItem::mousePressEvent(QMouseEvent *e)
{
    FPressed = e->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this);
    e->accept();
}

void TQvFlatListViewItem::mouseReleaseEvent(QMouseEvent *e)
{
    // A click needs the left button pressed on this row and released inside it, so dragging out
    // before the release cancels it.
    const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Cleared before the callback runs, so the handler finds the press already finished.
    FPressed = false;
    if (click && FEnabled && OnClick)
        OnClick(this);
    e->accept();
}

void TQvFlatListViewItem::mouseDoubleClickEvent(QMouseEvent *e)
{
    // This event does not set FPressed, so the release that follows a double click raises no
    // second OnClick.
    if (FEnabled && OnDblClick)
        OnDblClick(this);
    e->accept();
}

void TQvFlatListViewItem::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    // The labels span the line's width.
    for (QLabel *l : FTextLines)
        l->resize(qMax(0, width() - l->x()), l->height());
}
