// Keys typed right after a message's answer, kept until the window under it
// has the keyboard: however that wait ends, they reach a control in order.
#include "app/KeysAfterAnswer.h"

#include "platform/win/SystemClock.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The clerk's window: one field with the caret, as the window put it while the box was up.
struct Window
{
    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        field = new QLineEdit(&widget);
        field->setObjectName(QStringLiteral("field"));
        layout->addWidget(field);
        widget.show();
        widget.activateWindow();
        field->setFocus();
    }
    QWidget widget;
    QLineEdit *field;
};

// The uptime the catcher measures its patience on, moved by the test.
class FakeUptime
{
public:
    FakeUptime() { platform::win::SystemClock::setUptimeSource([this] { return m_now; }); }
    ~FakeUptime() { platform::win::SystemClock::setUptimeSource({}); }
    void Advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 1000000;
};

} // namespace

// Each road by which the wait for the window ends before the window took
// the keys: the keys kept go, in order, to the control with the caret.
TEST(KeysAfterAnswer, KeptKeysReachTheFieldHoweverTheWaitEnds)
{
    const struct
    {
        const char *name;
        // Ends the wait; the box has its answer and the keys "ab" are kept.
        std::function<void(QPointer<QDialog> &box, FakeUptime &uptime, QLineEdit *field)> ends;
        QString expected;
    } cases[] = {
        // The window never said it has the keyboard back (the code that showed
        // the box is not back from it): the patience runs out.
        {"patience runs out", [](QPointer<QDialog> &, FakeUptime &uptime, QLineEdit *) { uptime.Advance(5001); },
         QStringLiteral("ab")},
        {"the box is deleted", [](QPointer<QDialog> &box, FakeUptime &, QLineEdit *) { delete box.data(); },
         QStringLiteral("ab")},
        // The same box answered again: the keys typed after that answer come after these.
        {"the box is answered again",
         [](QPointer<QDialog> &box, FakeUptime &, QLineEdit *field) {
             KeysAfterAnswerStop(box);
             HandKeysBackAfterAnswer(box, false);
             QTest::keyClicks(field, QStringLiteral("cd"));
             KeysAfterAnswerMayGo(box);
         },
         QStringLiteral("abcd")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUptime uptime;
        Window window;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.widget));
        QPointer<QDialog> box = new QDialog(&window.widget);
        HandKeysBackAfterAnswer(box, false);
        QTest::keyClicks(window.field, QStringLiteral("ab"));
        ASSERT_TRUE(KeysAfterAnswerHeld());
        EXPECT_EQ(window.field->text(), QString());
        c.ends(box, uptime, window.field);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !KeysAfterAnswerHeld(); }));
        EXPECT_EQ(window.field->text(), c.expected);
        delete box.data();
        QTest::qWait(0);
    }
}

// A window with no control that takes the focus has the keyboard all the
// same once active: the keys kept for it reach it as soon as the code that
// showed the box went on, not after a wait.
TEST(KeysAfterAnswer, AWindowWithNoFocusedControlTakesTheKeptKeysAtOnce)
{
    FakeUptime uptime; // stands still
    struct Typed : QWidget
    {
        QString text;
        void keyPressEvent(QKeyEvent *event) override { text += event->text(); }
    } window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QPointer<QDialog> box = new QDialog(&window);
    HandKeysBackAfterAnswer(box, false);
    QTest::keyClicks(&window, QStringLiteral("ab"));
    ASSERT_TRUE(KeysAfterAnswerHeld());
    EXPECT_EQ(window.text, QString());
    KeysAfterAnswerMayGo(box);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !KeysAfterAnswerHeld(); }, 2000));
    EXPECT_EQ(window.text, QStringLiteral("ab"));
    delete box.data();
}

// A kept key opens a window of its own, and the keys kept behind it go to
// that window one by one: a key typed into it meanwhile, typed after them,
// comes after them.
TEST(KeysAfterAnswer, AKeyTypedIntoAWindowAKeptKeyOpenedWaitsBehindTheKeptOnes)
{
    FakeUptime uptime; // stands still
    Window window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.widget));
    QString typed;
    struct Opener : QObject
    {
        std::function<void()> open;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F2)
                return false;
            open();
            return true;
        }
    } opener;
    opener.open = [&] {
        QDialog dialog(&window.widget);
        auto *field = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(field);
        // Typed as soon as the window is up, while the kept keys still wait for it.
        QTimer::singleShot(0, &dialog, [field] { QTest::keyClicks(field, QStringLiteral("c")); });
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &dialog, [&] {
            if (field->text().size() >= 3)
                dialog.accept();
        });
        closer.start(10);
        QTimer::singleShot(3000, &dialog, &QDialog::reject);
        dialog.exec();
        typed = field->text();
    };
    window.field->installEventFilter(&opener);
    QPointer<QDialog> box = new QDialog(&window.widget);
    HandKeysBackAfterAnswer(box, false);
    QTest::keyClick(window.field, Qt::Key_F2);
    QTest::keyClicks(window.field, QStringLiteral("ab"));
    ASSERT_TRUE(KeysAfterAnswerHeld());
    KeysAfterAnswerMayGo(box);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !typed.isEmpty(); }, 5000));
    EXPECT_EQ(typed, QStringLiteral("abc"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !KeysAfterAnswerHeld(); }, 2000));
    delete box.data();
}

// Keys reaching the window after the code that showed the box went on, but
// before the toolkit took in the window's activation: a key that opens a
// list, and Tab right behind it, act as in the active window: Tab takes the
// focus on and the list closes.
TEST(KeysAfterAnswer, KeysAheadOfTheWindowsActivationActAsInTheActiveWindow)
{
    FakeUptime uptime; // stands still
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    // A list opened by typing, as a lookup's: the typing goes on in the field
    // while it is open, and it closes when the field is left.
    struct List : QWidget
    {
        QLineEdit *owner = nullptr;
        void keyPressEvent(QKeyEvent *event) override { QCoreApplication::sendEvent(owner, event); }
    };
    auto *list = new List;
    list->setParent(field, Qt::Popup);
    list->owner = field;
    list->resize(100, 60);
    struct Opener : QObject
    {
        QWidget *list = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Z)
                list->show();
            if (event->type() == QEvent::FocusOut
                && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                list->hide();
            return false;
        }
    } opener;
    opener.list = list;
    field->installEventFilter(&opener);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // No parent: the toolkit would hand its parent the activation as it hides.
    QPointer<QDialog> box = new QDialog;
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    HandKeysBackAfterAnswer(box, false);
    box->hide();
    KeysAfterAnswerMayGo(box);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    // As the window system delivers them: to the window, then to the open list.
    QTest::keyClick(window.windowHandle(), Qt::Key_Z);
    QTest::keyClick(list->isVisible() ? list->windowHandle() : window.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("z"));
    delete box.data();
}
