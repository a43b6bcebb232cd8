// The title bars the window manager draws: each window's own caption, with
// nothing of the application's title added to it.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "app/UInitApplication.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The title the window manager shows: the window's _NET_WM_NAME.
QString titleBarOf(QWidget *window)
{
    // A separate connection asks the X server for the stored property, so the result is what other
    // clients see and not Qt's own copy of the title.
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return QStringLiteral("(no display)");
    const Atom name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString title;
    // The length counts 32-bit units, so 1024 reads up to 4096 bytes. For UTF8_STRING data in
    // 8-bit format, count is in bytes, which is what fromUtf8 needs; a missing property leaves the
    // title empty.
    if (XGetWindowProperty(dpy, static_cast<Window>(window->winId()), name, 0, 1024, False, utf8, &type, &format,
                           &count, &after, &data)
            == Success
        && data)
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    // Xlib allocates the buffer, so XFree must release it, after the QString has copied the bytes.
    if (data)
        XFree(data);
    XCloseDisplay(dpy);
    return title;
}

} // namespace

TEST(TitleDesktop, AWindowsTitleBarShowsItsOwnCaptionOnly)
{
    const QString application = QStringLiteral("Generación Archivo de Transporte de Bienes");
    // Set before either window exists, so a caption that picked it up would fail the exact
    // comparisons below.
    TInitApp::SetApplicationTitle(application);
    EXPECT_EQ(TInitApp::ApplicationTitle(), application);

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."));
    main.setCentralWidget(new QLineEdit(&main));
    main.resize(400, 200);
    ASSERT_TRUE(desktop::showAndActivate(&main));
    // Declared after its parent, the dialog is destroyed first and main never deletes a stack
    // object.
    QDialog dialog(&main);
    dialog.setWindowTitle(QStringLiteral("Selección de Comprobantes"));
    new QLineEdit(&dialog);
    ASSERT_TRUE(desktop::showAndActivate(&dialog));

    EXPECT_EQ(titleBarOf(&main), QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."));
    EXPECT_EQ(titleBarOf(&dialog), QStringLiteral("Selección de Comprobantes"));
    // The title outlives this test's windows, so it is cleared for tests that run later in the
    // process.
    TInitApp::SetApplicationTitle(QString());
}
