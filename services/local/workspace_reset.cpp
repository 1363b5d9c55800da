/*
 * Clears one organisation's proposals, their budgets and the draft calls the finder made, together
 * with saved pages and import files that are no longer used. WorkspaceReset::plan only reads: it
 * picks the drafts and counts the rest. WorkspaceReset::run takes that plan, backs up the database
 * first and then deletes through the stores interface. The repository-backed stores answer
 * database requests with empty results when the database file is gone.
 */
#include "services/local/workspace_reset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "models/organization_id.h"
#include "platform/crash_logger.h"
#include "platform/db_backup.h"
#include "services/local/imported_files.h"
#include "storage/repositories/fund_call_cache.h"
#include "utils/text_utils.h"

namespace {

// Lower case: compared with case-folded text.
const QString LEGACY_TITLE_SUFFIX = QStringLiteral(" grant call");
const QString LEGACY_DESCRIPTION_MARK = QStringLiteral("country match from tallowmere");
const QString FINDER_SOURCE_MARK = QStringLiteral("\n\nsource: ");

// Matches only when the address ends the description, apart from trailing white space; a further
// word after it makes the match fail. The Unicode option lets white space include such characters
// as the no-break space.
const QRegularExpression& finder_source_line() {
    static const QRegularExpression Pattern(QStringLiteral("\\n\\nsource: https?://\\S+\\s*$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

// An empty id means the default organisation. Both the planning and the deleting side go through
// here, so they address the same one.
QString organization_or_default(const QString& OrganizationId) {
    return OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
}

}  // namespace

// The text is the database path alone; the screen words the failure itself.
ResetBackupError::ResetBackupError(const QString& Path) : AppError(Path), _db_path(Path) {}

// Any one of three signs is enough: the legacy title ending together with the legacy description
// mark, a source line that closes the description, or a source mark anywhere together with a title
// that equals a known fund name. A call with a blank title is never taken for a finder draft.
bool is_finder_draft(const ResetDraftCall& Call, const QStringList& FundNames) {
    const QString Title = fold_case(trim_unicode(Call.Title));
    if (Title.isEmpty()) {
        return false;
    }
    const QString Description = fold_case(Call.Description);
    if (Title.endsWith(LEGACY_TITLE_SUFFIX) && Description.contains(LEGACY_DESCRIPTION_MARK)) {
        return true;
    }
    if (finder_source_line().match(Description).hasMatch()) {
        return true;
    }
    if (!Description.contains(FINDER_SOURCE_MARK)) {
        return false;
    }
    // The source mark alone could stand in text somebody typed, so the whole title must also
    // match: " Sea Fund " equals "SEA FUND" after trimming and folding, but "Sea Fund 2" does not.
    for (const QString& Name : FundNames) {
        if (fold_case(trim_unicode(Name)) == Title) {
            return true;
        }
    }
    return false;
}

RepositoryWorkspaceResetStores::RepositoryWorkspaceResetStores(ProposalRepository ProposalStore,
                                                               GrantCallRepository CallStore,
                                                               BudgetRepository BudgetStore, FundCallCache PageCache)
    : _proposals(std::move(ProposalStore)),
      _calls(std::move(CallStore)),
      _budgets(std::move(BudgetStore)),
      _cache(std::move(PageCache)) {}

QString RepositoryWorkspaceResetStores::db_path() const {
    return _proposals.db_path();
}

// The database file may be gone (removed by hand after the stores were made): then there
// is nothing to list or delete, and opening a store's connection would only create an
// empty file.
bool RepositoryWorkspaceResetStores::has_database() const {
    return QFileInfo::exists(db_path());
}

QList<ResetDraftCall> RepositoryWorkspaceResetStores::list_unedited_drafts(const QString& OrganizationId) {
    QList<ResetDraftCall> Drafts;
    if (!has_database()) {
        return Drafts;
    }
    for (const GrantCall& Call : _calls.list_unedited_drafts(organization_or_default(OrganizationId))) {
        Drafts.append(ResetDraftCall{Call.Id, Call.Title, Call.Description});
    }
    return Drafts;
}

int RepositoryWorkspaceResetStores::count_proposals(const QString& OrganizationId) {
    if (!has_database()) {
        return 0;
    }
    return _proposals.count_for_organization(organization_or_default(OrganizationId));
}

int RepositoryWorkspaceResetStores::count_saved_files() {
    return _cache.count();
}

// The returned ids are the only link left to the budgets once the proposals are gone;
// WorkspaceReset::run uses them to delete those next.
QList<qint64> RepositoryWorkspaceResetStores::delete_proposals_for_organization(const QString& OrganizationId) {
    if (!has_database()) {
        return {};
    }
    return _proposals.delete_for_organization(organization_or_default(OrganizationId));
}

void RepositoryWorkspaceResetStores::delete_budget_for_proposal(qint64 ProposalId) {
    if (!has_database()) {
        return;
    }
    _budgets.delete_budget_for_proposal(ProposalId);
}

QList<qint64> RepositoryWorkspaceResetStores::delete_draft_calls(const QString& OrganizationId,
                                                                 const QList<qint64>& Ids) {
    if (!has_database()) {
        return {};
    }
    return _calls.delete_unedited_drafts(organization_or_default(OrganizationId), Ids);
}

int RepositoryWorkspaceResetStores::clear_saved_files() {
    return _cache.clear();
}

int RepositoryWorkspaceResetStores::clear_unused_imported_files() {
    // Without a database no proposal can name a file, so the empty lists make every import copy
    // count as unused.
    return has_database() ? remove_unused_imported_files(_proposals) : remove_unused_imported_files({}, {});
}

WorkspaceReset::WorkspaceReset(std::shared_ptr<WorkspaceResetStores> Stores, BackupRoutine Backup)
    : _stores(std::move(Stores)), _backup(Backup ? std::move(Backup) : BackupRoutine(&create_backup)) {}

ResetPlan WorkspaceReset::plan(const QString& OrganizationId, const QStringList& FundNames) const {
    ResetPlan Plan;
    Plan.OrganizationId = organization_or_default(OrganizationId);
    for (const ResetDraftCall& Call : _stores->list_unedited_drafts(Plan.OrganizationId)) {
        // A call without an id could not be named in the later delete, so it is left out. Ids and
        // titles are appended together: the same index means the same call.
        if (Call.Id.has_value() && is_finder_draft(Call, FundNames)) {
            Plan.DraftCallIds.append(*Call.Id);
            Plan.DraftCallTitles.append(Call.Title);
        }
    }
    // The counts are a snapshot. The run deletes whatever proposals the organisation has by then,
    // while for drafts it passes on only the ids listed here.
    Plan.ProposalCount = _stores->count_proposals(Plan.OrganizationId);
    Plan.SavedFileCount = _stores->count_saved_files();
    return Plan;
}

ResetResult WorkspaceReset::run(const ResetPlan& Plan) const {
    const QString DbPath = _stores->db_path();
    ResetResult Result;
    // With no database file there is nothing to copy, so the backup is skipped and the run still
    // goes on to the saved files and import files.
    if (QFileInfo::exists(DbPath)) {
        std::optional<QString> Copy;
        try {
            Copy = _backup(DbPath);
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("Backup before the workspace reset"), Error);
            Copy.reset();
        } catch (...) {
            // Whatever the routine threw, there is no verified copy: delete nothing.
            log_exception(QStringLiteral("Backup before the workspace reset"), QStringLiteral("unknown error"));
            Copy.reset();
        }
        // A routine that returns nothing is treated like one that threw. This check stands before
        // the first delete, so a failed backup leaves everything in place.
        if (!Copy.has_value()) {
            throw ResetBackupError(DbPath);
        }
        Result.BackupPath = Copy;
    }
    // Resolved again because a plan need not come from plan() and may carry an empty id.
    const QString OrganizationId = organization_or_default(Plan.OrganizationId);
    Result.DeletedProposalIds = _stores->delete_proposals_for_organization(OrganizationId);
    for (const qint64 ProposalId : Result.DeletedProposalIds) {
        _stores->delete_budget_for_proposal(ProposalId);
    }
    Result.DeletedCallIds = _stores->delete_draft_calls(OrganizationId, Plan.DraftCallIds);
    Result.DeletedFileCount = _stores->clear_saved_files();
    // Has to follow the deletion of the proposals: it keeps what the remaining proposals name, so
    // run earlier it would still find the deleted ones and keep their files.
    Result.DeletedImportFileCount = _stores->clear_unused_imported_files();
    return Result;
}
