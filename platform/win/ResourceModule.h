#pragma once
// A product's resource module: a Qt binary resource file (.rcc) that holds
// the product's pictures. Loading registers it under a root of its own and
// answers a handle (0 when it could not be loaded); pictures are then found
// by name. Main thread only.
#include <QString>

namespace platform::win {

using HMODULE = quintptr;

class ResourceModule
{
public:
    static HMODULE load(const QString &path);
    // Unregisters the module; False for a handle that is not loaded.
    static bool free(HMODULE module);
    // Resource path of the picture called name (with or without its
    // extension), empty when the module has none.
    static QString picturePath(HMODULE module, const QString &name);
};

} // namespace platform::win
