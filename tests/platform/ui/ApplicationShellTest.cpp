/*
 * Drives the static application shell through its handlers: exceptions from guarded calls, the
 * idle pass with its updates per action, the key hook, the refresh before a shortcut and the exit
 * code of an early terminate. These handlers belong to the whole process, so each ApplicationShell
 * test holds a ShellReset that clears them on leaving. The tests that send keys, and the one that
 * lets the loop wait, call Install first. The last test follows a data module from its constructor
 * to its create event.
 */
#include "platform/ui/ApplicationShell.h"
#include "platform/ui/DataModule.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using platform::ui::ApplicationShell;
using platform::ui::TDataModule;

namespace {

// Runs on every way out of a test, a failed ASSERT included. The handlers capture locals of the
// test by reference, so one left set would be called by a later test on variables that are gone; a
// termination left set would end that test's Run at once.
struct ShellReset
{
    ~ShellReset()
    {
        ApplicationShell::SetExceptionHandler({});
        ApplicationShell::SetIdleHandler({});
        ApplicationShell::SetKeyHook({});
        ApplicationShell::ResetTerminated();
    }
};

TEST(ApplicationShell, ExceptionsOfEventHandlersReachTheHandlerWithTheirSender)
{
    ShellReset reset;
    QObject sender;
    QStringList seen;
    ApplicationShell::SetExceptionHandler([&](QObject *s, const std::exception &e) {
        seen << QString::fromUtf8(e.what()) + (s == &sender ? QStringLiteral(" @sender") : QString());
    });
    // Deliver answers true although the callable threw before returning anything.
    EXPECT_TRUE(ApplicationShell::Deliver(&sender, []() -> bool { throw std::runtime_error("uno"); }));
    ApplicationShell::Guard(&sender, [] { throw std::runtime_error("dos"); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("uno @sender"), QStringLiteral("dos @sender")}));

    // A handler that raises itself is contained.
    ApplicationShell::SetExceptionHandler([](QObject *, const std::exception &) { throw std::logic_error("x"); });
    EXPECT_NO_THROW(ApplicationShell::Guard(nullptr, [] { throw std::runtime_error("tres"); }));
    ApplicationShell::SetExceptionHandler({});
    // With no handler set, the exception still does not leave Guard.
    EXPECT_NO_THROW(ApplicationShell::Guard(nullptr, [] { throw std::runtime_error("cuatro"); }));
}

TEST(ApplicationShell, IdlePassUpdatesTheActionsOfVisibleWindows)
{
    ShellReset reset;
    QWidget shown;
    QWidget hidden;
    auto *a = new QAction(&shown);
    // This action is only a child of its window and is never added to it with addAction, yet the
    // second pass must update it once the window is shown.
    auto *b = new QAction(&hidden);
    shown.addAction(a);
    int idle = 0;
    QStringList updated;
    ApplicationShell::SetIdleHandler([&] { ++idle; });
    ApplicationShell::SetActionUpdate(a, [&](QAction *) { updated << QStringLiteral("a"); });
    ApplicationShell::SetActionUpdate(b, [&](QAction *) { updated << QStringLiteral("b"); });
    shown.show();
    ApplicationShell::Idle();
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(updated, QStringList{QStringLiteral("a")});

    // A freed action is forgotten; an update that raises does not stop the pass.
    delete a;
    hidden.show();
    ApplicationShell::SetActionUpdate(b, [&](QAction *) {
        updated << QStringLiteral("b");
        throw std::runtime_error("b");
    });
    ApplicationShell::Idle();
    // One "a" from the first pass and one "b" from the second: setting an update again replaces
    // the earlier callback, or "b" would appear twice.
    EXPECT_EQ(updated, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ApplicationShell, EventLoopRunsTheIdlePassWhenItWaits)
{
    ShellReset reset;
    ApplicationShell::Install();
    int idle = 0;
    ApplicationShell::SetIdleHandler([&] { ++idle; });
    // Keeps the loop waiting for about 10 ms, which gives the idle pass its chance, and then ends
    // it; Run would not return otherwise.
    QTimer::singleShot(10, [] { QCoreApplication::exit(0); });
    ApplicationShell::Run();
    // How often the loop waits depends on the platform, so only a lower bound is checked.
    EXPECT_GT(idle, 0);
}

TEST(ApplicationShell, EnterGoesToTheKeyHookOnceAndAHandledPressIsDropped)
{
    ShellReset reset;
    ApplicationShell::Install();
    QWidget window;
    auto *edit = new QLineEdit(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(edit);
    window.show();
    window.activateWindow();
    // The line edit gets the keyboard focus only in an active window, so the key checks mean
    // nothing if this fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    int calls = 0;
    int returns = 0;
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returns; });
    ApplicationShell::SetKeyHook([&](QObject *, QKeyEvent *, bool &handled) {
        ++calls;
        // Drops the press before the edit sees it, so returnPressed is not emitted.
        handled = true;
    });
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_A);
    // keyClick sends a press and a release, and the letter A follows: one call means that neither
    // the release nor an ordinary key reaches the hook.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));

    // Left unhandled, the key goes on to the edit as usual. Key_Enter is the keypad's key, which
    // the hook gets just like Key_Return.
    ApplicationShell::SetKeyHook([&](QObject *, QKeyEvent *, bool &) { ++calls; });
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(returns, 1);
}

// A key typed ahead comes before the idle pass: its action is enabled by the
// state of now (documents just loaded), not left off by the pass before.
TEST(ApplicationShell, AShortcutActsOnItsActionsEnabledStateOfNow)
{
    ShellReset reset;
    ApplicationShell::Install();
    QWidget window;
    auto *edit = new QLineEdit(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(edit);
    auto *send = new QAction(&window);
    send->setShortcut(QKeySequence(Qt::Key_F10));
    window.addAction(send);
    auto *other = new QAction(&window);
    other->setShortcut(QKeySequence(Qt::Key_F9));
    window.addAction(other);
    bool loaded = false;
    int sent = 0, otherUpdates = 0;
    QObject::connect(send, &QAction::triggered, [&] { ++sent; });
    ApplicationShell::SetActionUpdate(send, [&](QAction *a) { a->setEnabled(loaded); });
    ApplicationShell::SetActionUpdate(other, [&](QAction *) { ++otherUpdates; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ApplicationShell::Idle();
    ASSERT_FALSE(send->isEnabled());
    // The idle pass above has updated this action too; from here on only updates caused by keys
    // count.
    otherUpdates = 0;

    // No idle pass follows the change, so the action is still disabled when the key arrives. Qt
    // does not trigger a disabled action, so sent reaches 1 only if the update runs before the
    // shortcut is matched.
    loaded = true;
    QTest::keyClick(edit, Qt::Key_F10);
    EXPECT_EQ(sent, 1);
    // The opposite case: the action is still enabled from the last key, and the update must turn
    // it off in time.
    loaded = false;
    QTest::keyClick(edit, Qt::Key_F10);
    EXPECT_EQ(sent, 1);
    // Only the actions of the key are updated.
    EXPECT_EQ(otherUpdates, 0);
}

TEST(ApplicationShell, TerminateBeforeTheLoopKeepsItFromStarting)
{
    ShellReset reset;
    ApplicationShell::Terminate(3);
    // The first exit code stands: Run returns 3, not 0.
    ApplicationShell::Terminate(0);
    EXPECT_EQ(ApplicationShell::Run(), 3);
}

// Writes each stage of its creation into a list that belongs to the test and must outlive it.
class Module : public TDataModule
{
public:
    explicit Module(QStringList *trace) : m_trace(trace)
    {
        OnCreate = [this](QObject *) { m_trace->append(QStringLiteral("create")); };
        m_trace->append(QStringLiteral("constructor"));
    }

protected:
    void Loaded() override { m_trace->append(QStringLiteral("loaded")); }

private:
    QStringList *m_trace;
};

TEST(DataModule, CreationRunsAfterConstructionAndItsErrorsReachTheCreator)
{
    QStringList trace;
    std::unique_ptr<Module> m(TDataModule::Create<Module>(&trace));
    // Loaded is an override and OnCreate is set in the constructor body, so neither could be
    // reached from the base constructor; Create has to run them once the object is complete.
    EXPECT_EQ(trace, (QStringList{QStringLiteral("constructor"), QStringLiteral("loaded"), QStringLiteral("create")}));

    struct Failing : TDataModule
    {
        Failing()
        {
            OnCreate = [](QObject *) { throw std::runtime_error("creación"); };
        }
    };
    // The error of OnCreate comes out of Create itself, so the caller learns that there is no
    // module.
    EXPECT_THROW(TDataModule::Create<Failing>(), std::runtime_error);
}

} // namespace
