#include "ModalRunner.h"

#include "KeysAfterAnswer.h"

#include <QDialog>
#include <QPointer>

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

int RunModalHandingKeysBack(QDialog *dialog)
{
    // Once closed, the dialog lives on for the keys typed right after.
    bool handedOver = false;
    const QMetaObject::Connection closed = QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &handedOver] {
        handedOver = true;
        HandKeysBackAfterAnswer(dialog, true);
    });
    const QPointer<QDialog> alive(dialog);
    int result = 0;
    try {
        result = RunModal(*dialog);
    } catch (...) {
        if (alive) {
            QObject::disconnect(closed);
            KeysAfterAnswerMayGo(dialog);
            if (!handedOver)
                delete dialog;
        }
        throw;
    }
    if (!alive)
        return result;
    QObject::disconnect(closed);
    KeysAfterAnswerMayGo(dialog);
    if (!handedOver)
        delete dialog;
    return result;
}

void SetModalRunner(ModalRunner r)
{
    runner() = std::move(r);
}
