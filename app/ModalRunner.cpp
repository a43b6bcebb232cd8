#include "ModalRunner.h"

#include <QDialog>

namespace {
ModalRunner &runner()
{
    static ModalRunner r;
    return r;
}
} // namespace

int RunModal(QDialog &dialog)
{
    if (runner()) {
        // A copy: the runner may be replaced while it runs.
        const ModalRunner r = runner();
        return r(dialog);
    }
    return dialog.exec();
}

void SetModalRunner(ModalRunner r)
{
    runner() = std::move(r);
}
