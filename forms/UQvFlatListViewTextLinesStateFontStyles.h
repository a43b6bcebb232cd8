#pragma once
// The font style and size of each text line of a flat list view, per line
// state. Unset entries fall back to the font of the list's scroll box.
// Owned by the list view.
#include "UQvFlatListViewTypes.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <map>

struct TQvFlatListViewTextStyle {
    TQvFontStyles FFontStyles = 0;
    int FSize = 0; // points
};

class TQvFlatListViewTextLinesStateFontStyles
{
public:
    explicit TQvFlatListViewTextLinesStateFontStyles(QWidget *AParent) : FPArent(AParent) {}

    // A style for the normal state is also stored for the hovered and the
    // selected state, so presets set the normal state first.
    void SetFontStyle(int ALineIndex, TQvFlatListViewItemState AItemState, int ASize, TQvFontStyles AFontStyles);
    TQvFontStyles GetFontStyles(TQvFlatListViewItemState AItemState, int ALineNumber) const;
    int GetFontSize(TQvFlatListViewItemState AItemState, int ALineNumber) const;
    // The parent's font with the style and size of the entry.
    QFont FontFor(TQvFlatListViewItemState AItemState, int ALineNumber) const;

    static TQvFontStyles StylesOf(const QFont &AFont);

private:
    const TQvFlatListViewTextStyle *Find(TQvFlatListViewItemState AItemState, int ALineNumber) const;

    std::map<TQvFlatListViewItemState, std::map<int, TQvFlatListViewTextStyle>> FDiccio;
    QPointer<QWidget> FPArent;
};
