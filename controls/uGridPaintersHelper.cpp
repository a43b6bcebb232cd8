/*
 * Switches table views to flat headers and paints single header cells in that look. Patch hands
 * the view, both headers and the corner button the shared flat style, then marks the view with a
 * property that tells the two grid kinds apart; IsPatched reads that mark. DrawTitleCell works
 * alone on a painter, using TextOffset and TextLeft to place the caption.
 */
#include "uGridPaintersHelper.h"

#include "cxPcQvPureFlatPainter.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QVariant>

namespace {
const char kPatched[] = "qvGridCustomDraw";
enum { PatchedPlain = 1, PatchedDataGrid = 2 };

// Null is ignored. Patching twice is harmless, since a widget that already has the flat style is
// skipped and the mark is simply written again.
void patch(QTableView *view, int kind)
{
    if (!view)
        return;
    QStyle *flat = TcxPCQvPureFlatPainter::Instance();
    // A Qt style set on a widget does not pass to its children, so the headers need it themselves.
    for (QWidget *w : {static_cast<QWidget *>(view), static_cast<QWidget *>(view->horizontalHeader()),
                       static_cast<QWidget *>(view->verticalHeader())}) {
        if (w && w->style() != flat)
            w->setStyle(flat);
    }
    // The corner above the indicator column is painted as a header too.
    for (QAbstractButton *corner : view->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        // Qt keeps this button's class private, so it can be recognised only by its class name.
        if (qstrcmp(corner->metaObject()->className(), "QTableCornerButton") == 0 && corner->style() != flat)
            corner->setStyle(flat);
    }
    view->setProperty(kPatched, kind);
    // Scroll areas paint on their viewports; updating the views alone would leave the old cells on
    // screen.
    view->viewport()->update();
    view->horizontalHeader()->viewport()->update();
    view->verticalHeader()->viewport()->update();
}
} // namespace

bool TGridCustomDrawHelper::DrawCellPure(int ACol, int ARow, const TOptions &AOptions)
{
    if (ARow == 0 && AOptions.Titles)
        return true;
    return AOptions.Indicator && ACol == 0 && ARow >= 0;
}

int TGridCustomDrawHelper::TextLeft(const QRect &ARect, int DX, int ATextWidth, Qt::Alignment AAlignment,
                                    bool ARightToLeft)
{
    Qt::Alignment h = AAlignment & Qt::AlignHorizontal_Mask;
    // Our captions read left to right: on a right-to-left grid they swap sides.
    if (ARightToLeft) {
        if (h & (Qt::AlignLeft | Qt::AlignLeading))
            h = Qt::AlignRight;
        else if (h & (Qt::AlignRight | Qt::AlignTrailing))
            h = Qt::AlignLeft;
    }
    // For a rectangle with left 10 and width 100, right() is 109, so a text of width 40 starts at
    // 110 - 40 - 3 = 67. Centred, it starts at 10 + 50 - 20 = 40.
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return ARect.right() + 1 - ATextWidth - 3;
    if (h & Qt::AlignHCenter)
        return ARect.left() + ARect.width() / 2 - ATextWidth / 2;
    return ARect.left() + DX;
}

void TGridCustomDrawHelper::DrawTitleCell(QPainter *APainter, const QRect &ARect, const QString &AText,
                                          Qt::Alignment AAlignment, bool APressed, bool ALines, bool ARightToLeft)
{
    APainter->save();
    APainter->setClipRect(ARect);
    // The clip set above cuts the grown fill back to ARect.
    APainter->fillRect(ARect.adjusted(-1, -1, 1, 1), QvThemeColors::GridHeader());
    if (APressed) {
        // Sunken on the right and bottom.
        const QRect r = ARect.adjusted(0, 0, -1, -1);
        APainter->setPen(QColor(0xA0, 0xA0, 0xA0));
        APainter->drawLine(r.topRight(), r.bottomRight());
        APainter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    if (!AText.isEmpty()) {
        const int frameOffs = ALines ? 1 : 0;
        const int offset = TextOffset(frameOffs, APressed);
        const QRect textRect = ARect.adjusted(2, 0, -2, 0);
        const QFontMetrics fm(APainter->font());
        // Shortened before it is placed, so that TextLeft gets the width really drawn.
        const QString shown = fm.elidedText(AText, Qt::ElideRight, textRect.width() - offset);
        const int left = TextLeft(textRect, offset, fm.horizontalAdvance(shown), AAlignment, ARightToLeft);
        const int top = textRect.top() + (textRect.height() - fm.height()) / 2 + (APressed ? 1 : 0);
        APainter->setPen(Qt::black);
        APainter->drawText(QRect(left, top, textRect.right() + 1 - left, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                           shown);
    }
    // Drawn after the caption, so the edges stay visible over it.
    if (ALines && !APressed) {
        // A raised edge on the left side only; a grey line closes the cell on the right.
        APainter->setPen(Qt::white);
        APainter->drawLine(ARect.topLeft(), ARect.bottomLeft());
        APainter->setPen(QColor(0xDA, 0xDA, 0xDA));
        APainter->drawLine(ARect.topRight(), ARect.bottomRight());
        APainter->drawLine(ARect.bottomLeft(), ARect.bottomRight());
    }
    APainter->restore();
}

void TDbGridCustomDraw::Patch(QTableView *AInstance)
{
    patch(AInstance, PatchedPlain);
}

bool TDbGridCustomDraw::IsPatched(const QAbstractItemView *AInstance)
{
    // A view without the mark yields 0, which matches neither kind.
    return AInstance && AInstance->property(kPatched).toInt() == PatchedPlain;
}

void TDBGridMvCustomDraw::Patch(QTableView *AInstance)
{
    patch(AInstance, PatchedDataGrid);
}

bool TDBGridMvCustomDraw::IsPatched(const QAbstractItemView *AInstance)
{
    return AInstance && AInstance->property(kPatched).toInt() == PatchedDataGrid;
}
