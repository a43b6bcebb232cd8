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
// window it may reach (the box), and goes there. A key's release waits
// behind its own press while that press waits (Space's release presses the
// button its press reached), and goes at once once it went. A modifier's
// release let go while a key pressed after it still waits is dropped
// instead, as that key carries the modifiers it was pressed with (Alt let go
// before Down is no Alt pressed alone); with none pressed after it, it waits
// behind its own press as any key (Alt pressed alone stays alone, and gives
// the menu bar the keyboard). A press or release of a
// mouse button made while keys wait waits behind them the same way, and goes
// to the window it was made on; one for a window a modal window blocks by
// then acts on nothing, as the toolkit would have it. A click made on a
// window that the keys before it closed (a dialog, a menu) goes to the
// program's window under it once they acted, waiting or not. A key that comes
// addressed to a menu or list the program closed while the server still
// gave it the keyboard waits the same way, and goes to the window it was
// over. Keys that wait longer than the patience go to the window that has
// the keyboard then; when none of the program's has it, they are dropped
// with a beep and a line in the log. Elsewhere, and without X11, it does nothing. Main thread only.
#include <functional>

class QCoreApplication;
class QString;
#if defined(GENCOT_HAVE_XCB)
struct xcb_client_message_event_t;
#endif

namespace platform::ui {

void WatchKeysAheadOfModalWindows(QCoreApplication *app);
// Whether typed keys, or clicks behind them, are waiting for their turn or for a window now.
bool KeysAheadWaiting();
// Where the line about keys dropped goes (the program's log).
void SetKeysDroppedLog(std::function<void(const QString &line)> log);

#if defined(GENCOT_HAVE_XCB)
// A window's close the program read in the place of the key that asked for
// it, while keys typed before it wait: it waits behind them, and goes back
// through the X server in its turn, to the window the keys go to then,
// marked with kCloseInItsPlace. False when no keys wait: it acts now, and
// the keys read behind it wait until the program took it in.
bool KeepCloseBehindKeysAhead(const xcb_client_message_event_t &close);
inline constexpr unsigned kCloseInItsPlace = 0x47434f54; // in the close's last data word
#endif

} // namespace platform::ui
