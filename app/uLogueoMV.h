#pragma once
// The program's client of the suite's log-on server: logs on with the user,
// company and menu id of the start, or takes over a host program's log-on,
// and then answers the log-on's values (folders, the suite's INI text,
// images, the two connection strings deciphered), each asked of the server
// once and cached. The application context owns the one instance of the run.
// Main thread only: the server is used from the thread that created it.
#include "platform/logon/LogOnServer.h"
#include "platform/win/ResourceModule.h"

#include <QString>

#include <functional>
#include <memory>

// What the log-on needs of the application around it; tests stand in a fake.
class TLogueoHost
{
public:
    virtual ~TLogueoHost() = default;
    virtual void ProcessMessages();
    virtual void BringToFront();
    // Handle of the application's window handed to the server; 0 when none.
    virtual qint32 WindowHandle();
    // Command-line parameter by position, the program being 0, as started
    // (before Qt removed its own options).
    virtual QString ParamStr(int index);
    // Ends the process with the exit code; must not return.
    [[noreturn]] virtual void Halt(int exitCode);
};

class TLogueoMv
{
public:
    using ILogOn = platform::logon::ILogOn;
    using LogOnFactory = std::function<std::shared_ptr<ILogOn>()>;

    // How CreateLogon makes a server; an empty factory restores the
    // installation's own server.
    static void SetCoLogOnFactory(LogOnFactory factory);

    // The text the user reads for a server state; empty for a cancel and for
    // states without a text.
    static QString StateText(qint32 state);
    // Told when a log-on failed and nothing more precise is known.
    static QString GenericFailureText();

    TLogueoMv();
    explicit TLogueoMv(std::shared_ptr<TLogueoHost> host);
    ~TLogueoMv();
    TLogueoMv(const TLogueoMv &) = delete;
    TLogueoMv &operator=(const TLogueoMv &) = delete;

    // User, company and (when IdMenu is empty) menu id from the command
    // line's parameters 3, 4 and 5. Never raise.
    bool ActivateLogon(qint32 Module, const QString &InfoStr, QString &Err);
    bool ActivateLogon(qint32 Module, const QString &InfoStr, const QString &Param3, const QString &Param4,
                       const QString &Param5, QString &Err);
    void CreateLogon(QString &Err);
    // Takes over a host program's log-on when it agrees with this object's;
    // a failing server call raises.
    bool AttachLogonEx(std::shared_ptr<ILogOn> LogonEx, qint32 Module, const QString &IdMenu, QString &Err);
    // Logs off a server this object created and releases the server in every
    // case. A failed log-off never ends the process from here (a cleanup or a
    // refusal is under way): it is logged and kept for the start-up, which
    // tells the user and ends the program with exit code 1.
    void DeActivateLogon();
    bool LogOffFailed() const { return !FLogOffError.isEmpty(); }
    QString LogOffError() const { return FLogOffError; }
    bool LogOnCanceledByUser() const;

    void BroadcastNotification(qint32 NotificationCode, const QString &Params);
    void SendNotification(const QString &TerminalName, qint32 NotificationCode, const QString &Params);

    bool LogOnCanceled() const { return FLogOnCanceled; }
    void SetLogOnCanceled(bool value) { FLogOnCanceled = value; }
    std::shared_ptr<ILogOn> LogOnSvr() const { return FLogOnSvr; }
    qint32 LogState() const { return fLogState; }
    QString Opciones() const { return fOpciones; }
    bool LogAttach() const { return fLogAttach; }

    // Cached getters. Apart from SystemDir and DllResource they need a server
    // (a log-on that went through); a failing server call raises.
    QString InstalledModules();
    QString SystemDir();
    QString ConfigDir();
    QString MirvaIni();
    QString ActiveUserName();
    QString ActiveCompanyName();
    QString ActiveCompanyId();
    QString DataDir();
    QString CountryCode();
    QString SystemType();
    QString ImageNameSplash();
    QString ImageNameLogin();
    QString ImageNameTransient();
    platform::win::HMODULE DllResource();
    QString ConnectionString();
    QString SystemConnectionString();
    QString DirComunes();
    QString DirComunesDB();
    std::shared_ptr<platform::logon::IApplicationNotifier> AppNotif();

    QString IdMenu;

private:
    bool LogOn(qint32 Module, const QString &InfoStr, const QString &User, const QString &Company, QString &Err);
    ILogOn &Server() const;
    std::shared_ptr<platform::logon::ICompany> ActiveCompany() const;

    std::shared_ptr<TLogueoHost> FHost;
    std::shared_ptr<ILogOn> FLogOnSvr;
    bool FLogOnCanceled = false;
    qint32 fLogState = platform::logon::lsServerUnavailable;
    QString fOpciones;
    bool fLogAttach = false;
    QString FLogOffError;
    QString FInstaledModules;
    QString FSystemDir;
    QString FActiveUserName;
    QString FdataDir;
    QString FGetMirvaIni;
    QString FconfigDir;
    QString FActiveCompanyName;
    QString FActiveCompanyId;
    QString fSystemType;
    QString fCountryCode;
    bool fDllResourseLoad = false;
    platform::win::HMODULE fDllResourse = 0;
    QString fImageNameSplash;
    QString fImageNameLogin;
    QString FConnectionString;
    QString FSystemConnectionString;
    std::shared_ptr<platform::logon::IApplicationNotifier> FAppNotif;
    QString FDirComunes;
    QString FDirComunesDB;
};
