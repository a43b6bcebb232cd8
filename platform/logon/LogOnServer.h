#pragma once
// The suite's log-on server as the program sees it: the log-on with the
// active user and company, the folders and values of the installation, the
// product's resources, and the two connection strings, which it hands out
// enciphered. Interfaces are held by shared pointers, as references are
// counted; a method that fails raises LogOnServerError. A query that finds
// nothing (no active user or company yet) answers a null pointer.
#include <QString>
#include <QUuid>

#include <exception>
#include <memory>

namespace platform::logon {

// The failure of a server call, with the call's result code.
class LogOnServerError : public std::exception
{
public:
    LogOnServerError(qint32 code, const QString &message);
    qint32 code() const { return m_code; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    qint32 m_code;
    QString m_message;
    QByteArray m_what;
};

// Result codes of a failing call.
constexpr qint32 E_FAIL_CODE = qint32(0x80004005u);
constexpr qint32 E_INVALIDARG_CODE = qint32(0x80070057u);
constexpr qint32 E_UNEXPECTED_CODE = qint32(0x8000FFFFu);

class IUser
{
public:
    virtual ~IUser() = default;
    virtual QString GetName() = 0;
    virtual QString GetId() = 0;
};

class ICompany
{
public:
    virtual ~ICompany() = default;
    virtual QString GetName() = 0;
    virtual QString GetDataDir() = 0;
    virtual QString GetId() = 0;
    // Hexadecimal text of the enciphered connection string.
    virtual QString GetConnectionString() = 0;
};

class IInstallation
{
public:
    virtual ~IInstallation() = default;
    virtual QString GetCountryCode() = 0; // "AR", "CL"
    virtual QString GetSystemType() = 0;
    virtual QString GetNumber() = 0;
    virtual QString GetInstalledModules() = 0;
    virtual QString GetVersion() = 0;
};

class IResources
{
public:
    virtual ~IResources() = default;
    // 0 the splash image, 1 the log-on image.
    virtual QString GetImageName(qint32 index) = 0;
    virtual QString GetModulePath() = 0;
};

class IApplicationNotifier
{
public:
    virtual ~IApplicationNotifier() = default;
    virtual void SendNotification(const QString &terminalName, qint32 code, const QString &parameters) = 0;
    virtual void BroadcastNotification(qint32 code, const QString &parameters) = 0;
};

// The notifier, and the interface a server must also answer before a client
// relies on its notifier.
inline const QUuid IID_IApplicationNotifier{QStringLiteral("{02B41CA6-78BF-4102-9A5F-F86B9D81D2B4}")};
inline const QUuid IID_NotifierCompanion{QStringLiteral("{992240A1-CD99-11D2-8AF7-0060672DAAA7}")};

class ILogOn
{
public:
    virtual ~ILogOn() = default;

    virtual bool LogOn(const QString &installationIdentification, const QString &user, const QString &company,
                       const QString &programFolder, qint32 windowHandle, qint32 flags) = 0;
    virtual QString GetSystemName() = 0;
    virtual QString GetConfigDir() = 0;
    virtual QString GetSystemDir() = 0;
    virtual qint32 GetLogState() = 0;
    virtual std::shared_ptr<IUser> GetActiveUser() = 0;
    virtual std::shared_ptr<ICompany> GetActiveCompany() = 0;
    virtual void LogOff() = 0;
    virtual QString GetActiveServer() = 0;
    virtual bool CheckAccess(qint32 module, const QString &menuId) = 0;
    virtual QString GetOptions() = 0;
    virtual QString GetMirvaIni() = 0;
    virtual QString GetCommonDir() = 0;
    virtual std::shared_ptr<IInstallation> GetInstallation() = 0;
    virtual std::shared_ptr<IResources> GetResources() = 0;
    // Hexadecimal text of the enciphered connection string of the system database.
    virtual QString GetSystemConnectionString(const QString &systemName) = 0;

    // Whether the server answers the interface iid.
    virtual bool Supports(const QUuid &) { return false; }
    // The server seen as its notifier; null when it has none.
    virtual std::shared_ptr<IApplicationNotifier> QueryApplicationNotifier() { return nullptr; }
};

// Server states the client knows a text for.
enum LogState : qint32 {
    lsOk = 0,
    lsServerUnavailable = 1,
    lsServerBusy = 2,
    lsConnectionBroken = 8,
    lsVersionMismatch = 10,
    lsCancelledByUser = 12,
    lsCompanySuspended = 13,
    lsUserBlocked = 15,
    lsTerminalBlocked = 16,
    lsApplicationBlocked = 17,
    lsInvalidCompanyDatabase = 23,
    lsDatabaseLogOnFailed = 24,
    lsDatabaseNotVerified = 25,
    lsDatabaseVerificationFailed = 26,
    lsDatabaseDataVerificationFailed = 27,
};

} // namespace platform::logon
