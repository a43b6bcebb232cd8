#pragma once
// Where errors of the database layer become the program's exceptions:
// driver errors the provider exception (ErrorCode and Source by the
// foundation's table), conversion and range errors EConvertError.
#include "foundation/Exceptions.h"
#include "platform/db/DbError.h"
#include "platform/db/DbValue.h"

[[noreturn]] void RaiseDbError(const platform::db::DbError &error);

// Runs f, turning the database layer's errors into the program's exceptions.
template<class F>
decltype(auto) DbCall(F &&f)
{
    try {
        return f();
    } catch (const platform::db::DbError &e) {
        RaiseDbError(e);
    } catch (const platform::db::DbConvertError &e) {
        throw EConvertError(e.message());
    }
}

// Makes the dataset layer raise the program's exceptions (EDatabaseError,
// EConvertError); every dataset of the data layer calls it when created.
void InstallDataLayerErrors();
