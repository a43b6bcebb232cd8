/*
 * Converts between bytes and hexadecimal text, cuts and pads strings, and runs RSA on OpenSSL big
 * numbers. The key numbers are rebuilt from decimal pieces on each call and freed when it ends.
 * The wide RSA functions wrap RsaEncryptTextA and RsaDecryptTextA, going through Windows-1252
 * bytes, and the hexadecimal pair adds a layer of digits outside. Encryption writes fixed-width
 * blocks because decryption cuts its input by the same modulus width.
 */
#include "UQvTextHelpers.h"

#include "Exceptions.h"

#include "platform/text/Cp1252.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <memory>
#include <string>

using platform::text::fromAnsi;
using platform::text::toAnsi;

namespace {

// '7' gives 7, 'B' and 'b' both give 11; -1 can mark everything else because no digit is negative.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// -1 when the pair is not hexadecimal.
int hexPair(char high, char low)
{
    const int h = hexDigit(high);
    const int l = hexDigit(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// The private key is kept in pieces, in no particular order, and put together
// only while a text is deciphered.
static const char *const kPieces[] = {
    "0887953921657244170133667608379037019322047",
    "90578321326296300434514653171810008473229186",
    "350355284656220144753741333968305089915865166003",
    "292187466292732908718590678365437919",
    "015328474396479903845977191606870084601650012",
    "142942804412776507355087407401520632459",
    "3075727498958221694501123441248625",
    "1345174324761252693870546470405318218206",
    "17105091919666140687228653154377",
    "32702057341623213779127899383942146400258904728",
    "359668227001974224998083762084543",
    "480803112092198069528176315686743308917",
    "6675546236552271395750297751982739",
    "027096311955335735582362316788895873411462",
    "94411362220895031115186255129368792516998854265",
    "836674227106760858906519654625422485293854140",
    "50330518602891387480517923691740517357",
    "08007360620709087739292222000165",
    "788866484439873584865659689777206",
    "148697183619748050300536420408140423282738644",
    "263954329246766709118325313246311",
    "21040901359748334925828650929452755829",
    "759470161601873999964793387717",
    "3898431578858385265424329920304394104344806907",
    "4499825702312388679053432127493382771470788",
    "576978849843313172613061837437613024901285872053",
    "24181079663229299787145253911520289",
    "28820490987342960111125370459282485803970944000",
    "2081223387296992300611202013843684524",
    "55162046652469725743862009426095857251396",
    "894972331985190021564708300535462183616",
};
// Indexes into kPieces, in the order the digits are joined. Together the two lists use each of the
// 31 pieces once, so moving, adding or removing a piece means renumbering here.
static const unsigned char kModulusOrder[] = {21, 5, 30, 20, 26, 15, 14, 22, 17, 12, 29, 1, 28, 4, 13, 3};
static const unsigned char kExponentOrder[] = {2, 10, 23, 24, 27, 19, 0, 16, 7, 11, 25, 18, 8, 9, 6};

constexpr unsigned long kPublicExponent = 65537;

struct BnDeleter
{
    // BN_clear_free wipes the number before releasing it, so key and plain-text values do not
    // linger in freed memory.
    void operator()(BIGNUM *b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

struct CtxDeleter
{
    void operator()(BN_CTX *c) const { BN_CTX_free(c); }
};
using BnCtx = std::unique_ptr<BN_CTX, CtxDeleter>;

template <std::size_t N>
Bn assemble(const unsigned char (&order)[N])
{
    std::string digits;
    // The pieces are joined as text because some begin with 0, which a number would lose.
    for (unsigned char index : order)
        digits += kPieces[index];
    BIGNUM *value = nullptr;
    BN_dec2bn(&value, digits.c_str());
    OPENSSL_cleanse(digits.data(), digits.size());
    return Bn(value);
}

Bn modulus()
{
    return assemble(kModulusOrder);
}

Bn privateExponent()
{
    Bn d = assemble(kExponentOrder);
    // Makes BN_mod_exp take its constant-time route, so the run time does not follow the
    // exponent's bits.
    BN_set_flags(d.get(), BN_FLG_CONSTTIME);
    return d;
}

Bn publicExponent()
{
    Bn e(BN_new());
    BN_set_word(e.get(), kPublicExponent);
    return e;
}

// With a width, zero bytes are put in front to fill it; without one the number takes the fewest
// bytes, so 258 gives 01 02.
QByteArray toBytes(const BIGNUM *value, int width = 0)
{
    const int size = width > 0 ? width : BN_num_bytes(value);
    QByteArray out(size, '\0');
    if (width > 0)
        BN_bn2binpad(value, reinterpret_cast<unsigned char *>(out.data()), width);
    else
        BN_bn2bin(value, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

Bn fromBytes(const QByteArray &bytes)
{
    return Bn(BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), nullptr));
}

Bn power(const BIGNUM *base, const BIGNUM *exponent, const BIGNUM *mod, BN_CTX *ctx)
{
    Bn result(BN_new());
    BN_mod_exp(result.get(), base, exponent, mod, ctx);
    return result;
}

} // namespace

QByteArray BytesToHexText(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

QByteArray HexTextToBytes(const QByteArray &ansiText)
{
    QByteArray out;
    out.reserve(ansiText.size() / 2);
    // "4G5" gives one zero byte: the pair 4G is not hexadecimal and the last 5 has no partner.
    for (qsizetype i = 0; i + 1 < ansiText.size(); i += 2) {
        const int value = hexPair(ansiText.at(i), ansiText.at(i + 1));
        out.append(char(value < 0 ? 0 : value));
    }
    return out;
}

QString HexTextToBytesW(const QString &text)
{
    return fromAnsi(HexTextToBytes(toAnsi(text)));
}

QByteArray HexTextToBytesStrict(const QByteArray &ansiText)
{
    if (ansiText.size() % 2 != 0)
        throw EConvertError(QStringLiteral("El texto hexadecimal tiene una cantidad impar de dígitos"));
    QByteArray out;
    out.reserve(ansiText.size() / 2);
    for (qsizetype i = 0; i < ansiText.size(); i += 2) {
        const int value = hexPair(ansiText.at(i), ansiText.at(i + 1));
        // The position counts from 1 and names the pair's first character: for "41G0" the message
        // says 3.
        if (value < 0)
            throw EConvertError(QStringLiteral("El texto hexadecimal es inválido en la posición %1").arg(i + 1));
        out.append(char(value));
    }
    return out;
}

QString LeftText(const QString &Text, qsizetype Count)
{
    // QString::left returns the whole text for a negative count, hence the test.
    return Count <= 0 ? QString() : Text.left(Count);
}

QString CopyText(const QString &Text, qsizetype From, qsizetype Count)
{
    // A start below 1 moves to 1 without shortening Count: on "ABCDE", From -1 with Count 3 gives
    // "ABC". From 4 with Count 5 gives "DE".
    if (From < 1)
        From = 1;
    if (Count <= 0 || From > Text.size())
        return QString();
    return Text.mid(From - 1, Count);
}

QString PadRightBlanks(const QString &Text, qsizetype Width)
{
    return Text.size() >= Width ? Text : Text.leftJustified(Width, QLatin1Char(' '));
}

QByteArray RsaEncryptTextA(const QByteArray &bytes)
{
    const Bn n = modulus();
    const Bn e = publicExponent();
    const BnCtx ctx(BN_CTX_new());
    const int blockSize = BN_num_bytes(n.get());
    // One byte goes to the 0x01 marker and one stays free, so the number has fewer bytes than the
    // modulus and is below it. With a 128-byte modulus, 300 bytes would be cut into 126, 126 and
    // 48 and give 384 bytes of output.
    const qsizetype chunkSize = blockSize - 2;
    QByteArray out;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize) {
        QByteArray block = bytes.mid(at, chunkSize);
        block.prepend('\x01');
        const Bn m = fromBytes(block);
        // The temporary from power lives until the statement ends, so its raw pointer is still
        // valid inside toBytes.
        out += toBytes(power(m.get(), e.get(), n.get(), ctx.get()).get(), blockSize);
        block.fill('\0');
    }
    return out;
}

QByteArray RsaDecryptTextA(const QByteArray &bytes)
{
    const Bn n = modulus();
    const Bn d = privateExponent();
    const BnCtx ctx(BN_CTX_new());
    const int blockSize = BN_num_bytes(n.get());
    QByteArray out;
    for (qsizetype at = 0; at < bytes.size(); at += blockSize) {
        const Bn c = fromBytes(bytes.mid(at, blockSize));
        // No width is passed: the shortest form drops the zero byte above the marker and leaves
        // 0x01 first. A full-width block would start with 0 and the marker would not be found.
        QByteArray block = toBytes(power(c.get(), d.get(), n.get(), ctx.get()).get());
        if (block.startsWith('\x01'))
            block.remove(0, 1);
        out += block;
    }
    return out;
}

QString RsaDecryptText(const QString &text)
{
    return fromAnsi(RsaDecryptTextA(toAnsi(text)));
}

QString RsaEncryptText(const QString &text)
{
    return fromAnsi(RsaEncryptTextA(toAnsi(text)));
}

QString RsaEncryptHexText(const QString &text)
{
    return QString::fromLatin1(BytesToHexText(RsaEncryptTextA(toAnsi(text))));
}

QString RsaDecryptHexText(const QString &hexText)
{
    return fromAnsi(RsaDecryptTextA(HexTextToBytesStrict(toAnsi(hexText))));
}

QByteArray RsaPublicModulus()
{
    const Bn n = modulus();
    char *text = BN_bn2dec(n.get());
    const QByteArray result(text);
    // BN_bn2dec allocates with OpenSSL's allocator, so the matching free is needed, after the copy
    // into result.
    OPENSSL_free(text);
    return result;
}

QByteArray RsaPublicExponent()
{
    return QByteArray::number(qulonglong(kPublicExponent));
}
