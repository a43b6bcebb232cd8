#pragma once
// Read-only registry. Keys live as sections of the installation file named
// "<root>\<key path>" (for example "HKEY_LOCAL_MACHINE\SOFTWARE\Quarv"),
// values as its entries. The shell's folder keys answer from the known
// folders of this platform when the file does not name them. Reading never
// creates or changes anything.
#include <QString>

#include <optional>

namespace platform::win {

enum class RootKey { LocalMachine, CurrentUser };

class Registry
{
public:
    static bool keyExists(RootKey root, const QString &key);
    // The value's text, or nothing when the key or the value is missing.
    static std::optional<QString> readString(RootKey root, const QString &key, const QString &name);

    static QString sectionName(RootKey root, const QString &key);
};

} // namespace platform::win
