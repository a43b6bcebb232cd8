#pragma once
// Lets a test program prepare its display before the shared main creates the
// QApplication: the real-desktop tests start their own X server and window
// manager there. A program that sets no hook runs offscreen.
class QString;

namespace testsupport {

// Answers false (with the reason) when the program cannot run its tests.
using BeforeApplicationHook = bool (*)(QString *error);

// The hook the shared main calls; null when none was set.
BeforeApplicationHook &beforeApplicationHook();

} // namespace testsupport
