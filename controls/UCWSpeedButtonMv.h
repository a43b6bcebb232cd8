#pragma once
// A flat speed button with its own frame and caption painting and two states
// the program sets: pressed (shown sunken whatever the mouse does) and
// focused (shown hot). Its glyph is a strip of NumGlyphs images, the second
// one shown while disabled. Main thread only.
#include <QImage>
#include <QToolButton>

class TSpeedButtonMv : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
public:
    explicit TSpeedButtonMv(QWidget *AOwner = nullptr);

    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    // What the frame painting draws.
    enum TEdge { edPlatform, edSunkenOuter, edSunkenInner, edRaisedOuter, edRaisedInner };
    struct TFrame {
        TEdge Edge = edPlatform;
        bool Fill = false; // the middle filled (an opaque button)
        bool operator==(const TFrame &) const = default;
    };

    bool RaisedBorderOuter = false;
    bool SunkenBorderOuter = true;
    bool Transparent = true;
    int GroupIndex = 0;
    TButtonLayout Layout = blGlyphLeft;
    // -1: the caption centred along the layout.
    int Margin = -1;

    bool Flat() const { return autoRaise(); }
    void SetFlat(bool AValue) { setAutoRaise(AValue); }
    bool Down() const { return isDown() || isChecked(); }

    bool PressedMV() const { return FPressedMV; }
    // True also clears FocusedMV (without the mouse leaving).
    void SetPressedMV(bool AValue);
    bool FocusedMV() const { return FFocusedMV; }
    // False tells the button the mouse left, so a hot look ends at once.
    void SetFocusedMV(bool AValue);
    bool MouseInControl() const { return FMouseInControl; }

    QImage Glyph() const { return FGlyph; }
    void SetGlyph(const QImage &AValue);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int AValue);

    // The frame the button draws in its present state.
    TFrame FrameToDraw() const;
    // Where the caption goes: the text bounds of a caption of ATextSize in
    // the paint rectangle (a button without glyph, so no spacing).
    static QRect LayoutCaption(const QRect &APaintRect, const QSize &ATextSize, TButtonLayout ALayout, int AMargin,
                               bool ARightToLeft);

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void UpdateIcon();

    bool FPressedMV = false;
    bool FFocusedMV = false;
    bool FMouseInControl = false;
    QImage FGlyph;
    int FNumGlyphs = 1;
};
