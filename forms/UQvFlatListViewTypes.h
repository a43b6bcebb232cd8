#pragma once
// The three looks of a line of the flat list view.
enum TQvFlatListViewItemState { istNormal = 0, istHovered = 1, istSelected = 2 };

// Font styles of a text line, combined as a set.
enum TQvFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TQvFontStyles = int;
