#pragma once
// The flat header painting of the grids: the title row and the indicator
// column (the horizontal and vertical headers of a table view) are painted
// #F7F7F7, the indicator shows no row marker. Patching a grid switches the
// existing view to this painting; nothing is created and no data changes.
// Main thread only.
#include <QRect>
#include <QString>

class QAbstractItemView;
class QPainter;
class QTableView;

class TGridCustomDrawHelper
{
public:
    // Grid options that decide which cells are painted flat.
    struct TOptions {
        bool Titles = true;
        bool Indicator = true;
        bool ColLines = true;
        bool RowLines = true;
    };
    // True for a title cell (row 0 with titles), the corner (0, 0) with the
    // indicator, and an indicator cell below row 0.
    static bool DrawCellPure(int ACol, int ARow, const TOptions &AOptions);
    // The left edge of a text of width ATextWidth in ARect: left alignment at
    // ARect.left + DX, right at ARect.right - width - 3, centred in the middle.
    // A right-to-left grid swaps left and right for a left-to-right text.
    static int TextLeft(const QRect &ARect, int DX, int ATextWidth, Qt::Alignment AAlignment, bool ARightToLeft);
    // The caption's offset: the frame offset, one more when the cell is pressed.
    static int TextOffset(int AFrameOffs, bool APressed) { return AFrameOffs + (APressed ? 1 : 0); }
    // Paints one header cell: #F7F7F7 over the rectangle grown by one pixel,
    // the caption, then a raised left edge, or a sunken right and bottom edge
    // when pressed.
    static void DrawTitleCell(QPainter *APainter, const QRect &ARect, const QString &AText, Qt::Alignment AAlignment,
                              bool APressed, bool ALines, bool ARightToLeft);
};

// The platform grid (a plain QTableView).
class TDbGridCustomDraw
{
public:
    // Flat headers and corner from now on; classic drawing; repainted.
    static void Patch(QTableView *AInstance);
    static bool IsPatched(const QAbstractItemView *AInstance);
};

// The data-aware grid ("TDBGridMv"): as above, and its own switch of drawing
// style is to do nothing from now on: such a grid asks IsPatched before
// changing its look.
class TDBGridMvCustomDraw
{
public:
    static void Patch(QTableView *AInstance);
    static bool IsPatched(const QAbstractItemView *AInstance);
};
