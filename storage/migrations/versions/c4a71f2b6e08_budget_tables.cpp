/*
 * Creates the budget tables in two parent and child pairs: templates with their categories, and
 * proposal budgets with their lines. The pairs are not linked by key; a proposal budget keeps the
 * name of its source template as text, so deleting or renaming a template leaves the budget as it
 * was. ProposalId is unique, which limits a proposal to one budget.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// The same statements the budget store runs when it is constructed, so either may come first.
const char* const STATEMENTS[] = {
    "CREATE TABLE IF NOT EXISTS budget_templates ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OrganizationId TEXT NOT NULL,"
    " Name TEXT NOT NULL,"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL,"
    " LastUsedAt TEXT NOT NULL DEFAULT ''"
    ")",
    "CREATE TABLE IF NOT EXISTS budget_template_categories ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " TemplateId INTEGER NOT NULL,"
    " Name TEXT NOT NULL,"
    " DefaultPercent REAL NOT NULL DEFAULT 0,"
    " IsLocked INTEGER NOT NULL DEFAULT 0,"
    " SortOrder INTEGER NOT NULL DEFAULT 0,"
    " FOREIGN KEY (TemplateId) REFERENCES budget_templates(Id) ON DELETE CASCADE"
    ")",
    "CREATE TABLE IF NOT EXISTS proposal_budgets ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ProposalId INTEGER NOT NULL UNIQUE,"
    " TotalAmount REAL NOT NULL DEFAULT 0,"
    " CurrencyCode TEXT NOT NULL DEFAULT '',"
    " SourceTemplateName TEXT NOT NULL DEFAULT '',"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ")",
    "CREATE TABLE IF NOT EXISTS proposal_budget_lines ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " BudgetId INTEGER NOT NULL,"
    " Name TEXT NOT NULL,"
    " Amount REAL NOT NULL DEFAULT 0,"
    " Percent REAL NOT NULL DEFAULT 0,"
    " IsLocked INTEGER NOT NULL DEFAULT 0,"
    " ParentId INTEGER,"
    " SectionTab TEXT NOT NULL DEFAULT 'Budget',"
    " SortOrder INTEGER NOT NULL DEFAULT 0,"
    " FOREIGN KEY (BudgetId) REFERENCES proposal_budgets(Id) ON DELETE CASCADE"
    ")",
    "CREATE INDEX IF NOT EXISTS idx_budget_template_categories_template ON budget_template_categories(TemplateId)",
    "CREATE INDEX IF NOT EXISTS idx_proposal_budget_lines_budget ON proposal_budget_lines(BudgetId)",
};

// Tables come before the indexes that name them. The ON DELETE CASCADE clauses act only on a
// connection that has SQLite's foreign_keys setting on; otherwise deleting a budget leaves its
// lines behind. ParentId and ProposalId declare no foreign key, so the database does not check
// that they point to an existing row.
void upgrade(SqliteConnection& Connection) {
    for (const char* Statement : STATEMENTS) {
        Connection.exec(QString::fromLatin1(Statement));
    }
}

// The budget tables, their rows and indexes stay.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_c4a71f2b6e08() {
    return {QStringLiteral("c4a71f2b6e08"),
            QStringLiteral("7b3e1d0c9f42"),
            QStringLiteral("budget_tables"),
            QStringLiteral("budget templates & per-proposal budgets"),
            &upgrade,
            &downgrade};
}
