#pragma once
// What the files of the data-aware grid (UCWDBGridMv*.cpp) share and no one
// else uses.
namespace platform::db {
class TField;
}

namespace DBGridMv {

bool isNumericField(const platform::db::TField *f);

// The key fields of a lookup field in its own dataset.
platform::db::TField *lookupKeyField(const platform::db::TField *f);

} // namespace DBGridMv
