/*
 * Checks the conversions between bytes and hexadecimal text, the small text helpers and the RSA
 * routines built on both. The hexadecimal tests set a lenient reader, which turns bad pairs into
 * zero bytes, against a strict one that throws EConvertError. The RSA tests go from round trips of
 * bytes, through the wide and hexadecimal forms, to a check against an encipherment made directly
 * with OpenSSL. The last one covers input that was never validly enciphered.
 */
#include "foundation/UQvTextHelpers.h"
#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <QRegularExpression>

namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Enciphers the way the documented mapping says, with only the public half:
// 0x01 before the chunk, big-endian number, m^e mod n, padded to the modulus size.
QByteArray encipherWithPublicHalf(const QByteArray &chunk)
{
    // Must start as null: BN_dec2bn then allocates the number, which is freed below.
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    BN_dec2bn(&n, RsaPublicModulus().constData());
    BN_dec2bn(&e, RsaPublicExponent().constData());
    const QByteArray block = QByteArray(1, '\x01') + chunk;
    BIGNUM *m = BN_bin2bn(reinterpret_cast<const unsigned char *>(block.constData()), int(block.size()), nullptr);
    BIGNUM *c = BN_new();
    BN_CTX *ctx = BN_CTX_new();
    BN_mod_exp(c, m, e, n, ctx);
    QByteArray out(BN_num_bytes(n), '\0');
    // Pads with zeros on the left, because a small result would otherwise come out shorter than a
    // block.
    BN_bn2binpad(c, reinterpret_cast<unsigned char *>(out.data()), int(out.size()));
    BN_CTX_free(ctx);
    BN_free(c);
    BN_free(m);
    BN_free(e);
    BN_free(n);
    return out;
}

} // namespace

TEST(HexText, BytesToHexAndBack)
{
    EXPECT_EQ(BytesToHexText(QByteArray()), QByteArray());
    // The length is given because the text starts with a zero byte, which would end it at once.
    EXPECT_EQ(BytesToHexText(QByteArray("\x00\x0F\xFF", 3)), QByteArray("000FFF"));
    EXPECT_EQ(HexTextToBytes(BytesToHexText(allBytes())), allBytes());
    EXPECT_EQ(HexTextToBytesStrict(BytesToHexText(allBytes()).toLower()), allBytes());
}

TEST(HexText, LenientReading)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QByteArray expected;
    };
    // A pair with one bad character becomes a zero byte as a whole: "0G41" gives 00 41, and "+F"
    // gives 00, not 0F. The literal "\x00" "A" is split because the escape would otherwise take
    // the A as a further digit.
    const Case cases[] = {
        {"lower case", "000fff", QByteArray("\x00\x0F\xFF", 3)},
        {"letter beyond F", "0G41", QByteArray("\x00" "A", 2)},
        {"sign is not a digit", "+F", QByteArray(1, '\0')},
        {"blank is not a digit", " F", QByteArray(1, '\0')},
        {"last single character ignored", "ABC", "\xAB"},
        {"single character", "A", QByteArray()},
        {"empty", "", QByteArray()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexTextToBytes(c.text), c.expected) << c.name;
}

TEST(HexText, WideVariantGoesThroughAnsi)
{
    // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so it shows
    // which table is used.
    EXPECT_EQ(HexTextToBytesW(QStringLiteral("41c180")), QStringLiteral("AÁ€"));
}

TEST(HexText, StrictReadingRejectsBadText)
{
    EXPECT_EQ(HexTextToBytesStrict(""), QByteArray());
    // "00 1" has an even length, so it is the blank that gets it rejected and not a missing digit.
    for (const QByteArray &bad : {QByteArray("ABC"), QByteArray("0G"), QByteArray("+F"), QByteArray(" F"),
                                  QByteArray("00 1")})
        EXPECT_THROW(HexTextToBytesStrict(bad), EConvertError) << bad.constData();
}

TEST(TextHelpers, LeftCopyAndPad)
{
    const QString hola = QStringLiteral("Hola");
    EXPECT_EQ(LeftText(hola, 2), QStringLiteral("Ho"));
    EXPECT_EQ(LeftText(hola, 10), hola);
    EXPECT_EQ(LeftText(hola, 0), QString());
    EXPECT_EQ(LeftText(hola, -1), QString());

    struct Copy
    {
        qsizetype from, count;
        const char *expected;
    };
    // Positions count from 1, so {2, 2} takes "ol". A start of 0 is treated as 1 and still yields
    // two characters, a count past the end is cut short, and a start past the end gives an empty
    // text.
    const Copy copies[] = {{1, 2, "Ho"}, {2, 2, "ol"}, {3, 10, "la"}, {4, 1, "a"}, {5, 1, ""}, {0, 2, "Ho"}, {2, 0, ""}};
    for (const Copy &c : copies)
        EXPECT_EQ(CopyText(hola, c.from, c.count), QString::fromUtf8(c.expected)) << c.from << "," << c.count;

    struct Pad
    {
        const char *text;
        qsizetype width;
        const char *expected;
    };
    // Width is counted in characters, not in UTF-8 bytes: "Tamaño" has six, so width 8 adds two
    // blanks. Text that is already longer is left whole.
    const Pad pads[] = {{"ab", 5, "ab   "}, {"abcdef", 5, "abcdef"}, {"abcde", 5, "abcde"}, {"", 3, "   "},
                        {"Tamaño", 8, "Tamaño  "}, {"ab", 0, "ab"}};
    for (const Pad &p : pads)
        EXPECT_EQ(PadRightBlanks(QString::fromUtf8(p.text), p.width), QString::fromUtf8(p.expected)) << p.text;
}

TEST(Rsa, RoundTrips)
{
    const QByteArray connection =
        "Provider=SQLOLEDB.1;Password=S3creta;Persist Security Info=True;User ID=gencot;Initial Catalog=EMPRESA01;"
        "Data Source=SERVIDOR\\SQLEXPRESS;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
        "Workstation ID=PC01";
    ASSERT_GT(connection.size(), 200);
    // One byte fills a single block, so its cipher gives the block size without the test having to
    // know the key length.
    const qsizetype blockSize = RsaEncryptTextA("x").size();
    ASSERT_GE(blockSize, 128);
    struct Case
    {
        const char *name;
        QByteArray plain;
    };
    // A chunk holds two bytes less than a block. With 128-byte blocks, 126 bytes fill one chunk
    // and 127 need a second, so both sides of that limit are tried. The zero-byte cases guard
    // against bytes lost when a chunk is read as a number.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one byte", "a"},
        {"leading zero bytes", QByteArray("\x00\x00" "abc", 5)},
        {"only zero bytes", QByteArray(3, '\0')},
        {"trailing zero byte", QByteArray("abc\x00", 4)},
        {"connection string", connection},
        {"exactly one chunk", QByteArray(blockSize - 2, 'z')},
        {"one byte more than a chunk", QByteArray(blockSize - 1, 'z')},
        {"several blocks", connection.repeated(4)},
        {"every byte value", allBytes()},
    };
    for (const Case &c : cases) {
        const QByteArray cipher = RsaEncryptTextA(c.plain);
        EXPECT_EQ(cipher.size() % blockSize, 0) << c.name;
        // Shorter texts are left out because they could turn up in the cipher by chance, and an
        // empty one is contained in anything.
        if (c.plain.size() >= 4) {
            EXPECT_FALSE(cipher.contains(c.plain)) << c.name;
        }
        EXPECT_EQ(RsaDecryptTextA(cipher), c.plain) << c.name;
    }
}

TEST(Rsa, WideAndHexadecimalRoads)
{
    // Holds accented letters and the euro sign, so the conversion to single bytes and back is
    // tested along with the cipher.
    const QString text = QStringLiteral("Password=Contraseña€;User ID=Ñandú");
    EXPECT_EQ(RsaDecryptText(RsaEncryptText(text)), text);

    const QString hex = RsaEncryptHexText(text);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(hex).hasMatch());
    EXPECT_EQ(RsaDecryptHexText(hex), text);
    EXPECT_EQ(RsaDecryptHexText(hex.toLower()), text);
    // The road older callers take: lenient hex to bytes, then the wide decipher.
    EXPECT_EQ(RsaDecryptText(HexTextToBytesW(hex)), text);

    // The first input has an odd number of digits; the second keeps its length but starts with a
    // pair that is not hexadecimal.
    EXPECT_THROW(RsaDecryptHexText(hex.left(hex.size() - 1)), EConvertError);
    EXPECT_THROW(RsaDecryptHexText(QStringLiteral("ZZ") + hex.mid(2)), EConvertError);
}

// Enciphers with OpenSSL alone and deciphers with the library, so an error made alike in both of
// the library's directions would still show up here.
TEST(Rsa, PublicHalfEnciphersForThePrivateHalf)
{
    const QByteArray chunk("\x00Data Source=SERVIDOR", 21);
    EXPECT_EQ(RsaDecryptTextA(encipherWithPublicHalf(chunk)), chunk);
    EXPECT_EQ(RsaPublicExponent(), QByteArray("65537"));
}

TEST(Rsa, ForeignBytesDecipherToSomethingWithoutRaising)
{
    const QByteArray plain = "Data Source=SERVIDOR";
    QByteArray foreign = RsaEncryptTextA(plain);
    // Alters one byte inside the first block, which keeps the length valid while changing the
    // number to be deciphered.
    foreign[10] = char(foreign[10] ^ 0x55);
    EXPECT_NE(RsaDecryptTextA(foreign), plain);
    EXPECT_NO_THROW(RsaDecryptTextA(QByteArray("\x01\x02\x03", 3)));
    // A block of FF bytes is a number no smaller than the modulus, and the three bytes above are
    // shorter than one block. Only the absence of an exception is checked, not the result.
    EXPECT_NO_THROW(RsaDecryptTextA(QByteArray(300, '\xFF')));
}
