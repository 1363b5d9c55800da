#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "utils/app_error.h"
#include "utils/json_text.h"

// A file of the encrypted store could not be read or written, or the key cannot encrypt.
// Messages name files, never the key or a stored value.
class SecureStorageError : public AppError {
public:
    using AppError::AppError;
};

// A small set of sensitive values, kept as one Fernet token (secure_data.enc) in the data
// folder under a key kept beside it (storage.key). Both files are owner-only (0600).
// Values are never held between calls: every operation reads the file anew, so two stores
// over one data folder see each other's writes. No lock: callers that share a store
// between threads serialise their calls. Nothing here is ever logged.
class SecureStorage {
public:
    // Reads storage.key as it stands, or makes a new key when it is missing: written and
    // synced under a temporary name, then given its name only if none exists yet, so a
    // crash never leaves a cut-short key and a complete key is never replaced. A key file
    // that holds no usable key while no secure_data.enc exists (what a crash inside an
    // older in-place write left) is moved aside as storage.key.unusable-<time> and a new
    // key made. Throws SecureStorageError (or DataDirError) when the key file cannot be
    // read or written.
    SecureStorage();

    // Encrypts the object and replaces secure_data.enc. A data file that this key cannot
    // read is first moved aside (secure_data.enc.unreadable-<time>), never overwritten.
    // Throws SecureStorageError when the key is invalid or the file cannot be written;
    // the data file is then left as it was.
    void save_sensitive(const JsonValue& Data);
    // The stored object; an empty object when there is none or it cannot be read.
    JsonValue load_sensitive() const;
    void add_sensitive_field(const QString& Key, const QString& Value);
    // The stored text, or the empty text when the field is missing.
    QString get_sensitive_field(const QString& Key) const;

    const QString& data_dir() const { return _data_dir; }
    const QString& secure_file() const { return _secure_file; }
    const QString& key_file() const { return _key_file; }

    // Test seam: called in the creating run once the new key is written and synced under
    // its temporary name ("written"), and once it has its final name ("named"), so a test
    // can stop the writer between the steps. Empty: nothing is called.
    static void set_key_step_hook_for_tests(std::function<void(const QString& Step)> Hook);

private:
    enum class FileState { Missing, Readable, Unreadable };
    FileState read_file(JsonValue& Into) const;
    QByteArray _get_or_create_key();
    QByteArray read_key_file() const;
    void create_key_file() const;
    void move_aside_unreadable();

    QString _data_dir;
    QString _secure_file;
    QString _key_file;
    QByteArray _key;
};
