#include "platform/net/HttpClient.h"

#include "support/FakeServers.h"
#include "support/TempDir.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace std::chrono_literals;
using platform::net::HttpClient;
using platform::net::HttpError;
using platform::net::HttpReply;
using platform::net::MultipartForm;
using testsupport::FakeAgency;
using testsupport::FakeProxy;

namespace {

const char *const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// Clears the proxy variables, sets the given ones, and puts everything back.
class ProxyEnvironment
{
public:
    explicit ProxyEnvironment(const std::map<std::string, QByteArray> &values)
    {
        for (const char *name : kProxyVariables) {
            if (qEnvironmentVariableIsSet(name))
                m_saved[name] = qgetenv(name);
            qunsetenv(name);
        }
        for (const auto &[name, value] : values)
            qputenv(name.c_str(), value);
    }
    ~ProxyEnvironment()
    {
        for (const char *name : kProxyVariables)
            qunsetenv(name);
        for (const auto &[name, value] : m_saved)
            qputenv(name.c_str(), value);
    }

private:
    std::map<std::string, QByteArray> m_saved;
};

quint16 unusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QStringList partNames(const testsupport::ReceivedRequest &request)
{
    QStringList names;
    for (const auto &part : request.parts)
        names << part.name;
    return names;
}

// What a COT file holds: Windows-1252 text with CR LF line ends.
const QByteArray kCotBytes = QByteArray("01|30712345678\r\n"
                                        "02|20260301|0001|R|\xd1" "and\xfa S.A.|\x80 1.250,00\r\n"
                                        "--not a boundary\r\n"
                                        "03|bare LF\n"
                                        "04|1\r\n");

const QByteArray kReply = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                     "<TBCOMPROBANTE><nombre>\xd1" "and\xfa</nombre></TBCOMPROBANTE>\r\n");

class HttpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_certDir = std::make_unique<testsupport::TempDir>();
        s_certs = testsupport::makeTestCertificates(s_certDir->path());
    }
    static void TearDownTestSuite() { s_certDir.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_certs.ok()) << s_certs.error.toStdString();
        m_cotFile = m_dir.file(QStringLiteral("TB_30712345678_000000_20260301_000001.txt"));
        testsupport::writeAll(m_cotFile, kCotBytes);
        m_client.setConnectTimeout(2s);
        m_client.setTimeout(5s);
    }

    MultipartForm agencyForm() const
    {
        MultipartForm form;
        form.addField(QStringLiteral("user"), "30712345678");
        form.addField(QStringLiteral("password"), "cl@ve\xf1");
        form.addFile(QStringLiteral("file"), m_cotFile);
        return form;
    }

    FakeAgency::Tls tls() const { return {s_certs.certFile, s_certs.keyFile, false}; }

    // Posts the agency's form, expecting a failure; returns it.
    HttpError failure(const QString &url)
    {
        try {
            m_client.post(url, agencyForm());
        } catch (const HttpError &e) {
            return e;
        }
        ADD_FAILURE() << "post to " << url.toStdString() << " did not fail";
        return HttpError(HttpError::Kind::InvalidRequest, QString());
    }

    static inline std::unique_ptr<testsupport::TempDir> s_certDir;
    static inline testsupport::TestCertificates s_certs;
    testsupport::TempDir m_dir;
    QString m_cotFile;
    HttpClient m_client;
};

TEST_F(HttpClientTest, TheFormArrivesAsSentAndTheReplyComesBackUnchanged)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, kReply, "text/xml");

    const HttpReply reply = m_client.post(agency.url(), agencyForm());

    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, kReply);
    EXPECT_EQ(reply.contentType, "text/xml");

    const auto requests = agency.requests();
    ASSERT_EQ(requests.size(), 1);
    const auto &r = requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, QStringLiteral("/upload"));
    EXPECT_TRUE(r.header(QStringLiteral("Content-Type")).startsWith(u"multipart/form-data; boundary="))
        << r.header(QStringLiteral("Content-Type")).toStdString();
    EXPECT_EQ(r.header(QStringLiteral("Accept")), QStringLiteral("text/html, */*"));
    EXPECT_TRUE(r.header(QStringLiteral("User-Agent")).startsWith(u"gencot/"));
    ASSERT_TRUE(r.isMultipart);
    EXPECT_EQ(partNames(r), (QStringList{QStringLiteral("user"), QStringLiteral("password"),
                                         QStringLiteral("file")}));
    ASSERT_EQ(r.parts.size(), 3);

    EXPECT_EQ(r.parts[0].data, "30712345678");
    EXPECT_EQ(r.parts[1].data, "cl@ve\xf1");
    for (int i : {0, 1}) {
        EXPECT_FALSE(r.parts[i].hasFileName) << i;
        EXPECT_EQ(r.parts[i].contentType, QString()) << i;
    }
    EXPECT_EQ(r.parts[2].fileName, QStringLiteral("TB_30712345678_000000_20260301_000001.txt"));
    EXPECT_EQ(r.parts[2].contentType, QStringLiteral("text/plain"));
    EXPECT_EQ(r.parts[2].data, kCotBytes);
    for (const auto &part : r.parts)
        EXPECT_FALSE(part.hasHeader(QStringLiteral("Content-Transfer-Encoding"))) << part.name.toStdString();
}

TEST_F(HttpClientTest, PartsGoInTheCallersOrder)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    MultipartForm form;
    form.addFile(QStringLiteral("first"), m_cotFile);
    form.addField(QStringLiteral("second"), "2");
    form.addField(QStringLiteral("third"), "");

    m_client.post(agency.url(), form);

    const auto requests = agency.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(partNames(requests[0]), (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                                   QStringLiteral("third")}));
    EXPECT_EQ(requests[0].parts.value(2).data, QByteArray());
}

TEST_F(HttpClientTest, HttpsAgainstTheTestCaInAnyLetterCaseOfTheScheme)
{
    FakeAgency agency(tls());
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, kReply);
    m_client.setCaBundle(s_certs.caFile);

    const QString rest = agency.url().mid(QStringLiteral("https").size());
    for (const QString &scheme : {QStringLiteral("https"), QStringLiteral("HTTPS"), QStringLiteral("hTtPs")}) {
        SCOPED_TRACE(scheme.toStdString());
        const HttpReply reply = m_client.post(scheme + rest, agencyForm());
        EXPECT_EQ(reply.body, kReply);
    }

    const auto requests = agency.requests();
    ASSERT_EQ(requests.size(), 3);
    for (const auto &r : requests) {
        EXPECT_TRUE(r.tlsVersion == u"TLSv1.2" || r.tlsVersion == u"TLSv1.3") << r.tlsVersion.toStdString();
        ASSERT_EQ(r.parts.size(), 3);
        EXPECT_EQ(r.parts[2].data, kCotBytes);
    }
}

TEST_F(HttpClientTest, TheSchemeDecidesTls)
{
    const struct { const char *url; bool https; } cases[] = {
        {"https://agency.example/upload", true},
        {"HTTPS://AGENCY.EXAMPLE/upload", true},
        {" Https://agency.example/", true},
        {"http://https.example/https", false},
        {"HTTP://agency.example/", false},
        {"ftp://agency.example/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HttpClient::isHttps(QString::fromLatin1(c.url)), c.https) << c.url;
}

TEST_F(HttpClientTest, ACertificateThatDoesNotVerifyFailsWithItsReason)
{
    using Problem = HttpError::TlsProblem;
    const QString missingCa = m_dir.file(QStringLiteral("no-such-ca.pem"));
    const QString junkCa = m_dir.file(QStringLiteral("junk-ca.pem"));
    testsupport::writeAll(junkCa, "not a certificate\n");
    const struct {
        const char *name;
        QString cert, key;
        bool oldTlsOnly;
        QString ca;
        const char *reason; // part of the message, lower case
        Problem problem;
    } cases[] = {
        {"signed by an unknown CA", s_certs.untrustedCertFile, s_certs.untrustedKeyFile, false, s_certs.caFile,
         "certificate", Problem::Untrusted},
        {"for another host", s_certs.wrongHostCertFile, s_certs.wrongHostKeyFile, false, s_certs.caFile,
         "127.0.0.1", Problem::WrongHost},
        {"expired", s_certs.expiredCertFile, s_certs.expiredKeyFile, false, s_certs.caFile, "expired",
         Problem::Expired},
        {"not valid yet", s_certs.futureCertFile, s_certs.futureKeyFile, false, s_certs.caFile, "not yet valid",
         Problem::NotYetValid},
        {"test CA not among the system's", s_certs.certFile, s_certs.keyFile, false, QString(),
         "certificate", Problem::Untrusted},
        {"CA file missing", s_certs.certFile, s_certs.keyFile, false, missingCa, "", Problem::CaFileUnusable},
        {"CA file holds no certificate", s_certs.certFile, s_certs.keyFile, false, junkCa, "",
         Problem::CaFileUnusable},
        {"server offers TLS 1.1 at most", s_certs.certFile, s_certs.keyFile, true, s_certs.caFile, "",
         Problem::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeAgency agency({c.cert, c.key, c.oldTlsOnly});
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        m_client.setCaBundle(c.ca);

        const HttpError e = failure(agency.url());

        EXPECT_EQ(e.kind(), HttpError::Kind::Tls) << e.what();
        EXPECT_EQ(e.tlsProblem(), c.problem) << e.what();
        EXPECT_TRUE(e.message().toLower().contains(QLatin1String(c.reason))) << e.what();
        EXPECT_TRUE(agency.requests().isEmpty());
        EXPECT_FALSE(e.requestSent());
    }
}

TEST_F(HttpClientTest, TheReplyIsReadUpToItsLimit)
{
    const QByteArray body = QByteArray("<TBCOMPROBANTE>") + QByteArray(5000, 'x') + "</TBCOMPROBANTE>";
    const struct {
        const char *name;
        int status;
        qint64 limit;
        bool over;
    } cases[] = {
        {"past the limit", 200, 100, true},
        {"an error page past the limit", 500, 100, true},
        {"exactly the limit", 200, body.size(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeAgency agency;
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        agency.answer(c.status, body);
        m_client.setMaxReplySize(c.limit);
        if (!c.over) {
            EXPECT_EQ(m_client.post(agency.url(), agencyForm()).body, body);
            continue;
        }
        const HttpError e = failure(agency.url());
        EXPECT_EQ(e.kind(), HttpError::Kind::TooLarge) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("100 bytes"))) << e.what();
        // Nothing past the limit is kept.
        EXPECT_EQ(e.body(), body.left(100));
        EXPECT_TRUE(e.requestSent());
        EXPECT_EQ(e.httpStatus(), c.status);
    }
}

TEST_F(HttpClientTest, FailuresOfTheServerAreReported)
{
    // Every one of these reached the server: the form went out, and what the
    // server said before failing comes with the error.
    const struct {
        const char *name;
        std::function<void(FakeAgency &)> script;
        HttpError::Kind kind;
        int status;
        const char *inMessage;
        QByteArray body;
    } cases[] = {
        {"error page", [](FakeAgency &a) { a.answer(500, "<html>Internal error</html>", "text/html"); },
         HttpError::Kind::HttpStatus, 500, "500 Internal Server Error", "<html>Internal error</html>"},
        {"not found", [](FakeAgency &a) { a.answer(404, "<html>no</html>", "text/html"); },
         HttpError::Kind::HttpStatus, 404, "404", "<html>no</html>"},
        {"reply cut short", [](FakeAgency &a) { a.answerCut(200, kReply, 20); }, HttpError::Kind::Transfer, 0,
         "127.0.0.1", kReply.left(20)},
        {"connection closed without a reply", [](FakeAgency &a) { a.closeConnection(); },
         HttpError::Kind::Transfer, 0, "127.0.0.1", QByteArray()},
        {"no reply within the time-out", [](FakeAgency &a) { a.neverAnswer(); },
         HttpError::Kind::Timeout, 0, "127.0.0.1", QByteArray()},
        {"redirect not followed", [](FakeAgency &a) { a.redirect(302, QStringLiteral("http://127.0.0.1:1/otra")); },
         HttpError::Kind::Redirect, 302, "302", QByteArray()},
    };
    m_client.setTimeout(500ms);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeAgency agency;
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        c.script(agency);

        const HttpError e = failure(agency.url());

        EXPECT_EQ(e.kind(), c.kind) << e.what();
        EXPECT_EQ(e.httpStatus(), c.status);
        EXPECT_TRUE(e.message().contains(QLatin1String(c.inMessage))) << e.what();
        EXPECT_FALSE(e.message().contains(u"cl@ve")) << e.what();
        EXPECT_TRUE(e.requestSent());
        EXPECT_EQ(e.body(), c.body);
        EXPECT_EQ(agency.requests().size(), 1);
    }
}

TEST_F(HttpClientTest, ARefusedConnectionIsReported)
{
    const HttpError e = failure(QStringLiteral("http://127.0.0.1:%1/upload").arg(unusedPort()));
    EXPECT_EQ(e.kind(), HttpError::Kind::ConnectionFailed) << e.what();
    EXPECT_FALSE(e.requestSent());
    EXPECT_TRUE(e.body().isEmpty());
}

TEST_F(HttpClientTest, AddressesOtherThanHttpOrHttpsAreRejected)
{
    for (const char *url : {"ftp://127.0.0.1/upload", "file:///etc/hostname", "127.0.0.1/upload",
                            "http:///upload", ""}) {
        EXPECT_EQ(failure(QString::fromLatin1(url)).kind(), HttpError::Kind::InvalidRequest) << url;
    }
}

TEST_F(HttpClientTest, NothingIsSentWhenTheFileCannotBeRead)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    MultipartForm form;
    form.addField(QStringLiteral("user"), "1");
    form.addFile(QStringLiteral("file"), m_dir.file(QStringLiteral("missing.txt")));

    try {
        m_client.post(agency.url(), form);
        ADD_FAILURE() << "no error";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::InvalidRequest) << e.what();
        EXPECT_TRUE(e.message().contains(u"missing.txt")) << e.what();
    }
    EXPECT_TRUE(agency.requests().isEmpty());
}

// Only 307 and 308 repeat the POST with its file; any other redirect would
// lose the file, and one not followed is a failure that says why.
TEST_F(HttpClientTest, OnlyRedirectsThatKeepThePostAreFollowed)
{
    FakeAgency target;
    FakeAgency secureTarget(tls());
    FakeAgency plainFront;
    FakeAgency secureFront(tls());
    for (const FakeAgency *a : {&target, &secureTarget, &plainFront, &secureFront})
        ASSERT_TRUE(a->isRunning()) << a->error().toStdString();
    target.answer(200, kReply);
    secureTarget.answer(200, kReply);
    m_client.setCaBundle(s_certs.caFile);

    // Following off: the redirect is a failure, never taken for the reply.
    plainFront.redirect(307, target.url());
    const HttpError off = failure(plainFront.url());
    EXPECT_EQ(off.kind(), HttpError::Kind::Redirect);
    EXPECT_EQ(off.httpStatus(), 307);
    EXPECT_TRUE(off.message().contains(target.url())) << off.message().toStdString();
    EXPECT_TRUE(target.requests().isEmpty());

    m_client.setFollowRedirects(true);
    const QByteArray file = testsupport::readAll(m_cotFile);
    for (int status : {307, 308}) {
        plainFront.redirect(status, target.url());
        const HttpReply followed = m_client.post(plainFront.url(), agencyForm());
        EXPECT_EQ(followed.status, 200) << status;
        EXPECT_EQ(followed.body, kReply) << status;
        ASSERT_FALSE(target.requests().isEmpty()) << status;
        const auto request = target.requests().last();
        EXPECT_EQ(request.method, QByteArrayLiteral("POST")) << status;
        ASSERT_EQ(request.parts.size(), 3) << status;
        EXPECT_EQ(request.parts.at(2).data, file) << status;
    }
    EXPECT_EQ(target.requests().size(), 2);

    for (int status : {301, 302, 303}) {
        plainFront.redirect(status, target.url());
        const HttpError e = failure(plainFront.url());
        EXPECT_EQ(e.kind(), HttpError::Kind::Redirect) << status;
        EXPECT_EQ(e.httpStatus(), status);
        EXPECT_TRUE(e.message().contains(QStringLiteral("solo se siguen las redirecciones 307 y 308")))
            << e.message().toStdString();
    }
    EXPECT_EQ(target.requests().size(), 2);

    secureFront.redirect(308, secureTarget.url());
    EXPECT_EQ(m_client.post(secureFront.url(), agencyForm()).body, kReply);
    EXPECT_EQ(secureTarget.requests().size(), 1);

    // A secure request never goes on in plain text.
    secureFront.redirect(307, target.url());
    EXPECT_EQ(failure(secureFront.url()).kind(), HttpError::Kind::Redirect);
    EXPECT_EQ(target.requests().size(), 2);
}

TEST_F(HttpClientTest, TheGivenProxyIsUsedWithItsCredentials)
{
    FakeAgency plain;
    FakeAgency secure(tls());
    FakeProxy proxy(QStringLiteral("proxyuser"), QStringLiteral("pr0xy-secret"));
    for (const testsupport::ServerProcess *s :
         std::initializer_list<const testsupport::ServerProcess *>{&plain, &secure, &proxy})
        ASSERT_TRUE(s->isRunning()) << s->error().toStdString();
    plain.answer(200, kReply);
    secure.answer(200, kReply);
    m_client.setCaBundle(s_certs.caFile);

    HttpClient::Proxy settings;
    settings.mode = HttpClient::ProxyMode::Explicit;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = proxy.port();
    settings.user = QStringLiteral("proxyuser");
    settings.password = QStringLiteral("pr0xy-secret");
    settings.basicAuthentication = true;
    m_client.setProxy(settings);

    EXPECT_EQ(m_client.post(secure.url(), agencyForm()).body, kReply);
    EXPECT_EQ(m_client.post(plain.url(), agencyForm()).body, kReply);

    const auto uses = proxy.uses();
    ASSERT_EQ(uses.size(), 2);
    EXPECT_EQ(uses[0].method, "CONNECT");
    EXPECT_EQ(uses[0].target, QStringLiteral("127.0.0.1:%1").arg(secure.port()));
    EXPECT_EQ(uses[1].method, "POST");
    EXPECT_EQ(uses[1].target, plain.url());
    for (const auto &use : uses)
        EXPECT_TRUE(use.authorized);
    ASSERT_EQ(secure.requests().size(), 1);
    EXPECT_EQ(secure.requests()[0].parts.value(2).data, kCotBytes);
    ASSERT_EQ(plain.requests().size(), 1);
    EXPECT_EQ(plain.requests()[0].parts.value(2).data, kCotBytes);

    // Wrong credentials: refused by the proxy, and the password is not in the
    // message. The plain-http form went whole to the proxy, but no further:
    // it never reached the server.
    settings.password = QStringLiteral("wr0ng-secret");
    m_client.setProxy(settings);
    for (const FakeAgency *agency : {&secure, &plain}) {
        SCOPED_TRACE(agency->url().toStdString());
        const HttpError e = failure(agency->url());
        EXPECT_EQ(e.kind(), HttpError::Kind::Proxy) << e.what();
        EXPECT_EQ(e.httpStatus(), 407);
        EXPECT_FALSE(e.message().contains(u"secret")) << e.what();
        EXPECT_FALSE(e.requestSent());
        EXPECT_EQ(e.proxy(), QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    }
    EXPECT_EQ(secure.requests().size(), 1);
    EXPECT_EQ(plain.requests().size(), 1);
}

// A proxy that cannot be reached is the proxy's failure, named as such,
// never the server's; a host that no_proxy sends straight is the server's.
TEST_F(HttpClientTest, AProxyThatCannotBeReachedIsNamed)
{
    FakeAgency agency;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, kReply);
    const quint16 closed = unusedPort();
    const QByteArray closedUrl = "http://ana:s3creta@127.0.0.1:" + QByteArray::number(closed);

    HttpClient::Proxy settings;
    settings.mode = HttpClient::ProxyMode::Explicit;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = closed;
    settings.user = QStringLiteral("ana");
    settings.password = QStringLiteral("s3creta");
    settings.basicAuthentication = true;
    const struct {
        const char *name;
        HttpClient::Proxy proxy;
        std::map<std::string, QByteArray> env;
    } cases[] = {
        {"given proxy", settings, {}},
        {"proxy of the environment", {HttpClient::ProxyMode::System, {}, 0, {}, {}, false}, {{"http_proxy", closedUrl}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProxyEnvironment scoped(c.env);
        m_client.setProxy(c.proxy);
        const HttpError e = failure(agency.url());
        EXPECT_EQ(e.kind(), HttpError::Kind::Proxy) << e.what();
        EXPECT_EQ(e.proxy(), QStringLiteral("127.0.0.1:%1").arg(closed));
        EXPECT_TRUE(e.message().contains(QStringLiteral("proxy 127.0.0.1:%1").arg(closed))) << e.what();
        EXPECT_FALSE(e.message().contains(u"s3creta")) << e.what();
        EXPECT_FALSE(e.requestSent());
    }
    EXPECT_TRUE(agency.requests().isEmpty());

    // Sent straight to a closed server by no_proxy: the server's failure.
    ProxyEnvironment scoped({{"http_proxy", closedUrl}, {"no_proxy", "localhost, .0.0.1,127.0.0.1"}});
    m_client.setProxy({HttpClient::ProxyMode::System, {}, 0, {}, {}, false});
    const HttpError e = failure(QStringLiteral("http://127.0.0.1:%1/upload").arg(unusedPort()));
    EXPECT_EQ(e.kind(), HttpError::Kind::ConnectionFailed) << e.what();
    EXPECT_TRUE(e.proxy().isEmpty());
}

TEST_F(HttpClientTest, WithoutAProxyTheEnvironmentIsIgnored)
{
    FakeAgency agency(tls());
    FakeProxy proxy;
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    ASSERT_TRUE(proxy.isRunning()) << proxy.error().toStdString();
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    ProxyEnvironment env({{"https_proxy", proxyUrl}, {"HTTPS_PROXY", proxyUrl}, {"all_proxy", proxyUrl}});
    m_client.setCaBundle(s_certs.caFile);

    for (const QString &host : {QString(), QStringLiteral("  ")}) {
        HttpClient::Proxy settings;
        settings.mode = host.isNull() ? HttpClient::ProxyMode::None : HttpClient::ProxyMode::Explicit;
        settings.host = host;
        m_client.setProxy(settings);
        m_client.post(agency.url(), agencyForm());
    }

    EXPECT_TRUE(proxy.uses().isEmpty());
    EXPECT_EQ(agency.requests().size(), 2);
}

TEST_F(HttpClientTest, SystemProxyModeReadsTheEnvironment)
{
    FakeAgency plain;
    FakeAgency secure(tls());
    ASSERT_TRUE(plain.isRunning()) << plain.error().toStdString();
    ASSERT_TRUE(secure.isRunning()) << secure.error().toStdString();
    m_client.setCaBundle(s_certs.caFile);
    m_client.setProxy({HttpClient::ProxyMode::System, {}, 0, {}, {}, false});

    const struct {
        const char *name;
        bool https;
        std::map<std::string, QByteArray> env; // "PROXY" stands for the proxy's URL
        bool proxied;
    } cases[] = {
        {"https_proxy", true, {{"https_proxy", "PROXY"}}, true},
        {"HTTPS_PROXY", true, {{"HTTPS_PROXY", "PROXY"}}, true},
        {"http_proxy", false, {{"http_proxy", "PROXY"}}, true},
        {"HTTP_PROXY", false, {{"HTTP_PROXY", "PROXY"}}, true},
        {"all_proxy", true, {{"all_proxy", "PROXY"}}, true},
        {"https_proxy for a plain URL", false, {{"https_proxy", "PROXY"}}, false},
        {"no_proxy names the host", true, {{"https_proxy", "PROXY"}, {"no_proxy", "localhost,127.0.0.1"}}, false},
        {"NO_PROXY names the host", false, {{"http_proxy", "PROXY"}, {"NO_PROXY", "127.0.0.1"}}, false},
        {"no_proxy names another host", true, {{"https_proxy", "PROXY"}, {"no_proxy", "example.com"}}, true},
        {"nothing set", true, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeProxy proxy(QStringLiteral("envuser"), QStringLiteral("env-secret"));
        ASSERT_TRUE(proxy.isRunning()) << proxy.error().toStdString();
        std::map<std::string, QByteArray> env = c.env;
        for (auto &[name, value] : env) {
            if (value == "PROXY")
                value = "http://envuser:env-secret@127.0.0.1:" + QByteArray::number(proxy.port());
        }
        ProxyEnvironment scoped(env);

        FakeAgency &agency = c.https ? secure : plain;
        agency.answer(200, kReply);
        EXPECT_EQ(m_client.post(agency.url(), agencyForm()).body, kReply);

        const auto uses = proxy.uses();
        EXPECT_EQ(uses.size(), c.proxied ? 1 : 0);
        if (!uses.isEmpty()) {
            EXPECT_TRUE(uses[0].authorized);
        }
    }
}

} // namespace
