#pragma once
// The flat theme that every window puts on itself: one control-styler
// registry per window (UQvStyler.h) plus the parts that are not controls of
// the registry: the window's own colour, the tool bar, the menu bar and the
// status bar. A window creates one, styles its bars, then its controls:
//
//     FRadPureThemeStyler.SetStyleToMenuMain(menuBar());
//     FRadPureThemeStyler.SetStyleToToolBar(tbrPrincipal);
//     FRadPureThemeStyler.SetStyleToStatusBar(statusBar());
//     FRadPureThemeStyler.SetStyleToControlAndDescendants(cxTabCtrlMain);   // or SetStyleToForm(this)
//
// Creating the first one puts Fusion under the application (so an unstyled
// widget looks plain Fusion) and maps the system's font names ("Segoe UI",
// "Tahoma", "Arial", "Courier New"...) to installed fonts. Main thread only.
#include "UQvStyler.h"

#include <QColor>

#include <memory>

class QMainWindow;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

class TRadPureThemeStyler
{
public:
    TRadPureThemeStyler();
    ~TRadPureThemeStyler();
    TRadPureThemeStyler(const TRadPureThemeStyler &) = delete;
    TRadPureThemeStyler &operator=(const TRadPureThemeStyler &) = delete;

    TQvStyler *QvStyler() const { return FQvStyler.get(); }

    // The control, then its descendants.
    void SetStyleToControlAndDescendants(QWidget *AControl);
    void SetStyleToAllDescendants(QWidget *AControl);
    // The window white, then its descendants (the window itself is not
    // handed to the registry).
    void SetStyleToForm(QWidget *AForm);
    void ExcludeControl(QWidget *AControl);

    // The main window's bar area: flat separators and handles.
    void SetStyleToDxBarManager(QMainWindow *AMainWindow);
    // No border, the whole row, white.
    void SetStyleToToolBar(QToolBar *AToolBar);
    // No border, #F7F7F7.
    void SetStyleToMenuMain(QMenuBar *AMenuBar);
    // Flat panels without frames, no size grip, white bold "Segoe UI" text on
    // the icon colour; the mouse leaving it drops any busy cursor.
    void SetStyleToStatusBar(QStatusBar *AStatusBar);

    // Fusion under the application and the font substitutions; once per
    // process (the constructor calls it).
    static void InstallApplicationLook();

private:
    std::unique_ptr<TQvStyler> FQvStyler;
};
