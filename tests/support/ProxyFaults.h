#pragma once
// The two ways a proxy fails a sending, with what the user is told of each:
// it refuses the configured credentials, or nothing listens on its port.
// Header only: its users link Qt Network already.
#include "FakeServers.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>

namespace testsupport {

// A local port nothing listens on: the system hands it out and it is let go.
inline quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

struct ProxyFault
{
    const char *name;
    quint16 port;
    QString said;
};

// refusing demands other credentials than the ones the sending is given.
inline QList<ProxyFault> proxyFaults(const FakeProxy &refusing)
{
    const quint16 closed = closedPort();
    return {
        {"credentials refused", refusing.port(),
         QStringLiteral("El proxy 127.0.0.1:%1 rechazó el usuario o la contraseña configurados.").arg(refusing.port())},
        {"closed port", closed, QStringLiteral("No se pudo conectar con el proxy 127.0.0.1:%1.").arg(closed)},
    };
}

} // namespace testsupport
