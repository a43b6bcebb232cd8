/*
 * Routes beeps, questions and messages to an installed function, or to Qt's own when none is
 * installed. Each kind has one hook for the whole process, looked up at every call, so a
 * replacement takes effect from the next prompt.
 */
#include "UQvControlPrompts.h"

#include <QApplication>
#include <QMessageBox>

namespace QvControlPrompts {
namespace {
// A local static is built on first use, so a hook can be installed even during static
// initialisation.
TBeep &beepHook()
{
    static TBeep hook;
    return hook;
}
TConfirm &confirmHook()
{
    static TConfirm hook;
    return hook;
}
TShowMessage &messageHook()
{
    static TShowMessage hook;
    return hook;
}
} // namespace

void SetBeep(TBeep ABeep) { beepHook() = std::move(ABeep); }
void SetConfirm(TConfirm AConfirm) { confirmHook() = std::move(AConfirm); }
void SetShowMessage(TShowMessage AShowMessage) { messageHook() = std::move(AShowMessage); }

void Beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

bool Confirm(const QString &AText, const QString &ACaption)
{
    if (confirmHook())
        return confirmHook()(AText, ACaption);
    QMessageBox box(QMessageBox::Question, ACaption, AText, QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    // Only Yes gives true; Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

void ShowMessage(const QString &AText)
{
    if (messageHook()) {
        messageHook()(AText);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), AText, QMessageBox::Ok);
    box.exec();
}

} // namespace QvControlPrompts
