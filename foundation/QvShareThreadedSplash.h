#pragma once
// A small waiting window ("Cargando..." and an animation) that keeps moving
// while the main thread is busy and pumps no events. Qt widgets belong to the
// main thread, so the window lives in a helper process of ours
// ("gencot-splash", beside the program or named by GENCOT_SPLASH_HELPER),
// which this object starts, feeds and stops.
//
// Owner: the main thread creates, changes and destroys it; nothing here waits
// on the helper for long: every exchange has a bounded wait, and destruction
// ends the helper by force when it does not stop in time. One splash at a time.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QProcess;
class QTemporaryFile;

using TOnException = std::function<void(const std::exception &)>;

class TThreadedSplash
{
public:
    // The folder that would hold a prepared animation; the helper draws its own.
    explicit TThreadedSplash(const QString &QvProgressFilePath = QString());
    virtual ~TThreadedSplash();

    void Show();
    bool Showing() const { return FShowing; }
    // Whether the user pressed "Cancelar"; the caller polls it between steps.
    bool Cancel();

    QString Text() const { return FText; }
    void SetText(const QString &value);
    QString Mensaje2() const { return FMensaje2; }
    void SetMensaje2(const QString &value);
    QString MensajePpal() const { return FMensajePpal; }
    void SetMensajePpal(const QString &value);
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    QWidget *Owner() const { return FOwner; }
    void SetOwner(QWidget *value) { FOwner = value; }
    TOnException OnException() const { return FOnException; }
    void SetOnException(TOnException handler) { FOnException = std::move(handler); }
    void SetVisibleCancelButton(bool Visible) { FVisibleCancelButton = Visible; }
    bool GetVisibleCancelButton() const { return FVisibleCancelButton; }

    // The window once the helper has shown it (outer bounds on the screen);
    // empty before. Reading it never blocks.
    QRect WindowGeometry();
    // Presses the window's "Cancelar" button as a user would (automation, tests).
    void PressCancelButton();
    qint64 HelperProcessId() const;

    static QString HelperPath();

private:
    void send(const QByteArray &command, const QString &text = QString());
    // Hands the helper what it can take now, never waiting for it.
    void flush();
    void readHelper();
    // Reports, once, a helper that ended without being told to.
    void checkEnded();
    void fail(const QString &message);

    QString FQvProgressFilePath;
    bool FShowing = false;
    QString FText = QStringLiteral("Cargando...");
    QString FMensaje2;
    QString FMensajePpal;
    int FWidth = 272;
    QPointer<QWidget> FOwner;
    TOnException FOnException;
    bool FVisibleCancelButton = false;
    bool FCancel = false;
    QRect FWindow;
    QByteArray FPending;
    // Lines kept back while the helper does not read: the latest of each kind.
    QList<QByteArray> FHeld;
    bool FStallLogged = false;
    bool FReady = false;
    bool FEndReported = false;
    // What the helper says on its standard error, for the report of its end;
    // its name is removed once the helper has it open.
    std::unique_ptr<QTemporaryFile> FErrors;
    std::unique_ptr<QProcess> FProcess;
};
