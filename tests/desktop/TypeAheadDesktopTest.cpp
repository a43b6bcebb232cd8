// A clerk who types ahead: every key of "Tra", Enter, "31/02/2024", Tab
// reaches the X server before the program handled the first, as from a fast
// typist. Each key must still land in the field the keys before it lead to.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"

#include "app/UInitApplication.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWPeriod.h"

#include <QTabWidget>

namespace {

class TypeAheadDesktop : public MainWindowDesktopErrorsFixture
{
};

TEST_F(TypeAheadDesktop, TheCarrierPickedWithEnterAndTheDateTypedAfterIt)
{
    Abrir();
    desktop::click(window->DBLookupTransporte);
    ASSERT_EQ(desktop::focused(), window->DBLookupTransporte);

    desktop::ModalAnswer answer{desktop::Key(Qt::Key_Return)};
    desktop::typeAhead(QStringLiteral("Tra\n31/02/2024\t"));

    // The date's message comes once the Tab tried to leave the date.
    ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == 1; }))
        << window->DBLookupTransporte->text().toStdString() << " | " << window->txtFechaSalida->text().toStdString();
    EXPECT_EQ(window->DBLookupTransporte->KeyValue().toString(), QStringLiteral("T01"));
    EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("La fecha 31/02/2024 ingresada es inválida. Use la forma dd/mm/aaaa.")});
    EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtFechaSalida; }));
    EXPECT_EQ(window->txtFechaSalida->text(), QStringLiteral("31/02/2024"));
}

TEST_F(TypeAheadDesktop, DocumentsTypedOneAfterTheOther)
{
    Abrir();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    desktop::click(window->DBLookupTipoComp);
    ASSERT_EQ(desktop::focused(), window->DBLookupTipoComp);

    desktop::typeAhead(QStringLiteral("FAC\nA000100000101\nREM\nX000100000020\n"));

    EXPECT_EQ(window->ModeloSeleccion->rowCount(), 2);
    EXPECT_EQ(desktop::focused(), window->DBLookupTipoComp);
}

} // namespace
