// The touch log-on on a real desktop: Enter on the password does the log-on
// and nothing else, the on-screen keyboard leaves the boxes and the error
// line in sight, and the screen covers the display also where no window
// manager maximises it (a kiosk terminal).
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "app/uContextualFunctionBar.h"
#include "app/uFrmLogueoKuvel.h"
#include "app/uInicializacion.h"
#include "app/uQvTouchKeyboard.h"
#include "app/uScrollableButtonPanel.h"
#include "platform/ui/ApplicationShell.h"
#include "support/ContextDoubles.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class TouchLogOnDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = std::make_unique<testsupport::TestContext>(QStringLiteral("dbTouchLogOn"));
        Inicializacion = context.get();
        platform::ui::ApplicationShell::Install();
        view = std::make_unique<TfrmLogueoKuvel>();
        view->SetOnLogUser([this] {
            ++attempts;
            view->InvalidUser(QStringLiteral("rechazado"));
        });
    }
    void TearDown() override
    {
        view.reset();
        platform::ui::ApplicationShell::SetKeyHook({});
        Inicializacion = nullptr;
    }

    // Where a widget of the view lies, in the view's coordinates.
    QRect placeOf(const QWidget *w) const { return QRect(w->mapTo(view.get(), QPoint(0, 0)), w->size()); }
    QRect keyboardPlace() const { return view->KeyBoard()->Bounds().translated(-view->mapToGlobal(QPoint(0, 0))); }

    std::unique_ptr<testsupport::TestContext> context;
    std::unique_ptr<TfrmLogueoKuvel> view;
    int attempts = 0;
};

TEST_F(TouchLogOnDesktop, EnterAfterAWrongPasswordOnlyTellsTheError)
{
    ASSERT_TRUE(desktop::showAndActivate(view.get()));
    ASSERT_EQ(desktop::focused(), view->edtUser);
    desktop::type(QStringLiteral("demo"));
    desktop::press(Qt::Key_Return);
    ASSERT_EQ(desktop::focused(), view->edtPass);
    desktop::type(QStringLiteral("mala"));
    desktop::press(Qt::Key_Return);

    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(view->lblErrorUser->isVisible());
    EXPECT_FALSE(view->KeyBoard()->Visible()) << "\"Teclado\" was pressed as well";
    EXPECT_EQ(desktop::focused(), view->edtUser);
}

TEST_F(TouchLogOnDesktop, TheKeyboardLeavesTheBoxesAndTheErrorLineInSight)
{
    // A small touch screen; the view is not maximised here, so that its size is the test's.
    view->setWindowState(Qt::WindowNoState);
    view->resize(1024, 700);
    ASSERT_TRUE(desktop::showAndActivate(view.get()));
    ASSERT_TRUE(desktop::waitUntil([&] { return view->size() == QSize(1024, 700); }));
    view->InvalidUser(QStringLiteral("rechazado"));
    ASSERT_TRUE(view->lblErrorUser->isVisible());

    TSmartButton2 *teclado = view->FunctionBar()->GetButton(view->actTeclado);
    ASSERT_NE(teclado, nullptr);
    desktop::click(teclado);
    ASSERT_TRUE(view->KeyBoard()->Visible());
    for (const QWidget *w : std::initializer_list<const QWidget *>{view->edtUser, view->edtPass, view->lblErrorUser}) {
        EXPECT_FALSE(keyboardPlace().intersects(placeOf(w)))
            << w->objectName().toStdString() << " under the keyboard";
        EXPECT_TRUE(view->rect().contains(placeOf(w))) << w->objectName().toStdString() << " off the screen";
    }

    // Hidden again, the boxes go back to their place.
    const QRect typedAt = placeOf(view->grpContainerUser);
    desktop::click(teclado);
    EXPECT_FALSE(view->KeyBoard()->Visible());
    EXPECT_GE(placeOf(view->grpContainerUser).top(), typedAt.top());
    EXPECT_EQ(placeOf(view->grpContainerUser).top(), view->height() / 2 - view->grpContainerUser->height() / 2 + 60);
}

// Runs in a child process on an X server without a window manager.
TEST_F(TouchLogOnDesktop, WithoutAWindowManagerTheScreenIsCovered)
{
    if (qEnvironmentVariableIsEmpty("GENCOT_DESKTOP_BARE"))
        GTEST_SKIP() << "runs inside KioskTerminal";
    view->show();
    ASSERT_TRUE(desktop::waitUntil([&] { return view->isVisible() && view->windowHandle()->isExposed(); }));
    const QRect screen = view->screen()->geometry();
    EXPECT_TRUE(desktop::waitUntil([&] { return view->frameGeometry() == screen; }))
        << view->frameGeometry().width() << "x" << view->frameGeometry().height() << " on " << screen.width() << "x"
        << screen.height();
}

TEST(KioskTerminal, TouchLogOnWithoutAWindowManager)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GENCOT_DESKTOP_BARE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TouchLogOnDesktop.WithoutAWindowManagerTheScreenIsCovered")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
