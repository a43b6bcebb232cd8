// The stand-in system-information service. Listens on 127.0.0.1 and answers
// both services from a record store folder. Prints "LISTENING <port>" once it
// accepts calls, so a starter that asked for port 0 learns the port.
//   qvsysinfo-service --store DIR [--port N] [--key HEX32]
#include "platform/remoting/RemoteServer.h"
#include "platform/remoting/RemotingError.h"
#include "platform/remoting/SysInfoStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace platform::remoting;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("store"), QStringLiteral("Record store folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("TCP port (0: any free one)."), QStringLiteral("port"),
                      QStringLiteral("9097")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("Channel key, 32 hexadecimal digits."),
                      QStringLiteral("hex"), QStringLiteral("5E2B7D91C04A6F38E1B95D27A0C4F613")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("store"))) {
        std::fprintf(stderr, "qvsysinfo-service: --store is required\n");
        return 2;
    }
    SysInfoStore store(parser.value(QStringLiteral("store")));
    if (!store.ensureLayout()) {
        std::fprintf(stderr, "qvsysinfo-service: cannot create the store folder\n");
        return 1;
    }
    SysInfoService service(store);
    try {
        RemoteServer server(parser.value(QStringLiteral("key")),
                            [&service](const BinMessage &request, BinMessage &reply) { service.handle(request, reply); });
        if (!server.listen(quint16(parser.value(QStringLiteral("port")).toUInt()))) {
            std::fprintf(stderr, "qvsysinfo-service: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        std::printf("LISTENING %u\n", unsigned(server.port()));
        std::fflush(stdout);
        return app.exec();
    } catch (const RemotingError &e) {
        std::fprintf(stderr, "qvsysinfo-service: %s\n", e.what());
        return 2;
    }
}
