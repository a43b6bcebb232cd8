#pragma once
// Brings the application's windows forward, minimizes or restores them, but
// only when a person sits in front of the program (TQvWinUser). Main thread only.
#include <QString>

class QWidget;

class TQvApplication
{
public:
    TQvApplication() = delete;

    static void BringToFront(QWidget *Handle);
    static void Minimize();
    static void Restore();
    static bool UserInteractive();
    static QString CurrentUserName();
    static QString InteractiveUserName();
    static QString DiferentUsersErrorMsg();
    // Lifts the window above the others by making it stay on top for a moment.
    static void BringToFrontForComWindows(QWidget *Form);
    static bool IsTerminalServer();

    // The application's title, the name message boxes and banners give the
    // program. Not added to window titles: a window's title bar shows its
    // own caption only.
    static QString Title();
    static void SetTitle(const QString &Value);
};
