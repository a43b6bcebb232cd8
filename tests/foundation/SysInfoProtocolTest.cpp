/*
 * Talks to the service through its client stubs, one level below the gateway, so requests and
 * answers are checked as raw text. A stub is created from a message and a channel, and the message
 * is emptied after a call, whether it succeeded or failed, so that the next call can use it again.
 */
#include "SysInfoServiceFixture.h"

#include "foundation/Lib_SysInfo_Intf.h"
#include "foundation/uQvSysInfoStub.h"

#include "platform/remoting/RemotingError.h"

#include <gtest/gtest.h>

using platform::remoting::BinMessage;
using platform::remoting::RemotingError;
using platform::remoting::TcpChannel;

namespace {

class SysInfoProtocolTest : public SysInfoServiceFixture
{
protected:
    // Both directions get the same key. Passing another one simulates a client that the service
    // cannot understand.
    TcpChannel channel(const QString &key = TQvSysInfoStub::ChannelKey) const
    {
        TcpChannel c;
        c.Port = port;
        c.SetSendKey(key);
        c.SetReceiveKey(key);
        return c;
    }
    BinMessage message;
};

} // namespace

TEST_F(SysInfoProtocolTest, AdministrationServiceRoundTrips)
{
    TcpChannel c = channel();
    auto admin = CoSvc_SysAdmin::Create(message, c);
    ServiceList services;
    EXPECT_TRUE(admin->GetServices(services));
    ASSERT_EQ(services.size(), 1);
    EXPECT_EQ(services.at(0).Name, QByteArray("QvSysInfoService"));
    EXPECT_TRUE(services.at(0).Start);
    admin->InterruptServices();
    EXPECT_TRUE(admin->ServicesInterrupted());
    // The list is fetched into the same variable again and must show the new state, with the
    // service no longer started.
    EXPECT_TRUE(admin->GetServices(services));
    EXPECT_FALSE(services.at(0).Start);
    admin->ReleaseServices();
    EXPECT_FALSE(admin->ServicesInterrupted());
    EXPECT_TRUE(message.params().isEmpty()) << "the message is cleared after each call";
}

TEST_F(SysInfoProtocolTest, InformationServiceRoundTripsInEightBitText)
{
    TcpChannel c = channel();
    auto info = CoSvr_SysInfo::Create(message, c);
    // The byte F1 is "ñ" in Latin-1. It must come back as that single byte; in UTF-8 it would be
    // two, C3 B1.
    EXPECT_TRUE(info->SetClient("0001", "ana", "Description=Se\xf1or<S>\r\n"));
    EXPECT_TRUE(info->GetClient("0001", "ana", 0).contains("Description=Se\xf1or<S>"));
    EXPECT_TRUE(info->SetClientCurrentUser("0001", "ana", "UltimoAccesoUsuario=PEPE<S>"));
    // Option 3 selects the current user's part, which SetClientCurrentUser wrote; option 0 above
    // reads the basic part.
    EXPECT_TRUE(info->GetClient("0001", "ana", 3).contains("UltimoAccesoUsuario=PEPE<S>"));
    EXPECT_TRUE(info->SetServer("S01", "ana", "Port=1<N>"));
    EXPECT_TRUE(info->GetServer("S01", 0).contains("Port=1<N>"));
    EXPECT_EQ(info->GetServers(0), QByteArray("S01=Servidor\r\n"));
    EXPECT_EQ(info->GetClients(1), QByteArray());
    EXPECT_TRUE(info->SetPlatformServer("SocketPort=5<N>"));
    EXPECT_TRUE(info->GetPlatformServer().contains("SocketPort=5<N>"));
    EXPECT_TRUE(info->SetPlatformClient("CommonFiles=X<S>"));
    EXPECT_TRUE(info->GetPlatformClient().contains("CommonFiles=X<S>"));
    QString out;
    // Here the text is QString on both sides, and the "ñ" must survive the conversion both ways.
    EXPECT_EQ(info->Execute(QStringLiteral("Echo"), QStringLiteral("ñ=1"), out),
              QStringLiteral("ProcessLogicalName=Echo\r\nResult=OK\r\n"));
    EXPECT_EQ(out, QStringLiteral("ñ=1"));
}

TEST_F(SysInfoProtocolTest, AnotherKeyIsRefused)
{
    TcpChannel c = channel(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
    auto info = CoSvr_SysInfo::Create(message, c);
    EXPECT_THROW(info->GetPlatformClient(), RemotingError);
    EXPECT_TRUE(message.params().isEmpty());
}
