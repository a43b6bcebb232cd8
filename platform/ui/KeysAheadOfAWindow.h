#pragma once
// Keys typed ahead of a modal window that is opening. The key that opens a
// message box and the answer typed right behind it reach the X server
// before the window manager gave the box the keyboard, so the server
// addresses the answer to the window underneath, and the toolkit drops keys
// to a window that a modal window blocks. The toolkit also reads every key
// that has arrived before it acts on the first, so a key already read when
// the first one opens a box would be dropped the same way.
//
// So keys typed ahead go to the toolkit one at a time: a key arriving while
// the one before it has not yet been handed to the program waits, in order,
// and goes back through the X server once it has. A key for a window that a
// modal window blocks waits until the window manager gave the keyboard to a
// window it may reach (the box), and goes there. A key's release goes at
// once, unless a key pressed while it was down still waits: it is then
// dropped, as that key carries the modifiers it was pressed with (Alt let go
// before Down is no Alt pressed alone). A press or release of a
// mouse button made while keys wait waits behind them the same way, and goes
// to the window it was made on; one for a window a modal window blocks by
// then acts on nothing, as the toolkit would have it. Keys that wait longer
// than the patience go to the window that has the keyboard then; when none
// of the program's has it, they are dropped with a beep and a line in the
// log. Elsewhere, and without X11, it does nothing. Main thread only.
#include <functional>

class QCoreApplication;
class QString;

namespace platform::ui {

void WatchKeysAheadOfModalWindows(QCoreApplication *app);
// Whether typed keys, or clicks behind them, are waiting for their turn or for a window now.
bool KeysAheadWaiting();
// Where the line about keys dropped goes (the program's log).
void SetKeysDroppedLog(std::function<void(const QString &line)> log);

} // namespace platform::ui
