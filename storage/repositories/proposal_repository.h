#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "models/proposal.h"
#include "utils/app_error.h"
#include "utils/html_body_slices.h"

class SqliteConnection;
class SqliteStatement;

// A refused request to the proposal store: a proposal that was never saved, an id without
// the row the operation needs, a version of another proposal.
class ProposalStoreError : public AppError {
public:
    using AppError::AppError;
};

// Only manual versions may be deleted; the version history shows this as a refusal.
class VersionNotDeletableError : public AppError {
public:
    using AppError::AppError;
};

// A stored row that cannot be turned into its record (a snapshot that does not inflate,
// a list column that is not a JSON list of texts).
class UnreadableRowError : public AppError {
public:
    using AppError::AppError;
};

// A stored proposal as a list of them names it.
struct ProposalTitle {
    qint64 Id = 0;
    QString Title;
    bool operator==(const ProposalTitle&) const = default;
};

// The one store of the tables proposals and proposal_versions. It keeps only the path of
// the database file: every operation opens its own connection, runs as one transaction
// and closes it again, so a store may be used from any single thread at a time. Errors
// of SQLite reach the caller as SqliteError after the operation's writes rolled back.
class ProposalRepository {
public:
    // An empty DbPath means AppConfig::load().db_path. Creates the folder, both tables
    // when missing and the columns an older proposals table lacks.
    explicit ProposalRepository(const QString& DbPath = QString());

    const QString& db_path() const { return _db_path; }

    // Inserts a proposal without Id and returns its new id; updates the row of a proposal
    // with Id and returns that id. The record passed in is not changed. Throws
    // ProposalStoreError when no row has the Id (the proposal was deleted meanwhile). An
    // update with PlanText::Kept leaves the stored ImportPlanJson as it is: for a caller
    // that knows the row holds the record's plan text already (a long import's plan is
    // many megabytes, written again on every save otherwise).
    enum class PlanText { Written, Kept };
    qint64 save(const Proposal& Record, PlanText Plan = PlanText::Written) const;
    // Throws UnreadableRowError when the row cannot be read.
    std::optional<Proposal> get_by_id(qint64 Id) const;
    // get_by_id with ContentHtml and ImportPlanJson left empty and unread: for a caller that
    // holds both texts already.
    std::optional<Proposal> get_by_id_without_content(qint64 Id) const;
    // How many characters the proposal's stored text (ContentHtml) holds; none when no
    // proposal has Id. The text is counted where it is stored, not read out.
    std::optional<qsizetype> content_length(qint64 Id) const;
    // The proposal linked to the grant call that was saved last.
    std::optional<Proposal> get_by_grant_call_id(qint64 GrantCallId) const;
    // get_by_grant_call_id with ContentHtml and ImportPlanJson left empty and unread.
    std::optional<Proposal> get_by_grant_call_id_without_content(qint64 GrantCallId) const;
    // get_by_grant_call_id for many calls in one read: each call that has a linked
    // proposal maps to the one get_by_grant_call_id gives.
    QHash<qint64, Proposal> get_by_grant_call_ids(const QList<qint64>& GrantCallIds) const;
    // Newest UpdatedAt first; every organisation's when OrganizationId is empty. A row that
    // cannot be read is left out and recorded in the crash log.
    QList<Proposal> list_all(const QString& OrganizationId = QString()) const;
    // list_all with every ContentHtml and ImportPlanJson left empty and unread: for lists
    // that show titles, dates and links, not the text or its import plan.
    QList<Proposal> list_all_without_content(const QString& OrganizationId = QString()) const;
    // Every organisation's proposals, newest UpdatedAt first, by id and title alone: read from
    // the index of their order and each row's first page, however long its text.
    QList<ProposalTitle> list_titles() const;
    // Deletes the organisation's proposals with their versions in one transaction and
    // returns their ids (an empty id means the default organisation). Budgets are the
    // caller's to delete.
    QList<qint64> delete_for_organization(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    // How many rows delete_for_organization would delete, readable or not.
    int count_for_organization(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    int count_created_this_quarter(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    // Changes ImportPlanJson alone; UpdatedAt stays.
    void update_import_plan(qint64 ProposalId, const QString& PlanJson) const;
    // The same from the plan's text as UTF-8: a long plan's text need not be held beside it as
    // QString while the database makes the row anew.
    void update_import_plan(qint64 ProposalId, const QByteArray& PlanJsonUtf8) const;

    // Stores a snapshot of the proposal's ContentHtml with the next number of that proposal,
    // then prunes its automatic versions to MAX_AUTO_VERSIONS_PER_PROPOSAL. Throws
    // ProposalStoreError for a proposal without Id. WordCount is html_word_count of the
    // snapshot when the caller has it already (counted when not given).
    ProposalVersion create_version(const Proposal& Record, const QString& Label, const QString& Trigger,
                                   const QString& CreatedBy, bool IsManual = false, bool IsPinned = false,
                                   std::optional<int> WordCount = std::nullopt) const;
    // Highest number first. A version whose snapshot cannot be read is left out and
    // recorded in the crash log.
    QList<ProposalVersion> list_versions(qint64 ProposalId) const;
    // The same list without the snapshots (every ContentHtml empty), for lists that show
    // only what describes each version; get_version reads one snapshot when it is needed.
    QList<ProposalVersion> list_version_summaries(qint64 ProposalId) const;
    // Throws UnreadableRowError when the snapshot cannot be read; its message names the
    // version by number, label and time.
    std::optional<ProposalVersion> get_version(qint64 VersionId) const;
    void rename_version(qint64 VersionId, const QString& NewLabel) const;
    void set_pinned(qint64 VersionId, bool IsPinned) const;
    // Nothing happens for an id without a row; throws VersionNotDeletableError for a
    // version that is not manual. The snapshot is not read, so an unreadable manual
    // version can still be deleted.
    void delete_version(qint64 VersionId) const;
    // Takes a safety snapshot of the stored proposal, writes the version's HTML into the
    // proposal and takes a "restored" version; each step commits on its own. Throws
    // ProposalStoreError when the proposal or version is missing or the version belongs
    // to another proposal; nothing is written then. Returns the restored proposal.
    Proposal restore_version(qint64 ProposalId, qint64 VersionId, const QString& CreatedBy) const;

private:
    void prune_auto_versions(qint64 ProposalId) const;
    static void ensure_added_columns(SqliteConnection& Connection);
    static Proposal row_to_proposal(const SqliteStatement& Row);
    QList<Proposal> _list(const QString& OrganizationId, const QString& Columns) const;
    // The proposal linked to the call that was saved last, its Columns read.
    std::optional<Proposal> _linked_to_call(qint64 GrantCallId, const QString& Columns) const;
    static ProposalVersion row_to_version(const SqliteStatement& Row, bool WithContent = true);
    QList<ProposalVersion> read_versions(qint64 ProposalId, bool WithContent) const;

    QString _db_path;
};

// First day of the calendar quarter that holds Day.
QDate quarter_start(const QDate& Day);

// How many characters of a long document's body html_word_count reads at a time.
inline constexpr qsizetype HTML_COUNT_SLICE_CHARACTERS = HTML_BODY_SLICE_CHARACTERS;

// The number of words a reader sees in rich-text HTML: the plain text of the document
// built from it, split at runs of Unicode white space. The proposal editor counts the
// same way. A long body is read in runs of whole blocks of about SliceCharacters, each
// a document of its own, with the same count.
int html_word_count(const QString& Html, qsizetype SliceCharacters = HTML_COUNT_SLICE_CHARACTERS);
// The documents html_word_count reads Html as, in order.
QStringList html_count_slices(const QString& Html, qsizetype SliceCharacters = HTML_COUNT_SLICE_CHARACTERS);

// The largest document a version holds, in UTF-8 bytes: 256 MB, five times the largest file
// the import takes in and four times the largest picture an export carries, far past what
// the editor can open. create_version refuses a larger document, so a stored snapshot that
// unpacks past it was not written by this program and is refused before it is held.
inline constexpr qsizetype MAX_SNAPSHOT_BYTES = 256LL * 1024 * 1024;

// Snapshot form of a version: the UTF-8 bytes in one zlib stream at the default level.
// Throws ProposalStoreError for a document of more than MAX_SNAPSHOT_BYTES.
QByteArray compress_snapshot(const QString& Html);
// The reverse; throws UnreadableRowError for data that is not one complete zlib stream,
// that unpacks to more than MAX_SNAPSHOT_BYTES (found while it is unpacked, before any of
// it is kept) or whose bytes are not valid UTF-8.
QString decompress_snapshot(const QByteArray& Compressed);
