/*
 * Runs a vertical stack of line widgets inside a scroll box. Key, focus and mouse callbacks from
 * the box and from its lines lead to HoverIndex and SelectIndex, which keep two remembered indexes
 * in step with the flags on the lines themselves. The hovered index outlives the highlight, so
 * that keyboard and focus can resume where they left off. Deleting and swapping lines adjust both
 * indexes, and Restack turns line heights into positions.
 */
#include "UQvFlatListView.h"

#include "uWindowLocker.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

// ---- TCustomizableQvFlatListView ----

TCustomizableQvFlatListView::TCustomizableQvFlatListView(QWidget *AContainer)
    : FScrollBox(new TScrollBoxWithArrowsKeyDown(AContainer)),
      FTextLinesStateFontStyles(new TQvFlatListViewTextLinesStateFontStyles(FScrollBox))
{
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setFont(AContainer->font());
    // Filling the container.
    auto *layout = qobject_cast<QVBoxLayout *>(AContainer->layout());
    // The container needs either no layout or a QVBoxLayout, since a widget holds one layout at a
    // time.
    if (!layout) {
        layout = new QVBoxLayout(AContainer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(FScrollBox);
    const QColor c = AContainer->palette().color(QPalette::Window);
    SetColor(c);
    // Both colours start equal to the background, so neither state stands out by colour until a
    // style or a setter changes them.
    FSelectedColor = c;
    FHoveredColor = c;

    FScrollBox->OnKeyDown = [this](int &AKey, Qt::KeyboardModifiers AShift) { ScrollBoxKeyDown(AKey, AShift); };
    FScrollBox->OnExit = [this] { ScrollBoxExit(); };
    FScrollBox->OnEnter = [this] { ScrollBoxEnter(); };
    FScrollBox->OnMouseLeave = [this] { ScrollBoxMouseLeave(); };
    FScrollBox->OnMouseDown = [this] { ScrollBoxMouseDown(nullptr); };
    FScrollBox->OnMouseEnter = [this] { ScrollBoxMouseEnter(); };
}

TCustomizableQvFlatListView::~TCustomizableQvFlatListView()
{
    // The derived part is already destroyed and its item list freed, so focus, mouse or resize
    // events raised while the scroll box goes away must find no callback to run.
    FScrollBox->OnKeyDown = nullptr;
    for (auto *f : {&FScrollBox->OnEnter, &FScrollBox->OnExit, &FScrollBox->OnMouseEnter, &FScrollBox->OnMouseLeave,
                    &FScrollBox->OnMouseDown, &FScrollBox->OnResize})
        *f = nullptr;
    delete FTextLinesStateFontStyles;
    delete FScrollBox;
}

QColor TCustomizableQvFlatListView::Color() const
{
    return FScrollBox->viewport()->palette().color(QPalette::Window);
}

void TCustomizableQvFlatListView::SetColor(const QColor &AColor)
{
    // The viewport and the content lie over the scroll box, so all three get the colour, and each
    // must fill its own background for it to show.
    for (QWidget *w : {static_cast<QWidget *>(FScrollBox), FScrollBox->viewport(), FScrollBox->Content()}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, AColor);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
}

void TCustomizableQvFlatListView::SetFocus()
{
    FScrollBox->setFocus(Qt::OtherFocusReason);
}

void TCustomizableQvFlatListView::SetFontStyle(int ALineIndex, TQvFlatListViewItemState AItemState, int ASize,
                                               TQvFontStyles AFontStyles)
{
    FTextLinesStateFontStyles->SetFontStyle(ALineIndex, AItemState, ASize, AFontStyles);
}

void TCustomizableQvFlatListView::SetFontStyle(int ALineIndex, TQvFlatListViewItemState AItemState,
                                               TQvFontStyles AFontStyles)
{
    // The size is the scroll box's font size at the time of this call, so set the font before the
    // styles.
    SetFontStyle(ALineIndex, AItemState, FScrollBox->font().pointSize(), AFontStyles);
}

void TCustomizableQvFlatListView::SetOneLineWithSelectionStyle()
{
    // With three arguments the 0 is an empty style set, not a font size; the size comes from the
    // scroll box.
    SetFontStyle(0, istNormal, 0);
    SetFontStyle(0, istSelected, fsBold);
    FSelectedColor = QColor(0xEC, 0xEC, 0xEC);
    FHoveredColor = QColor(0xE1, 0xE1, 0xE1);
}

void TCustomizableQvFlatListView::SetOneLineWithoutSelectionStyle()
{
    SetFontStyle(0, istNormal, 0);
    FHoveredColor = QColor(0xE1, 0xE1, 0xE1);
}

void TCustomizableQvFlatListView::SetOneLineWithHoveredBoldFont()
{
    SetFontStyle(0, istNormal, 0);
    SetFontStyle(0, istHovered, fsBold);
    FHoveredColor = QColor(0xE1, 0xE1, 0xE1);
}

void TCustomizableQvFlatListView::SetTwoLinesWithTittleAndDescripcionStyle(int AFontSize)
{
    FHoveredColor = QColor(0xE1, 0xE1, 0xE1);
    // With AFontSize 10 the title is 10 points bold and the description 9 points italic.
    SetFontStyle(0, istNormal, AFontSize, fsBold);
    SetFontStyle(1, istNormal, AFontSize - 1, fsItalic);
}

void TCustomizableQvFlatListView::SetTreeLinesWithTittleAndDescripcionStyle(int AFontSize)
{
    SetTwoLinesWithTittleAndDescripcionStyle(AFontSize);
    SetFontStyle(2, istNormal, AFontSize - 1, fsItalic);
}

void TCustomizableQvFlatListView::ScrollBoxMouseEnter()
{
    // Only a list that scrolls takes the focus, so that the wheel scrolls it.
    if (!FScrollBox->verticalScrollBar()->isVisible())
        return;
    // Remembered once per visit: moving from line to line must not replace it, and the list itself
    // is never stored as the control to return to.
    if (!FPreviousFocusedControl && QApplication::focusWidget() != FScrollBox)
        FPreviousFocusedControl = QApplication::focusWidget();
    SetFocus();
}

void TCustomizableQvFlatListView::ScrollBoxMouseLeave()
{
    // The pointer reads as null if that control has been destroyed meanwhile. Clearing it lets the
    // next visit remember a new one.
    if (FPreviousFocusedControl) {
        FPreviousFocusedControl->setFocus(Qt::OtherFocusReason);
        FPreviousFocusedControl = nullptr;
    }
}

// ---- TQvFlatListViewBase ----

TQvFlatListViewBase::TQvFlatListViewBase(QWidget *AContainer)
    : TCustomizableQvFlatListView(AContainer), FItems(new TQvFlatListViewItemList)
{
    FItems->FCursor = AContainer->cursor();
    // A changed viewport width, for instance when the scroll bar appears, has to reach every line.
    FScrollBox->OnResize = [this] { Restack(0); };
}

TQvFlatListViewBase::~TQvFlatListViewBase()
{
    // The item list goes first, while the content widget that parents the lines still exists; the
    // base destructor then deletes the scroll box.
    delete FItems;
}

void TQvFlatListViewBase::SetFocus()
{
    FScrollBox->setFocus(Qt::OtherFocusReason);
}

void TQvFlatListViewBase::SetCursor(const QCursor &ACursor)
{
    FItems->FCursor = ACursor;
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Items(i)->setCursor(ACursor);
}

void TQvFlatListViewBase::InsertAny(int AIndex, std::any AValue, const QStringList &AText, const QIcon &AIcon)
{
    TWindowLock lock(FScrollBox);
    // A list with lines can be reached with Tab; Clear and DeleteIndex return an empty one to
    // click focus.
    FScrollBox->setFocusPolicy(Qt::StrongFocus);
    QWidget *content = FScrollBox->Content();
    content->resize(FScrollBox->viewport()->width(), content->height());
    // The icon keeps its own size (32 pixels when it has several).
    const QList<QSize> sizes = AIcon.availableSizes();
    // An icon holding just a 16-pixel image is shown at 16; one holding 16 and 32, or no image at
    // all, gives 32.
    const int iconSize = sizes.size() == 1 ? sizes.first().width() : 32;
    auto *item = new TQvFlatListViewItem(content, std::move(AValue), AText, AIcon, iconSize, FHoveredColor,
                                         FSelectedColor, FTextLinesStateFontStyles);
    item->setObjectName(QStringLiteral("Item"));
    item->setCursor(FItems->FCursor);
    item->OnMouseEnter = [this](TQvFlatListViewItem *i) { ItemMouseEnter(i); };
    item->OnMouseLeave = [this](TQvFlatListViewItem *) { ScrollBoxMouseLeave(); };
    item->OnMouseDown = [this](TQvFlatListViewItem *i) { ScrollBoxMouseDown(i); };
    item->OnClick = [this](TQvFlatListViewItem *i) { ItemClick(i); };
    item->OnDblClick = [this](TQvFlatListViewItem *i) { ItemDblClick(i); };
    FItems->Insert(AIndex, item);
    item->show();
    Restack(AIndex);
}

int TQvFlatListViewBase::FindIndex(const std::function<bool(const std::any &)> &AMatch) const
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (AMatch(FItems->Items(i)->Value()))
            return i;
    return -1;
}

// Lines above AFrom must already be in place, because their own y is the starting point. Heights
// 20, 20 and 30 give tops 0, 20 and 40 and a content height of 70. With AFrom 1 the first line is
// at most widened.
void TQvFlatListViewBase::Restack(int AFrom)
{
    const int width = FScrollBox->viewport()->width();
    int top = 0;
    for (int i = 0; i < FItems->Count(); ++i) {
        TQvFlatListViewItem *item = FItems->Items(i);
        if (i >= AFrom)
            item->setGeometry(0, top, width, item->height());
        else if (item->width() != width)
            item->resize(width, item->height());
        top = item->y() + item->height();
    }
    FScrollBox->Content()->resize(width, top);
}

void TQvFlatListViewBase::Clear()
{
    TWindowLock lock(FScrollBox);
    FItems->Clear();
    FScrollBox->setFocusPolicy(Qt::ClickFocus);
    Restack(0);
}

void TQvFlatListViewBase::DeleteIndex(int AIndex)
{
    TWindowLock lock(FScrollBox);
    FItems->Delete(AIndex);
    if (FItems->FHoveredIndex == AIndex)
        FItems->FHoveredIndex = -1;
    if (FItems->FSelectedIndex == AIndex)
        FItems->FSelectedIndex = -1;
    // The remembered positions keep naming the same lines.
    if (FItems->FHoveredIndex > AIndex)
        --FItems->FHoveredIndex;
    if (FItems->FSelectedIndex > AIndex)
        --FItems->FSelectedIndex;
    if (FItems->Count() == 0) {
        FItems->FHoveredIndex = -1;
        FItems->FSelectedIndex = -1;
    }
    FScrollBox->setFocusPolicy(FItems->Count() > 0 ? Qt::StrongFocus : Qt::ClickFocus);
    Restack(AIndex);
}

void TQvFlatListViewBase::DeleteSelected()
{
    if (ValidIndex(FItems->FSelectedIndex))
        DeleteIndex(FItems->FSelectedIndex);
}

void TQvFlatListViewBase::DeleteHovered()
{
    const int index = FItems->FHoveredIndex;
    if (!ValidIndex(index))
        return;
    DeleteIndex(index);
    // The line that took its place, or the new last line.
    if (!IsEmpty())
        HoverIndex(qMin(index, FItems->Count() - 1));
}

bool TQvFlatListViewBase::HasSelected() const
{
    return ValidIndex(FItems->FSelectedIndex) && FItems->Items(FItems->FSelectedIndex)->IsSelected();
}

bool TQvFlatListViewBase::HasHovered() const
{
    // Both tests are needed: after the highlight is dropped the index is still valid but the line
    // no longer counts as hovered.
    return ValidIndex(FItems->FHoveredIndex) && FItems->Items(FItems->FHoveredIndex)->IsHovered();
}

// Moves the single selection to a line, clearing the flag on the old one. It tells the owner
// nothing, unlike HoverIndex, and expects a valid index.
void TQvFlatListViewBase::SelectIndex(int AIndex)
{
    TQvFlatListViewItem *item = FItems->Items(AIndex);
    if (item->IsSelected() || FItems->FSelectedIndex == AIndex)
        return;
    if (ValidIndex(FItems->FSelectedIndex))
        FItems->Items(FItems->FSelectedIndex)->SetSelected(false);
    item->SetSelected(true);
    FItems->FSelectedIndex = AIndex;
}

void TQvFlatListViewBase::HoverIndex(int AIndex)
{
    TQvFlatListViewItem *item = FItems->Items(AIndex);
    // The index alone is not enough, because ScrollBoxExit clears the highlight and keeps the
    // index. Hovering that line again must light it and report it once more.
    if (FItems->FHoveredIndex == AIndex && item->IsHovered())
        return;
    if (ValidIndex(FItems->FHoveredIndex))
        FItems->Items(FItems->FHoveredIndex)->SetHovered(false);
    item->SetHovered(true);
    FItems->FHoveredIndex = AIndex;
    // Called last, with the index and flag already set, so a handler that hovers the same line
    // again does not recurse. A disabled line is highlighted but not reported.
    if (FOnHoverChange && item->Enabled())
        FOnHoverChange(item->Value());
}

void TQvFlatListViewBase::SetIndexEnabled(int AIndex, bool AEnabled)
{
    FItems->Items(AIndex)->SetEnabled(AEnabled);
}

// Scrolls just far enough to show the hovered line. In a viewport 100 high at position 0, a line
// at y 130 and 20 high gives b = -50, so the bar moves to 50 and the line ends at the lower edge.
// For a line above the view the bar takes the line's y.
void TQvFlatListViewBase::ScrollHoveredIntoView()
{
    QScrollBar *bar = FScrollBox->verticalScrollBar();
    if (!bar->isVisible() || !ValidIndex(FItems->FHoveredIndex))
        return;
    const TQvFlatListViewItem *item = FItems->Items(FItems->FHoveredIndex);
    const int topBefore = item->y() - bar->value();
    const int b = FScrollBox->viewport()->height() - topBefore - item->height();
    if (b < 0)
        bar->setValue(bar->value() - b);
    if (topBefore < 0)
        bar->setValue(bar->value() + (item->y() - bar->value()));
}

void TQvFlatListViewBase::Page(int ADirection)
{
    if (IsEmpty())
        return;
    TWindowLock lock(FScrollBox);
    QScrollBar *bar = FScrollBox->verticalScrollBar();
    const int start = bar->value();
    const int last = FItems->Count() - 1;
    for (;;) {
        const int h = FItems->FHoveredIndex;
        // Nothing hovered: paging up has nowhere to start from.
        if (ADirection < 0 && (h <= 0))
            break;
        if (ADirection > 0 && h >= last)
            break;
        HoverIndex(h + ADirection);
        ScrollHoveredIntoView();
        if (bar->value() != start)
            break;
    }
    if (bar->value() != start) {
        bar->setValue(bar->value() + ADirection * FScrollBox->viewport()->height());
        ScrollHoveredIntoView();
    }
}

void TQvFlatListViewBase::ScrollBoxKeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    // Keys from the numeric pad carry the keypad modifier and must act like the plain ones.
    if (AShift == Qt::NoModifier || AShift == Qt::KeypadModifier) {
        const int h = FItems->FHoveredIndex;
        switch (AKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter acts on the hovered index, not the selected one. The key ends here even when
            // no line qualifies, so it does not reach the hot key handler.
            if (ValidIndex(h) && FOnPressEnterKey && FItems->Items(h)->Enabled())
                FOnPressEnterKey(FItems->Items(h)->Value());
            return;
        case Qt::Key_PageUp:
            Page(-1);
            return;
        case Qt::Key_PageDown:
            Page(1);
            return;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!IsEmpty()) {
                TWindowLock lock(FScrollBox);
                HoverIndex(AKey == Qt::Key_Home ? 0 : FItems->Count() - 1);
                ScrollHoveredIntoView();
            }
            return;
        case Qt::Key_Up:
            if (h > 0) {
                HoverIndex(h - 1);
                ScrollHoveredIntoView();
            }
            return;
        case Qt::Key_Down:
            if (h < FItems->Count() - 1) {
                HoverIndex(h + 1);
                ScrollHoveredIntoView();
            }
            return;
        case Qt::Key_Delete:
            // The permission to move lines also governs deleting them from the keyboard.
            if (FCanMoveItem)
                DeleteHovered();
            return;
        default:
            if (FOnHotKeyDown)
                FOnHotKeyDown(AKey);
            return;
        }
    }
    if (AShift == Qt::ControlModifier) {
        if (AKey == Qt::Key_Up)
            MoveHoveredItemUp();
        else if (AKey == Qt::Key_Down)
            MoveHoveredItemDown();
    }
}

void TQvFlatListViewBase::ScrollBoxExit()
{
    // Only the highlight goes; the index stays so that ScrollBoxEnter can restore it. FOnExit runs
    // afterwards, which lets the owner highlight a line again.
    if (ValidIndex(FItems->FHoveredIndex))
        FItems->Items(FItems->FHoveredIndex)->SetHovered(false);
    if (FOnExit)
        FOnExit();
}

void TQvFlatListViewBase::ScrollBoxEnter()
{
    if (IsEmpty())
        return;
    HoverIndex(ValidIndex(FItems->FHoveredIndex) ? FItems->FHoveredIndex : 0);
}

void TQvFlatListViewBase::ScrollBoxMouseLeave()
{
    const QPoint origin = FScrollBox->viewport()->mapToGlobal(QPoint(0, 0));
    int bottom = 0;
    if (!IsEmpty()) {
        const TQvFlatListViewItem *last = FItems->Items(FItems->Count() - 1);
        bottom = last->mapToGlobal(QPoint(0, last->height())).y();
    }
    // Going from one line to the next also raises a leave event, so the pointer's real position
    // decides. QRect includes both corners, hence the -1: origin (100, 50), width 200 and bottom
    // 110 cover x 100 to 299 and y 50 to 109. Space below the last line counts as outside.
    const QRect inside(origin, QPoint(origin.x() + FScrollBox->width() - 1, bottom - 1));
    if (!inside.contains(QCursor::pos()))
        ScrollBoxExit();
    TCustomizableQvFlatListView::ScrollBoxMouseLeave();
}

void TQvFlatListViewBase::ScrollBoxMouseDown(TQvFlatListViewItem *ASender)
{
    if (ASender) {
        const int i = FItems->IndexOf(ASender);
        if (i >= 0)
            HoverIndex(i);
        return;
    }
    // A press beside the lines comes with no sender and drops the highlight, keeping the index.
    if (ValidIndex(FItems->FHoveredIndex))
        FItems->Items(FItems->FHoveredIndex)->SetHovered(false);
}

void TQvFlatListViewBase::ItemMouseEnter(TQvFlatListViewItem *AItem)
{
    // Taking the focus may hover the remembered line through ScrollBoxEnter, so the line under the
    // pointer is hovered after it.
    ScrollBoxMouseEnter();
    const int i = FItems->IndexOf(AItem);
    if (i >= 0)
        HoverIndex(i);
}

void TQvFlatListViewBase::ItemClick(TQvFlatListViewItem *AItem)
{
    const int i = FItems->IndexOf(AItem);
    if (i < 0 || !AItem->Enabled())
        return;
    SetFocus();
    // Selected before the callback, so the owner already sees the new selection.
    SelectIndex(i);
    if (FOnItemClick)
        FOnItemClick(AItem->Value());
}

void TQvFlatListViewBase::ItemDblClick(TQvFlatListViewItem *AItem)
{
    if (FOnItemDblClick && AItem->Enabled())
        FOnItemDblClick(AItem->Value());
}

// A and B must be neighbours, because just these two lines are moved. A line of 20 at y 20 above
// one of 30 at y 40 becomes the 30 at y 20 and the 20 at y 50; both pairs end at 70, so the lines
// below stay put.
void TQvFlatListViewBase::Swap(int A, int B)
{
    TWindowLock lock(FScrollBox);
    QScrollBar *bar = FScrollBox->verticalScrollBar();
    const int pos = bar->value();
    TQvFlatListViewItem *a = FItems->Items(A);
    TQvFlatListViewItem *b = FItems->Items(B);
    FItems->Exchange(A, B);
    // The upper of the two now starts where the upper one started.
    const int top = qMin(a->y(), b->y());
    TQvFlatListViewItem *upper = FItems->Items(qMin(A, B));
    TQvFlatListViewItem *lower = FItems->Items(qMax(A, B));
    upper->move(0, top);
    lower->move(0, top + upper->height());
    // The flags travel with the line widgets, so the indexes have to follow them. No hover change
    // is reported, as the same line stays hovered.
    auto follow = [A, B](int &index) {
        if (index == A)
            index = B;
        else if (index == B)
            index = A;
    };
    follow(FItems->FHoveredIndex);
    follow(FItems->FSelectedIndex);
    bar->setValue(pos);
    ScrollHoveredIntoView();
}

void TQvFlatListViewBase::MoveHoveredItemUp()
{
    const int h = FItems->FHoveredIndex;
    if (FCanMoveItem && ValidIndex(h) && h > 0)
        Swap(h, h - 1);
}

void TQvFlatListViewBase::MoveHoveredItemDown()
{
    const int h = FItems->FHoveredIndex;
    if (FCanMoveItem && ValidIndex(h) && h < FItems->Count() - 1)
        Swap(h, h + 1);
}

void TQvFlatListViewBase::MoveHoveredItemToBegin()
{
    // Tested before the loop, which would never end if MoveHoveredItemUp refused to move. Repeated
    // swaps keep the other lines in order: A, B, C with C hovered becomes C, A, B.
    if (!FCanMoveItem)
        return;
    TWindowLock lock(FScrollBox);
    while (ValidIndex(FItems->FHoveredIndex) && FItems->FHoveredIndex > 0)
        MoveHoveredItemUp();
}

void TQvFlatListViewBase::MoveHoveredItemToEnd()
{
    // The same guard as in MoveHoveredItemToBegin: without it a refused move would leave the loop
    // running.
    if (!FCanMoveItem)
        return;
    TWindowLock lock(FScrollBox);
    while (ValidIndex(FItems->FHoveredIndex) && FItems->FHoveredIndex < FItems->Count() - 1)
        MoveHoveredItemDown();
}
