// The exit checks of the edits on a real desktop: a refused value raises its
// message once, through the program's real message box, and the focus comes
// back to the edit with the text as typed; a message box, a menu or another
// window taking the focus never runs the check.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/InputFixture.h"

#include "app/UInitApplication.h"
#include "controls/UCWDbedit.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"
#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using platform::ui::ApplicationShell;

namespace {

// The program's own handler: the message goes to the real message box.
struct RealHandler
{
    // The handler is set through a static call and so outlives any one test. Tying it to this
    // object's lifetime takes it away again at the end of the test, even when a failed ASSERT
    // returns early.
    RealHandler() { ApplicationShell::SetExceptionHandler(&TInitApp::AppException); }
    ~RealHandler() { ApplicationShell::SetExceptionHandler({}); }
};

// The edits keep working against db.tripSource by address, so the TripDb has to outlive the
// window; each test declares it first for that reason. The child widgets belong to the window
// through their Qt parent and are not deleted by hand.
struct CheckedWindow : QWidget
{
    explicit CheckedWindow(inputfixture::TripDb &db)
    {
        setWindowTitle(QStringLiteral("Salida"));
        auto *layout = new QVBoxLayout(this);
        date = new TDateMv(this);
        date->setObjectName(QStringLiteral("txtFechaSalida"));
        num = new TNumEditMv(this);
        num->setObjectName(QStringLiteral("edImporteMinimo"));
        // The starting value 20 lies above the minimum of 10, so the edit raises nothing until a
        // test types something lower, such as 5.
        num->SetMinValue(10);
        num->SetCheckMinRange(true);
        num->SetValue(20);
        dbEdit = new TDBEditMv(this);
        dbEdit->setObjectName(QStringLiteral("txtCant"));
        dbEdit->SetDataSource(&db.tripSource);
        dbEdit->SetDataField(QStringLiteral("CANT"));
        // With bounds 0 to 10, typing 11 is one past the top, and the expected message quotes both
        // bounds.
        dbEdit->SetMinValue(0);
        dbEdit->SetMaxValue(10);
        next = new QLineEdit(this);
        next->setObjectName(QStringLiteral("txtSiguiente"));
        button = new QPushButton(QStringLiteral("Aceptar"), this);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        // This is also the order of creation, which Qt takes as the tab order: Tab from the date
        // goes to the number, and from there to the data-aware edit.
        for (QWidget *w : std::initializer_list<QWidget *>{date, num, dbEdit, next, button})
            layout->addWidget(w);
        auto *bar = new QMenuBar(this);
        // The ampersand before the L is what makes Alt+L open this menu.
        menu = bar->addMenu(QStringLiteral("&Listar"));
        menu->addAction(QStringLiteral("Comprobantes &aceptados"));
        layout->setMenuBar(bar);
        resize(360, 200);
    }
    TDateMv *date;
    TNumEditMv *num;
    TDBEditMv *dbEdit;
    QLineEdit *next;
    QPushButton *button;
    QMenu *menu;
    // Counts completed clicks, so a test can tell a button that acted from one that was only
    // pressed.
    int clicks = 0;
};

} // namespace

TEST(ControlsExitCheck, ARefusedValueIsToldOnceAndTheFocusComesBackWithTheTextAsTyped)
{
    const struct
    {
        const char *name;
        QString typed;
        QString message;
    } cases[] = {
        {"impossible day", QStringLiteral("31022024"), QStringLiteral("La fecha 31/02/2024 ingresada es inválida. Use la forma dd/mm/aaaa.")},
        {"month 13", QStringLiteral("15132026"), QStringLiteral("La fecha 15/13/2026 ingresada es inválida. Use la forma dd/mm/aaaa.")},
        {"number below its minimum", QStringLiteral("5"),
         QStringLiteral("5 es un número invalido. El valor mínimo permitido es 10.")},
        {"data-aware out of its bounds", QStringLiteral("11"),
         QStringLiteral("11 es un número inválido. El rango permitido es 0 a 10.")},
    };
    // Data and handler serve all the rows, while each row builds its own window, so text refused
    // in one row is not there in the next.
    inputfixture::TripDb db;
    RealHandler handler;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CheckedWindow window(db);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        // The length of the typed text picks the edit: eight digits go to the date, two (11) to
        // the data-aware edit, one (5) to the number. A new row has to keep to these lengths or
        // this choice must change.
        QWidget *edit = c.typed.size() > 2 ? static_cast<QWidget *>(window.date)
                        : c.typed.size() == 2 ? static_cast<QWidget *>(window.dbEdit)
                                              : static_cast<QWidget *>(window.num);
        desktop::click(edit);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == edit; }));
        // Selecting everything first makes the typed digits replace what the edit holds instead of
        // being added to it.
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        desktop::type(c.typed);
        // Read back from the edit rather than taken from the table, because the edit may reshape
        // what is typed: 31022024 shows as 31/02/2024.
        const QString typedText = static_cast<QLineEdit *>(edit)->text();

        // The answer has to be in place before the Tab, since a modal box runs its own event loop
        // and the key press may not return until the box is closed.
        desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));
        desktop::press(Qt::Key_Tab);
        // Waiting for one answer or more, not exactly one, leaves a repeated message to the count
        // below. The window must be active again too, or the focus check would look too early.
        ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() >= 1 && window.isActiveWindow(); }));
        desktop::sync();

        EXPECT_EQ(answer.answered(), 1);
        EXPECT_EQ(answer.unexpected(), 0);
        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(answer.texts(), QStringList{c.message});
        EXPECT_EQ(desktop::focused(), edit);
        EXPECT_EQ(static_cast<QLineEdit *>(edit)->text(), typedText);
    }
}

TEST(ControlsExitCheck, AClickThatWouldLeaveAWrongDateIsDroppedAndTheButtonDoesNotAct)
{
    inputfixture::TripDb db;
    RealHandler handler;
    CheckedWindow window(db);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.date);
    desktop::press(Qt::Key_A, Qt::ControlModifier);
    desktop::type(QStringLiteral("31022024"));

    desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));
    desktop::click(window.button);
    ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() >= 1 && window.isActiveWindow(); }));
    desktop::sync();

    EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("La fecha 31/02/2024 ingresada es inválida. Use la forma dd/mm/aaaa.")});
    // Neither a click nor a button left half pressed may remain: the message box comes up in the
    // middle of the mouse action.
    EXPECT_EQ(window.clicks, 0);
    EXPECT_FALSE(window.button->isDown());
    EXPECT_EQ(desktop::focused(), window.date);
    EXPECT_EQ(window.date->text(), QStringLiteral("31/02/2024"));

    // Put right, the date lets the clerk go on, and the button acts.
    desktop::press(Qt::Key_A, Qt::ControlModifier);
    // The focus is already back in the date, so no click is needed before typing. 2024 is a leap
    // year, so 28 February is a valid day.
    desktop::type(QStringLiteral("28022024"));
    desktop::click(window.button);
    // The count runs over the whole test, so still being 1 means the second click raised no new
    // message.
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(window.clicks, 1);
    EXPECT_EQ(window.date->DateTime().toDate(), QDate(2024, 2, 28));
}

TEST(ControlsExitCheck, AMenuOrAnotherWindowTakingTheFocusIsNoExit)
{
    inputfixture::TripDb db;
    RealHandler handler;
    CheckedWindow window(db);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.date);
    desktop::press(Qt::Key_A, Qt::ControlModifier);
    desktop::type(QStringLiteral("31022024"));
    // No answer is queued, so the sum of answered and unexpected boxes staying at zero shows that
    // no message came up. It watches until the end of the test.
    desktop::ModalAnswer none(QList<desktop::ModalAnswer::Answer>{});

    // The edit's own context menu comes and goes.
    desktop::click(window.date, QPoint(-1, -1), Qt::RightButton);
    ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    desktop::press(Qt::Key_Escape);
    ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    // The menu bar's menu opens by its Alt+letter as by a click on its title.
    QMenuBar *bar = window.findChild<QMenuBar *>();
    const struct
    {
        const char *name;
        std::function<void()> open;
    } menus[] = {
        {"Alt+L", [] { desktop::press(Qt::Key_L, Qt::AltModifier); }},
        {"a click on the title",
         [&] { desktop::click(bar, bar->actionGeometry(window.menu->menuAction()).center()); }},
    };
    for (const auto &m : menus) {
        SCOPED_TRACE(m.name);
        m.open();
        EXPECT_TRUE(desktop::waitUntil([&] { return QApplication::activePopupWidget() == window.menu; }));
        EXPECT_EQ(none.answered() + none.unexpected(), 0) << none.texts().join(u'|').toStdString();
        EXPECT_EQ(window.date->text(), QStringLiteral("31/02/2024"));
        // Esc closes the menu, a second one takes the keyboard off the bar.
        desktop::press(Qt::Key_Escape);
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        // The second Esc is sent only if the focus is not yet back, so that the date edit itself
        // does not receive it.
        if (desktop::focused() != window.date)
            desktop::press(Qt::Key_Escape);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.date; }));
    }

    // Another window of the program is worked in, then the clerk comes back.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Otra"));
    auto *otherEdit = new QLineEdit(&other);
    other.resize(200, 60);
    ASSERT_TRUE(desktop::showAndActivate(&other));
    // The click puts the focus in the other window's edit, so the date really loses it to another
    // window before the first one is activated again.
    desktop::click(otherEdit);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::sync();

    EXPECT_EQ(none.answered() + none.unexpected(), 0);
    // Nothing was clicked after coming back: the window itself has to give the focus to the edit
    // that had it.
    EXPECT_EQ(desktop::focused(), window.date);
    EXPECT_EQ(window.date->text(), QStringLiteral("31/02/2024"));
}

// A wrong date stops every road out of its dialog, told by the message box or,
// when the window handles it, by OnError alone: the dialog is not accepted and
// the date keeps the focus with the text as typed.
TEST(ControlsExitCheck, AWrongDateStopsEveryRoadOutAlsoThroughOnError)
{
    enum Road { ByTab, ByClick, ByMnemonic, ByEnter };
    const struct
    {
        const char *name;
        Road road;
    } roads[] = {
        {"Tab", ByTab}, {"click on the button", ByClick}, {"Alt+A", ByMnemonic}, {"Enter on the default button", ByEnter}};
    RealHandler handler;
    // Two ways of telling the error times four roads make eight runs, each with a new dialog and
    // its own counters.
    for (bool onError : {false, true}) {
        for (const auto &r : roads) {
            SCOPED_TRACE(std::string(onError ? "OnError, " : "no OnError, ") + r.name);
            QDialog dialog;
            dialog.setWindowTitle(QStringLiteral("Salida"));
            auto *layout = new QVBoxLayout(&dialog);
            auto *date = new TDateMv(&dialog);
            // A valid date is stored first so that the last check can tell text from value: after
            // the refusal the edit shows 31/02/2024 while DateTime still gives 14/02/2024.
            date->SetDateTime(platform::db::DbValue::fromDate(QDate(2024, 2, 14)));
            auto *next = new QLineEdit(&dialog);
            auto *ok = new QPushButton(QStringLiteral("&Aceptar"), &dialog);
            // Being the default button is what lets Enter in the date reach it; the ampersand in
            // its text gives the Alt+A road.
            ok->setDefault(true);
            QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
            for (QWidget *w : std::initializer_list<QWidget *>{date, next, ok})
                layout->addWidget(w);
            int errors = 0;
            // The callback only counts and shows nothing, so in these runs the message box must
            // stay away and the answer prepared below must go unused.
            if (onError)
                date->OnError = [&](TDateMv *, int, const QStringList &) { ++errors; };
            dialog.resize(320, 160);
            ASSERT_TRUE(desktop::showAndActivate(&dialog));
            desktop::click(date);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == date; }));
            desktop::press(Qt::Key_A, Qt::ControlModifier);
            desktop::type(QStringLiteral("31022024"));

            desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));
            switch (r.road) {
            case ByTab: desktop::press(Qt::Key_Tab); break;
            case ByClick: desktop::click(ok); break;
            case ByMnemonic: desktop::press(Qt::Key_A, Qt::AltModifier); break;
            case ByEnter: desktop::press(Qt::Key_Return); break;
            }
            if (onError) {
                ASSERT_TRUE(desktop::waitUntil([&] { return errors >= 1; }));
                // A second call or a stray message box gives no event to wait for when it does not
                // happen, so a fixed pause leaves it time to show up before the counts are read.
                QTest::qWait(300);
            } else {
                ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() >= 1 && dialog.isActiveWindow(); }));
            }
            desktop::sync();
            EXPECT_EQ(errors, onError ? 1 : 0);
            EXPECT_EQ(answer.answered(), onError ? 0 : 1);
            EXPECT_TRUE(dialog.isVisible());
            // A dialog that has not finished also reports Rejected, so this only rules out
            // acceptance; the visibility check above shows that it is still open.
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(desktop::focused(), date);
            EXPECT_EQ(date->text(), QStringLiteral("31/02/2024"));
            EXPECT_EQ(date->DateTime().toDate(), QDate(2024, 2, 14));
            // Closed only after the checks, since rejecting hides the dialog.
            dialog.reject();
        }
    }
}
