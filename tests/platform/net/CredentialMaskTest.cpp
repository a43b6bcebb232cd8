// Credentials masked in every form a page that echoes a form may show them.
#include "platform/net/CredentialMask.h"

#include <gtest/gtest.h>

using platform::net::maskCredentials;

namespace {

// A password with the characters each escaping touches: markup, a blank, a
// quote, an accented letter, and ones that stay as they are.
const QString kPassword = QStringLiteral("p<a>&ñ \"9");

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
}

TEST(CredentialMask, OnlyTheCredentialsChange)
{
    // Near misses stay: a cut password, another letter case, an unknown reference.
    const QByteArray page("p<a>&n \"9 P<A>&\xf1 \"9 p&lt;a&gt;&amp;&eacute; &quot;9 p<a>&\xf1");
    EXPECT_EQ(maskCredentials(page, {kPassword}), page);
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
