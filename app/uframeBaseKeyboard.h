#pragma once
// The layouts of the touch keyboard: a frame of key caps, each key's role in
// its Tag. The letter layout has a symbol page behind its page key; the
// numeric layout is a number pad. Touching a key types into the focused
// widget (TSendKey) or raises the keyboard's events. A frame is laid out
// proportionally to the width it is given, never narrower than its design.
// Main thread only.
#include "foundation/uQvKeyboardEnum.h"

#include <QFrame>
#include <QMap>

#include <functional>
#include <memory>

class QPainter;
class TSendKey;
class TShapeMv;

// What touching a key does; the value is the key's Tag.
enum TKeyRole {
    krCharacter = 0, krUp = 1, krDown = 2, krRight = 3, krLeft = 4, krBackspace = 5, krEnter = 6, krShift = 7,
    krSpace = 8, krPage = 9, krHide = 10, krAccept = 12, krCancel = 13
};

// The right edge of a rectangle as the platform counts it: one past the last pixel.
inline int RectRight(const QRect &r) { return r.x() + r.width(); }
inline int RectBottom(const QRect &r) { return r.y() + r.height(); }

// The design geometry of one key, recorded at the first layout.
struct TButtonData
{
    TShapeMv *Shape = nullptr;
    int Left = 0;
    int Width = 0;
    int ContainerWidth = 0;
    double ProportionLeft = 0;
    double ProportionWidth = 0;
};

class TframeBaseKeyboard : public QFrame
{
    Q_OBJECT
public:
    // Key colours: normal (red 49, green 48, blue 56), hot and pressed.
    static constexpr quint32 KeyColorNormal = 3682353u;
    static constexpr quint32 KeyColorHot = 0xA0A0A0u;
    static constexpr quint32 KeyColorPressed = 0xFFFFFFu;
    static constexpr quint32 KeyColorDisable = 0xFFFFFFu;
    static constexpr quint32 TextYellow = 0x00FFFFu;
    static constexpr quint32 TextLime = 0x00FF00u;
    static constexpr quint32 TextWhite = 0xFFFFFFu;

    explicit TframeBaseKeyboard(QWidget *parent = nullptr);
    ~TframeBaseKeyboard() override;

    virtual void ShiftChanged(bool Shifted) { Q_UNUSED(Shifted); }
    virtual void PaintKeyImage(TShapeMv *aSender, QPainter &aCanvas);
    virtual void AssignKeyRoles() {}
    virtual void ShowLetterPage() {}
    virtual void ShowSymbolPage() {}
    virtual int DesignHeight() const { return height(); }
    virtual int DesignWidth() const { return width(); }
    virtual void SetShowAcceptAction(bool Value) { FShowAcceptAction = Value; }
    virtual void SetShowCancelAction(bool Value) { FShowCancelAction = Value; }
    virtual void SetKeyboardType(TKeyboardType KeyboardType);
    virtual void ChangeSize(const QRect &ContainerRect, double WidthProportion, double HeightProportion);

    TKeyboardType KeyboardType() const { return FKeyboardType; }
    bool ShiftState() const { return FShiftState; }
    TShapeMv *Key(const QString &name) const;
    QList<TShapeMv *> Keys() const;
    // The role of a touched key carried out (the keys' mouse-up runs it).
    void KeyPressed(TShapeMv *Key);
    void LayoutKeys(int W);
    const QMap<QString, TButtonData> &ButtonList() const { return FButtonList; }

    std::function<void()> OnHideKeyboard;
    std::function<void()> OnAcceptAction;
    std::function<void()> OnCancelAction;

protected:
    // Hooks the keys and assigns their roles; the layouts call it once their keys exist.
    void InitKeys();
    TShapeMv *AddKey(const QString &name, const QString &caption, int left, int top, int width, int height,
                     int pixelSize, quint32 textColor = TextWhite);
    void SetKeyboardWidth(int W);
    TSendKey &SendKey();

    TKeyboardType FKeyboardType = kt_Num;
    bool FShiftState = false;
    bool FShowAcceptAction = false;
    bool FShowCancelAction = false;
    QMap<QString, TButtonData> FButtonList;

private:
    std::unique_ptr<TSendKey> FSendKey;
};

class TframeAlphaKeyboard : public TframeBaseKeyboard
{
    Q_OBJECT
public:
    explicit TframeAlphaKeyboard(QWidget *parent = nullptr);

    void ShiftChanged(bool Shifted) override;
    void AssignKeyRoles() override;
    void ShowLetterPage() override;
    void ShowSymbolPage() override;
    int DesignHeight() const override { return 243; }
    int DesignWidth() const override { return 581; }
    void SetShowAcceptAction(bool Value) override;
    void SetShowCancelAction(bool Value) override;

private:
    void LayRowFive();
    QList<TShapeMv *> FPageKeys;  // the twenty keys of rows 2 and 3
    QList<TShapeMv *> FRowFourKeys; // Z to M
};

class TframeNumericKeyboard : public TframeBaseKeyboard
{
    Q_OBJECT
public:
    explicit TframeNumericKeyboard(QWidget *parent = nullptr);

    void AssignKeyRoles() override;
    int DesignWidth() const override { return 402; }
    int DesignHeight() const override { return 242; }
    void ChangeSize(const QRect &ContainerRect, double WidthProportion, double HeightProportion) override;
};
