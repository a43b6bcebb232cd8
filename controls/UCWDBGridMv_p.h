#pragma once
// What the files of the data-aware grid (UCWDBGridMv*.cpp) share and no one
// else uses.
class QKeyEvent;

namespace platform::db {
class TField;
}

namespace DBGridMv {

bool isNumericField(const platform::db::TField *f);

// The key fields of a lookup field in its own dataset.
platform::db::TField *lookupKeyField(const platform::db::TField *f);

// Ctrl+Tab or Ctrl+Shift+Tab: the window's page switch, never a move to
// another cell; the grid and its editor leave it to their parents.
bool isPageKey(const QKeyEvent *e);

} // namespace DBGridMv
