// The sending's questions on a real desktop with the program's real message
// box: a document that already has its COT, typed by hand, is asked about
// with No as the default, so the Enter that loads documents never sends the
// same goods twice; the clerk's explicit Yes loads it.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"

#include "app/UInitApplication.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"

#include <QTabWidget>

namespace {

class SendingDesktop : public MainWindowDesktopFixture
{
protected:
    int Filas() const
    {
        return dm->cmdSeleccionComprobantes->Active() ? dm->cmdSeleccionComprobantes->RecordCount() : 0;
    }
};

TEST_F(SendingDesktop, ADocumentWithItsCotIsAskedAboutAndEnterSaysNo)
{
    Ejecutar(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT, COT) VALUES (7, '000003', 104857361, '')"));
    Ejecutar(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 7 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
    const QString pregunta =
        QStringLiteral("El comprobante FAC A000100000101 ya fue informado en el archivo de Rentas Nro. 104857361. ¿Desea enviarlo nuevamente?");
    Abrir();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    desktop::click(window->DBLookupTipoComp);
    ASSERT_EQ(desktop::focused(), window->DBLookupTipoComp);
    desktop::type(QStringLiteral("FAC"));
    desktop::press(Qt::Key_Return);
    ASSERT_EQ(desktop::focused(), window->txtNroComp);
    desktop::type(QStringLiteral("A000100000101"));

    {
        // Enter, as the clerk goes on typing: the default answer is No.
        desktop::ModalAnswer answer{desktop::Key(Qt::Key_Return)};
        desktop::press(Qt::Key_Return);
        EXPECT_EQ(answer.texts(), QStringList{pregunta});
        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Filas(), 0);
    ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
    EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtNroComp; }));

    {
        // The other button, chosen on purpose.
        desktop::ModalAnswer answer({{desktop::Key(Qt::Key_Left), desktop::Key(Qt::Key_Space)}});
        desktop::press(Qt::Key_Return);
        EXPECT_EQ(answer.texts(), QStringList{pregunta});
        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Filas(), 1);
}

} // namespace
