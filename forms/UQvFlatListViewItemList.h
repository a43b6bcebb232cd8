#pragma once
// The lines of a flat list view in display order, with the remembered
// selected and hovered positions (-1 for none). Frees a line when it removes
// it. Owned by the list view.
#include "UQvFlatListViewItem.h"

#include <QCursor>

#include <vector>

class TQvFlatListViewItemList
{
public:
    TQvFlatListViewItemList() = default;
    ~TQvFlatListViewItemList() { Clear(); }
    TQvFlatListViewItemList(const TQvFlatListViewItemList &) = delete;
    TQvFlatListViewItemList &operator=(const TQvFlatListViewItemList &) = delete;

    int Count() const { return int(FItems.size()); }
    // Raises std::out_of_range outside the list.
    TQvFlatListViewItem *Items(int AIndex) const;
    void Insert(int AIndex, TQvFlatListViewItem *AItem);
    void Delete(int AIndex);
    void Exchange(int A, int B);
    void Clear();
    int IndexOf(const TQvFlatListViewItem *AItem) const;

    int FSelectedIndex = -1;
    int FHoveredIndex = -1;
    QCursor FCursor;

private:
    std::vector<TQvFlatListViewItem *> FItems;
};
