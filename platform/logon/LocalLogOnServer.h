#pragma once
// The log-on server of this platform: answers from the installation file
// (platform::win::Installation), which it reads afresh at each call. It has
// no dialog of its own: the user and company come from the caller. The
// connection strings leave it only through the encipher function it is given
// (plain text in, hexadecimal cipher text out); it never logs them.
// Main thread only.
#include "LogOnServer.h"

#include <functional>

namespace platform::logon {

class LocalLogOnServer : public ILogOn
{
public:
    using Encipher = std::function<QString(const QString &plain)>;

    explicit LocalLogOnServer(Encipher encipher);

    bool LogOn(const QString &installationIdentification, const QString &user, const QString &company,
               const QString &programFolder, qint32 windowHandle, qint32 flags) override;
    QString GetSystemName() override;
    QString GetConfigDir() override;
    QString GetSystemDir() override;
    qint32 GetLogState() override;
    std::shared_ptr<IUser> GetActiveUser() override;
    std::shared_ptr<ICompany> GetActiveCompany() override;
    void LogOff() override;
    QString GetActiveServer() override;
    bool CheckAccess(qint32 module, const QString &menuId) override;
    QString GetOptions() override;
    QString GetMirvaIni() override;
    QString GetCommonDir() override;
    std::shared_ptr<IInstallation> GetInstallation() override;
    std::shared_ptr<IResources> GetResources() override;
    QString GetSystemConnectionString(const QString &systemName) override;

private:
    QString encipher(const QString &plain) const;

    Encipher m_encipher;
    qint32 m_state = lsServerUnavailable;
    QString m_user;    // log-on name of the active user, empty when none
    QString m_company; // code of the active company, empty when none
};

} // namespace platform::logon
