#pragma once
// The ellipsis button our edits draw at their right edge (numeric, mask,
// date, data-aware and lookup edits share its look), the drop-down arrow of
// the lookup combo, and the small things the edits share: the button width,
// the short beep, the link style. Main thread only.
#include <QRect>

class QDropEvent;
class QKeyEvent;
class QPainter;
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
// The short system beep of a refused key.
void Beep();
// A key press as the character messages number it: 8 Backspace, 9 Tab,
// 13 Enter, 27 Esc, 22 paste, 24 cut, 3 copy, else the typed character;
// 0 for keys that type nothing.
int CharCodeOf(const QKeyEvent *e);
// Text dragged from an edit control of this program (line edits, text editors).
bool IsTextFromEdit(const QDropEvent *e);
// Ends a drop: moves (the source removes its selection) unless Ctrl was held.
void AcceptTextDrop(QDropEvent *e);

} // namespace QvEditButton
