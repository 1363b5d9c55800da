#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "storage/repositories/budget_repository.h"
#include "storage/repositories/fund_call_cache.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"

#include "utils/app_error.h"

// "Start fresh" for one organisation: counts what would go (plan), then, after the user
// has confirmed, makes a verified backup of the database and deletes the organisation's
// proposals with their versions and budgets, the draft calls that the Funders screen
// added and nobody saved since, the fund call cache, and the copies and faces of imported
// files that no proposal left uses (run). Runs on the caller's
// thread; every store operation opens its own connection and commits by itself.

// The backup failed, so nothing was deleted. Its text is the database path.
class ResetBackupError : public AppError {
public:
    explicit ResetBackupError(const QString& DbPath);
    const QString& db_path() const { return _db_path; }

private:
    QString _db_path;
};

// What a reset would remove, counted before the user confirms.
struct ResetPlan {
    QString OrganizationId;
    int ProposalCount = 0;
    QList<qint64> DraftCallIds;   // ascending
    QStringList DraftCallTitles;  // as stored, same order
    int SavedFileCount = 0;
    bool IsEmpty() const { return ProposalCount == 0 && DraftCallIds.isEmpty() && SavedFileCount == 0; }
};

// What the reset removed, and where the backup is.
struct ResetResult {
    std::optional<QString> BackupPath;  // nothing when there was no database file
    QList<qint64> DeletedProposalIds;
    QList<qint64> DeletedCallIds;  // the draft calls actually deleted, ascending
    int DeletedFileCount = 0;
    int DeletedImportFileCount = 0;  // copies of imported files and saved faces
};

// The three fields of a grant call that recognising a finder draft needs.
struct ResetDraftCall {
    std::optional<qint64> Id;
    QString Title;
    QString Description;
};

// Whether an unedited draft came from the Funders screen: an older title/description
// wording, a description that ends with a "Source: http(s)://..." paragraph, or a title
// equal to a listed fund name (trimmed, case-folded) with a source paragraph anywhere.
bool is_finder_draft(const ResetDraftCall& Call, const QStringList& FundNames);

// The store operations a reset needs. Each call commits (or rolls back) by itself.
class WorkspaceResetStores {
public:
    virtual ~WorkspaceResetStores() = default;
    // The one database file that every store shares.
    virtual QString db_path() const = 0;
    // Draft calls of the organisation never saved since they were inserted, ascending id.
    virtual QList<ResetDraftCall> list_unedited_drafts(const QString& OrganizationId) = 0;
    // Every proposal row that delete_proposals_for_organization would delete.
    virtual int count_proposals(const QString& OrganizationId) = 0;
    // Files "*.json" directly in the fund call cache folder.
    virtual int count_saved_files() = 0;
    // Deletes every version and every proposal of the organisation; the deleted ids.
    virtual QList<qint64> delete_proposals_for_organization(const QString& OrganizationId) = 0;
    virtual void delete_budget_for_proposal(qint64 ProposalId) = 0;
    // Deletes those of Ids that are still unedited drafts of the organisation (a call the
    // user saved after the plan was made stays) and returns the ids deleted, ascending.
    virtual QList<qint64> delete_draft_calls(const QString& OrganizationId, const QList<qint64>& Ids) = 0;
    // Removes "*.json" and leftover "*.json.tmp" files; how many went.
    virtual int clear_saved_files() = 0;
    // Removes the private copies of imported files and the faces saved from imported PDFs
    // that no stored proposal (of any organisation) names any more; how many went.
    virtual int clear_unused_imported_files() = 0;
};

// The program's own stores: proposals with their versions, grant calls, budgets and the
// fund page cache, all on one database file. Store errors pass through.
class RepositoryWorkspaceResetStores : public WorkspaceResetStores {
public:
    RepositoryWorkspaceResetStores(ProposalRepository Proposals, GrantCallRepository Calls, BudgetRepository Budgets,
                                   FundCallCache Cache);
    QString db_path() const override;
    QList<ResetDraftCall> list_unedited_drafts(const QString& OrganizationId) override;
    int count_proposals(const QString& OrganizationId) override;
    int count_saved_files() override;
    QList<qint64> delete_proposals_for_organization(const QString& OrganizationId) override;
    void delete_budget_for_proposal(qint64 ProposalId) override;
    QList<qint64> delete_draft_calls(const QString& OrganizationId, const QList<qint64>& Ids) override;
    int clear_saved_files() override;
    int clear_unused_imported_files() override;

private:
    bool has_database() const;

    ProposalRepository _proposals;
    GrantCallRepository _calls;
    BudgetRepository _budgets;
    FundCallCache _cache;
};

// Takes the database path, returns the verified copy's path or nothing.
using BackupRoutine = std::function<std::optional<QString>(const QString&)>;

class WorkspaceReset {
public:
    // Backup defaults to create_backup.
    explicit WorkspaceReset(std::shared_ptr<WorkspaceResetStores> Stores, BackupRoutine Backup = {});

    // Writes nothing; store errors pass through. An empty id means the default organisation.
    ResetPlan plan(const QString& OrganizationId, const QStringList& FundNames) const;
    // ResetBackupError: no backup, nothing deleted. Any other error: the backup was saved
    // and the reset stopped part-way (each finished step stays done).
    ResetResult run(const ResetPlan& Plan) const;

private:
    std::shared_ptr<WorkspaceResetStores> _stores;
    BackupRoutine _backup;
};
