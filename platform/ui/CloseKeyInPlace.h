#pragma once
// Alt+F4 taken by the window manager's own key grab. The window manager
// asks the window to close a moment after the key, and on a busy machine
// the keys typed behind Alt+F4 reach the program first: they would act
// before the close (typed into the field the close question is then asked
// over). The X server tells the program, in its place among the keys, that
// a grab took F4 pressed with Alt: the input extension's raw key press,
// right followed by the focused window losing the keyboard to the grab.
// There the program closes its window as the window manager will ask, and
// the close the window manager sends for that key later is dropped (one
// close for one key, and only for a while; a close with no such key before
// it acts as ever). Alt+F4 the program gets itself (no window manager, or
// one without that key) is left to the window's own shortcut. Elsewhere,
// and without X11, it does nothing. Main thread only.
class QCoreApplication;

namespace platform::ui {

void WatchTheWindowManagersCloseKey(QCoreApplication *app);

} // namespace platform::ui
