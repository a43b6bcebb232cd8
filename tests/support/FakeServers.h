#pragma once
// Servers the tests start on 127.0.0.1 with an ephemeral port: a fake tax
// agency (HTTP or HTTPS) and an HTTP proxy. Each is a python3 process from
// this folder (fake_agency.py, fake_proxy.py), started by the constructor,
// which waits for its port, and killed by the destructor. Each keeps its
// files (what it received, what it is to answer) in a temporary folder of
// its own. A server that could not start has port() 0 and says why in
// error(); tests check isRunning() first.
//
//     testsupport::FakeAgency agency;                  // plain HTTP
//     agency.answer(200, replyBytes);
//     ... post to agency.url() ...
//     const auto requests = agency.requests();         // what arrived
//
//     const auto certs = testsupport::makeTestCertificates(dir.path());
//     testsupport::FakeAgency secure({certs.certFile, certs.keyFile});
//     ... trust certs.caFile, post to secure.url() ...
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A test CA and server certificates, made with the openssl command line in
// the given folder.
struct TestCertificates
{
    QString caFile;                 // the CA a client is told to trust
    QString certFile, keyFile;      // for 127.0.0.1 and localhost, signed by that CA
    QString wrongHostCertFile, wrongHostKeyFile; // signed by that CA, for another host only
    QString untrustedCertFile, untrustedKeyFile; // for 127.0.0.1, signed by an unknown CA
    QString expiredCertFile, expiredKeyFile;     // for 127.0.0.1, signed by that CA, already expired
    QString futureCertFile, futureKeyFile;       // for 127.0.0.1, signed by that CA, valid only in 2099
    QString error;                  // empty when everything was made
    bool ok() const { return error.isEmpty(); }
};
TestCertificates makeTestCertificates(const QString &folder);

using HeaderList = QList<QPair<QString, QString>>;

struct ReceivedPart
{
    QString name;
    QString fileName;          // empty for a text field
    bool hasFileName = false;
    QString contentType;       // empty when the part had none
    HeaderList headers;        // every header of the part, as sent
    QByteArray data;           // the part's bytes, unchanged
    bool hasHeader(const QString &name) const;
};

struct ReceivedRequest
{
    QByteArray method;
    QString path;
    QString tlsVersion;        // "TLSv1.3"...; empty over plain HTTP
    HeaderList headers;
    QByteArray body;
    QByteArray reply;          // what the agency answered (empty when it did not)
    bool isMultipart = false;  // parts holds the form when set
    QList<ReceivedPart> parts;
    QString header(const QString &name) const; // first one, any letter case
};

// A python3 server process of this folder; the base of the fakes below.
class ServerProcess
{
public:
    virtual ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    void stop();

protected:
    ServerProcess() = default;
    void start(const QString &script, const QStringList &arguments);
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

class FakeAgency : public ServerProcess
{
public:
    struct Tls
    {
        QString certFile;       // empty: plain HTTP
        QString keyFile;
        bool oldVersionsOnly = false; // TLS 1.0 and 1.1 only
    };
    FakeAgency() : FakeAgency(Tls{}) {}
    explicit FakeAgency(const Tls &tls);

    // "http(s)://127.0.0.1:<port><path>"
    QString url(const QString &path = QStringLiteral("/upload")) const;

    // What every following request gets, until changed. The default is 200
    // with an empty body. "@ARCHIVO@" in the body becomes the name of the
    // file the request posted.
    // With a gate, the answer waits until that file exists.
    void answer(int status, const QByteArray &body,
                const QByteArray &contentType = QByteArrayLiteral("text/xml"), const QString &gateFile = QString());
    // The same, but only the body's first bytes are sent (its whole length
    // announced) before the connection is closed.
    void answerCut(int status, const QByteArray &body, int bytesSent);
    void redirect(int status, const QString &location);
    void neverAnswer();      // silent for 30 s, longer than any test's time-out
    // Every following request gets the agency's acceptance of every document
    // of the file it posted, each file under an agency number of its own
    // (1000, 1001...). With a gate, the answer waits until that file exists.
    void acceptEveryDocument(const QString &gateFile = QString());
    void closeConnection();  // closes after reading the request

    // The requests received so far, oldest first.
    QList<ReceivedRequest> requests() const;

private:
    void writeScript(const QByteArray &json);
    bool m_tls = false;
};

class FakeProxy : public ServerProcess
{
public:
    // With a user, the proxy demands these credentials (basic authentication).
    explicit FakeProxy(const QString &user = QString(), const QString &password = QString());

    struct Use
    {
        QByteArray method;      // "CONNECT", "POST"...
        QString target;         // "127.0.0.1:443" or an absolute URL
        bool credentialsSent = false;
        bool authorized = false;
    };
    // The requests it received so far, oldest first.
    QList<Use> uses() const;
};

} // namespace testsupport
