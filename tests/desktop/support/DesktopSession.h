#pragma once
// The real desktop of one test program: an X server (Xvfb) of its own and a
// window manager (openbox) on it, started before the QApplication and ended
// with the process. Focus, activation, modal loops and key routing are then
// the X server's and the window manager's, as on a clerk's screen; two test
// programs running side by side never share a display.
//
// With GENCOT_DESKTOP_BARE set, the X server runs without a window manager,
// as on a kiosk terminal.
//
// The program's tests link this file directly (not through a library), so
// its registration with the shared main always runs.
#include <QString>

namespace desktop {

// The display this process runs on (":5"); empty before the session started.
QString displayName();

// Saves a picture of the whole screen; for a failing test's report.
bool saveScreenshot(const QString &path);

// Stops the window manager until continueWindowManager: its key grabs still
// take their keys in the X server, but what it does for them (the close of
// Alt+F4) comes only once it goes on. False when there is none to stop,
// or when it held the server each time it was stopped for 20 s.
bool stopWindowManager();
void continueWindowManager();

} // namespace desktop
