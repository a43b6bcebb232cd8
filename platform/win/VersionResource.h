#pragma once
// Version resources of program files. Our programs carry their version as a
// marked text block compiled into the executable (the values come from the
// build); any file is searched for that block, and a file without one has no
// version resource.
#include <QMap>
#include <QString>

#include <optional>

namespace platform::win {

struct VersionResource
{
    quint32 fileVersionMS = 0;
    quint32 fileVersionLS = 0;
    quint32 productVersionMS = 0;
    quint32 productVersionLS = 0;
    // First translation: language identifier and code page.
    quint16 language = 0;
    quint16 codePage = 0;
    bool hasTranslation = false;
    // String values of the first translation, by name (case as written).
    QMap<QString, QString> strings;

    // The resource of a file, or nothing when it has none or cannot be read.
    static std::optional<VersionResource> read(const QString &fileName);
    // The resource compiled into this program.
    static VersionResource own();
    // Parses the text of a block (lines "Name=Value").
    static std::optional<VersionResource> parse(const QByteArray &text);
};

} // namespace platform::win
