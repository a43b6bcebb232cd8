/*
 * Checks how the session facts decide whether the program runs interactively, and what follows
 * from that decision. The decision table feeds hand-made TSessionFacts straight into
 * DecideSession, while the WinUserSource tests install a lambda through TQvWinUser::SetFactsSource
 * and observe names, messages, window behaviour and error reporting. That source is state shared
 * by the whole process, so a test must install its own before calling in, and the fixture resets
 * it afterwards.
 */
#include "foundation/Exceptions.h"
#include "foundation/uQvApplication.h"
#include "foundation/uQvWinUser.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Models a local desktop with one shell owner; passing different names for user and owner models a
// program started under another account.
TSessionFacts desktop(const char *user, const char *owner)
{
    TSessionFacts f;
    f.currentUser = s(user);
    f.hasSession = true;
    f.shellRunning = true;
    f.shellName = s("GNOME");
    f.shellOwners << s(owner);
    return f;
}

TEST(WinUser, SessionDecisionTable)
{
    struct Case {
        const char *name;
        TSessionFacts facts;
        bool interactive;
        const char *kind;
        const char *interactiveUser;
    };
    // Only the user name is set, so this case relies on the defaults of TSessionFacts meaning no
    // session and no shell.
    TSessionFacts service;
    service.currentUser = s("PC1\\gencot");
    TSessionFacts machineAccount = desktop("PC1\\PC1$", "PC1\\PC1$");
    TSessionFacts remoteDesktop = desktop("PC1\\ana", "PC1\\ana");
    remoteDesktop.remote = true;
    TSessionFacts remoteShell = remoteDesktop;
    remoteShell.shellRunning = false;
    remoteShell.shellOwners.clear();
    // The matching owner is added second, so the case passes only if the whole owner list is
    // searched; taking the first entry would answer luis.
    TSessionFacts sessionOfTwo = desktop("PC1\\ana", "PC1\\luis");
    sessionOfTwo.shellOwners << s("PC1\\ana");
    const Case cases[] = {
        {"desktop user at the console", desktop("PC1\\ana", "PC1\\ana"), true, "//Normal", "PC1\\ana"},
        {"run as another account in the desktop", desktop("PC1\\root", "PC1\\ana"), false,
         "//Run As System or Diferent User", "PC1\\ana"},
        {"service without a session", service, false, "//Run As System or Diferent User", ""},
        {"machine account", machineAccount, false, "//Run As System or Diferent User", "PC1\\PC1$"},
        {"remote desktop", remoteDesktop, true, "//Is remote desktop", "PC1\\ana"},
        {"remote shell without a desktop", remoteShell, false, "//Is remote desktop", ""},
        {"own user among several desktops", sessionOfTwo, true, "//Normal", "PC1\\ana"},
    };
    for (const Case &c : cases) {
        const TSessionDecision d = DecideSession(c.facts);
        EXPECT_EQ(d.interactive, c.interactive) << c.name;
        // The size is asserted first because at(0) and at(4) below would abort the program on a
        // shorter list.
        ASSERT_EQ(d.log.size(), 5) << c.name;
        EXPECT_EQ(d.log.at(0), s(c.kind)) << c.name;
        EXPECT_EQ(d.interactiveUser, s(c.interactiveUser)) << c.name;
        EXPECT_EQ(d.log.at(4), s("Is Interactive User  : ") + (c.interactive ? s("True") : s("False"))) << c.name;
    }
}

TEST(WinUser, DollarNames)
{
    // An empty name counts as ending in a dollar, while "a$b$" does not, although its last
    // character is one.
    EXPECT_TRUE(EndsInDollar(s("")));
    EXPECT_TRUE(EndsInDollar(s("DOM\\PC1$")));
    EXPECT_FALSE(EndsInDollar(s("DOM\\ana")));
    EXPECT_FALSE(EndsInDollar(s("a$b$")));
}

class WinUserSource : public ::testing::Test
{
protected:
    // An empty source replaces the test's lambda, so that faked facts don't leak into the next
    // test.
    void TearDown() override { TQvWinUser::SetFactsSource({}); }
};

TEST_F(WinUserSource, NamesAndMessages)
{
    TQvWinUser::SetFactsSource([] { return desktop("PC1\\ana", "PC1\\ana"); });
    EXPECT_EQ(TQvWinUser::CurrentUserName_Short(), s("ana"));
    EXPECT_EQ(TQvWinUser::DiferentUsersErrorMsg(), QString());

    TQvWinUser::SetFactsSource([] { return desktop("ana", "PC1\\luis"); });
    EXPECT_EQ(TQvWinUser::CurrentUserName_Short(), s("ana"));
    EXPECT_EQ(TQvWinUser::DiferentUsersErrorMsg(),
              s("El CurrentUser (ana) y el InteractiveUser (PC1\\luis) son distintos. "
                "El CurrentUser debe tener permisos de administrador."));
}

TEST_F(WinUserSource, NothingIsShownWhenNobodyIsThere)
{
    TQvWinUser::SetFactsSource([] { return desktop("PC1\\root", "PC1\\ana"); });
    QWidget w;
    w.show();
    TQvApplication::Minimize();
    // User root differs from desktop owner ana, so Minimize must leave the window alone; the
    // matching facts below let it act.
    EXPECT_FALSE(w.isMinimized());

    TQvWinUser::SetFactsSource([] { return desktop("PC1\\ana", "PC1\\ana"); });
    TQvApplication::Minimize();
    EXPECT_TRUE(w.isMinimized());
    TQvApplication::Restore();
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(WinUserSource, FailureToReadTheSessionIsReported)
{
    TQvWinUser::SetFactsSource([]() -> TSessionFacts { throw std::runtime_error("sin sesión"); });
    try {
        TQvWinUser::UserInteractive();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        // The runtime_error must arrive as an Exception, its text kept behind the name of the
        // failing step.
        EXPECT_EQ(e.message(), s("error en Internal_isUserInteractive: sin sesión"));
    }
}

} // namespace
