#pragma once
// A press on the frame the window manager draws around a window (its title
// bar) never reaches the window as a press: on X11 the window manager only
// asks the window to take the focus. The program takes that request, with
// the pointer on the frame outside the window, as a press elsewhere: the
// control that has the focus gets the cancel mode a press elsewhere gives it,
// so that its open list closes. Elsewhere, and without X11, it does nothing.
// Main thread only.
class QCoreApplication;

namespace platform::ui {

void WatchFramePresses(QCoreApplication *app);

} // namespace platform::ui
