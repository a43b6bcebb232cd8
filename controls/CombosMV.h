#pragma once
// Combo boxes for choosing a colour by its Spanish name: an owner-drawn base
// with an item height taken from its font, and the colour combo that lists
// the framework's 68 named colours, each drawn as a swatch with its name, and
// maps any colour value to the nearest listed one. Colours are TColor values
// ($BBGGRR, blue in the high byte). Main thread only.
#include <QComboBox>
#include <QStringList>

#include <functional>

using TColor = qint32;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// The "Ninguno" entry: no colour.
constexpr TColor clNoneMV = 0x1FFFFFFF;
// A system colour (negative): the face of buttons.
constexpr TColor clBtnFace = TColor(0x8000000F);

// The colour of a TColor (system colours come out black).
QColor TColorToQColor(TColor AColor);

struct TColorEntryMV {
    TColor Color;
    const char16_t *Name;
};
// The colour table, in list order.
const TColorEntryMV *ColorTableMV(int *ACount);
// The table entry nearest to a value (smallest absolute difference of the
// signed values; the earlier entry on a tie).
int NearestColorIndexMV(TColor AColor);

enum TOwnerDrawComboStyleMV { csDropDown, csSimple, csDropDownList };

class TOwnerDrawComboBoxMV : public QComboBox
{
    Q_OBJECT
public:
    explicit TOwnerDrawComboBoxMV(QWidget *AOwner = nullptr);

    TOwnerDrawComboStyleMV Style() const { return FStyle; }
    void SetStyle(TOwnerDrawComboStyleMV AValue);
    // The item height: the font's height plus 1, at least 9.
    virtual int ComputeItemHeight() const;
    int ItemHeight() const { return FItemHeight; }
    // Creates the list as the platform's window creation did; shown combos have one.
    void HandleNeeded();
    bool HandleAllocated() const { return FHandle; }

protected:
    // Draws one item in a rectangle (the list's and the closed box's).
    virtual void DrawItem(QPainter *APainter, int AIndex, const QRect &ARect, bool ASelected) const;
    virtual void CreateWnd();
    void RecreateWnd();
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    class Delegate;
    TOwnerDrawComboStyleMV FStyle = csDropDownList;
    int FItemHeight = 9;
    bool FChangingItemHeight = false;
    bool FHandle = false;
};

class TColorComboBoxMV : public TOwnerDrawComboBoxMV
{
    Q_OBJECT
public:
    explicit TColorComboBoxMV(QWidget *AOwner = nullptr);

    TColor ColorValue() const;
    void SetColorValue(TColor AValue);
    QStringList ColorNames() const { return FColorNames; }
    void SetColorNames(const QStringList &AValue);
    bool DisplayNames() const { return FDisplayNames; }
    void SetDisplayNames(bool AValue);
    // While the component is read from a form definition no change is reported.
    bool Loading = false;

    std::function<void(QObject *)> OnChange;

    virtual void FillColorList();

protected:
    virtual void DoChange();
    // A list item chosen by the user.
    virtual void Click(int AIndex);
    // The user edited the text.
    virtual void Change();
    void CreateWnd() override;
    void DrawItem(QPainter *APainter, int AIndex, const QRect &ARect, bool ASelected) const override;
    bool ItemSelected() const;
    TColor StoredColorValue() const { return FColorValue; }

private:
    TColor FColorValue = clBlack;
    QStringList FColorNames;
    bool FDisplayNames = true;
};
