// The keys the menus of the main window and the selection dialog show beside
// each entry read as the keys dialog names them, also once Qt's Spanish is
// loaded (the first file dialog or preview loads it).
#include "MainWindowFixture.h"

#include "cot/ufrmSeleccionComprobante.h"
#include "forms/UCWDialogs.h"
#include "forms/UfrmConfigureKeysERP.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The menus of a window, not those of the dialogs it owns.
QList<QMenu *> MenusDe(QWidget *ventana)
{
    QList<QMenu *> menus;
    for (QMenu *menu : ventana->findChildren<QMenu *>()) {
        QWidget *w = menu->parentWidget();
        while (w && (qobject_cast<QMenu *>(w) || !w->isWindow()))
            w = w->parentWidget();
        if (w == ventana)
            menus << menu;
    }
    return menus;
}

// What each menu entry of a window shows as its key, by caption.
QMap<QString, QString> TeclasDeMenus(QWidget *ventana)
{
    QMap<QString, QString> teclas;
    for (QMenu *menu : MenusDe(ventana)) {
        for (QAction *a : menu->actions()) {
            // The text QMenu draws beside the caption.
            if (!a->shortcut().isEmpty())
                teclas.insert(a->text(), a->shortcut().toString(QKeySequence::NativeText));
        }
    }
    return teclas;
}

using MenuKeyNames = MainWindowFixture;

TEST_F(MenuKeyNames, MenusNameTheKeysAsTheKeysDialogDoes)
{
    ASSERT_TRUE(LoadQtSpanishTranslation());
    Abrir();
    TfrmSeleccionComprobante seleccion(window.get(), dm.get());
    const struct
    {
        const char *name;
        QWidget *ventana;
        QMap<QString, QString> teclas;
    } cases[] = {
        {"main window", window.get(),
         {{QStringLiteral("&Enviar a Rentas"), QStringLiteral("F10")},
          {QStringLiteral("&Salir"), QStringLiteral("Esc")},
          {QStringLiteral("&Borrar"), QStringLiteral("F2")},
          {QStringLiteral("Limpiar Grilla"), QStringLiteral("Ctrl+L")},
          {QStringLiteral("Enviar a Excel"), QStringLiteral("Ctrl+E")}}},
        {"selection dialog", &seleccion,
         {{QStringLiteral("&Aceptar"), QStringLiteral("F10")},
          {QStringLiteral("&Salir"), QStringLiteral("Esc")},
          {QStringLiteral("Limpiar Grilla"), QStringLiteral("Ctrl+L")},
          {QStringLiteral("Seleccionar todo"), QStringLiteral("Ctrl+A")},
          {QStringLiteral("Deseleccionar todo"), QStringLiteral("Ctrl+D")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QString> teclas = TeclasDeMenus(c.ventana);
        for (auto it = c.teclas.cbegin(); it != c.teclas.cend(); ++it)
            EXPECT_EQ(teclas.value(it.key()), it.value()) << it.key().toStdString();
        // Every key a menu shows is named as in the keys dialog.
        for (QMenu *menu : MenusDe(c.ventana)) {
            for (QAction *a : menu->actions()) {
                if (!a->shortcut().isEmpty()) {
                    EXPECT_EQ(a->shortcut().toString(QKeySequence::NativeText), ShortCutToTextEs(a->shortcut()))
                        << a->text().toStdString();
                }
            }
        }
    }
    // Named keys with a modifier, as the dialog shows them.
    for (const QKeySequence &k : {QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::SHIFT | Qt::Key_PageDown),
                                  QKeySequence(Qt::ALT | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Delete)})
        EXPECT_EQ(k.toString(QKeySequence::NativeText), ShortCutToTextEs(k));
}

} // namespace
