#pragma once
// The restaurant product's log-on object as this program reaches it: a web
// user log-on, a company log-on, the companies of the active user, the
// log-on state and the release of the user's session. Every call is
// synchronous; a failing call raises LogOnServerError.
#include "LogOnServer.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform::logon {

// One company the active user may enter: field 0 and field 1 of the list.
struct RestaurantCompany
{
    QString id;
    QString description;
};

class IRestaurantUser
{
public:
    virtual ~IRestaurantUser() = default;
    virtual QList<RestaurantCompany> Companies_RS() = 0;
};

class IRestaurantLogOn
{
public:
    virtual ~IRestaurantLogOn() = default;
    // User and password may be written back; Err gets the refusal's text.
    virtual bool LogWebUser(const QByteArray &installationIdentification, QString &user, const QString &reserved,
                            QString &password, QString &Err) = 0;
    virtual bool LogWebCompany(QString &companyId, QVariant &error) = 0;
    virtual void LogServerUserEx(const QByteArray &installationIdentification, qint32 kind, const QString &user,
                                 QString &password, QString &companyId, const QString &reserved, qint32 windowHandle,
                                 qint32 flags, QString &idMenu, QString &scratch) = 0;
    // The user of the last accepted log-on; raises when there is none.
    virtual std::shared_ptr<IRestaurantUser> ActiveUser() = 0;
    virtual qint32 LogState() = 0;
    virtual void DropInterface() = 0;
};

// The local log-on object over the installation file: a user's password is
// the Password of its section; the companies are those the user may use.
// The silent marker password is never a password: this object keeps no
// session of the restaurant product, so it refuses it without a text.
class LocalRestaurantLogOn : public IRestaurantLogOn
{
public:
    static const QString SilentMarker;
    static const QString DomainPrefix;

    bool LogWebUser(const QByteArray &installationIdentification, QString &user, const QString &reserved,
                    QString &password, QString &Err) override;
    bool LogWebCompany(QString &companyId, QVariant &error) override;
    void LogServerUserEx(const QByteArray &installationIdentification, qint32 kind, const QString &user,
                         QString &password, QString &companyId, const QString &reserved, qint32 windowHandle,
                         qint32 flags, QString &idMenu, QString &scratch) override;
    std::shared_ptr<IRestaurantUser> ActiveUser() override;
    qint32 LogState() override { return m_state; }
    void DropInterface() override;

    QString ActiveUserName() const { return m_user; }
    QString ActiveCompany() const { return m_company; }

private:
    qint32 m_state = lsServerUnavailable;
    QString m_user;
    QString m_company;
};

} // namespace platform::logon
