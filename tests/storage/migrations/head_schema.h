/*
 * Holds the expected schema as plain data and compares a database file with it. Expected columns
 * and those SQLite reports pass through the same formatting function, so a difference appears as
 * two readable lines. expect_head_schema joins the column, table and index checks, while
 * database_dump turns a whole file into text for a comparison before and after. seed_rows fills
 * the tables present at whatever revision a test has reached. Nothing is derived from the
 * migrations, so a schema change has to be entered in head_tables or head_indexes by hand before
 * the comparison passes again.
 */
#pragma once

// Shared by the schema tests: the tables a database has at the newest revision, written
// out column by column, and helpers that read a database back for comparison.

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/db_backup.h"
#include "utils/sqlite_db.h"

struct ExpectedColumn {
    const char* Name;
    const char* Type;
    // 1 when NOT NULL was declared, else 0. The integer Id keys show 0 because the constraint
    // isn't spelled out for them, although such a key never holds a null.
    int NotNull;
    // The text is an SQL expression, so "'draft'" is the word with its quotes and "''" is the
    // empty text. "NULL" stands for a written DEFAULT NULL, which SQLite reports differently from
    // no default.
    const char* Default;  // as PRAGMA table_info reports it; nullptr for none
    // Position in the primary key counted from 1, or 0 for a column outside it.
    int Pk;
};

// The order of Columns matters, because the lists are compared position by position.
struct ExpectedTable {
    const char* Name;
    std::vector<ExpectedColumn> Columns;
};

// Columns in the order a database brought to the newest revision by the chain has them.
inline const std::vector<ExpectedTable>& head_tables() {
    // Built on the first call and shared afterwards, so callers get a reference to one unchanging
    // list. ALTER TABLE ADD COLUMN puts a column at the end, which is why OrganizationId follows
    // UpdatedAt in grant_calls; a column added that way belongs last here too.
    static const std::vector<ExpectedTable> Tables = {
        {"ngo_profiles",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"OrganizationId", "TEXT", 1, nullptr, 0},
          {"DataJson", "TEXT", 1, nullptr, 0},
          {"CreatedAt", "TEXT", 1, nullptr, 0},
          {"UpdatedAt", "TEXT", 1, nullptr, 0}}},
        {"grant_calls",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"Title", "TEXT", 1, nullptr, 0},
          {"DonorName", "TEXT", 0, nullptr, 0},
          {"FocusAreas", "TEXT", 0, nullptr, 0},
          {"MaxFunding", "TEXT", 0, nullptr, 0},
          {"Deadline", "TEXT", 0, nullptr, 0},
          {"RequiredDocuments", "TEXT", 0, nullptr, 0},
          {"KeyPoints", "TEXT", 0, nullptr, 0},
          {"Checklist", "TEXT", 0, nullptr, 0},
          {"Status", "TEXT", 1, "'draft'", 0},
          {"CreatedAt", "TEXT", 1, nullptr, 0},
          {"UpdatedAt", "TEXT", 1, nullptr, 0},
          {"OrganizationId", "TEXT", 0, "'default'", 0},
          {"MaxFundingAmount", "REAL", 0, "NULL", 0},
          {"MaxFundingCurrency", "TEXT", 0, "''", 0},
          {"Description", "TEXT", 0, "''", 0},
          {"Sdgs", "TEXT", 0, "'[]'", 0},
          {"IsSdgSelectionManual", "INTEGER", 0, "0", 0},
          {"MinFundingAmount", "REAL", 0, "NULL", 0},
          {"DeadlineTime", "TEXT", 0, "''", 0},
          {"SourceText", "TEXT", 0, "''", 0}}},
        {"proposals",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"OrganizationId", "TEXT", 1, nullptr, 0},
          {"GrantCallId", "INTEGER", 0, nullptr, 0},
          {"Title", "TEXT", 1, nullptr, 0},
          {"DonorName", "TEXT", 0, nullptr, 0},
          {"ContentHtml", "TEXT", 0, nullptr, 0},
          {"Status", "TEXT", 1, "'Draft'", 0},
          {"ThemeName", "TEXT", 1, "'NGO Classic'", 0},
          {"CustomSectionNames", "TEXT", 0, nullptr, 0},
          {"CreatedAt", "TEXT", 1, nullptr, 0},
          {"UpdatedAt", "TEXT", 1, nullptr, 0},
          {"MarginTopCm", "REAL", 1, "2.5", 0},
          {"MarginBottomCm", "REAL", 1, "2.5", 0},
          {"MarginLeftCm", "REAL", 1, "2.5", 0},
          {"MarginRightCm", "REAL", 1, "2.5", 0},
          {"HeaderText", "TEXT", 1, "''", 0},
          {"FooterText", "TEXT", 1, "''", 0},
          {"ShowPageNumbers", "INTEGER", 1, "1", 0},
          {"ImportedFrom", "TEXT", 1, "''", 0},
          {"PreserveSourceFormatting", "INTEGER", 1, "0", 0},
          {"ImportKind", "TEXT", 1, "''", 0},
          {"ImportPlanJson", "TEXT", 1, "''", 0},
          {"TemplateId", "TEXT", 1, "''", 0}}},
        {"proposal_versions",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"ProposalId", "INTEGER", 1, nullptr, 0},
          {"VersionNumber", "INTEGER", 1, nullptr, 0},
          {"Label", "TEXT", 0, nullptr, 0},
          {"CreatedBy", "TEXT", 0, nullptr, 0},
          {"CreatedAt", "TEXT", 1, nullptr, 0},
          {"Trigger", "TEXT", 1, nullptr, 0},
          {"ContentCompressed", "BLOB", 1, nullptr, 0},
          {"WordCount", "INTEGER", 1, "0", 0},
          {"IsPinned", "INTEGER", 1, "0", 0},
          {"IsManual", "INTEGER", 1, "0", 0}}},
        {"users",
         {{"id", "INTEGER", 0, nullptr, 1},
          {"full_name", "TEXT", 1, nullptr, 0},
          {"email", "TEXT", 1, nullptr, 0},
          {"phone", "TEXT", 1, nullptr, 0},
          {"country", "TEXT", 1, nullptr, 0},
          {"organization_name", "TEXT", 1, nullptr, 0},
          {"password_hash", "TEXT", 1, nullptr, 0},
          {"recovery_hash", "TEXT", 1, nullptr, 0},
          {"role", "TEXT", 1, nullptr, 0},
          {"created_at", "TEXT", 1, nullptr, 0},
          {"last_login_at", "TEXT", 0, nullptr, 0}}},
        {"budget_templates",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"OrganizationId", "TEXT", 1, nullptr, 0},
          {"Name", "TEXT", 1, nullptr, 0},
          {"CreatedAt", "TEXT", 1, nullptr, 0},
          {"UpdatedAt", "TEXT", 1, nullptr, 0},
          {"LastUsedAt", "TEXT", 1, "''", 0}}},
        {"budget_template_categories",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"TemplateId", "INTEGER", 1, nullptr, 0},
          {"Name", "TEXT", 1, nullptr, 0},
          {"DefaultPercent", "REAL", 1, "0", 0},
          {"IsLocked", "INTEGER", 1, "0", 0},
          {"SortOrder", "INTEGER", 1, "0", 0}}},
        {"proposal_budgets",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"ProposalId", "INTEGER", 1, nullptr, 0},
          {"TotalAmount", "REAL", 1, "0", 0},
          {"CurrencyCode", "TEXT", 1, "''", 0},
          {"SourceTemplateName", "TEXT", 1, "''", 0},
          {"CreatedAt", "TEXT", 1, nullptr, 0},
          {"UpdatedAt", "TEXT", 1, nullptr, 0}}},
        {"proposal_budget_lines",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"BudgetId", "INTEGER", 1, nullptr, 0},
          {"Name", "TEXT", 1, nullptr, 0},
          {"Amount", "REAL", 1, "0", 0},
          {"Percent", "REAL", 1, "0", 0},
          {"IsLocked", "INTEGER", 1, "0", 0},
          {"ParentId", "INTEGER", 0, nullptr, 0},
          {"SectionTab", "TEXT", 1, "'Budget'", 0},
          {"SortOrder", "INTEGER", 1, "0", 0}}},
        {"answer_snippets",
         {{"Id", "INTEGER", 0, nullptr, 1},
          {"OrganizationId", "TEXT", 1, nullptr, 0},
          {"Label", "TEXT", 1, nullptr, 0},
          {"BodyHtml", "TEXT", 1, "''", 0},
          {"BodyText", "TEXT", 1, "''", 0},
          {"SectionKey", "TEXT", 1, "''", 0},
          {"Tags", "TEXT", 1, "''", 0},
          {"UsedCount", "INTEGER", 1, "0", 0},
          {"CreatedAt", "TEXT", 1, nullptr, 0},
          {"UpdatedAt", "TEXT", 1, nullptr, 0}}},
        {"alembic_version", {{"version_num", "VARCHAR(32)", 1, nullptr, 1}}},
    };
    return Tables;
}

// Index name -> "table(columns)" for every index the chain declares.
inline QMap<QString, QString> head_indexes() {
    // The map sorts by index name, so the order of these lines is free. The column lists have to
    // match what named_indexes builds: key order, with commas and no spaces.
    return {
        {"ix_grant_calls_organization", "grant_calls(OrganizationId)"},
        {"idx_budget_template_categories_template", "budget_template_categories(TemplateId)"},
        {"idx_proposal_budget_lines_budget", "proposal_budget_lines(BudgetId)"},
        {"idx_answer_snippets_org", "answer_snippets(OrganizationId)"},
        {"idx_answer_snippets_section", "answer_snippets(OrganizationId,SectionKey)"},
        {"idx_proposals_updated_at", "proposals(UpdatedAt)"},
    };
}

inline QString describe_column(const QString& Name, const QString& Type, qint64 NotNull, const QVariant& Default,
                               qint64 Pk) {
    return QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
        .arg(Name, Type)
        .arg(NotNull)
        .arg(Default.isNull() ? QStringLiteral("<none>") : Default.toString())
        .arg(Pk);
}

inline QStringList expected_columns(const ExpectedTable& Table) {
    QStringList Lines;
    for (const ExpectedColumn& Column : Table.Columns) {
        Lines << describe_column(QString::fromLatin1(Column.Name), QString::fromLatin1(Column.Type), Column.NotNull,
                                 Column.Default ? QVariant(QString::fromLatin1(Column.Default)) : QVariant(),
                                 Column.Pk);
    }
    return Lines;
}

// Reads the columns in table order. A table that doesn't exist gives no rows rather than an error,
// so it shows up as an empty list against the expected one.
inline QStringList actual_columns(SqliteConnection& Connection, const QString& Table) {
    QStringList Lines;
    // The table name is part of the statement and can't be bound as a parameter, so it is quoted
    // as an identifier.
    SqliteStatement Info = Connection.query(QStringLiteral("PRAGMA table_info(%1)").arg(sql_quote_identifier(Table)));
    while (Info.step()) {
        Lines << describe_column(Info.text("name"), Info.text("type"), Info.integer("notnull"),
                                 Info.value("dflt_value"), Info.integer("pk"));
    }
    return Lines;
}

// Leaves out SQLite's own tables, such as sqlite_sequence, which may be present without any
// migration declaring them.
inline QStringList user_tables(SqliteConnection& Connection) {
    QStringList Names;
    SqliteStatement Tables = Connection.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (Tables.step()) {
        Names << Tables.text("name");
    }
    return Names;
}

// Builds the same "table(columns)" texts as head_indexes from the live database. Indexes that
// SQLite makes by itself for UNIQUE or PRIMARY KEY constraints have names starting with sqlite_
// and are left out, so they need no entry in the expected map.
inline QMap<QString, QString> named_indexes(SqliteConnection& Connection) {
    QMap<QString, QString> Indexes;
    QStringList Names;
    {
        // The names are collected first and the statement ends with this block, so the listing is
        // finished before the queries for single indexes begin.
        SqliteStatement List = Connection.query(
            QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'"));
        while (List.step()) {
            // Index and table travel as one string with a newline between them, a character that
            // occurs in none of the expected names.
            Names << List.text("name") + QLatin1Char('\n') + List.text("tbl_name");
        }
    }
    for (const QString& Entry : Names) {
        // Section 0 is the index and the rest is the table: "idx_proposals_updated_at", newline,
        // "proposals" ends up as "proposals(UpdatedAt)" under that index name.
        const QString Name = Entry.section(QLatin1Char('\n'), 0, 0);
        QStringList Columns;
        SqliteStatement Info =
            Connection.query(QStringLiteral("PRAGMA index_info(%1)").arg(sql_quote_identifier(Name)));
        // The rows come in key order, so an index on OrganizationId and then SectionKey differs
        // from one with the two swapped.
        while (Info.step()) {
            Columns << Info.text("name");
        }
        Indexes.insert(Name, Entry.section(QLatin1Char('\n'), 1) + QLatin1Char('(') + Columns.join(QLatin1Char(',')) +
                                 QLatin1Char(')'));
    }
    return Indexes;
}

// Every table, column and index of the newest revision, column by column; tables named in
// SkipColumnsOf are only required to exist.
inline void expect_head_schema(const QString& DbPath, const QSet<QString>& SkipColumnsOf = {}) {
    // Opened for reading only, so the check can't alter the file it examines.
    SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadOnly);
    QStringList ExpectedNames;
    for (const ExpectedTable& Table : head_tables()) {
        // The name is recorded before the skip is considered, so a skipped table that is missing
        // still fails the comparison of table names.
        ExpectedNames << QString::fromLatin1(Table.Name);
        if (!SkipColumnsOf.contains(QString::fromLatin1(Table.Name))) {
            EXPECT_EQ(actual_columns(Connection, QString::fromLatin1(Table.Name)), expected_columns(Table))
                << Table.Name;
        }
    }
    // head_tables is not in alphabetical order while user_tables sorts in SQL, so the expected
    // names are sorted to line up with it.
    ExpectedNames.sort();
    // Both comparisons are of whole collections: a table or index too many fails just as a missing
    // one does.
    EXPECT_EQ(user_tables(Connection), ExpectedNames);
    EXPECT_EQ(named_indexes(Connection), head_indexes());
}

// The rows of one table in rowid order, each as "Column=value, ...".
inline QStringList table_rows(SqliteConnection& Connection, const QString& Table) {
    QStringList Lines;
    SqliteStatement Rows = Connection.query(QStringLiteral("SELECT * FROM %1").arg(sql_quote_identifier(Table)));
    while (Rows.step()) {
        QStringList Values;
        // Each value carries its column name, so a renamed or moved column changes the line even
        // when the data is the same.
        for (int I = 0; I < Rows.column_count(); ++I) {
            // Null is written as <null> to keep it apart from an empty text, which prints nothing
            // after the equals sign.
            const QVariant Value = Rows.value(I);
            Values << Rows.column_name(I) + QLatin1Char('=') +
                          (Value.isNull() ? QStringLiteral("<null>") : Value.toString());
        }
        Lines << Values.join(QStringLiteral(", "));
    }
    return Lines;
}

// Every row of every table and the text of every schema object, for comparing a
// database before and after an operation.
inline QStringList database_dump(const QString& DbPath) {
    SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadOnly);
    QStringList Lines;
    {
        // Unlike user_tables, this doesn't filter by name, so SQLite's own objects are part of the
        // dump. Sorting by type and name keeps the order in which objects were created out of the
        // comparison.
        SqliteStatement Objects =
            Connection.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
        while (Objects.step()) {
            Lines << QStringLiteral("%1 %2: %3").arg(Objects.text("type"), Objects.text("name"), Objects.text("sql"));
        }
    }
    // Each row is prefixed with its table, as in "budget_template_categories: Id=1, ...", so equal
    // rows in different tables stay distinct. Rows of SQLite's internal tables are not included.
    for (const QString& Table : user_tables(Connection)) {
        for (const QString& Row : table_rows(Connection, Table)) {
            Lines << Table + QStringLiteral(": ") + Row;
        }
    }
    return Lines;
}

// Every copy under the backups folder.
inline QStringList backup_copies() {
    // Subfolders are searched too, and no files are found if the folder doesn't exist.
    // QDirIterator promises no particular order, so a caller that needs one has to sort.
    QStringList Files;
    QDirIterator It(backups_dir(), QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        Files << It.next();
    }
    return Files;
}

// One row for each table that exists, naming only columns every revision of the table
// has. Two proposals: one still under the former theme name.
inline void seed_rows(SqliteConnection& Connection) {
    // A fixed time instead of the current one, so seeding gives the same content on each run.
    const QString When = QStringLiteral("2026-03-01T09:30:00");
    // The order of the rows matters. Later rows refer to a proposal, a budget template and a
    // budget by the number 1, which is the Id SQLite gives the first row of an empty table; the
    // row with that Id comes earlier in the list. The tables are therefore expected to be empty.
    const struct {
        const char* Table;
        const char* Sql;
        // One value for each question mark, in the same order. An empty QVariant is stored as
        // NULL, as for the second proposal's content. The version's bytes are given with their
        // length of 4 because they contain a zero, at which a plain C string would end after two.
        QVariantList Values;
    } Rows[] = {
        {"ngo_profiles",
         "INSERT INTO ngo_profiles (OrganizationId, DataJson, CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?)",
         {"default", "{\"Name\": \"Acme \\u00e9\"}", When, When}},
        {"grant_calls",
         "INSERT INTO grant_calls (Title, MaxFunding, CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?)",
         {"Clean water", "up to EUR 50,000", When, When}},
        {"proposals",
         "INSERT INTO proposals (OrganizationId, Title, ContentHtml, ThemeName, CreatedAt, UpdatedAt)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {"default", "Wells", "<p>Water</p>", "NGO Classic", When, When}},
        {"proposals",
         "INSERT INTO proposals (OrganizationId, Title, ContentHtml, ThemeName, CreatedAt, UpdatedAt)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {"default", "Schools", QVariant(), "Modern Blue", When, When}},
        {"proposal_versions",
         "INSERT INTO proposal_versions (ProposalId, VersionNumber, CreatedAt, Trigger, ContentCompressed)"
         " VALUES (?, ?, ?, ?, ?)",
         {1, 1, When, "manual", QByteArray("x\x9c\x00\xff", 4)}},
        {"users",
         "INSERT INTO users (full_name, email, phone, country, organization_name, password_hash, recovery_hash,"
         " role, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"Ana", "ana@example.org", "+1", "Kenya", "Acme", "h1", "h2", "Owner", "2026-03-01T08:30:00.5+00:00"}},
        {"budget_templates",
         "INSERT INTO budget_templates (OrganizationId, Name, CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?)",
         {"default", "Standard", When, When}},
        {"budget_template_categories",
         "INSERT INTO budget_template_categories (TemplateId, Name) VALUES (?, ?)",
         {1, "Staff"}},
        {"proposal_budgets",
         "INSERT INTO proposal_budgets (ProposalId, CreatedAt, UpdatedAt) VALUES (?, ?, ?)",
         {1, When, When}},
        {"proposal_budget_lines", "INSERT INTO proposal_budget_lines (BudgetId, Name) VALUES (?, ?)", {1, "Travel"}},
        {"answer_snippets",
         "INSERT INTO answer_snippets (OrganizationId, Label, CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?)",
         {"default", "Mission", When, When}},
    };
    for (const auto& Row : Rows) {
        // Lets the same list serve each revision: a row whose table hasn't been created yet, or no
        // longer exists, is passed over.
        if (Connection.has_table(QString::fromLatin1(Row.Table))) {
            Connection.execute(QString::fromLatin1(Row.Sql), Row.Values);
        }
    }
}
