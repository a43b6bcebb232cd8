// A clerk who types ahead: every key of "Tra", Enter, "31/02/2024", Tab
// reaches the X server before the program handled the first, as from a fast
// typist. Each key must still land in the field the keys before it lead to.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"

#include "app/UInitApplication.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWPeriod.h"
#include "cot/ufrmSeleccionComprobante.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <functional>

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

// Counts the modal windows shown while it lives.
class ModalsShown : public QObject
{
public:
    ModalsShown() { qApp->installEventFilter(this); }
    ~ModalsShown() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal())
                ++count;
        }
        return false;
    }
};

// The key that opens a box or a dialog, its answer and the keys after it,
// all reaching the X server before the box is up: the answer answers it and
// the rest land where the window puts the focus.
TEST_F(TypeAheadDesktop, KeysTypedWhileABoxOpensReachItInOrder)
{
    Abrir();
    const desktop::Key esc(Qt::Key_Escape);
    const struct
    {
        const char *name;
        std::function<QLineEdit *()> field;
        std::function<void()> burst;
        QString text;                        // the field's text after it
        std::function<QWidget *()> focusAfter; // where the focus is then
    } cases[] = {
        {"a refused date, answered by Enter and typed again",
         [&] { return static_cast<QLineEdit *>(window->txtFechaSalida); },
         [] { desktop::typeAhead(QStringLiteral("31/2/2026\t\n15/12/2026\t")); }, QStringLiteral("15/12/2026"),
         [&] { return static_cast<QWidget *>(window->txtHoraSalida); }},
        {"F6, its dialog left by Esc, typing on",
         [&] { return window->txtRecorridoRuta; },
         [&] {
             desktop::pressAhead({desktop::Key(Qt::Key_9), desktop::Key(Qt::Key_F6), esc,
                                  desktop::Key(Qt::Key_Z, Qt::ShiftModifier)});
         },
         QStringLiteral("Ruta9Z"), [&] { return static_cast<QWidget *>(window->txtRecorridoRuta); }},
    };
    for (const auto &c : cases) {
        for (int round = 1; round <= 5; ++round) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(QString::fromLatin1(c.name)).arg(round).toStdString());
            QLineEdit *field = c.field();
            if (field == window->txtRecorridoRuta)
                field->setText(QStringLiteral("Ruta"));
            desktop::click(field);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
            desktop::press(Qt::Key_End);
            if (field == window->txtFechaSalida)
                desktop::press(Qt::Key_Home, Qt::ShiftModifier);
            ModalsShown shown;

            c.burst();

            const bool landed = desktop::waitUntil([&] {
                return field->text() == c.text && desktop::focused() == c.focusAfter()
                       && QApplication::activeModalWidget() == nullptr;
            });
            EXPECT_TRUE(landed) << field->text().toStdString();
            EXPECT_EQ(shown.count, 1);
            // A box left up by a failure goes, so that the next round starts clean.
            for (int i = 0; i < 3 && QApplication::activeModalWidget(); ++i) {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->done(QDialog::Rejected);
                desktop::sync();
            }
            if (!landed)
                break;
        }
    }
}

// A long burst of typing, then Alt pressed and let go alone and one key, all
// reaching the X server before the program handled the first: the lone Alt
// gives the menu bar the keyboard as it does when typed slowly, so a letter
// opens its menu and Esc leaves the bar, neither touching the text typed.
TEST_F(TypeAheadDesktop, ALoneAltTypedBehindABurstGivesTheMenuBarTheKeyboard)
{
    Abrir();
    TfrmSeleccionComprobante dialogo(window.get(), dm.get());
    const QString typed = QStringLiteral("vwme2uwbatta2eb9lsszn9");
    const struct
    {
        const char *name;
        std::function<QWidget *()> in;
        std::function<QLineEdit *()> field;
        Qt::Key last;                   // the key after the lone Alt
        std::function<QMenu *()> menu; // the menu it opens (none: Esc)
    } cases[] = {
        {"main window, a menu's letter", [&] { return static_cast<QWidget *>(window.get()); },
         [&] { return window->txtDomicilio; }, Qt::Key_L, [&] { return window->mnuListar; }},
        {"main window, Esc", [&] { return static_cast<QWidget *>(window.get()); },
         [&] { return window->txtDomicilio; }, Qt::Key_Escape, [] { return nullptr; }},
        {"selection dialog, a menu's letter", [&] { return static_cast<QWidget *>(&dialogo); },
         [&] { return dialogo.txtLocalidad; }, Qt::Key_P,
         [&] { return dialogo.findChild<QMenu *>(QStringLiteral("mnuOpciones")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *in = c.in();
        if (in == &dialogo) {
            ASSERT_TRUE(desktop::showAndActivate(&dialogo));
        }
        ASSERT_TRUE(desktop::waitForInputFocus(in));
        QLineEdit *field = c.field();
        desktop::click(field);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        QList<desktop::KeyMove> moves;
        for (const QChar ch : typed) {
            const auto key = Qt::Key(ch.toUpper().unicode());
            moves += {{key, true}, {key, false}};
        }
        moves += {{Qt::Key_Alt, true}, {Qt::Key_Alt, false}, {c.last, true}, {c.last, false}};

        desktop::moveKeysAhead(moves);

        QMenu *menu = c.menu();
        if (menu) {
            EXPECT_TRUE(desktop::waitUntil([&] { return QApplication::activePopupWidget() == menu; }))
                << field->text().toStdString();
        } else {
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        EXPECT_EQ(field->text(), typed);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
}

} // namespace
