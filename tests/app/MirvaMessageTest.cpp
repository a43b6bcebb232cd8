/*
 * Checks which request the message function hands to the presenter, how text, title and flags
 * change on the way, and which button code comes back when showing fails. A test sets a context
 * for its scope, lets TRecordingMessageBox take the request in place of a real window, then
 * compares the recorded request and the returned code. The recorder is made anew for each case, so
 * requests don't carry over. The last test needs neither and asks a filled request for its default
 * answer.
 */
#include "AppTestSupport.h"
#include "support/TempDir.h"

#include "app/MessageBoxPresenter.h"
#include "app/uMirvaMessage.h"
#include "foundation/Exceptions.h"
#include "platform/win/Installation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using apptest::ScopedMessageContext;

namespace {

// The lambda copies kuvel, but enterPorTab stays a plain pointer, so the bool behind it must
// outlive the context.
TMirvaMessageContext withModules(bool kuvel, bool *enterPorTab = nullptr)
{
    TMirvaMessageContext c;
    c.EsKuvel = [kuvel] { return kuvel; };
    c.EnterPorTab = enterPorTab;
    return c;
}

} // namespace

// The call asks for MB_YESNO yet expects IDOK, a code that no button of that set gives, so the
// answer must come from the blank-text exit. A null string, spaces and a tab all count as blank.
TEST(MirvaMessageBoxWnd, BlankTextShowsNothingAndAnswersOk)
{
    ScopedMessageContext ctx(withModules(false));
    TRecordingMessageBox box;
    for (const QString &text : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        EXPECT_EQ(MirvaMessageBoxWnd(nullptr, text, QStringLiteral("Título"), MB_YESNO, 0), IDOK) << text.size();
    }
    EXPECT_TRUE(box.Requests.isEmpty());
}

TEST(MirvaMessageBoxWnd, RestaurantInstallationGetsTheSuiteBox)
{
    struct Case
    {
        const char *name;
        bool kuvel;
        TMessagePresentation presentation;
    } cases[] = {
        {"restaurant module", true, TMessagePresentation::Suite},
        {"no restaurant module", false, TMessagePresentation::System},
    };
    for (const Case &c : cases) {
        ScopedMessageContext ctx(withModules(c.kuvel));
        TRecordingMessageBox box;
        // The queued answer is the second button, so getting IDNO back shows that the presenter's
        // choice is passed on.
        box.Answers = {IDNO};
        EXPECT_EQ(MirvaMessageBoxWnd(nullptr, QStringLiteral("¿Borra el comprobante?"), QStringLiteral("Eliminar"),
                                     MB_YESNO | MB_ICONQUESTION, 5),
                  IDNO)
            << c.name;
        ASSERT_EQ(box.Requests.size(), 1) << c.name;
        const TMessageBoxRequest &r = box.Requests.first();
        EXPECT_EQ(r.Presentation, c.presentation) << c.name;
        EXPECT_EQ(r.Text, QStringLiteral("¿Borra el comprobante?"));
        EXPECT_EQ(r.Title, QStringLiteral("Eliminar"));
        // MB_SYSTEMMODAL is added to what the caller passed: 0x24 goes in and 0x1024 reaches the
        // presenter.
        EXPECT_EQ(r.Flags, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) << c.name;
        EXPECT_EQ(r.Timeout, 5);
        EXPECT_EQ(r.Icon(), TMessageIcon::Question);
        EXPECT_EQ(r.Buttons(), (QList<int>{IDYES, IDNO}));
    }
}

// No context is set here, so the modules are read from the file. The two lists differ only in the
// O, which selects the suite box.
TEST(MirvaMessageBoxWnd, InstalledModulesComeFromTheInstallationFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("installation.ini"));
    platform::win::Installation::setFileName(file);
    struct Case
    {
        const char *modules;
        TMessagePresentation presentation;
    } cases[] = {{"XKO", TMessagePresentation::Suite}, {"XK", TMessagePresentation::System}};
    for (const Case &c : cases) {
        testsupport::writeAll(file, QByteArray("[Installation]\r\nModules=") + c.modules + "\r\n");
        TRecordingMessageBox box;
        MirvaMessageBox(QStringLiteral("Hola"), QString(), MB_OK);
        ASSERT_EQ(box.Requests.size(), 1);
        EXPECT_EQ(box.Requests.first().Presentation, c.presentation) << c.modules;
    }
    platform::win::Installation::setFileName(QString());
}

TEST(MirvaMessageBoxWnd, EnterAsTabIsOffOnlyWhileTheSuiteBoxShows)
{
    for (bool kuvel : {true, false}) {
        bool enterPorTab = true;
        ScopedMessageContext ctx(withModules(kuvel, &enterPorTab));
        TRecordingMessageBox box;
        bool duringShow = true;
        // The flag is sampled while the box is up: with the suite box it goes true, false, true;
        // with the system box it stays true.
        box.OnPresent = [&](const TMessageBoxRequest &) { duringShow = enterPorTab; };
        MirvaMessageBoxWnd(nullptr, QStringLiteral("Texto"), QString(), MB_OK, 0);
        EXPECT_EQ(duringShow, !kuvel);
        EXPECT_TRUE(enterPorTab);
    }
}

// A failed box answers with the button that commits to least: Cancel where the set has one, No for
// yes/no, and OK only where it is the sole button.
TEST(MirvaMessageBoxWnd, FailureOfTheBoxIsToldPlainlyAndNeverConfirms)
{
    struct Case
    {
        const char *name;
        quint32 flags;
        int answer;
    } cases[] = {
        {"ok", MB_OK, IDOK},
        {"ok cancel", MB_OKCANCEL, IDCANCEL},
        {"yes no", MB_YESNO | MB_ICONQUESTION, IDNO},
        {"yes no cancel", MB_YESNOCANCEL, IDCANCEL},
        {"retry cancel", MB_RETRYCANCEL, IDCANCEL},
    };
    for (const Case &c : cases) {
        bool enterPorTab = true;
        ScopedMessageContext ctx(withModules(true, &enterPorTab));
        TRecordingMessageBox box;
        // The suite request is recorded and then throws; only the plain request that follows it
        // gets through.
        box.OnPresent = [](const TMessageBoxRequest &r) {
            if (r.Presentation != TMessagePresentation::Plain)
                throw EAbort(QStringLiteral("sin pantalla"));
        };
        EXPECT_EQ(MirvaMessageBoxWnd(nullptr, QStringLiteral("¿Continúa?"), QString(), c.flags, 0), c.answer)
            << c.name;
        ASSERT_EQ(box.Requests.size(), 2) << c.name;
        EXPECT_EQ(box.Requests.at(1).Presentation, TMessagePresentation::Plain);
        EXPECT_EQ(box.Requests.at(1).Text, QStringLiteral("¿Continúa? sin pantalla"));
        EXPECT_TRUE(enterPorTab) << c.name;
    }
}

TEST(MirvaMessageBoxWnd, FailureOfThePlainMessageStaysInside)
{
    ScopedMessageContext ctx(withModules(false));
    TRecordingMessageBox box;
    // This throws for the plain request as well, so the second exception must be caught inside,
    // with no third attempt.
    box.OnPresent = [](const TMessageBoxRequest &) { throw std::runtime_error("no display"); };
    EXPECT_EQ(MirvaMessageBoxWnd(nullptr, QStringLiteral("Aviso"), QString(), MB_OKCANCEL, 0), IDCANCEL);
    EXPECT_EQ(box.Requests.size(), 2);
}

TEST(MirvaMessageBoxWnd, TextsAreRelabelledBeforeShowing)
{
    TMirvaMessageContext c = withModules(false);
    // The hook edits the string in place and is run on the title as well as the text.
    c.Internacionalizar = [](QString &text) { text.replace(QStringLiteral("Localidad"), QStringLiteral("Comuna")); };
    ScopedMessageContext ctx(c);
    TRecordingMessageBox box;
    MirvaMessageBoxWnd(nullptr, QStringLiteral("Falta la Localidad"), QStringLiteral("Localidad"), MB_OK, 0);
    ASSERT_EQ(box.Requests.size(), 1);
    EXPECT_EQ(box.Requests.first().Text, QStringLiteral("Falta la Comuna"));
    EXPECT_EQ(box.Requests.first().Title, QStringLiteral("Comuna"));
}

// MB_DEFBUTTON2 picks the second button, so yes/no gives IDNO. MB_DEFBUTTON3 on a two-button set
// points past the end and falls back to the first, IDOK. Without default bits, retry/cancel gives
// Cancel in the suite box but Retry in the system box.
TEST(MessageBoxRequest, DefaultAnswerFollowsTheBoxAndTheDefaultButtonBits)
{
    struct Case
    {
        const char *name;
        TMessagePresentation presentation;
        quint32 flags;
        int answer;
    } cases[] = {
        {"system ok cancel", TMessagePresentation::System, MB_OKCANCEL, IDOK},
        {"system retry cancel", TMessagePresentation::System, MB_RETRYCANCEL, IDRETRY},
        {"suite retry cancel", TMessagePresentation::Suite, MB_RETRYCANCEL, IDCANCEL},
        {"yes no, second default", TMessagePresentation::Suite, MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"yes no cancel, third default", TMessagePresentation::System, MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {"default bits past the last button", TMessagePresentation::System, MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
        {"suite abort retry ignore", TMessagePresentation::Suite, MB_ABORTRETRYIGNORE, IDOK},
        {"system abort retry ignore", TMessagePresentation::System, MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const Case &c : cases) {
        TMessageBoxRequest r;
        r.Presentation = c.presentation;
        r.Flags = c.flags;
        EXPECT_EQ(r.DefaultAnswer(), c.answer) << c.name;
    }
}
