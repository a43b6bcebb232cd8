/*
 * Turns a control's state into a palette colour and gives windowed controls their flat surface. A
 * state change is applied to the widget first, then GetStateColor reads it back through
 * GetControlState, and SetControlColor paints the answer on the role chosen by ColorRole. Derived
 * stylers change single steps of that path by overriding them.
 */
#include "UQvControlStyler.h"

#include "cxPcQvPureFlatPainter.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QWidget>

void TQvControlStyler::RegisterClasses(const TAddStylerProcedure &AAddStylerProcedure)
{
    // Cleared first, so registering again does not list a class twice. The list is filled even
    // when the procedure is empty.
    FControlClasses.clear();
    AddControlClasses();
    if (AAddStylerProcedure) {
        for (const QString &c : std::as_const(FControlClasses))
            AAddStylerProcedure(this, c);
    }
}

void TQvControlStyler::SetControlEnabled(QWidget *AComponent, bool AEnabled, bool AChangeFormat)
{
    // The state must be set before the colour is chosen, because the colour comes from the widget
    // and not from AEnabled. A control enabled inside a disabled parent still reports disabled and
    // keeps the disabled colour.
    QvControlState::ApplyEnabled(AComponent, AEnabled);
    if (AComponent && AChangeFormat && ChangesColorWhenEnabled())
        SetControlColor(AComponent, GetStateColor(AComponent));
}

void TQvControlStyler::SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool AChangeFormat)
{
    SetReadOnlyValueToComponent(AComponent, AReadOnly);
    if (AComponent && AChangeFormat)
        SetControlColor(AComponent, GetStateColor(AComponent));
}

QColor TQvControlStyler::GetStateColor(const QWidget *AControl) const
{
    switch (GetControlState(AControl)) {
    case csDisabled:
        // The QColor constructor ignores the alpha byte of a QRgb, so 0xE1E1E1 gives an opaque
        // grey although its top byte is zero.
        return QColor(ColorDisabled);
    case csReadOnly:
        return QColor(ColorReadOnly);
    case csNormal:
        break;
    }
    return QColor(ColorNormal);
}

TQvControlStyler::TControlState TQvControlStyler::GetControlState(const QWidget *AControl) const
{
    if (!AControl->isEnabled())
        return csDisabled;
    if (IsControlReadOnly(AControl))
        return csReadOnly;
    return csNormal;
}

void TQvControlStyler::SetControlColor(QWidget *AControl, const QColor &AColor) const
{
    const QPalette::ColorRole role = ColorRole(AControl);
    PaintRole(AControl, role, AColor);
    // A child widget does not paint its Window colour by itself; without the fill the new colour
    // would not show.
    if (role == QPalette::Window)
        AControl->setAutoFillBackground(true);
}

QPalette::ColorRole TQvControlStyler::ColorRole(const QWidget *) const
{
    return QPalette::Base;
}

// With this default the read-only colour never appears. A styler that wants it has to override
// this method.
bool TQvControlStyler::IsControlReadOnly(const QWidget *) const
{
    return false;
}

void TQvControlStyler::SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const
{
    // The look of a styler without a read-only state never shows it, but the
    // control still takes the state when it has one.
    QvControlState::ApplyReadOnly(AComponent, AReadOnly);
}

void TQvControlStyler::PaintRole(QWidget *AControl, QPalette::ColorRole ARole, const QColor &AColor)
{
    QPalette pal = AControl->palette();
    // All three groups are set, so the colour stays the same when the window loses focus or the
    // control is disabled; the state colours are chosen by the styler, not by Qt's groups.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, ARole, AColor);
    AControl->setPalette(pal);
}

void TQvControlStyler::UseFlatStyle(QWidget *AControl)
{
    QStyle *flat = TcxPCQvPureFlatPainter::Instance();
    // One style instance is shared, and setStyle does not take ownership of it. The test avoids
    // the repolish that setting it again would cause.
    if (AControl->style() != flat)
        AControl->setStyle(flat);
}

int TQvWinControlStyler::GetBorderWidth(const QWidget *) const
{
    return 0;
}

void TQvWinControlStyler::SetStyle(QWidget *AComponent)
{
    // White surface, then the flat one-pixel frame, then the inner margin.
    SetControlColor(AComponent, QColor(ColorNormal));
    UseFlatStyle(AComponent);
    if (auto *frame = qobject_cast<QFrame *>(AComponent)) {
        // Only a control that already has a real frame gets the thin one; frameless controls and
        // separator lines keep their shape.
        if (frame->frameShape() != QFrame::NoFrame && frame->frameShape() != QFrame::HLine &&
            frame->frameShape() != QFrame::VLine) {
            frame->setFrameShape(QFrame::StyledPanel);
            frame->setFrameShadow(GetBevelOuter() == bvRaised ? QFrame::Raised : QFrame::Sunken);
            frame->setLineWidth(1);
        }
    }
    // The frame's own pixel is taken off the width: 3 gives a margin of 2 at left and right, 2
    // gives 1, and 0 or 1 gives none. Top and bottom stay at 0.
    const int border = GetBorderWidth(AComponent);
    // An absolute margin, so styling again changes nothing.
    if (auto *edit = qobject_cast<QLineEdit *>(AComponent))
        edit->setTextMargins(border > 1 ? border - 1 : 0, 0, border > 1 ? border - 1 : 0, 0);
}
