/*
 * Checks the Fernet functions and the storage built on them, from single token bytes up to files
 * in a temporary home. A separate decryptor written directly on OpenSSL reads the produced tokens,
 * so a mistake shared by the tested encryption and decryption would still show. The storage tests
 * work on storage.key and secure_data.enc in the data folder and compare bytes, modes and file
 * names. They hold to one rule: data that cannot be decrypted loads as empty, and a later save
 * either moves it aside unchanged or throws and leaves it in place.
 */
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/crash_logger.h"
#include "platform/fernet.h"
#include "services/local/secure_storage.h"
#include "tests/support/temp_home.h"

namespace {

// The published Fernet test vector: key, plaintext, IV 00..0f, time 1985-10-26T01:20:00-07:00.
const QByteArray VECTOR_KEY = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
const QByteArray VECTOR_TOKEN =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";
// Seconds since 1970 in UTC: 01:20 at -07:00 is 08:20 UTC, which is 5777 days and 30000 seconds.
constexpr quint64 VECTOR_TIME = 499162800;

// Sixteen consecutive byte values make a predictable IV: iv_from(0) gives 00..0f as in the vector,
// iv_from(7) gives 07..16 in hex.
QByteArray iv_from(int First) {
    QByteArray Iv;
    for (int Index = 0; Index < 16; ++Index) {
        Iv.append(static_cast<char>(First + Index));
    }
    return Iv;
}

}  // namespace

// The token format written out independently of the code under test: version 0x80, big
// endian time, IV, AES-128-CBC ciphertext, HMAC-SHA256 over all of it with the key's
// first half; the key's second half encrypts.
namespace {

// Gives nullopt for a wrong key length, a short token, another version, a tag mismatch or bad
// padding. Time is written only once the tag has matched.
std::optional<QByteArray> reference_decrypt(const QByteArray& Key, const QByteArray& Token, quint64* Time) {
    const QByteArray RawKey = QByteArray::fromBase64(Key, QByteArray::Base64UrlEncoding);
    const QByteArray Raw = QByteArray::fromBase64(Token, QByteArray::Base64UrlEncoding);
    // 57 is the size without ciphertext: 1 version byte, 8 of time, 16 of IV and 32 of tag. The
    // check keeps all the offsets below inside the buffer.
    if (RawKey.size() != 32 || Raw.size() < 57 || static_cast<unsigned char>(Raw[0]) != 0x80) {
        return std::nullopt;
    }
    unsigned char Tag[32];
    unsigned int TagLength = 0;
    HMAC(EVP_sha256(), RawKey.constData(), 16, reinterpret_cast<const unsigned char*>(Raw.constData()),
         static_cast<size_t>(Raw.size() - 32), Tag, &TagLength);
    // The tag is compared before anything is decrypted, so an altered token ends here and never
    // reaches the padding check.
    if (CRYPTO_memcmp(Tag, Raw.constData() + Raw.size() - 32, 32) != 0) {
        return std::nullopt;
    }
    *Time = 0;
    // Folds the bytes from the highest down: 00 00 00 00 1d c0 9e b0 becomes 499162800. Without
    // the cast, a byte of 0x80 or more could be negative as a char and would set all the higher
    // bits.
    for (int Index = 1; Index <= 8; ++Index) {
        *Time = (*Time << 8) | static_cast<unsigned char>(Raw[Index]);
    }
    // The ciphertext starts at 1 + 8 + 16 = 25 and ends before the tag. The vector's 73 bytes
    // leave 73 - 57 = 16, one block for the padded "hello".
    const QByteArray Ciphertext = Raw.mid(25, Raw.size() - 25 - 32);
    // One spare block, because OpenSSL may need room for more than the input length while
    // decrypting.
    QByteArray Plain(Ciphertext.size() + 16, '\0');
    int Length = 0;
    int Final = 0;
    EVP_CIPHER_CTX* Context = EVP_CIPHER_CTX_new();
    // The key's second half starts at byte 16, and the IV at byte 9, after the version and the
    // time.
    EVP_DecryptInit_ex(Context, EVP_aes_128_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(RawKey.constData()) + 16,
                       reinterpret_cast<const unsigned char*>(Raw.constData()) + 9);
    // Update holds back the last block; Final checks its padding and writes the rest after the
    // first Length bytes. The && keeps Final from running after a failed Update.
    const bool IsOk =
        EVP_DecryptUpdate(Context, reinterpret_cast<unsigned char*>(Plain.data()), &Length,
                          reinterpret_cast<const unsigned char*>(Ciphertext.constData()),
                          static_cast<int>(Ciphertext.size())) == 1 &&
        EVP_DecryptFinal_ex(Context, reinterpret_cast<unsigned char*>(Plain.data()) + Length, &Final) == 1;
    // Freed before the result is looked at, so success and failure both release it.
    EVP_CIPHER_CTX_free(Context);
    if (!IsOk) {
        return std::nullopt;
    }
    // Cuts off padding and spare room: for "x", Length is 0 and Final is 1, so one byte of the 32
    // remains.
    Plain.resize(Length + Final);
    return Plain;
}

}  // namespace

// With IV and time given, encryption has a single possible result, so the whole token text can be
// compared.
TEST(Fernet, MatchesThePublishedVector) {
    EXPECT_EQ(fernet_encrypt(VECTOR_KEY, "hello", iv_from(0), VECTOR_TIME), VECTOR_TOKEN);
    EXPECT_EQ(fernet_decrypt(VECTOR_KEY, VECTOR_TOKEN), "hello");
}

TEST(Fernet, OwnTokensReadWithTheStandardAlgorithm) {
    const QByteArray Key = fernet_generate_key();
    // 32 key bytes take 44 base64 characters, padding included.
    EXPECT_EQ(Key.size(), 44);
    EXPECT_TRUE(fernet_key_is_valid(Key));
    // The lengths sit around the block size. Padding always adds at least one byte, so an empty
    // text still fills one block and 16 bytes take two.
    for (const QByteArray& Plain : {QByteArray(), QByteArray("x"), QByteArray(16, 'a'), QByteArray(1000, 'z')}) {
        quint64 Time = 0;
        const QByteArray Token = fernet_encrypt(Key, Plain, iv_from(7), 1797500000);
        EXPECT_EQ(reference_decrypt(Key, Token, &Time), std::optional<QByteArray>(Plain));
        EXPECT_EQ(Time, 1797500000u);
        EXPECT_EQ(fernet_decrypt(Key, Token), Plain);
    }
    // Fresh IVs: the same plaintext never gives the same token twice.
    EXPECT_NE(fernet_encrypt(Key, "same"), fernet_encrypt(Key, "same"));
}

TEST(Fernet, RejectsAlteredTokensAndBadKeys) {
    QByteArray Raw = QByteArray::fromBase64(VECTOR_TOKEN, QByteArray::Base64UrlEncoding);
    const QByteArray OtherKey = fernet_generate_key();
    // Changes one bit of the decoded bytes and encodes them again, so the text stays valid base64
    // and only the content is wrong. Offset 5 lies in the time (1 to 8), offset 30 in the
    // ciphertext, which starts at 25.
    const auto flipped = [&](int At) {
        QByteArray Copy = Raw;
        Copy[At] = static_cast<char>(Copy[At] ^ 0x01);
        return Copy.toBase64(QByteArray::Base64UrlEncoding);
    };
    // The cut token decodes to 30 bytes, below the minimum of 57, and the short key to 15 bytes
    // instead of 32.
    const struct {
        const char* Name;
        QByteArray Key;
        QByteArray Token;
    } Cases[] = {
        {"version byte", VECTOR_KEY, flipped(0)},  {"time", VECTOR_KEY, flipped(5)},
        {"ciphertext", VECTOR_KEY, flipped(30)},   {"tag", VECTOR_KEY, flipped(static_cast<int>(Raw.size()) - 1)},
        {"other key", OtherKey, VECTOR_TOKEN},     {"cut short", VECTOR_KEY, VECTOR_TOKEN.left(40)},
        {"not base64", VECTOR_KEY, "gAAAA$$$"},    {"empty", VECTOR_KEY, QByteArray()},
        {"empty key", QByteArray(), VECTOR_TOKEN}, {"short key", VECTOR_KEY.left(20), VECTOR_TOKEN},
    };
    for (const auto& Case : Cases) {
        EXPECT_THROW(fernet_decrypt(Case.Key, Case.Token), FernetError) << Case.Name;
    }
    EXPECT_THROW(fernet_encrypt(QByteArray("not a key"), "x"), FernetError);
    // The table above already requires this token to throw; here the error text is checked, which
    // must not contain the key.
    try {
        fernet_decrypt(VECTOR_KEY, flipped(30));
    } catch (const FernetError& Error) {
        EXPECT_FALSE(QString::fromUtf8(Error.what()).contains(QString::fromLatin1(VECTOR_KEY)));
    }
}

namespace {

// Gives -1 when stat fails, which no permission value can equal. The mask drops the file type
// bits, so the result compares directly with 0600.
int mode_of(const QString& Path) {
    struct stat Info {};
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0) {
        return -1;
    }
    return static_cast<int>(Info.st_mode & 0777);
}

// Returns bare names, so callers put the folder in front before reading a file.
QStringList aside_files(const QString& DataDir) {
    return QDir(DataDir).entryList({QStringLiteral("secure_data.enc.unreadable-*")}, QDir::Files);
}

using SecureStorageTest = TempHomeTest;

}  // namespace

TEST_F(SecureStorageTest, FreshFolderThenRoundTripAcrossRuns) {
    // A usual umask would leave new files readable by others.
    const mode_t PreviousMask = ::umask(022);
    // Construction alone writes the key file; the data file appears with the first save. Until
    // then loading gives an empty object and a missing field an empty string.
    SecureStorage Store;
    EXPECT_EQ(read_test_file(Store.key_file()).size(), 44);
    EXPECT_EQ(mode_of(Store.key_file()), 0600);
    EXPECT_FALSE(QFileInfo::exists(Store.secure_file()));
    EXPECT_TRUE(Store.load_sensitive().members().isEmpty());
    EXPECT_EQ(Store.get_sensitive_field(QStringLiteral("donor_iban")), QString());

    Store.add_sensitive_field(QStringLiteral("donor_iban"), QStringLiteral("DE89 3704"));
    Store.add_sensitive_field(QStringLiteral("api_key"), QStringLiteral("k-\u00e9\u4e2d"));
    // A second write under the same name replaces the value but keeps its place: donor_iban still
    // comes first in the JSON below.
    Store.add_sensitive_field(QStringLiteral("donor_iban"), QStringLiteral("GB29 NWBK"));
    EXPECT_EQ(mode_of(Store.secure_file()), 0600);

    // A later run reads the same values through the key file.
    SecureStorage Later;
    EXPECT_EQ(Later.get_sensitive_field(QStringLiteral("donor_iban")), QStringLiteral("GB29 NWBK"));
    EXPECT_EQ(Later.get_sensitive_field(QStringLiteral("api_key")), QStringLiteral("k-\u00e9\u4e2d"));

    // The file is one standard Fernet token over ASCII-escaped JSON, values never in clear.
    const QByteArray Token = read_test_file(Store.secure_file());
    EXPECT_FALSE(Token.contains("GB29"));
    quint64 Time = 0;
    const std::optional<QByteArray> Plain = reference_decrypt(read_test_file(Store.key_file()), Token, &Time);
    ASSERT_TRUE(Plain.has_value());
    EXPECT_EQ(*Plain, R"({"donor_iban": "GB29 NWBK", "api_key": "k-\u00e9\u4e2d"})");
    // Loading from a folder without a data file is normal and must not leave a crash log.
    EXPECT_FALSE(QFileInfo::exists(crash_log_file()));
    ::umask(PreviousMask);
}

TEST_F(SecureStorageTest, ReadsATokenWrittenByAnotherImplementation) {
    // Made by another Fernet library with the published test key, IV 10..1f, time 1797500000.
    const QByteArray Key = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
    const QByteArray Token =
        "gAAAAABrI6xgEBESExQVFhcYGRobHB0eH_8d1d5Y1hUNcbOs21ojBRkeCEoUz-GCZZk11s1G4W31kcuif1T33NucZdj"
        "brb3Xt16h5V6FBHJs0kgCK8PkOyTIUyjV7I53qrVIHH7DwwTdcsN63lYbSQIs9AiZQEp-QXHKit0rcswyf3npM9FxDUI=";
    // Both files are in place before construction, so the store has to take over the existing key
    // instead of making its own.
    write_test_file(temp_home().data_dir() + QStringLiteral("/storage.key"), Key);
    write_test_file(temp_home().data_dir() + QStringLiteral("/secure_data.enc"), Token);
    SecureStorage Store;
    EXPECT_EQ(Store.get_sensitive_field(QStringLiteral("donor_iban")), QStringLiteral("DE89 3704 0044 0532 0130 00"));
    EXPECT_EQ(Store.get_sensitive_field(QStringLiteral("note")), QStringLiteral("caf\u00e9"));
}

TEST_F(SecureStorageTest, UnreadableFileIsMovedAsideNeverReplaced) {
    const struct {
        const char* Name;
        std::function<void(const QString& DataDir)> Damage;
    } Cases[] = {
        {"one byte changed",
         [](const QString& DataDir) {
             QByteArray Token = read_test_file(DataDir + "/secure_data.enc");
             // Picks a character that is sure to differ. Position 20 falls in byte 15, inside the
             // IV, which the tag covers, so the token fails although its ciphertext is unchanged.
             Token[20] = Token[20] == 'A' ? 'B' : 'A';
             write_test_file(DataDir + "/secure_data.enc", Token);
         }},
        {"key file deleted", [](const QString& DataDir) { QFile::remove(DataDir + "/storage.key"); }},
        {"another valid key",
         [](const QString& DataDir) { write_test_file(DataDir + "/storage.key", fernet_generate_key()); }},
    };
    for (const auto& Case : Cases) {
        // A home for each case, so the aside file of one is not counted in the next.
        TemporaryHome CaseHome;
        const QString DataDir = CaseHome.data_dir();
        SecureStorage().add_sensitive_field(QStringLiteral("donor_iban"), QStringLiteral("DE89"));
        Case.Damage(DataDir);
        // Read after the damage: these are the exact bytes that must survive, first in place and
        // later under the aside name.
        const QByteArray Damaged = read_test_file(DataDir + "/secure_data.enc");

        SecureStorage Store;
        EXPECT_TRUE(Store.load_sensitive().members().isEmpty()) << Case.Name;
        EXPECT_EQ(read_test_file(DataDir + "/secure_data.enc"), Damaged) << "loading leaves it untouched";
        Store.add_sensitive_field(QStringLiteral("api_key"), QStringLiteral("new"));
        EXPECT_EQ(Store.get_sensitive_field(QStringLiteral("api_key")), QStringLiteral("new")) << Case.Name;
        const QStringList Aside = aside_files(DataDir);
        // An assertion that stops the test, since first() below needs a non-empty list.
        ASSERT_EQ(Aside.size(), 1) << Case.Name;
        EXPECT_EQ(read_test_file(DataDir + "/" + Aside.first()), Damaged) << Case.Name;
    }
}

TEST_F(SecureStorageTest, SaveStopsWhenTheUnreadableFileCannotBeMovedAside) {
    // The file opens, but its aside name would pass the system's limit on a path.
    const QString DataDir = move_home_deep(temp_home(), 4068);
    SecureStorage().add_sensitive_field(QStringLiteral("donor_iban"), QStringLiteral("DE89"));
    write_test_file(DataDir + "/secure_data.enc", "damaged");

    SecureStorage Store;
    // Moving aside has to come before writing. When the move fails, the save throws with the old
    // bytes still in place.
    EXPECT_THROW(Store.add_sensitive_field(QStringLiteral("api_key"), QStringLiteral("v")), SecureStorageError);
    EXPECT_EQ(read_test_file(DataDir + "/secure_data.enc"), QByteArray("damaged"));
    // The pattern matches every name that begins like the data file, so a leftover aside or
    // temporary copy would show up too.
    EXPECT_EQ(QDir(DataDir).entryList({QStringLiteral("secure_data.enc*")}, QDir::Files),
              QStringList{QStringLiteral("secure_data.enc")});
}

// Unlike a valid key that does not fit, a malformed one leaves nothing to encrypt with.
// Construction and loading still work, but saving throws before the data file is moved or changed.
TEST_F(SecureStorageTest, InvalidKeyFailsToSaveAndTouchesNothing) {
    SecureStorage().add_sensitive_field(QStringLiteral("donor_iban"), QStringLiteral("DE89"));
    const QString DataDir = temp_home().data_dir();
    const QByteArray Token = read_test_file(DataDir + "/secure_data.enc");
    // An empty key file is not treated as a missing one, so no new key replaces it. The second
    // value decodes to five bytes instead of 32.
    for (const QByteArray& BadKey : {QByteArray(), QByteArray("c2hvcnQ=")}) {
        write_test_file(DataDir + "/storage.key", BadKey);
        SecureStorage Store;
        EXPECT_TRUE(Store.load_sensitive().members().isEmpty());
        EXPECT_THROW(Store.add_sensitive_field(QStringLiteral("api_key"), QStringLiteral("v")), SecureStorageError);
        EXPECT_EQ(read_test_file(DataDir + "/secure_data.enc"), Token);
        EXPECT_TRUE(aside_files(DataDir).isEmpty());
    }
}

TEST_F(SecureStorageTest, UnreadableKeyFileFailsConstruction) {
    // A folder where the key file belongs can be read by nobody, root included.
    const QString KeyPath = temp_home().data_dir() + QStringLiteral("/storage.key");
    ASSERT_TRUE(QDir().mkpath(KeyPath));
    // A key path that exists but cannot be read must not count as missing: a fresh key could not
    // open data saved under the old one.
    EXPECT_THROW(SecureStorage(), SecureStorageError);
    // Clears the path so that the next store can create a real key file there.
    ASSERT_TRUE(QDir(KeyPath).removeRecursively());

    // A key file without read rights (root reads every file, so only other users see it).
    if (::geteuid() != 0) {
        SecureStorage First;
        QFile::setPermissions(First.key_file(), QFileDevice::Permissions());
        EXPECT_THROW(SecureStorage(), SecureStorageError);
        QFile::setPermissions(First.key_file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}
