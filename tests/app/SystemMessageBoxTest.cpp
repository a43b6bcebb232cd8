/*
 * Checks the message box from its callers' side: what a set of flags turns into, how the answer
 * travels back, and when a countdown may press a button. One test builds the box directly; the
 * others open it through Execute or the message functions, with a ScopedModalRunner callback that
 * receives the dialog, plays the user and returns the answer. Installation settings come from a
 * ScopedMessageContext, which has to exist before the call that reads them. FakeTicks delivers the
 * countdown's ticks by hand, so the expected captions don't depend on real time.
 */
#include "AppTestSupport.h"

#include "app/MessageCountdown.h"
#include "app/SystemMessageBox.h"
#include "app/uMirvaMessage.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using apptest::captions;
using apptest::FakeTicks;
using apptest::ScopedMessageContext;
using apptest::ScopedModalRunner;

namespace {

// The cast is to a reference, so a dialog of another class throws std::bad_cast instead of
// yielding a null pointer that each caller would have to test.
TSystemMessageBox &box(QDialog &d)
{
    return dynamic_cast<TSystemMessageBox &>(d);
}

// Sets only EsKuvel and leaves the other members as the context constructs them. Tests that go
// through the message functions use it so that the path taken does not depend on the machine.
TMirvaMessageContext ordinaryInstallation()
{
    TMirvaMessageContext c;
    c.EsKuvel = [] { return false; };
    return c;
}

} // namespace

// The flags are a Win32 style word: the low four bits choose the buttons, the next four the icon,
// the next four the default button. For example 36 is 4 (yes and no) plus 32 (question), and 0x9
// names no button set, so it falls back to the lone accept button.
TEST(SystemMessageBox, ButtonSetsIconsDefaultsAndEsc)
{
    struct Case
    {
        const char *name;
        quint32 flags;
        QStringList captions;
        // Position in the button list, counted from 0, so MB_DEFBUTTON2 is expected as 1.
        int defaultIndex;
        TMessageIcon icon;
        int escAnswer; // 0: Esc does nothing
    } cases[] = {
        {"ok", MB_OK, {u"Aceptar"_s}, 0, TMessageIcon::None, IDOK},
        {"ok cancel, error (16)", MB_OKCANCEL | 16, {u"Aceptar"_s, u"Cancelar"_s}, 0, TMessageIcon::Error, IDCANCEL},
        {"abort retry ignore", MB_ABORTRETRYIGNORE, {u"&Anular"_s, u"&Reintentar"_s, u"&Omitir"_s}, 0, TMessageIcon::None, 0},
        {"yes no cancel, warning", MB_YESNOCANCEL | MB_ICONWARNING, {u"&Sí"_s, u"&No"_s, u"Cancelar"_s}, 0,
         TMessageIcon::Warning, IDCANCEL},
        {"yes no, question (36)", 36, {u"&Sí"_s, u"&No"_s}, 0, TMessageIcon::Question, 0},
        {"yes no, second default", MB_YESNO | MB_DEFBUTTON2, {u"&Sí"_s, u"&No"_s}, 1, TMessageIcon::None, 0},
        {"retry cancel, information", MB_RETRYCANCEL | MB_ICONINFORMATION, {u"&Reintentar"_s, u"Cancelar"_s}, 0,
         TMessageIcon::Information, IDCANCEL},
        {"unknown button set", 0x9, {u"Aceptar"_s}, 0, TMessageIcon::None, IDOK},
    };
    for (const Case &c : cases) {
        TSystemMessageBox b(nullptr, QStringLiteral("Texto"), QStringLiteral("Título"), c.flags);
        EXPECT_EQ(captions(b.Buttons()), c.captions) << c.name;
        EXPECT_EQ(b.DefaultButton(), b.Buttons().at(c.defaultIndex)) << c.name;
        EXPECT_EQ(b.Icon(), c.icon) << c.name;
        EXPECT_EQ(b.windowTitle(), QStringLiteral("Título"));
        // Esc answers IDCANCEL where there is a cancel button and IDOK where accept is the only
        // one. Sets such as yes and no have no neutral answer, so the result stays 0.
        QTest::keyClick(&b, Qt::Key_Escape);
        EXPECT_EQ(b.result(), c.escAnswer) << c.name;
    }
}

TEST(SystemMessageBox, MessageReachesTheBoxAndTheClickedButtonAnswers)
{
    ScopedMessageContext ctx(ordinaryInstallation());
    QString text;
    QString title;
    // Starts as the opposite of what is expected, so a callback that never ran is noticed.
    bool onTop = false;
    ScopedModalRunner runner([&](QDialog &d) {
        text = box(d).Text();
        title = d.windowTitle();
        onTop = d.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Index 1 of yes, no, cancel is the no button, hence IDNO below. Text, title and window
        // flags are copied out beforehand, while the box certainly exists.
        box(d).Buttons().at(1)->click();
        return d.result();
    });
    EXPECT_EQ(MirvaMessageBoxWnd(nullptr, QStringLiteral("¿Guarda los cambios?"), QStringLiteral("Salir"),
                                 MB_YESNOCANCEL | MB_ICONQUESTION, 0),
              IDNO);
    EXPECT_EQ(text, QStringLiteral("¿Guarda los cambios?"));
    EXPECT_EQ(title, QStringLiteral("Salir"));
    EXPECT_TRUE(onTop);
}

// The catcher of the keys typed after the answer can let go of the box
// before the code that showed it went on (on a loaded machine, or when the
// box is shown again): the answer still comes back, and the box is deleted
// only once that code is done with it.
TEST(SystemMessageBox, TheAnswerOutlivesAKeyCatcherThatLetGoEarly)
{
    ScopedMessageContext ctx(ordinaryInstallation());
    // A QPointer turns null by itself when the dialog is destroyed, which lets the test ask about
    // the box without touching freed memory.
    QPointer<QDialog> shown;
    bool aliveAtReturn = false;
    ScopedModalRunner runner([&](QDialog &d) {
        shown = &d;
        d.show();
        box(d).Buttons().at(1)->click();
        // Read before the box is shown again, so the value returned is the one the click produced.
        const int answer = d.result();
        d.show(); // the catcher lets go of a box shown again
        QTest::qWait(100);
        // Deferred deletions are not carried out by just any event processing, so they are flushed
        // here for all objects. A box already handed to deleteLater would die at this point, still
        // inside the runner.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAtReturn = !shown.isNull();
        if (shown)
            shown->hide();
        return answer;
    });
    EXPECT_EQ(MirvaMessageBoxWnd(nullptr, QStringLiteral("¿Guarda los cambios?"), QStringLiteral("Salir"),
                                 MB_YESNOCANCEL | MB_ICONQUESTION, 0),
              IDNO);
    EXPECT_TRUE(aliveAtReturn);
    // The caller has its answer now, so a deletion still pending may go through, and the pointer
    // must be null afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

// With a timeout of 2 the caption goes from three trailing spaces to (2), (1) and (0), one step
// for each tick. The third tick also gives the answer of the default button, which is No in the
// second case.
TEST(SystemMessageBox, CountdownPressesTheDefaultButton)
{
    struct Case
    {
        const char *name;
        quint32 flags;
        QString counted;
        int answer;
    } cases[] = {
        {"ok", MB_OK, u"Aceptar"_s, IDOK},
        {"yes no with no by default", MB_YESNO | MB_DEFBUTTON2, u"&No"_s, IDNO},
    };
    for (const Case &c : cases) {
        FakeTicks ticks;
        QStringList shown;
        ScopedModalRunner runner([&](QDialog &d) {
            QPushButton *counted = box(d).DefaultButton();
            shown << counted->text();
            // Stops as soon as there is an answer. A countdown that ended early would leave fewer
            // than the four captions expected below.
            for (int i = 0; i < 3 && d.result() == 0; ++i) {
                ticks.Tick();
                shown << counted->text();
            }
            return d.result();
        });
        EXPECT_EQ(TSystemMessageBox::Execute(nullptr, QStringLiteral("Se cierra solo"), QString(), c.flags, 2), c.answer)
            << c.name;
        const QStringList expected = {c.counted + QStringLiteral("   "), c.counted + QStringLiteral(" (2)"),
                                      c.counted + QStringLiteral(" (1)"), c.counted + QStringLiteral(" (0)")};
        EXPECT_EQ(shown, expected) << c.name;
        EXPECT_EQ(ticks.Running(), 0);
    }
}

// A default of yes or retry would let mere waiting agree to something, so Execute gets the timeout
// but starts no countdown. On the ordinary path even a lone accept button does not count.
TEST(SystemMessageBox, NoCountdownWhereTimeWouldAnswerForTheUserOrOnTheOrdinaryPath)
{
    struct Case
    {
        const char *name;
        bool ordinaryPath; // through MirvaMessageBoxWnd on an ordinary installation
        quint32 flags;
    };
    const Case cases[] = {
        {"yes by default", false, MB_YESNO},
        {"yes of three by default", false, MB_YESNOCANCEL},
        {"retry by default", false, MB_RETRYCANCEL | MB_DEFBUTTON1},
        {"the ordinary path, ok", true, MB_OK},
    };
    for (const Case &c : cases) {
        ScopedMessageContext ctx(ordinaryInstallation());
        FakeTicks ticks;
        bool counted = true;
        ScopedModalRunner runner([&](QDialog &d) {
            counted = box(d).Countdown() != nullptr;
            // Five ticks are more than the three that use up a timeout of 2, so a hidden countdown
            // would have answered by now.
            for (int i = 0; i < 5; ++i)
                ticks.Tick();
            // With no answer yet the callback cancels as a user would. A countdown would have
            // produced yes, retry or accept instead, so IDCANCEL proves that nothing was pressed.
            return d.result() == 0 ? IDCANCEL : d.result();
        });
        const int answer = c.ordinaryPath
                               ? MirvaMessageBoxWnd(nullptr, QStringLiteral("¿Borra?"), QString(), c.flags, 2)
                               : TSystemMessageBox::Execute(nullptr, QStringLiteral("¿Borra?"), QString(), c.flags, 2);
        EXPECT_FALSE(counted) << c.name;
        EXPECT_EQ(answer, IDCANCEL) << c.name << ": only the user answers";
        EXPECT_EQ(ticks.Running(), 0) << c.name;
    }
}

TEST(SystemMessageBox, WithoutTimeoutNothingCounts)
{
    ScopedMessageContext ctx(ordinaryInstallation());
    FakeTicks ticks;
    ScopedModalRunner runner([&](QDialog &d) {
        // The pointer is null when no countdown was made, which is different from one that exists
        // but is stopped.
        EXPECT_EQ(box(d).Countdown(), nullptr);
        ticks.Tick();
        return d.result();
    });
    MirvaMessageBox(QStringLiteral("Sin cuenta"), QString(), MB_OK);
    EXPECT_EQ(ticks.Running(), 0);
}
