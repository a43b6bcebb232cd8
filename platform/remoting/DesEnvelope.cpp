/*
 * Seals a message as an 8-byte IV followed by the enciphered marker and text, and opens it by
 * undoing those steps. Both directions go through run(), which differs only by its encrypt flag
 * and the error it reports. The key is checked and converted once, in the constructor.
 */
#include "DesEnvelope.h"

#include "RemotingError.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <memory>

namespace platform::remoting {

namespace {

const QByteArray kMarker("QVSI", 4);
constexpr int kIvSize = 8;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QString damaged()
{
    return QStringLiteral("El mensaje recibido no pudo descifrarse: la clave no coincide o el mensaje está dañado.");
}

// OpenSSL gets bare pointers, so the key must hold 16 bytes and the IV 8.
QByteArray run(const QByteArray &key, const QByteArray &iv, const QByteArray &in, bool encrypt)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw RemotingError(QStringLiteral("No fue posible preparar el cifrado DES."));
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_cbc(), nullptr,
                          reinterpret_cast<const unsigned char *>(key.constData()),
                          reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1)
        throw RemotingError(QStringLiteral("No fue posible preparar el cifrado DES."));
    // Padding can lengthen the output, hence the spare blocks. Enciphering 14 bytes yields 8 from
    // the update and 8 from the final call; deciphering those 16 yields 8 and then 6.
    QByteArray out(in.size() + 2 * kIvSize, Qt::Uninitialized);
    int n1 = 0;
    int n2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char *>(in.constData()),
                         int(in.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) {
        if (encrypt)
            throw RemotingError(QStringLiteral("No fue posible cifrar el mensaje."));
        throw RemotingError(damaged());
    }
    out.truncate(n1 + n2);
    return out;
}

} // namespace

DesEnvelope::DesEnvelope(const QString &hexKey)
{
    // A character outside Latin-1 becomes a question mark here and fails the digit test. The test
    // has to come before fromHex, which skips invalid characters silently.
    const QByteArray latin = hexKey.toLatin1();
    bool ok = latin.size() == 32;
    for (char c : latin)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw RemotingError(QStringLiteral("La clave del canal debe tener 32 dígitos hexadecimales."));
    m_key = QByteArray::fromHex(latin);
}

QByteArray DesEnvelope::seal(const QByteArray &plain) const
{
    QByteArray iv(kIvSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), kIvSize) != 1)
        throw RemotingError(QStringLiteral("No fue posible cifrar el mensaje."));
    return iv + run(m_key, iv, kMarker + plain, true);
}

QByteArray DesEnvelope::open(const QByteArray &sealed) const
{
    // The least that can be opened is the IV plus one block, 16 bytes. A length of 20 fails
    // because 12 is not a multiple of 8.
    if (sealed.size() < 2 * kIvSize || (sealed.size() - kIvSize) % kIvSize != 0)
        throw RemotingError(damaged());
    const QByteArray plain = run(m_key, sealed.left(kIvSize), sealed.mid(kIvSize), false);
    // A wrong key can still produce valid padding by chance, so the marker is checked as well.
    if (!plain.startsWith(kMarker))
        throw RemotingError(damaged());
    return plain.mid(kMarker.size());
}

} // namespace platform::remoting
