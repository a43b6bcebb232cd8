/*
 * Applies window-state changes directly to Qt widgets and hands questions about the session and
 * its users to TQvWinUser. BringToFront, Minimize and Restore do nothing in a session that is not
 * interactive, while BringToFrontForComWindows checks only for a null window. The title is a
 * file-level string with no lock.
 */
#include "uQvApplication.h"

#include "uQvWinUser.h"

#include <QApplication>
#include <QWidget>

namespace {
QString g_title;
} // namespace

QString TQvApplication::Title()
{
    return g_title;
}

void TQvApplication::SetTitle(const QString &Value)
{
    g_title = Value;
}

void TQvApplication::BringToFront(QWidget *Handle)
{
    if (!TQvWinUser::UserInteractive() || !Handle)
        return;
    Handle->raise();
    Handle->activateWindow();
    Handle->setFocus();
}

void TQvApplication::Minimize()
{
    if (!TQvWinUser::UserInteractive())
        return;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->showMinimized();
    }
}

void TQvApplication::Restore()
{
    if (!TQvWinUser::UserInteractive())
        return;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isMinimized())
            w->showNormal();
    }
}

bool TQvApplication::UserInteractive()
{
    return TQvWinUser::UserInteractive();
}

QString TQvApplication::CurrentUserName()
{
    return TQvWinUser::CurrentUserName();
}

QString TQvApplication::InteractiveUserName()
{
    return TQvWinUser::InteractiveUserName();
}

QString TQvApplication::DiferentUsersErrorMsg()
{
    return TQvWinUser::DiferentUsersErrorMsg();
}

void TQvApplication::BringToFrontForComWindows(QWidget *Form)
{
    if (!Form)
        return;
    // Kept so that a window which already stayed on top still does so afterwards.
    const bool wasOnTop = Form->windowFlags() & Qt::WindowStaysOnTopHint;
    const bool visible = Form->isVisible();
    // Qt hides a window when its flags change, so each change is followed by show. A form that was
    // hidden at the start is left hidden.
    Form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible)
        Form->show();
    Form->setWindowFlag(Qt::WindowStaysOnTopHint, wasOnTop);
    if (visible)
        Form->show();
    Form->raise();
}

bool TQvApplication::IsTerminalServer()
{
    return TQvWinUser::IsRemoteSession();
}
