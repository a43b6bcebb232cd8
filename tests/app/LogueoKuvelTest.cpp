// The restaurant log-on flow: the presenter with a fake model, through the
// real touch view driven as a user would.
#include "AppTestSupport.h"

#include "app/MessageBoxPresenter.h"
#include "app/ShapeMv.h"
#include "app/uContextualFunctionBar.h"
#include "app/uFrmLogueoKuvel.h"
#include "app/uLogueoKuvelModel.h"
#include "app/uLogueoKuvelPresenter.h"
#include "app/uQvTouchKeyboard.h"
#include "app/uSelectableCardListView.h"
#include "app/uframeBaseKeyboard.h"
#include "app/ufrmTouchKeyboard.h"

#include "foundation/Exceptions.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/Installation.h"
#include "support/TempDir.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using platform::logon::RestaurantCompany;

namespace {

// Runs the restaurant log-on from the presenter through the real view, with a fake model that
// answers from its fields and records the calls made to it. The presenter first tries to log on
// silently and shows the view only when the user or the company is not accepted that way. A
// replaced modal runner shows the dialog and plays the test's steps on it as a user would; then
// the outputs, the callback and the model's calls are compared. The last tests take the real model
// and the view on their own.
class FakeModel : public ILogueoKuvelModel
{
public:
    QList<RestaurantCompany> ActiveUserCompanies() override { return companies; }
    // Records the call before answering, so refused attempts are listed too. The silent password
    // is answered by silentUser alone, whatever the name; any other password must match and come
    // with the user name behind its domain prefix.
    bool LogUser(const QString &User, const QString &Password, QString &Err) override
    {
        calls << QStringLiteral("LogUser %1 %2").arg(User, Password);
        if (Password == TLogueoKuvelPresenter::SilentPassword) {
            // The error is written only on a refusal, and it may be empty: the presenter treats a
            // refusal with a text differently from one without.
            if (!silentUser)
                Err = silentUserError;
            return silentUser;
        }
        if (User == QStringLiteral("Quarv\\") + user && Password == password)
            return true;
        Err = QStringLiteral("rechazado");
        return false;
    }
    bool LogCompany(const QString &Company, QVariant &Err) override
    {
        calls << QStringLiteral("LogCompany %1").arg(Company);
        // A refusal with a text wins over everything else. After that only the silent try with -1
        // can fail, unless silentCompany is set, and it does so without writing an error.
        if (refused.contains(Company)) {
            Err = refused.value(Company);
            return false;
        }
        return silentCompany || Company != QStringLiteral("-1");
    }
    QString LastUserLogued() override { return lastUser; }
    QString LastCompanyLogued() override { return lastCompany; }
    void DropClient() override { calls << QStringLiteral("DropClient"); }
    void CloseClient() override { calls << QStringLiteral("CloseClient"); }
    QString LogState() override { return QStringLiteral("texto del estado"); }
    bool LogDomainUser(const QString &User, const QString &Password, QString &Err) override
    {
        // Goes through LogUser, so a domain log-on appears in calls as a LogUser line with the
        // prefixed name.
        return LogUser(QStringLiteral("Quarv\\") + User, Password, Err);
    }

    // By default the silent try is refused, so the flow opens on the user page.
    bool silentUser = false;
    QString silentUserError;
    bool silentCompany = false;
    QString user = QStringLiteral("mozo"), password = QStringLiteral("12");
    // Company identifier to the text of its refusal; clearing it lets the company in on the next
    // try.
    QMap<QString, QString> refused;
    // The identifiers differ in length, so one cut short on its way through the grid would show in
    // the callback.
    QList<RestaurantCompany> companies{{QStringLiteral("EMP1"), QStringLiteral("Parrilla Norte")},
                                       {QStringLiteral("EMPRESA2"), QStringLiteral("Café del Sur")}};
    QString lastUser = QStringLiteral("mozo"), lastCompany = QStringLiteral("EMPRESA2");
    QStringList calls;
};

// What the user does on the screen, step by step, and what was seen.
class Flow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = std::make_shared<FakeModel>();
        // The factory hands out whatever model points to when the presenter asks for it, so a test
        // may put in a fresh fake before it calls run.
        TLogueoKuvelPresenter::SetModelFactory([this] { return model; });
    }
    // Factory, runner and the terminated flag are held outside the fixture. The factory also
    // refers to this fixture, so none of them may stay behind for the next test.
    void TearDown() override
    {
        TLogueoKuvelPresenter::SetModelFactory({});
        SetModalRunner({});
        platform::ui::ApplicationShell::ResetTerminated();
    }

    // Runs the flow; Steps drive the shown view.
    bool run(std::function<void(TfrmLogueoKuvel &)> steps, QString user = QStringLiteral("mozo"),
             QString company = QString())
    {
        // Stands in for the dialog's modal loop: the steps run here, while the presenter waits for
        // the dialog to end. If the silent log-on succeeds this is never called and shown stays 0.
        apptest::ScopedModalRunner runner([&](QDialog &d) {
            ++shown;
            // Holds only as long as the log-on view is the one dialog that comes through this
            // runner.
            auto &view = static_cast<TfrmLogueoKuvel &>(d);
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            // Keys and focus changes in the steps need the active window, so this is waited for
            // before anything is read or typed.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            // Taken before the steps, which may change the page and hide the back action.
            pageAtShow = view.grpContainerUser->isVisible() ? tvUser : tvCompany;
            backAtShow = view.actPreview->isVisible();
            steps(view);
            ended = true;
            // The result is whatever the steps made the view set, as no event loop of the dialog
            // itself runs.
            return d.result();
        });
        // Kept in a member so that the presenter outlives the run, and a test can destroy it to
        // see what it does on the way out.
        presenter = std::make_unique<TLogueoKuvelPresenter>();
        presenter->Logueo(0, QString(), user, company, err, [this](const QString &u, const QString &c, QString &e) {
            callbacks << u + QLatin1Char('/') + c;
            // True if the steps had finished when the callback came, or if the view was never
            // shown at all.
            callbackAfterView = ended || shown == 0;
            e = callbackError;
            return callbackResult;
        });
        userOut = user;
        companyOut = company;
        return presenter->SuccessfulLog();
    }

    // Adds to the text already in the field, so a field that is not empty has to be cleared or set
    // first.
    static void type(TfrmLogueoKuvel &view, QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
        Q_UNUSED(view);
    }
    // Same way as a tap on the plain list: the card's rectangle is in viewport coordinates, so the
    // viewport gets the click.
    static void tapCompany(TfrmLogueoKuvel &view, int record)
    {
        QAbstractItemView *grid = view.CompanyGrid()->InnerControl();
        const QRect r = grid->visualRect(grid->model()->index(record, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // Finds the bar's button for the action and clicks it, failing if it is missing or hidden. A
    // failed ASSERT leaves only this helper; the caller's steps go on.
    static void press(TfrmLogueoKuvel &view, QAction *action)
    {
        TSmartButton2 *b = view.FunctionBar()->GetButton(action);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible()) << action->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::shared_ptr<FakeModel> model;
    std::unique_ptr<TLogueoKuvelPresenter> presenter;
    QString err, userOut, companyOut, callbackError;
    bool callbackResult = true;
    QStringList callbacks;
    int shown = 0;
    bool ended = false;
    bool callbackAfterView = false;
    TipoDeVista pageAtShow = tvUser;
    bool backAtShow = true;
};

TEST_F(Flow, SilentSuccessNeverShowsTheView)
{
    model->silentUser = true;
    model->silentCompany = true;
    err = QStringLiteral("previo");
    // A company of blanks counts as none given, so the silent try goes out with -1, and -1 is also
    // what comes back.
    EXPECT_TRUE(run([](TfrmLogueoKuvel &) {}, QStringLiteral("mozo"), QStringLiteral("  ")));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(callbacks, QStringList{QStringLiteral("mozo/-1")});
    // The callback wrote its own text to its error argument, yet the caller's earlier text is
    // still there: a silent success leaves it alone.
    EXPECT_EQ(err, QStringLiteral("previo"));
    EXPECT_EQ(companyOut, QStringLiteral("-1"));
    // Only the first two calls are compared, in order: the bare user name with the silent
    // password, then the company.
    EXPECT_EQ(model->calls.mid(0, 2), (QStringList{QStringLiteral("LogUser mozo BL_QRTZ"), QStringLiteral("LogCompany -1")}));
}

// The silent user is accepted and the company -1 is not, so the view opens straight on the
// companies. There is no user page to return to, hence neither the back action nor Backspace may
// leave this page.
TEST_F(Flow, AcceptedUserButNotTheCompanyOpensTheCompanyPageWithoutBack)
{
    model->silentUser = true;
    EXPECT_TRUE(run([&](TfrmLogueoKuvel &view) {
        EXPECT_EQ(view.CompanyGrid()->RecordCount(), 2);
        EXPECT_EQ(view.lblUserLogued->text(), QStringLiteral("Bienvenido mozo"));
        EXPECT_EQ(view.CompanyGrid()->FocusedRecordIndex(), 1) << "the last company";
        QTest::keyClick(view.CompanyGrid()->InnerControl(), Qt::Key_Backspace);
        EXPECT_TRUE(view.grpContainerCompanies->isVisible()) << "Backspace does not go back";
        tapCompany(view, 1);
    }));
    EXPECT_EQ(pageAtShow, tvCompany);
    EXPECT_FALSE(backAtShow);
    EXPECT_EQ(callbacks, QStringList{QStringLiteral("mozo/EMPRESA2")}) << "identifiers kept whole";
    EXPECT_TRUE(callbackAfterView);
    EXPECT_EQ(companyOut, QStringLiteral("EMPRESA2"));
}

// The user field gets its letters without being given the focus first, while the password field
// has to be focused before its digits. Enter on the touch keyboard sends the form, which brings up
// the companies, closes the keyboard and makes the back action visible.
TEST_F(Flow, UserPageTypedOnTheTouchKeyboardThenACompany)
{
    EXPECT_TRUE(run([&](TfrmLogueoKuvel &view) {
        EXPECT_EQ(view.edtUser->text(), QStringLiteral("mozo")) << "the installation's last user";
        view.edtUser->clear();
        press(view, view.actTeclado);
        ASSERT_TRUE(view.KeyBoard()->Visible());
        // The frame of keys is fetched once and serves both fields.
        TframeBaseKeyboard *keys = view.KeyBoard()->Form()->CurrentFrame();
        const auto touch = [&](const char *name) {
            TShapeMv *k = keys->Key(QString::fromLatin1(name));
            QTest::mouseClick(k, Qt::LeftButton, Qt::NoModifier, k->rect().center());
        };
        for (const char *k : {"shpM", "shpO", "shpZ", "shpO"})
            touch(k);
        EXPECT_EQ(view.edtUser->text(), QStringLiteral("mozo"));
        view.edtPass->setFocus();
        for (const char *k : {"Shape1", "Shape2"})
            touch(k);
        EXPECT_EQ(view.edtPass->text(), QStringLiteral("12"));
        touch("shpEnter");
        EXPECT_TRUE(view.grpContainerCompanies->isVisible());
        EXPECT_FALSE(view.KeyBoard()->Visible());
        EXPECT_TRUE(view.actPreview->isVisible());
        tapCompany(view, 0);
    }));
    EXPECT_EQ(pageAtShow, tvUser);
    // A typed log-on carries the domain prefix, unlike the silent one, but the callback and
    // userOut get the bare name.
    EXPECT_TRUE(model->calls.contains(QStringLiteral("LogUser Quarv\\mozo 12")));
    EXPECT_EQ(callbacks, QStringList{QStringLiteral("mozo/EMP1")});
    EXPECT_EQ(userOut, QStringLiteral("mozo"));
    EXPECT_TRUE(err.isEmpty());
}

// Each case gives the model's answers, the user's steps and the expected outcome. Leaving at any
// point, by the button or Esc, ends without success and with "Cancelo", even after a company was
// refused or the user went back.
TEST_F(Flow, OutcomesOfTheInteractiveFlow)
{
    const struct
    {
        const char *name;
        QString silentError;
        QMap<QString, QString> refused;
        std::function<void(Flow &, TfrmLogueoKuvel &)> steps;
        bool success;
        QString err;
        QStringList messages;
    } cases[] = {
        {"Salir", QString(), {},
         [](Flow &f, TfrmLogueoKuvel &v) { f.press(v, v.actExit); }, false, QStringLiteral("Cancelo"), {}},
        {"Esc leaves too", QString(), {},
         [](Flow &, TfrmLogueoKuvel &v) { QTest::keyClick(&v, Qt::Key_Escape); }, false, QStringLiteral("Cancelo"), {}},
        {"refused company shows why and stays", QString(), {{QStringLiteral("EMP1"), QStringLiteral("Empresa bloqueada")}},
         [](Flow &f, TfrmLogueoKuvel &v) {
             f.type(v, v.edtPass, QStringLiteral("12"));
             QTest::keyClick(v.edtPass, Qt::Key_Return);
             f.tapCompany(v, 0);
             EXPECT_TRUE(v.isVisible());
             EXPECT_TRUE(v.grpCompanyGrid->isVisible());
             f.press(v, v.actExit);
         },
         false, QStringLiteral("Cancelo"), {QStringLiteral("Empresa bloqueada")}},
        {"silent refusal with a text gives the state's text", QStringLiteral("interno"), {},
         [](Flow &f, TfrmLogueoKuvel &v) {
             // The user's own log-on succeeds, yet the error is not empty at the end: because the
             // silent try was refused with a text, the model's LogState text is handed over, and
             // not the "interno" that came with the refusal.
             f.type(v, v.edtPass, QStringLiteral("12"));
             QTest::keyClick(v.edtPass, Qt::Key_Return);
             f.tapCompany(v, 1);
         },
         true, QStringLiteral("texto del estado"), {}},
        {"wrong password, then back from the companies", QString(), {},
         [](Flow &f, TfrmLogueoKuvel &v) {
             f.type(v, v.edtPass, QStringLiteral("99"));
             QTest::keyClick(v.edtPass, Qt::Key_Return);
             EXPECT_TRUE(v.lblErrorUser->isVisible());
             // The view shows its own wording and not the "rechazado" the model gave.
             EXPECT_EQ(v.lblErrorUser->text(), QStringLiteral("Usuario o contraseña inválidos."));
             // Typing in either field's page is enough to take the message away; here it also
             // changes the user name, so both fields are set anew below.
             QTest::keyClick(v.edtUser, Qt::Key_X);
             EXPECT_FALSE(v.lblErrorUser->isVisible());
             v.edtUser->setText(QStringLiteral("mozo"));
             // setText replaces the 99 still in the field, where typing would have added to it.
             v.edtPass->setText(QStringLiteral("12"));
             QTest::keyClick(v.edtPass, Qt::Key_Return);
             f.press(v, v.actPreview);
             EXPECT_TRUE(v.grpContainerUser->isVisible());
             // Going back empties the company list, so the next log-on does not add to the old
             // cards.
             EXPECT_EQ(v.CompanyGrid()->RecordCount(), 0);
             f.press(v, v.actExit);
         },
         false, QStringLiteral("Cancelo"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Collects the message requests of this case only, so none of them waits for an answer on
        // the screen.
        TRecordingMessageBox box;
        // One fixture serves all the cases, so the model and the recorded outcome start afresh
        // each time; a leftover ended or shown would falsify callbackAfterView.
        model = std::make_shared<FakeModel>();
        model->silentUserError = c.silentError;
        model->refused = c.refused;
        callbacks.clear();
        err.clear();
        ended = false;
        shown = 0;
        EXPECT_EQ(run([&](TfrmLogueoKuvel &v) { c.steps(*this, v); }), c.success);
        EXPECT_EQ(err, c.err);
        QStringList messages;
        for (const auto &r : box.Requests)
            messages << r.Text;
        EXPECT_EQ(messages, c.messages);
        // The callback runs once on success and not at all when the user leaves.
        EXPECT_EQ(callbacks.size(), c.success ? 1 : 0);
        // Destroying the presenter must have closed the client by now. The fixture's own pointer
        // keeps the model alive so that its calls can still be read.
        presenter.reset();
        EXPECT_TRUE(model->calls.contains(QStringLiteral("CloseClient")));
    }
}

// In the card list a second tap on a ticked card takes the tick off. After a refusal that must not
// swallow the next tap: it has to reach the model again, which the two LogCompany calls for EMP1
// show.
TEST_F(Flow, ARefusedCompanyIsTriedAgainOnTheNextTap)
{
    TRecordingMessageBox box;
    model->silentUser = true;
    model->refused = {{QStringLiteral("EMP1"), QStringLiteral("Empresa bloqueada")}};
    EXPECT_TRUE(run([&](TfrmLogueoKuvel &view) {
        tapCompany(view, 0);
        EXPECT_TRUE(view.isVisible());
        // The company is released meanwhile: one more tap on its card logs on.
        model->refused.clear();
        tapCompany(view, 0);
    }));
    QStringList messages;
    for (const auto &r : box.Requests)
        messages << r.Text;
    EXPECT_EQ(messages, QStringList{QStringLiteral("Empresa bloqueada")});
    EXPECT_EQ(model->calls.filter(QStringLiteral("LogCompany EMP1")).size(), 2);
    EXPECT_EQ(callbacks, QStringList{QStringLiteral("mozo/EMP1")});
}

TEST_F(Flow, GoingOnWithoutACompanyIsRefusedWithAMessage)
{
    TRecordingMessageBox box;
    model->silentUser = true;
    // The only company has a blank identifier, so its card can be tapped but gives nothing to log
    // on to.
    model->companies = {{QStringLiteral(" "), QStringLiteral("Sin código")}};
    EXPECT_FALSE(run([&](TfrmLogueoKuvel &view) {
        tapCompany(view, 0);
        EXPECT_TRUE(view.isVisible());
        press(view, view.actExit);
    }));
    QStringList messages;
    for (const auto &r : box.Requests)
        messages << r.Text;
    EXPECT_EQ(messages, QStringList{TLogueoKuvelPresenter::NoCompanyMessage});
    // The blank identifier would be recorded with two spaces after LogCompany. The silent try is
    // recorded with -1 and does not match, so an empty result means the blank never reached the
    // model.
    EXPECT_TRUE(model->calls.filter(QStringLiteral("LogCompany  ")).isEmpty());
    EXPECT_TRUE(callbacks.isEmpty());
}

// The log-on itself still counts as successful; a callback that answers false shows only in the
// application being marked as terminated.
TEST_F(Flow, ACallbackThatFailsEndsTheApplication)
{
    callbackResult = false;
    callbackError = QStringLiteral("No se pudo ingresar");
    model->silentUser = true;
    EXPECT_TRUE(run([&](TfrmLogueoKuvel &view) { tapCompany(view, 0); }));
    EXPECT_TRUE(platform::ui::ApplicationShell::Terminated());
}

TEST(LogueoKuvelModel, EveryStateCodeHasAText)
{
    EXPECT_EQ(TLogueoKuvelModel::StateText(platform::logon::lsUserBlocked),
              QStringLiteral("El usuario se encuentra bloqueado."));
    // Codes outside the known ones, negative ones included, still get a text, and for 99 it names
    // the number so that it can be traced.
    EXPECT_FALSE(TLogueoKuvelModel::StateText(99).isEmpty());
    EXPECT_FALSE(TLogueoKuvelModel::StateText(-5).isEmpty());
    EXPECT_TRUE(TLogueoKuvelModel::StateText(99).contains(QStringLiteral("99")));
}

// Two stages of failure: with no installation file the constructor throws, while a file whose
// identification is blank lets the model be built without a client and throws only at the first
// log-on.
TEST(LogueoKuvelModel, InstallationWithoutFileOrIdentification)
{
    testsupport::TempDir dir;
    platform::win::Installation::setFileName(dir.file(QStringLiteral("no-existe.ini")));
    try {
        TLogueoKuvelModel model;
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("No fue posible inicializar la información del sistema"));
    }

    platform::win::InstallationContents contents;
    contents.values = {{QStringLiteral("Number"), QStringLiteral("1")}, {QStringLiteral("Identification"), QStringLiteral("  ")}};
    const QString path = dir.file(QStringLiteral("installation.ini"));
    ASSERT_TRUE(platform::win::Installation::create(path, contents));
    platform::win::Installation::setFileName(path);
    TLogueoKuvelModel model;
    EXPECT_FALSE(model.HasClient());
    QString err;
    try {
        model.LogUser(QStringLiteral("ana"), QStringLiteral("x"), err);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), TLogueoKuvelModel::NoIdentificationMessage);
    }
    // The file name is held outside the model, so it is put back for the tests that follow.
    platform::win::Installation::setFileName(QString());
}

TEST(LogueoKuvelView, CentresItsBoxesAndTogglesTheKeyboard)
{
    TfrmLogueoKuvel view;
    // A maximised or full-screen window would not keep the size given next, and the positions
    // below are worked out from it.
    view.setWindowState(Qt::WindowNoState);
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Half the window less half the box in whole numbers, then 60 down: 500 - 296 = 204 and 350 -
    // 156 + 60 = 254.
    EXPECT_EQ(view.grpContainerUser->pos(), QPoint(500 - 593 / 2, 350 - 313 / 2 + 60));
    view.resize(801, 601);
    // Odd sizes round down on both sides: 400 - 264 = 136 and 300 - 204 + 60 = 156. The box
    // follows a resize even while its page is not the one in use.
    EXPECT_EQ(view.grpContainerCompanies->pos(), QPoint(400 - 529 / 2, 300 - 409 / 2 + 60));
    view.actTeclado->trigger();
    EXPECT_TRUE(view.KeyBoard()->Visible());
    // QRect's bottom is the last row inside the rectangle, hence the + 1; the keyboard ends 5
    // pixels above the bar.
    EXPECT_EQ(view.KeyBoard()->Form()->geometry().bottom() + 1, 601 - view.FunctionBar()->Height() - 5)
        << "above the function bar, offset once";
    view.actTeclado->trigger();
    EXPECT_FALSE(view.KeyBoard()->Visible());

    // Companies: a cleared list reopens and starts empty; an unknown id moves nothing.
    view.SetCompany(std::make_unique<TCompany>(TCompany{QStringLiteral("Uno"), QStringLiteral("1")}));
    view.SetCompany(std::make_unique<TCompany>(TCompany{QStringLiteral("Dos"), QStringLiteral("2")}));
    view.SelectCompany(QStringLiteral("2"));
    EXPECT_EQ(view.CompanyGrid()->FocusedRecordIndex(), 1);
    view.SelectCompany(QStringLiteral("9"));
    EXPECT_EQ(view.CompanyGrid()->FocusedRecordIndex(), 1);
    view.ClearCompanyList();
    view.SetCompany(std::make_unique<TCompany>(TCompany{QStringLiteral("Tres"), QStringLiteral("3")}));
    EXPECT_EQ(view.CompanyGrid()->RecordCount(), 1);
    // A card in the list is not a selection: Company stays null until one is chosen.
    EXPECT_EQ(view.Company(), nullptr) << "none selected";

    const QStringList captions{view.FunctionBar()->GetButton(view.actPreview)->Caption(),
                               view.FunctionBar()->GetButton(view.actExit)->Caption()};
    // Each caption carries its shortcut key on a second line, parted by a carriage return and a
    // line feed.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Atrás\r\n(BkSp)"), QStringLiteral("Salir\r\n(Esc)")}));
}

} // namespace
