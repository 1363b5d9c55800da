/*
 * Checks how budget templates and proposal budgets survive a round trip through SQLite, each test
 * running on a database upgraded by the chain and on a file that does not exist yet. Small
 * builders make records in memory, a repository saves them, and the tests compare both what is
 * read back and what the save did to the caller's record. Failure tests take a dump of the
 * database before the attempt and compare it afterwards, to show that nothing was written. Rows
 * are changed with plain SQL where a stamp must be old or an insert must fail.
 */
#include <gtest/gtest.h>

#include "storage/repositories/budget_repository.h"
#include "tests/storage/repositories/store_test_support.h"

namespace {

// SortOrder is offered so that a test can give a number that disagrees with the entry's place in
// the list.
BudgetTemplateCategory category(const QString& Name, double Percent, bool IsLocked = false, int SortOrder = 0) {
    BudgetTemplateCategory Category;
    Category.Name = Name;
    Category.DefaultPercent = Percent;
    Category.IsLocked = IsLocked;
    Category.SortOrder = SortOrder;
    return Category;
}

// Leaves the id and the stamps unset, so the first save inserts a row. Passing a null
// OrganizationId makes a template that belongs to no organisation.
BudgetTemplate named_template(const QString& Name, const QString& OrganizationId = QStringLiteral("org")) {
    BudgetTemplate Template;
    Template.OrganizationId = OrganizationId;
    Template.Name = Name;
    return Template;
}

ProposalBudgetLine line(const QString& Name, double Amount, qint64 LocalId, qint64 ParentLocalId = 0,
                        const QString& SectionTab = DEFAULT_SECTION_TAB) {
    ProposalBudgetLine Line;
    Line.Name = Name;
    Line.Amount = Amount;
    Line.Percent = Amount / 10.0;
    Line.LocalId = LocalId;
    Line.ParentLocalId = ParentLocalId;
    Line.SectionTab = SectionTab;
    return Line;
}

// Keeps the order of the list, so the comparisons below check the sorting too.
QStringList template_names(const QList<BudgetTemplate>& Templates) {
    QStringList Names;
    for (const BudgetTemplate& Template : Templates) {
        Names << Template.Name;
    }
    return Names;
}

}  // namespace

class BudgetStore : public StoreTest {
protected:
    int count(const char* Table) const {
        // A table name cannot be bound as a parameter in SQLite, so it is put into the text; pass
        // literal names only.
        return sql_value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(Table))).toInt();
    }
};

TEST_P(BudgetStore, CreatesItsFourTablesAndTwoIndexesOnce) {
    const BudgetRepository Store(_db_path);
    for (const char* Table :
         {"budget_templates", "budget_template_categories", "proposal_budgets", "proposal_budget_lines"}) {
        expect_head_columns(Table);
    }
    {
        // Read through a connection of its own, which the scope closes before the store writes
        // again.
        SqliteConnection Connection(_db_path, SqliteConnection::OpenMode::ReadOnly);
        const QMap<QString, QString> Indexes = named_indexes(Connection);
        EXPECT_EQ(Indexes.value(QStringLiteral("idx_budget_template_categories_template")),
                  QStringLiteral("budget_template_categories(TemplateId)"));
        EXPECT_EQ(Indexes.value(QStringLiteral("idx_proposal_budget_lines_budget")),
                  QStringLiteral("proposal_budget_lines(BudgetId)"));
    }
    // The saved row makes the second construction a real test: tables dropped and created again
    // would lose it, and the dumps would differ.
    BudgetTemplate Template = named_template(QStringLiteral("Kept"));
    Store.save_template(Template);
    const QStringList Before = database_dump(_db_path);
    const BudgetRepository Again(_db_path);
    EXPECT_EQ(database_dump(_db_path), Before);
    // The comparison with the whole newest schema is made for the chain's database alone. A file
    // begun here holds what this one store creates, which the checks above cover.
    if (starts_at_head()) {
        expect_head_schema(_db_path);
    }
}

TEST_P(BudgetStore, TemplateRoundTripsWithCategoriesInListOrder) {
    const BudgetRepository Store(_db_path);
    BudgetTemplate Template = named_template(QStringLiteral("Standard \u20b9"));
    Template.CreatedAt = QStringLiteral("2025-01-02T03:04:05");
    // The SortOrder values 7, 0 and -3 contradict the list on purpose. Position in the list
    // decides, so they must be read back as 0, 1 and 2.
    Template.Categories = {category(QStringLiteral("Staff"), 45.5, true, 7), category(QStringLiteral("Travel"), 0.1),
                           category(QStringLiteral("Overheads \u00e9"), 12.0, false, -3)};
    const qint64 Id = Store.save_template(Template);
    EXPECT_EQ(Template.Id, Id);
    EXPECT_EQ(Template.Categories.at(0).SortOrder, 7);  // the record's entries are not touched
    EXPECT_FALSE(Template.Categories.at(0).Id.has_value());

    const std::optional<BudgetTemplate> Read = Store.get_template(Id);
    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(Read->OrganizationId, QStringLiteral("org"));
    EXPECT_EQ(Read->Name, Template.Name);
    EXPECT_EQ(Read->CreatedAt, QStringLiteral("2025-01-02T03:04:05"));
    EXPECT_TRUE(LOCAL_STAMP.match(Read->UpdatedAt).hasMatch()) << Read->UpdatedAt.toStdString();
    EXPECT_TRUE(Read->LastUsedAt.isEmpty());
    ASSERT_EQ(Read->Categories.size(), 3);
    for (int Position = 0; Position < 3; ++Position) {
        // The expected entry is the one given, with the three fields the store assigns: the row
        // id, the template's id and the position. Its Id is copied from the entry read, so the
        // comparison says nothing about it and its presence is checked separately.
        BudgetTemplateCategory Expected = Template.Categories.at(Position);
        Expected.Id = Read->Categories.at(Position).Id;
        Expected.TemplateId = Id;
        Expected.SortOrder = Position;
        EXPECT_EQ(Read->Categories.at(Position), Expected) << Position;
        EXPECT_TRUE(Expected.Id.has_value());
    }
    // The lookup ignores the case of the template's name but not that of the organisation, so
    // \"Org\" finds nothing.
    EXPECT_EQ(Store.find_template_by_name(QStringLiteral("STANDARD \u20b9"), QStringLiteral("org")), Read);
    EXPECT_FALSE(Store.find_template_by_name(Template.Name, QStringLiteral("Org")).has_value());

    // Saving again rewrites the categories with new ids and keeps the creation time.
    Template.Name = QStringLiteral("Renamed");
    Template.Categories = {category(QStringLiteral("Only"), 100.0)};
    EXPECT_EQ(Store.save_template(Template), Id);
    const BudgetTemplate Updated = *Store.get_template(Id);
    EXPECT_EQ(Updated.Name, QStringLiteral("Renamed"));
    EXPECT_EQ(Updated.CreatedAt, QStringLiteral("2025-01-02T03:04:05"));
    ASSERT_EQ(Updated.Categories.size(), 1);
    // The old category rows are gone by now, yet the new id lies above the last of them: ids of
    // deleted rows are not handed out again.
    EXPECT_GT(*Updated.Categories.at(0).Id, *Read->Categories.at(2).Id);

    // An empty list means no categories, not \"leave them as they are\", so the stored ones are
    // removed.
    Template.Categories.clear();
    Store.save_template(Template);
    EXPECT_TRUE(Store.get_template(Id)->Categories.isEmpty());
    EXPECT_EQ(count("budget_template_categories"), 0);
}

// Each case stores Existing and then tries New. A clash needs the same organisation and names
// equal once A to Z are folded. A trailing space makes a different name, and so does an accented
// letter in the other case.
TEST_P(BudgetStore, TemplateNamesAreUniquePerOrganisationIgnoringTheCaseOfAToZ) {
    const struct {
        const char* Existing;
        const char* New;
        const char* Organization;
        bool IsClash;
    } Cases[] = {
        {"Staff Costs", "staff COSTS", "org", true},    {"Staff Costs", "Staff Costs", "org", true},
        {"Staff Costs", "Staff Costs", "other", false}, {"Staff Costs", "Staff Costs ", "org", false},
        {"Caf\u00e9", "CAF\u00c9", "org", false},  // accented letters are compared as they are
        {"Caf\u00e9", "caf\u00e9", "org", true},
    };
    const BudgetRepository Store(_db_path);
    int CaseNumber = 0;
    for (const auto& Case : Cases) {
        // Each case in an organisation of its own.
        const QString Suffix = QStringLiteral("-%1").arg(++CaseNumber);
        // The suffix goes on both organisations, so \"org\" and \"other\" become org-3 and other-3
        // in the third case. Without it, the repeated \"Staff Costs\" of later cases would clash
        // with rows left by earlier ones.
        const QString Organization = QStringLiteral("org") + Suffix;
        BudgetTemplate Existing = named_template(QString::fromUtf8(Case.Existing), Organization);
        Existing.Categories = {category(QStringLiteral("Staff"), 60.0)};
        Store.save_template(Existing);
        BudgetTemplate Fresh =
            named_template(QString::fromUtf8(Case.New), QString::fromUtf8(Case.Organization) + Suffix);
        if (Case.IsClash) {
            // Caught by hand because the message is checked as well: it quotes the name as newly
            // typed, not the spelling already stored. After the refusal the record has no id and
            // the organisation still has its one template.
            try {
                Store.save_template(Fresh);
                ADD_FAILURE() << Case.New << " was accepted";
            } catch (const DuplicateTemplateNameError& Error) {
                EXPECT_EQ(Error.message(),
                          QStringLiteral("A template named \"%1\" already exists.").arg(QString::fromUtf8(Case.New)));
            }
            EXPECT_FALSE(Fresh.Id.has_value());
            EXPECT_EQ(Store.list_templates(Organization).size(), 1) << Case.New;
            // Duplicating into the taken name is refused the same way.
            EXPECT_THROW(Store.duplicate_template(*Existing.Id, Fresh.Name), DuplicateTemplateNameError);
            EXPECT_EQ(Store.list_templates(Organization).size(), 1) << Case.New;
        } else {
            EXPECT_NO_THROW(Store.save_template(Fresh)) << Case.New;
            EXPECT_TRUE(Fresh.Id.has_value()) << Case.New;
        }
    }

    // A template may take another case of its own name.
    BudgetTemplate Own = named_template(QStringLiteral("standard"));
    Store.save_template(Own);
    Own.Name = QStringLiteral("Standard");
    EXPECT_NO_THROW(Store.save_template(Own));
    EXPECT_EQ(Store.get_template(*Own.Id)->Name, QStringLiteral("Standard"));
}

TEST_P(BudgetStore, TemplatesListMostRecentlyUsedFirstThenByName) {
    const BudgetRepository Store(_db_path);
    // The mixed capitals show that names sort without regard to case: in plain byte order Delta
    // would come before beta.
    for (const char* Name : {"beta", "Alpha", "gamma", "Delta"}) {
        BudgetTemplate Template = named_template(QString::fromLatin1(Name));
        Store.save_template(Template);
    }
    BudgetTemplate Elsewhere = named_template(QStringLiteral("Other org"), QStringLiteral("other"));
    Store.save_template(Elsewhere);
    BudgetTemplate Unowned = named_template(QStringLiteral("Unowned"), QString());
    Store.save_template(Unowned);

    EXPECT_EQ(template_names(Store.list_templates(QStringLiteral("org"))),
              (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    const std::optional<BudgetTemplate> Gamma = Store.find_template_by_name(QStringLiteral("GAMMA"), "org");
    const std::optional<BudgetTemplate> Delta = Store.find_template_by_name(QStringLiteral("delta"), "org");
    // Set directly because mark_template_used stamps the current time. With Delta at 2020 and
    // gamma used now, the order by last use is certain even within one second; the two templates
    // without a use follow by name.
    run_sql(QStringLiteral("UPDATE budget_templates SET LastUsedAt = '2020-01-01T00:00:00' WHERE Id = ?"),
            {*Delta->Id});
    // An old save time, so that a use stamping it with the current time would show.
    run_sql(QStringLiteral("UPDATE budget_templates SET UpdatedAt = '2019-05-06T07:08:09' WHERE Id = ?"), {*Gamma->Id});
    Store.mark_template_used(*Gamma->Id);
    // A use is not an edit.
    EXPECT_EQ(Store.get_template(*Gamma->Id)->UpdatedAt, QStringLiteral("2019-05-06T07:08:09"));
    EXPECT_TRUE(LOCAL_STAMP.match(Store.get_template(*Gamma->Id)->LastUsedAt).hasMatch());
    // Marking an unknown id is quietly accepted.
    Store.mark_template_used(999);

    EXPECT_EQ(template_names(Store.list_templates(QStringLiteral("org"))),
              (QStringList{"gamma", "Delta", "Alpha", "beta"}));
    // A null organisation asks for the templates that have none, while leaving the argument out
    // returns all six: four of org, one of other and the unowned one.
    EXPECT_EQ(template_names(Store.list_templates(QString())), QStringList{"Unowned"});
    EXPECT_EQ(Store.list_templates().size(), 6);
}

TEST_P(BudgetStore, DuplicateCopiesCategoriesWithFreshStamps) {
    const BudgetRepository Store(_db_path);
    BudgetTemplate Source = named_template(QStringLiteral("Source"));
    // Old dates, so that stamps carried over from the source could not be mistaken for fresh ones.
    Source.CreatedAt = QStringLiteral("2020-01-01T00:00:00");
    Source.LastUsedAt = QStringLiteral("2020-02-01T00:00:00");
    Source.Categories = {category(QStringLiteral("B"), 30.0, true), category(QStringLiteral("A"), 70.0)};
    Store.save_template(Source);

    const std::optional<qint64> CopyId = Store.duplicate_template(*Source.Id, QStringLiteral("Copy"));
    ASSERT_TRUE(CopyId.has_value());
    const BudgetTemplate Copy = *Store.get_template(*CopyId);
    EXPECT_EQ(Copy.OrganizationId, QStringLiteral("org"));
    EXPECT_EQ(Copy.CreatedAt, Copy.UpdatedAt);
    EXPECT_NE(Copy.CreatedAt, Source.CreatedAt);
    EXPECT_TRUE(Copy.LastUsedAt.isEmpty());
    ASSERT_EQ(Copy.Categories.size(), 2);
    EXPECT_EQ(Copy.Categories.at(0).Name, QStringLiteral("B"));
    EXPECT_TRUE(Copy.Categories.at(0).IsLocked);
    EXPECT_EQ(Copy.Categories.at(1).DefaultPercent, 70.0);
    // Both source entries were built with SortOrder 0; the 1 comes from the place in the list, and
    // the copy keeps it.
    EXPECT_EQ(Copy.Categories.at(1).SortOrder, 1);

    const QStringList Before = database_dump(_db_path);
    // An unknown source gives an empty optional and an unknown id to delete is ignored. The dumps
    // show that neither call changed the file.
    EXPECT_FALSE(Store.duplicate_template(999, QStringLiteral("Ghost")).has_value());
    Store.delete_template(999);
    EXPECT_EQ(database_dump(_db_path), Before);
}

// A record that carries an id is an update, so a deleted row raises an error instead of being
// inserted again. The user of a stale record learns that the template is gone.
TEST_P(BudgetStore, SavingATemplateWhoseRowIsGoneRaisesAndWritesNothing) {
    const BudgetRepository Store(_db_path);
    BudgetTemplate Template = named_template(QStringLiteral("Gone"));
    Template.Categories = {category(QStringLiteral("Staff"), 50.0)};
    Store.save_template(Template);
    Store.delete_template(*Template.Id);
    EXPECT_EQ(count("budget_template_categories"), 0);
    const QStringList Before = database_dump(_db_path);

    EXPECT_THROW(Store.save_template(Template), BudgetRecordNotFoundError);
    // Repeated without categories, because then no category insert can fail for want of its
    // template: the store has to notice the absent template row itself.
    Template.Categories.clear();
    EXPECT_THROW(Store.save_template(Template), BudgetRecordNotFoundError);
    EXPECT_EQ(database_dump(_db_path), Before);
}

TEST_P(BudgetStore, BudgetLinesKeepTheirParentsAcrossSaveAndLoad) {
    const BudgetRepository Store(_db_path);
    ProposalBudget Budget;
    Budget.ProposalId = 12;
    Budget.TotalAmount = 1000.1;
    Budget.CurrencyCode = QStringLiteral("INR");
    Budget.SourceTemplateName = QStringLiteral("Standard");
    Budget.Lines = {
        line(QStringLiteral("Driver"), 100.1, 11, 10),  // a child listed before its new parent
        line(QStringLiteral("Personnel"), 300.3, 10),
        line(QStringLiteral("Nurse"), 200.2, 12, 10),
        line(QStringLiteral("Orphan"), 0.1 + 0.2, 13, 99),  // links to nothing: top level
        line(QStringLiteral("Unlinked"), 50.0, 0),          // LocalId 0 is no one's parent
        line(QStringLiteral("Claims 0"), 1.0, 14, 0, QString()),
        line(QStringLiteral("Equipment"), 349.5, 15, 0, QStringLiteral("Year 2")),
    };
    // Locks the line at position 4, Unlinked, so that the flag is seen to survive with both
    // values.
    Budget.Lines[4].IsLocked = true;
    // Taken before the save, which writes ids, positions and parent links into the caller's lines.
    // Templates differ here: their category entries are left untouched.
    const ProposalBudget Original = Budget;

    const qint64 BudgetId = Store.save_budget(Budget);
    EXPECT_EQ(Budget.Id, BudgetId);
    for (int Position = 0; Position < Budget.Lines.size(); ++Position) {
        const ProposalBudgetLine& Saved = Budget.Lines.at(Position);
        EXPECT_TRUE(Saved.Id.has_value());
        EXPECT_EQ(Saved.BudgetId, BudgetId);
        EXPECT_EQ(Saved.SortOrder, Position);
        EXPECT_EQ(Saved.LocalId, Original.Lines.at(Position).LocalId);  // link numbers stay in memory
    }
    // Driver stands at position 0 and names LocalId 10, which belongs to Personnel at position 1.
    // Its ParentId must be Personnel's row id, so links cannot be settled by looking at earlier
    // lines alone. Orphan names 99, which no line has, and gets no parent instead of an error.
    EXPECT_EQ(Budget.Lines.at(0).ParentId, Budget.Lines.at(1).Id);
    EXPECT_EQ(Budget.Lines.at(2).ParentId, Budget.Lines.at(1).Id);
    EXPECT_FALSE(Budget.Lines.at(3).ParentId.has_value());
    EXPECT_TRUE(Budget.Lines.at(5).SectionTab.isEmpty());

    const std::optional<ProposalBudget> Loaded = Store.get_budget_for_proposal(12);
    ASSERT_TRUE(Loaded.has_value());
    EXPECT_EQ(Loaded->Id, BudgetId);
    EXPECT_EQ(Loaded->ProposalId, 12);
    EXPECT_EQ(Loaded->TotalAmount, 1000.1);
    EXPECT_EQ(Loaded->CurrencyCode, QStringLiteral("INR"));
    EXPECT_EQ(Loaded->SourceTemplateName, QStringLiteral("Standard"));
    EXPECT_TRUE(LOCAL_STAMP.match(Loaded->CreatedAt).hasMatch());
    EXPECT_EQ(Loaded->UpdatedAt, Loaded->CreatedAt);
    ASSERT_EQ(Loaded->Lines.size(), Original.Lines.size());
    for (int Position = 0; Position < Loaded->Lines.size(); ++Position) {
        // Loading gives fresh link numbers: LocalId becomes the row id and ParentLocalId the
        // parent's row id, or 0 at the top level. An empty SectionTab reads back as the default
        // tab, although the record that was saved still holds the empty text.
        ProposalBudgetLine Expected = Budget.Lines.at(Position);
        Expected.LocalId = *Expected.Id;
        Expected.ParentLocalId = Expected.ParentId.value_or(0);
        if (Expected.SectionTab.isEmpty()) {
            Expected.SectionTab = DEFAULT_SECTION_TAB;
        }
        EXPECT_EQ(Loaded->Lines.at(Position), Expected) << Position;
    }
    EXPECT_EQ(Loaded->Lines.at(0).ParentLocalId, Loaded->Lines.at(1).LocalId);
    // 0.1 + 0.2 is not exactly 0.3 as a double. SQLite stores reals as doubles, so exact equality
    // holds here and rounding on the way would show.
    EXPECT_EQ(Loaded->Lines.at(3).Amount, 0.1 + 0.2);  // amounts as the record held them

    // A loaded budget saved again keeps its links, with new line ids.
    ProposalBudget Again = *Loaded;
    // The save replaces the line rows, so the link numbers just loaded name ids that are about to
    // vanish. They are used only to match child and parent and are turned into the new row ids.
    // The count of 7 shows that no old line stays behind.
    EXPECT_EQ(Store.save_budget(Again), BudgetId);
    const ProposalBudget Reloaded = *Store.get_budget_for_proposal(12);
    EXPECT_GT(*Reloaded.Lines.at(0).Id, *Loaded->Lines.last().Id);
    EXPECT_EQ(Reloaded.Lines.at(0).ParentId, Reloaded.Lines.at(1).Id);
    EXPECT_EQ(Reloaded.Lines.at(2).ParentId, Reloaded.Lines.at(1).Id);
    EXPECT_EQ(count("proposal_budget_lines"), Original.Lines.size());
}

TEST_P(BudgetStore, AProposalKeepsOneBudgetWhoseLinesAreReplaced) {
    const BudgetRepository Store(_db_path);
    ProposalBudget First;
    First.ProposalId = 5;
    First.CreatedAt = QStringLiteral("2020-01-01T00:00:00");
    First.Lines = {line(QStringLiteral("Old"), 10.0, 1)};
    const qint64 BudgetId = Store.save_budget(First);
    EXPECT_EQ(Store.get_budget_for_proposal(5)->CreatedAt, QStringLiteral("2020-01-01T00:00:00"));

    // A record without Id for the same proposal overwrites its budget.
    ProposalBudget Second;
    Second.ProposalId = 5;
    Second.TotalAmount = 20.0;
    Second.Lines = {line(QStringLiteral("New"), 20.0, 1)};
    EXPECT_EQ(Store.save_budget(Second), BudgetId);
    EXPECT_EQ(Second.Id, BudgetId);
    const ProposalBudget Read = *Store.get_budget_for_proposal(5);
    EXPECT_EQ(Read.CreatedAt, QStringLiteral("2020-01-01T00:00:00"));
    // A comparison of text, which agrees with time order because the stamps have a fixed width and
    // run from year down to second.
    EXPECT_GT(Read.UpdatedAt, Read.CreatedAt);
    EXPECT_EQ(Read.TotalAmount, 20.0);
    ASSERT_EQ(Read.Lines.size(), 1);
    EXPECT_EQ(Read.Lines.at(0).Name, QStringLiteral("New"));
    EXPECT_EQ(count("proposal_budgets"), 1);

    // The record has its id by now, so this is the update by id; an empty list removes the stored
    // lines.
    Second.Lines.clear();
    Store.save_budget(Second);
    EXPECT_TRUE(Store.get_budget_for_proposal(5)->Lines.isEmpty());
    EXPECT_EQ(count("proposal_budget_lines"), 0);

    // Deleting a template leaves the budgets built from it alone.
    BudgetTemplate Template = named_template(QStringLiteral("Standard"));
    Template.Categories = {category(QStringLiteral("Staff"), 100.0)};
    Store.save_template(Template);
    ProposalBudget Built;
    Built.ProposalId = 6;
    // The budget holds the template's name as text, which is why it can outlive the template.
    Built.SourceTemplateName = QStringLiteral("Standard");
    Built.Lines = {line(QStringLiteral("Staff"), 100.0, 1)};
    Store.save_budget(Built);
    Store.delete_template(*Template.Id);
    const ProposalBudget Kept = *Store.get_budget_for_proposal(6);
    EXPECT_EQ(Kept.SourceTemplateName, QStringLiteral("Standard"));
    EXPECT_EQ(Kept.Lines.size(), 1);

    // Deleting a budget takes its lines along, and a proposal without a budget is ignored. The
    // line count reaches 0 because proposal 5 was emptied above, while its budget row must still
    // be there.
    Store.delete_budget_for_proposal(6);
    Store.delete_budget_for_proposal(404);
    EXPECT_FALSE(Store.get_budget_for_proposal(6).has_value());
    EXPECT_EQ(count("proposal_budget_lines"), 0);
    EXPECT_TRUE(Store.get_budget_for_proposal(5).has_value());
}

TEST_P(BudgetStore, SavingABudgetWhoseRowIsGoneRaisesAndLeavesEverythingAsItWas) {
    const BudgetRepository Store(_db_path);
    ProposalBudget Budget;
    Budget.ProposalId = 8;
    Budget.Lines = {line(QStringLiteral("Staff"), 10.0, 1), line(QStringLiteral("Nurse"), 5.0, 2, 1)};
    Store.save_budget(Budget);
    Store.delete_budget_for_proposal(8);
    const QStringList Before = database_dump(_db_path);

    // Runs with and without lines for the same reason as with templates: without lines, no line
    // insert can fail in place of the check for the budget's row. The record still carries the
    // deleted row's id and must come out of the failed save unchanged.
    for (const bool HasLines : {true, false}) {
        ProposalBudget Stale = Budget;
        if (!HasLines) {
            Stale.Lines.clear();
        }
        const ProposalBudget Unchanged = Stale;
        EXPECT_THROW(Store.save_budget(Stale), BudgetRecordNotFoundError) << HasLines;
        EXPECT_EQ(Stale, Unchanged) << HasLines;
    }
    // A budget without a proposal breaks the table's rule; the record stays as it was.
    ProposalBudget Orphan;
    // ProposalId is left unset. The refusal comes from the database, so the error is SqliteError
    // and not the one for a record that is gone.
    Orphan.Lines = {line(QStringLiteral("Staff"), 10.0, 1)};
    const ProposalBudget Unchanged = Orphan;
    EXPECT_THROW(Store.save_budget(Orphan), SqliteError);
    EXPECT_EQ(Orphan, Unchanged);
    EXPECT_EQ(database_dump(_db_path), Before);
}

// The first line already has its row (and an id) when the second one's insert fails:
// nothing of the attempt reaches the caller's record or the file.
TEST_P(BudgetStore, SavingABudgetWhoseSecondLineIsRefusedLeavesEverythingAsItWas) {
    const BudgetRepository Store(_db_path);
    ProposalBudget Stored;
    Stored.ProposalId = 3;
    Stored.Lines = {line(QStringLiteral("Staff"), 10.0, 1)};
    Store.save_budget(Stored);
    // ABORT undoes only the statement that failed; earlier statements of the same transaction stay
    // in force until a rollback. The budget row and the Staff line written before it must
    // therefore be rolled back by the store. The trigger is created before the dump, so it is part
    // of the state compared.
    run_sql(
        QStringLiteral("CREATE TRIGGER refuse_nurse BEFORE INSERT ON proposal_budget_lines "
                       "WHEN NEW.Name = 'Nurse' BEGIN SELECT RAISE(ABORT, 'no nurses'); END"));
    const QStringList Before = database_dump(_db_path);

    ProposalBudget Fresh;
    Fresh.ProposalId = 4;
    // Stored takes the path that updates a budget and replaces its lines, Fresh the one that
    // inserts a new budget. For Stored the equal dump also means that its old Staff line and old
    // total are back.
    for (ProposalBudget* Budget : {&Stored, &Fresh}) {
        Budget->TotalAmount = 15.0;
        Budget->Lines = {line(QStringLiteral("Staff"), 10.0, 1), line(QStringLiteral("Nurse"), 5.0, 2, 1)};
        const ProposalBudget Unchanged = *Budget;
        EXPECT_THROW(Store.save_budget(*Budget), SqliteError);
        EXPECT_EQ(*Budget, Unchanged) << *Budget->ProposalId;
        // Staff's row had its id when Nurse was refused. An id left in the record would point to a
        // row that no longer exists, so ids may reach the caller only once the whole save has
        // succeeded.
        EXPECT_FALSE(Budget->Lines.at(0).Id.has_value()) << *Budget->ProposalId;
        EXPECT_EQ(database_dump(_db_path), Before) << *Budget->ProposalId;
    }
}

// Without this line googletest has no parameters for the suite, and none of the tests above would
// run.
INSTANTIATE_STORE_TESTS(BudgetStore);
