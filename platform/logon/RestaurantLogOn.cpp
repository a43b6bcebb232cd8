/*
 * Checks a user, then a company, against the installation data and remembers both with the last
 * log-on state. LogWebUser must accept a user before LogWebCompany or ActiveUser can work, since
 * both depend on m_user. The company list and the company log-on apply the same two tests,
 * permission and suspension, so a listed company is one that LogWebCompany would accept while the
 * data stays unchanged.
 */
#include "RestaurantLogOn.h"

#include "platform/win/Installation.h"

namespace platform::logon {

using platform::win::Installation;

const QString LocalRestaurantLogOn::SilentMarker = QStringLiteral("BL_QRTZ");
const QString LocalRestaurantLogOn::DomainPrefix = QStringLiteral("Quarv\\");

namespace {

class ActiveUserCompanies : public IRestaurantUser
{
public:
    // Holds its own copy of the name, so the object still answers after DropInterface clears the
    // log-on.
    explicit ActiveUserCompanies(QString user) : m_user(std::move(user)) {}
    QList<RestaurantCompany> Companies_RS() override
    {
        QList<RestaurantCompany> out;
        const auto u = Installation::user(m_user);
        // A user no longer found gives an empty list, not an error.
        if (!u)
            return out;
        for (const QString &code : Installation::companyCodes()) {
            const auto c = Installation::company(code);
            if (c && !c->suspended && u->mayUseCompany(c->code))
                out << RestaurantCompany{c->code, c->name};
        }
        return out;
    }

private:
    QString m_user;
};

// The prefix matches in any case: "quarv\ana" gives "ana", while "ana" comes back unchanged.
QString withoutDomain(const QString &user)
{
    return user.startsWith(LocalRestaurantLogOn::DomainPrefix, Qt::CaseInsensitive)
               ? user.mid(LocalRestaurantLogOn::DomainPrefix.size())
               : user;
}

} // namespace

bool LocalRestaurantLogOn::LogWebUser(const QByteArray &installationIdentification, QString &user, const QString &,
                                      QString &password, QString &Err)
{
    // Cleared before any check, so a refused attempt also ends the previous log-on.
    m_user.clear();
    m_company.clear();
    if (QString::fromLatin1(installationIdentification).trimmed() != Installation::identification().trimmed()) {
        m_state = lsVersionMismatch;
        Err = QStringLiteral("La instalación no corresponde a este sistema.");
        return false;
    }
    // Tested before the user lookup; Err stays as the caller passed it.
    if (password == SilentMarker) {
        m_state = lsCancelledByUser;
        return false;
    }
    const auto u = Installation::user(withoutDomain(user));
    // An unknown user, an empty stored password and a mismatch share one answer; blocking is
    // reported only after the password matches.
    if (!u || u->password.isEmpty() || u->password != password) {
        m_state = lsDatabaseLogOnFailed;
        Err = QStringLiteral("Usuario o contraseña inválidos.");
        return false;
    }
    if (u->blocked) {
        m_state = lsUserBlocked;
        Err = QStringLiteral("El usuario está bloqueado.");
        return false;
    }
    m_user = u->logOnName;
    m_state = lsOk;
    return true;
}

bool LocalRestaurantLogOn::LogWebCompany(QString &companyId, QVariant &error)
{
    // This refusal leaves m_state as it was, unlike the ones below.
    if (m_user.isEmpty()) {
        error = QStringLiteral("No hay un usuario ingresado.");
        return false;
    }
    const auto u = Installation::user(m_user);
    const auto c = Installation::company(companyId);
    // The null tests must come first, as c->code is read in the same condition.
    if (!u || !c || !u->mayUseCompany(c->code)) {
        m_state = lsDatabaseLogOnFailed;
        error = QStringLiteral("El usuario no puede ingresar a la empresa %1.").arg(companyId);
        return false;
    }
    if (c->suspended) {
        m_state = lsCompanySuspended;
        error = QStringLiteral("La empresa %1 está suspendida.").arg(companyId);
        return false;
    }
    m_company = c->code;
    m_state = lsOk;
    return true;
}

void LocalRestaurantLogOn::LogServerUserEx(const QByteArray &, qint32, const QString &, QString &, QString &,
                                           const QString &, qint32, qint32, QString &, QString &)
{
    // The ERP log-on that follows does this registration itself here.
}

std::shared_ptr<IRestaurantUser> LocalRestaurantLogOn::ActiveUser()
{
    if (m_user.isEmpty())
        throw LogOnServerError(E_UNEXPECTED_CODE, QStringLiteral("No hay un usuario ingresado."));
    return std::make_shared<ActiveUserCompanies>(m_user);
}

// m_state is kept, so LogState still reports the last result.
void LocalRestaurantLogOn::DropInterface()
{
    m_user.clear();
    m_company.clear();
}

} // namespace platform::logon
