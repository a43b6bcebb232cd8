#pragma once
// How the program's own dialogs are shown modally. The default runs the
// dialog's event loop; tests install a runner that looks at the dialog,
// presses its buttons and answers at once.
#include <functional>

class QDialog;

using ModalRunner = std::function<int(QDialog &)>;

// Shows the dialog modally and answers its result.
int RunModal(QDialog &dialog);
// An empty runner restores QDialog::exec.
void SetModalRunner(ModalRunner runner);
