#pragma once
// The ellipsis button our edits draw at their right edge (numeric, mask,
// date, data-aware and lookup edits share its look), the drop-down arrow of
// the lookup combo, and the small things the edits share: the button width,
// the short beep, the link style. Main thread only.
#include <QChar>
#include <QRect>
#include <QString>

#include <functional>

class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QPainter;
class QToolButton;
class QWidget;

// Whether an edit shows the ellipsis button.
enum TLinkStyle { lsNormal, lsEllipsis };

namespace QvEditButton {

// The button width: the width of a vertical scroll bar.
int ButtonWidth(const QWidget *AControl);
// The button's rectangle: ButtonWidth wide at the right edge, full height.
QRect ButtonRect(const QWidget *AControl, int AButtonWidth);
// A raised edge (flat when pressed) with three black squares of side
// width / 8 (1 when the width is 7 or less) around the middle; the pressed
// image moves one pixel.
void PaintEllipsis(QPainter &APainter, const QRect &ARect, bool APressed);
// The drop-down arrow button of a combo.
void PaintDropDown(QPainter &APainter, const QWidget *AControl, const QRect &ARect, bool APressed, bool AEnabled);
// Paints the ellipsis button on AEdit, inside its rectangle's edge.
void PaintEllipsisOn(QWidget *AEdit, const QRect &AButtonRect, bool APressed);

// The mouse over an edit's button: pressed, the button follows whether the
// mouse stays over it; released over it, it was clicked. The edit repaints
// at each change.
class TButtonTracking
{
public:
    bool Tracking() const { return FTracking; }
    bool Pressed() const { return FPressed; }
    void Start(QWidget *AEdit);
    void Follow(QWidget *AEdit, bool AOverButton);
    // Ends the tracking; whether the button was down at the end.
    bool Stop(QWidget *AEdit);

private:
    bool FPressed = false;
    bool FTracking = false;
};

// The spin buttons of an edit: an up and a down arrow button, 15 wide, in a
// hidden column named "SpinButton" on AEdit; their clicks run AOnUp and
// AOnDown with the edit's exception handling.
QWidget *CreateSpin(QWidget *AEdit, QToolButton *&AUp, QToolButton *&ADown, const std::function<void()> &AOnUp,
                    const std::function<void()> &AOnDown);

// The short system beep of a refused key.
void Beep();
// A key press as the character messages number it: 8 Backspace, 9 Tab,
// 13 Enter, 27 Esc, 22 paste, 24 cut, 3 copy, else the typed character;
// 0 for keys that type nothing (Delete among them).
int CharCodeOf(const QKeyEvent *e);
// The text AEdit would hold with AInsert typed or pasted over its selection
// (at the caret when there is none).
QString TextWithInsert(const QLineEdit *AEdit, const QString &AInsert);
// Whether a number's text has no more integer and decimal digits than an edit
// format ("####.##") allows; ASeparator is the text's decimal separator. A
// format with grouped integer digits ("#,##0.00") limits the decimals only.
bool FitsDigits(const QString &AText, const QString &AFormat, QChar ASeparator);
// Text dragged from an edit control of this program (line edits, text editors).
bool IsTextFromEdit(const QDropEvent *e);
// Ends a drop: moves (the source removes its selection) unless Ctrl was held.
void AcceptTextDrop(QDropEvent *e);

} // namespace QvEditButton
