/*
 * Stores answer snippets in SQLite and reads them back filtered, ordered and grouped. The list
 * methods build their SQL and the bound values side by side through base_query, then pass both to
 * read_snippets, which turns each row into a record. Saving derives a plain-text copy of the body,
 * and that copy is what a search looks through. Methods share no open connection, only the
 * database path, and the constructor must have created the table before any of them runs.
 */
#include "storage/repositories/answer_repository.h"

#include <algorithm>
#include <utility>

#include "storage/repositories/store_support.h"
#include "utils/sqlite_db.h"

namespace {

// Each statement says IF NOT EXISTS, so the constructor can run the whole text again on a filled
// database. That also means a column added here does not reach a table that already exists.
const QString SCHEMA = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS answer_snippets ("
    "Id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "OrganizationId TEXT NOT NULL, "
    "Label TEXT NOT NULL, "
    "BodyHtml TEXT NOT NULL DEFAULT '', "
    "BodyText TEXT NOT NULL DEFAULT '', "
    "SectionKey TEXT NOT NULL DEFAULT '', "
    "Tags TEXT NOT NULL DEFAULT '', "
    "UsedCount INTEGER NOT NULL DEFAULT 0, "
    "CreatedAt TEXT NOT NULL, "
    "UpdatedAt TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_answer_snippets_org ON answer_snippets (OrganizationId);"
    "CREATE INDEX IF NOT EXISTS idx_answer_snippets_section ON answer_snippets (OrganizationId, SectionKey);");

// Id comes last as the tie-breaker: two snippets with equal use counts and timestamps still come
// out in a fixed order.
const QString LIST_ORDER = QStringLiteral(" ORDER BY UsedCount DESC, UpdatedAt DESC, Id DESC");
// The comparison yields 0 or 1 in SQLite, so snippets with a section key come before those for any
// section, even when the latter are used more: key 'budget' with 1 use precedes key '' with 9.
const QString MATCH_ORDER = QStringLiteral(" ORDER BY (SectionKey = '') ASC, UsedCount DESC, UpdatedAt DESC, Id DESC");
// Holds three placeholders, so whoever appends it must bind the pattern three times.
const QString SEARCH_CLAUSE =
    QStringLiteral(" AND (Label LIKE ? ESCAPE '\\' OR Tags LIKE ? ESCAPE '\\' OR BodyText LIKE ? ESCAPE '\\')");

// BodyText is not read back, since save derives it anew from BodyHtml each time.
AnswerSnippet row_to_snippet(const SqliteStatement& Row) {
    AnswerSnippet Snippet;
    Snippet.Id = Row.integer(QStringLiteral("Id"));
    Snippet.OrganizationId = Row.text(QStringLiteral("OrganizationId"));
    Snippet.Label = Row.text(QStringLiteral("Label"));
    Snippet.BodyHtml = Row.text(QStringLiteral("BodyHtml"));
    Snippet.SectionKey = Row.text(QStringLiteral("SectionKey"));
    Snippet.Tags = tags_from_text(Row.text(QStringLiteral("Tags")));
    Snippet.UsedCount = static_cast<int>(Row.integer(QStringLiteral("UsedCount")));
    Snippet.CreatedAt = Row.text(QStringLiteral("CreatedAt"));
    Snippet.UpdatedAt = Row.text(QStringLiteral("UpdatedAt"));
    return Snippet;
}

QList<AnswerSnippet> read_snippets(SqliteConnection& Connection, const QString& Sql, const QVariantList& Values) {
    SqliteStatement Rows = Connection.query(Sql, Values);
    QList<AnswerSnippet> Snippets;
    while (Rows.step()) {
        Snippets << row_to_snippet(Rows);
    }
    return Snippets;
}

// The organisation clause and, for a search text, the search clause with its patterns.
QString base_query(const QString& OrganizationId, const QString& SearchText, QVariantList& Values) {
    // Placeholders are bound by position. Values must be empty on entry, and a caller that appends
    // another condition must append its value in the same order.
    QString Sql = QStringLiteral("SELECT * FROM answer_snippets WHERE OrganizationId = ?");
    Values << OrganizationId;
    if (!SearchText.isEmpty()) {
        Sql += SEARCH_CLAUSE;
        const QString Pattern = like_term(SearchText);
        Values << Pattern << Pattern << Pattern;
    }
    return Sql;
}

}  // namespace

QString like_term(const QString& SearchText) {
    QString Escaped = SearchText;
    // The backslash has to go first; done later, it would double the backslashes put before "%"
    // and "_". For example, 50%_a becomes %50\%\_a%.
    Escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    Escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    Escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + Escaped + QLatin1Char('%');
}

AnswerRepository::AnswerRepository(const QString& Path) : _db_path(resolve_store_db_path(Path)) {
    SqliteConnection Connection = open_store_connection(_db_path);
    Connection.exec(SCHEMA);
}

int AnswerRepository::count(const QString& OrganizationId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    const QVariant Total = Connection.scalar(
        QStringLiteral("SELECT COUNT(*) AS Total FROM answer_snippets WHERE OrganizationId = ?"), {OrganizationId});
    return Total.isValid() ? Total.toInt() : 0;
}

std::optional<AnswerSnippet> AnswerRepository::get(qint64 SnippetId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    const QList<AnswerSnippet> Found =
        read_snippets(Connection, QStringLiteral("SELECT * FROM answer_snippets WHERE Id = ?"), {SnippetId});
    if (Found.isEmpty()) {
        return std::nullopt;
    }
    return Found.first();
}

QList<AnswerSnippet> AnswerRepository::list_snippets(const QString& OrganizationId, const QString& SearchText,
                                                     const std::optional<QString>& SectionKey,
                                                     const QString& Tag) const {
    QVariantList Values;
    QString Sql = base_query(OrganizationId, SearchText, Values);
    if (SectionKey) {
        Sql += QStringLiteral(" AND SectionKey = ?");
        // A null QString is turned into an empty one, because a comparison with SQL NULL is never
        // true and would find no snippet instead of those for any section.
        Values << (SectionKey->isNull() ? QStringLiteral("") : *SectionKey);
    }
    if (!Tag.isEmpty()) {
        Sql += QStringLiteral(" AND Tags LIKE ? ESCAPE '\\'");
        Values << like_term(Tag);
    }
    SqliteConnection Connection = open_store_connection(_db_path);
    return read_snippets(Connection, Sql + LIST_ORDER, Values);
}

SectionSnippets AnswerRepository::snippets_for_section(const QString& OrganizationId, const QString& SectionKey,
                                                       const QString& SearchText) const {
    QVariantList Values;
    const QString Sql = base_query(OrganizationId, SearchText, Values) + MATCH_ORDER;
    SqliteConnection Connection = open_store_connection(_db_path);
    SectionSnippets Groups;
    // Both groups keep the order of the query, so the snippets tied to a section stand ahead of
    // the general ones within Matching.
    for (const AnswerSnippet& Snippet : read_snippets(Connection, Sql, Values)) {
        if (!SectionKey.isEmpty() && Snippet.matches_section(SectionKey)) {
            Groups.Matching << Snippet;
        } else {
            Groups.Others << Snippet;
        }
    }
    return Groups;
}

QStringList AnswerRepository::all_tags(const QString& OrganizationId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Rows = Connection.query(
        QStringLiteral("SELECT Tags FROM answer_snippets WHERE OrganizationId = ? AND Tags <> ''"), {OrganizationId});
    QStringList Tags;
    while (Rows.step()) {
        for (const QString& Tag : tags_from_text(Rows.text(QStringLiteral("Tags")))) {
            // Different snippets can carry the same tag. The comparison is case-sensitive, so
            // "Youth" and "youth" stay two tags.
            if (!Tags.contains(Tag)) {
                Tags << Tag;
            }
        }
    }
    // QString compares UTF-16 units; the tags are ordered by code points instead. Each tag
    // is converted once, so the comparison always reads two lists that stay alive.
    QList<std::pair<QList<uint>, QString>> Keyed;
    Keyed.reserve(Tags.size());
    for (const QString& Tag : Tags) {
        Keyed.append({Tag.toUcs4(), Tag});
    }
    // Lists compare element by element. U+1F600 sorts after U+FF5E here, while in UTF-16 its first
    // unit, D83D, would put it before.
    std::sort(Keyed.begin(), Keyed.end(), [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    QStringList Sorted;
    Sorted.reserve(Keyed.size());
    for (const auto& Entry : Keyed) {
        Sorted.append(Entry.second);
    }
    return Sorted;
}

QStringList AnswerRepository::section_keys(const QString& OrganizationId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Rows =
        Connection.query(QStringLiteral("SELECT DISTINCT SectionKey FROM answer_snippets WHERE OrganizationId = ? AND "
                                        "SectionKey <> '' ORDER BY SectionKey"),
                         {OrganizationId});
    QStringList Keys;
    while (Rows.step()) {
        Keys << Rows.text(QStringLiteral("SectionKey"));
    }
    return Keys;
}

AnswerSnippet& AnswerRepository::save(AnswerSnippet& Snippet) const {
    const QString Now = local_timestamp_now();
    // Derived on every save, so the searched text cannot drift from the body and a search does not
    // hit the markup.
    const QString BodyText = html_to_plain_text(Snippet.BodyHtml);
    const QString TagsText = tags_to_text(Snippet.Tags);
    const QString CreatedAt = Snippet.CreatedAt.isEmpty() ? Now : Snippet.CreatedAt;
    qint64 Id = 0;
    {
        // The inner block ends the transaction and closes the connection before the caller's
        // record is touched. The transaction is declared after the connection and is therefore
        // destroyed first.
        SqliteConnection Connection = open_store_connection(_db_path);
        SqliteTransaction Transaction(Connection);
        if (!Snippet.Id) {
            // A new snippet may bring its own use count and creation time; UpdatedAt is the
            // current time in either case.
            Connection.execute(
                QStringLiteral("INSERT INTO answer_snippets (OrganizationId, Label, BodyHtml, BodyText, SectionKey, "
                               "Tags, UsedCount, CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {Snippet.OrganizationId, Snippet.Label, Snippet.BodyHtml, BodyText, Snippet.SectionKey, TagsText,
                 Snippet.UsedCount, CreatedAt, Now});
            Id = Connection.last_insert_rowid();
        } else {
            Id = *Snippet.Id;
            const int Changed = Connection.execute(
                QStringLiteral("UPDATE answer_snippets SET Label = ?, BodyHtml = ?, BodyText = ?, SectionKey = ?, "
                               "Tags = ?, UpdatedAt = ? WHERE Id = ?"),
                {Snippet.Label, Snippet.BodyHtml, BodyText, Snippet.SectionKey, TagsText, Now, Id});
            // No changed row means the snippet was deleted in the meantime. Throwing here skips
            // the commit and the write-back below.
            if (Changed == 0) {
                throw AnswerStoreError(
                    QStringLiteral("The answer could not be saved: answer %1 no longer exists.").arg(Id));
            }
        }
        Transaction.commit();
    }
    // Written back only once the row is safely stored, so a failed save leaves the record as it was.
    if (!Snippet.Id) {
        // Only an insert fills these in. For an update the stored creation time stays, and so does
        // the one in the record.
        Snippet.Id = Id;
        Snippet.CreatedAt = CreatedAt;
    }
    Snippet.UpdatedAt = Now;
    return Snippet;
}

void AnswerRepository::delete_snippet(qint64 SnippetId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    // An id without a row deletes nothing and raises no error.
    Connection.execute(QStringLiteral("DELETE FROM answer_snippets WHERE Id = ?"), {SnippetId});
    Transaction.commit();
}

int AnswerRepository::record_use(qint64 SnippetId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    // The database does the adding, so no count read earlier can overwrite a newer one. Reading it
    // back in the same transaction returns this call's result: a stored 4 gives 5.
    Connection.execute(QStringLiteral("UPDATE answer_snippets SET UsedCount = UsedCount + 1 WHERE Id = ?"),
                       {SnippetId});
    const QVariant Count =
        Connection.scalar(QStringLiteral("SELECT UsedCount FROM answer_snippets WHERE Id = ?"), {SnippetId});
    Transaction.commit();
    return Count.isValid() ? Count.toInt() : 0;
}
