#pragma once
// What the restaurant log-on asks of the restaurant product's log-on object:
// the silent and the interactive user log-on, the company log-on, the active
// user's companies and the log-on state; and of the system-information
// service: the installation's last user and company. Main thread only.
#include "platform/logon/RestaurantLogOn.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TSysClient;

class ILogueoKuvelModel
{
public:
    virtual ~ILogueoKuvelModel() = default;
    virtual QList<platform::logon::RestaurantCompany> ActiveUserCompanies() = 0;
    virtual bool LogUser(const QString &User, const QString &Password, QString &Err) = 0;
    virtual bool LogCompany(const QString &Company, QVariant &Err) = 0;
    virtual QString LastUserLogued() = 0;
    virtual QString LastCompanyLogued() = 0;
    virtual void DropClient() = 0;
    virtual void CloseClient() = 0;
    virtual QString LogState() = 0;
    virtual bool LogDomainUser(const QString &User, const QString &Password, QString &Err) = 0;
};

using TRestaurantClientFactory = std::function<std::shared_ptr<platform::logon::IRestaurantLogOn>()>;

class TLogueoKuvelModel : public ILogueoKuvelModel
{
public:
    static const QString SystemInfoMessage;
    static const QString NoIdentificationMessage;

    // Raises SystemInfoMessage when the installation's identification cannot be read.
    TLogueoKuvelModel();
    ~TLogueoKuvelModel() override;

    QList<platform::logon::RestaurantCompany> ActiveUserCompanies() override;
    bool LogUser(const QString &User, const QString &Password, QString &Err) override;
    bool LogCompany(const QString &Company, QVariant &Err) override;
    QString LastUserLogued() override;
    QString LastCompanyLogued() override;
    void DropClient() override;
    void CloseClient() override;
    QString LogState() override;
    bool LogDomainUser(const QString &User, const QString &Password, QString &Err) override;

    TSysClient &SysClient();
    bool HasClient() const { return bool(FPelnoCli); }

    // The text of a log-on state; a state without a text of its own gets a general one.
    static QString StateText(qint32 State);
    // The log-on object the model creates; an empty factory restores the local one.
    static void SetClientFactory(TRestaurantClientFactory Factory);

private:
    platform::logon::IRestaurantLogOn &Client();

    std::shared_ptr<platform::logon::IRestaurantLogOn> FPelnoCli;
    QString FInstallation;
    std::unique_ptr<TSysClient> FSysClient;
    QString FUser, FPass;
};
