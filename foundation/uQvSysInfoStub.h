#pragma once
// The remote calls to the installation's system-information service. Each
// class method makes one call (or answers from a one-minute cache) and never
// raises: a failure comes back as a text with a "SysInfoException" line, or as
// false. Before every call the service is checked and, while stopped, waited
// for a few times; once it stayed stopped, later calls look once and do not
// wait again until it is found running. Blocks the calling thread; main
// thread only (the caches have no lock).
#include "uQvSysConstants.h"

#include <QString>

#include <functional>

class TQvSysInfoStub
{
public:
    TQvSysInfoStub() = delete;

    static QString GetClient(const QString &InstallationNumber, TClientDataOption DataOption);
    static QString GetServer(const QString &InstallationNumber, TServerDataOption DataOption);
    static QString GetClients(TEnumTypeSystem TypeSystem);
    static QString GetServers(TEnumTypeSystem TypeSystem);
    static bool SetClient(const QString &InstallationNumber, const QString &SysInfo);
    static bool SetClientCurrentUser(const QString &InstallationNumber, const QString &SysInfo);
    static bool SetServer(const QString &InstallationNumber, const QString &SysInfo);
    static QString Execute(const QString &ProcessLogicalName, const QString &InputParams, QString &OutPutParams);
    static QString GetPlatformServer();
    static bool SetPlatformServer(const QString &SysInfo);
    static QString GetPlatformClient();
    static bool SetPlatformClient(const QString &SysInfo);
    static void InterruptServices();
    static void ReleaseServices();
    static bool ServicesInterruped();

    static const QString ServiceName;
    static const QString ChannelKey;

    // Service states 0..7 as the service manager numbers them; 4 is running.
    // The probe returns false when the state cannot be evaluated.
    using ServiceStateProbe = std::function<bool(int &state)>;
    using Sleeper = std::function<void(int milliseconds)>;
    // Told the state's message when a call starts waiting for a stopped
    // service, and an empty text when the waiting is over.
    using WaitNotice = std::function<void(const QString &text)>;

    // Seams for tests and the demo; an empty argument restores the default.
    static void SetEndpoint(const QString &host, quint16 port);
    static void SetServiceStateProbe(ServiceStateProbe probe);
    static void SetSleeper(Sleeper sleeper);
    // Where a wait for the service is told (the start-up shows it to the user).
    static void SetWaitNotice(WaitNotice notice);
    // Forgets the cached records and a service found stopped.
    static void ClearCaches();
};
