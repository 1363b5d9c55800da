#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/ngo_profile.h"
#include "utils/app_error.h"

class SqliteStatement;

// Raised by NGOProfileRepository::delete_profile when the typed name is not the profile's name.
class OrganizationNameMismatchError : public AppError {
public:
    OrganizationNameMismatchError();
};

// The one place that reads and writes ngo_profiles: one row per organisation, holding
// the whole NGOProfile as one compact JSON document. Holds only the database path and
// opens a connection per operation, so one object may be used from any thread. Database
// errors (SqliteError) reach the caller; a stored document that cannot be read raises
// JsonParseError or JsonCodecError, except in list_all, which skips such a row and
// records it in the crash log.
class NGOProfileRepository {
public:
    // An empty path means the configured db_path. Creates the folder and the table when
    // they are missing; an existing table is left as it is.
    explicit NGOProfileRepository(const QString& DbPath = QString());

    const QString& db_path() const { return _db_path; }

    // Exact, case-sensitive match on OrganizationId; nothing when the organisation has no row.
    std::optional<NGOProfile> get_by_organization(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    // The stored profile, or a new one with every field at its default, stored first.
    // Lookup and insert are two operations: a concurrent first call may lose on the
    // uniqueness of OrganizationId and then raises SqliteError.
    NGOProfile get_or_create(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    // Every readable profile, oldest row first.
    QList<NGOProfile> list_all() const;
    // In the order the database returns them.
    QStringList list_organization_ids() const;
    // Inserts or rewrites the row of Profile.OrganizationId (Profile.Id plays no part) and
    // returns the row's Id. Profile itself is not changed.
    qint64 save(const NGOProfile& Profile) const;
    // Deletes the organisation's profile once the typed name, trimmed of white space at
    // both ends, equals the stored name trimmed the same way (case and inner spaces
    // count). False when the organisation has no profile; throws
    // OrganizationNameMismatchError, deleting nothing, when the names differ.
    bool delete_profile(const QString& OrganizationId, const QString& ConfirmationNgoName) const;

private:
    static NGOProfile row_to_model(const SqliteStatement& Row);

    QString _db_path;
};
