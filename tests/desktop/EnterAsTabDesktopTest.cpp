// Enter as Tab on a real desktop: Enter moves from field to field in the
// program's windows and keeps its own meaning in menus, message boxes and the
// file dialogs.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "controls/UCWDBGridMv.h"
#include "data/uControlesMirva.h"
#include "forms/UCWDialogs.h"
#include "forms/UFrmDestinosExportacion.h"
#include "platform/ui/ApplicationShell.h"
#include "support/ContextDoubles.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::ui::ApplicationShell;

namespace {

// Drives the program's key hook with real key presses and checks where Enter takes effect. SetUp
// shows a window with two line edits and a menu, installs TInitApp::OnMsgTabTranslate as the hook
// and leaves the caret in the first edit. Each test then presses keys and looks at the focus, at
// the menu captions gathered in triggered, or at what a dialog or table received. The hook and
// Inicializacion are global, so TearDown resets both before the fixture's members go.
class EnterAsTabDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = std::make_unique<testsupport::TestContext>(QStringLiteral("dbEnterAsTab"));
        Inicializacion = context.get();
        ApplicationShell::Install();
        ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);

        window.setWindowTitle(QStringLiteral("Campos"));
        auto *central = new QWidget(&window);
        auto *layout = new QVBoxLayout(central);
        // Filled in this order because Qt's default tab order follows creation: Enter in first has
        // to land on second.
        for (QLineEdit **e : {&first, &second}) {
            *e = new QLineEdit(central);
            layout->addWidget(*e);
        }
        window.setCentralWidget(central);
        QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Archivo"));
        for (const char *caption : {"&Abrir", "&Guardar"}) {
            QAction *a = menu->addAction(QString::fromUtf8(caption));
            // The recorded text keeps its ampersand, so tests compare with "&Guardar", not
            // "Guardar".
            QObject::connect(a, &QAction::triggered, [this, a] { triggered << a->text(); });
        }
        window.resize(360, 160);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        desktop::click(first);
    }
    void TearDown() override
    {
        ApplicationShell::SetKeyHook({});
        Inicializacion = nullptr;
    }

    // Declared before window, so it is destroyed after it: the widgets go while the context still
    // exists.
    std::unique_ptr<testsupport::TestContext> context;
    QMainWindow window;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QStringList triggered;
};

TEST_F(EnterAsTabDesktop, EnterRunsTheHighlightedItemOfAnOpenMenu)
{
    ASSERT_EQ(desktop::focused(), first);
    desktop::press(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(desktop::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }));
    // Opened by its mnemonic, the menu starts on its first item, so one Down goes from &Abrir to
    // &Guardar.
    desktop::press(Qt::Key_Down);
    desktop::press(Qt::Key_Return);

    EXPECT_EQ(triggered, QStringList{QStringLiteral("&Guardar")});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Had Enter also been turned into Tab, the focus would now be on second.
    EXPECT_EQ(desktop::focused(), first);

    // A pop-up menu of the field's own runs its item as well.
    QMenu popup;
    popup.addAction(QStringLiteral("Copiar"), [this] { triggered << QStringLiteral("Copiar"); });
    QShortcut shortcut(QKeySequence(Qt::Key_F5), first);
    // popup() returns at once, unlike exec(), so the test itself goes on to send the keys.
    QObject::connect(&shortcut, &QShortcut::activated, [&] { popup.popup(first->mapToGlobal(QPoint(0, 0))); });
    desktop::press(Qt::Key_F5);
    ASSERT_TRUE(desktop::waitUntil([&] { return popup.isVisible(); }));
    // Opened this way the menu has no item highlighted yet; Down picks its only one.
    desktop::press(Qt::Key_Down);
    desktop::press(Qt::Key_Return);
    EXPECT_EQ(triggered.last(), QStringLiteral("Copiar"));
    EXPECT_EQ(desktop::focused(), first);

    // Back in the window, Enter moves on again.
    desktop::press(Qt::Key_Return);
    EXPECT_EQ(desktop::focused(), second);
}

TEST_F(EnterAsTabDesktop, EnterInTheSaveDialogSavesTheTypedName)
{
    testsupport::TempDir dir;
    TSaveDialogMv dialog;
    dialog.Filter = QStringLiteral("Archivos de texto (*.txt)|*.txt");
    dialog.DefaultExt = QStringLiteral("txt");
    dialog.InitialDir = dir.path();
    bool accepted = false;
    QShortcut shortcut(QKeySequence(Qt::Key_F5), &window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { accepted = dialog.Execute(&window); });

    // Set up before F5, because Execute returns its result only once the dialog has closed: the
    // keys must already be waiting for it.
    desktop::ModalAnswer answer({{desktop::Key(Qt::Key_L), desktop::Key(Qt::Key_O), desktop::Key(Qt::Key_G),
                                  desktop::Key(Qt::Key_Return)}});
    desktop::press(Qt::Key_F5);

    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(answer.unexpected(), 0);
    EXPECT_TRUE(accepted);
    // Only "log" was typed; the extension comes from the dialog's settings.
    EXPECT_EQ(QFileInfo(dialog.FileName).fileName(), QStringLiteral("log.txt"));
}

TEST_F(EnterAsTabDesktop, EnterInTheDataAwareGridsCellEditorMovesToTheNextCell)
{
    TCustomMemDataMv table;
    table.AddField(QStringLiteral("NOMBRE"), platform::db::ftString, 20);
    table.AddField(QStringLiteral("DESTINO"), platform::db::ftString, 20);
    // The third column gives Enter somewhere to go after DESTINO.
    table.AddField(QStringLiteral("CIUDAD"), platform::db::ftString, 20);
    table.Open();
    table.Append();
    table.FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("Art 1"));
    table.Post();
    auto *grid = new TDBGridMv;
    window.centralWidget()->layout()->addWidget(grid);
    grid->SetDataSet(&table);
    grid->ColumnByField(QStringLiteral("DESTINO"))->PickList = {QStringLiteral("Cliente"),
                                                                QStringLiteral("Transportista")};
    window.resize(420, 320);
    // The row needs its layout done and room in the viewport, or the click computed from
    // visualRect could miss the cell.
    ASSERT_TRUE(desktop::waitUntil([&] { return grid->isVisible() && grid->viewport()->height() > 60; }));
    desktop::click(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_EQ(grid->currentIndex().column(), 0);
    ASSERT_EQ(desktop::focused(), grid);

    // Typed into a cell, Enter keeps the text and goes to the next cell.
    desktop::type(QStringLiteral("Clavos"));
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    desktop::press(Qt::Key_Return);
    EXPECT_EQ(table.FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Clavos"));
    EXPECT_EQ(grid->currentIndex().column(), 1);

    // On an open list, Enter takes the highlighted item and goes on too.
    desktop::press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->ListVisible());
    // DESTINO is still empty, so the list opens with no item chosen: the first Down reaches
    // Cliente, the second Transportista.
    desktop::press(Qt::Key_Down);
    desktop::press(Qt::Key_Down);
    desktop::press(Qt::Key_Return);
    EXPECT_EQ(table.FieldByName(u"DESTINO")->AsString(), QStringLiteral("Transportista"));
    EXPECT_EQ(grid->currentIndex().column(), 2);
    // The layout made the grid a child of the fixture's window, which outlives this test's table;
    // deleting it here keeps it from outliving its dataset.
    delete grid;
}

} // namespace

TEST_F(EnterAsTabDesktop, EnterInTheDestinationDialogChoosesTheHighlightedDestination)
{
    testsupport::TempDir dir;
    QList<TDestinoExportacion> elegidos;
    // The destination component's part: the choice closes the dialog.
    TFrmDestinosExportacion *abierto = nullptr;
    // The callback needs the dialog it is being passed to, so it goes through abierto, which is
    // set right after construction and before exec() can lead to a choice.
    TFrmDestinosExportacion dialogo(&window, [&](TDestinoExportacion d) {
        elegidos << d;
        abierto->done(QDialog::Accepted);
    });
    abierto = &dialogo;
    dialogo.SetWrkDir(dir.path());
    dialogo.SetUserName(QStringLiteral("ANA"));
    dialogo.SetProcessFormName(QStringLiteral("Prueba"));
    for (TDestinoExportacion d : {deFileTxt, deMsExcel, deFileXml})
        dialogo.AddDestino(d);

    // The pointer away from the lines: a line under it would be the one hovered.
    QCursor::setPos(window.screen()->geometry().topLeft());
    // Prepared ahead of exec(), which blocks until done() is called; Down moves from deFileTxt to
    // deMsExcel and Enter chooses it.
    desktop::ModalAnswer answer({{desktop::Key(Qt::Key_Down), desktop::Key(Qt::Key_Return)}});
    const int resultado = dialogo.exec();

    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(answer.unexpected(), 0);
    EXPECT_EQ(resultado, int(QDialog::Accepted));
    // Comparing the whole list also proves that one Enter made exactly one choice.
    EXPECT_EQ(elegidos, QList<TDestinoExportacion>{deMsExcel});
}
