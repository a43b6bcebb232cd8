/*
 * Keeps the rows as plain pointers in display order and checks every index before touching the
 * vector. A row that leaves through Delete or Clear is first taken out of the vector, then loses
 * its callbacks, is hidden and is queued for deletion. Only Clear resets the remembered selected
 * and hovered positions; Insert, Delete and Exchange leave them unchanged.
 */
#include "UQvFlatListViewItemList.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {
// A line being removed tells no one of the events its removal causes.
void Release(TQvFlatListViewItem *AItem)
{
    AItem->OnMouseEnter = nullptr;
    AItem->OnMouseLeave = nullptr;
    AItem->OnMouseDown = nullptr;
    AItem->OnClick = nullptr;
    AItem->OnDblClick = nullptr;
    AItem->hide();
    // Deletion waits for the event loop, so a row removed while it handles an event still exists
    // when that handler returns.
    AItem->deleteLater();
}

void CheckIndex(int AIndex, int ACount)
{
    if (AIndex < 0 || AIndex >= ACount)
        throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
}
} // namespace

TQvFlatListViewItem *TQvFlatListViewItemList::Items(int AIndex) const
{
    CheckIndex(AIndex, Count());
    return FItems[size_t(AIndex)];
}

void TQvFlatListViewItemList::Insert(int AIndex, TQvFlatListViewItem *AItem)
{
    // Unlike CheckIndex, this accepts AIndex equal to Count, which appends.
    if (AIndex < 0 || AIndex > Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
    FItems.insert(FItems.begin() + AIndex, AItem);
}

void TQvFlatListViewItemList::Delete(int AIndex)
{
    CheckIndex(AIndex, Count());
    TQvFlatListViewItem *item = FItems[size_t(AIndex)];
    FItems.erase(FItems.begin() + AIndex);
    Release(item);
}

void TQvFlatListViewItemList::Exchange(int A, int B)
{
    CheckIndex(A, Count());
    CheckIndex(B, Count());
    std::swap(FItems[size_t(A)], FItems[size_t(B)]);
}

void TQvFlatListViewItemList::Clear()
{
    // The vector is emptied before the rows are released, so code reached from Release sees an
    // empty list.
    const std::vector<TQvFlatListViewItem *> items = std::move(FItems);
    FItems.clear();
    for (TQvFlatListViewItem *item : items)
        Release(item);
    FSelectedIndex = -1;
    FHoveredIndex = -1;
}

int TQvFlatListViewItemList::IndexOf(const TQvFlatListViewItem *AItem) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), AItem);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}
