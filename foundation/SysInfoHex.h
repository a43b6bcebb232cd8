#pragma once
// Hexadecimal form of texts as the system-information records and the stub's
// cache keep them: the Windows-1252 bytes, two upper-case digits each.
#include "platform/text/Cp1252.h"

#include <QString>

namespace sysinfo_detail {

inline QString toHexText(const QString &text)
{
    return QString::fromLatin1(platform::text::toAnsi(text).toHex().toUpper());
}

// Two characters a byte; a pair that is no hexadecimal number gives 0, an odd
// last character is ignored.
inline QString fromHexText(const QString &hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const uint value = hex.mid(i, 2).toUInt(&ok, 16);
        const bool plain = hex.at(i).isLetterOrNumber() && hex.at(i + 1).isLetterOrNumber();
        bytes.append(char(ok && plain ? value : 0));
    }
    return platform::text::fromAnsi(bytes);
}

} // namespace sysinfo_detail
