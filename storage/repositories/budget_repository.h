#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/budget.h"
#include "utils/app_error.h"

class SqliteConnection;
class SqliteStatement;

// Raised by save_template when another template of the same organisation already has the
// name, ignoring the case of A to Z. Nothing has been written by then.
class DuplicateTemplateNameError : public AppError {
public:
    explicit DuplicateTemplateNameError(const QString& Name);
};

// Raised when a template or budget is saved under an Id that names no stored row (it was
// deleted since it was read). Nothing has been written by then.
class BudgetRecordNotFoundError : public AppError {
public:
    using AppError::AppError;
};

// The one place that reads and writes the budget tables: budget templates with their
// categories, and each proposal's one budget with its lines. Holds only the database path;
// every operation opens its own connection with foreign keys on and commits or rolls back
// as a whole, so one object may be used from any thread. Database errors (SqliteError)
// reach the caller.
class BudgetRepository {
public:
    // An empty path means the configured db_path. Creates the folder and the four tables
    // with their indexes when they are missing; existing tables are left as they are.
    explicit BudgetRepository(const QString& DbPath = QString());

    const QString& db_path() const { return _db_path; }

    // ---- Templates ----
    // Most recently used first, then by name ignoring the case of A to Z; never-used ones
    // last. Absent OrganizationId lists every organisation; any text (empty too) filters.
    QList<BudgetTemplate> list_templates(const std::optional<QString>& OrganizationId = std::nullopt) const;
    std::optional<BudgetTemplate> get_template(qint64 Id) const;
    // Exact OrganizationId, name ignoring the case of A to Z.
    std::optional<BudgetTemplate> find_template_by_name(const QString& Name, const QString& OrganizationId) const;
    // Inserts (setting Template.Id) or updates the template and rewrites its categories in
    // list order with SortOrder 0, 1, 2, ...; the record is otherwise unchanged. Throws
    // DuplicateTemplateNameError or BudgetRecordNotFoundError, writing nothing.
    qint64 save_template(BudgetTemplate& Template) const;
    // No error when no template has that Id; budgets built from it keep their lines.
    void delete_template(qint64 Id) const;
    // A copy named NewName with fresh stamps and the same categories; nothing when the
    // source is gone. Throws DuplicateTemplateNameError when NewName is taken.
    std::optional<qint64> duplicate_template(qint64 Id, const QString& NewName) const;
    // Stamps LastUsedAt, which moves the template to the top of list_templates.
    void mark_template_used(qint64 Id) const;

    // ---- Proposal budgets ----
    // The budget with its lines in SortOrder; each line's LocalId is its row Id and its
    // ParentLocalId its ParentId (0 for none).
    std::optional<ProposalBudget> get_budget_for_proposal(qint64 ProposalId) const;
    // Writes the proposal's one budget (a record without Id overwrites the proposal's
    // existing budget) and replaces all its lines, turning LocalId/ParentLocalId links into
    // stored ParentIds. On success Budget holds the budget's Id and each line its new Id,
    // BudgetId, SortOrder and ParentId; on failure Budget is left as it was. Throws
    // BudgetRecordNotFoundError when Budget.Id names no stored budget.
    qint64 save_budget(ProposalBudget& Budget) const;
    // No error when the proposal has no budget.
    void delete_budget_for_proposal(qint64 ProposalId) const;

private:
    static BudgetTemplate row_to_template(const SqliteStatement& Row);
    static QList<BudgetTemplateCategory> load_categories(SqliteConnection& Connection, qint64 TemplateId);
    static ProposalBudget row_to_budget(const SqliteStatement& Row);
    static QList<ProposalBudgetLine> load_lines(SqliteConnection& Connection, qint64 BudgetId);

    QString _db_path;
};
