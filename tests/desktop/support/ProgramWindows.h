#pragma once
// The top-level windows of another program on the test's display, as the
// window manager sees them: which one is active, its title and its process.
// A journey through the built program waits on these before it types, so
// its keys never reach a window that is still opening or already gone.
#include <QList>
#include <QString>

#include <functional>

namespace desktop {

struct TopWindow
{
    unsigned long id = 0;
    QString title;          // _NET_WM_NAME, else WM_NAME
    qint64 pid = 0;         // _NET_WM_PID; 0 when the window gives none
    unsigned long transientFor = 0;
    bool valid() const { return id != 0; }
};

// The window the window manager made active; invalid when none is.
TopWindow activeWindow();
// The windows the window manager manages, oldest first.
QList<TopWindow> managedWindows();

// Waits until the active window satisfies the condition and has the
// keyboard; the window found, or an invalid one after the time-out.
TopWindow waitForActive(const std::function<bool(const TopWindow &)> &condition, int timeoutMs = 30000);

} // namespace desktop
