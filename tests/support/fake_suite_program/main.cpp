// A small program of the suite for the launcher and keyboard tests. It notes
// in $FAKE_SUITE_LOG (one line each) its start with its command line and every
// window message it receives on its application socket and on the keyboard's
// broadcast messages; WM_CLOSE ends it.
//   FAKE_SUITE_NO_WINDOW=1   run without an application window
//   FAKE_SUITE_LIFETIME_MS   ends by itself after this long (default 60 s),
//                            so a failed test never leaves it behind
#include "platform/remoting/WindowMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

using namespace platform::remoting;

namespace {

void note(const QString &line)
{
    QFile log(qEnvironmentVariable("FAKE_SUITE_LOG"));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append))
        return;
    log.write(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationPid()).arg(line).toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    note(QStringLiteral("started ") + QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));

    const int lifetime = qEnvironmentVariableIsSet("FAKE_SUITE_LIFETIME_MS")
                             ? qEnvironmentVariableIntValue("FAKE_SUITE_LIFETIME_MS")
                             : 60000;
    QTimer::singleShot(lifetime, &app, [] {
        note(QStringLiteral("timeout"));
        QCoreApplication::quit();
    });

    MessageEndpoint window;
    if (qEnvironmentVariableIntValue("FAKE_SUITE_NO_WINDOW") != 1) {
        QObject::connect(&window, &MessageEndpoint::messageReceived, &app, [](quint32 msg, qint64 w, qint64 l) {
            note(QStringLiteral("message %1 %2 %3").arg(msg).arg(w).arg(l));
            if (msg == WM_CLOSE)
                QCoreApplication::quit();
        });
        window.listenApplication();
    }

    const QStringList names = {QStringLiteral("WM_QVKEYBOARDPOS"), QStringLiteral("WM_QVKEYBOARDSETFIXED"),
                               QStringLiteral("WM_QVKEYBOARDGETPOS"), QStringLiteral("WM_QVKEYBOARDSETTYPE")};
    QList<MessageEndpoint *> listeners;
    for (const QString &name : names) {
        auto *listener = new MessageEndpoint(&app);
        QObject::connect(listener, &MessageEndpoint::messageReceived, &app, [name](quint32, qint64 w, qint64 l) {
            note(QStringLiteral("broadcast %1 %2 %3").arg(name).arg(w).arg(l));
        });
        listener->listenBroadcast(name);
    }
    return app.exec();
}
