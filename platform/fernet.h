#pragma once

#include <QByteArray>
#include <optional>

#include "utils/app_error.h"

// Fernet tokens: AES-128-CBC with PKCS#7 padding, authenticated by HMAC-SHA256, with a
// time stamp, in URL-safe Base64 with padding. Tokens are byte-compatible with every
// other Fernet implementation. Thread-safe; error messages never hold key or plaintext.

// A token or key that cannot be used.
class FernetError : public AppError {
public:
    using AppError::AppError;
};

// 32 bytes from the operating system's secure random source, URL-safe Base64 (44 bytes).
QByteArray fernet_generate_key();
// Whether Key is the URL-safe Base64 form of exactly 32 bytes.
bool fernet_key_is_valid(const QByteArray& Key);

// Encrypts with a fresh random IV at the current time. IV and time can be fixed for
// known-answer tests. Throws FernetError for an invalid key.
QByteArray fernet_encrypt(const QByteArray& Key, const QByteArray& Plaintext,
                          const std::optional<QByteArray>& Iv = std::nullopt,
                          std::optional<quint64> UnixTime = std::nullopt);
// Checks the tag and decrypts; no limit on the token's age. Throws FernetError for an
// invalid key or a token that is malformed, altered or made with another key.
QByteArray fernet_decrypt(const QByteArray& Key, const QByteArray& Token);
