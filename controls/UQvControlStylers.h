#pragma once
// The concrete stylers, in the order every registry creates them. Each
// declares the exact Qt classes it styles; the program's own controls join a
// styler through TQvStyler::RegisterControlClass<TheStyler>("TTheirClass")
// (see UQvStyler.h). The looks act on the Qt base of whatever control they
// are given (a line edit, a spin box, a frame...), so a registered control of
// ours gets the look of its base. Main thread only.
#include "UQvControlStyler.h"

// Keeps the design; enabling never recolours. Qt's plain parts: tool buttons,
// scroll bars, headers, the status and menu bars (the theme styles those two
// itself), page stacks, button boxes.
class TQvControlStylerDummy : public TQvControlStyler
{
public:
    void SetStyle(QWidget *) override {}
    void SetControlEnabled(QWidget *AComponent, bool AEnabled, bool AChangeFormat) override;
    void SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool AChangeFormat) override;
    bool HasInnerChildren(const QWidget *AControl) const override;

protected:
    void AddControlClasses() override;
};

// Line edits, spin and date/time edits: windowed look, no border of its own;
// read-only via the edit.
class TQvControlStylerCustomEdit : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    // 2 below 20 pixels of height, else 3.
    int GetBorderWidth(const QWidget *AControl) const override;
    TBevelCut GetBevelOuter() const override { return bvLowered; }
    bool IsControlReadOnly(const QWidget *AControl) const override;
    void SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const override;
    bool HasInnerChildren(const QWidget *) const override { return true; }
    enum TBorderStyle { bsNone, bsSingle };
    virtual TBorderStyle GetBorderStyle() const { return bsNone; }

protected:
    void AddControlClasses() override;
};

// Data-aware edits: the edit look, then the edit's own change handling once
// more (an invokable "Change" slot, when the control has one) so its text
// margin fits its spin button.
class TQvControlStylerCustomDbEdit : public TQvControlStylerCustomEdit
{
public:
    void SetStyle(QWidget *AComponent) override;

protected:
    void AddControlClasses() override {}
};

// Multi-line editors: the edit look unless the control already has it.
class TQvControlStylerMemo : public TQvControlStylerCustomEdit
{
public:
    void SetStyle(QWidget *AComponent) override;

protected:
    void AddControlClasses() override;
};

class TQvControlStylerDbMemo : public TQvControlStylerMemo
{
protected:
    void AddControlClasses() override {}
};

// The look of the framed editors of the richer editor family: thin #808080
// frame, white, no native look; enabling never recolours.
class TQvControlStylerCxCustomEdit : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    bool ChangesColorWhenEnabled() const override { return false; }
    TBevelCut GetBevelOuter() const override { return bvNone; }
    bool HasInnerChildren(const QWidget *) const override { return true; }
    virtual void SetEditStyle(QWidget *AControl) const;

protected:
    void AddControlClasses() override {}
};

// Group boxes: the framed look, grey (#808080) text when disabled.
class TQvControlStylerCxGroupBox : public TQvControlStylerCxCustomEdit
{
public:
    void SetStyle(QWidget *AComponent) override;
    bool HasInnerChildren(const QWidget *) const override { return false; }

protected:
    void AddControlClasses() override;
};

// Button editors and lookup combos of the richer family: the framed look with simple buttons.
class TQvControlStylerCxButtonEdit : public TQvControlStylerCxCustomEdit
{
public:
    void SetEditStyle(QWidget *AControl) const override;

protected:
    void AddControlClasses() override {}
};

class TQvControlStylerCxLabel : public TQvControlStylerCxCustomEdit
{
public:
    void SetStyle(QWidget *) override {}
    bool HasInnerChildren(const QWidget *) const override { return false; }

protected:
    void AddControlClasses() override {}
};

// Push and radio buttons keep their design.
class TQvControlStylerButton : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *) override {}
    TBevelCut GetBevelOuter() const override { return bvNone; }
    bool HasInnerChildren(const QWidget *) const override { return true; }

protected:
    void AddControlClasses() override;
};

class TQvControlStylerLabel : public TQvControlStyler
{
public:
    void SetStyle(QWidget *) override {}

protected:
    void AddControlClasses() override;
};

// Frames (panels): white and framed only when they had a frame; they always
// end without one. Line frames (bevels drawn as a line) keep their design.
class TQvControlStylerPanel : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    bool ChangesColorWhenEnabled() const override { return false; }
    QPalette::ColorRole ColorRole(const QWidget *) const override { return QPalette::Window; }

protected:
    void AddControlClasses() override;
};

// A panel with a gradient: the colour also goes to its "Color1" and "Color2"
// properties, so the gradient has nothing to paint.
class TQvControlStylerGradientPanel : public TQvControlStylerPanel
{
public:
    void SetControlColor(QWidget *AControl, const QColor &AColor) const override;

protected:
    void AddControlClasses() override {}
};

class TQvControlStylerCheckBox : public TQvControlStyler
{
public:
    void SetStyle(QWidget *) override {}
    bool ChangesColorWhenEnabled() const override { return false; }

protected:
    void AddControlClasses() override;
};

class TQvControlStylerCxCheckBox : public TQvControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    bool ChangesColorWhenEnabled() const override { return false; }

protected:
    void AddControlClasses() override {}
};

// Plain container widgets; a page of a tab widget is painted white.
class TQvControlStylerCxTabSheet : public TQvControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    QPalette::ColorRole ColorRole(const QWidget *) const override { return QPalette::Window; }
    void SetControlColor(QWidget *AControl, const QColor &AColor) const override;
    static bool IsTabPage(const QWidget *AControl);

protected:
    void AddControlClasses() override;
};

// Tab widgets and tab bars: painted by the "QvPureFlat" tab painter, white pages.
class TQvControlStylerCxCustomTabControl : public TQvControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    QPalette::ColorRole ColorRole(const QWidget *) const override { return QPalette::Window; }
    bool HasInnerChildren(const QWidget *AControl) const override;

protected:
    void AddControlClasses() override;
};

// Combo boxes: the flat frame, no colour.
class TQvControlStylerCustomCombo : public TQvControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    bool HasInnerChildren(const QWidget *) const override { return true; }

protected:
    void AddControlClasses() override;
};

// List boxes: the combo look with a single frame.
class TQvControlStylerListBox : public TQvControlStylerCustomCombo
{
public:
    void SetStyle(QWidget *AComponent) override;

protected:
    void AddControlClasses() override;
};

class TQvControlStylerListView : public TQvControlStylerListBox
{
protected:
    void AddControlClasses() override {}
};

// Our combos with a read-only state: the combo look; read-only via the control.
class TQvControlStylerDBComboBoxMv : public TQvControlStylerCustomCombo
{
public:
    bool IsControlReadOnly(const QWidget *AControl) const override;
    void SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const override;

protected:
    void AddControlClasses() override {}
};

class TQvControlStylerDBComboBox : public TQvControlStylerDBComboBoxMv
{
protected:
    void AddControlClasses() override {}
};

class TQvControlStylerWizardPageMv : public TQvControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    bool ChangesColorWhenEnabled() const override { return false; }
    QPalette::ColorRole ColorRole(const QWidget *) const override { return QPalette::Window; }

protected:
    void AddControlClasses() override {}
};

// Lookup combos: no look of their own; read-only via the control.
class TQvControlStylerDBLookupControlMV : public TQvControlStyler
{
public:
    void SetStyle(QWidget *) override {}
    bool IsControlReadOnly(const QWidget *AControl) const override;
    void SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const override;
    bool HasInnerChildren(const QWidget *) const override { return true; }

protected:
    void AddControlClasses() override {}
};

class TQvControlStylerBevel : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }

protected:
    void AddControlClasses() override {}
};

class TQvControlStylerCxListBox : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    bool HasInnerChildren(const QWidget *) const override { return true; }

protected:
    void AddControlClasses() override {}
};

class TQvControlStylerSplitter : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    QPalette::ColorRole ColorRole(const QWidget *) const override { return QPalette::Window; }

protected:
    void AddControlClasses() override;
};

class TQvControlStylerToolbar : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    QPalette::ColorRole ColorRole(const QWidget *) const override { return QPalette::Window; }

protected:
    void AddControlClasses() override;
};

class TQvControlStylerScrollBox : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    QPalette::ColorRole ColorRole(const QWidget *) const override { return QPalette::Window; }

protected:
    void AddControlClasses() override;
};

class TQvControlStylerTreeView : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    bool HasInnerChildren(const QWidget *) const override { return true; }

protected:
    void AddControlClasses() override;
};

class TQvControlStylerTreeList : public TQvControlStylerTreeView
{
protected:
    void AddControlClasses() override {}
};

// Table views: a thin frame (none inside a grid container, class
// "TGridContainerQv"), flat #F7F7F7 headers (uGridPaintersHelper.h); the
// data-aware grid "TDBGridMv" gets the data-grid variant. Read-only also
// switches the view's editing off.
class TQvControlStylerGrid : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    void SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool AChangeFormat) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    bool HasInnerChildren(const QWidget *) const override { return true; }

protected:
    void AddControlClasses() override;
};

// Grid containers: no frame of their own, each content margin one pixel less
// than designed. The designed margins are kept, so styling again changes nothing.
class TQvControlStylerGridContainer : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }

protected:
    void AddControlClasses() override {}
};

// Buttons with a glyph: a button of ours whose glyph strip holds one image
// ("Glyph" and "NumGlyphs" properties) gets the grey disabled image beside
// it; Qt derives the disabled look of other buttons from their icon.
class TQvControlStylerGDIButton : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *AComponent) override;
    TBevelCut GetBevelOuter() const override { return bvNone; }
    bool HasInnerChildren(const QWidget *) const override { return true; }

protected:
    void AddControlClasses() override {}
};

class TQvControlStylerShape : public TQvWinControlStyler
{
public:
    void SetStyle(QWidget *) override {}
    TBevelCut GetBevelOuter() const override { return bvNone; }

protected:
    void AddControlClasses() override {}
};
