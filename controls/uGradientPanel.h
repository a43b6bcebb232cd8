#pragma once
// A panel that paints a two-colour gradient in bands over its inner area
// (the caption can be covered). Equal colours paint the plain panel.
// Main thread only.
#include <QColor>
#include <QFrame>
#include <QList>
#include <QRect>

// The two header colours of a navigation bar's look.
struct TdxNavBarViewInfo {
    QColor HeaderBackColor;
    QColor HeaderBackColor2;
};

class TGradientPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor Color1 READ Color1 WRITE SetColor1)
    Q_PROPERTY(QColor Color2 READ Color2 WRITE SetColor2)
public:
    explicit TGradientPanel(QWidget *AOwner = nullptr);

    // True: bands run left to right (Color1 on the left); false: top to bottom.
    bool Horizontal = false;
    // The share of the inner length, from the left or top, that keeps the
    // plain background; 100: the gradient covers the whole inner area.
    int Percent = 0;

    QColor Color1() const { return FColor1; }
    void SetColor1(const QColor &AValue) { FColor1 = AValue; }
    QColor Color2() const { return FColor2; }
    void SetColor2(const QColor &AValue) { FColor2 = AValue; }
    // A navigation bar's look: its header colours become the panel's two
    // colours and the gradient is painted at once.
    const TdxNavBarViewInfo *NavBarViewInfo() const { return FNavBarViewInfo; }
    void SetNavBarViewInfo(const TdxNavBarViewInfo *AValue);

    struct TBand {
        QRect Rect;
        QColor Color;
    };
    // The bands PaintGradient fills, in order; none when the colours are equal
    // or the area has no length.
    QList<TBand> Bands() const;
    void PaintGradient(QPainter &APainter) const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor FColor1;
    QColor FColor2 = QColor(0xFF, 0xFF, 0xFF);
    const TdxNavBarViewInfo *FNavBarViewInfo = nullptr;
};
