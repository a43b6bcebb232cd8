#pragma once
// The start-up of a program of the suite: the command line, the banners, the
// log-on, the data-version check, the program's forms and the message loop.
// A program derives its class and fills in CrearFormularios. The class also
// holds the application-wide handlers the start-up installs: the exception
// handler, the help hook and the Enter-as-Tab hook.
// Main thread only; needs the application context (Inicializacion).
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

class QKeyEvent;
class QObject;
class TQvFrmTransient;

class TInitApp
{
public:
    TInitApp() = default;
    virtual ~TInitApp() = default;
    TInitApp(const TInitApp &) = delete;
    TInitApp &operator=(const TInitApp &) = delete;

    virtual void AntesDeIniciar() {}
    virtual void DespuesDeVerificar() {}
    // Takes the application's handlers back.
    virtual void Finalizar();
    virtual void CrearFormularios() = 0;
    // The message loop; its exit code.
    virtual int Ejecutar();

    // The whole start-up and run; the process's exit code: the loop's after a
    // normal end, 1 after a start that failed (log-on refused or cancelled, a
    // raised start-up step).
    int Inicializar(int Modulo, const QString &Titulo, const QString &IdMenu);
    // Logs on again with the given user, company and menu, then checks the data version.
    void Inicializar(int Modulo, const QString &Titulo, const QString &IdMenu, const QString &Param3,
                     const QString &Param4, const QString &Param5);
    // The restaurant log-on's success callback.
    bool OnSuccessful(const QString &aUser, const QString &aCompanie, QString &Error);

    static void AppException(QObject *Sender, const std::exception &E);
    // Enter as Tab while the context asks for it; Handled when the Enter became a Tab.
    static void OnMsgTabTranslate(QObject *Target, QKeyEvent *Msg, bool &Handled);
    static bool HtmlHelpHook(int Command, qint64 Data, bool &CallHelp);

    // Banners show unless parameters 1 and 2 are both "XXX" and there are exactly 8.
    static bool MostrarBanners(const QStringList &arguments);
    static bool EsMenuRestaurante(const QString &IdMenu);
    static void CheckDataVersion();
    static bool IsDebugKuvelSet();
    // The first four characters of a version text without its points, trimmed, upper-cased.
    static QString DataVersionKey(const QString &version);
    static const QString DataVersion;
    static const QString DataVersionMessage;
    static const QString ConnectionLostMessage;

    static QString ApplicationTitle();
    // Relabels the title for the installation's legislation and makes it the application's title.
    static void SetApplicationTitle(const QString &Titulo);

protected:
    void RunPostLogonSequence();
    std::unique_ptr<TQvFrmTransient> CargarSplashEspera(const QString &text);
    static void CerrarSplash(std::unique_ptr<TQvFrmTransient> &splash);

    int FModulo = 0;
    QString FIdMenu;
    bool FBanners = true;
    int FExitCode = 0;
};
