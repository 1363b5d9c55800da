/*
 * Keeps one JSON document per organisation in the ngo_profiles table and turns it back into an
 * NGOProfile on reading. Writing goes through save, which looks up the organisation's row and then
 * updates or inserts it; get_or_create builds on the lookup and on save, and delete_profile reads
 * the stored name before it removes anything. The row's own Id is the authority: each read that
 * returns a profile copies it over the one inside the document. Writes take effect at the
 * transaction's commit.
 */
#include "storage/repositories/ngo_profile_repository.h"

#include "platform/crash_logger.h"
#include "storage/repositories/store_support.h"
#include "utils/dataclass_json.h"
#include "utils/sqlite_db.h"
#include "utils/text_utils.h"

namespace {

// UNIQUE on OrganizationId enforces one row per organisation in the database itself, beyond the
// lookup save makes before it inserts.
const QString SCHEMA = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS ngo_profiles ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OrganizationId TEXT NOT NULL UNIQUE,"
    " DataJson TEXT NOT NULL,"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ")");

// Raw copy of one row, so that list_all can decode after its connection is closed.
struct StoredRow {
    qint64 Id = 0;
    QString DataJson;
};

}  // namespace

OrganizationNameMismatchError::OrganizationNameMismatchError()
    : AppError(QStringLiteral("Typed name does not match the organization name on this profile.")) {}

NGOProfileRepository::NGOProfileRepository(const QString& Path) : _db_path(resolve_store_db_path(Path)) {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.exec(SCHEMA);
    Transaction.commit();
}

// Row must already stand on a result. A document that does not decode throws from here straight to
// the caller of get_by_organization.
NGOProfile NGOProfileRepository::row_to_model(const SqliteStatement& Row) {
    NGOProfile Profile = from_json_text<NGOProfile>(Row.text(QStringLiteral("DataJson")));
    // The row's key wins over whatever Id the document carried.
    Profile.Id = Row.integer(QStringLiteral("Id"));
    return Profile;
}

std::optional<NGOProfile> NGOProfileRepository::get_by_organization(const QString& OrganizationId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row =
        Connection.query(QStringLiteral("SELECT * FROM ngo_profiles WHERE OrganizationId = ?"), {OrganizationId});
    if (!Row.step()) {
        return std::nullopt;
    }
    return row_to_model(Row);
}

NGOProfile NGOProfileRepository::get_or_create(const QString& OrganizationId) const {
    if (std::optional<NGOProfile> Stored = get_by_organization(OrganizationId)) {
        return *Stored;
    }
    NGOProfile Fresh;
    Fresh.OrganizationId = OrganizationId;
    // save leaves its argument alone, so the new Id is put in by hand. The document just stored
    // still carries the default Id; reading replaces it with the row's.
    Fresh.Id = save(Fresh);
    return Fresh;
}

// Works in two phases: the inner block copies every row and closes the connection, then the
// documents are decoded one by one, so slow parsing holds no database open.
QList<NGOProfile> NGOProfileRepository::list_all() const {
    QList<StoredRow> Rows;
    {
        SqliteConnection Connection = open_store_connection(_db_path);
        SqliteStatement Row = Connection.query(QStringLiteral("SELECT Id, DataJson FROM ngo_profiles ORDER BY Id"));
        while (Row.step()) {
            Rows.append({Row.integer(QStringLiteral("Id")), Row.text(QStringLiteral("DataJson"))});
        }
    }
    QList<NGOProfile> Profiles;
    Profiles.reserve(Rows.size());
    for (const StoredRow& Stored : Rows) {
        try {
            NGOProfile Profile = from_json_text<NGOProfile>(Stored.DataJson);
            Profile.Id = Stored.Id;
            Profiles.append(std::move(Profile));
        } catch (const AppError& Error) {
            // One damaged document must not hide every other organisation.
            log_exception(QStringLiteral("Skipped the unreadable organisation profile in row %1").arg(Stored.Id),
                          Error);
        }
    }
    return Profiles;
}

QStringList NGOProfileRepository::list_organization_ids() const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(QStringLiteral("SELECT OrganizationId FROM ngo_profiles"));
    QStringList Ids;
    while (Row.step()) {
        Ids << Row.text(QStringLiteral("OrganizationId"));
    }
    return Ids;
}

qint64 NGOProfileRepository::save(const NGOProfile& Profile) const {
    const QString Now = local_timestamp_now();
    // Encoding comes before the connection is opened, so a failure here touches no row.
    const QString Document = to_json_text(Profile);

    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    const QVariant Existing = Connection.scalar(QStringLiteral("SELECT Id FROM ngo_profiles WHERE OrganizationId = ?"),
                                                {Profile.OrganizationId});
    qint64 RowId = 0;
    // An invalid QVariant means the organisation has no row yet. Lookup and write share one
    // transaction.
    if (Existing.isValid()) {
        RowId = Existing.toLongLong();
        // CreatedAt is left out, so it keeps the time of the first save.
        Connection.execute(QStringLiteral("UPDATE ngo_profiles SET DataJson = ?, UpdatedAt = ? WHERE Id = ?"),
                           {Document, Now, RowId});
    } else {
        Connection.execute(QStringLiteral("INSERT INTO ngo_profiles (OrganizationId, DataJson, CreatedAt, UpdatedAt)"
                                          " VALUES (?, ?, ?, ?)"),
                           {Profile.OrganizationId, Document, Now, Now});
        RowId = Connection.last_insert_rowid();
    }
    Transaction.commit();
    return RowId;
}

bool NGOProfileRepository::delete_profile(const QString& OrganizationId, const QString& ConfirmationNgoName) const {
    // This decodes the whole document, so a profile that cannot be read throws here and its row
    // stays.
    const std::optional<NGOProfile> Stored = get_by_organization(OrganizationId);
    if (!Stored) {
        return false;
    }
    if (trim_unicode(ConfirmationNgoName) != trim_unicode(Stored->NGOName)) {
        throw OrganizationNameMismatchError();
    }
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.execute(QStringLiteral("DELETE FROM ngo_profiles WHERE OrganizationId = ?"), {OrganizationId});
    Transaction.commit();
    return true;
}
