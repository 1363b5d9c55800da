/*
 * Turns bytes into authenticated text tokens and back, with OpenSSL doing the cipher, the tag and
 * the random bytes. Encryption splits the key, joins version, time, IV and ciphertext, then signs
 * the whole; decryption checks the layout, then the tag, and only then runs the cipher. Both
 * directions share the key splitter and the two OpenSSL wrappers, and no state is kept between
 * calls. Failed checks and OpenSSL calls throw FernetError, which the key test turns into false.
 */
#include "platform/fernet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <QtEndian>
#include <memory>

#include "utils/clock.h"

namespace {

// A char, like the bytes it is compared with, so the match holds whether char is signed or not.
constexpr char VERSION_BYTE = '\x80';
constexpr int BLOCK = 16;
constexpr int TAG = 32;
constexpr auto BASE64_URL = QByteArray::Base64UrlEncoding;

struct KeyParts {
    QByteArray Signing;
    QByteArray Encryption;
};

// The first 16 bytes sign and the last 16 encrypt; with the halves swapped, existing tokens could
// no longer be read.
KeyParts split_key(const QByteArray& Key) {
    const auto Decoded =
        QByteArray::fromBase64Encoding(Key.trimmed(), BASE64_URL | QByteArray::AbortOnBase64DecodingErrors);
    // Both sizes matter: 32 bytes take 44 characters with their "=", but 33 bytes take 44 as well,
    // and 32 bytes without padding would decode from 43.
    if (!Decoded || Decoded.decoded.size() != 32 || Key.trimmed().size() != 44) {
        throw FernetError(QStringLiteral("the encryption key is not a valid Fernet key"));
    }
    return KeyParts{Decoded.decoded.left(16), Decoded.decoded.mid(16)};
}

QByteArray hmac_sha256(const QByteArray& Key, const QByteArray& Data) {
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int Length = 0;
    if (HMAC(EVP_sha256(), Key.constData(), static_cast<int>(Key.size()),
             reinterpret_cast<const unsigned char*>(Data.constData()), static_cast<size_t>(Data.size()), Digest,
             &Length) == nullptr) {
        throw FernetError(QStringLiteral("could not compute the token's tag"));
    }
    return QByteArray(reinterpret_cast<const char*>(Digest), static_cast<qsizetype>(Length));
}

QByteArray aes_128_cbc(bool IsEncrypting, const QByteArray& Key, const QByteArray& Iv, const QByteArray& Input) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> Context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!Context ||
        EVP_CipherInit_ex(Context.get(), EVP_aes_128_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(Key.constData()),
                          reinterpret_cast<const unsigned char*>(Iv.constData()), IsEncrypting ? 1 : 0) != 1) {
        throw FernetError(QStringLiteral("could not set up the cipher"));
    }
    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes become 32, and so do 16.
    QByteArray Output(Input.size() + BLOCK, Qt::Uninitialized);
    int Written = 0;
    int Final = 0;
    // The final call writes behind what the update wrote; when decrypting, it also fails on bad
    // padding.
    if (EVP_CipherUpdate(Context.get(), reinterpret_cast<unsigned char*>(Output.data()), &Written,
                         reinterpret_cast<const unsigned char*>(Input.constData()),
                         static_cast<int>(Input.size())) != 1 ||
        EVP_CipherFinal_ex(Context.get(), reinterpret_cast<unsigned char*>(Output.data()) + Written, &Final) != 1) {
        throw FernetError(QStringLiteral("the token could not be decrypted"));
    }
    Output.resize(Written + Final);
    return Output;
}

}  // namespace

QByteArray fernet_generate_key() {
    QByteArray Raw(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(Raw.data()), static_cast<int>(Raw.size())) != 1) {
        throw FernetError(QStringLiteral("the secure random source failed"));
    }
    return Raw.toBase64(BASE64_URL);
}

bool fernet_key_is_valid(const QByteArray& Key) {
    try {
        split_key(Key);
        return true;
    } catch (const FernetError&) {
        return false;
    }
}

QByteArray fernet_encrypt(const QByteArray& Key, const QByteArray& Plaintext, const std::optional<QByteArray>& Iv,
                          std::optional<quint64> UnixTime) {
    const KeyParts Parts = split_key(Key);
    QByteArray InitVector;
    if (Iv.has_value()) {
        // The cipher gets a bare pointer and reads 16 bytes from it, so a shorter array would be
        // read past its end.
        if (Iv->size() != BLOCK) {
            throw FernetError(QStringLiteral("the IV must be 16 bytes"));
        }
        InitVector = *Iv;
    } else {
        InitVector = QByteArray(BLOCK, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(InitVector.data()), BLOCK) != 1) {
            throw FernetError(QStringLiteral("the secure random source failed"));
        }
    }
    const quint64 Time = UnixTime.value_or(static_cast<quint64>(utc_now_microseconds() / 1'000'000));
    QByteArray Token;
    Token.append(VERSION_BYTE);
    char Stamp[8];
    qToBigEndian(Time, Stamp);
    Token.append(Stamp, 8);
    Token.append(InitVector);
    Token.append(aes_128_cbc(true, Parts.Encryption, InitVector, Plaintext));
    // The tag is computed before the append changes Token, so it covers version, time, IV and
    // ciphertext.
    Token.append(hmac_sha256(Parts.Signing, Token));
    return Token.toBase64(BASE64_URL);
}

QByteArray fernet_decrypt(const QByteArray& Key, const QByteArray& Token) {
    const KeyParts Parts = split_key(Key);
    const auto Decoded =
        QByteArray::fromBase64Encoding(Token.trimmed(), BASE64_URL | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& Raw = Decoded.decoded;
    // The minimum is 73 bytes, as even empty plaintext is padded to one block. The size test must
    // precede at(0). A token of 80 bytes leaves 23 for the ciphertext, no multiple of 16, and is
    // refused.
    if (!Decoded || Raw.size() < 1 + 8 + BLOCK + BLOCK + TAG || Raw.at(0) != VERSION_BYTE ||
        (Raw.size() - 1 - 8 - BLOCK - TAG) % BLOCK != 0) {
        throw FernetError(QStringLiteral("the token is malformed"));
    }
    const QByteArray Signed = Raw.left(Raw.size() - TAG);
    const QByteArray Tag = Raw.right(TAG);
    const QByteArray Expected = hmac_sha256(Parts.Signing, Signed);
    // Takes the same time wherever the first difference lies, which memcmp does not promise.
    if (CRYPTO_memcmp(Tag.constData(), Expected.constData(), TAG) != 0) {
        throw FernetError(QStringLiteral("the token does not match the key or was altered"));
    }
    const QByteArray Iv = Raw.mid(9, BLOCK);
    const QByteArray Ciphertext = Raw.mid(9 + BLOCK, Raw.size() - 9 - BLOCK - TAG);
    return aes_128_cbc(false, Parts.Encryption, Iv, Ciphertext);
}
