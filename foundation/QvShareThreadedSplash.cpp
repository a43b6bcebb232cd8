#include "QvShareThreadedSplash.h"

#include "Exceptions.h"

#include "platform/win/ExeInfo.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

namespace {

// The frame the window system adds around the client area.
constexpr int kEdge = 2;

QByteArray encode(const QString &text)
{
    return text.toUtf8().toBase64();
}

} // namespace

TThreadedSplash::TThreadedSplash(const QString &QvProgressFilePath) : FQvProgressFilePath(QvProgressFilePath) {}

TThreadedSplash::~TThreadedSplash()
{
    if (!FProcess)
        return;
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->write("quit\n");
        FProcess->waitForBytesWritten(200);
        FProcess->closeWriteChannel();
        if (!FProcess->waitForFinished(1500)) {
            FProcess->kill();
            FProcess->waitForFinished(1000);
        }
    }
}

QString TThreadedSplash::HelperPath()
{
    const QString env = qEnvironmentVariable("GENCOT_SPLASH_HELPER");
    if (!env.isEmpty())
        return env;
    return platform::win::ExeInfo::programDir() + QStringLiteral("/gencot-splash");
}

void TThreadedSplash::fail(const QString &message)
{
    if (!FOnException)
        return;
    try {
        FOnException(Exception(message));
    } catch (...) {
        // A handler that throws must not take the caller's work down.
    }
}

void TThreadedSplash::Show()
{
    if (FShowing)
        return;
    FShowing = true;

    const int height = (FMensaje2.isEmpty() && FMensajePpal.isEmpty()) ? 80 : 160;
    const int outerW = FWidth + 2 * kEdge;
    const int outerH = height + (FVisibleCancelButton ? 10 : 2) * kEdge;
    QPoint at;
    if (FOwner) {
        const QRect r = FOwner->isWindow() ? FOwner->frameGeometry()
                                           : QRect(FOwner->mapToGlobal(QPoint(0, 0)), FOwner->size());
        at = QPoint(r.x() + (r.width() - FWidth) / 2, r.y() + (r.height() - height) / 2);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        at = QPoint(work.x() + (work.width() - outerW) / 2, work.y() + (work.height() - outerH) / 2);
    }

    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessChannelMode(QProcess::SeparateChannels);
    FProcess->setStandardErrorFile(QProcess::nullDevice());
    const QStringList args = {
        QStringLiteral("--text"), QString::fromLatin1(encode(FText)),
        QStringLiteral("--mensaje2"), QString::fromLatin1(encode(FMensaje2)),
        QStringLiteral("--ppal"), QString::fromLatin1(encode(FMensajePpal)),
        QStringLiteral("--width"), QString::number(FWidth),
        QStringLiteral("--height"), QString::number(height),
        QStringLiteral("--x"), QString::number(at.x()),
        QStringLiteral("--y"), QString::number(at.y()),
        QStringLiteral("--cancel-button"), FVisibleCancelButton ? QStringLiteral("1") : QStringLiteral("0"),
    };
    // The splash window is a program of its own: a failure names it.
    const QString helper = HelperPath();
    const QFileInfo info(helper);
    if (!info.exists()) {
        fail(QStringLiteral("TThreadedSplash.CreateSplashWindow: no se encuentra el programa de la ventana de espera %1")
                 .arg(helper));
        FProcess.reset();
        return;
    }
    if (!info.isFile() || !info.isExecutable()) {
        fail(QStringLiteral("TThreadedSplash.CreateSplashWindow: el programa de la ventana de espera %1 no se puede "
                            "ejecutar")
                 .arg(helper));
        FProcess.reset();
        return;
    }
    FProcess->start(helper, args);
    if (!FProcess->waitForStarted(3000))
        fail(QStringLiteral("TThreadedSplash.CreateSplashWindow: no se pudo iniciar el programa de la ventana de "
                            "espera %1: %2")
                 .arg(helper, FProcess->errorString()));
}

void TThreadedSplash::readHelper()
{
    if (!FProcess)
        return;
    // No event loop runs while the caller works: look at the pipe directly.
    while (FProcess->state() == QProcess::Running && FProcess->waitForReadyRead(0)) {
    }
    FPending += FProcess->readAllStandardOutput();
    qsizetype nl;
    while ((nl = FPending.indexOf('\n')) >= 0) {
        const QByteArray line = FPending.left(nl).trimmed();
        FPending.remove(0, nl + 1);
        if (line == "cancel") {
            FCancel = true;
        } else if (line.startsWith("ready ")) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 5)
                FWindow = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
        } else if (line.startsWith("error ")) {
            fail(QString::fromUtf8(QByteArray::fromBase64(line.mid(6))));
        }
    }
}

bool TThreadedSplash::Cancel()
{
    readHelper();
    return FCancel;
}

QRect TThreadedSplash::WindowGeometry()
{
    readHelper();
    return FWindow;
}

qint64 TThreadedSplash::HelperProcessId() const
{
    return FProcess ? FProcess->processId() : 0;
}

void TThreadedSplash::send(const QByteArray &command, const QString &text)
{
    if (!FProcess || FProcess->state() != QProcess::Running)
        return;
    QByteArray line = command;
    if (!text.isNull())
        line += ' ' + encode(text);
    FProcess->write(line + '\n');
    FProcess->waitForBytesWritten(500);
}

void TThreadedSplash::SetText(const QString &value)
{
    FText = value;
    send("text", value);
}

void TThreadedSplash::SetMensaje2(const QString &value)
{
    FMensaje2 = value;
    send("mensaje2", value);
}

void TThreadedSplash::SetMensajePpal(const QString &value)
{
    FMensajePpal = value;
    send("ppal", value);
}

void TThreadedSplash::PressCancelButton()
{
    send("press");
}
