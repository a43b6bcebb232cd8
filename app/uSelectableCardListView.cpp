/*
 * Shows the records of a list as equal cards that wrap into lines, with the cards painted by a
 * delegate that asks this view for colours, texts and sizes. CardHeight is the common measure: the
 * delegate's size hint, the snapping of the scroll bar and the best-fit height all use it. Item 0
 * is the check box, and the field functions here that walk the items start at item 2. Changes to
 * the look end in UpdateLayout, which measures and repaints the cards again.
 */
#include "uSelectableCardListView.h"

#include "platform/db/DataSet.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using platform::db::TDataSet;
using platform::db::TField;

namespace {

// Folds only the letters a to z, by subtracting 32 from their code, so "id" equals "ID" while "ñ"
// and "Ñ" stay different.
bool sameName(const QString &a, const QString &b)
{
    const auto fold = [](QString t) {
        for (QChar &c : t)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return t;
    };
    return fold(a) == fold(b);
}

// Paints a record as a card: its cell colour, the border, and the shown items one under the other.
class CardDelegate : public QStyledItemDelegate
{
public:
    CardDelegate(TSelectableCardListView *view, QObject *parent) : QStyledItemDelegate(parent), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // CardHeight already contains the indent on both sides, CardWidth does not, so it is added
        // here only to the width.
        return QSize(m_view->CardWidth() + 2 * m_view->CardIndent(), m_view->CardHeight());
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int record = index.row();
        const int indent = m_view->CardIndent();
        const QRect card = option.rect.adjusted(indent, indent, -indent, -indent);
        QColor brush, font;
        m_view->DrawCell(record, brush, font);
        p->save();
        p->fillRect(card, brush);
        const int bw = m_view->CardBorderWidth();
        const bool focused = m_view->FocusHighlight() && m_view->FocusedRecordIndex() == record;
        QPen pen(focused ? QColor(Qt::white) : m_view->BorderColor(), bw);
        pen.setJoinStyle(Qt::MiterJoin);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // A pen is centred on its line, so the rectangle shrinks by half the border width: with 3
        // pixels, 1.5 on each side keeps the border inside the card.
        p->drawRect(QRectF(card).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0, -bw / 2.0));
        const auto &items = m_view->Items();
        const TGridStylePtr content = m_view->ContentStyle();
        // The 16 pixels above the first item, and as many below the last, are the 32 that
        // CardHeight adds; change them together.
        int y = card.top() + bw + 16;
        const int textLeft = card.left() + bw + 6;
        const int textWidth = card.width() - 2 * bw - 12;
        for (int i = 0; i < int(items.size()); ++i) {
            const TGridItem &item = items[size_t(i)];
            // A hidden item takes no height here, just as CardHeight leaves it out.
            if (!item.Visible)
                continue;
            const int h = m_view->CellHeight(i);
            const QRect cell(textLeft, y, textWidth, h);
            // The item's own font goes first, then the content style's, then whatever font the
            // painter has.
            QFont f = item.Style && item.Style->HasFont ? item.Style->Font : (content ? content->Font : p->font());
            p->setFont(f);
            p->setPen(font);
            // Item 0 has no text: it is an 18 pixel box, with two strokes forming the tick when
            // the record is checked.
            if (i == 0) {
                const QRect box(cell.left(), cell.center().y() - 9, 18, 18);
                p->drawRect(box);
                if (m_view->CheckValue(record).toBool()) {
                    p->drawLine(box.left() + 3, box.center().y(), box.center().x(), box.bottom() - 3);
                    p->drawLine(box.center().x(), box.bottom() - 3, box.right() - 3, box.top() + 3);
                }
            } else {
                QString text = m_view->ItemText(record, i);
                if (item.ShowCaption && item.Field)
                    text = item.Field->DisplayName() + QStringLiteral(": ") + text;
                const QFontMetrics fm(f);
                // As many lines as the cell holds, up to the view's limit but at least one: a cell
                // 50 high with a font 16 high gives 3. The inner max guards against dividing by
                // zero.
                const int lines = std::max(1, std::min(m_view->CellItemMaxLineCount(), h / std::max(1, fm.height())));
                const Qt::Alignment align = (i == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                if (lines <= 1 || fm.horizontalAdvance(text) <= textWidth) {
                    p->drawText(cell, align, fm.elidedText(text, Qt::ElideRight, textWidth));
                } else {
                    // Word-wrapped within the cell, the last line cut with an ellipsis.
                    QTextLayout layout(text, f);
                    layout.beginLayout();
                    QStringList shown;
                    for (int n = 0; n < lines; ++n) {
                        QTextLine line = layout.createLine();
                        if (!line.isValid())
                            break;
                        line.setLineWidth(textWidth);
                        shown << text.mid(line.textStart(), line.textLength());
                    }
                    layout.endLayout();
                    // The pieces follow each other in the text, so the sum of their lengths is
                    // where the unshown rest begins. It needs the untrimmed lengths, which is why
                    // the spaces are trimmed only when drawing.
                    int consumed = 0;
                    for (const QString &s : shown)
                        consumed += int(s.size());
                    // The unshown rest is joined to the last line to make it too long, so that
                    // eliding cuts it and puts the ellipsis there.
                    if (consumed < text.size() && !shown.isEmpty())
                        shown.last() = fm.elidedText(shown.last() + text.mid(consumed), Qt::ElideRight, textWidth);
                    int ly = cell.center().y() - int(shown.size()) * fm.height() / 2;
                    for (const QString &s : shown) {
                        p->drawText(QRect(textLeft, ly, textWidth, fm.height()), align, s.trimmed());
                        ly += fm.height();
                    }
                }
            }
            y += h;
        }
        // The grid uses one painter for many cards, so pen, brush and font must not carry over to
        // the next.
        p->restore();
    }

private:
    TSelectableCardListView *m_view;
};

} // namespace

TItemGridView *TSelectableCardListView::CreateView(QWidget *Owner)
{
    auto *grid = new TItemGridView(Owner);
    // setItemDelegate does not take ownership; as a child of the grid the delegate is deleted with
    // it.
    grid->setItemDelegate(new CardDelegate(this, grid));
    return grid;
}

void TSelectableCardListView::SetupGrid()
{
    TSelectableItemListView::SetupGrid();
    FGrid->setViewMode(QListView::IconMode);
    FGrid->setFlow(QListView::LeftToRight);
    FGrid->setWrapping(true);
    FGrid->setResizeMode(QListView::Adjust);
    // Icon mode would otherwise let the user drag items about; this keeps the cards in their
    // lines.
    FGrid->setMovement(QListView::Static);
    // Allowed because the delegate's sizeHint ignores the index and gives one size for the whole
    // list.
    FGrid->setUniformItemSizes(true);
    FGrid->setSpacing(0);
    FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Whole lines of cards: a scroll never stops with a card cut at the top.
    QScrollBar *bar = FGrid->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        const int line = CardHeight();
        // The maximum is let through even when it is no whole number of lines, or the end of the
        // list could not be reached.
        if (line <= 0 || value == bar->maximum() || value % line == 0)
            return;
        // Rounds down to a line start: with lines of 120, a value of 300 becomes 240. This calls
        // the handler again, which then stops because 240 divides evenly.
        bar->setValue(value - value % line);
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        const int line = CardHeight();
        // A page is the whole lines that fit, at least one: a viewport 500 high with lines of 120
        // gives 480.
        if (line > 0)
            bar->setPageStep(std::max(line, FGrid->viewport()->height() / line * line));
    });
}

void TSelectableCardListView::SetupOptions()
{
    TSelectableItemListView::SetupOptions();
    FCardAutoWidth = false;
    FCellItemMaxLineCount = 3;
    FCardIndent = 1;
    FCardBorderWidth = 3;
    FFocusHighlight = false;
}

void TSelectableCardListView::UpdateLayout()
{
    // Setters may run before the grid exists; the stored values then wait for its first layout.
    if (FGrid) {
        FGrid->doItemsLayout();
        FGrid->viewport()->update();
    }
}

void TSelectableCardListView::UpdateCheckColumnVisibility()
{
    // The check box shows only with multiple selection. Since CardHeight counts visible items,
    // switching it also changes the height of the cards.
    if (!FItems.empty())
        FItems[0].Visible = FMultiSelect;
    UpdateLayout();
}

int TSelectableCardListView::GetItemIndex(const QString &FieldName) const
{
    if (FItems.size() < 2)
        return -1;
    // Items 0 and 1 are never found by name. An empty name, like an unknown one, gives -1.
    for (int i = 2; i < int(FItems.size()); ++i)
        if (!FieldName.isEmpty() && FItems[size_t(i)].FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TSelectableCardListView::ShowFields(const QStringList &Fields)
{
    if (FItems.size() < 3)
        return;
    for (int i = 2; i < int(FItems.size()); ++i) {
        TGridItem &item = FItems[size_t(i)];
        // Fields not in the list are hidden, so an empty list hides them all. The list's order has
        // no effect: cards keep the order of the items.
        item.Visible = false;
        for (const QString &name : Fields)
            if (sameName(item.FieldName, name)) {
                item.Visible = true;
                // Listed fields lose their caption here, so ShowFieldCaptions has to be called
                // after ShowFields, not before.
                item.ShowCaption = false;
                item.Focusable = sameName(item.FieldName, FSearchField);
                break;
            }
    }
    UpdateLayout();
}

void TSelectableCardListView::SetFocusHighlight(bool Focused)
{
    FFocusHighlight = Focused;
    UpdateLayout();
}

int TSelectableCardListView::CardHeight() const
{
    int visible = 0;
    int cells = 0;
    for (int i = 0; i < int(FItems.size()); ++i)
        if (FItems[size_t(i)].Visible) {
            ++visible;
            cells += CellHeight(i);
        }
    if (visible == 0)
        cells = 0;
    // With a border of 3, an indent of 1 and cells totalling 60, the height is 6 + 60 + 2 + 32 =
    // 100.
    return 2 * FCardBorderWidth + cells + 2 * FCardIndent + 32;
}

void TSelectableCardListView::ApplyHeightBestFit(QWidget *AContainer, int MaxRowsCount, int HeightIncrement)
{
    int h = 0;
    if (RecordCount() == 0) {
        // An empty list keeps the height of one card.
        h = CardHeight();
    } else {
        const int perLine = FGrid->width() / (FCardWidth + 2 * FCardIndent);
        // A grid narrower than one card gives 0 per line; the check avoids the division, and the
        // height is then only HeightIncrement.
        if (perLine > 0) {
            // Rounds up to whole lines: a grid 620 wide holds 3 cards of 202, so 7 records take (7
            // + 2) / 3 = 3 lines, before MaxRowsCount limits them.
            const int lines = (RecordCount() + perLine - 1) / perLine;
            h = std::min(lines, MaxRowsCount) * CardHeight();
        }
    }
    QWidget *target = AContainer ? AContainer : FGrid.data();
    target->resize(target->width(), h + HeightIncrement);
}

void TSelectableCardListView::SetCardWidth(int Value)
{
    // Zero stands for the default width of 200.
    FCardWidth = Value == 0 ? 200 : Value;
    UpdateLayout();
}

void TSelectableCardListView::SetCardIndent(int Value)
{
    FCardIndent = Value;
    UpdateLayout();
}

void TSelectableCardListView::SetCellItemMaxLineCount(int Value)
{
    FCellItemMaxLineCount = Value;
    UpdateLayout();
}

void TSelectableCardListView::SetFieldPosition(const QString &FieldName, bool BeginsLayer, int IndexInLayer,
                                               int LayerIndex)
{
    TGridItem *item = GetItemByFieldName(FieldName);
    if (!item)
        return;
    item->BeginsLayer = BeginsLayer;
    item->IndexInLayer = IndexInLayer;
    item->LayerIndex = LayerIndex;
}

void TSelectableCardListView::ShowFieldCaptions(const QStringList &Fields)
{
    for (const QString &name : Fields)
        if (TGridItem *item = GetItemByFieldName(name))
            item->ShowCaption = true;
    UpdateLayout();
}

void TSelectableCardListView::SetBorderColor(const QColor &Value)
{
    // The delegate reads this colour through BorderColor, except for the focused card under
    // FocusHighlight, whose border is white.
    FStyle3->Color = Value;
    UpdateLayout();
}

QColor TSelectableCardListView::BorderColor() const
{
    return FStyle3->Color;
}

void TSelectableCardListView::AdjustTextWidth()
{
    TDataSet *ds = DataSet();
    if (FTextWidthColumn.isEmpty() || !ds || !ds->Active() || ds->RecordCount() == 0)
        return;
    TField *f = ds->FindField(FTextWidthColumn);
    if (!f)
        return;
    const QFontMetrics fm(FStyle4->Font);
    // At most 150 records are measured, which bounds the time on a large dataset; a longer text
    // further down is not seen.
    const int n = std::min(ds->RecordCount(), 150);
    ds->First();
    for (int i = 0; i < n && !ds->Eof(); ++i) {
        // The added "12" leaves room for two more digits. The width only grows and stops at 1000:
        // starting from 200, texts of 180, 260 and 1200 give 200, 260 and 1000.
        const int w = fm.horizontalAdvance(f->AsString() + QStringLiteral("12"));
        if (w > FTextWidth)
            FTextWidth = std::min(w, 1000);
        ds->Next();
    }
    // The measuring moved the dataset's cursor; it ends on the first record, not where it stood
    // before the call.
    ds->First();
    FCardWidth = FTextWidth;
    UpdateLayout();
}

int TSelectableCardListView::TopItemIndex() const
{
    // Probes a point just inside the first card, past its indent; where no card lies, as in an
    // empty list, the answer is 0.
    const QModelIndex index = FGrid->indexAt(QPoint(FCardIndent + 1, FCardIndent + 1));
    return index.isValid() ? index.row() : 0;
}

void TSelectableCardListView::SetTopItemIndex(int Value)
{
    if (Value >= 0 && Value < RecordCount())
        FGrid->scrollTo(FGrid->model()->index(Value, 0), QAbstractItemView::PositionAtTop);
}

void TSelectableCardListView::StyleForColumnByName(const QString &AFieldName, TGridStylePtr AStyle)
{
    // A null style is allowed: the delegate then falls back to the content style's font.
    if (TGridItem *item = GetItemByFieldName(AFieldName))
        item->Style = std::move(AStyle);
    UpdateLayout();
}

void TSelectableCardListView::FixCarWithGrid()
{
    // Card and indents together take the grid's width, so a grid of 400 with an indent of 1 gives
    // 398. The width is read once; call this again after the grid is resized.
    SetCardWidth(FGrid->width() - 2 * FCardIndent);
}

void TSelectableCardListView::SetGetDisplayText(const QString &FieldName, TGetDisplayTextEvent OnGetDisplayText)
{
    if (TGridItem *item = GetItemByFieldName(FieldName))
        item->OnGetDisplayText = std::move(OnGetDisplayText);
    UpdateLayout();
}

bool TSelectableCardListView::IsFocused() const
{
    QWidget *focus = QApplication::focusWidget();
    // Focus may rest on the grid or on its viewport, and either one counts.
    return focus && (focus == FGrid || focus == FGrid->viewport());
}
