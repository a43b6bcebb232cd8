/*
 * Answers the log-on interface from the local installation's data, without a remote server. LogOn
 * must succeed first for the calls about the active user and company: it stores the user's log-on
 * name and the company's code, and later calls look the records up again by them. Refusals of a
 * log-on are returned as false with a state to read through GetLogState, while a bad installation
 * file or a bad argument is thrown as LogOnServerError. Connection strings pass through the
 * encipher function given at construction before they are handed out.
 */
#include "LocalLogOnServer.h"

#include "platform/text/Cp1252.h"
#include "platform/text/IniFile.h"
#include "platform/win/Installation.h"

#include <QFile>
#include <QFileInfo>

namespace platform::logon {

using platform::win::Installation;

namespace {

[[noreturn]] void fail(qint32 code, const QString &message)
{
    throw LogOnServerError(code, message);
}

// Shared by the server and the companies it hands out. Without an encipher function it throws, so
// the plain connection string is not returned in place of the enciphered one.
QString encipherWith(const LocalLogOnServer::Encipher &encipher, const QString &plain)
{
    if (!encipher)
        fail(E_UNEXPECTED_CODE, QStringLiteral("El servidor no puede entregar la cadena de conexión"));
    return encipher(plain);
}

// Holds its own copy of the user's record, so it stays usable after LogOff and does not follow
// later changes.
class User : public IUser
{
public:
    explicit User(win::InstallationUser user) : m_user(std::move(user)) {}
    QString GetName() override { return m_user.name; }
    QString GetId() override { return m_user.id; }

private:
    win::InstallationUser m_user;
};

// A copy of the company's record together with the function that enciphers its connection string.
// The string is enciphered at each call of GetConnectionString, so a missing encipher function
// shows up there and not when the company is obtained.
class Company : public ICompany
{
public:
    Company(win::InstallationCompany company, std::function<QString(const QString &)> encipher)
        : m_company(std::move(company)), m_encipher(std::move(encipher))
    {}
    QString GetName() override { return m_company.name; }
    QString GetDataDir() override { return m_company.dataDir; }
    QString GetId() override { return m_company.id; }
    QString GetConnectionString() override { return m_encipher(m_company.connectionString); }

private:
    win::InstallationCompany m_company;
    std::function<QString(const QString &)> m_encipher;
};

// Keeps no values of its own: each getter asks Installation at the time of the call.
class InstallationValues : public IInstallation
{
public:
    QString GetCountryCode() override
    {
        return Installation::legislationCountry();
    }
    QString GetSystemType() override { return Installation::edition(); }
    QString GetNumber() override { return Installation::number(); }
    QString GetInstalledModules() override { return Installation::installedModules(); }
    QString GetVersion() override { return Installation::version(); }
};

class Resources : public IResources
{
public:
    QString GetImageName(qint32 index) override
    {
        switch (index) {
        case 0:
            return Installation::splashImage();
        case 1:
            return Installation::loginImage();
        // fail does not return, which is why nothing follows the switch. A new image needs its own
        // case here.
        default:
            fail(E_INVALIDARG_CODE, QStringLiteral("Índice de imagen inválido: %1").arg(index));
        }
    }
    QString GetModulePath() override { return Installation::resourceModule(); }
};

// Everything the server answers comes from the installation file: one that
// is missing, unreadable or not an installation's is named and said so,
// rather than read as an installation without users.
void checkInstallationFile()
{
    // The tests go from the general to the particular, so the message names the first real cause:
    // a missing file is not reported as unreadable, nor an unreadable one as lacking its section.
    const QString path = Installation::fileName();
    if (!QFileInfo::exists(path))
        fail(E_FAIL_CODE, QStringLiteral("No se encuentra el archivo de la instalación %1.").arg(path));
    const text::IniFile file(path);
    if (file.unreadable())
        fail(E_FAIL_CODE, QStringLiteral("No se puede leer el archivo de la instalación %1.").arg(path));
    const QString section = QStringLiteral("Installation");
    if (!file.sectionExists(section))
        fail(E_FAIL_CODE, QStringLiteral("El archivo de la instalación %1 está dañado: no tiene la sección [%2].")
                              .arg(path, section));
    // A value of blanks alone counts as missing, in line with LogOn, which trims both
    // identifications before comparing them.
    if (file.readString(section, QStringLiteral("Identification"), QString()).trimmed().isEmpty())
        fail(E_FAIL_CODE, QStringLiteral("El archivo de la instalación %1 está dañado: no tiene el valor "
                                         "Identification.")
                              .arg(path));
}

} // namespace

LocalLogOnServer::LocalLogOnServer(Encipher encipher) : m_encipher(std::move(encipher)) {}

QString LocalLogOnServer::encipher(const QString &plain) const
{
    return encipherWith(m_encipher, plain);
}

// Returns true only when the user and company are both known, neither is blocked or suspended, and
// the user may use that company. The first test that fails sets the state, so a blocked user is
// told so even if the company is suspended as well.
bool LocalLogOnServer::LogOn(const QString &installationIdentification, const QString &user, const QString &company,
                             const QString &, qint32, qint32)
{
    // Cleared before any test, so a log-on that fails or throws leaves nobody logged on, even if
    // someone was before.
    m_user.clear();
    m_company.clear();
    checkInstallationFile();
    // Blanks around either identification are ignored, but letter case counts.
    if (installationIdentification.trimmed() != Installation::identification().trimmed()) {
        m_state = lsVersionMismatch;
        return false;
    }
    const auto u = Installation::user(user);
    const auto c = Installation::company(company);
    // An unknown user and an unknown company give the same state. This test must come before the
    // next ones, which read through u and c.
    if (!u || !c) {
        m_state = lsDatabaseLogOnFailed;
        return false;
    }
    if (u->blocked) {
        m_state = lsUserBlocked;
        return false;
    }
    if (c->suspended) {
        m_state = lsCompanySuspended;
        return false;
    }
    // Uses the code of the company found, not the text the caller passed. The state is the same as
    // for an unknown name.
    if (!u->mayUseCompany(c->code)) {
        m_state = lsDatabaseLogOnFailed;
        return false;
    }
    // Stored only after every test has passed. A filled m_user is what the other methods take as a
    // sign that someone is logged on.
    m_user = u->logOnName;
    m_company = c->code;
    m_state = lsOk;
    return true;
}

QString LocalLogOnServer::GetSystemName()
{
    return Installation::systemName();
}

QString LocalLogOnServer::GetConfigDir()
{
    return Installation::configDir();
}

QString LocalLogOnServer::GetSystemDir()
{
    return Installation::systemDir();
}

qint32 LocalLogOnServer::GetLogState()
{
    return m_state;
}

// Null when nobody is logged on, and also when the stored name no longer finds a user, so callers
// must test the result even after a successful LogOn.
std::shared_ptr<IUser> LocalLogOnServer::GetActiveUser()
{
    if (m_user.isEmpty())
        return nullptr;
    auto u = Installation::user(m_user);
    return u ? std::make_shared<User>(*u) : nullptr;
}

std::shared_ptr<ICompany> LocalLogOnServer::GetActiveCompany()
{
    if (m_company.isEmpty())
        return nullptr;
    auto c = Installation::company(m_company);
    if (!c)
        return nullptr;
    // The lambda captures a copy of the encipher function instead of this, so the company can
    // outlive the server object.
    return std::make_shared<Company>(*c, [enc = m_encipher](const QString &plain) { return encipherWith(enc, plain); });
}

// Forgets the names only: m_state keeps the result of the last LogOn, and user or company objects
// already handed out keep their copies.
void LocalLogOnServer::LogOff()
{
    m_user.clear();
    m_company.clear();
}

QString LocalLogOnServer::GetActiveServer()
{
    return Installation::activeServer();
}

// The user is looked up at each call, so the answer follows the installation's current data. With
// nobody logged on, or a user no longer found, access is refused.
bool LocalLogOnServer::CheckAccess(qint32, const QString &menuId)
{
    if (m_user.isEmpty())
        return false;
    const auto u = Installation::user(m_user);
    return u && u->mayOpenMenu(menuId);
}

QString LocalLogOnServer::GetOptions()
{
    if (m_user.isEmpty())
        return QString();
    const auto u = Installation::user(m_user);
    return u ? u->options : QString();
}

QString LocalLogOnServer::GetMirvaIni()
{
    const QString path = Installation::suiteIniFile();
    // No configured path is a normal case and gives an empty text. A path that is set but cannot
    // be opened is an error and throws.
    if (path.isEmpty())
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(E_FAIL_CODE, QStringLiteral("No se pudo leer el archivo %1").arg(path));
    return text::fromSystemText(f.readAll());
}

QString LocalLogOnServer::GetCommonDir()
{
    return Installation::commonDir();
}

std::shared_ptr<IInstallation> LocalLogOnServer::GetInstallation()
{
    return std::make_shared<InstallationValues>();
}

std::shared_ptr<IResources> LocalLogOnServer::GetResources()
{
    return std::make_shared<Resources>();
}

QString LocalLogOnServer::GetSystemConnectionString(const QString &systemName)
{
    const QString name = Installation::systemName();
    // Blanks around the name and letter case are ignored: " erp " matches "ERP". The test for an
    // empty name comes first, since otherwise an empty request would match an installation without
    // a system name.
    if (name.isEmpty() || systemName.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) != 0)
        fail(E_INVALIDARG_CODE, QStringLiteral("Sistema desconocido: %1").arg(systemName));
    return encipher(Installation::systemConnectionString());
}

} // namespace platform::logon
