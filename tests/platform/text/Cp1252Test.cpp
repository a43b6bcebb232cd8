/*
 * Converts text to Windows-1252 bytes and back, and checks that what the code page cannot hold
 * becomes a question mark.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Cp1252, SpanishTextRoundTrips)
{
    const QString text = QStringLiteral("Tamaño Máximo ÁÉÍÓÚÜñ ¿¡ €");
    const QByteArray bytes = toAnsi(text);
    EXPECT_EQ(bytes.size(), text.size());
    // "Tama" fills bytes 0 to 3.
    EXPECT_EQ(bytes.at(4), char(0xF1)); // ñ
    EXPECT_EQ(bytes.back(), char(0x80)); // €
    EXPECT_EQ(fromAnsi(bytes), text);
}

TEST(Cp1252, EveryByteRoundTrips)
{
    // Includes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page leaves undefined; they must
    // survive as well.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(toAnsi(fromAnsi(all)), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct Case
    {
        const char *name;
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {"cyrillic", QStringLiteral("Ж"), "?"},
        {"cjk", QStringLiteral("a中b"), "a?b"},
        {"surrogate pair is one character", QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"},
        {"lone surrogate", QString(QChar(0xD800)), "?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toAnsi(c.text), c.expected) << c.name;
}
