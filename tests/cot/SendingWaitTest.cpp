// The wait for the agency's answer keeps the window's event loop going while
// the transfer runs on another thread: timers fire, the progress line counts
// the seconds against the limit, and the window takes no input: its close,
// Esc and its shortcuts are refused, the close and Esc with the message that
// the sending is under way.
#include "cot/uEsperaEnvio.h"

#include "app/MessageBoxPresenter.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

TEST(SendingWait, TheWindowStaysAliveAndRefusesEverythingWhileTheTransferRuns)
{
    TRecordingMessageBox messages;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("Enviar"), &window);
    layout->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QAction send(&window);
    send.setShortcut(Qt::Key_F10);
    window.addAction(&send);
    int sends = 0;
    QObject::connect(&send, &QAction::triggered, [&] { ++sends; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();

    QStringList progress;
    TEsperaEnvio espera(&window, 60s, [&](const QString &line) { progress << line; });

    // What a clerk does while the agency has not answered.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    QTimer::singleShot(300, &window, [&] { window.close(); });
    QTimer::singleShot(700, &window, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    QTimer::singleShot(900, &window, [&] {
        QTest::keyClick(button, Qt::Key_F10);
        QTest::keyClick(button, Qt::Key_Space);
        QTest::mouseClick(button, Qt::LeftButton);
    });

    std::atomic<bool> otherThread{false};
    const auto main = std::this_thread::get_id();
    espera.Ejecutar([&] {
        otherThread = std::this_thread::get_id() != main;
        std::this_thread::sleep_for(2500ms);
    });

    EXPECT_TRUE(otherThread);
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sends, 0);
    QStringList texts;
    for (const TMessageBoxRequest &r : messages.Requests)
        texts << r.Text;
    const QString enCurso = QStringLiteral("El envío a Rentas está en curso: la ventana no puede cerrarse ahora. Su "
                                           "resultado se mostrará al terminar.");
    EXPECT_EQ(texts, (QStringList{enCurso, enCurso}));
    ASSERT_GE(progress.size(), 3);
    EXPECT_EQ(progress.first(), QStringLiteral("Esperando la respuesta de Rentas: 0 s de 60 s"));
    EXPECT_TRUE(progress.contains(QStringLiteral("Esperando la respuesta de Rentas: 1 s de 60 s"))) << progress.join(u'|').toStdString();
    EXPECT_EQ(progress.last(), QString());

    // Once it ended, the window is the clerk's again.
    QTest::keyClick(button, Qt::Key_F10);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.close());
}
