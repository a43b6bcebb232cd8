/*
 * Opens a session with the log-on server, checks the right to one menu entry and then hands
 * session values to the program. LogOn does the work of both ActivateLogon forms: CreateLogon
 * obtains the server, the log-on and the access check run against it, and a refusal ends in
 * DeActivateLogon. FLogOnSvr is the state they share with the getters, so a log-on or an attach
 * comes first. LogOn turns server exceptions into Err text, while AttachLogonEx and the getters
 * let them out through call. An empty cache member means "not asked yet", and no method here
 * clears a filled one.
 */
#include "uLogueoMV.h"

#include "foundation/Exceptions.h"
#include "foundation/UQvTextHelpers.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/logon/LocalLogOnServer.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

using namespace platform::logon;

namespace {

// Returns a reference, so SetCoLogOnFactory assigns through it and createServer reads the same
// object. The function-local static is built on first use, which keeps it usable even from another
// file's static initialisation.
TLogueoMv::LogOnFactory &factory()
{
    static TLogueoMv::LogOnFactory f;
    return f;
}

std::shared_ptr<ILogOn> createServer()
{
    // The first pair of parentheses fetches the stored factory, the second runs it. The factory
    // may return null; LogOn tests for that after CreateLogon.
    if (factory())
        return factory()();
    return std::make_shared<LocalLogOnServer>(&RsaEncryptHexText);
}

// A failing server call reaches the program as the provider exception a
// failing result code raises, so translation and the log treat it alike.
template <typename F>
auto call(F &&f) -> decltype(f())
{
    // Only LogOnServerError is translated; any other exception passes through unchanged, so an
    // EOleException raised by Server inside the callable keeps its own text and code. The return
    // also works for callables that return void.
    try {
        return f();
    } catch (const LogOnServerError &e) {
        throw EOleException(e.message(), e.code(), QStringLiteral("LogOn"));
    }
}

} // namespace

void TLogueoHost::ProcessMessages()
{
    // Without an application object there is no event loop to serve. Event handlers run inside
    // this call, so the program's own code can be entered again in the middle of a log-on.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TLogueoHost::BringToFront()
{
    // The cast fails both when there is no application object and when it is a console
    // QCoreApplication; neither has windows to ask for.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (QWidget *w = QApplication::activeWindow()) {
        w->raise();
        w->activateWindow();
    }
}

qint32 TLogueoHost::WindowHandle()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    const QWidget *w = QApplication::activeWindow();
    // winId makes Qt create the native window if the widget has none yet. The handle is cut to its
    // low 32 bits, the width of the server's parameter.
    return w ? qint32(w->winId()) : 0;
}

QString TLogueoHost::ParamStr(int index)
{
    return platform::win::CommandLine::paramStr(index);
}

void TLogueoHost::Halt(int exitCode)
{
    // std::exit runs the static destructors and exit handlers but does not unwind the stack, so
    // destructors of the callers' local objects are not run.
    std::exit(exitCode);
}

void TLogueoMv::SetCoLogOnFactory(LogOnFactory f)
{
    factory() = std::move(f);
}

QString TLogueoMv::StateText(qint32 state)
{
    switch (state) {
    // LogOn asks for this text after CheckAccess has refused, when the session itself can still
    // report lsOk. That is why the "ok" state reads as a lack of access.
    case lsOk:
        return QStringLiteral("No posee acceso al proceso.");
    case lsServerUnavailable:
        return QStringLiteral("Servidor No Disponible.");
    case lsServerBusy:
        return QStringLiteral("Servidor ocupado.");
    case lsConnectionBroken:
        return QStringLiteral("La conexión con el servidor está interrumpida.");
    case lsVersionMismatch:
        return QStringLiteral("Incompatibilidad de Versiones.");
    case lsCompanySuspended:
        return QStringLiteral("El acceso a la empresa está suspendido por el administrador.\r"
                              "Contactelo si desea más información");
    case lsUserBlocked:
        return QStringLiteral("El usuario se encuentra bloqueado.");
    case lsTerminalBlocked:
        return QStringLiteral("La terminal se encuentra bloqueada.");
    case lsApplicationBlocked:
        return QStringLiteral("La aplicacion se encuentra bloqueada.");
    case lsInvalidCompanyDatabase:
        return QStringLiteral("La base de datos de la compañía es invalida.");
    case lsDatabaseLogOnFailed:
        return QStringLiteral("Fallo el logueo a la base de datos.");
    case lsDatabaseNotVerified:
        return QStringLiteral("No se verificó la base de datos");
    case lsDatabaseVerificationFailed:
        return QStringLiteral("Falló la verificación de la base de datos.");
    case lsDatabaseDataVerificationFailed:
        return QStringLiteral("Falló la verificación de los datos de la base.");
    // LogOn replaces the empty text with GenericFailureText unless the state is lsCancelledByUser,
    // so a new state without a case here still gives the user a message.
    default: // a cancel, or a state without a text
        return QString();
    }
}

QString TLogueoMv::GenericFailureText()
{
    return QStringLiteral("No se pudo completar el ingreso al sistema.");
}

TLogueoMv::TLogueoMv() : TLogueoMv(std::make_shared<TLogueoHost>()) {}

// A null host is replaced by the default one, so FHost is dereferenced everywhere without a test.
TLogueoMv::TLogueoMv(std::shared_ptr<TLogueoHost> host) : FHost(host ? std::move(host) : std::make_shared<TLogueoHost>())
{}

// Frees the resource module only if DllResource loaded one. It does not call DeActivateLogon, so
// an explicit log-off has to happen before destruction.
TLogueoMv::~TLogueoMv()
{
    if (fDllResourseLoad)
        platform::win::ResourceModule::free(fDllResourse);
}

bool TLogueoMv::ActivateLogon(qint32 Module, const QString &InfoStr, QString &Err)
{
    // A menu id set beforehand wins over the command line. Once filled from parameter 5 it also
    // stays for later attempts on the same object.
    if (IdMenu.isEmpty())
        IdMenu = FHost->ParamStr(5);
    const bool result = LogOn(Module, InfoStr, FHost->ParamStr(3), FHost->ParamStr(4), Err);
    // Set for every failed log-on, not just a cancel; LogOnCanceledByUser looks at the server
    // state and tells the two apart.
    FLogOnCanceled = !result;
    return result;
}

bool TLogueoMv::ActivateLogon(qint32 Module, const QString &InfoStr, const QString &Param3, const QString &Param4,
                              const QString &Param5, QString &Err)
{
    if (IdMenu.isEmpty())
        IdMenu = Param5;
    const bool result = LogOn(Module, InfoStr, Param3, Param4, Err);
    FLogOnCanceled = !result;
    return result;
}

void TLogueoMv::CreateLogon(QString &Err)
{
    try {
        FLogOnSvr = createServer();
        // A server made here belongs to this object, so the attach mark is cleared and
        // DeActivateLogon will log it off.
        if (FLogOnSvr)
            fLogAttach = false;
    } catch (const std::exception &e) {
        // Leaves the pointer empty, which is how LogOn recognises the failure, since this method
        // returns nothing.
        FLogOnSvr.reset();
        const QString message = QString::fromUtf8(e.what());
        TManagedLogFile::Write(ltError, QStringLiteral("TLogueoMv.CreateLogon"), e);
        Err = QStringLiteral("Se detectó una falla durante el acceso al sistema (") + message + QLatin1Char(')');
    }
}

bool TLogueoMv::LogOn(qint32 Module, const QString &InfoStr, const QString &User, const QString &Company,
                      QString &Err)
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TLogueoMv.ActivateLogon"));
    Err.clear();
    FHost->ProcessMessages();
    bool result = false;

    CreateLogon(Err);
    if (!FLogOnSvr) {
        FHost->BringToFront();
        // Replaces the text CreateLogon may have put in Err; the exception's own detail remains in
        // the log.
        Err = QStringLiteral("No pudo obtenerse instancia del servidor");
    } else {
        // Used after an exception: the server is released without a LogOff call, unlike in
        // DeActivateLogon. The window is raised so that the message to come is not hidden behind
        // others.
        const auto dropServer = [&] {
            FLogOnSvr.reset();
            FHost->BringToFront();
        };
        const auto anomaly = [](const QString &message) {
            return QStringLiteral("Se detectó una anomalía en la conexión con el Servidor! (") + message
                 + QLatin1Char(')');
        };
        try {
            const bool loggedOn = FLogOnSvr->LogOn(platform::win::Installation::identification(), User, Company,
                                                   InfoStr, FHost->WindowHandle(), 0);
            if (!loggedOn) {
                // State and text are read before DeActivateLogon, which empties FLogOnSvr.
                fLogState = FLogOnSvr->GetLogState();
                Err = StateText(fLogState);
                DeActivateLogon();
            } else {
                FHost->ProcessMessages();
                fLogState = FLogOnSvr->GetLogState();
                // Access is checked only in state lsOk. With any other state result stays false
                // and Err empty, so the generic text below applies unless the user cancelled.
                if (fLogState == lsOk) {
                    result = FLogOnSvr->CheckAccess(Module, IdMenu);
                    // Options are fetched even when access was refused, and before DeActivateLogon
                    // releases the server that supplies them.
                    fOpciones = FLogOnSvr->GetOptions();
                    if (!result) {
                        Err = StateText(FLogOnSvr->GetLogState());
                        DeActivateLogon();
                    }
                }
            }
        } catch (const LogOnServerError &e) {
            dropServer();
            Err = anomaly(e.message());
        } catch (const Exception &e) {
            dropServer();
            Err = anomaly(e.message());
        } catch (const std::exception &e) {
            // Err stays empty on this path, so the user reads the generic text and the exception's
            // detail goes to the log only. The two handlers above put the detail in Err instead,
            // and the failure entry below logs it.
            TManagedLogFile::Write(ltError, QStringLiteral("TLogueoMv.ActivateLogon"), e);
            dropServer();
        }
    }

    // A failure the user did not choose always says something.
    if (!result && Err.isEmpty() && fLogState != lsCancelledByUser)
        Err = GenericFailureText();
    // When no server was ever obtained, the logged state is still the member's initial
    // lsServerUnavailable.
    if (!result)
        TManagedLogFile::Write(ltFail,
                               QStringLiteral("TLogueoMv.ActivateLogon: estado %1 %2").arg(fLogState).arg(Err));
    TManagedLogFile::Write(ltDown, QStringLiteral("TLogueoMv.ActivateLogon"));
    return result;
}

// The IdMenu parameter hides the member of the same name, which is left untouched. An empty one
// skips the access check, so the result is false with the "unexpected situation" text even if both
// log-ons agree.
bool TLogueoMv::AttachLogonEx(std::shared_ptr<ILogOn> LogonEx, qint32 Module, const QString &IdMenu, QString &Err)
{
    Err.clear();
    bool result = false;
    call([&] {
        const auto hostCompany = LogonEx ? LogonEx->GetActiveCompany() : nullptr;
        if (!hostCompany) {
            Err = QStringLiteral("Debe loguearse a una empresa válida");
        } else if (FLogOnSvr) {
            const auto ownCompany = FLogOnSvr->GetActiveCompany();
            const auto ownUser = FLogOnSvr->GetActiveUser();
            const auto hostUser = LogonEx->GetActiveUser();
            // Both sessions must match in system name, company id and user id. Null company and
            // user pointers are tested before their ids are read; hostCompany is already known to
            // be non-null here.
            const bool agree = FLogOnSvr->GetSystemName() == LogonEx->GetSystemName() && ownCompany
                               && ownCompany->GetId() == hostCompany->GetId() && ownUser && hostUser
                               && ownUser->GetId() == hostUser->GetId();
            if (!agree)
                Err = QStringLiteral("LogOn modificado, operación cancelada");
        }
        if (Err.isEmpty() && !IdMenu.isEmpty()) {
            // An existing server of this object is kept and used for the check; the host's is
            // adopted only when there is none. The mark records that the session belongs to the
            // host.
            if (!FLogOnSvr) {
                FLogOnSvr = LogonEx;
                fLogAttach = true;
            }
            result = FLogOnSvr->CheckAccess(Module, IdMenu);
            fOpciones = FLogOnSvr->GetOptions();
            if (!result) {
                Err = QStringLiteral("No posee acceso al proceso.");
                // Ends the session if this object created it; an adopted one is merely let go, so
                // the host program stays logged on.
                DeActivateLogon();
            }
        }
    });
    if (!result && Err.isEmpty())
        Err = QStringLiteral("Ocurrió una situación inesperada al intentar verificar el logueo");
    return result;
}

void TLogueoMv::DeActivateLogon()
{
    // An attached server skips LogOff, because that would end the host program's session.
    if (FLogOnSvr && !fLogAttach) {
        try {
            FLogOnSvr->LogOff();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, QStringLiteral("TLogueoMv.DeActivateLogon"), e);
            const QString message = QString::fromUtf8(e.what());
            // LogOffFailed tests this text for emptiness, so an exception without a message needs
            // a substitute or the failure would go unnoticed.
            FLogOffError = message.isEmpty() ? QStringLiteral("error desconocido") : message;
        }
    }
    FLogOnSvr.reset();
}

bool TLogueoMv::LogOnCanceledByUser() const
{
    return fLogState == lsCancelledByUser;
}

// Gives the getters a reference they can use unchecked: a missing session raises instead of
// returning null.
ILogOn &TLogueoMv::Server() const
{
    if (!FLogOnSvr)
        throw EOleException(QStringLiteral("No hay una sesión abierta con el servidor de logueo."),
                            E_UNEXPECTED_CODE, QStringLiteral("LogOn"));
    return *FLogOnSvr;
}

std::shared_ptr<ICompany> TLogueoMv::ActiveCompany() const
{
    // Asked of the server at each call, as the company object itself is not cached, only the
    // values read from it.
    auto company = call([&] { return Server().GetActiveCompany(); });
    if (!company)
        throw EOleException(QStringLiteral("No hay una empresa activa."), E_UNEXPECTED_CODE, QStringLiteral("LogOn"));
    return company;
}

QString TLogueoMv::InstalledModules()
{
    // Without a server this returns the cached list or an empty string and does not raise. A
    // missing installation object leaves the cache empty, so the next call asks again.
    if (FInstaledModules.isEmpty() && FLogOnSvr) {
        call([&] {
            if (const auto installation = FLogOnSvr->GetInstallation())
                FInstaledModules = installation->GetInstalledModules();
        });
    }
    return FInstaledModules;
}

QString TLogueoMv::SystemDir()
{
    if (FSystemDir.isEmpty() && FLogOnSvr)
        FSystemDir = call([&] { return FLogOnSvr->GetSystemDir(); });
    return FSystemDir;
}

QString TLogueoMv::ConfigDir()
{
    if (FconfigDir.isEmpty())
        FconfigDir = call([&] { return Server().GetConfigDir(); });
    return FconfigDir;
}

QString TLogueoMv::MirvaIni()
{
    if (FGetMirvaIni.isEmpty())
        FGetMirvaIni = call([&] { return Server().GetMirvaIni(); });
    return FGetMirvaIni;
}

QString TLogueoMv::ActiveUserName()
{
    if (FActiveUserName.isEmpty()) {
        FActiveUserName = call([&] {
            const auto user = Server().GetActiveUser();
            // Thrown as the server's exception type because the surrounding call turns it into the
            // EOleException callers expect.
            if (!user)
                throw LogOnServerError(E_UNEXPECTED_CODE, QStringLiteral("No hay un usuario activo."));
            return user->GetName().trimmed();
        });
    }
    return FActiveUserName;
}

QString TLogueoMv::ActiveCompanyName()
{
    if (FActiveCompanyName.isEmpty())
        FActiveCompanyName = call([&] { return ActiveCompany()->GetName(); });
    return FActiveCompanyName;
}

QString TLogueoMv::ActiveCompanyId()
{
    if (FActiveCompanyId.isEmpty())
        FActiveCompanyId = call([&] { return ActiveCompany()->GetId(); });
    return FActiveCompanyId;
}

QString TLogueoMv::DataDir()
{
    if (FdataDir.isEmpty())
        FdataDir = call([&] { return ActiveCompany()->GetDataDir().trimmed(); });
    return FdataDir;
}

namespace {

// Raises LogOnServerError rather than EOleException, so it has to run inside call, as CountryCode
// and SystemType do. The same holds for resourcesOf.
std::shared_ptr<IInstallation> installationOf(ILogOn &server)
{
    auto installation = server.GetInstallation();
    if (!installation)
        throw LogOnServerError(E_UNEXPECTED_CODE, QStringLiteral("El servidor no informa la instalación."));
    return installation;
}

std::shared_ptr<IResources> resourcesOf(ILogOn &server)
{
    auto resources = server.GetResources();
    if (!resources)
        throw LogOnServerError(E_UNEXPECTED_CODE, QStringLiteral("El servidor no informa sus recursos."));
    return resources;
}

} // namespace

QString TLogueoMv::CountryCode()
{
    if (fCountryCode.isEmpty())
        fCountryCode = call([&] { return installationOf(Server())->GetCountryCode(); });
    return fCountryCode;
}

QString TLogueoMv::SystemType()
{
    if (fSystemType.isEmpty())
        fSystemType = call([&] { return installationOf(Server())->GetSystemType(); });
    return fSystemType;
}

QString TLogueoMv::ImageNameSplash()
{
    if (fImageNameSplash.isEmpty())
        fImageNameSplash = call([&] { return resourcesOf(Server())->GetImageName(0); });
    return fImageNameSplash;
}

QString TLogueoMv::ImageNameLogin()
{
    if (fImageNameLogin.isEmpty())
        fImageNameLogin = call([&] { return resourcesOf(Server())->GetImageName(1); });
    return fImageNameLogin;
}

QString TLogueoMv::ImageNameTransient()
{
    return ImageNameLogin();
}

platform::win::HMODULE TLogueoMv::DllResource()
{
    // The flag is set only after a successful load, so a handle of 0 is tried again on the next
    // call, and the destructor frees only a module that was really loaded.
    if (!fDllResourseLoad && FLogOnSvr) {
        const QString path = call([&] { return resourcesOf(*FLogOnSvr)->GetModulePath(); });
        fDllResourse = platform::win::ResourceModule::load(path);
        fDllResourseLoad = fDllResourse != 0;
    }
    return fDllResourse;
}

QString TLogueoMv::ConnectionString()
{
    if (FConnectionString.isEmpty()) {
        const QString hex = call([&] { return ActiveCompany()->GetConnectionString(); });
        // Decrypts outside call, so an exception from the decryption reaches the caller as it is.
        // The plain text is what stays cached in the member.
        FConnectionString = RsaDecryptHexText(hex);
    }
    return FConnectionString;
}

QString TLogueoMv::SystemConnectionString()
{
    if (FSystemConnectionString.isEmpty()) {
        const QString hex = call([&] {
            ILogOn &server = Server();
            // The server wants the system name as an argument, and it is the server itself that
            // supplies it.
            return server.GetSystemConnectionString(server.GetSystemName());
        });
        FSystemConnectionString = RsaDecryptHexText(hex);
    }
    return FSystemConnectionString;
}

QString TLogueoMv::DirComunes()
{
    if (FDirComunes.isEmpty())
        FDirComunes = call([&] { return Server().GetCommonDir(); });
    return FDirComunes;
}

QString TLogueoMv::DirComunesDB()
{
    // DataDir is appended as it stands, so it has to be relative to the common folder. If
    // withDelimiter yields "C:\Comunes\" and DataDir is "E1", the result is "C:\Comunes\E1".
    // Either getter raises when there is no session.
    if (FDirComunesDB.isEmpty())
        FDirComunesDB = withDelimiter(DirComunes()) + DataDir();
    return FDirComunesDB;
}

std::shared_ptr<IApplicationNotifier> TLogueoMv::AppNotif()
{
    if (!FAppNotif && FLogOnSvr) {
        call([&] {
            auto notifier = FLogOnSvr->QueryApplicationNotifier();
            // The notifier is kept only if the server also supports the companion interface.
            // Otherwise the member stays null and the server is asked again at each call.
            if (notifier && FLogOnSvr->Supports(IID_NotifierCompanion))
                FAppNotif = std::move(notifier);
        });
    }
    return FAppNotif;
}

void TLogueoMv::BroadcastNotification(qint32 NotificationCode, const QString &Params)
{
    // With no notifier the notification is silently dropped, in SendNotification too; a failing
    // server call still raises.
    if (const auto notifier = AppNotif())
        call([&] { notifier->BroadcastNotification(NotificationCode, Params); });
}

void TLogueoMv::SendNotification(const QString &TerminalName, qint32 NotificationCode, const QString &Params)
{
    if (const auto notifier = AppNotif())
        call([&] { notifier->SendNotification(TerminalName, NotificationCode, Params); });
}
