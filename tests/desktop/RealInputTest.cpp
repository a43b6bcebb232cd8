// The real-desktop layer itself: keys reach the widget the window manager
// focused, typed text arrives whole (accents and capitals too), and the
// program's real message box is answered by a real key press.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "app/MessageBoxFlags.h"
#include "app/SystemMessageBox.h"

#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct TwoEdits : QWidget
{
    TwoEdits()
    {
        setWindowTitle(QStringLiteral("Dos campos"));
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
        resize(300, 100);
    }
    QLineEdit *first;
    QLineEdit *second;
};

} // namespace

TEST(RealInputTest, KeysGoWhereTheWindowManagerPutTheFocus)
{
    ASSERT_FALSE(desktop::displayName().isEmpty());
    TwoEdits window;
    ASSERT_TRUE(desktop::showAndActivate(&window));
    EXPECT_EQ(desktop::focused(), window.first);

    desktop::type(QStringLiteral("Año 31/02, Ñandú"));
    desktop::press(Qt::Key_Tab);
    desktop::type(QStringLiteral("ok"));

    EXPECT_EQ(window.first->text(), QStringLiteral("Año 31/02, Ñandú"));
    EXPECT_EQ(window.second->text(), QStringLiteral("ok"));
    EXPECT_EQ(desktop::focused(), window.second);
}

TEST(RealInputTest, TheRealMessageBoxIsAnsweredByAKeyAndGivesTheFocusBack)
{
    TwoEdits window;
    int answer = 0;
    QShortcut shortcut(QKeySequence(Qt::Key_F5), &window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] {
        answer = TSystemMessageBox::Execute(&window, QStringLiteral("¿Desea continuar?"),
                                            QStringLiteral("Pregunta"), MB_YESNO | MB_ICONQUESTION);
    });
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.second);
    ASSERT_EQ(desktop::focused(), window.second);

    desktop::ModalAnswer boxes({{desktop::Key(Qt::Key_Right), desktop::Key(Qt::Key_Space)}});
    desktop::press(Qt::Key_F5);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("¿Desea continuar?")});
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answer, IDNO);
    ASSERT_TRUE(desktop::waitUntil([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(desktop::focused(), window.second);
}
