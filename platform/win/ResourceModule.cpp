/*
 * Registers resource files with Qt and keeps a table from handle to file and root. Loading fills
 * the table, picture lookup reads it, and freeing removes the entry, after which the handle is
 * unknown to both other uses. The table and the counter have no lock.
 */
#include "ResourceModule.h"

#include <QFileInfo>
#include <QHash>
#include <QResource>

namespace platform::win {

namespace {

// Both strings are kept because Qt unregisters a file only by the same path and root it was
// registered with.
struct Loaded
{
    QString path;
    QString root;
};

QHash<HMODULE, Loaded> &modules()
{
    static QHash<HMODULE, Loaded> loaded;
    return loaded;
}

// Starts at 1, since 0 means failure. It rises after a successful load and does not go back, so a
// freed handle is not given out again.
HMODULE g_next = 1;

} // namespace

HMODULE ResourceModule::load(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    const HMODULE handle = g_next;
    const QString root = QStringLiteral("/resource-module-%1").arg(handle);
    if (!QResource::registerResource(path, root))
        return 0;
    ++g_next;
    modules().insert(handle, Loaded{path, root});
    return handle;
}

bool ResourceModule::free(HMODULE module)
{
    const auto it = modules().constFind(module);
    if (it == modules().cend())
        return false;
    QResource::unregisterResource(it->path, it->root);
    modules().erase(it);
    return true;
}

QString ResourceModule::picturePath(HMODULE module, const QString &name)
{
    const auto it = modules().constFind(module);
    if (it == modules().cend() || name.trimmed().isEmpty())
        return QString();
    const QString base = QLatin1Char(':') + it->root + QLatin1Char('/') + name.trimmed();
    static const char *const suffixes[] = {"", ".bmp", ".png", ".jpg"};
    for (const char *suffix : suffixes) {
        // The bare name goes first: "logo.png" matches at once, while "logo" goes on to
        // "logo.bmp".
        const QString candidate = base + QLatin1String(suffix);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

} // namespace platform::win
