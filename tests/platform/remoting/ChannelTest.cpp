#include "platform/remoting/BinMessage.h"
#include "platform/remoting/DesEnvelope.h"
#include "platform/remoting/RemoteServer.h"
#include "platform/remoting/RemotingError.h"
#include "platform/remoting/TcpChannel.h"

#include "support/RawReplyServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace platform::remoting;
using testsupport::RawReplyServer;

namespace {

const QString kKey = QStringLiteral("5E2B7D91C04A6F38E1B95D27A0C4F613");
const QString kOtherKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");

// A RemoteServer on its own thread, so the blocking client can run here.
class ServerThread
{
public:
    ServerThread(const QString &key, RemoteServer::Handler handler)
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_server = std::make_unique<RemoteServer>(key, handler);
                m_server->listen(0);
                m_port = m_server->port();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(&m_anchor, [&] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

private:
    struct Anchor : QObject
    {
        explicit Anchor(QThread *t) { moveToThread(t); }
    };
    QThread m_thread;
    Anchor m_anchor{&m_thread};
    std::unique_ptr<RemoteServer> m_server;
    quint16 m_port = 0;
};

BinMessage echoRequest(const QByteArray &text)
{
    BinMessage m;
    m.InitializeRequest(QStringLiteral("Lib_SysInfo"), QStringLiteral("Svr_SysInfo"), QStringLiteral("Echo"));
    m.WriteAnsiString(QStringLiteral("Text"), text);
    return m;
}

TcpChannel channel(quint16 port, const QString &key = kKey)
{
    TcpChannel c;
    c.Port = port;
    c.SetSendKey(key);
    c.SetReceiveKey(key);
    c.TimeoutMs = 5000;
    return c;
}

void echo(const BinMessage &request, BinMessage &reply)
{
    if (request.method() == QStringLiteral("Fail"))
        throw RemotingError(QStringLiteral("falló en el servicio"));
    reply.WriteAnsiString(QStringLiteral("Result"), request.ReadAnsiString(QStringLiteral("Text")));
}

} // namespace

TEST(DesEnvelope, RoundTripsAndRejectsWrongKeyOrDamage)
{
    const DesEnvelope envelope(kKey);
    const QByteArray plain("GetClient\r\nDescripci\xf3n", 20);
    const QByteArray sealed = envelope.seal(plain);
    EXPECT_FALSE(sealed.contains(plain));
    EXPECT_EQ(envelope.open(sealed), plain);
    EXPECT_NE(envelope.seal(plain), sealed) << "every message gets its own IV";

    EXPECT_THROW(DesEnvelope(kOtherKey).open(sealed), RemotingError);
    QByteArray flipped = sealed;
    flipped[10] = char(flipped[10] ^ 0x40);
    EXPECT_THROW(envelope.open(flipped), RemotingError);
    EXPECT_THROW(envelope.open(sealed.left(sealed.size() - 3)), RemotingError);
    EXPECT_THROW(DesEnvelope(QStringLiteral("5E2B7D91")), RemotingError);
    EXPECT_THROW(DesEnvelope(QStringLiteral("ZZ2B7D91C04A6F38E1B95D27A0C4F613")), RemotingError);
}

TEST(BinMessage, KeepsNamesOrderAndTypes)
{
    BinMessage m;
    m.InitializeRequest(QStringLiteral("Lib_SysInfo"), QStringLiteral("Svr_SysInfo"), QStringLiteral("GetClient"));
    m.WriteAnsiString(QStringLiteral("InstallationNumber"), QByteArray("00\xd1" "1", 4));
    m.WriteWideString(QStringLiteral("Wide"), QStringLiteral("año ✓"));
    m.WriteInteger(QStringLiteral("DataOption"), -3);
    m.WriteBoolean(QStringLiteral("Flag"), true);
    m.WriteServiceList(QStringLiteral("aServiceList"), {{QByteArray("A"), true}, {QByteArray("B"), false}});

    const BinMessage back = BinMessage::decode(m.encode());
    EXPECT_EQ(back.library(), QStringLiteral("Lib_SysInfo"));
    EXPECT_EQ(back.service(), QStringLiteral("Svr_SysInfo"));
    EXPECT_EQ(back.method(), QStringLiteral("GetClient"));
    ASSERT_EQ(back.params().size(), 5);
    EXPECT_EQ(back.params().at(0).name, QStringLiteral("InstallationNumber"));
    EXPECT_EQ(back.params().at(4).name, QStringLiteral("aServiceList"));
    EXPECT_EQ(back.ReadAnsiString(QStringLiteral("InstallationNumber")), QByteArray("00\xd1" "1", 4));
    EXPECT_EQ(back.ReadWideString(QStringLiteral("Wide")), QStringLiteral("año ✓"));
    EXPECT_EQ(back.ReadInteger(QStringLiteral("DataOption")), -3);
    EXPECT_TRUE(back.ReadBoolean(QStringLiteral("Flag")));
    EXPECT_EQ(back.ReadServiceList(QStringLiteral("aServiceList")),
              (ServiceList{{QByteArray("A"), true}, {QByteArray("B"), false}}));

    EXPECT_THROW(back.ReadInteger(QStringLiteral("Wide")), RemotingError);
    EXPECT_THROW(back.ReadAnsiString(QStringLiteral("Missing")), RemotingError);
    EXPECT_THROW(BinMessage::decode(QByteArray("not a message")), RemotingError);
    EXPECT_THROW(BinMessage::decode(m.encode().chopped(3)), RemotingError);
}

TEST(TcpChannel, OneCallRoundTripsAndFaultsCarryTheServiceText)
{
    ServerThread server(kKey, echo);
    TcpChannel c = channel(server.port());

    BinMessage m = echoRequest(QByteArray("hola"));
    c.Dispatch(m);
    EXPECT_EQ(m.kind(), BinMessage::Reply);
    EXPECT_EQ(m.ReadAnsiString(QStringLiteral("Result")), QByteArray("hola"));

    BinMessage big = echoRequest(QByteArray(300000, 'x'));
    c.Dispatch(big);
    EXPECT_EQ(big.ReadAnsiString(QStringLiteral("Result")).size(), 300000);

    BinMessage failing;
    failing.InitializeRequest(QStringLiteral("Lib_SysInfo"), QStringLiteral("Svr_SysInfo"), QStringLiteral("Fail"));
    try {
        c.Dispatch(failing);
        FAIL() << "a fault must raise";
    } catch (const RemotingError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("falló en el servicio"));
    }
}

TEST(TcpChannel, WrongKeyGarbledReplyAndRefusedConnectionRaise)
{
    {
        ServerThread server(kOtherKey, echo);
        BinMessage m = echoRequest(QByteArray("x"));
        EXPECT_THROW(channel(server.port()).Dispatch(m), RemotingError);
    }
    {
        QByteArray garbage = frame(QByteArray(64, '\x5a'));
        RawReplyServer server(garbage);
        BinMessage m = echoRequest(QByteArray("x"));
        EXPECT_THROW(channel(server.port()).Dispatch(m), RemotingError);
    }
    {
        RawReplyServer server(QByteArray("\xff\xff\xff\xff", 4));
        BinMessage m = echoRequest(QByteArray("x"));
        EXPECT_THROW(channel(server.port()).Dispatch(m), RemotingError);
    }
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    BinMessage m = echoRequest(QByteArray("x"));
    try {
        channel(closedPort).Dispatch(m);
        FAIL() << "a refused connection must raise";
    } catch (const RemotingError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("No fue posible conectar con 127.0.0.1:"))) << e.what();
    }
    bool refused = false;
    EXPECT_FALSE(portAnswers(QStringLiteral("127.0.0.1"), closedPort, 1000, &refused));
    EXPECT_TRUE(refused);
}
