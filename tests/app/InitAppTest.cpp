// The start-up sequence and its application-wide handlers.
#include "app/MessageBoxPresenter.h"
#include "app/UInitApplication.h"
#include "app/uInicializacion.h"

#include "controls/uQuickFinder.h"
#include "data/uControlesMirva.h"
#include "foundation/Exceptions.h"
#include "foundation/UQvTextHelpers.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/db/SqliteBackend.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"
#include "support/FakeLogOn.h"
#include "support/ContextDoubles.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::ui::ApplicationShell;
using platform::win::Installation;
using testsupport::FakeCompany;
using testsupport::FakeLogOn;
using testsupport::FakeUser;


namespace {

using testsupport::QuietHost;
using testsupport::TestContext;

// Counts the calls in place of building forms or running a program, so a test can tell how far
// Inicializar() got. The 0 from Ejecutar() is what a good start is expected to return.
class TestApp : public TInitApp
{
public:
    void CrearFormularios() override { ++formsCreated; }
    int Ejecutar() override
    {
        ++runs;
        return 0;
    }
    int formsCreated = 0;
    int runs = 0;
};

// Sets up what Inicializar() needs: installation file, fake server, command line and a context
// reachable through the global Inicializacion. SetUp does not create the company database; a test
// that gets past the log-on calls writeVersions() for it.
class StartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        companyDb = dir.file(QStringLiteral("empresa.db"));
        writeInstallation(QString());
        server = std::make_shared<FakeLogOn>();
        server->user = std::make_shared<FakeUser>(QStringLiteral("ANA"), QStringLiteral("U1"));
        server->company = std::make_shared<FakeCompany>(QStringLiteral("Empresa"), QStringLiteral("E1"), QString(),
                                                        RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=")
                                                                          + companyDb));
        TLogueoMv::SetCoLogOnFactory([this] { return server; });
        TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
        // After the program's name come eight arguments, the first two XXX in either letter case.
        // For such a line MostrarBanners() answers false. The user that RunsTheProgram finds in
        // the log-on, ana, is the third of them.
        platform::win::CommandLine::keep({QStringLiteral("gencot"), QStringLiteral("XXX"), QStringLiteral("xxx"),
                                          QStringLiteral("ana"), QStringLiteral("E1"), QStringLiteral("100"),
                                          QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
        // Made last, once the installation file, the factory, the probe and the command line are
        // in place.
        context = std::make_unique<TestContext>(QStringLiteral("dbInitApp"));
        Inicializacion = context.get();
    }
    void TearDown() override
    {
        // The global is cleared before the context is freed, so nothing can reach it through a
        // dangling pointer. The context goes before the factory and the installation file name are
        // taken back, since its end can still log off.
        Inicializacion = nullptr;
        context.reset();
        platform::win::CommandLine::clear();
        // The lost-connection test leaves the shell marked as terminated; without this the mark
        // would carry over to the next test.
        ApplicationShell::ResetTerminated();
        TLogueoMv::SetCoLogOnFactory({});
        TQvSysInfoStub::SetServiceStateProbe({});
        TQvSysInfoGateWay::FreeCurrentRecords();
        TQvSysInfoStub::ClearCaches();
        Installation::setFileName(QString());
    }

    // The installation file, with the registry's data-version switch when given.
    void writeInstallation(const QString &debugKuvel)
    {
        platform::win::InstallationContents contents;
        contents.values = {{QStringLiteral("Number"), QStringLiteral("1")}};
        const QString path = dir.file(QStringLiteral("installation.ini"));
        ASSERT_TRUE(Installation::create(path, contents));
        // A null text means no switch at all. An empty text that is not null would still write the
        // key, with no value.
        if (!debugKuvel.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::Append));
            // The registry key becomes a section of the installation file. It is appended by hand,
            // because the contents given to create() hold only the Number.
            f.write("\r\n[HKEY_LOCAL_MACHINE\\Software\\quarv\\Mirva2000\\llaves]\r\nDebugKuvel=" + debugKuvel.toLatin1()
                    + "\r\n");
        }
        // Set again after every write, even though the path stays the same: DebugSwitch rewrites
        // the file and expects the new value to be read each time.
        Installation::setFileName(path);
    }

    // The company's Version table with its rows, in the order given.
    void writeVersions(const QList<QPair<int, QString>> &rows)
    {
        // The version test calls this once per case, and CREATE TABLE would fail on a table left
        // by the previous one.
        QFile::remove(companyDb);
        platform::db::SqliteBackend db(companyDb, true);
        db.open();
        db.execute(QStringLiteral("CREATE TABLE Version (ID_Version int NOT NULL, Version varchar(20), "
                                  "PRIMARY KEY (ID_Version))"));
        // Rows go in as listed, so a case can store the highest key first and tell the order by
        // key from the order of storage.
        for (const auto &row : rows)
            db.execute(QStringLiteral("INSERT INTO Version VALUES (?, ?)"), {row.first, row.second});
    }

    // A failed assertion returns from this helper only; the test that called it goes on with a
    // context that is not logged on.
    void logOn()
    {
        QString err;
        ASSERT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), QStringLiteral("ana"), QStringLiteral("E1"),
                                                     QStringLiteral("100"), err));
    }

    testsupport::TempDir dir;
    QString companyDb;
    std::shared_ptr<FakeLogOn> server;
    std::unique_ptr<TestContext> context;
};

TEST(StartUpBanners, ShowUnlessTheFirstTwoAreXxxAndThereAreEight)
{
    // Builds a line with count arguments after the program's name. The list starts with three
    // entries and grows while its size is at most count: for 8 it ends with nine, the name and
    // eight arguments.
    const auto line = [](QString first, QString second, int count) {
        QStringList args{QStringLiteral("gencot"), first, second};
        while (args.size() <= count)
            args << QStringLiteral("p");
        return args;
    };
    const struct
    {
        const char *name;
        QStringList args;
        bool banners;
    } cases[] = {
        {"xxx and XXX, eight", line(QStringLiteral("xxx"), QStringLiteral("XXX"), 8), false},
        {"seven", line(QStringLiteral("XXX"), QStringLiteral("XXX"), 7), true},
        {"nine", line(QStringLiteral("XXX"), QStringLiteral("XXX"), 9), true},
        {"first only", line(QStringLiteral("XXX"), QStringLiteral("MENU"), 8), true},
        {"none", {QStringLiteral("gencot")}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TInitApp::MostrarBanners(c.args), c.banners) << c.name;
}

TEST(StartUpMenus, OnlyTheFourRestaurantMenusRouteToTheRestaurantLogOn)
{
    for (const char *id : {"1764", "2062", "1765", "2564"})
        EXPECT_TRUE(TInitApp::EsMenuRestaurante(QString::fromLatin1(id))) << id;
    // The whole text has to match: a leading blank is enough to miss, and so is an empty menu.
    for (const char *id : {"1766", "", "5001", " 1764"})
        EXPECT_FALSE(TInitApp::EsMenuRestaurante(QString::fromLatin1(id))) << id;
}

TEST_F(StartUp, DataVersionIsTheLastRowByKeyWithoutPoints)
{
    logOn();
    // In the passing rows the deciding text starts with 1601 once blanks and points are gone:
    // 16.01.002 becomes 1601002 and passes, 16.02.000 becomes 1602000 and does not. With two rows
    // the higher key decides, so 1500000 under key 5 fails although key 3 holds 1601000.
    const struct
    {
        const char *name;
        QList<QPair<int, QString>> rows;
        bool passes;
    } cases[] = {
        {"same version", {{1, QStringLiteral("16.01.000")}}, true},
        {"later fix of the same version", {{1, QStringLiteral("16.01.002")}}, true},
        {"stored without points", {{1, QStringLiteral("1601000")}}, true},
        {"blanks and letter case", {{1, QStringLiteral(" 16.01.000 ")}}, true},
        {"newer data", {{1, QStringLiteral("16.02.000")}}, false},
        {"empty table", {}, false},
        {"last by key, stored first", {{5, QStringLiteral("1601000")}, {3, QStringLiteral("1500000")}}, true},
        {"older row with the higher key", {{5, QStringLiteral("1500000")}, {3, QStringLiteral("1601000")}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeVersions(c.rows);
        // A new context per case keeps the connection and values read for the earlier rows out of
        // this one. The assignment frees the old context, so the global must be pointed at the new
        // one before the log-on.
        context = std::make_unique<TestContext>(QStringLiteral("dbInitApp"));
        Inicializacion = context.get();
        logOn();
        if (c.passes) {
            EXPECT_NO_THROW(TInitApp::CheckDataVersion());
        } else {
            // Written as try and catch because the message is compared as well; EXPECT_THROW would
            // check the type alone.
            try {
                TInitApp::CheckDataVersion();
                ADD_FAILURE() << "no exception";
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), TInitApp::DataVersionMessage);
            }
        }
    }
}

TEST_F(StartUp, DebugSwitchSkipsTheVersionCheckOnlyWhenExactlyS)
{
    // These data are too old to pass the check, so a call that does not throw can only be due to
    // the switch.
    writeVersions({{1, QStringLiteral("15.00.000")}});
    logOn();
    writeInstallation(QStringLiteral("S"));
    EXPECT_TRUE(TInitApp::IsDebugKuvelSet());
    EXPECT_NO_THROW(TInitApp::CheckDataVersion());
    // The lower-case letter does not count: the check runs again and refuses the same data.
    writeInstallation(QStringLiteral("s"));
    EXPECT_FALSE(TInitApp::IsDebugKuvelSet());
    EXPECT_THROW(TInitApp::CheckDataVersion(), Exception);
    writeInstallation(QString());
    EXPECT_FALSE(TInitApp::IsDebugKuvelSet());
}

TEST_F(StartUp, RunsTheProgramAfterALogOnAndTakesTheHandlersBack)
{
    writeVersions({{1, QStringLiteral("1601000")}});
    // Has to be in place before Inicializar() runs, since it records the boxes that the start
    // would show. An empty list afterwards means that the user was told nothing.
    TRecordingMessageBox box;
    TestApp app;
    EXPECT_EQ(app.Inicializar(1, QStringLiteral("Título"), QStringLiteral("100")), 0);
    EXPECT_TRUE(box.Requests.isEmpty());
    EXPECT_EQ(app.formsCreated, 1);
    EXPECT_EQ(app.runs, 1);
    EXPECT_EQ(server->lastLogOn.value(1), QStringLiteral("ana"));
    EXPECT_EQ(server->lastMenu, QStringLiteral("100"));
    EXPECT_EQ(TInitApp::ApplicationTitle(), QStringLiteral("Título"));
    // Inicializar() must not leave its handlers behind: they are static to the shell and would act
    // on whatever runs after it.
    EXPECT_FALSE(ApplicationShell::HasExceptionHandler());
    EXPECT_FALSE(ApplicationShell::HasKeyHook());
}

TEST_F(StartUp, AStoppedServiceIsToldAtOnceAndWaitedForOnce)
{
    writeVersions({{1, QStringLiteral("1601000")}});
    // Replaces the line from SetUp. The first two arguments are not both XXX and there are only
    // five, so MostrarBanners() answers true for it.
    platform::win::CommandLine::keep({QStringLiteral("gencot"), QStringLiteral("MENU"), QStringLiteral("GENCOT"),
                                      QStringLiteral("ana"), QStringLiteral("E1"), QStringLiteral("100")});
    // Returning true says that the state could be read, unlike the probe in SetUp. State 1 is the
    // one the notice describes as detenido.
    TQvSysInfoStub::SetServiceStateProbe([](int &state) {
        state = 1;
        return true;
    });
    // What the user sees on the screen while the start waits.
    auto shownNotice = [] {
        // Gives the text of the visible notice, a question mark if the widget with that name is
        // not a label, and a null text if there is none. Both of the latter fail the check on the
        // text's beginning.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QStringLiteral("ServiceWaitNotice"))
                return qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text() : QStringLiteral("?");
        }
        return QString();
    };
    QStringList seen;
    // Takes the place of the real wait: each pause notes what is on the screen and returns at
    // once, so the test does not sleep.
    TQvSysInfoStub::SetSleeper([&](int) { seen << shownNotice(); });
    TRecordingMessageBox box;
    TestApp app;
    EXPECT_EQ(app.Inicializar(1, QStringLiteral("Título"), QStringLiteral("100")), 0);
    // The sleeper refers to locals of this test. It is removed before ASSERT_EQ, which could
    // return early and leave it with dangling references.
    TQvSysInfoStub::SetSleeper({});
    EXPECT_EQ(app.runs, 1);
    // Four pauses are the allowance for the whole start. If each part that asks the service waited
    // anew, there would be more.
    ASSERT_EQ(seen.size(), 4) << "waits of the whole start";
    for (const QString &text : seen)
        EXPECT_TRUE(text.startsWith(QStringLiteral("El Servicio de Información del Sistema se encuentra en estado "
                                                   "detenido.")))
            << text.toStdString();
    // The notice must be gone once the start is over.
    EXPECT_EQ(shownNotice(), QString());
}

TEST_F(StartUp, FailedLogOffIsToldAndTheProgramEndsWithCodeOneThroughItsExit)
{
    writeVersions({{1, QStringLiteral("1601000")}});
    // Makes the fake's LogOff fail, while the log-on and the run before it work as usual. That is
    // why the program has run once and the result is still 1.
    server->failing = {QStringLiteral("LogOff")};
    TRecordingMessageBox box;
    TestApp app;
    EXPECT_EQ(app.Inicializar(1, QStringLiteral("Título"), QStringLiteral("100")), 1);
    EXPECT_EQ(app.runs, 1);
    ASSERT_EQ(box.Requests.size(), 1);
    // Only the beginning is compared, as the text of the failure itself follows it.
    EXPECT_TRUE(box.Requests[0].Text.startsWith(QStringLiteral("No fue posible cerrar la sesión en el servidor de logueo: ")))
        << box.Requests[0].Text.toStdString();
    EXPECT_EQ(box.Requests[0].Icon(), TMessageIcon::Error);
    // The cleanup ran all the same: the handlers are taken back.
    EXPECT_FALSE(ApplicationShell::HasExceptionHandler());
    // The failed call is not repeated, and the server object is let go even so.
    EXPECT_EQ(server->count(QStringLiteral("LogOff")), 1);
    EXPECT_EQ(context->Logueo()->LogOnSvr(), nullptr);
}

TEST_F(StartUp, CancelledOrRefusedLogOnEndsWithoutRunning)
{
    const struct
    {
        const char *name;
        // State 12 is the user's own choice and shows nothing, 15 has a text of its own, and 99
        // has none and falls back to the general one. No company database is written, as the start
        // ends before it is needed.
        qint32 state;
        QString shown; // empty: nothing shown
    } cases[] = {
        {"user cancelled", 12, QString()},
        {"blocked user", 15, QStringLiteral("El usuario se encuentra bloqueado.")},
        {"state without a text", 99, TLogueoMv::GenericFailureText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->logOnAnswer = false;
        server->stateAfterLogOn = c.state;
        // A new recorder for each case, so the count of boxes starts from zero.
        TRecordingMessageBox box;
        TestApp app;
        EXPECT_EQ(app.Inicializar(1, QStringLiteral("T"), QStringLiteral("100")), 1);
        EXPECT_EQ(app.formsCreated, 0);
        EXPECT_EQ(app.runs, 0);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(box.Requests.isEmpty());
        } else {
            ASSERT_EQ(box.Requests.size(), 1);
            EXPECT_EQ(box.Requests[0].Text, c.shown);
            EXPECT_EQ(box.Requests[0].Icon(), TMessageIcon::Error);
        }
    }
}

TEST_F(StartUp, HandlerShowsTheTranslatedTextAndClosesOnALostConnection)
{
    TRecordingMessageBox box;
    // The handler is called directly, without the shell. A plain Exception shows its own text with
    // no icon and leaves the program running.
    TInitApp::AppException(nullptr, Exception(QStringLiteral("Algo salió mal")));
    ASSERT_EQ(box.Requests.size(), 1);
    EXPECT_EQ(box.Requests[0].Text, QStringLiteral("Algo salió mal"));
    EXPECT_EQ(box.Requests[0].Icon(), TMessageIcon::None);
    EXPECT_FALSE(ApplicationShell::Terminated());

    // A refusal the window also shows itself keeps its error icon.
    TInitApp::AppException(nullptr, EErrorMessage(QStringLiteral("Nro. de comprobante inválido")));
    ASSERT_EQ(box.Requests.size(), 2);
    EXPECT_EQ(box.Requests[1].Text, QStringLiteral("Nro. de comprobante inválido"));
    EXPECT_EQ(box.Requests[1].Icon(), TMessageIcon::Error);

    // For this error the handler drops the exception's own text, link, and shows the
    // lost-connection message. It also ends the program, with a code other than 0 so that the
    // caller can tell it from a normal exit.
    TInitApp::AppException(nullptr, EOleException(QStringLiteral("link"), 3709, QStringLiteral("ADO")));
    ASSERT_EQ(box.Requests.size(), 3);
    EXPECT_EQ(box.Requests[2].Text, TInitApp::ConnectionLostMessage);
    EXPECT_TRUE(ApplicationShell::Terminated());
    EXPECT_NE(ApplicationShell::TerminateCode(), 0);
}

TEST(StartUpHelp, HelpHookAnswersTrueAndCallsHelpOnlyWhenTheTopicCouldNotBeShown)
{
    // callHelp goes in and comes out through the same variable. Command 13 is the one case here
    // that turns it off; the other commands leave it on, and a false on entry stays false. The
    // hook itself answers true in every row.
    const struct
    {
        const char *name;
        int command;
        bool callHelpBefore;
        bool callHelpAfter;
    } cases[] = {
        {"topic of a missing help file", 1, true, true},
        {"popup topic of a missing help file", 8, true, true},
        {"popup position", 13, true, false},
        {"other command", 2, true, true},
        {"help not asked for", 13, false, false},
    };
    for (const auto &c : cases) {
        bool callHelp = c.callHelpBefore;
        EXPECT_TRUE(TInitApp::HtmlHelpHook(c.command, 10, callHelp)) << c.name;
        EXPECT_EQ(callHelp, c.callHelpAfter) << c.name;
        // A cursor set for the time of the call must not stay on the application's stack.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
    }
}

// A real window with the program's key hook, to press Enter in different kinds of control. It
// needs a context for EnterPorTab but no log-on.
class EnterAsTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = std::make_unique<TestContext>(QStringLiteral("dbInitApp"));
        Inicializacion = context.get();
        ApplicationShell::Install();
        ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
        auto *layout = new QVBoxLayout(&window);
        // The members are assigned while the list is built. Adding the widgets to the layout makes
        // window their parent, so it frees them and the raw pointers need no delete.
        for (QWidget *w : std::initializer_list<QWidget *>{first = new QLineEdit, memo = new QPlainTextEdit,
                                                          button = new QPushButton(QStringLiteral("OK")),
                                                          finder = new TQuickFinder(&window), last = new QLineEdit})
            layout->addWidget(w);
        // Only the program's Enter handling is looked at here, not the finder's own.
        finder->Editor()->removeEventFilter(finder);
        finder->Editor()->setFocusPolicy(Qt::StrongFocus);
        // Enter is expected to move along this chain, so each test's next widget is read from
        // here: first, memo, button, the finder's editor, last.
        QWidget::setTabOrder(first, memo);
        QWidget::setTabOrder(memo, button);
        QWidget::setTabOrder(button, finder->Editor());
        QWidget::setTabOrder(finder->Editor(), last);
        window.show();
        window.activateWindow();
        // Key presses and focus changes need an active window. If it does not become active, the
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        ApplicationShell::SetKeyHook({});
        Inicializacion = nullptr;
    }

    // Presses Enter in w; the widget that has the focus afterwards.
    QWidget *enterIn(QWidget *w)
    {
        // Events are handled before the key, so the focus has settled in w, and again after it, so
        // a move that was queued has taken place. Getting w back means that Enter did not move on.
        w->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(w, Qt::Key_Return);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }

    // Declared before window and so destroyed after it: the widgets go while the context still
    // exists.
    std::unique_ptr<TestContext> context;
    QWidget window;
    QLineEdit *first = nullptr;
    QPlainTextEdit *memo = nullptr;
    QPushButton *button = nullptr;
    TQuickFinder *finder = nullptr;
    QLineEdit *last = nullptr;
};

TEST_F(EnterAsTab, EnterMovesOnExceptWhereItHasAMeaning)
{
    EXPECT_EQ(enterIn(first), memo);

    // A text of several lines keeps Enter for itself: the focus stays and a line break is written.
    EXPECT_EQ(enterIn(memo), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));

    // A push button outside a dialog's defaults is pressed by Enter, as by Space.
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, &window, [&] { ++pressed; });
    EXPECT_EQ(enterIn(button), button);
    EXPECT_EQ(pressed, 1);

    // With text in it the finder's editor keeps the focus on Enter; once empty, it lets Enter move
    // on to the next control.
    finder->Editor()->setText(QStringLiteral("caja"));
    EXPECT_EQ(enterIn(finder->Editor()), finder->Editor());
    finder->Editor()->clear();
    EXPECT_EQ(enterIn(finder->Editor()), last);

    // With the switch off Enter no longer moves the focus, yet it still presses the button, which
    // brings the count to 2.
    context->EnterPorTab = false;
    EXPECT_EQ(enterIn(first), first);
    EXPECT_EQ(enterIn(button), button);
    EXPECT_EQ(pressed, 2);
}

TEST_F(EnterAsTab, EnterOnAnOpenListKeepsTheChosenItemAndMovesOn)
{
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Remito"), QStringLiteral("Factura"), QStringLiteral("Nota de crédito")});
    // Created and added after the combo box, so it comes next in the tab order and is where Enter
    // should lead.
    auto *next = new QLineEdit;
    window.layout()->addWidget(combo);
    window.layout()->addWidget(next);
    QCoreApplication::processEvents();
    combo->setFocus();
    combo->showPopup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(combo->view()->isVisible());
    // While the list is open the keys belong to the widget that has the focus. The view is used if
    // none is reported.
    QWidget *list = QApplication::focusWidget() ? QApplication::focusWidget() : combo->view();
    // From Remito, the current item at the start, two steps down pass Factura and reach Nota de
    // crédito.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // Two rounds, so that events set off by the first are handled too before the list and the
    // focus are looked at.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Nota de crédito"));
    // One Enter has to do both things: take the item from the list and move on from the combo box.
    EXPECT_EQ(QApplication::focusWidget(), next);
}

} // namespace

