#include "Lib_SysInfo_Intf.h"

using platform::remoting::BinMessage;
using platform::remoting::TcpChannel;

namespace {

const QString kResult = QStringLiteral("Result");

// One request and reply; the message is cleared afterwards whatever happened.
class Call
{
public:
    Call(BinMessage &message, TcpChannel &channel, const QString &service, const QString &method)
        : m_message(message), m_channel(channel)
    {
        // Starts the request, so it has to come before any parameter is written.
        m_message.InitializeRequest(LibraryName, service, method);
    }
    // Runs when the method is left, also by an exception from the dispatch or a read. A return
    // expression is evaluated before local objects are destroyed, so the result has been read by
    // the time the message is cleared.
    ~Call() { m_message.clear(); }
    BinMessage &message() { return m_message; }
    // The reply arrives in the message that carried the request; reads make sense only after this
    // call.
    void dispatch() { m_channel.Dispatch(m_message); }

private:
    BinMessage &m_message;
    TcpChannel &m_channel;
};

class TSvr_SysInfo_Proxy : public ISvr_SysInfo
{
public:
    TSvr_SysInfo_Proxy(BinMessage &message, TcpChannel &channel) : m_message(message), m_channel(channel) {}

    QByteArray GetServers(qint32 TypeSystem) override { return listCall(QStringLiteral("GetServers"), TypeSystem); }
    QByteArray GetClients(qint32 TypeSystem) override { return listCall(QStringLiteral("GetClients"), TypeSystem); }

    QByteArray GetServer(const QByteArray &InstallationNumber, qint32 DataOption) override
    {
        // The pattern the other methods follow: open, write, dispatch, read. The quoted names
        // identify the values in the message, so renaming a C++ parameter does not change the
        // request.
        Call c = call(QStringLiteral("GetServer"));
        c.message().WriteAnsiString(QStringLiteral("InstallationNumber"), InstallationNumber);
        c.message().WriteInteger(QStringLiteral("DataOption"), DataOption);
        c.dispatch();
        return c.message().ReadAnsiString(kResult);
    }

    QByteArray GetClient(const QByteArray &InstallationNumber, const QByteArray &UserName, qint32 DataOption) override
    {
        Call c = call(QStringLiteral("GetClient"));
        c.message().WriteAnsiString(QStringLiteral("InstallationNumber"), InstallationNumber);
        c.message().WriteAnsiString(QStringLiteral("UserName"), UserName);
        c.message().WriteInteger(QStringLiteral("DataOption"), DataOption);
        c.dispatch();
        return c.message().ReadAnsiString(kResult);
    }

    bool SetClient(const QByteArray &InstallationNumber, const QByteArray &UserName, const QByteArray &SysInfo) override
    {
        // The three setters send the same three values and differ only in the method name, which
        // alone tells the other side what to store.
        return setCall(QStringLiteral("SetClient"), InstallationNumber, UserName, SysInfo);
    }
    bool SetServer(const QByteArray &InstallationNumber, const QByteArray &UserName, const QByteArray &SysInfo) override
    {
        return setCall(QStringLiteral("SetServer"), InstallationNumber, UserName, SysInfo);
    }
    bool SetClientCurrentUser(const QByteArray &InstallationNumber, const QByteArray &UserName,
                              const QByteArray &SysInfo) override
    {
        return setCall(QStringLiteral("SetClientCurrentUser"), InstallationNumber, UserName, SysInfo);
    }

    // The two texts travel as wide strings, unlike the byte arrays of the other methods.
    // OutPutParams is purely an output: its incoming value is not sent, and it stays untouched if
    // the dispatch throws.
    QString Execute(const QString &ProcessLogicalName, const QString &InputParams, QString &OutPutParams) override
    {
        Call c = call(QStringLiteral("Execute"));
        c.message().WriteWideString(QStringLiteral("ProcessLogicalName"), ProcessLogicalName);
        c.message().WriteWideString(QStringLiteral("InputParams"), InputParams);
        c.dispatch();
        // Kept in a local because a second value must still be read from the same reply before
        // returning.
        const QString result = c.message().ReadWideString(kResult);
        OutPutParams = c.message().ReadWideString(QStringLiteral("OutPutParams"));
        return result;
    }

    QByteArray GetPlatformServer() override { return getCall(QStringLiteral("GetPlatformServer")); }
    bool SetPlatformServer(const QByteArray &SysInfo) override
    {
        return setPlatform(QStringLiteral("SetPlatformServer"), SysInfo);
    }
    QByteArray GetPlatformClient() override { return getCall(QStringLiteral("GetPlatformClient")); }
    bool SetPlatformClient(const QByteArray &SysInfo) override
    {
        return setPlatform(QStringLiteral("SetPlatformClient"), SysInfo);
    }

private:
    // Must return the new object directly, so that it is built in the caller's variable. A copy
    // made on the way would have its own destructor, which would clear the request just started.
    Call call(const QString &method) { return Call(m_message, m_channel, QStringLiteral("Svr_SysInfo"), method); }

    QByteArray listCall(const QString &method, qint32 typeSystem)
    {
        Call c = call(method);
        c.message().WriteInteger(QStringLiteral("TypeSystem"), typeSystem);
        c.dispatch();
        return c.message().ReadAnsiString(kResult);
    }

    QByteArray getCall(const QString &method)
    {
        Call c = call(method);
        c.dispatch();
        return c.message().ReadAnsiString(kResult);
    }

    // The answer is the reply's Result flag. Nothing is caught here, so an exception from the
    // channel reaches the caller and is not turned into false.
    bool setCall(const QString &method, const QByteArray &installation, const QByteArray &user, const QByteArray &sysInfo)
    {
        Call c = call(method);
        c.message().WriteAnsiString(QStringLiteral("InstallationNumber"), installation);
        c.message().WriteAnsiString(QStringLiteral("UserName"), user);
        c.message().WriteAnsiString(QStringLiteral("SysInfo"), sysInfo);
        c.dispatch();
        return c.message().ReadBoolean(kResult);
    }

    bool setPlatform(const QString &method, const QByteArray &sysInfo)
    {
        Call c = call(method);
        c.message().WriteAnsiString(QStringLiteral("SysInfo"), sysInfo);
        c.dispatch();
        return c.message().ReadBoolean(kResult);
    }

    BinMessage &m_message;
    TcpChannel &m_channel;
};

class TSvc_SysAdmin_Proxy : public ISvc_SysAdmin
{
public:
    TSvc_SysAdmin_Proxy(BinMessage &message, TcpChannel &channel) : m_message(message), m_channel(channel) {}

    bool GetServices(ServiceList &aServiceList) override
    {
        Call c = call(QStringLiteral("GetServices"));
        c.dispatch();
        const bool result = c.message().ReadBoolean(kResult);
        // The list is replaced whatever the flag says, so a false answer still overwrites the
        // caller's list; an exception from the dispatch leaves it as it was.
        aServiceList = c.message().ReadServiceList(QStringLiteral("aServiceList"));
        return result;
    }
    void InterruptServices() override
    {
        Call c = call(QStringLiteral("InterruptServices"));
        // No value is read back, so an exception is the only sign of failure the caller can get
        // from this method or from ReleaseServices.
        c.dispatch();
    }
    void ReleaseServices() override
    {
        Call c = call(QStringLiteral("ReleaseServices"));
        c.dispatch();
    }
    bool ServicesInterrupted() override
    {
        Call c = call(QStringLiteral("ServicesInterrupted"));
        c.dispatch();
        return c.message().ReadBoolean(kResult);
    }

private:
    // Differs from the helper of the other proxy in the service name, which selects the remote
    // object that receives the method.
    Call call(const QString &method) { return Call(m_message, m_channel, QStringLiteral("Svc_SysAdmin"), method); }

    BinMessage &m_message;
    TcpChannel &m_channel;
};

} // namespace

// The caller owns the proxy, but the proxy holds plain references: destroy it before the message
// or the channel.
std::unique_ptr<ISvr_SysInfo> CoSvr_SysInfo::Create(BinMessage &aMessage, TcpChannel &aTransportChannel)
{
    return std::make_unique<TSvr_SysInfo_Proxy>(aMessage, aTransportChannel);
}

std::unique_ptr<ISvc_SysAdmin> CoSvc_SysAdmin::Create(BinMessage &aMessage, TcpChannel &aTransportChannel)
{
    // Creating a proxy sends nothing; the first request goes out with the first method call.
    return std::make_unique<TSvc_SysAdmin_Proxy>(aMessage, aTransportChannel);
}
