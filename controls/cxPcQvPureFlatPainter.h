#pragma once
// The painting of the flat theme: a proxy style over Fusion that the stylers
// put on each widget they style (an unstyled widget keeps plain Fusion).
// It draws
// - thin #808080 frames on editors, combos, spin boxes, group boxes and views;
// - the "QvPureFlat" tab painter: the tab strip and the active tab in the
//   icon colour with a white caption, white pages, a #808080 line between
//   strip and page;
// - flat #F7F7F7 grid headers (see uGridPaintersHelper.h);
// - status-bar panels without frames; the menu bar in its window colour.
// One instance for the whole process. Main thread only.
#include <QColor>
#include <QProxyStyle>

namespace QvThemeColors {
inline QColor White() { return QColor(0xFF, 0xFF, 0xFF); }
inline QColor MenuBar() { return QColor(0xF7, 0xF7, 0xF7); }
inline QColor GridHeader() { return QColor(0xF7, 0xF7, 0xF7); }
inline QColor Frame() { return QColor(0x80, 0x80, 0x80); }
// The application's icon colour (red 89, green 122, blue 164).
QColor IconColor();
} // namespace QvThemeColors

class TcxPCQvPureFlatPainter : public QProxyStyle
{
    Q_OBJECT
public:
    static int GetStyleID() { return 12; }
    static QString GetStyleName() { return QStringLiteral("QvPureFlat"); }
    // The one instance, over Fusion.
    static TcxPCQvPureFlatPainter *Instance();
    // Whether the widget is painted by it.
    static bool Paints(const QWidget *AWidget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

private:
    TcxPCQvPureFlatPainter();
};
