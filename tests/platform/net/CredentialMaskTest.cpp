// Credentials masked in every form a page that echoes a form may show them.
#include "platform/net/CredentialMask.h"

#include <gtest/gtest.h>

using platform::net::credentialForms;
using platform::net::maskCredentials;

namespace {

// A password with the characters each escaping touches: markup, a blank, a
// quote, an accented letter, and ones that stay as they are.
const QString kPassword = QStringLiteral("p<a>&ñ \"9");
// One whose URL and JSON forms differ from it as typed.
const QString kEscaped = QStringLiteral("Clavé/Secr+ta\"9");

// Each byte as a decimal character reference.
QByteArray References(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes)
        out += "&#" + QByteArray::number(uchar(c)) + ';';
    return out;
}

} // namespace

TEST(CredentialMask, EveryFormOfAnEchoedPasswordIsMasked)
{
    const struct
    {
        const char *name;
        QByteArray echoed;
    } cases[] = {
        {"as typed, UTF-8", QStringLiteral("p<a>&ñ \"9").toUtf8()},
        {"as typed, Windows-1252", QByteArray("p<a>&\xf1 \"9")},
        {"HTML-escaped with names", QByteArray("p&lt;a&gt;&amp;&ntilde; &quot;9")},
        {"HTML-escaped with numbers", QByteArray("&#112;&#60;a&#x3E;&#X26;&#241;&#32;&#x22;9")},
        {"URL-encoded, UTF-8", QByteArray("p%3Ca%3E%26%C3%B1+%229")},
        {"URL-encoded, Windows-1252, lower case", QByteArray("p%3ca%3e%26%f1%20%229")},
        {"mixed", QByteArray("p&lt;a%3E&amp;%C3%B1 &#34;9")},
        // An escape whose own characters were escaped again.
        {"JSON inside XML", QByteArray("p&lt;a&gt;&amp;\\u00f1 \\&quot;9")},
        {"references escaped twice", QByteArray("&amp;#112;&amp;lt;a&amp;gt;&amp;amp;&amp;#241;&amp;#32;&amp;quot;9")},
        {"a reference URL-encoded", QByteArray("p%26lt%3Ba%26gt%3B%26amp%3B%26ntilde%3B%20%26quot%3B9")},
        {"JSON inside XML escaped twice", QByteArray("p&amp;lt;a&amp;gt;&amp;amp;\\u00f1 \\&amp;quot;9")},
        {"a JSON escape whose digits are references", QByteArray("p<a>&\\u00&#102;&#49; \"9")},
        // Quoted-printable: =XX of the bytes, a soft line break anywhere between characters.
        {"quoted-printable, UTF-8", QByteArray("p<a>&=C3=B1 \"9")},
        {"quoted-printable, Windows-1252, soft line breaks", QByteArray("p<a=\r\n>&=F1=\r\n \"9")},
        {"quoted-printable, every byte escaped, lower case, a break inside a character",
         QByteArray("=70=3c=61=3e=26=c3=\n=b1=20=22=39")},
        // The URL form escaped again, as a redirect or an error link carries it.
        {"URL-encoded twice, UTF-8", QByteArray("p%253Ca%253E%2526%25C3%25B1%2520%25229")},
        {"URL-encoded twice, Windows-1252", QByteArray("p%253ca%253e%2526%25f1+%25229")},
        {"references of the URL form, UTF-8", References("p%3Ca%3E%26%C3%B1%20%229")},
        {"references of the URL form, Windows-1252", References("p%3Ca%3E%26%F1%20%229")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray page = "<html><body>Clave: " + c.echoed + "</body></html>";
        EXPECT_EQ(maskCredentials(page, {kPassword}), QByteArray("<html><body>Clave: ***</body></html>"));
    }
    // Decoded text: the same forms, as a log line holds them.
    EXPECT_EQ(maskCredentials(QStringLiteral("(p&lt;a&gt;&amp;&ntilde; &quot;9 y p%3Ca%3E%26%F1+%229 y p<a>&ñ \"9)"),
                              {kPassword}),
              QStringLiteral("(*** y *** y ***)"));
    // An equals sign of the password quoted-printable, the line broken after it.
    EXPECT_EQ(maskCredentials(QByteArray("Clave: a=3D=\r\nbc."), {QStringLiteral("a=bc")}), QByteArray("Clave: ***."));
}

TEST(CredentialMask, OnlyTheCredentialsChange)
{
    // Near misses stay: a cut password, another letter case, an unknown reference.
    const QByteArray page("p<a>&n \"9 P<A>&\xf1 \"9 p&lt;a&gt;&amp;&eacute; &quot;9 p<a>&\xf1");
    EXPECT_EQ(maskCredentials(page, {kPassword}), page);
    // Escaped more times over than is looked into, or an escape of another character.
    const QByteArray deep("&amp;amp;amp;#112;&lt;a&gt;&amp;&ntilde; &quot;9 p&lt;a&gt;&amp;\\u00f2 \\&quot;9");
    EXPECT_EQ(maskCredentials(deep, {kPassword}), deep);
    // Quoted-printable of another letter, of half a character, a line break that is not one.
    const QByteArray quoted("p<a>&=F2 \"9 p<a>&=C3 \"9 p<a>&=\r\r\n=F1 \"9 p<a>&=F=\n1 \"9");
    EXPECT_EQ(maskCredentials(quoted, {kPassword}), quoted);
    EXPECT_EQ(maskCredentials(page, {}), page);
    EXPECT_EQ(maskCredentials(page, {QString()}), page);
    // Every credential, the longer first when one holds another.
    EXPECT_EQ(maskCredentials(QByteArray("user=ana&pass=secreta2&proxy=secreta"),
                              {QStringLiteral("secreta"), QStringLiteral("secreta2")}),
              QByteArray("user=ana&pass=***&proxy=***"));
    // Text around a masked one is kept as it was, accents included.
    EXPECT_EQ(maskCredentials(QStringLiteral("Contraseña «secreta» inválida"), {QStringLiteral("secreta")}),
              QStringLiteral("Contraseña «***» inválida"));
}

TEST(CredentialMask, JsonEscapedAndBase64FormsAreMasked)
{
    // What a JSON page or a proxy that shows the request it refused may echo.
    const struct
    {
        const char *name;
        QString password;
        QByteArray echoed;
    } cases[] = {
        {"JSON, quote and \\u escapes", kPassword, QByteArray(R"(p<a>&\u00f1 \"9)")},
        {"JSON, every character as \\u, upper-case digits", kPassword,
         QByteArray(R"(\u0070\u003C\u0061\u003E\u0026\u00F1\u0020\u00229)")},
        {"JSON, escaped slash and backslash", QStringLiteral("a/b\\c"), QByteArray(R"(a\/b\\c)")},
        {"JSON, a surrogate pair", QStringLiteral("x\U0001F600y"), QByteArray(R"(x\ud83d\ude00y)")},
        {"base64 of the UTF-8 bytes", QStringLiteral("cl@veñ"), QByteArray("Y2xAdmXDsQ==")},
        {"base64 of the Windows-1252 bytes", QStringLiteral("cl@veñ"), QByteArray("Y2xAdmXx")},
        {"basic authentication header, Windows-1252", QStringLiteral("cl@veñ"),
         QByteArray("Proxy-Authorization: Basic YW5hOmNsQHZl8Q==")},
        {"basic authentication header, UTF-8, padding URL-encoded", QStringLiteral("cl@veñ"),
         QByteArray("Proxy-Authorization: Basic YW5hOmNsQHZlw7E%3D")},
        {"basic authentication header inside JSON", QStringLiteral("???"),
         QByteArray(R"({"Proxy-Authorization": "Basic YW5hOj8\/Pw=="})")},
        {"base64 with its slash JSON-escaped", QStringLiteral("???"), QByteArray(R"(Pz8\/)")},
        {"URL-safe base64", QStringLiteral("x?>?"), QByteArray("eD8-Pw")},
        // Inside a longer base64 stream, from each of the three offsets.
        {"base64 of a form field, two bytes before", QStringLiteral("cl@veñ"), QByteArray("cD1jbEB2ZcOx")},
        {"base64 of a form field, three bytes before and one after", QStringLiteral("cl@veñ"),
         QByteArray("pw=cl@ve\xc3\xb1&").toBase64()},
        {"base64 of a whole multipart body", kPassword,
         QByteArray("--b\r\nContent-Disposition: form-data; name=\"pass\"\r\n\r\n" + kPassword.toUtf8()
                    + "\r\n--b--\r\n")
             .toBase64()},
        {"URL-safe base64, one byte before", QStringLiteral("x?>?y??"), QByteArray("=x?>?y??&").toBase64(
                                                                         QByteArray::Base64UrlEncoding)},
        // Escaped first, then put in base64 or hexadecimal.
        {"base64 of the URL form, UTF-8", kEscaped, QByteArray("Clav%C3%A9%2FSecr%2Bta%229").toBase64()},
        {"base64 of the URL form, Windows-1252", kEscaped, QByteArray("Clav%E9%2FSecr%2Bta%229").toBase64()},
        {"base64 of the URL form in a form's body", kEscaped,
         QByteArray("usuario=30712345671&clave=Clav%C3%A9%2FSecr%2Bta%229&x=1").toBase64()},
        {"base64 of a JSON string", kEscaped, QByteArray(R"("Clav\u00e9/Secr+ta\"9")").toBase64()},
        {"base64 of a JSON body, its slash escaped", kEscaped,
         QByteArray(R"({"clave":"Clav\u00e9\/Secr+ta\"9"})").toBase64()},
        {"hexadecimal, Windows-1252", kEscaped, QByteArray("436c6176e92f536563722b74612239")},
        {"hexadecimal, UTF-8, upper case", kEscaped, QByteArray("436C6176C3A92F536563722B74612239")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList forms = credentialForms({c.password, QStringLiteral("otra")}, {QStringLiteral("ana")});
        const QByteArray page = "{\"eco\": \"" + c.echoed + "\"}";
        const QByteArray masked = maskCredentials(page, forms);
        EXPECT_FALSE(masked.contains(c.echoed)) << masked.toStdString();
        EXPECT_TRUE(masked.startsWith("{\"eco\": \"") && masked.endsWith("\"}")) << masked.toStdString();
        EXPECT_TRUE(masked.contains("***")) << masked.toStdString();
        // The log's decoded text too.
        const QString line = maskCredentials(QString::fromUtf8(page), forms);
        EXPECT_TRUE(line.contains(u"***")) << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromUtf8(c.echoed))) << line.toStdString();
    }
    // The whole value goes, padding included.
    EXPECT_EQ(maskCredentials(QByteArray("Basic YW5hOmNsQHZl8Q==\r\n"),
                              credentialForms({QStringLiteral("cl@veñ")}, {QStringLiteral("ana")})),
              QByteArray("Basic ***\r\n"));
    EXPECT_EQ(maskCredentials(QByteArray(R"(["p<a>&\u00f1 \"9"])"), credentialForms({kPassword}, {})),
              QByteArray(R"(["***"])"));
}

TEST(CredentialMask, NearMissesOfTheNewFormsStay)
{
    const QStringList forms = credentialForms({QStringLiteral("cl@veñ")}, {QStringLiteral("ana")});
    // Another user's header, another password's base64, a broken or unknown escape.
    const QByteArray page(R"(Basic Ym9iOmNsQHZl8Q== Y2xAdmXy cl@ve\u00f cl@ve\q00f1 cl@ve\ud800)");
    EXPECT_EQ(maskCredentials(page, forms), page);
    // Another password inside a longer base64 stream; a short one's inner
    // characters are too few to tell from other text.
    for (const QByteArray &other : {QByteArray("p=cl@veo&x=1"), QByteArray("pw=cl@vE\xc3\xb1"), QByteArray("p=cl@ve")}) {
        const QByteArray stream = other.toBase64();
        EXPECT_EQ(maskCredentials(stream, forms), stream) << other.toStdString();
    }
    const QByteArray innocent = QByteArray("q=abcd&r=1").toBase64();
    EXPECT_EQ(maskCredentials(innocent, credentialForms({QStringLiteral("abcd")}, {})), innocent);
    // A short password's hexadecimal is as likely any other number; another letter's escapes are not it.
    const QByteArray numbers("color #616263 id 414243 Clav%25E8%252FSecr%252Bta%25229 Clav&#37;&#69;&#56;%2FSecr%2Bta%229");
    EXPECT_EQ(maskCredentials(numbers, credentialForms({QStringLiteral("abc"), kEscaped}, {})), numbers);
    EXPECT_TRUE(credentialForms({QString()}, {QStringLiteral("ana")}).isEmpty());
}
