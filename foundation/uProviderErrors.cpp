#include "uProviderErrors.h"

// Placeholder until the mapping table lands: every error is a generic provider failure.
EOleException MakeProviderException(TProviderKind, const QString &, int, const QString &message)
{
    return EOleException(message, qint32(0x80004005u), QStringLiteral("Microsoft OLE DB Provider for SQL Server"));
}
