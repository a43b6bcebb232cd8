#pragma once
// Keys typed with no pause after a message box was answered. The X server
// sends them to the box until the window manager gives the keyboard back to
// the window underneath, so they would reach a box that is gone. Once the
// box has its answer, they are kept, in order, and handed to the control
// that has the focus when the clerk's window is active again (where the
// window put it while the box was up), as if typed there: its shortcuts,
// Enter and Tab included. Main thread only.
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
