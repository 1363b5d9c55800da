/*
 * Stores grant calls in one SQLite table, with text lists and the checklist packed as JSON inside
 * single columns. Construction brings the table, its added columns and its index up to date, and
 * the other operations rely on that. Each of them opens its own connection, and those that write
 * must reach an explicit commit. Records go out through record_values and come back through
 * row_to_model, so a new field has to be added to both and to the SQL in save. A damaged row is an
 * error when fetched alone, but is logged and left out of lists.
 */
#include "storage/repositories/grant_call_repository.h"

#include <QDateTime>
#include <algorithm>

#include "platform/crash_logger.h"
#include "storage/repositories/store_support.h"
#include "utils/dataclass_json.h"
#include "utils/json_text.h"
#include "utils/sqlite_db.h"

namespace {

// A draft nobody saved since it was inserted; binds the organisation, then the draft status.
const QString UNEDITED_DRAFT = QStringLiteral("OrganizationId = ? AND Status = ? AND CreatedAt = UpdatedAt");

// Holds only the table's first columns. A new database gets the rest from ensure_columns just as
// an old one does, so a further column belongs in ADDED_COLUMNS: IF NOT EXISTS skips this whole
// statement once the table exists. AUTOINCREMENT keeps the Id of a deleted call from being given
// to a new one, so an outdated Id cannot reach a different call.
const QString SCHEMA = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS grant_calls ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Title TEXT NOT NULL,"
    " DonorName TEXT,"
    " FocusAreas TEXT,"
    " MaxFunding TEXT,"
    " Deadline TEXT,"
    " RequiredDocuments TEXT,"
    " KeyPoints TEXT,"
    " Checklist TEXT,"
    " Status TEXT NOT NULL DEFAULT 'draft',"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ")");

// Default is SQL text that goes into the statement as it stands, so a text default carries its own
// quotes: "''" means empty text, while "NULL" is the bare keyword.
struct AddedColumn {
    const char* Name;
    const char* Type;
    const char* Default;
};

// Columns later versions added, in the order they came; each default fills rows that
// existed before. The organisation default is DEFAULT_ORGANIZATION_ID.
const AddedColumn ADDED_COLUMNS[] = {
    {"OrganizationId", "TEXT", "'default'"},
    {"MaxFundingAmount", "REAL", "NULL"},
    {"MaxFundingCurrency", "TEXT", "''"},
    {"Description", "TEXT", "''"},
    {"Sdgs", "TEXT", "'[]'"},
    {"IsSdgSelectionManual", "INTEGER", "0"},
    {"MinFundingAmount", "REAL", "NULL"},
    {"DeadlineTime", "TEXT", "''"},
    {"SourceText", "TEXT", "''"},
};

const QString ORGANIZATION_INDEX =
    QStringLiteral("CREATE INDEX IF NOT EXISTS ix_grant_calls_organization ON grant_calls(OrganizationId)");

// The eighteen columns save writes from the record, in the order of record_values().
const QString WRITTEN_COLUMNS = QStringLiteral(
    "Title, DonorName, FocusAreas, MaxFunding, MaxFundingAmount, MaxFundingCurrency, Deadline, RequiredDocuments,"
    " KeyPoints, Checklist, Status, OrganizationId, Description, Sdgs, IsSdgSelectionManual, MinFundingAmount,"
    " DeadlineTime, SourceText");

// An empty list is stored as an empty JSON array, not as NULL.
QString list_to_json(const QStringList& Items) {
    JsonValue Array = JsonValue::array();
    for (const QString& Item : Items) {
        Array.append(Item);
    }
    return write_json(Array, JsonStyle::Compact);
}

// Items turn into JSON through their own conversion on append, and row_to_model relies on the
// reverse one, so the two must stay compatible or saved checklists stop loading.
QString checklist_to_json(const QList<GrantChecklistItem>& Items) {
    JsonValue Array = JsonValue::array();
    for (const GrantChecklistItem& Item : Items) {
        Array.append(Item);
    }
    return write_json(Array, JsonStyle::Compact);
}

// Values bind by position, so this order must match both WRITTEN_COLUMNS and the SET list of the
// UPDATE in save. Two swapped text values would land in each other's columns without any error.
// The stamps and the Id are not here; save appends them.
QVariantList record_values(const GrantCall& Call) {
    const QString OrganizationId = Call.OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : Call.OrganizationId;
    return {Call.Title,
            Call.DonorName,
            list_to_json(Call.FocusAreas),
            Call.MaxFunding,
            Call.MaxFundingAmount ? QVariant(*Call.MaxFundingAmount) : QVariant(),
            Call.MaxFundingCurrency,
            Call.Deadline ? QVariant(Call.Deadline->toString(Qt::ISODate)) : QVariant(),
            list_to_json(Call.RequiredDocuments),
            Call.KeyPoints,
            checklist_to_json(Call.Checklist),
            Call.Status,
            OrganizationId,
            Call.Description,
            list_to_json(Call.Sdgs),
            Call.IsSdgSelectionManual ? 1 : 0,
            Call.MinFundingAmount ? QVariant(*Call.MinFundingAmount) : QVariant(),
            Call.DeadlineTime,
            Call.SourceText};
}

bool has_value(const SqliteStatement& Row, const QString& Column) {
    return Row.has_column(Column) && !Row.is_null(Column);
}

// A column the row lacks reads as empty text instead of failing.
QString text_or_empty(const SqliteStatement& Row, const QString& Column) {
    return Row.has_column(Column) ? Row.text(Column) : QString();
}

// NULL, empty text and a stored null read as no items.
JsonValue stored_list(const SqliteStatement& Row, const QString& Column) {
    const QString Text = text_or_empty(Row, Column);
    if (Text.isEmpty()) {
        return JsonValue::array();
    }
    // Malformed text throws JsonParseError here, which get_by_id rewraps with the Id of the call.
    JsonValue Parsed = parse_json(Text);
    if (Parsed.is_null()) {
        return JsonValue::array();
    }
    if (!Parsed.is_array()) {
        throw GrantCallStoreError(QStringLiteral("The stored %1 is not a list.").arg(Column));
    }
    return Parsed;
}

QStringList stored_text_list(const SqliteStatement& Row, const QString& Column) {
    return from_json_safe<QStringList>(stored_list(Row, Column));
}

}  // namespace

GrantCallRepository::GrantCallRepository(const QString& Path) : _db_path(resolve_store_db_path(Path)) {
    // Each step takes effect by itself and is guarded, so an interrupted construction is
    // completed by the next one.
    SqliteConnection Connection = open_store_connection(_db_path);
    Connection.exec(SCHEMA);
    ensure_columns(Connection);
    // Has to follow ensure_columns: SCHEMA has no OrganizationId, so on a new table the index
    // would name a column that does not exist yet.
    Connection.exec(ORGANIZATION_INDEX);
}

void GrantCallRepository::ensure_columns(SqliteConnection& Connection) {
    // SQLite has no IF NOT EXISTS for ADD COLUMN and rejects a duplicate, so the present names are
    // read first. That makes a second run harmless and lets an interrupted one carry on with the
    // columns still absent.
    const QStringList Present = Connection.column_names(QStringLiteral("grant_calls"));
    for (const AddedColumn& Column : ADDED_COLUMNS) {
        const QString Name = QString::fromLatin1(Column.Name);
        if (!Present.contains(Name)) {
            // Names, types and defaults are the constants above, never outside text.
            Connection.exec(QStringLiteral("ALTER TABLE grant_calls ADD COLUMN %1 %2 DEFAULT %3")
                                .arg(Name, QString::fromLatin1(Column.Type), QString::fromLatin1(Column.Default)));
        }
    }
}

GrantCall GrantCallRepository::row_to_model(const SqliteStatement& Row) {
    GrantCall Call;
    const QString DeadlineText = Row.text(QStringLiteral("Deadline"));
    if (!DeadlineText.isEmpty()) {
        const QDate Deadline = QDate::fromString(DeadlineText, Qt::ISODate);
        // Reading a bad deadline as no deadline would lose it for good, because the next save
        // would write NULL over the stored text.
        if (!Deadline.isValid()) {
            throw GrantCallStoreError(QStringLiteral("The stored deadline \"%1\" is not a date.").arg(DeadlineText));
        }
        Call.Deadline = Deadline;
    }
    const QString UpdatedText = text_or_empty(Row, QStringLiteral("UpdatedAt"));
    if (!UpdatedText.isEmpty()) {
        const QDateTime Updated = QDateTime::fromString(UpdatedText, Qt::ISODate);
        // Unlike the deadline, an unreadable stamp is simply left unset. save never writes this
        // field from the record, so the gap cannot spread to the table.
        if (Updated.isValid()) {
            Call.UpdatedAt = Updated;
        }
    }

    Call.Title = Row.text(QStringLiteral("Title"));
    Call.DonorName = Row.text(QStringLiteral("DonorName"));
    Call.FocusAreas = stored_text_list(Row, QStringLiteral("FocusAreas"));
    Call.MaxFunding = Row.text(QStringLiteral("MaxFunding"));
    if (has_value(Row, QStringLiteral("MaxFundingAmount"))) {
        Call.MaxFundingAmount = Row.value(QStringLiteral("MaxFundingAmount")).toDouble();
    }
    Call.MaxFundingCurrency = text_or_empty(Row, QStringLiteral("MaxFundingCurrency"));
    if (has_value(Row, QStringLiteral("MinFundingAmount"))) {
        Call.MinFundingAmount = Row.value(QStringLiteral("MinFundingAmount")).toDouble();
    }
    Call.DeadlineTime = text_or_empty(Row, QStringLiteral("DeadlineTime"));
    Call.SourceText = text_or_empty(Row, QStringLiteral("SourceText"));
    Call.RequiredDocuments = stored_text_list(Row, QStringLiteral("RequiredDocuments"));
    Call.Description = text_or_empty(Row, QStringLiteral("Description"));
    Call.KeyPoints = Row.text(QStringLiteral("KeyPoints"));
    const JsonValue Checklist = stored_list(Row, QStringLiteral("Checklist"));
    for (const JsonValue& Item : Checklist.items()) {
        Call.Checklist.append(Item);
    }
    Call.Sdgs = stored_text_list(Row, QStringLiteral("Sdgs"));
    if (has_value(Row, QStringLiteral("IsSdgSelectionManual"))) {
        // An INTEGER column in SQLite still keeps text that does not look like a number, so both
        // kinds are read: 0 and '' give false, 1 and 'yes' give true.
        const QVariant Flag = Row.value(QStringLiteral("IsSdgSelectionManual"));
        Call.IsSdgSelectionManual =
            Flag.typeId() == QMetaType::QString ? !Flag.toString().isEmpty() : Flag.toDouble() != 0.0;
    }
    Call.Status = Row.text(QStringLiteral("Status"));
    const QString OrganizationId = text_or_empty(Row, QStringLiteral("OrganizationId"));
    // Matches the rule in record_values, so a call without an organisation belongs to the default
    // one on both paths.
    Call.OrganizationId = OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
    Call.Id = Row.integer(QStringLiteral("Id"));
    return Call;
}

qint64 GrantCallRepository::save(const GrantCall& Call) const {
    // One clock reading serves both stamps of a new row. Their being equal is what marks a draft
    // as unedited, so two separate readings could make a new draft look edited.
    const QString Now = local_timestamp_now();
    QVariantList Values = record_values(Call);

    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    qint64 RowId = 0;
    if (!Call.Id) {
        // Eighteen record values and two stamps fill the twenty placeholders; another written
        // column needs one more question mark.
        Values << Now << Now;
        Connection.execute(QStringLiteral("INSERT INTO grant_calls (%1, CreatedAt, UpdatedAt)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               .arg(WRITTEN_COLUMNS),
                           Values);
        // SQLite keeps this number per connection, so it must be read from the one that did the
        // insert, and inserts made elsewhere do not disturb it.
        RowId = Connection.last_insert_rowid();
    } else {
        // Also twenty values, but the last two are UpdatedAt and the Id for the WHERE clause.
        // CreatedAt is left alone, so once the stamps differ the call no longer counts as an
        // unedited draft.
        Values << Now << QVariant(*Call.Id);
        const int Changed = Connection.execute(
            QStringLiteral("UPDATE grant_calls SET Title = ?, DonorName = ?, FocusAreas = ?, MaxFunding = ?,"
                           " MaxFundingAmount = ?, MaxFundingCurrency = ?, Deadline = ?, RequiredDocuments = ?,"
                           " KeyPoints = ?, Checklist = ?, Status = ?, OrganizationId = ?, Description = ?,"
                           " Sdgs = ?, IsSdgSelectionManual = ?, MinFundingAmount = ?, DeadlineTime = ?,"
                           " SourceText = ?, UpdatedAt = ? WHERE Id = ?"),
            Values);
        // SQLite counts a matched row as changed even when its values stay the same, so zero means
        // that the Id is gone, not that there was nothing new to store.
        if (Changed == 0) {
            // The call was deleted since it was read; saying "saved" would lose the edit.
            throw GrantCallStoreError(
                QStringLiteral("The grant call \"%1\" no longer exists, so it was not saved.").arg(Call.Title));
        }
        RowId = *Call.Id;
    }
    Transaction.commit();
    // The record is const and receives neither the Id nor the stamps. A caller that saves a new
    // call again must first set its Id from this result, or a second row is inserted.
    return RowId;
}

std::optional<GrantCall> GrantCallRepository::get_by_id(qint64 Id) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(QStringLiteral("SELECT * FROM grant_calls WHERE Id = ?"), {Id});
    if (!Row.step()) {
        return std::nullopt;
    }
    // Rewrapping adds the Id to the message, which the JSON errors do not know. Errors that
    // row_to_model raises itself as GrantCallStoreError pass through unchanged.
    try {
        return row_to_model(Row);
    } catch (const JsonParseError& Error) {
        throw GrantCallStoreError(
            QStringLiteral("The grant call %1 could not be read: %2").arg(Id).arg(Error.message()));
    } catch (const JsonCodecError& Error) {
        throw GrantCallStoreError(
            QStringLiteral("The grant call %1 could not be read: %2").arg(Id).arg(Error.message()));
    }
}

// Sql must select the full row, because row_to_model reads columns such as Id and Title without
// checking that they are present. Params follow the order of the question marks.
QList<GrantCall> GrantCallRepository::list_where(const QString& Sql, const QVariantList& Params) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(Sql, Params);
    QList<GrantCall> Calls;
    while (Row.step()) {
        try {
            Calls.append(row_to_model(Row));
        } catch (const AppError& Error) {
            // A database failure concerns the whole query, not one row. Skipping it would hand
            // back a partial list as if it were complete.
            if (dynamic_cast<const SqliteError*>(&Error)) {
                throw;
            }
            // One damaged row must not hide every other call.
            log_exception(QStringLiteral("Skipped the unreadable grant call %1").arg(Row.integer(QStringLiteral("Id"))),
                          Error);
        }
    }
    return Calls;
}

QList<GrantCall> GrantCallRepository::list_all() const {
    // Id breaks ties, so calls stamped with the same time keep a fixed order, the newest row
    // first.
    return list_where(QStringLiteral("SELECT * FROM grant_calls ORDER BY UpdatedAt DESC, Id DESC"), {});
}

// Runs oldest first, the opposite of list_all. The organisation is matched exactly as given: empty
// text is not turned into the default one here.
QList<GrantCall> GrantCallRepository::list_by_organization(const QString& OrganizationId) const {
    return list_where(
        QStringLiteral("SELECT * FROM grant_calls WHERE OrganizationId = ? ORDER BY CreatedAt ASC, Id ASC"),
        {OrganizationId});
}

// Counts rows without decoding them, so damaged rows are included and the number can exceed the
// length of list_by_organization.
int GrantCallRepository::count_by_organization(const QString& OrganizationId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    return Connection
        .scalar(QStringLiteral("SELECT COUNT(*) FROM grant_calls WHERE OrganizationId = ?"), {OrganizationId})
        .toInt();
}

// Uses the same condition as delete_unedited_drafts, so a draft listed here can be deleted there
// unless it was saved in between.
QList<GrantCall> GrantCallRepository::list_unedited_drafts(const QString& OrganizationId) const {
    return list_where(QStringLiteral("SELECT * FROM grant_calls WHERE %1 ORDER BY Id ASC").arg(UNEDITED_DRAFT),
                      {OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId, GRANT_CALL_STATUS_DRAFT});
}

QList<qint64> GrantCallRepository::delete_unedited_drafts(const QString& OrganizationId,
                                                          const QList<qint64>& Ids) const {
    QList<qint64> Wanted = Ids;
    // std::unique drops only neighbouring repeats, hence the sort. Ids 7, 3, 7 become 3, 7, which
    // is also the order of the result.
    std::sort(Wanted.begin(), Wanted.end());
    Wanted.erase(std::unique(Wanted.begin(), Wanted.end()), Wanted.end());
    QList<qint64> Deleted;
    if (Wanted.isEmpty()) {
        return Deleted;
    }
    const QString Organization = OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    for (qint64 Id : Wanted) {
        // The check and the delete are one statement: a draft saved meanwhile stays.
        if (Connection.execute(QStringLiteral("DELETE FROM grant_calls WHERE Id = ? AND %1").arg(UNEDITED_DRAFT),
                               {Id, Organization, GRANT_CALL_STATUS_DRAFT}) > 0) {
            // Ids that are unknown, edited or of another organisation are passed over without an
            // error; the returned list is how the caller learns which drafts went.
            Deleted.append(Id);
        }
    }
    Transaction.commit();
    return Deleted;
}

// Deletes calls whatever their status or organisation. Absent Ids are dropped first, and repeats
// do no harm because the second delete matches no row: 4, absent, 4 returns 1 when call 4 exists.
int GrantCallRepository::delete_many(const QList<std::optional<qint64>>& Ids) const {
    QList<qint64> Clean;
    for (const std::optional<qint64>& Id : Ids) {
        if (Id) {
            Clean.append(*Id);
        }
    }
    // Returns before a connection is opened, so an empty request does not touch the database.
    if (Clean.isEmpty()) {
        return 0;
    }
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    int Deleted = 0;
    for (qint64 Id : Clean) {
        Deleted += Connection.execute(QStringLiteral("DELETE FROM grant_calls WHERE Id = ?"), {Id});
    }
    // One commit covers the whole batch, so the deletions take effect together.
    Transaction.commit();
    return Deleted;
}

// An Id with no row is not an error, unlike an update in save: the wanted state is already
// reached.
void GrantCallRepository::delete_grant_call(qint64 Id) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.execute(QStringLiteral("DELETE FROM grant_calls WHERE Id = ?"), {Id});
    Transaction.commit();
}
