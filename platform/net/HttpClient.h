#pragma once
// A blocking HTTP(S) client for posting a form with a file and reading the
// whole reply, over libcurl with OpenSSL.
//
// - TLS 1.2 or later only; the server's certificate and host name are always
//   verified, against the system's CAs or a CA bundle file set by the caller.
// - A URL's scheme is matched without regard to letter case ("HTTPS://" is
//   TLS); only http and https are accepted.
// - Redirects: with following on, 307 and 308 are followed with the same POST
//   (at most 10, and from an https URL never to plain http); any other
//   redirect, or any redirect with following off, is a failure (Redirect)
//   whose message gives the status, the target and why it was not followed.
//   A 301, 302 or 303 is never turned into a GET that would lose the file.
// - Failures are thrown as HttpError: host not found, connection refused,
//   TLS failure (with its reason), time-out, proxy failure (the proxy not
//   reachable, not answering or refusing the request: a Proxy error naming
//   the proxy, never one of the server), a broken
//   transfer, an HTTP status of 400 or more, a redirect not followed, a reply
//   past the size limit (64 MB unless set). An error's message names the
//   host, never a password or a form value. The client does not log.
//   An error also tells whether any of the request's body went out (so the
//   server may have it) and carries whatever body the server sent with it.
//   A body given to a plain-http proxy that then refused the request never
//   reached the server: it does not count as sent.
//
// One thread at a time: post() blocks until the reply is complete or a time-out
// expires, so a window runs it off its main thread (the client may be made on
// one thread and used on another, never on two at once). One client keeps its
// cookies and open connections between posts.
#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <stdexcept>

namespace platform::net {

class HttpError : public std::runtime_error
{
public:
    enum class Kind {
        InvalidRequest,   // malformed URL, scheme other than http(s), unreadable file
        HostNotFound,
        ConnectionFailed, // refused or unreachable
        Tls,              // handshake or certificate verification failed
        Timeout,
        Proxy,            // proxy not reachable or it refused the request (407...)
        Transfer,         // connection closed or broken before a complete reply
        HttpStatus,       // the server answered with a status of 400 or more
        Redirect,         // a redirect that is not followed (see setFollowRedirects)
        TooLarge,         // the reply passed the size limit: the reading stopped there
    };

    // What a Tls failure came from, as the certificate check told it.
    enum class TlsProblem {
        None,             // not a Tls error
        Other,            // the handshake itself (protocol, ciphers...)
        Expired,          // the server's certificate is past its end date
        NotYetValid,      // its start date is still to come (a clock behind?)
        WrongHost,        // valid, but for another host name
        Untrusted,        // not signed by a trusted authority (or self-signed)
        CaFileUnusable,   // the CA file set by the caller is missing or unreadable
    };

    HttpError(Kind kind, const QString &message, int httpStatus = 0);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The HTTP status for HttpStatus, Redirect and Proxy errors; 0 when there was none.
    int httpStatus() const { return m_httpStatus; }
    // Some of the request's body reached the connection to the server: the
    // server may have received the form (false: it certainly did not).
    bool requestSent() const { return m_requestSent; }
    // What the server sent as the reply's body before the failure, as received
    // (the error page of a status, a reply cut short); empty when nothing came.
    QByteArray body() const { return m_body; }
    // For a Proxy error, the proxy as "host:port" (without credentials).
    QString proxy() const { return m_proxy; }
    TlsProblem tlsProblem() const { return m_tlsProblem; }

    void setRequestSent(bool sent) { m_requestSent = sent; }
    void setBody(const QByteArray &body) { m_body = body; }
    void setProxy(const QString &proxy) { m_proxy = proxy; }
    void setTlsProblem(TlsProblem problem) { m_tlsProblem = problem; }

private:
    Kind m_kind;
    QString m_message;
    int m_httpStatus;
    bool m_requestSent = false;
    QByteArray m_body;
    QString m_proxy;
    TlsProblem m_tlsProblem = TlsProblem::None;
};

// The parts of a multipart/form-data body, sent in the order they were added.
// No part carries a Content-Transfer-Encoding.
class MultipartForm
{
public:
    // A text field; its value goes out as these bytes (the caller chooses the encoding).
    void addField(const QString &name, const QByteArray &value);
    // A file field: the file's bytes, unchanged, under its base name. The file is
    // read when the form is posted.
    void addFile(const QString &name, const QString &path,
                 const QByteArray &contentType = QByteArrayLiteral("text/plain"));
    // A file field from bytes held in memory, under that file name.
    void addFileData(const QString &name, const QString &fileName, const QByteArray &data,
                     const QByteArray &contentType = QByteArrayLiteral("text/plain"));

    struct Part
    {
        QString name;
        QByteArray value;      // text fields
        QString filePath;      // file fields read when posted
        QByteArray contentType;
        bool isFile = false;
        QString fileName;      // file fields given as bytes (in value)
    };
    const QList<Part> &parts() const { return m_parts; }

private:
    QList<Part> m_parts;
};

struct HttpReply
{
    int status = 0;          // final status, after any redirects followed
    QByteArray contentType;  // as the server sent it, may be empty
    QByteArray body;         // the whole body, bytes as received
};

class HttpClient
{
public:
    enum class ProxyMode {
        None,     // straight to the server, whatever the environment says
        System,   // the environment's proxy variables: https_proxy / http_proxy
                  // (then all_proxy), lower case first, and no_proxy; upper-case
                  // forms too. Credentials may be given in the variable's URL.
        Explicit, // the proxy below; an empty host means no proxy
    };

    struct Proxy
    {
        ProxyMode mode = ProxyMode::None;
        QString host;
        int port = 0;             // 0: the port given in host, if any
        QString user;             // sent with basic authentication when
        QString password;         //   basicAuthentication is set
        bool basicAuthentication = false;
    };

    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{30000};
    static constexpr std::chrono::milliseconds kDefaultTimeout{120000};
    static constexpr qint64 kDefaultMaxReplySize = qint64(64) * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    void setProxy(const Proxy &proxy);
    Proxy proxy() const { return m_proxy; }

    // A PEM file of CA certificates trusted instead of the system's; empty
    // restores the system's.
    void setCaBundle(const QString &path);
    void setFollowRedirects(bool follow);
    bool followRedirects() const { return m_followRedirects; }
    void setConnectTimeout(std::chrono::milliseconds timeout);
    // The limit for the whole request, from connecting to the last byte of the reply.
    void setTimeout(std::chrono::milliseconds timeout);
    // The most of a reply's body that is read: past it the transfer stops and
    // post() throws TooLarge with exactly this many bytes as the body.
    void setMaxReplySize(qint64 bytes);

    // Posts the form as multipart/form-data and returns the reply. Throws
    // HttpError on any failure, including a status of 400 or more and a
    // redirect not followed.
    HttpReply post(const QString &url, const MultipartForm &form);

    // Whether the URL's scheme is https, in any letter case.
    static bool isHttps(const QString &url);

private:
    void *m_curl = nullptr;
    Proxy m_proxy;
    QString m_caBundle;
    bool m_followRedirects = false;
    std::chrono::milliseconds m_connectTimeout = kDefaultConnectTimeout;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    qint64 m_maxReplySize = kDefaultMaxReplySize;
};

} // namespace platform::net
