#pragma once
// Keys typed with no pause after a message box was answered. The X server
// sends them to the box until the window manager gives the keyboard back to
// the window underneath, so they would reach a box that is gone. Once the
// box has its answer, they are kept, in order, and handed to the control
// that has the focus when the clerk's window is active again (where the
// window put it while the box was up), as if typed there: its shortcuts,
// Enter and Tab included. Should that window not take the keyboard in time,
// or the box go first, they go to the window that has the keyboard then;
// when no window of the program has it, they are dropped with a beep and a
// line in the log, never in silence. Main thread only.
#include <Qt>

class QString;
class QWidget;

// From now on the box's keys go to the clerk's window, once the code that
// showed the box went on (KeysAfterAnswerMayGo). With AdoptBox the catcher
// owns the box and deletes it when it is done.
void HandKeysBackAfterAnswer(QWidget *Box, bool AdoptBox);
// The box's modal loop returned to the code that showed it: what that code
// does with the focus now is done before the kept keys are handed over.
void KeysAfterAnswerMayGo(QWidget *Box);
// The box is shown again: its keys are its own.
void KeysAfterAnswerStop(QWidget *Box);
// Whether keys typed after an answer are kept now, not yet handed over.
bool KeysAfterAnswerHeld();
// A key the box got before its answer came, typed after the answer: it goes
// ahead of those kept so far (call it for the last such key first). False
// when no keys of the box are kept now.
bool KeysAfterAnswerKeepFirst(QWidget *Box, int Key, Qt::KeyboardModifiers Modifiers, const QString &Text);
// A key kept a while, given to the target now as the window system would
// have: the control may claim it, else a shortcut of its window takes it.
void ReplayKeptKey(QWidget *Target, int Key, Qt::KeyboardModifiers Modifiers, const QString &Text);
