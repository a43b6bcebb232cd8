// gencot-demo-agency --folder DIR [--port N]: the demo's stand-in for the tax
// agency's upload service, over HTTPS on 127.0.0.1 (port 0: any free one).
// DIR holds what the demo installation wrote for it (agencia.ini: User,
// Password, Path), its certificate and key (cert.pem, key.pem, made by
// scripts/demo-agency), the last number it gave (numero) and the documents it
// accepted (informados, one code a line). Prints "LISTENING <port>" once it
// takes uploads, then one line per upload.
#include "uDemoAgency.h"

#include "platform/text/DurableFile.h"
#include "platform/text/IniFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>

namespace {

// Each line is flushed at once because stdout is block-buffered when it goes to a pipe or a file.
// Without that, whoever waits for the LISTENING line would not see it while the server sits idle.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Gives back the exit code, so main can print the reason and end in one return. It writes to
// stderr, which leaves stdout to the LISTENING line and the log.
int fail(const QString &why)
{
    std::fprintf(stderr, "gencot-demo-agency: %s\n", why.toUtf8().constData());
    return 1;
}

// The agency's numbers go on from one run to the next.
class Numbers
{
public:
    explicit Numbers(QString file) : m_file(std::move(file)) {}

    // A missing or unreadable file leaves last at 0, and toInt also gives 0 for text that is no
    // number, so numbering then begins at 1. A file holding "41" gives 42. Nothing is stored here:
    // the same number comes back until use() saves it.
    int next() const
    {
        QFile f(m_file);
        int last = 0;
        if (f.open(QIODevice::ReadOnly))
            last = f.readAll().trimmed().toInt();
        return last + 1;
    }

    bool use(int number) const
    {
        // A number file emptied by a full disk would start the numbers over.
        return platform::text::DurableFile::write(m_file, QByteArray::number(number) + '\n',
                                                  platform::text::DurableFile::Replace);
    }

private:
    QString m_file;
};

// The documents accepted so far, so that none is accepted twice.
class Informed
{
public:
    explicit Informed(QString file) : m_file(std::move(file)) {}

    // Blank lines are skipped, so the line feed that ends the file does not become an empty code.
    // A file that does not exist yet gives an empty set, which means nothing was accepted before.
    QSet<QString> read() const
    {
        QSet<QString> codes;
        QFile f(m_file);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    codes.insert(QString::fromUtf8(line.trimmed()));
        return codes;
    }

    // An empty list returns before the file is opened, so a refused upload writes no blank line
    // and creates no file. Otherwise the codes go after the existing ones, each ending in a line
    // feed, in the form read() splits. A short write counts as a failure.
    bool add(const QStringList &codes) const
    {
        if (codes.isEmpty())
            return true;
        QFile f(m_file);
        const QByteArray text = codes.join(u'\n').toUtf8() + '\n';
        return f.open(QIODevice::Append) && f.write(text) == text.size() && f.flush();
    }

private:
    QString m_file;
};

// HTTP header names have no fixed case, hence the comparison without it. The first match wins. An
// absent header gives an empty array, for which ParseMultipart finds no parts.
QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &h : request.headers())
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// QSslKey must be told the algorithm beforehand, so EC is tried first and then RSA. The result is
// a null key when the PEM text fits neither, and main tests for that.
QSslKey readKey(const QByteArray &pem)
{
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("folder"), QStringLiteral("The stand-in's folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("TCP port (0: any free one)."), QStringLiteral("port"),
                      QStringLiteral("0")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("folder")))
        return fail(QStringLiteral("--folder is required"));
    const QDir folder(parser.value(QStringLiteral("folder")));

    platform::text::IniFile settings(folder.filePath(QStringLiteral("agencia.ini")));
    const QString section = QStringLiteral("Agencia");
    const QString user = settings.readString(section, QStringLiteral("User"), QString());
    const QString password = settings.readString(section, QStringLiteral("Password"), QString());
    const QString path = settings.readString(section, QStringLiteral("Path"), QString());
    // An empty User would match an upload that carries no user field, so the program does not
    // start without one.
    if (user.isEmpty() || path.isEmpty())
        return fail(QStringLiteral("%1 has no User or Path").arg(folder.filePath(QStringLiteral("agencia.ini"))));

    QFile certFile(folder.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(folder.filePath(QStringLiteral("key.pem")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read cert.pem or key.pem in %1").arg(folder.path()));
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key = readKey(keyFile.readAll());
    // This test must come before sslSetup, which takes chain.first(): an empty list has no first
    // element.
    if (chain.isEmpty() || key.isNull())
        return fail(QStringLiteral("cert.pem or key.pem in %1 is no PEM certificate or key").arg(folder.path()));

    // The route handler holds these three by reference. They are declared before the server, so
    // they are destroyed after it and outlive the handler.
    const TDemoAgency agency(user, password);
    const Numbers numbers(folder.filePath(QStringLiteral("numero")));
    const Informed informed(folder.filePath(QStringLiteral("informados")));
    QHttpServer server;
    server.route(path, QHttpServerRequest::Method::Post, [&](const QHttpServerRequest &request) {
        const TDemoUpload upload =
            TDemoAgency::FromForm(TDemoAgency::ParseMultipart(header(request, "Content-Type"), request.body()));
        // The number is read for each upload but saved only when the answer says it was used. If
        // the last one saved is 41, a refused file leaves 42 free for the next upload.
        const int number = numbers.next();
        const TDemoAnswer answer = agency.Answer(upload, number, informed.read());
        if (answer.numbered && !numbers.use(number))
            say(QStringLiteral("no se pudo guardar el número %1").arg(number));
        // The codes are added after the answer was worked out from the earlier set. The other way
        // round, each document would count as already accepted. For a refused file the list is
        // empty and nothing is written.
        if (!informed.add(answer.accepted))
            say(QStringLiteral("no se pudieron guardar los comprobantes aceptados"));
        say(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + answer.summary);
        // A refused file also goes out with the default status, 200 OK; the client learns of the
        // refusal from the XML body.
        return QHttpServerResponse(QByteArrayLiteral("text/xml"), answer.body);
    });
    // The certificate and key must be set before listen(), so that the port speaks TLS from its
    // first connection.
    server.sslSetup(chain.first(), key);
    // listen() returns the port really opened, which matters when 0 was asked for, and returns 0
    // when it fails. Text that is no number also becomes 0, so it asks for any free port.
    const quint16 port = server.listen(QHostAddress::LocalHost, quint16(parser.value(QStringLiteral("port")).toUInt()));
    if (port == 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(parser.value(QStringLiteral("port"))));
    say(QStringLiteral("LISTENING %1").arg(port));
    return app.exec();
}
