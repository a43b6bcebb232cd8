#pragma once
// Helpers the dataset's source files share; not for use outside them.
#include "DataSet.h"

namespace platform::db {

TDataSetField *asDataSetField(TField *f);
// Whether a row's value matches a searched one, as Locate and filters compare.
bool valuesMatch(const DbValue &have, const DbValue &want, TLocateOptions options);

} // namespace platform::db
