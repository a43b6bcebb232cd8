/*
 * Creates certificates with the openssl command line and runs python3 servers that talk to the
 * test through files in a temporary folder. ServerProcess::start launches a script and blocks
 * until the child prints its port or fails. FakeAgency then sets the next answers by replacing
 * script.json and reads what arrived from requests.jsonl, while FakeProxy only reads its
 * uses.jsonl. Failures of openssl or of a server's start are kept as text, with an empty string
 * meaning success, so callers must look at the error or the port before going on.
 */
#include "FakeServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

namespace testsupport {

namespace {

// The macro must expand to a string literal. A path fixed at build time lets the scripts be found
// whatever the working directory of the test is.
QString supportDir()
{
    return QStringLiteral(GENCOT_TEST_SUPPORT_DIR);
}

bool writeText(const QString &path, const QByteArray &text)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a server reading
    // script.json sees either the old or the new text whole, never a half-written one. If a step
    // fails, commit is not reached and the previous file stays.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}

// Runs openssl; an empty result means it worked.
QString openssl(const QString &folder, const QStringList &arguments)
{
    QProcess p;
    // The configurations and arguments name their files without a path, so openssl has to run
    // inside the folder.
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("openssl"), arguments);
    // Also false when openssl cannot be started at all, in which case the message holds the
    // arguments but no output from the program.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("openssl %1: %2")
            .arg(arguments.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
    return {};
}

// Options shared by the requests below for making a new P-256 key. With -nodes the key is stored
// without a passphrase, so openssl does not stop to ask for one.
QStringList newKey(const QString &key)
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-keyout"), key};
}

// Writes name.cnf, name.key and name.pem. makeServerCert and makeFutureServerCert later find the
// CA by that same name, so it is passed to them without an extension.
QString makeCa(const QString &folder, const QString &name, const QString &commonName)
{
    const QString config = name + QStringLiteral(".cnf");
    const QByteArray text = "[req]\ndistinguished_name = dn\nprompt = no\n"
                            "[dn]\nCN = " + commonName.toUtf8() + "\n"
                            "[ext]\nbasicConstraints = critical,CA:TRUE\n"
                            "keyUsage = critical,keyCertSign,cRLSign\n"
                            "subjectKeyIdentifier = hash\n";
    if (!writeText(QDir(folder).filePath(config), text))
        return QStringLiteral("cannot write ") + config;
    // With -x509 the request is signed by its own key, giving a root certificate. The ext section
    // marks it as a CA allowed to sign certificates, without which a client would reject the
    // chain.
    return openssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509"),
                                       QStringLiteral("-config"), config,
                                       QStringLiteral("-extensions"), QStringLiteral("ext"),
                                       QStringLiteral("-days"), QStringLiteral("2"),
                                       QStringLiteral("-out"), name + QStringLiteral(".pem")}
                               + newKey(name + QStringLiteral(".key")));
}

QString makeServerCert(const QString &folder, const QString &name, const QString &ca,
                       const QByteArray &altNames, int days = 2)
{
    const QString config = name + QStringLiteral(".cnf");
    const QByteArray text = "[req]\ndistinguished_name = dn\nprompt = no\n"
                            "[dn]\nCN = test server\n"
                            "[ext]\nbasicConstraints = critical,CA:FALSE\n"
                            "keyUsage = critical,digitalSignature\n"
                            "extendedKeyUsage = serverAuth\n"
                            "subjectKeyIdentifier = hash\n"
                            "authorityKeyIdentifier = keyid\n"
                            "subjectAltName = " + altNames + "\n";
    if (!writeText(QDir(folder).filePath(config), text))
        return QStringLiteral("cannot write ") + config;
    QString error = openssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-new"),
                                                QStringLiteral("-config"), config,
                                                QStringLiteral("-out"), name + QStringLiteral(".csr")}
                                        + newKey(name + QStringLiteral(".key")));
    if (!error.isEmpty())
        return error;
    // The extensions are named again here because signing a request does not copy them from it by
    // default. The random serial, from 1 to 2^30 - 1, keeps certificates of one CA apart.
    return openssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"),
                            QStringLiteral("-in"), name + QStringLiteral(".csr"),
                            QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                            QStringLiteral("-CAkey"), ca + QStringLiteral(".key"),
                            QStringLiteral("-set_serial"),
                            QString::number(QRandomGenerator::global()->bounded(1, 1 << 30)),
                            QStringLiteral("-days"), QString::number(days),
                            QStringLiteral("-extfile"), config,
                            QStringLiteral("-extensions"), QStringLiteral("ext"),
                            QStringLiteral("-out"), name + QStringLiteral(".pem")});
}

// A certificate whose validity starts years from now; only the CA command sets a start date.
QString makeFutureServerCert(const QString &folder, const QString &name, const QString &ca,
                             const QByteArray &altNames)
{
    const QString config = name + QStringLiteral(".cnf");
    const QByteArray n = name.toUtf8();
    // The CA command keeps its records in files. The index and serial carry the certificate's name
    // so that they do not mix with another's, and the policy asks only for a common name, the one
    // subject field the request has.
    const QByteArray text = "[ca]\ndefault_ca = d\n"
                            "[d]\ndatabase = " + n + "-index.txt\nnew_certs_dir = .\nserial = " + n + "-serial\n"
                            "default_md = sha256\npolicy = p\nunique_subject = no\n"
                            "[p]\ncommonName = supplied\n"
                            "[req]\ndistinguished_name = dn\nprompt = no\n"
                            "[dn]\nCN = test server\n"
                            "[ext]\nbasicConstraints = critical,CA:FALSE\n"
                            "keyUsage = critical,digitalSignature\n"
                            "extendedKeyUsage = serverAuth\n"
                            "subjectAltName = " + altNames + "\n";
    // The index must exist before the command runs, though it may be empty. Serials run from
    // 10000000 to 7ffffffe in hex, so they have eight digits each.
    const QDir dir(folder);
    // The serial in hex of an even length, as the CA command wants it.
    if (!writeText(dir.filePath(config), text) || !writeText(dir.filePath(name + QStringLiteral("-index.txt")), "")
        || !writeText(dir.filePath(name + QStringLiteral("-serial")),
                      QByteArray::number(QRandomGenerator::global()->bounded(0x10000000, 0x7fffffff), 16) + "\n"))
        return QStringLiteral("cannot write ") + config;
    QString error = openssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-new"),
                                                QStringLiteral("-config"), config,
                                                QStringLiteral("-out"), name + QStringLiteral(".csr")}
                                        + newKey(name + QStringLiteral(".key")));
    if (!error.isEmpty())
        return error;
    // With -batch the command signs without asking for confirmation. The dates are UTC, from 1
    // January to 1 February 2099.
    return openssl(folder, {QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"),
                            QStringLiteral("-config"), config,
                            QStringLiteral("-cert"), ca + QStringLiteral(".pem"),
                            QStringLiteral("-keyfile"), ca + QStringLiteral(".key"),
                            QStringLiteral("-in"), name + QStringLiteral(".csr"),
                            QStringLiteral("-startdate"), QStringLiteral("20990101000000Z"),
                            QStringLiteral("-enddate"), QStringLiteral("20990201000000Z"),
                            QStringLiteral("-extfile"), config,
                            QStringLiteral("-extensions"), QStringLiteral("ext"),
                            QStringLiteral("-out"), name + QStringLiteral(".pem")});
}

// Each element is a [name, value] pair. A list rather than a map keeps the order and any repeated
// headers.
HeaderList headerList(const QJsonArray &array)
{
    HeaderList headers;
    for (const QJsonValue &pair : array)
        headers.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    return headers;
}

QList<QJsonObject> readRecord(const QString &path)
{
    QList<QJsonObject> entries;
    QFile f(path);
    // A server that has recorded nothing may not have made its file yet, so a file that cannot be
    // opened counts as no entries.
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    // One JSON object per line. The text "a\nb\n" splits into "a", "b" and an empty piece, which
    // the check below drops.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

} // namespace

TestCertificates makeTestCertificates(const QString &folder)
{
    TestCertificates c;
    const QDir dir(folder);
    const QByteArray here = "IP:127.0.0.1,DNS:localhost";
    // The steps in the braces run from first to last, so both CAs exist before the certificates
    // they sign. They all run before the loop body starts, even after a failure; the loop then
    // keeps the first error, usually the cause of the later ones.
    for (const QString &step : {
             makeCa(folder, QStringLiteral("test-ca"), QStringLiteral("Test CA")),
             makeCa(folder, QStringLiteral("unknown-ca"), QStringLiteral("Unknown CA")),
             makeServerCert(folder, QStringLiteral("server"), QStringLiteral("test-ca"), here),
             makeServerCert(folder, QStringLiteral("wrong-host"), QStringLiteral("test-ca"),
                            "DNS:elsewhere.invalid"),
             makeServerCert(folder, QStringLiteral("untrusted"), QStringLiteral("unknown-ca"), here),
             // Its end a day before its start: expired from the moment it is made.
             makeServerCert(folder, QStringLiteral("expired"), QStringLiteral("test-ca"), here, -1),
             makeFutureServerCert(folder, QStringLiteral("future"), QStringLiteral("test-ca"), here)}) {
        if (!step.isEmpty() && c.error.isEmpty())
            c.error = step;
    }
    // The paths are filled in even when a step failed, so a path alone does not show that its file
    // exists; ok() does.
    c.caFile = dir.filePath(QStringLiteral("test-ca.pem"));
    c.certFile = dir.filePath(QStringLiteral("server.pem"));
    c.keyFile = dir.filePath(QStringLiteral("server.key"));
    c.wrongHostCertFile = dir.filePath(QStringLiteral("wrong-host.pem"));
    c.wrongHostKeyFile = dir.filePath(QStringLiteral("wrong-host.key"));
    c.untrustedCertFile = dir.filePath(QStringLiteral("untrusted.pem"));
    c.untrustedKeyFile = dir.filePath(QStringLiteral("untrusted.key"));
    c.expiredCertFile = dir.filePath(QStringLiteral("expired.pem"));
    c.expiredKeyFile = dir.filePath(QStringLiteral("expired.key"));
    c.futureCertFile = dir.filePath(QStringLiteral("future.pem"));
    c.futureKeyFile = dir.filePath(QStringLiteral("future.key"));
    return c;
}

bool ReceivedPart::hasHeader(const QString &name) const
{
    // Header names are compared without regard to case, as HTTP and MIME define them.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ReceivedRequest::header(const QString &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    // A missing header and one with an empty value give the same result here; the headers list
    // tells them apart.
    return {};
}

// Runs before the members are destroyed, so the child is gone before QTemporaryDir removes the
// folder it writes to.
ServerProcess::~ServerProcess()
{
    stop();
}

// May be called more than once, and on a server that never started. The folder and the error text
// stay, so what was recorded can still be read after the server has stopped.
void ServerProcess::stop()
{
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }
    m_port = 0;
}

void ServerProcess::start(const QString &script, const QStringList &arguments)
{
    // Without the folder there is nowhere to keep the script and record files, so no process is
    // started and the port stays 0.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_process = std::make_unique<QProcess>();
    // With -u python does not buffer its output, so the port line reaches the pipe as soon as it
    // is printed.
    m_process->start(QStringLiteral("python3"),
                     QStringList{QStringLiteral("-u"), QDir(supportDir()).filePath(script)} + arguments);
    QByteArray out;
    // The 15 seconds cover the whole wait, not each read, since the line may arrive in pieces. A
    // child that exits early makes waitForReadyRead return false and ends the loop at once.
    const QDeadlineTimer deadline(15000);
    while (!out.contains('\n') && !deadline.hasExpired()
           && m_process->waitForReadyRead(int(deadline.remainingTime())))
        out += m_process->readAllStandardOutput();
    if (out.startsWith("PORT ") && out.contains('\n')) {
        // For "PORT 40123\n" the line break is at 10, so five characters from position 5 give
        // 40123. Text that is not a number becomes 0 and falls through to the error.
        m_port = quint16(out.mid(5, out.indexOf('\n') - 5).trimmed().toUInt());
        if (m_port != 0)
            return;
    }
    // Must come before stop(), which destroys the process whose error output is read here.
    m_error = QStringLiteral("%1 did not start: %2%3")
                  .arg(script, QString::fromUtf8(out),
                       QString::fromLocal8Bit(m_process->readAllStandardError()));
    stop();
}

// The base class is already built, so file() has its folder. A certificate file alone decides
// between HTTPS and HTTP, and with it the scheme url() returns. Check isRunning() afterwards, as a
// failed start does not throw.
FakeAgency::FakeAgency(const Tls &tls) : m_tls(!tls.certFile.isEmpty())
{
    QStringList arguments{QStringLiteral("--record"), file(QStringLiteral("requests.jsonl")),
                          QStringLiteral("--script"), file(QStringLiteral("script.json"))};
    if (m_tls)
        arguments << QStringLiteral("--cert") << tls.certFile << QStringLiteral("--key") << tls.keyFile;
    if (tls.oldVersionsOnly)
        arguments << QStringLiteral("--max-tls") << QStringLiteral("1.1");
    start(QStringLiteral("fake_agency.py"), arguments);
}

QString FakeAgency::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port())
        .arg(path);
}

void FakeAgency::writeScript(const QByteArray &json)
{
    // Replaces the whole script, so nothing set by an earlier call, such as a gate or a cut,
    // carries over to the next one.
    writeText(file(QStringLiteral("script.json")), json);
}

void FakeAgency::answer(int status, const QByteArray &body, const QByteArray &contentType, const QString &gateFile)
{
    // The body travels in base64 because JSON text could not hold arbitrary bytes unchanged.
    QJsonObject o{{QStringLiteral("action"), QStringLiteral("answer")},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("content_type"), QString::fromLatin1(contentType)},
                  {QStringLiteral("body_b64"), QString::fromLatin1(body.toBase64())}};
    // The key is left out altogether when there is no gate, rather than written with an empty
    // name.
    if (!gateFile.isEmpty())
        o.insert(QStringLiteral("gate"), gateFile);
    writeScript(QJsonDocument(o).toJson());
}

void FakeAgency::answerCut(int status, const QByteArray &body, int bytesSent)
{
    // The script holds the complete body next to the cut, since the server needs the full length
    // to announce as well as the number of bytes to send.
    QJsonObject o{{QStringLiteral("action"), QStringLiteral("answer")},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("body_b64"), QString::fromLatin1(body.toBase64())},
                  {QStringLiteral("cut"), bytesSent}};
    writeScript(QJsonDocument(o).toJson());
}

void FakeAgency::redirect(int status, const QString &location)
{
    // Neither a body nor a content type is given; the target goes in the Location header as
    // passed, so it may be relative or absolute.
    QJsonObject o{{QStringLiteral("action"), QStringLiteral("answer")},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), location}}}};
    writeScript(QJsonDocument(o).toJson());
}

void FakeAgency::neverAnswer()
{
    writeScript(R"({"action": "never"})");
}

void FakeAgency::acceptEveryDocument(const QString &gateFile)
{
    QJsonObject o{{QStringLiteral("action"), QStringLiteral("accept_all")}};
    if (!gateFile.isEmpty())
        o.insert(QStringLiteral("gate"), gateFile);
    writeScript(QJsonDocument(o).toJson());
}

void FakeAgency::closeConnection()
{
    writeScript(R"({"action": "close"})");
}

// Reads the record file afresh on each call, so a list returned earlier does not grow and a test
// that waits for a request has to call again.
QList<ReceivedRequest> FakeAgency::requests() const
{
    QList<ReceivedRequest> requests;
    for (const QJsonObject &o : readRecord(file(QStringLiteral("requests.jsonl")))) {
        ReceivedRequest r;
        r.method = o.value(QStringLiteral("method")).toString().toLatin1();
        r.path = o.value(QStringLiteral("path")).toString();
        r.tlsVersion = o.value(QStringLiteral("tls")).toString();
        r.headers = headerList(o.value(QStringLiteral("headers")).toArray());
        r.body = QByteArray::fromBase64(o.value(QStringLiteral("body_b64")).toString().toLatin1());
        r.reply = QByteArray::fromBase64(o.value(QStringLiteral("reply_b64")).toString().toLatin1());
        // Tells a form without parts, an empty array, from a request that was no form at all. In
        // the second case toArray() is empty and the loop is skipped.
        r.isMultipart = o.value(QStringLiteral("parts")).isArray();
        for (const QJsonValue &v : o.value(QStringLiteral("parts")).toArray()) {
            const QJsonObject po = v.toObject();
            ReceivedPart p;
            p.name = po.value(QStringLiteral("name")).toString();
            // True for any string, even an empty one, so a part sent with filename="" still
            // differs from a plain text field.
            p.hasFileName = po.value(QStringLiteral("filename")).isString();
            p.fileName = po.value(QStringLiteral("filename")).toString();
            p.contentType = po.value(QStringLiteral("content_type")).toString();
            p.headers = headerList(po.value(QStringLiteral("headers")).toArray());
            p.data = QByteArray::fromBase64(po.value(QStringLiteral("data_b64")).toString().toLatin1());
            r.parts.append(p);
        }
        requests.append(r);
    }
    return requests;
}

FakeProxy::FakeProxy(const QString &user, const QString &password)
{
    QStringList arguments{QStringLiteral("--record"), file(QStringLiteral("uses.jsonl"))};
    // Without a user the password is ignored and the server gets no credentials to demand.
    if (!user.isEmpty())
        arguments << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    start(QStringLiteral("fake_proxy.py"), arguments);
}

QList<FakeProxy::Use> FakeProxy::uses() const
{
    QList<Use> uses;
    for (const QJsonObject &o : readRecord(file(QStringLiteral("uses.jsonl")))) {
        // The values are matched to the fields of Use by position, so their order must follow its
        // declaration. A key absent from the record gives an empty string or false.
        uses.append(Use{o.value(QStringLiteral("method")).toString().toLatin1(),
                        o.value(QStringLiteral("target")).toString(),
                        o.value(QStringLiteral("credentials_sent")).toBool(),
                        o.value(QStringLiteral("authorized")).toBool()});
    }
    return uses;
}

} // namespace testsupport
