/*
 * Turns data layer errors into the program's exceptions. RaiseDbError translates a caught DbError
 * by its provider, while InstallDataLayerErrors hands the datasets a function that throws
 * directly.
 */
#include "uDbErrors.h"

#include "foundation/uProviderErrors.h"

using platform::db::DbError;
using platform::db::DbProvider;

void RaiseDbError(const DbError &error)
{
    switch (error.provider()) {
    case DbProvider::Sqlite:
        throw MakeProviderException(TProviderKind::Sqlite, error.sqlState(), error.nativeError(), error.message());
    case DbProvider::SqliteOdbc:
        throw MakeProviderException(TProviderKind::SqliteOdbc, error.sqlState(), error.nativeError(), error.message());
    case DbProvider::SqlServerOdbc:
        throw MakeProviderException(TProviderKind::SqlServerOdbc, error.sqlState(), error.nativeError(),
                                    error.message());
    // Leaves the switch for the general throw below, which a provider without a case would reach
    // too.
    case DbProvider::Client:
        break;
    }
    // Errors of the client cursor carry their own error numbers (3021 no
    // current record, 3265 item not found...), as exception translation reads them.
    throw EOleException(error.message(), error.nativeError(), QStringLiteral("Recordset"));
}

#include "platform/db/DataSet.h"

void InstallDataLayerErrors()
{
    // Makes later calls return at once, so each dataset constructor can call this. The flag is not
    // locked against simultaneous first calls.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    platform::db::setDataErrorRaiser([](platform::db::DataErrorKind kind, const QString &message) {
        if (kind == platform::db::DataErrorKind::Convert)
            throw EConvertError(message);
        throw EDatabaseError(message);
    });
}
