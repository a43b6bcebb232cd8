/*
 * Answers log-on calls from fields a test sets, so that code under test can run without a real
 * server. Apart from Supports, each call first passes through enter, which counts it by method
 * name and raises an error if the test asked for one. The Installation and Resources objects
 * handed out keep the server alive and report to the same counters. The log state is the one value
 * that calls themselves change, in LogOn and CheckAccess. The object must be owned by a
 * shared_ptr, because several methods call shared_from_this.
 */
#include "FakeLogOn.h"

#include <stdexcept>

using namespace platform::logon;

namespace testsupport {

namespace {

// Reads the server's fields at each call, not at creation, so a test can change a value after
// GetInstallation has returned.
class Installation : public IInstallation
{
public:
    explicit Installation(std::shared_ptr<FakeLogOn> server) : m_server(std::move(server)) {}
    QString GetCountryCode() override { return answer(QStringLiteral("GetCountryCode"), m_server->countryCode); }
    QString GetSystemType() override { return answer(QStringLiteral("GetSystemType"), m_server->systemType); }
    QString GetNumber() override { return answer(QStringLiteral("GetNumber"), m_server->number); }
    QString GetInstalledModules() override
    {
        return answer(QStringLiteral("GetInstalledModules"), m_server->installedModules);
    }
    QString GetVersion() override { return answer(QStringLiteral("GetVersion"), m_server->version); }

private:
    // The value is a reference to the server's field and is copied out only after enter returns,
    // so a method set to fail yields no value.
    QString answer(const QString &method, const QString &value)
    {
        m_server->enter(method);
        return value;
    }
    std::shared_ptr<FakeLogOn> m_server;
};

class Resources : public IResources
{
public:
    explicit Resources(std::shared_ptr<FakeLogOn> server) : m_server(std::move(server)) {}
    QString GetImageName(qint32 index) override
    {
        m_server->enter(QStringLiteral("GetImageName"));
        if (index == 0)
            return m_server->splashImage;
        if (index == 1)
            return m_server->loginImage;
        // Only indexes 0 and 1 have an image. The refused call has already been counted under
        // GetImageName.
        throw LogOnServerError(E_INVALIDARG_CODE, QStringLiteral("index"));
    }
    QString GetModulePath() override
    {
        m_server->enter(QStringLiteral("GetModulePath"));
        return m_server->modulePath;
    }

private:
    std::shared_ptr<FakeLogOn> m_server;
};

} // namespace

void FakeLogOn::enter(const QString &method)
{
    // Counting comes before the failure checks, so calls that raise are counted too. A name seen
    // for the first time starts from zero.
    ++calls[method];
    if (failing.contains(method))
        throw LogOnServerError(E_FAIL_CODE, method + QStringLiteral(" falló"));
    // Reached only when the name is not in failing: a method listed in both sets raises
    // LogOnServerError.
    if (failingForeign.contains(method))
        throw std::runtime_error("foreign failure");
}

bool FakeLogOn::LogOn(const QString &identification, const QString &userName, const QString &companyName,
                      const QString &folder, qint32, qint32)
{
    enter(QStringLiteral("LogOn"));
    lastLogOn = {identification, userName, companyName, folder};
    // The state changes even when logOnAnswer is false, so a test of a refused log-on sets both
    // fields. If enter raises, neither lastLogOn nor the state is touched.
    m_state = stateAfterLogOn;
    return logOnAnswer;
}

QString FakeLogOn::GetSystemName()
{
    enter(QStringLiteral("GetSystemName"));
    return systemName;
}

QString FakeLogOn::GetConfigDir()
{
    enter(QStringLiteral("GetConfigDir"));
    return configDir;
}

QString FakeLogOn::GetSystemDir()
{
    enter(QStringLiteral("GetSystemDir"));
    return systemDir;
}

qint32 FakeLogOn::GetLogState()
{
    enter(QStringLiteral("GetLogState"));
    // Stays at its initial 1 until LogOn or CheckAccess sets it.
    return m_state;
}

std::shared_ptr<IUser> FakeLogOn::GetActiveUser()
{
    enter(QStringLiteral("GetActiveUser"));
    return user;
}

std::shared_ptr<ICompany> FakeLogOn::GetActiveCompany()
{
    enter(QStringLiteral("GetActiveCompany"));
    return company;
}

void FakeLogOn::LogOff()
{
    // Only counted: the log state, user and company stay as they were.
    enter(QStringLiteral("LogOff"));
}

QString FakeLogOn::GetActiveServer()
{
    enter(QStringLiteral("GetActiveServer"));
    return activeServer;
}

bool FakeLogOn::CheckAccess(qint32 module, const QString &menuId)
{
    enter(QStringLiteral("CheckAccess"));
    lastModule = module;
    lastMenu = menuId;
    // Independent of accessAllowed. With stateAfterAccess at 2, GetLogState returns 2 afterwards
    // whether access was granted or not; at the default -1 the state is kept.
    if (stateAfterAccess >= 0)
        m_state = stateAfterAccess;
    return accessAllowed;
}

QString FakeLogOn::GetOptions()
{
    enter(QStringLiteral("GetOptions"));
    return options;
}

QString FakeLogOn::GetMirvaIni()
{
    enter(QStringLiteral("GetMirvaIni"));
    return mirvaIni;
}

QString FakeLogOn::GetCommonDir()
{
    enter(QStringLiteral("GetCommonDir"));
    return commonDir;
}

std::shared_ptr<IInstallation> FakeLogOn::GetInstallation()
{
    enter(QStringLiteral("GetInstallation"));
    return std::make_shared<Installation>(shared_from_this());
}

std::shared_ptr<IResources> FakeLogOn::GetResources()
{
    enter(QStringLiteral("GetResources"));
    return std::make_shared<Resources>(shared_from_this());
}

QString FakeLogOn::GetSystemConnectionString(const QString &name)
{
    enter(QStringLiteral("GetSystemConnectionString"));
    lastSystemNameAsked = name;
    return systemConnectionString;
}

// Does not go through enter, so it is neither counted nor affected by the failing sets.
bool FakeLogOn::Supports(const QUuid &iid)
{
    if (iid == IID_IApplicationNotifier)
        return hasNotifier;
    if (iid == IID_NotifierCompanion)
        return hasNotifierCompanion;
    return false;
}

std::shared_ptr<IApplicationNotifier> FakeLogOn::QueryApplicationNotifier()
{
    enter(QStringLiteral("QueryApplicationNotifier"));
    if (!hasNotifier)
        return nullptr;
    // Shares ownership with the server while pointing at its notifier base, so holding the
    // notifier alone keeps the whole fake alive.
    return std::shared_ptr<IApplicationNotifier>(shared_from_this(), static_cast<IApplicationNotifier *>(this));
}

void FakeLogOn::SendNotification(const QString &terminalName, qint32 code, const QString &parameters)
{
    enter(QStringLiteral("SendNotification"));
    // One line of text per notification: terminal T1, code 7 and parameters x give "send T1 7 x".
    notifications << QStringLiteral("send %1 %2 %3").arg(terminalName).arg(code).arg(parameters);
}

void FakeLogOn::BroadcastNotification(qint32 code, const QString &parameters)
{
    enter(QStringLiteral("BroadcastNotification"));
    notifications << QStringLiteral("broadcast %1 %2").arg(code).arg(parameters);
}

} // namespace testsupport
