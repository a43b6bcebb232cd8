#pragma once
// The end of the program's units, in reverse order of their creation: the
// system-information records, the image repository, the settings helper and
// the legislation relabeller. The program calls it once at its end, while the
// application object still exists, so nothing Qt is freed by static
// destruction. Each step is logged; calling it again only logs again.
void FinalizeUnits();
