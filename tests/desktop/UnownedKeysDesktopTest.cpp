// Keys and clicks the main window does not own, on a real desktop: an
// Alt+letter no button or menu takes types nothing into any field (with a
// lookup's list open or closed, in a grid cell), while an AltGr character
// still types; and a click on a field while a menu is open, or while the
// menu bar holds the keyboard, gives that field the focus and the typing.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTableView>

#include <functional>

namespace {

class UnownedKeysDesktop : public MainWindowDesktopFixture
{
protected:
    void CargarDocumento()
    {
        TeclearUnaFactura();
        if (HasFatalFailure())
            return;
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
    }

    // Types Alt+O (the menu letter of "O&pciones" is P) and Alt+X.
    static void AltLetrasSinDueno()
    {
        desktop::press(Qt::Key_O, Qt::AltModifier);
        desktop::press(Qt::Key_X, Qt::AltModifier);
    }
};

TEST_F(UnownedKeysDesktop, AnAltLetterNoOneOwnsTypesNothingAndTheSendingReadsWhatWasShown)
{
    Abrir();
    window->txtPlanta->setText(QStringLiteral("1"));
    window->txtPuerta->setText(QStringLiteral("2"));
    TDBLookupComboBoxMv *transporte = window->DBLookupTransporte;
    struct Caso
    {
        const char *name;
        QLineEdit *campo;
        std::function<void()> antes;         // after the click, before the keys
        std::function<QString()> enviado;    // what the sending reads
        QString mostrado;                    // what the field shows after the keys and Tab; empty: as before
    };
    const Caso casos[] = {
        {"plain edit", window->txtRazonSocial, [] { desktop::press(Qt::Key_End); },
         [&] { return dm->Razon_Social(); }, {}},
        {"masked edit", window->txtHoraSalida, [] { desktop::press(Qt::Key_Home); },
         [&] { return dm->Hora_Salida(); }, {}},
        {"lookup, list closed", transporte,
         [] {
             desktop::type(QStringLiteral("Tra"));
             desktop::press(Qt::Key_Down, Qt::AltModifier);
         },
         [&] { return dm->Transporte; }, {}},
        // The open list takes its row first, as Tab would.
        {"lookup, list open", transporte,
         [&] {
             transporte->SetKeyValue(platform::db::DbValue::null());
             desktop::type(QStringLiteral("Tra"));
             ASSERT_TRUE(desktop::waitUntil([&] { return transporte->ListVisible(); }));
         },
         [&] { return dm->Transporte; }, QStringLiteral("Transportes del Sur S.A.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.name);
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
        desktop::click(c.campo);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == c.campo; }));
        c.antes();
        const QString antes = c.campo->text();

        AltLetrasSinDueno();
        desktop::press(Qt::Key_Tab);

        const QString mostrado = c.campo->text();
        EXPECT_EQ(mostrado, c.mostrado.isEmpty() ? antes : c.mostrado);
        window->PasarDatosAlDataModule();
        if (c.campo == transporte) {
            EXPECT_EQ(c.enviado(), QStringLiteral("T01"));
        } else {
            EXPECT_EQ(c.enviado(), mostrado.trimmed());
        }
    }

    // A cell's editor in the selection grid.
    CargarDocumento();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    int columna = -1;
    for (int c = 0; c < window->ModeloSeleccion->columnCount(); ++c)
        if (window->ModeloSeleccion->FieldAt(c)->FieldName() == QLatin1String("Dom_Trans"))
            columna = c;
    ASSERT_GE(columna, 0);
    const QModelIndex celda = window->ModeloSeleccion->index(0, columna);
    window->cxGridDBTableView2->scrollTo(celda);
    desktop::click(window->cxGridDBTableView2->viewport(), window->cxGridDBTableView2->visualRect(celda).center());
    desktop::type(QStringLiteral("Calle 9"));
    ASSERT_TRUE(desktop::waitUntil([&] { return window->cxGridDBTableView2->indexWidget(celda) != nullptr; }));
    AltLetrasSinDueno();
    desktop::press(Qt::Key_Tab);
    dm->cmdSeleccionComprobantes->First();
    EXPECT_EQ(dm->cmdSeleccionComprobantes->FieldByName(u"Dom_Trans")->AsString().trimmed(), QStringLiteral("Calle 9"));
}

// On a Latin-American keyboard AltGr+Q is "@": a character, typed as such.
TEST_F(UnownedKeysDesktop, AnAltGrCharacterStillTypes)
{
    const QString display = desktop::displayName();
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), display, QStringLiteral("latam")}), 0);
    struct Restaurar
    {
        QString display;
        ~Restaurar() { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), display, QStringLiteral("us")}); }
    } restaurar{display};
    desktop::sync();
    Abrir();
    desktop::click(window->txtRazonSocial);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtRazonSocial; }));
    window->txtRazonSocial->clear();

    desktop::type(QStringLiteral("ventas"));
    desktop::press(Qt::Key_Q, Qt::GroupSwitchModifier);
    desktop::type(QStringLiteral("demo"));

    EXPECT_EQ(window->txtRazonSocial->text(), QStringLiteral("ventas@demo"));
}

// A click on another field while a menu is open, or while the menu bar keeps
// the keyboard after Esc, closes the menu and moves the focus there: what is
// typed next lands in the clicked field, and the field left keeps its text.
TEST_F(UnownedKeysDesktop, AClickWithAMenuOpenGivesTheClickedFieldTheTyping)
{
    Abrir();
    const auto menuAbierto = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; };
    const struct
    {
        const char *name;
        std::function<void()> menu;
    } casos[] = {
        {"menu opened by its Alt+letter", [&] {
             desktop::press(Qt::Key_P, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil(menuAbierto));
         }},
        {"menu bar highlighted after Esc", [&] {
             desktop::press(Qt::Key_P, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil(menuAbierto));
             desktop::press(Qt::Key_Escape);
             ASSERT_TRUE(desktop::waitUntil([&] { return !menuAbierto(); }));
         }},
        {"menu reopened by Enter", [&] {
             desktop::press(Qt::Key_P, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil(menuAbierto));
             desktop::press(Qt::Key_Escape);
             ASSERT_TRUE(desktop::waitUntil([&] { return !menuAbierto(); }));
             desktop::press(Qt::Key_Return);
             ASSERT_TRUE(desktop::waitUntil(menuAbierto));
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.name);
        window->txtAcoplado->setText(QStringLiteral("ACO1"));
        window->txtRecorridoLocalidad->clear();
        desktop::click(window->txtAcoplado);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtAcoplado; }));
        desktop::press(Qt::Key_End);
        c.menu();

        desktop::click(window->txtRecorridoLocalidad);
        desktop::type(QStringLiteral("QE"));

        EXPECT_FALSE(menuAbierto());
        EXPECT_EQ(desktop::focused(), window->txtRecorridoLocalidad);
        EXPECT_EQ(window->txtRecorridoLocalidad->text(), QStringLiteral("QE"));
        EXPECT_EQ(window->txtAcoplado->text(), QStringLiteral("ACO1"));
        desktop::click(window->txtRazonSocial);
    }
}

} // namespace
