/*
 * Runs a blocking job on a thread of its own while the calling thread keeps a nested event loop
 * going, so the window is still drawn and shows the seconds passed. During that time an event
 * filter on the whole application refuses the window's closing and the user's input, except for
 * input to an active modal dialog. Refusing a close, Escape or Alt+F4 also queues a message saying
 * why. Ejecutar returns only once the job has ended and its thread has been joined.
 */
#include "uEsperaEnvio.h"

#include "app/UInitApplication.h"
#include "app/uMirvaMessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <thread>

TEsperaEnvio::TEsperaEnvio(QWidget *Ventana, std::chrono::milliseconds Limite,
                           std::function<void(const QString &)> Avance)
    : FVentana(Ventana), FLimite(Limite), FAvance(std::move(Avance))
{
}

TEsperaEnvio::~TEsperaEnvio() = default;

QString TEsperaEnvio::TextoEnCurso()
{
    return QStringLiteral("El envío a Rentas está en curso: la ventana no puede cerrarse ahora. Su resultado se "
                          "mostrará al terminar.");
}

QString TEsperaEnvio::TextoAvance(qint64 Segundos, std::chrono::milliseconds Limite)
{
    // Whole seconds, rounded down. The limit is only shown: nothing here ends the job when it is
    // reached.
    return QStringLiteral("Esperando la respuesta de Rentas: %1 s de %2 s")
        .arg(Segundos)
        .arg(std::chrono::duration_cast<std::chrono::seconds>(Limite).count());
}

void TEsperaEnvio::Ejecutar(const std::function<void()> &Trabajo)
{
    // Trabajo runs outside the calling thread, so it must not touch widgets, and an exception
    // leaving it would end the program.
    QEventLoop loop;
    std::atomic<bool> terminado{false};
    QElapsedTimer reloj;
    reloj.start();
    QTimer segundos;
    segundos.setInterval(1000);
    auto avance = [&] {
        if (FAvance)
            FAvance(TextoAvance(reloj.elapsed() / 1000, FLimite));
    };
    QObject::connect(&segundos, &QTimer::timeout, &loop, avance);
    // Shown at once with 0 s, instead of after the first second.
    avance();
    segundos.start();
    std::thread hilo([&] {
        Trabajo();
        // Set before the loop is told to quit: woken with the flag still false, the wait below
        // would enter the loop again with nothing left to end it.
        terminado = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    qApp->installEventFilter(this);
    // A message box answered meanwhile may end a loop of its own: this one
    // goes on until the transfer ended.
    while (!terminado)
        loop.exec();
    // The thread uses this function's locals, the loop among them, so it must finish before they
    // go.
    hilo.join();
    qApp->removeEventFilter(this);
    segundos.stop();
    // An empty text tells the receiver that the wait is over.
    if (FAvance)
        FAvance(QString());
}

bool TEsperaEnvio::DeLaVentana(QObject *Objeto) const
{
    if (!FVentana)
        return false;
    if (auto *w = qobject_cast<QWidget *>(Objeto))
        return w == FVentana || FVentana->isAncestorOf(w) || w->window() == FVentana;
    // Qt delivers native events to the QWindow before the widget, so both forms are recognised.
    if (auto *v = qobject_cast<QWindow *>(Objeto))
        return v == FVentana->windowHandle();
    return false;
}

bool TEsperaEnvio::DelModal(QObject *Objeto) const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto *w = qobject_cast<QWidget *>(Objeto))
        return w == modal || modal->isAncestorOf(w);
    if (auto *v = qobject_cast<QWindow *>(Objeto))
        return v == modal->windowHandle();
    return false;
}

bool TEsperaEnvio::eventFilter(QObject *Objeto, QEvent *Evento)
{
    switch (Evento->type()) {
    case QEvent::Close:
        if (!DeLaVentana(Objeto))
            return false;
        // Ignoring keeps the window open; returning true keeps the event from reaching it at all.
        Evento->ignore();
        Avisar();
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    {
        // Message boxes, this class's own included, can still be answered. Input to any other
        // window is refused, not just to FVentana.
        if (DelModal(Objeto))
            return false;
        if (Evento->type() == QEvent::ShortcutOverride) {
            // Taken here, so no shortcut of the window runs: the key press that follows is refused below.
            Evento->accept();
            return true;
        }
        if (Evento->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(Evento);
            // Alt+F4 reaches the program itself where no window manager takes it.
            if (k->key() == Qt::Key_Escape || (k->key() == Qt::Key_F4 && (k->modifiers() & Qt::AltModifier)))
                Avisar();
        }
        return true;
    }
    // Painting, timers and the rest pass, which keeps the window drawn and the seconds counting.
    default:
        return false;
    }
}

void TEsperaEnvio::Avisar()
{
    // One message at a time, and never from inside the event being refused.
    if (FAvisando || FAvisoPendiente)
        return;
    // Covers the time until the timer fires; FAvisando covers the time the box is open, when its
    // own loop may deliver more refused events.
    FAvisoPendiente = true;
    QTimer::singleShot(0, this, [this] {
        FAvisoPendiente = false;
        FAvisando = true;
        MirvaMessageBoxWnd(FVentana, TextoEnCurso(), TInitApp::ApplicationTitle(), MB_OK | MB_ICONINFORMATION, 0);
        FAvisando = false;
    });
}
