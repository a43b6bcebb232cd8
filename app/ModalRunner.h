#pragma once
// How the program's own dialogs are shown modally. The default runs the
// dialog's event loop; tests install a runner that looks at the dialog,
// presses its buttons and answers at once.
#include <functional>

class QDialog;

using ModalRunner = std::function<int(QDialog &)>;

// Shows the dialog modally and answers its result.
int RunModal(QDialog &dialog);
// The same for a dialog made on the heap, which it owns from now on: keys
// typed with no pause after the dialog closes land where the window under
// it puts the focus, as after a message's answer, and the dialog is deleted
// once they are handed over.
int RunModalHandingKeysBack(QDialog *dialog);
// An empty runner restores QDialog::exec.
void SetModalRunner(ModalRunner runner);
