#include "services/workspace_reset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "core/crash_logger.h"
#include "core/db_backup.h"
#include "repositories/fund_call_cache.h"
#include "utils/sqlite_db.h"
#include "utils/text_utils.h"

namespace {

// Lower case: compared with case-folded text.
const QString LEGACY_TITLE_SUFFIX = QStringLiteral(" grant call");
const QString LEGACY_DESCRIPTION_MARK = QStringLiteral("country match from tallowmere");
const QString FINDER_SOURCE_MARK = QStringLiteral("\n\nsource: ");
const QString DEFAULT_ORGANIZATION = QStringLiteral("default");

const QRegularExpression& finder_source_line() {
    static const QRegularExpression Pattern(QStringLiteral("\\n\\nsource: https?://\\S+\\s*$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

QString organization_or_default(const QString& OrganizationId) {
    return OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION : OrganizationId;
}

} // namespace

ResetBackupError::ResetBackupError(const QString& Path)
    : AppError(QStringLiteral("The backup of %1 failed, so nothing was deleted.").arg(Path)), DbPath(Path) {}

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
    for (const QString& Name : FundNames) {
        if (fold_case(trim_unicode(Name)) == Title) {
            return true;
        }
    }
    return false;
}

SqliteWorkspaceResetStores::SqliteWorkspaceResetStores(QString Path, QString Folder)
    : DbPath(std::move(Path)), CacheDir(std::move(Folder)) {}

QList<ResetDraftCall> SqliteWorkspaceResetStores::list_unedited_drafts(const QString& OrganizationId) {
    QList<ResetDraftCall> Drafts;
    if (!QFileInfo::exists(DbPath)) {
        return Drafts;
    }
    SqliteConnection Db(DbPath, SqliteConnection::OpenMode::ReadWrite);
    if (!Db.has_table(QStringLiteral("grant_calls"))) {
        return Drafts;
    }
    const bool HasDescription = Db.column_names(QStringLiteral("grant_calls")).contains(QStringLiteral("Description"));
    SqliteStatement Rows = Db.query(
        QStringLiteral("SELECT Id, Title, %1 AS Description FROM grant_calls "
                       "WHERE OrganizationId = ? AND Status = 'draft' AND CreatedAt = UpdatedAt ORDER BY Id ASC")
            .arg(HasDescription ? QStringLiteral("Description") : QStringLiteral("''")),
        {organization_or_default(OrganizationId)});
    while (Rows.step()) {
        ResetDraftCall Call;
        if (!Rows.is_null(QStringLiteral("Id"))) {
            Call.Id = Rows.integer(QStringLiteral("Id"));
        }
        Call.Title = Rows.text(QStringLiteral("Title"));
        Call.Description = Rows.text(QStringLiteral("Description"));
        Drafts.append(Call);
    }
    return Drafts;
}

int SqliteWorkspaceResetStores::count_proposals(const QString& OrganizationId) {
    if (!QFileInfo::exists(DbPath)) {
        return 0;
    }
    SqliteConnection Db(DbPath, SqliteConnection::OpenMode::ReadWrite);
    if (!Db.has_table(QStringLiteral("proposals"))) {
        return 0;
    }
    return Db.scalar(QStringLiteral("SELECT COUNT(*) FROM proposals WHERE OrganizationId = ?"),
                     {organization_or_default(OrganizationId)})
        .toInt();
}

int SqliteWorkspaceResetStores::count_saved_files() {
    return CacheDir.isEmpty() ? 0 : FundCallCache(CacheDir).count();
}

QList<qint64> SqliteWorkspaceResetStores::delete_proposals_for_organization(const QString& OrganizationId) {
    QList<qint64> Ids;
    if (!QFileInfo::exists(DbPath)) {
        return Ids;
    }
    SqliteConnection Db(DbPath, SqliteConnection::OpenMode::ReadWrite);
    if (!Db.has_table(QStringLiteral("proposals"))) {
        return Ids;
    }
    SqliteTransaction Transaction(Db);
    {
        SqliteStatement Rows = Db.query(QStringLiteral("SELECT Id FROM proposals WHERE OrganizationId = ? ORDER BY Id"),
                                        {organization_or_default(OrganizationId)});
        while (Rows.step()) {
            Ids.append(Rows.integer(QStringLiteral("Id")));
        }
    }
    const bool HasVersions = Db.has_table(QStringLiteral("proposal_versions"));
    for (const qint64 Id : Ids) {
        if (HasVersions) {
            Db.execute(QStringLiteral("DELETE FROM proposal_versions WHERE ProposalId = ?"), {Id});
        }
        Db.execute(QStringLiteral("DELETE FROM proposals WHERE Id = ?"), {Id});
    }
    Transaction.commit();
    return Ids;
}

void SqliteWorkspaceResetStores::delete_budget_for_proposal(qint64 ProposalId) {
    if (!QFileInfo::exists(DbPath)) {
        return;
    }
    SqliteConnection Db(DbPath, SqliteConnection::OpenMode::ReadWrite);
    if (!Db.has_table(QStringLiteral("proposal_budgets"))) {
        return;
    }
    SqliteTransaction Transaction(Db);
    const QVariant BudgetId =
        Db.scalar(QStringLiteral("SELECT Id FROM proposal_budgets WHERE ProposalId = ?"), {ProposalId});
    if (BudgetId.isValid() && !BudgetId.isNull()) {
        if (Db.has_table(QStringLiteral("proposal_budget_lines"))) {
            Db.execute(QStringLiteral("DELETE FROM proposal_budget_lines WHERE BudgetId = ?"), {BudgetId});
        }
        Db.execute(QStringLiteral("DELETE FROM proposal_budgets WHERE Id = ?"), {BudgetId});
    }
    Transaction.commit();
}

int SqliteWorkspaceResetStores::delete_draft_calls(const QList<qint64>& Ids) {
    if (Ids.isEmpty() || !QFileInfo::exists(DbPath)) {
        return 0;
    }
    SqliteConnection Db(DbPath, SqliteConnection::OpenMode::ReadWrite);
    if (!Db.has_table(QStringLiteral("grant_calls"))) {
        return 0;
    }
    SqliteTransaction Transaction(Db);
    int Deleted = 0;
    for (const qint64 Id : Ids) {
        Deleted += Db.execute(QStringLiteral("DELETE FROM grant_calls WHERE Id = ? AND Status = 'draft' "
                                             "AND CreatedAt = UpdatedAt"),
                              {Id});
    }
    Transaction.commit();
    return Deleted;
}

int SqliteWorkspaceResetStores::clear_saved_files() {
    return CacheDir.isEmpty() ? 0 : FundCallCache(CacheDir).clear();
}

WorkspaceReset::WorkspaceReset(std::shared_ptr<WorkspaceResetStores> Stores, BackupRoutine Backup)
    : _stores(std::move(Stores)), _backup(Backup ? std::move(Backup) : BackupRoutine(&create_backup)) {}

ResetPlan WorkspaceReset::plan(const QString& OrganizationId, const QStringList& FundNames) const {
    ResetPlan Plan;
    Plan.OrganizationId = organization_or_default(OrganizationId);
    for (const ResetDraftCall& Call : _stores->list_unedited_drafts(Plan.OrganizationId)) {
        if (Call.Id.has_value() && is_finder_draft(Call, FundNames)) {
            Plan.DraftCallIds.append(*Call.Id);
            Plan.DraftCallTitles.append(Call.Title);
        }
    }
    Plan.ProposalCount = _stores->count_proposals(Plan.OrganizationId);
    Plan.SavedFileCount = _stores->count_saved_files();
    return Plan;
}

ResetResult WorkspaceReset::run(const ResetPlan& Plan) const {
    const QString DbPath = _stores->db_path();
    ResetResult Result;
    if (QFileInfo::exists(DbPath)) {
        std::optional<QString> Copy;
        try {
            Copy = _backup(DbPath);
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("Backup before the workspace reset"), Error);
            Copy.reset();
        }
        if (!Copy.has_value()) {
            throw ResetBackupError(DbPath);
        }
        Result.BackupPath = Copy;
    }
    const QString OrganizationId = organization_or_default(Plan.OrganizationId);
    Result.DeletedProposalIds = _stores->delete_proposals_for_organization(OrganizationId);
    for (const qint64 ProposalId : Result.DeletedProposalIds) {
        _stores->delete_budget_for_proposal(ProposalId);
    }
    _stores->delete_draft_calls(Plan.DraftCallIds);
    Result.DeletedCallIds = Plan.DraftCallIds;
    Result.DeletedFileCount = _stores->clear_saved_files();
    return Result;
}
