#pragma once
// A key cap of the touch keyboard: a rectangle with a caption whose colour
// follows the pointer (normal, hot while hovered, pressed while held). It
// never takes the focus, so touching it leaves the focus where typing goes.
#include <QFont>
#include <QWidget>

#include <functional>

class TShapeMv : public QWidget
{
    Q_OBJECT
public:
    // The marker of a colour left at its default.
    static constexpr quint32 DefaultColor = 0x20000000u;
    // The system colours the defaults stand for.
    static constexpr quint32 clBtnFace = 0xF0F0F0u;
    static constexpr quint32 clBtnShadow = 0xA0A0A0u;
    static constexpr quint32 clBtnHighlight = 0xFFFFFFu;
    static constexpr quint32 clHighlight = 0xD77800u;

    explicit TShapeMv(QWidget *AOwner = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    QFont Font() const { return FFont; }
    void SetFont(const QFont &Value);

    quint32 ColorNormal() const;
    quint32 ColorHot() const;
    quint32 ColorPressed() const;
    quint32 ColorDisable() const;
    void SetColorNormal(quint32 Value);
    void SetColorHot(quint32 Value) { FColorHot = Value; }
    void SetColorPressed(quint32 Value) { FColorPressed = Value; }
    void SetColorDisable(quint32 Value) { FColorDisable = Value; }
    void SetTextColor(quint32 Value);
    quint32 TextColor() const { return FTextColor; }

    // What the key's face shows now.
    quint32 BrushColor() const { return FBrush; }
    quint32 PenColor() const { return FPen; }
    void SetPenColor(quint32 Value);

    // Percent capped at 100; each channel moves that far toward white.
    static quint32 LightenColor(quint32 Color, int Percent);

    std::function<void(TShapeMv *, QPainter &)> OnPaint;
    std::function<void(TShapeMv *, Qt::MouseButton)> OnMouseUp;
    std::function<void(TShapeMv *)> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    static quint32 stored(quint32 value, quint32 fallback) { return value == DefaultColor ? fallback : value; }

    QString FCaption;
    QFont FFont;
    quint32 FColorPressed = DefaultColor;
    quint32 FColorDisable = DefaultColor;
    quint32 FColorNormal = DefaultColor;
    quint32 FColorHot = DefaultColor;
    quint32 FTextColor = 0xFFFFFFu;
    quint32 FBrush = clBtnFace;
    quint32 FPen = clHighlight;
    bool FIn = false;
    bool FDown = false;
    int FTag = 0;
};
