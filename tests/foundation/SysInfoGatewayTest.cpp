/*
 * Tests the gateway end to end against a service run by the fixture: reads, writes, caching and
 * error messages. Plain Get calls return a pointer to a record the gateway keeps, while the
 * NewInstance calls hand ownership to the caller. Changes gather in a record until a Set call
 * sends them, and the part the service accepted is then cleared. The fixture's switches for
 * stopping the service, refusing single calls and moving the clock bring about the failures.
 */
#include "SysInfoServiceFixture.h"

#include "foundation/Exceptions.h"
#include "foundation/uQvSysInfoGW.h"
#include "platform/win/ExeInfo.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

class SysInfoGatewayTest : public SysInfoServiceFixture
{
protected:
    // Turns an exception into its message so it can be compared as text. The fixed text at the end
    // makes a call that raises nothing fail with a readable difference. Exceptions of other types
    // pass through and fail the test.
    QString raisedBy(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("(nothing raised)");
    }
};

} // namespace

TEST_F(SysInfoGatewayTest, ReadsEveryRecordFromTheService)
{
    TSysClient *client = TQvSysInfoGateWay::GetClient(QStringLiteral("0001"));
    EXPECT_EQ(client->InstallationNumber(), QStringLiteral("0001"));
    EXPECT_EQ(client->SystemType(), QStringLiteral("A"));
    EXPECT_EQ(client->WorkingDir(), QStringLiteral("C:\\Trabajo\\"));
    EXPECT_EQ(client->Events(), 7);
    EXPECT_EQ(client->ConnectionInfo().DataCompName(), QStringLiteral("SRV1"));
    EXPECT_EQ(client->CUConfig().Company(), QStringLiteral("EMP1"));
    EXPECT_TRUE(client->CUConfig().ReadBool(QStringLiteral("MostrarTeclado"), false));
    EXPECT_EQ(client->SysServiceLocation().BoardControl(), QStringLiteral("host:211"));
    EXPECT_EQ(client->SysExpOptions().GetSysExpOption(0).COM_Classname(), QStringLiteral("Exp.Excel"));
    EXPECT_EQ(client->DictionaryCnxnStr(), QStringLiteral("Provider=SQLOLEDB"));

    TSysServer *server = TQvSysInfoGateWay::GetServer(QStringLiteral("S01"));
    EXPECT_EQ(server->Port(), 1433);
    EXPECT_TRUE(server->MonoUser());
    EXPECT_TRUE(server->IsPelno());

    // List entries have the form "number=description". The filter decides what is listed: S01
    // appears for tsPelno but not for tsMirva, and a filter without matches gives an empty list,
    // not an error.
    EXPECT_EQ(TQvSysInfoGateWay::GetClients(tsBoth)->Clients(), QStringList{QStringLiteral("0001=Caja principal")});
    EXPECT_EQ(TQvSysInfoGateWay::GetServers(tsPelno)->Servers(), QStringList{QStringLiteral("S01=Servidor")});
    EXPECT_EQ(TQvSysInfoGateWay::GetServersNewInstance(tsMirva)->Servers(), QStringList());
    EXPECT_EQ(TQvSysInfoGateWay::GetPlatformClient()->CommonFilesQuarvClient(),
              QStringLiteral("C:\\Comunes\\Quarv\\Cliente\\"));
    EXPECT_EQ(TQvSysInfoGateWay::GetPlatformServer()->SocketPort(), 211);

    // Starts with other text so that the comparison proves Execute has set the value. After the
    // unknown process below, the previous answer must be gone as well, or a caller could take it
    // for the new one.
    QString out = QStringLiteral("stale");
    TQvSysInfoGateWay::Execute(QStringLiteral("Echo"), QStringLiteral("x=1"), out);
    EXPECT_EQ(out, QStringLiteral("x=1"));
    EXPECT_EQ(raisedBy([&] { TQvSysInfoGateWay::Execute(QStringLiteral("Nada"), QString(), out); }),
              QStringLiteral("El proceso Nada no está definido en el Servicio de Información del Sistema."));
    EXPECT_EQ(out, QString());

    // The interruption lasts until ReleaseServices is called, so the two calls belong together.
    TQvSysInfoGateWay::InterrupServices();
    EXPECT_TRUE(TQvSysInfoGateWay::ServicesInterruped());
    TQvSysInfoGateWay::ReleaseServices();
    EXPECT_FALSE(TQvSysInfoGateWay::ServicesInterruped());
}

TEST_F(SysInfoGatewayTest, WritesRoundTripAndClearOnlyWhatTheServiceTook)
{
    auto client = TQvSysInfoGateWay::GetClientNewInstance(QStringLiteral("0001"));
    // The new instance is held through its read type, and the cast reaches the setters. A cast to
    // a reference throws if the record is not writable.
    auto &writable = dynamic_cast<TSysClientW &>(*client);
    writable.SetSystemType(QStringLiteral("G"));
    writable.ConnectionInfo().SetDataPort(1500);
    writable.SysExpOptions().Add(QStringLiteral("Exp.Pdf"));
    writable.CUConfig().SetUser(QStringLiteral("BETO"));
    // SetClient sends three sets of changes, those of the client, its connection and its export
    // options, and each must be empty afterwards. The current user's values are not among them;
    // SetClientCurrentUser below sends those.
    EXPECT_TRUE(TQvSysInfoGateWay::SetClient(writable));
    EXPECT_EQ(writable.ModifiedValues(), QString());
    EXPECT_EQ(writable.ConnectionInfo().ModifiedValues(), QString());
    EXPECT_EQ(writable.SysExpOptions().ModifiedValues(), QString());
    EXPECT_TRUE(TQvSysInfoGateWay::SetClientCurrentUser(writable));
    EXPECT_EQ(writable.CUConfig().ModifiedValues(), QString());

    // Reads into a separate record, so the values must have come back from the service and not
    // from the object that was changed.
    auto again = TQvSysInfoGateWay::GetClientNewInstance(QStringLiteral("0001"));
    EXPECT_EQ(again->SystemType(), QStringLiteral("G"));
    EXPECT_EQ(again->ConnectionInfo().DataPort(), 1500);
    // Exp.Excel was there before and Exp.Pdf has been added, which makes two.
    EXPECT_EQ(again->SysExpOptions().Count(), 2);
    EXPECT_EQ(again->CUConfig().User(), QStringLiteral("BETO"));

    // The first of the three calls fails: its changes stay to be sent again.
    writable.SetDescription(QStringLiteral("Nueva"));
    writable.ConnectionInfo().SetDataPort(1600);
    // Refuses the client's own changes and accepts the next two calls. SetClient returns false,
    // yet it has still tried the others: DataPort is cleared while Description stays pending.
    // Calling SetClient again is therefore enough to finish the job.
    evaluable = {false, true, true};
    EXPECT_FALSE(TQvSysInfoGateWay::SetClient(writable));
    EXPECT_EQ(writable.ModifiedValues(), QStringLiteral("Description=Nueva<S>\r\n"));
    EXPECT_EQ(writable.ConnectionInfo().ModifiedValues(), QString());
    EXPECT_TRUE(TQvSysInfoGateWay::SetClient(writable));
    EXPECT_EQ(TQvSysInfoGateWay::GetClientNewInstance(QStringLiteral("0001"))->Description(), QStringLiteral("Nueva"));

    auto server = TQvSysInfoGateWay::GetServerNewInstance(QStringLiteral("S01"));
    auto &serverW = dynamic_cast<TSysServerW &>(*server);
    serverW.SetPort(2000);
    // With the service down, SetServer reports false instead of raising, and the change to the
    // port stays in the record. The same object can be sent again once the service is back.
    stopService();
    EXPECT_FALSE(TQvSysInfoGateWay::SetServer(serverW));
    EXPECT_EQ(serverW.ModifiedValues(), QStringLiteral("Port=2000<N>\r\n"));
    startService();
    EXPECT_TRUE(TQvSysInfoGateWay::SetServer(serverW));
    EXPECT_EQ(serverW.ModifiedValues(), QString());
    EXPECT_EQ(TQvSysInfoGateWay::GetServerNewInstance(QStringLiteral("S01"))->Port(), 2000);

    auto platformClient = TQvSysInfoGateWay::GetPlatformClientNewInstance();
    platformClient->SetCommonFilesQuarvShared(QStringLiteral("C:\\Compartido\\"));
    EXPECT_TRUE(TQvSysInfoGateWay::SetPlatformClient(*platformClient));
    // Reading back right after the write must give the new value, not an answer fetched before it.
    EXPECT_EQ(TQvSysInfoGateWay::GetPlatformClient()->CommonFilesQuarvShared(), QStringLiteral("C:\\Compartido\\"));
    auto platformServer = TQvSysInfoGateWay::GetPlatformServerNewInstance();
    platformServer->SetSvcConAccRemPort(8080);
    EXPECT_TRUE(TQvSysInfoGateWay::SetPlatformServer(*platformServer));
    EXPECT_EQ(TQvSysInfoGateWay::GetPlatformServer()->SvcConAccRemPort(), 8080);
}

TEST_F(SysInfoGatewayTest, PlainReadsAreReplacedNewInstancesBelongToTheCaller)
{
    auto own = TQvSysInfoGateWay::GetClientNewInstance(QStringLiteral("0001"));
    TSysClient *first = TQvSysInfoGateWay::GetClient(QStringLiteral("0001"));
    EXPECT_NE(first, own.get());
    writeRecord(QStringLiteral("clients/0001/basic.txt"), "Description=Cambiada<S>\r\n");
    // Moves past the minute for which an answer is reused, so the next read sees the changed file.
    // That read also replaces the gateway's record, which is why first is not used any more, while
    // own stays valid and keeps the old text.
    advanceClock(61);
    TSysClient *second = TQvSysInfoGateWay::GetClient(QStringLiteral("0001"));
    EXPECT_EQ(second->Description(), QStringLiteral("Cambiada"));
    EXPECT_EQ(own->Description(), QStringLiteral("Caja principal"));

    // Two platform reads within a minute: one remote call, two records.
    stateQueries = 0;
    TQvSysInfoGateWay::GetPlatformClient();
    // Thirty seconds later the answer is still fresh enough to be reused, so the count of state
    // queries stays at one.
    advanceClock(30);
    EXPECT_EQ(TQvSysInfoGateWay::GetPlatformClient()->CommonFiles(), QStringLiteral("C:\\Comunes\\"));
    EXPECT_EQ(stateQueries, 1);
}

TEST_F(SysInfoGatewayTest, FailuresRaiseTheServiceMessage)
{
    stopService();
    // Four answers reporting a stopped service lead to four waits before the gateway gives up and
    // raises the message.
    states = {1, 1, 1, 1};
    EXPECT_EQ(raisedBy([] { TQvSysInfoGateWay::GetClient(QStringLiteral("0001")); }),
              QStringLiteral("El Servicio de Información del Sistema se encuentra en estado detenido. Es necesario "
                             "activar el servicio para que esta aplicación funcione adecuadamente."));
    EXPECT_EQ(waits.size(), 4);

    startService();
    EXPECT_EQ(raisedBy([] { TQvSysInfoGateWay::GetServer(QStringLiteral("S99")); }),
              QStringLiteral("La instalación S99 no está registrada en el Servicio de Información del Sistema."));
    // Checks only that the message names the installation, because its full wording is not the
    // point here.
    EXPECT_THAT(raisedBy([] { TQvSysInfoGateWay::GetClientNewInstance(QStringLiteral("0002")); }).toStdString(),
                HasSubstr("0002"));

    // The service now uses a different key from the gateway, so its answers cannot be deciphered.
    // Plain reads and new instances must both report that instead of returning an empty record.
    startService(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
    EXPECT_THAT(raisedBy([] { TQvSysInfoGateWay::GetClients(tsBoth); }).toStdString(),
                HasSubstr("no pudo descifrarse"));
    EXPECT_THAT(raisedBy([] { TQvSysInfoGateWay::GetPlatformServerNewInstance(); }).toStdString(),
                HasSubstr("no pudo descifrarse"));
}

TEST_F(SysInfoGatewayTest, PlainReadsRefuseToRunInsideTheComPlusHost)
{
    platform::win::ExeInfo::setProgramPath(QStringLiteral("C:/Windows/System32/DLLHOST.EXE"));
    const QString refusal = QStringLiteral(
        "No debería utilizar éste método dentro de un componente COM+, cree una nueva instancia usando "
        "SysClientNewInstance, SysServerNewInstance, SysClientsNewInstance, SysServersNewInstance.");
    // These six calls return records held by the gateway, which the COM+ host must not use. The
    // program name is in capitals, so the check cannot depend on case.
    const QList<std::function<void()>> plainReads = {
        [] { TQvSysInfoGateWay::GetClient(QStringLiteral("0001")); },
        [] { TQvSysInfoGateWay::GetServer(QStringLiteral("S01")); },
        [] { TQvSysInfoGateWay::GetClients(tsBoth); },
        [] { TQvSysInfoGateWay::GetServers(tsBoth); },
        [] { TQvSysInfoGateWay::GetPlatformClient(); },
        [] { TQvSysInfoGateWay::GetPlatformServer(); },
    };
    for (const auto &read : plainReads)
        EXPECT_EQ(raisedBy(read), refusal);
    // The refusal comes before the service's state is even asked for.
    EXPECT_EQ(stateQueries, 0);

    // Calls that give the caller its own record still work inside the host.
    EXPECT_EQ(TQvSysInfoGateWay::GetClientNewInstance(QStringLiteral("0001"))->Description(),
              QStringLiteral("Caja principal"));
    EXPECT_EQ(TQvSysInfoGateWay::GetClientsNewInstance(tsBoth)->Clients().size(), 1);
}
