#pragma once
// Small colour and painting helpers of the touch screens. Colours are the
// suite's colour values, $BBGGRR (red in the low byte).
#include <QColor>
#include <QString>

class QPainter;
class QPixmap;
class QWidget;

// A colour value of the suite as a Qt colour, and back.
QColor WinColor(quint32 bgr);
quint32 ToWinColor(const QColor &c);

class TGraphics
{
public:
    TGraphics() = delete;
    // Black (0) for a light colour, white ($FFFFFF) for a dark one.
    static quint32 GetColorContrast(quint32 AColor);
    // Each channel c becomes Round(c + c × Factor), kept within 0..255.
    static quint32 LightenUp(quint32 MyColor, double Factor);
    // Tiles the picture from the top-left corner over DestW × DestH.
    static void PaintTileImage(QPainter &Dest, const QPixmap &Ori, int DestW, int DestH);
};

// Redrawing of a window turned off and on again; mode 1 repaints later, mode
// 2 at once.
void SuspendRedraw(QWidget *window);
void ResumeRedraw(QWidget *window, int mode);

// The arrows the suite draws with the "Wingdings" font ("ç" left, "è" right,
// "é" up, "ê" down) as the arrow characters every font has; other text unchanged.
QString WingdingsText(const QString &text);
