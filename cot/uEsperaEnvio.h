#pragma once
// The wait for the agency's answer, with the window alive: the transfer runs
// on a thread of its own while the main thread's event loop goes on, so the
// window keeps painting and answering the desktop (the window manager's ping).
// Meanwhile the window takes no input: every key and click on it is refused,
// and a close request (the title bar's button, Alt+F4) or Esc is answered
// with a message that the sending is under way, and refused. A message box
// opened meanwhile takes its own keys. The progress line tells the seconds
// gone by and the limit.
//
// Main thread only. The work must not touch widgets, datasets or the log:
// only the transfer itself runs on the other thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class TEsperaEnvio : public QObject
{
public:
    // Ventana: the window whose input is held; Avance: where the progress line
    // goes (the splash's second line), may be empty.
    TEsperaEnvio(QWidget *Ventana, std::chrono::milliseconds Limite, std::function<void(const QString &)> Avance);
    ~TEsperaEnvio() override;
    TEsperaEnvio(const TEsperaEnvio &) = delete;
    TEsperaEnvio &operator=(const TEsperaEnvio &) = delete;

    // Runs Trabajo on another thread and returns once it ended. Trabajo must
    // not throw.
    void Ejecutar(const std::function<void()> &Trabajo);

    static QString TextoEnCurso();
    static QString TextoAvance(qint64 Segundos, std::chrono::milliseconds Limite);

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;

private:
    bool DeLaVentana(QObject *Objeto) const;
    bool DelModal(QObject *Objeto) const;
    void Avisar();

    QPointer<QWidget> FVentana;
    std::chrono::milliseconds FLimite;
    std::function<void(const QString &)> FAvance;
    bool FAvisando = false;
    bool FAvisoPendiente = false;
};
