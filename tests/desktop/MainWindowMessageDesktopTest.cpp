// A message raised while the clerk types documents into the main window, on a
// real desktop with the program's real message box: the typing goes on in the
// field it came from, and Enter still moves from field to field.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"

#include "app/UInitApplication.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"

#include <QTabWidget>

namespace {

using MainWindowMessageDesktop = MainWindowDesktopFixture;

TEST_F(MainWindowMessageDesktop, AfterAMessageFromTheDocumentNumberEnterStillMovesOn)
{
    Abrir();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    desktop::click(window->DBLookupTipoComp);
    ASSERT_EQ(desktop::focused(), window->DBLookupTipoComp);
    desktop::type(QStringLiteral("FAC"));
    desktop::press(Qt::Key_Return);
    ASSERT_EQ(desktop::focused(), window->txtNroComp);

    {
        desktop::ModalAnswer answer{desktop::Key(Qt::Key_Return)};
        desktop::type(QStringLiteral("A000199999999"));
        desktop::press(Qt::Key_Return);
        EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("Comprobante con datos inválidos o inexistente")});
        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
    }

    // Back where the clerk was.
    ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
    EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtNroComp; }));
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);

    // Enter moves on from another field, without a click into the number first.
    desktop::press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(desktop::focused(), window->DBLookupTipoComp);
    desktop::press(Qt::Key_Return);
    EXPECT_EQ(desktop::focused(), window->txtNroComp);
}

} // namespace
