// The main window's keys on a real desktop under Enter as Tab: Enter walks
// the "Datos" page from field to field, through the destination choice
// without changing it, and Ctrl+Tab goes from page to page.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"

#include "app/UInitApplication.h"
#include "controls/UCWMaskEdit.h"

#include <QRadioButton>
#include <QTabWidget>

namespace {

class MainWindowKeysDesktop : public MainWindowDesktopFixture
{
protected:
    static QString Nombre(QWidget *w) { return w ? w->objectName() : QStringLiteral("nothing"); }
};

// A radio button is a field Enter moves on from, not a push button that keeps
// its Enter.
TEST_F(MainWindowKeysDesktop, EnterMovesOnThroughTheDestinationChoiceWithoutChangingIt)
{
    Abrir();
    for (bool transportista : {false, true}) {
        SCOPED_TRACE(transportista ? "carrier's address chosen" : "client's address chosen");
        QRadioButton *elegido = transportista ? window->cxRadioButton4 : window->cxRadioButton5;
        desktop::click(elegido);
        ASSERT_TRUE(desktop::waitUntil([&] { return elegido->isChecked(); }));
        desktop::click(window->txtRecorridoCalle);
        ASSERT_EQ(desktop::focused(), window->txtRecorridoCalle);

        QStringList recorrido;
        for (int i = 0; i < 4 && desktop::focused() != window->txtPatente; ++i) {
            desktop::press(Qt::Key_Return);
            recorrido << Nombre(desktop::focused());
        }
        EXPECT_EQ(desktop::focused(), window->txtPatente) << recorrido.join(QStringLiteral(" > ")).toStdString();
        EXPECT_TRUE(elegido->isChecked());
    }
}

TEST_F(MainWindowKeysDesktop, CtrlTabGoesFromPageToPage)
{
    Abrir();
    ASSERT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet1);
    desktop::press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);
    desktop::press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet1);
}

} // namespace
