/*
 * Stores budget templates with their categories, and one budget per proposal with its lines, in
 * four SQLite tables. Reading goes in two steps on one connection: first the parent rows, then the
 * children of each through load_categories or load_lines. Saving runs in one transaction that
 * writes the parent, deletes its old children and inserts the current ones, so child row ids
 * change with every save. Budget lines can point to each other, so their links travel as local
 * numbers that save_budget translates into the new row ids. Methods share only the database path.
 */
#include "storage/repositories/budget_repository.h"

#include <QHash>

#include "storage/repositories/store_support.h"
#include "utils/sqlite_db.h"

namespace {

// ProposalId is UNIQUE, which limits a proposal to one budget; save_budget looks for an existing
// row for that reason. ParentId has no foreign key, so the database does not check links between
// lines and save_budget alone keeps them valid.
const QString SCHEMA = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS budget_templates ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OrganizationId TEXT NOT NULL,"
    " Name TEXT NOT NULL,"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL,"
    " LastUsedAt TEXT NOT NULL DEFAULT ''"
    ");"
    "CREATE TABLE IF NOT EXISTS budget_template_categories ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " TemplateId INTEGER NOT NULL,"
    " Name TEXT NOT NULL,"
    " DefaultPercent REAL NOT NULL DEFAULT 0,"
    " IsLocked INTEGER NOT NULL DEFAULT 0,"
    " SortOrder INTEGER NOT NULL DEFAULT 0,"
    " FOREIGN KEY (TemplateId) REFERENCES budget_templates(Id) ON DELETE CASCADE"
    ");"
    "CREATE TABLE IF NOT EXISTS proposal_budgets ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ProposalId INTEGER NOT NULL UNIQUE,"
    " TotalAmount REAL NOT NULL DEFAULT 0,"
    " CurrencyCode TEXT NOT NULL DEFAULT '',"
    " SourceTemplateName TEXT NOT NULL DEFAULT '',"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ");"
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
    ");"
    "CREATE INDEX IF NOT EXISTS idx_budget_template_categories_template ON budget_template_categories(TemplateId);"
    "CREATE INDEX IF NOT EXISTS idx_proposal_budget_lines_budget ON proposal_budget_lines(BudgetId);");

// An absent id becomes an invalid QVariant, which stands for SQL NULL. The clash query in
// save_template depends on this for new templates.
QVariant optional_id(const std::optional<qint64>& Id) {
    return Id ? QVariant(*Id) : QVariant();
}

std::optional<qint64> stored_optional_id(const SqliteStatement& Row, const QString& Column) {
    // The null test comes first so that a line without a parent yields no id at all rather than a
    // number.
    if (Row.is_null(Column)) {
        return std::nullopt;
    }
    return Row.integer(Column);
}

}  // namespace

DuplicateTemplateNameError::DuplicateTemplateNameError(const QString& Name)
    : AppError(QStringLiteral("A template named \"%1\" already exists.").arg(Name)) {}

// The tables and indexes are created in one transaction, so a failure halfway does not leave only
// some of them behind.
BudgetRepository::BudgetRepository(const QString& Path) : _db_path(resolve_store_db_path(Path)) {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.exec(SCHEMA);
    Transaction.commit();
}

// ---- Templates -------------------------------------------------------------------------

BudgetTemplate BudgetRepository::row_to_template(const SqliteStatement& Row) {
    // Categories stays empty here; the caller fills it with load_categories once its own statement
    // is finished.
    BudgetTemplate Template;
    Template.Id = Row.integer(QStringLiteral("Id"));
    Template.OrganizationId = Row.text(QStringLiteral("OrganizationId"));
    Template.Name = Row.text(QStringLiteral("Name"));
    Template.CreatedAt = Row.text(QStringLiteral("CreatedAt"));
    Template.UpdatedAt = Row.text(QStringLiteral("UpdatedAt"));
    Template.LastUsedAt = Row.text(QStringLiteral("LastUsedAt"));
    return Template;
}

// save_template numbers the categories 0, 1, 2 and so on, so sorting by SortOrder returns them in
// the order of the saved list.
QList<BudgetTemplateCategory> BudgetRepository::load_categories(SqliteConnection& Connection, qint64 TemplateId) {
    SqliteStatement Row = Connection.query(
        QStringLiteral("SELECT * FROM budget_template_categories WHERE TemplateId = ? ORDER BY SortOrder ASC"),
        {TemplateId});
    QList<BudgetTemplateCategory> Categories;
    while (Row.step()) {
        BudgetTemplateCategory Category;
        Category.Id = Row.integer(QStringLiteral("Id"));
        Category.TemplateId = Row.integer(QStringLiteral("TemplateId"));
        Category.Name = Row.text(QStringLiteral("Name"));
        Category.DefaultPercent = Row.real(QStringLiteral("DefaultPercent"));
        Category.IsLocked = Row.integer(QStringLiteral("IsLocked")) != 0;
        Category.SortOrder = static_cast<int>(Row.integer(QStringLiteral("SortOrder")));
        Categories.append(Category);
    }
    return Categories;
}

// Without an organisation the templates of all organisations are listed.
QList<BudgetTemplate> BudgetRepository::list_templates(const std::optional<QString>& OrganizationId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    // A template that was never used has an empty LastUsedAt, which sorts below any timestamp, so
    // in descending order it lands after the used ones. Ties, such as several unused templates, go
    // by name.
    const QString Order = QStringLiteral(" ORDER BY LastUsedAt DESC, Name COLLATE NOCASE ASC");
    QList<BudgetTemplate> Templates;
    {
        // The block ends the statement before load_categories starts further queries on the same
        // connection.
        SqliteStatement Row =
            OrganizationId
                ? Connection.query(QStringLiteral("SELECT * FROM budget_templates WHERE OrganizationId = ?") + Order,
                                   {*OrganizationId})
                : Connection.query(QStringLiteral("SELECT * FROM budget_templates") + Order);
        while (Row.step()) {
            Templates.append(row_to_template(Row));
        }
    }
    for (BudgetTemplate& Template : Templates) {
        Template.Categories = load_categories(Connection, *Template.Id);
    }
    return Templates;
}

std::optional<BudgetTemplate> BudgetRepository::get_template(qint64 Id) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    std::optional<BudgetTemplate> Template;
    {
        SqliteStatement Row = Connection.query(QStringLiteral("SELECT * FROM budget_templates WHERE Id = ?"), {Id});
        if (Row.step()) {
            Template = row_to_template(Row);
        }
    }
    if (Template) {
        Template->Categories = load_categories(Connection, *Template->Id);
    }
    return Template;
}

// NOCASE folds only A to Z: "Youth" finds "YOUTH", but "Équipe" does not find "équipe".
// save_template compares names the same way, so both agree on what counts as the same name.
std::optional<BudgetTemplate> BudgetRepository::find_template_by_name(const QString& Name,
                                                                      const QString& OrganizationId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    std::optional<BudgetTemplate> Template;
    {
        SqliteStatement Row = Connection.query(
            QStringLiteral("SELECT * FROM budget_templates WHERE OrganizationId = ? AND Name = ? COLLATE NOCASE"
                           " LIMIT 1"),
            {OrganizationId, Name});
        if (Row.step()) {
            Template = row_to_template(Row);
        }
    }
    if (Template) {
        Template->Categories = load_categories(Connection, *Template->Id);
    }
    return Template;
}

qint64 BudgetRepository::save_template(BudgetTemplate& Template) const {
    const QString Now = local_timestamp_now();
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);

    // IS NOT treats NULL as a value. For a new template the bound id is NULL and the condition
    // holds for every stored row, whereas <> NULL would hold for none and miss each clash. For
    // template 7 it leaves out row 7, so a template can be saved again under its own name. The
    // check shares the transaction with the write that follows.
    const QVariant Clash = Connection.scalar(
        QStringLiteral("SELECT Id FROM budget_templates WHERE OrganizationId = ? AND Name = ? COLLATE NOCASE"
                       " AND Id IS NOT ? LIMIT 1"),
        {Template.OrganizationId, Template.Name, optional_id(Template.Id)});
    if (Clash.isValid()) {
        throw DuplicateTemplateNameError(Template.Name);
    }

    qint64 TemplateId = 0;
    if (!Template.Id) {
        Connection.execute(
            QStringLiteral("INSERT INTO budget_templates (OrganizationId, Name, CreatedAt, UpdatedAt, LastUsedAt)"
                           " VALUES (?, ?, ?, ?, ?)"),
            {Template.OrganizationId, Template.Name, Template.CreatedAt.isEmpty() ? Now : Template.CreatedAt, Now,
             Template.LastUsedAt});
        TemplateId = Connection.last_insert_rowid();
    } else {
        TemplateId = *Template.Id;
        // CreatedAt and LastUsedAt are left out on purpose of the statement: editing a template
        // changes neither its age nor its place in the list by last use. The organisation is
        // written, so a save can move a template to another one.
        const int Changed = Connection.execute(
            QStringLiteral("UPDATE budget_templates SET OrganizationId = ?, Name = ?, UpdatedAt = ? WHERE Id = ?"),
            {Template.OrganizationId, Template.Name, Now, TemplateId});
        // The template was deleted since it was loaded. The exception leaves before the commit and
        // before its categories are written, so none are stored without a parent.
        if (Changed == 0) {
            throw BudgetRecordNotFoundError(
                QStringLiteral("The budget template \"%1\" no longer exists, so it was not saved.").arg(Template.Name));
        }
        // The categories are replaced as a whole instead of being compared one by one. A category
        // removed from the list thus disappears from the table, and the remaining ones get new row
        // ids.
        Connection.execute(QStringLiteral("DELETE FROM budget_template_categories WHERE TemplateId = ?"), {TemplateId});
    }
    // The position in the list decides the stored order, not Category.SortOrder. Moving the third
    // category to the front stores it with 0, whatever its field says.
    for (qsizetype Position = 0; Position < Template.Categories.size(); ++Position) {
        const BudgetTemplateCategory& Category = Template.Categories.at(Position);
        Connection.execute(
            QStringLiteral("INSERT INTO budget_template_categories (TemplateId, Name, DefaultPercent, IsLocked,"
                           " SortOrder) VALUES (?, ?, ?, ?, ?)"),
            {TemplateId, Category.Name, Category.DefaultPercent, Category.IsLocked ? 1 : 0,
             static_cast<qint64>(Position)});
    }
    Transaction.commit();
    // Set only after the commit, so a failed save does not leave a new template with an id that
    // has no row. The other fields, including the category ids, stay as the caller passed them.
    Template.Id = TemplateId;
    return TemplateId;
}

void BudgetRepository::delete_template(qint64 Id) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    // The categories are deleted explicitly, because SQLite applies ON DELETE CASCADE only on
    // connections where foreign keys are switched on. Going first, they also never point to a
    // missing template.
    Connection.execute(QStringLiteral("DELETE FROM budget_template_categories WHERE TemplateId = ?"), {Id});
    Connection.execute(QStringLiteral("DELETE FROM budget_templates WHERE Id = ?"), {Id});
    Transaction.commit();
}

std::optional<qint64> BudgetRepository::duplicate_template(qint64 Id, const QString& NewName) const {
    const std::optional<BudgetTemplate> Source = get_template(Id);
    if (!Source) {
        return std::nullopt;
    }
    // The copy has no Id, so save_template inserts it. Its empty CreatedAt becomes the current
    // time, and its empty LastUsedAt makes it count as never used.
    BudgetTemplate Copy;
    Copy.OrganizationId = Source->OrganizationId;
    Copy.Name = NewName;
    for (const BudgetTemplateCategory& SourceCategory : Source->Categories) {
        BudgetTemplateCategory Category;
        Category.Name = SourceCategory.Name;
        Category.DefaultPercent = SourceCategory.DefaultPercent;
        Category.IsLocked = SourceCategory.IsLocked;
        Category.SortOrder = SourceCategory.SortOrder;
        Copy.Categories.append(Category);
    }
    // A NewName already taken in the organisation, the source's own name included, makes this
    // throw DuplicateTemplateNameError.
    return save_template(Copy);
}

void BudgetRepository::mark_template_used(qint64 Id) const {
    const QString Now = local_timestamp_now();
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    // UpdatedAt stays, since using a template does not edit it. An id without a row changes
    // nothing.
    Connection.execute(QStringLiteral("UPDATE budget_templates SET LastUsedAt = ? WHERE Id = ?"), {Now, Id});
    Transaction.commit();
}

// ---- Proposal budgets ------------------------------------------------------------------

ProposalBudget BudgetRepository::row_to_budget(const SqliteStatement& Row) {
    // Lines stays empty here and is filled by load_lines.
    ProposalBudget Budget;
    Budget.Id = Row.integer(QStringLiteral("Id"));
    Budget.ProposalId = Row.integer(QStringLiteral("ProposalId"));
    Budget.TotalAmount = Row.real(QStringLiteral("TotalAmount"));
    Budget.CurrencyCode = Row.text(QStringLiteral("CurrencyCode"));
    Budget.SourceTemplateName = Row.text(QStringLiteral("SourceTemplateName"));
    Budget.CreatedAt = Row.text(QStringLiteral("CreatedAt"));
    Budget.UpdatedAt = Row.text(QStringLiteral("UpdatedAt"));
    return Budget;
}

// Gives each line both its stored parent id and the local numbers that save_budget works with, so
// a loaded budget can be edited and passed back as it is.
QList<ProposalBudgetLine> BudgetRepository::load_lines(SqliteConnection& Connection, qint64 BudgetId) {
    SqliteStatement Row = Connection.query(
        QStringLiteral("SELECT * FROM proposal_budget_lines WHERE BudgetId = ? ORDER BY SortOrder ASC"), {BudgetId});
    QList<ProposalBudgetLine> Lines;
    while (Row.step()) {
        ProposalBudgetLine Line;
        Line.Id = Row.integer(QStringLiteral("Id"));
        Line.BudgetId = Row.integer(QStringLiteral("BudgetId"));
        Line.Name = Row.text(QStringLiteral("Name"));
        Line.Amount = Row.real(QStringLiteral("Amount"));
        Line.Percent = Row.real(QStringLiteral("Percent"));
        Line.IsLocked = Row.integer(QStringLiteral("IsLocked")) != 0;
        Line.ParentId = stored_optional_id(Row, QStringLiteral("ParentId"));
        const QString SectionTab = Row.text(QStringLiteral("SectionTab"));
        // An empty tab name falls back to the default, as it does when save_budget writes a line.
        Line.SectionTab = SectionTab.isEmpty() ? DEFAULT_SECTION_TAB : SectionTab;
        Line.SortOrder = static_cast<int>(Row.integer(QStringLiteral("SortOrder")));
        // The row ids serve as the editor's link numbers until the next save.
        Line.LocalId = *Line.Id;
        // 0 means no parent. AUTOINCREMENT ids start at 1, so no stored line takes that number.
        // Row 12 under row 10 gets LocalId 12 and ParentLocalId 10.
        Line.ParentLocalId = Line.ParentId.value_or(0);
        Lines.append(Line);
    }
    return Lines;
}

std::optional<ProposalBudget> BudgetRepository::get_budget_for_proposal(qint64 ProposalId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    std::optional<ProposalBudget> Budget;
    {
        SqliteStatement Row =
            Connection.query(QStringLiteral("SELECT * FROM proposal_budgets WHERE ProposalId = ?"), {ProposalId});
        // One step is enough, since ProposalId is unique in the table.
        if (Row.step()) {
            Budget = row_to_budget(Row);
        }
    }
    if (Budget) {
        Budget->Lines = load_lines(Connection, *Budget->Id);
    }
    return Budget;
}

qint64 BudgetRepository::save_budget(ProposalBudget& Budget) const {
    const QString Now = local_timestamp_now();
    // Work on a copy so that a failed save leaves the caller's record as it was.
    ProposalBudget Saved = Budget;
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);

    // A budget built afresh for a proposal that already has one takes over that row's id and
    // becomes an update. A second insert would break the UNIQUE rule on ProposalId.
    if (!Saved.Id) {
        const QVariant Existing = Connection.scalar(
            QStringLiteral("SELECT Id FROM proposal_budgets WHERE ProposalId = ?"), {optional_id(Saved.ProposalId)});
        if (Existing.isValid()) {
            Saved.Id = Existing.toLongLong();
        }
    }
    if (!Saved.Id) {
        Connection.execute(
            QStringLiteral("INSERT INTO proposal_budgets (ProposalId, TotalAmount, CurrencyCode, SourceTemplateName,"
                           " CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?, ?, ?)"),
            {optional_id(Saved.ProposalId), Saved.TotalAmount, Saved.CurrencyCode, Saved.SourceTemplateName,
             Saved.CreatedAt.isEmpty() ? Now : Saved.CreatedAt, Now});
        Saved.Id = Connection.last_insert_rowid();
    } else {
        // ProposalId and CreatedAt are not written, so an update cannot hand the budget to another
        // proposal.
        const int Changed = Connection.execute(
            QStringLiteral("UPDATE proposal_budgets SET TotalAmount = ?, CurrencyCode = ?, SourceTemplateName = ?,"
                           " UpdatedAt = ? WHERE Id = ?"),
            {Saved.TotalAmount, Saved.CurrencyCode, Saved.SourceTemplateName, Now, *Saved.Id});
        // Happens when the record carries an id whose row has been deleted. Nothing is committed,
        // and Budget still holds what the caller passed.
        if (Changed == 0) {
            throw BudgetRecordNotFoundError(
                QStringLiteral("This proposal's budget no longer exists, so it was not saved."));
        }
        // The old lines go before the new ones are inserted. From here on the row ids a loaded
        // line carries are out of date, which is why the links are rebuilt from the local numbers.
        Connection.execute(QStringLiteral("DELETE FROM proposal_budget_lines WHERE BudgetId = ?"), {*Saved.Id});
    }
    const qint64 BudgetId = *Saved.Id;

    // First pass: every line gets its row; links between lines wait until all ids exist,
    // so a child may come before its parent and both may be new.
    QHash<qint64, qint64> NewIdByLocalId;
    for (qsizetype Position = 0; Position < Saved.Lines.size(); ++Position) {
        ProposalBudgetLine& Line = Saved.Lines[Position];
        // ParentId is written as NULL for now, and SortOrder comes from the position in the list
        // rather than from the line's own field.
        Connection.execute(
            QStringLiteral("INSERT INTO proposal_budget_lines (BudgetId, Name, Amount, Percent, IsLocked, ParentId,"
                           " SectionTab, SortOrder) VALUES (?, ?, ?, ?, ?, NULL, ?, ?)"),
            {BudgetId, Line.Name, Line.Amount, Line.Percent, Line.IsLocked ? 1 : 0,
             Line.SectionTab.isEmpty() ? DEFAULT_SECTION_TAB : Line.SectionTab, static_cast<qint64>(Position)});
        Line.Id = Connection.last_insert_rowid();
        Line.BudgetId = BudgetId;
        Line.SortOrder = static_cast<int>(Position);
        // A line numbered 0 is stored but not entered in the table, so no other line can name it
        // as parent. If two lines share a number, the later one replaces the earlier as the
        // target.
        if (Line.LocalId != 0) {
            NewIdByLocalId.insert(Line.LocalId, *Line.Id);
        }
    }
    // Second pass: a link to a number no line carries leaves a top-level line.
    for (ProposalBudgetLine& Line : Saved.Lines) {
        Line.ParentId.reset();
        if (Line.ParentLocalId != 0 && NewIdByLocalId.contains(Line.ParentLocalId)) {
            Line.ParentId = NewIdByLocalId.value(Line.ParentLocalId);
            Connection.execute(QStringLiteral("UPDATE proposal_budget_lines SET ParentId = ? WHERE Id = ?"),
                               {*Line.ParentId, *Line.Id});
        }
    }
    Transaction.commit();
    // The caller now sees the new row ids, parents and positions. LocalId and ParentLocalId keep
    // their old numbers and still match each other, so the same record can be edited and saved
    // again.
    Budget = std::move(Saved);
    return BudgetId;
}

void BudgetRepository::delete_budget_for_proposal(qint64 ProposalId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    // The lines are keyed by the budget's id, not the proposal's, so that id is looked up first. A
    // proposal without a budget leaves the tables unchanged and is no error.
    const QVariant BudgetId =
        Connection.scalar(QStringLiteral("SELECT Id FROM proposal_budgets WHERE ProposalId = ?"), {ProposalId});
    if (BudgetId.isValid()) {
        // The lines go before their budget, so the result does not depend on the cascade being
        // active.
        Connection.execute(QStringLiteral("DELETE FROM proposal_budget_lines WHERE BudgetId = ?"), {BudgetId});
        Connection.execute(QStringLiteral("DELETE FROM proposal_budgets WHERE Id = ?"), {BudgetId});
    }
    Transaction.commit();
}
