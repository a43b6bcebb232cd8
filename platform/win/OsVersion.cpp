/*
 * Answers an empty Windows version query and passes on Qt's product name.
 */
#include "OsVersion.h"

#include <QSysInfo>

namespace platform::win {

std::optional<OsVersion> OsVersion::query()
{
    return std::nullopt;
}

QString OsVersion::prettyName()
{
    return QSysInfo::prettyProductName();
}

} // namespace platform::win
