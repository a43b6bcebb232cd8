#pragma once
// The base stylers: TQvControlStyler (the class list, the state colours and
// how enabling and read-only recolour) and TQvWinControlStyler (the windowed
// look: white surface, thin flat frame). Concrete stylers derive from one of
// them and override AddControlClasses. Main thread only.
#include "UQvComponentStyler.h"

#include <QColor>
#include <QPalette>

class TQvControlStyler : public TQvComponentStyler
{
public:
    // State colours: normal, disabled, read-only. Disabled wins over read-only.
    static constexpr QRgb ColorNormal = 0xFFFFFF;
    static constexpr QRgb ColorDisabled = 0xE1E1E1;
    static constexpr QRgb ColorReadOnly = 0xECECEC;
    enum TControlState { csNormal = 0, csDisabled = 1, csReadOnly = 2 };

    // Runs AddControlClasses, then hands each class to the procedure, in order.
    void RegisterClasses(const TAddStylerProcedure &AAddStylerProcedure) override;

    void SetControlEnabled(QWidget *AComponent, bool AEnabled, bool AChangeFormat) override;
    void SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool AChangeFormat) override;

    virtual QColor GetStateColor(const QWidget *AControl) const;
    virtual bool ChangesColorWhenEnabled() const { return true; }
    // The control's colour in every palette group (the role by ColorRole).
    virtual void SetControlColor(QWidget *AControl, const QColor &AColor) const;
    // Base for editors and views, Window (filled) for containers.
    virtual QPalette::ColorRole ColorRole(const QWidget *AControl) const;
    virtual bool IsControlReadOnly(const QWidget *AControl) const;
    virtual void SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const;

    TControlState GetControlState(const QWidget *AControl) const;
    const QStringList &ControlClasses() const { return FControlClasses; }

protected:
    // The classes this styler handles, each through AddControlClass.
    virtual void AddControlClasses() {}
    void AddControlClass(const QString &AClassName) { FControlClasses.append(AClassName); }
    // Paints the colour on the control's palette role in all three groups.
    static void PaintRole(QWidget *AControl, QPalette::ColorRole ARole, const QColor &AColor);
    // Puts the flat proxy style on the control (the thin #808080 frames).
    static void UseFlatStyle(QWidget *AControl);

private:
    QStringList FControlClasses;
};

class TQvWinControlStyler : public TQvControlStyler
{
public:
    // White surface, flat style with a one-pixel frame, inner margin by GetBorderWidth.
    void SetStyle(QWidget *AComponent) override;
    virtual int GetBorderWidth(const QWidget *AControl) const;
    enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
    virtual TBevelCut GetBevelOuter() const = 0;
};
