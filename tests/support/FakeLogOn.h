#pragma once
// A log-on server for tests: every answer is a field to set, every call is
// counted by method name, and any method can be made to fail.
#include "platform/logon/LogOnServer.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>

namespace testsupport {

struct FakeUser : platform::logon::IUser
{
    FakeUser(QString n, QString i) : name(std::move(n)), id(std::move(i)) {}
    QString GetName() override { return name; }
    QString GetId() override { return id; }
    QString name;
    QString id;
};

struct FakeCompany : platform::logon::ICompany
{
    FakeCompany(QString n, QString i, QString d = QString(), QString c = QString())
        : name(std::move(n)), id(std::move(i)), dataDir(std::move(d)), connectionString(std::move(c))
    {}
    QString GetName() override { return name; }
    QString GetDataDir() override { return dataDir; }
    QString GetId() override { return id; }
    QString GetConnectionString() override { return connectionString; }
    QString name;
    QString id;
    QString dataDir;
    QString connectionString; // as handed out: hexadecimal cipher text
};

class FakeLogOn : public platform::logon::ILogOn,
                  public platform::logon::IApplicationNotifier,
                  public std::enable_shared_from_this<FakeLogOn>
{
public:
    // What LogOn answers and the state it leaves.
    bool logOnAnswer = true;
    qint32 stateAfterLogOn = 0;
    // CheckAccess's answer, and the state it leaves (unchanged when negative).
    bool accessAllowed = true;
    qint32 stateAfterAccess = -1;
    QString options;

    QString systemName = QStringLiteral("SYSTEM");
    QString configDir, systemDir, mirvaIni, commonDir, activeServer;
    std::shared_ptr<FakeUser> user;       // null: no active user
    std::shared_ptr<FakeCompany> company; // null: no active company
    QString countryCode, systemType, number, installedModules, version;
    QString splashImage, loginImage, modulePath;
    QString systemConnectionString; // hexadecimal cipher text

    bool hasNotifier = false;
    bool hasNotifierCompanion = false;

    QSet<QString> failing;        // names of the methods that raise the server's error
    QSet<QString> failingForeign; // ... and of those that raise an error of no known kind

    // What was asked.
    QMap<QString, int> calls;
    QStringList lastLogOn; // identification, user, company, folder
    qint32 lastModule = -1;
    QString lastMenu;
    QString lastSystemNameAsked;
    QStringList notifications;

    int count(const QString &method) const { return calls.value(method); }

    bool LogOn(const QString &identification, const QString &user, const QString &company, const QString &folder,
               qint32 windowHandle, qint32 flags) override;
    QString GetSystemName() override;
    QString GetConfigDir() override;
    QString GetSystemDir() override;
    qint32 GetLogState() override;
    std::shared_ptr<platform::logon::IUser> GetActiveUser() override;
    std::shared_ptr<platform::logon::ICompany> GetActiveCompany() override;
    void LogOff() override;
    QString GetActiveServer() override;
    bool CheckAccess(qint32 module, const QString &menuId) override;
    QString GetOptions() override;
    QString GetMirvaIni() override;
    QString GetCommonDir() override;
    std::shared_ptr<platform::logon::IInstallation> GetInstallation() override;
    std::shared_ptr<platform::logon::IResources> GetResources() override;
    QString GetSystemConnectionString(const QString &systemName) override;
    bool Supports(const QUuid &iid) override;
    std::shared_ptr<platform::logon::IApplicationNotifier> QueryApplicationNotifier() override;

    void SendNotification(const QString &terminalName, qint32 code, const QString &parameters) override;
    void BroadcastNotification(qint32 code, const QString &parameters) override;

    // Counts the call and raises when the method is set to fail.
    void enter(const QString &method);

private:
    qint32 m_state = 1;
};

} // namespace testsupport
