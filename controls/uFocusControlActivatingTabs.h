#pragma once
// Focusing a control that may sit on a tab page that is not in front: the
// pages that hide it are brought forward first, nested pages included.
// Main thread only.
#include <QColor>

class QWidget;

// False for no control, a disabled one, or one whose window is not shown.
// Otherwise brings forward the pages that hide it, focuses it and answers
// true; true without focusing when it still cannot take the focus.
bool FocusControlActivatingTabs(QWidget *Control);

// The window colour of the system (an editor's background).
QColor DefaultWindowColor();
