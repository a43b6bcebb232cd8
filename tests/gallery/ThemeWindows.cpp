// The theme's own windows: a window built like the main window, styled as
// the program's windows style themselves, and the log viewer.
#include "Gallery.h"

#include "app/ModalRunner.h"
#include "app/UFrmLog.h"
#include "controls/URadPureThemeStyler.h"
#include "support/ThemeFixtureWindow.h"

#include <QDialog>

GENCOT_GALLERY_WINDOW(galleryThemeFixture, "theme-fixture")
{
    testsupport::ThemeFixtureWindow f = testsupport::BuildThemeFixtureWindow();
    TRadPureThemeStyler theme;
    theme.SetStyleToDxBarManager(f.Window);
    theme.SetStyleToMenuMain(f.MenuBar);
    theme.SetStyleToToolBar(f.ToolBar);
    theme.SetStyleToStatusBar(f.StatusBar);
    theme.SetStyleToForm(f.Window);
    // The state colours, as the windows switch their controls.
    theme.QvStyler()->SetControlReadOnly(f.Window->findChild<QWidget *>(QStringLiteral("txtPatente")), true, true);
    theme.QvStyler()->SetControlEnabled(f.Window->findChild<QWidget *>(QStringLiteral("txtDeshabilitado")), false,
                                        true);
    return f.Window;
}

GENCOT_GALLERY_WINDOW(galleryThemeFixtureResultados, "theme-fixture-resultados")
{
    testsupport::ThemeFixtureWindow f = testsupport::BuildThemeFixtureWindow();
    TRadPureThemeStyler theme;
    theme.SetStyleToMenuMain(f.MenuBar);
    theme.SetStyleToToolBar(f.ToolBar);
    theme.SetStyleToStatusBar(f.StatusBar);
    theme.SetStyleToForm(f.Window);
    f.Pages->setCurrentWidget(f.PageResultados);
    return f.Window;
}

GENCOT_GALLERY_WINDOW(galleryFrmLogRepos, "FrmLogRepos")
{
    auto *log = new TFrmLogRepos;
    // Shown by the gallery, not modally.
    SetModalRunner([](QDialog &) { return 0; });
    log->ShowLog({QStringLiteral("Comprobante FCA 0001-00000123: aceptado, COT 1234567890123."),
                  QStringLiteral("Comprobante FCB 0001-00000124: rechazado (error 12: CUIT del destinatario "
                                 "inválido)."),
                  QStringLiteral("Comprobante REM 0002-00000040: aceptado, COT 1234567890125.")});
    SetModalRunner({});
    return log;
}
