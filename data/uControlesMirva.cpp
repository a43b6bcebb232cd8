#include "uControlesMirva.h"

TCB4DataBaseMV *TCB4DataBaseMV::Clone(const QString &NewDatabaseName)
{
    auto clone = std::make_unique<TCB4DataBaseMV>(parent());
    if (!NewDatabaseName.trimmed().isEmpty())
        clone->SetDatabaseName(NewDatabaseName); // a name in use raises; the clone is then freed
    clone->SetConnectionString(ConnectionString());
    return clone.release();
}
