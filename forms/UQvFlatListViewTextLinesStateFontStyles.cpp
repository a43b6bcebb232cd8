/*
 * Stores a style per state and line in nested maps and turns it into a ready font on request.
 * FontFor goes through GetFontStyles and GetFontSize, which ask Find for an entry and otherwise
 * read the parent widget's font.
 */
#include "UQvFlatListViewTextLinesStateFontStyles.h"

void TQvFlatListViewTextLinesStateFontStyles::SetFontStyle(int ALineIndex, TQvFlatListViewItemState AItemState,
                                                           int ASize, TQvFontStyles AFontStyles)
{
    const TQvFlatListViewTextStyle style{AFontStyles, ASize};
    FDiccio[AItemState][ALineIndex] = style;
    // Setting the normal state overwrites earlier hovered and selected entries of that line, so
    // special styles for those states must be set after it.
    if (AItemState == istNormal) {
        FDiccio[istHovered][ALineIndex] = style;
        FDiccio[istSelected][ALineIndex] = style;
    }
}

const TQvFlatListViewTextStyle *TQvFlatListViewTextLinesStateFontStyles::Find(TQvFlatListViewItemState AItemState,
                                                                              int ALineNumber) const
{
    const auto s = FDiccio.find(AItemState);
    if (s == FDiccio.end())
        return nullptr;
    const auto l = s->second.find(ALineNumber);
    return l == s->second.end() ? nullptr : &l->second;
}

TQvFontStyles TQvFlatListViewTextLinesStateFontStyles::StylesOf(const QFont &AFont)
{
    // The styles add up as bits: bold and underlined gives 1 | 4 = 5.
    TQvFontStyles r = 0;
    if (AFont.bold())
        r |= fsBold;
    if (AFont.italic())
        r |= fsItalic;
    if (AFont.underline())
        r |= fsUnderline;
    if (AFont.strikeOut())
        r |= fsStrikeOut;
    return r;
}

TQvFontStyles TQvFlatListViewTextLinesStateFontStyles::GetFontStyles(TQvFlatListViewItemState AItemState,
                                                                     int ALineNumber) const
{
    if (const auto *s = Find(AItemState, ALineNumber))
        return s->FFontStyles;
    return FPArent ? StylesOf(FPArent->font()) : 0;
}

int TQvFlatListViewTextLinesStateFontStyles::GetFontSize(TQvFlatListViewItemState AItemState, int ALineNumber) const
{
    if (const auto *s = Find(AItemState, ALineNumber))
        return s->FSize;
    // Qt returns -1 here for a font sized in pixels; FontFor then leaves the size alone, as it
    // does for 0.
    return FPArent ? FPArent->font().pointSize() : 0;
}

QFont TQvFlatListViewTextLinesStateFontStyles::FontFor(TQvFlatListViewItemState AItemState, int ALineNumber) const
{
    QFont f = FPArent ? FPArent->font() : QFont();
    const TQvFontStyles st = GetFontStyles(AItemState, ALineNumber);
    // Each flag is set both ways, so an entry without fsBold also turns off the bold of the
    // parent's font. The family still comes from the parent.
    f.setBold(st & fsBold);
    f.setItalic(st & fsItalic);
    f.setUnderline(st & fsUnderline);
    f.setStrikeOut(st & fsStrikeOut);
    const int size = GetFontSize(AItemState, ALineNumber);
    if (size > 0)
        f.setPointSize(size);
    return f;
}
