/*
 * Declares two abstract service interfaces and, beside each, a class whose static Create returns
 * an implementation bound to one message and one channel. Callers hold only the abstract type, so
 * how a call is encoded and sent stays behind Create. Results come back as return values, or
 * through a non-const reference where a call yields a second one, as in Execute and GetServices.
 */
#pragma once
// The system-information service's interface as the program calls it: library
// "Lib_SysInfo" with the services "Svr_SysInfo" and "Svc_SysAdmin". Each proxy
// method makes one request and reply over the message and channel it was
// created with (which stay the caller's). Failures throw
// platform::remoting::RemotingError.
#include "platform/remoting/BinMessage.h"
#include "platform/remoting/TcpChannel.h"

#include <QByteArray>
#include <QString>

#include <memory>

using Service = platform::remoting::Service;
using ServiceList = platform::remoting::ServiceList;

// Being inline, each of these constants is one object for the whole program, however many sources
// include this header.
inline const QString LibraryName = QStringLiteral("Lib_SysInfo");
inline const QString ISvr_SysInfo_IID = QStringLiteral("{200045DD-E7A2-4149-BD60-78C39AA5992B}");
inline const QString ISvc_SysAdmin_IID = QStringLiteral("{75EE89AB-8585-4E2C-89D1-14D862E8BAA6}");

class ISvr_SysInfo
{
public:
    // Create hands out the implementation as a pointer to this base, so deleting it needs a
    // virtual destructor; without one the delete would be undefined behaviour.
    virtual ~ISvr_SysInfo() = default;
    virtual QByteArray GetServers(qint32 TypeSystem) = 0;
    virtual QByteArray GetClients(qint32 TypeSystem) = 0;
    virtual QByteArray GetServer(const QByteArray &InstallationNumber, qint32 DataOption) = 0;
    virtual QByteArray GetClient(const QByteArray &InstallationNumber, const QByteArray &UserName, qint32 DataOption) = 0;
    virtual bool SetClient(const QByteArray &InstallationNumber, const QByteArray &UserName, const QByteArray &SysInfo) = 0;
    virtual bool SetServer(const QByteArray &InstallationNumber, const QByteArray &UserName, const QByteArray &SysInfo) = 0;
    virtual bool SetClientCurrentUser(const QByteArray &InstallationNumber, const QByteArray &UserName,
                                      const QByteArray &SysInfo) = 0;
    virtual QString Execute(const QString &ProcessLogicalName, const QString &InputParams, QString &OutPutParams) = 0;
    virtual QByteArray GetPlatformServer() = 0;
    virtual bool SetPlatformServer(const QByteArray &SysInfo) = 0;
    virtual QByteArray GetPlatformClient() = 0;
    virtual bool SetPlatformClient(const QByteArray &SysInfo) = 0;
};

class ISvc_SysAdmin
{
public:
    virtual ~ISvc_SysAdmin() = default;
    virtual bool GetServices(ServiceList &aServiceList) = 0;
    virtual void InterruptServices() = 0;
    virtual void ReleaseServices() = 0;
    virtual bool ServicesInterrupted() = 0;
};

class CoSvr_SysInfo
{
public:
    // The caller owns the result. Message and channel are only borrowed, so the proxy must not be
    // used after either is gone.
    static std::unique_ptr<ISvr_SysInfo> Create(platform::remoting::BinMessage &aMessage,
                                                platform::remoting::TcpChannel &aTransportChannel);
};

class CoSvc_SysAdmin
{
public:
    static std::unique_ptr<ISvc_SysAdmin> Create(platform::remoting::BinMessage &aMessage,
                                                 platform::remoting::TcpChannel &aTransportChannel);
};
