/*
 * Posts a multipart form over one reusable libcurl handle and turns each outcome into either a
 * reply or a typed exception. The form only records its parts; files are opened when the post
 * starts. A post clears the handle's options, builds the body, sets TLS and proxy options, then
 * sends in a loop that follows redirects itself. Two callbacks fill the reply's body and the last
 * status line while libcurl runs. After the loop the result is judged in a fixed order: proxy
 * refusal, size limit, transfer error, HTTP status. The handle and its settings are shared between
 * calls without a lock.
 */
#include "HttpClient.h"

#include "CredentialMask.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <optional>

namespace platform::net {

namespace {

// The static's initializer runs once even when several threads build their first client together,
// so the global setup is finished before a handle is made.
void initCurlOnce()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// The reply's body, up to its limit: past it the write fails and the transfer stops.
struct BodySink
{
    // Not owned: points at the body of the reply that post() is building, so the sink must not
    // outlive it.
    QByteArray *body = nullptr;
    qint64 max = 0;
    // Tells a stop at the limit from other write errors; post() clears it before each try.
    bool over = false;
};

// Returning anything but the size received makes libcurl abort the transfer. With a limit of 10
// and 8 bytes held, a chunk of 5 leaves room for 2: those 2 are kept, the flag is set and 0 goes
// back. The body then holds exactly 10 bytes.
size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    auto *sink = static_cast<BodySink *>(target);
    const qint64 n = qint64(size * count);
    // A chunk that just fills the room is accepted, so a body of exactly the limit is not an
    // error.
    const qint64 room = sink->max - sink->body->size();
    if (n > room) {
        sink->body->append(data, qsizetype(qMax<qint64>(room, 0)));
        sink->over = true;
        return 0;
    }
    sink->body->append(data, qsizetype(n));
    return size * count;
}

// Keeps the last status line, so an error can quote the server's reason phrase.
size_t keepStatusLine(char *data, size_t size, size_t count, void *target)
{
    // libcurl hands over one header line at a time, without a terminating zero, so the length must
    // be given.
    const QByteArray line(data, qsizetype(size * count));
    // A later status line replaces an earlier one, so the final response of a try is what remains.
    if (line.startsWith("HTTP/"))
        *static_cast<QByteArray *>(target) = line.trimmed();
    return size * count;
}

// These let unique_ptr release libcurl's objects on every way out of post(), including its throws.
struct MimeDeleter { void operator()(curl_mime *m) const { curl_mime_free(m); } };
struct SlistDeleter { void operator()(curl_slist *l) const { curl_slist_free_all(l); } };

// A variable holding only blanks counts as unset, and the next name is tried.
QString firstEnv(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// A proxy as shown in messages: without the credentials a URL may carry.
QString proxyForDisplay(const QString &proxy)
{
    const qsizetype start = proxy.indexOf(u"://") < 0 ? 0 : proxy.indexOf(u"://") + 3;
    const qsizetype at = proxy.lastIndexOf(u'@');
    return at >= start ? proxy.left(start) + proxy.mid(at + 1) : proxy;
}

// Without a scheme, QUrl would not read "ann:pw@px" as user, password and host, so one is put in
// front. The decoded form is returned because masking starts from the password as typed.
QString proxyPasswordOf(const QString &proxy)
{
    const QUrl url(proxy.contains(u"://") ? proxy : QStringLiteral("http://") + proxy);
    return url.password(QUrl::FullyDecoded);
}

// An IPv4 address in dotted decimal, or nothing.
std::optional<quint32> ipv4(const QString &text)
{
    // Empty parts are kept by the split, so "10..2.3" still has four parts and is turned down in
    // the loop.
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint byte = part.toUInt(&ok);
        if (!ok || byte > 255 || part.isEmpty())
            return std::nullopt;
        value = (value << 8) | byte;
    }
    return value;
}

// Whether a no_proxy list sends the host straight to it (as libcurl reads
// the list: "*", names and their subdomains, addresses and IPv4 ranges).
bool excludedByNoProxy(const QString &host, const QString &noProxy)
{
    // This does not choose the route: libcurl does, from the same list. The answer only decides
    // whether a failure is blamed on the proxy and whether the form counts as sent, so it has to
    // agree with libcurl's reading.
    const QString h = host.toLower();
    for (QString entry : noProxy.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == u"*")
            return true;
        // With the dot gone, ".example.com" and "example.com" mean the same: the host itself and
        // its subdomains.
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        // An empty entry would otherwise match a host name that ends in a dot, through the suffix
        // test below.
        if (entry.isEmpty())
            continue;
        if (entry.contains(u'/')) {
            bool ok = false;
            const int bits = entry.mid(entry.indexOf(u'/') + 1).toInt(&ok);
            const auto network = ipv4(entry.left(entry.indexOf(u'/')));
            const auto address = ipv4(h);
            if (ok && bits >= 0 && bits <= 32 && network && address) {
                const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
                if ((*network & mask) == (*address & mask))
                    return true;
            }
            // An entry with a slash is a range or nothing; it is never compared as a name.
            continue;
        }
        // QUrl gives an IPv6 host without its brackets, so the entry must lose them to compare
        // equal.
        if (entry.startsWith(u'[') && entry.endsWith(u']'))
            entry = entry.mid(1, entry.size() - 2);
        // The added dot keeps "example.com" from matching "myexample.com".
        if (h == entry || h.endsWith(u'.' + entry))
            return true;
    }
    return false;
}

// A text the server chose (a reason phrase, a redirect's target), short enough for a message.
QString shortened(const QString &text)
{
    // Counted before the dots are added, so a cut text has 203 characters.
    constexpr qsizetype kMost = 200;
    return text.size() <= kMost ? text : text.left(kMost) + QStringLiteral("...");
}

// A code listed here makes post() throw a Tls error and read the verify result. One left out goes
// on to the later switch there, which calls it Transfer unless it has its own case.
bool isTlsError(CURLcode rc)
{
    switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

// What the certificate check said, from libcurl's code and OpenSSL's verify result.
HttpError::TlsProblem tlsProblem(CURLcode rc, long verify)
{
    using P = HttpError::TlsProblem;
    // Decided from libcurl's code alone: with an unusable CA file the verify result says nothing
    // about the server's certificate.
    if (rc == CURLE_SSL_CACERT_BADFILE)
        return P::CaFileUnusable;
    // For the other TLS codes the verify result is not consulted, since it would not explain them.
    if (rc != CURLE_PEER_FAILED_VERIFICATION && rc != CURLE_SSL_CONNECT_ERROR)
        return P::Other;
    switch (verify) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return P::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return P::NotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return P::WrongHost;
    // Chains that cannot be tied to a trusted root share one answer, which includes a server that
    // leaves out an intermediate certificate.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return P::Untrusted;
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
        // The chain verified (or its result was never recorded, as when the
        // handshake went through) and the name check, made after it, failed.
        return rc == CURLE_PEER_FAILED_VERIFICATION ? P::WrongHost : P::Other;
    default:
        return P::Other;
    }
}

} // namespace

// The base class gets the message as UTF-8 for what(), while message() returns the QString
// unchanged.
HttpError::HttpError(Kind kind, const QString &message, int httpStatus)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message),
      m_httpStatus(httpStatus)
{
}

void MultipartForm::addField(const QString &name, const QByteArray &value)
{
    m_parts.append(Part{name, value, QString(), QByteArray(), false, QString()});
}

// Only the path is stored, so a missing file shows up as InvalidRequest in post(), not here. The
// values are positional and must follow the order of Part's fields.
void MultipartForm::addFile(const QString &name, const QString &path, const QByteArray &contentType)
{
    m_parts.append(Part{name, QByteArray(), path, contentType, true, QString()});
}

// The empty path is what makes post() take the bytes and the name given here instead of opening a
// file.
void MultipartForm::addFileData(const QString &name, const QString &fileName, const QByteArray &data,
                                const QByteArray &contentType)
{
    m_parts.append(Part{name, data, QString(), contentType, true, fileName});
}

// The global setup must come before the handle is made. A null handle is tolerated here and
// reported by the first post().
HttpClient::HttpClient()
{
    initCurlOnce();
    m_curl = curl_easy_init();
}

HttpClient::~HttpClient()
{
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

// The setters only store values; post() applies them to the handle at its start, so a change
// counts from the next post.
void HttpClient::setProxy(const Proxy &proxy) { m_proxy = proxy; }
void HttpClient::setCaBundle(const QString &path) { m_caBundle = path; }
void HttpClient::setFollowRedirects(bool follow) { m_followRedirects = follow; }
void HttpClient::setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
void HttpClient::setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
// A negative limit becomes 0, with which the first body byte of a reply already counts as too
// large.
void HttpClient::setMaxReplySize(qint64 bytes) { m_maxReplySize = qMax<qint64>(bytes, 0); }

bool HttpClient::isHttps(const QString &url)
{
    // QUrl keeps the scheme in lower case whatever the text said.
    return QUrl(url.trimmed()).scheme() == u"https";
}

HttpReply HttpClient::post(const QString &urlText, const MultipartForm &form)
{
    using Kind = HttpError::Kind;

    const QUrl url(urlText.trimmed(), QUrl::StrictMode);
    // The address as messages may show it: a user, password or query in the URL must not reach
    // them.
    const QString firstWhere = url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery
                                                   | QUrl::RemoveFragment);
    if (!url.isValid() || url.host().isEmpty())
        throw HttpError(Kind::InvalidRequest,
                        QStringLiteral("La dirección \"%1\" no es válida")
                            .arg(firstWhere.isEmpty() ? urlText : firstWhere));
    const bool https = url.scheme() == u"https";
    if (!https && url.scheme() != u"http")
        throw HttpError(Kind::InvalidRequest,
                        QStringLiteral("La dirección %1 no es http ni https").arg(firstWhere));

    CURL *curl = static_cast<CURL *>(m_curl);
    if (!curl)
        throw HttpError(Kind::InvalidRequest, QStringLiteral("No se pudo iniciar el cliente HTTP"));
    // Clears the options of the previous post but keeps cookies and open connections. Options set
    // only under a condition below, such as the CA file or the proxy's password, rely on this to
    // return to their defaults.
    curl_easy_reset(curl);

    // Not attached to the handle until all files have been read, so a throw in the loop below
    // frees it with nothing pointing at it.
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(curl));
    for (const MultipartForm::Part &p : form.parts()) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_name(part, p.name.toUtf8().constData());
        if (!p.isFile) {
            // The size is passed because a value may contain zero bytes. libcurl copies the data,
            // so the local bytes may go away.
            curl_mime_data(part, p.value.constData(), size_t(p.value.size()));
            continue;
        }
        QByteArray bytes = p.value;
        QString fileName = p.fileName;
        if (!p.filePath.isEmpty()) {
            QFile file(p.filePath);
            if (!file.open(QIODevice::ReadOnly))
                throw HttpError(Kind::InvalidRequest, QStringLiteral("No se pudo leer el archivo %1: %2")
                                                          .arg(p.filePath, file.errorString()));
            // The file is read once, into memory, so each followed redirect sends the same bytes
            // even if the file changes meanwhile.
            bytes = file.readAll();
            fileName = QFileInfo(p.filePath).fileName();
        }
        curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
        curl_mime_filename(part, fileName.toUtf8().constData());
        // Without a type set, libcurl picks one itself from the file name.
        if (!p.contentType.isEmpty())
            curl_mime_type(part, p.contentType.constData());
    }

    curl_slist *list = curl_slist_append(nullptr, "Accept: text/html, */*");
    // Sent at once: waiting for "100 Continue" only delays servers that never send it.
    list = curl_slist_append(list, "Expect:");
    // libcurl keeps a pointer to this list, not a copy, so it has to live until the option is
    // cleared after the last try.
    std::unique_ptr<curl_slist, SlistDeleter> headers(list);

    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would not suit a post running off
    // the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "gencot/" GENCOT_VERSION);
    // Setting this option turns on the cookie engine, so a cookie from one reply goes back with
    // later hops and posts to its site.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_timeout.count()));

    // The value is a minimum, so TLS 1.3 can still be negotiated. The second option covers the
    // connection to a proxy that itself speaks TLS.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_PROXY_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caBundle = QFile::encodeName(m_caBundle);
    if (!m_caBundle.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.constData());
        curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO, caBundle.constData());
    }

    // Redirects are followed here, not by libcurl, which would turn the POST
    // of a 301, 302 or 303 into a GET that loses the file.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);

    // The proxy is always set explicitly (an empty one means none), so libcurl's
    // own reading of the environment never decides.
    QString proxy;
    // Filled only in System mode, so an explicit proxy has no exceptions.
    QString noProxy;
    // Used only to mask libcurl's error text; what is sent comes from the proxy's own settings or
    // the variable's URL.
    QString proxyPassword;
    switch (m_proxy.mode) {
    case ProxyMode::None:
        break;
    case ProxyMode::System:
        // Chosen once by the first URL's scheme; a redirect from http to https keeps the same
        // proxy.
        proxy = https ? firstEnv({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                      : firstEnv({"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
        noProxy = firstEnv({"no_proxy", "NO_PROXY"});
        proxyPassword = proxyPasswordOf(proxy);
        break;
    case ProxyMode::Explicit:
        proxy = m_proxy.host.trimmed();
        if (!proxy.isEmpty() && m_proxy.basicAuthentication)
            proxyPassword = m_proxy.password;
        break;
    }
    const QByteArray proxyBytes = proxy.toUtf8();
    const QByteArray noProxyBytes = noProxy.toUtf8();
    const QByteArray proxyUser = m_proxy.user.toUtf8();
    const QByteArray proxyPass = m_proxy.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyBytes.constData());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxyBytes.constData());
    // Keeps the proxy's answer to CONNECT away from keepStatusLine, so an error does not quote it
    // as the server's.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // In System mode the type is left to the scheme in the variable's URL.
    if (m_proxy.mode == ProxyMode::Explicit && !proxy.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        // A port written in the host wins over this one.
        if (m_proxy.port > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(m_proxy.port));
        if (m_proxy.basicAuthentication) {
            // User and password are passed separately, so a ":" in either needs no escaping.
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPass.constData());
        }
    }

    HttpReply reply;
    QByteArray statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    BodySink sink{&reply.body, m_maxReplySize};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &keepStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &statusLine);

    QUrl current = url;
    QString where = firstWhere;
    // Whether any try put some of the form on the wire, and so the server may have it.
    bool sent = false;
    // Reads the sent flag and the body by reference when a failure is thrown, so the error
    // describes the tries made so far. Errors from here on must pass through it to carry both.
    auto failure = [&](HttpError e) {
        e.setRequestSent(sent);
        e.setBody(reply.body);
        return e;
    };
    CURLcode rc = CURLE_OK;
    bool proxyInUse = false;
    long status = 0;
    long connectStatus = 0;
    QByteArray contentTypeBytes;
    // Each pass is one complete POST and ends in a break, a throw or a new address. Ten redirects
    // may be followed, which makes eleven posts at most.
    for (int redirects = 0;; ++redirects) {
        const QByteArray urlBytes = current.toEncoded();
        curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
        // What one try received must not mix with the next: a redirect's own page would otherwise
        // precede the final body.
        reply.body.clear();
        sink.over = false;
        statusLine.clear();
        errorBuffer[0] = 0;
        rc = curl_easy_perform(curl);
        // Worked out again for each hop, because a redirect may lead to a host that the list
        // excludes.
        proxyInUse = !proxy.isEmpty() && !excludedByNoProxy(current.host(), noProxy);
        curl_off_t uploaded = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        status = 0;
        connectStatus = 0;
        char *contentType = nullptr;
        char *location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        // A plain-http request goes whole to the proxy; when the proxy refuses
        // it, nothing went on to the server.
        const bool refusedByProxy = connectStatus >= 400 || (proxyInUse && status == 407);
        // Once true it stays true: if the first server takes the form and answers 307, and the
        // second cannot be reached, the form still counts as sent.
        sent = sent || (uploaded > 0 && !refusedByProxy);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
        // libcurl gives the target as an absolute address, with a relative Location already
        // resolved. The pointer belongs to the handle, so the text is copied before the next try.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        contentTypeBytes = contentType ? QByteArray(contentType) : QByteArray();
        const QString target = location ? QString::fromUtf8(location) : QString();
        // Anything that is not a redirect leaves the loop to be judged below. A 304 has no target
        // to follow, so it returns to the caller as an ordinary reply.
        if (rc != CURLE_OK || status < 300 || status >= 400 || connectStatus >= 400 || status == 304)
            break;

        // A redirect: only 307 and 308 keep the method and the body.
        const QUrl next(target, QUrl::StrictMode);
        const QString nextShown =
            shortened(next.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
        // The first test that applies gives the reason; an empty reason means the redirect is
        // followed.
        QString reason;
        if (!m_followRedirects)
            reason = QStringLiteral("no se siguen redirecciones en este envío");
        else if (status != 307 && status != 308)
            reason = QStringLiteral("solo se siguen las redirecciones 307 y 308, que repiten el POST con el archivo");
        else if (target.isEmpty() || !next.isValid() || next.host().isEmpty())
            reason = QStringLiteral("no indica una dirección válida");
        else if (https && next.scheme() != u"https")
            reason = QStringLiteral("un envío seguro nunca sigue en texto plano");
        else if (next.scheme() != u"https" && next.scheme() != u"http")
            reason = QStringLiteral("la dirección no es http ni https");
        else if (redirects >= 10)
            reason = QStringLiteral("demasiadas redirecciones");
        if (!reason.isEmpty()) {
            // This throw skips the same detaching after the loop, so it is done here before the
            // locals are destroyed.
            curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
            curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
            throw failure(HttpError(Kind::Redirect,
                                    QStringLiteral("El servidor de %1 redirigió el envío (HTTP %2) a %3: %4")
                                        .arg(where)
                                        .arg(status)
                                        .arg(nextShown.isEmpty() ? QStringLiteral("una dirección no indicada") : nextShown,
                                             reason),
                                    int(status)));
        }
        // Only the address changes; the body, headers and proxy stay set on the handle, so the
        // next pass repeats the same POST.
        current = next;
        where = nextShown;
    }
    // The buffers above die with this call.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

    // The buffer holds the specific cause when libcurl wrote one; the general text for the code
    // stands in otherwise.
    QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(rc));
    if (!proxyPassword.isEmpty())
        detail = maskCredentials(detail, {proxyPassword});
    QString proxyShown = proxyForDisplay(proxy);
    if (m_proxy.mode == ProxyMode::Explicit && m_proxy.port > 0
        && !proxyShown.mid(proxyShown.indexOf(u"://") + 1).contains(u':'))
        proxyShown += u':' + QString::number(m_proxy.port);
    // Shown as host and port, as the settings name it.
    if (proxyShown.contains(u"://"))
        proxyShown.remove(0, proxyShown.indexOf(u"://") + 3);
    while (proxyShown.endsWith(u'/'))
        proxyShown.chop(1);

    auto proxyFailure = [&](const QString &message, int httpStatus = 0) {
        HttpError e(Kind::Proxy, message, httpStatus);
        e.setProxy(proxyShown);
        return failure(e);
    };
    // Comes before the checks on the transfer code, because a refused CONNECT also makes the
    // transfer fail and would be taken for a fault of the server's connection.
    if (connectStatus >= 400 || status == 407)
        throw proxyFailure(QStringLiteral("El proxy %1 rechazó el pedido a %2 (HTTP %3)")
                               .arg(proxyShown, where)
                               .arg(connectStatus >= 400 ? connectStatus : status),
                           int(connectStatus >= 400 ? connectStatus : status));
    // The proxy refused the connection: the server was never reached.
    if (rc == CURLE_COULDNT_CONNECT && proxyInUse)
        throw proxyFailure(QStringLiteral("No se pudo conectar con el proxy %1 (%2)").arg(proxyShown, detail));
    // Must precede the general check: stopping in appendBody makes libcurl report a write error,
    // which would otherwise become Transfer.
    if (sink.over)
        throw failure(HttpError(Kind::TooLarge,
                                QStringLiteral("La respuesta de %1 pasó de %2 bytes; se dejó de leer")
                                    .arg(where)
                                    .arg(m_maxReplySize),
                                int(status)));
    if (rc != CURLE_OK) {
        if (isTlsError(rc)) {
            long verify = 0;
            // The handle keeps the details of its last transfer, so the verify result can still be
            // read after the options were cleared.
            curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify);
            HttpError e(Kind::Tls, QStringLiteral("Falló la conexión segura con %1: %2").arg(where, detail));
            e.setTlsProblem(tlsProblem(rc, verify));
            throw failure(e);
        }
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            throw failure(HttpError(Kind::HostNotFound,
                                    QStringLiteral("No se encontró el servidor de %1 (%2)").arg(where, detail)));
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_PROXY:
            throw proxyFailure(QStringLiteral("No se pudo usar el proxy %1 (%2)").arg(proxyShown, detail));
        // A proxy in use was dealt with above, so here it is the server that could not be reached.
        case CURLE_COULDNT_CONNECT:
            throw failure(HttpError(Kind::ConnectionFailed,
                                    QStringLiteral("No se pudo conectar con %1 (%2)").arg(where, detail)));
        // Both limits end here, the one for connecting and the one for the whole transfer.
        case CURLE_OPERATION_TIMEDOUT:
            throw failure(HttpError(Kind::Timeout,
                                    QStringLiteral("Se agotó el tiempo de espera de %1 (%2)").arg(where, detail)));
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The URL was checked above, so only a redirect can lead here.
            throw failure(HttpError(Kind::InvalidRequest,
                                    QStringLiteral("%1 redirigió a una dirección no permitida (%2)")
                                        .arg(where, detail)));
        // libcurl parses addresses by its own rules and may refuse one that QUrl accepted.
        case CURLE_URL_MALFORMAT:
            throw failure(HttpError(Kind::InvalidRequest,
                                    QStringLiteral("No se pudo enviar a %1 (%2)").arg(where, detail)));
        default:
            throw failure(HttpError(Kind::Transfer, QStringLiteral("Se interrumpió la comunicación con %1 (%2)")
                                                        .arg(where, detail)));
        }
    }
    // libcurl is not told to fail on such a status, so the error page has been read and travels
    // with the exception.
    if (status >= 400) {
        // Latin-1 gives every byte a character, so a reason phrase in an unknown encoding cannot
        // fail to decode.
        const QString shown = statusLine.isEmpty() ? QString::number(status)
                                                   : shortened(QString::fromLatin1(statusLine));
        throw failure(HttpError(Kind::HttpStatus,
                                QStringLiteral("El servidor de %1 respondió %2").arg(where, shown), int(status)));
    }

    // The body is already in place from appendBody. Success here means a status below 400, not
    // necessarily 200.
    reply.status = int(status);
    reply.contentType = contentTypeBytes;
    return reply;
}

} // namespace platform::net
