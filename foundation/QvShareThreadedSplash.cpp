#include "QvShareThreadedSplash.h"

#include "Exceptions.h"
#include "uQvWriteToLog.h"

#include "platform/win/ExeInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryFile>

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
    // A helper that is already gone was not stopped by us: say so.
    checkEnded();
    if (FProcess->state() != QProcess::NotRunning) {
        flush();
        // A helper that does not read would not read "quit" either.
        if (FProcess->bytesToWrite() > 0 || !FHeld.isEmpty()) {
            FProcess->kill();
            FProcess->waitForFinished(1000);
            return;
        }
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
    // A file rather than a pipe: nobody reads a pipe while the caller works,
    // and a helper that filled one would hang.
    FErrors = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/gencot-splash-XXXXXX.err"));
    if (FErrors->open()) {
        FProcess->setStandardErrorFile(FErrors->fileName());
    } else {
        FErrors.reset();
        FProcess->setStandardErrorFile(QProcess::nullDevice());
    }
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
    const bool started = FProcess->waitForStarted(3000);
    // The helper opened the file before it started: from here on only the
    // open handles keep it, and a program killed leaves nothing behind.
    if (FErrors)
        QFile::remove(FErrors->fileName());
    if (!started)
        fail(QStringLiteral("TThreadedSplash.CreateSplashWindow: no se pudo iniciar el programa de la ventana de "
                            "espera %1: %2")
                 .arg(helper, FProcess->errorString()));
}

void TThreadedSplash::readHelper()
{
    if (!FProcess)
        return;
    flush();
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
            FReady = true;
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 5)
                FWindow = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
        } else if (line.startsWith("error ")) {
            fail(QString::fromUtf8(QByteArray::fromBase64(line.mid(6))));
        }
    }
    checkEnded();
}

void TThreadedSplash::checkEnded()
{
    if (!FProcess || FEndReported)
        return;
    // Nothing pumps events here: ask the process directly, without waiting.
    if (FProcess->state() != QProcess::NotRunning && !FProcess->waitForFinished(0))
        return;
    if (FProcess->error() == QProcess::FailedToStart)
        return; // reported by Show
    FEndReported = true;
    // Whatever it still wrote before it ended.
    FPending += FProcess->readAllStandardOutput();
    if (FPending.contains("ready "))
        FReady = true;
    QString message = FReady ? QStringLiteral("TThreadedSplash: el programa de la ventana de espera %1 terminó mientras "
                                              "se mostraba la ventana")
                             : QStringLiteral("TThreadedSplash.CreateSplashWindow: el programa de la ventana de espera "
                                              "%1 terminó sin mostrar la ventana");
    message = message.arg(FProcess->program());
    if (FProcess->exitStatus() == QProcess::CrashExit)
        message += QStringLiteral(" (terminado por la señal %1)").arg(FProcess->exitCode());
    else
        message += QStringLiteral(" (código %1)").arg(FProcess->exitCode());
    if (FErrors) {
        QFile &errors = *FErrors;
        if (errors.seek(0)) {
            // Its first line names the cause ("could not connect to display"),
            // past the warnings of the toolkit's classes ("QStandardPaths: ..."),
            // which any run may print; with none, no cause is named.
            static const QRegularExpression warning(QStringLiteral("^Q[A-Za-z0-9_]+(::[A-Za-z0-9_~]+)*(\\(\\))?: "));
            for (const QByteArray &line : errors.read(4096).split('\n')) {
                const QString text = QString::fromUtf8(line).trimmed();
                if (!text.isEmpty() && !warning.match(text).hasMatch()) {
                    message += QStringLiteral(": ") + text.left(200);
                    break;
                }
            }
        }
    }
    fail(message);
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
    checkEnded();
    if (!FProcess || FProcess->state() != QProcess::Running)
        return;
    QByteArray line = command;
    if (!text.isNull())
        line += ' ' + encode(text);
    line += '\n';
    // An older line of the same kind not taken yet is stale.
    const QByteArray kind = command + ' ';
    FHeld.removeIf([&](const QByteArray &held) { return held.startsWith(kind) || held == line; });
    FHeld.append(line);
    flush();
}

void TThreadedSplash::flush()
{
    if (!FProcess || FProcess->state() != QProcess::Running)
        return;
    // No event loop runs while the caller works; a wait of no time writes
    // what the pipe takes now.
    if (FProcess->bytesToWrite() > 0)
        FProcess->waitForBytesWritten(0);
    while (!FHeld.isEmpty() && FProcess->bytesToWrite() == 0) {
        FProcess->write(FHeld.takeFirst());
        FProcess->waitForBytesWritten(0);
    }
    if (FProcess->bytesToWrite() > 0 && !FStallLogged) {
        FStallLogged = true;
        TManagedLogFile::Write(ltError, QStringLiteral("TThreadedSplash: el programa de la ventana de espera %1 dejó de "
                                                       "leer; sus textos se le envían cuando vuelva a leer")
                                            .arg(FProcess->program()));
    }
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
