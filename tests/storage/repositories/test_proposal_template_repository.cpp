/*
 * Runs the template repository against JSON catalogues written into a temporary home and checks
 * what it reads, finds, caches and refuses. A test writes a file, constructs a repository on its
 * path and calls the reading methods; constructing raises nothing even when the file is missing,
 * because errors come with the first read that needs it. What was read successfully is kept per
 * path for the life of the process, so a later change to the file goes unseen, while a failed read
 * is not kept. The last test compares paths only and needs no home of its own.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "platform/app_paths.h"
#include "storage/repositories/proposal_template_repository.h"
#include "tests/support/temp_home.h"

namespace {

// The macro must expand to a plain string literal, since QStringLiteral joins it to a UTF-16
// literal while compiling; a variable or pointer would not build.
QString test_data_dir() {
    return QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
}

QByteArray small_catalogue() {
    return read_test_file(test_data_dir() + QStringLiteral("/template_catalogue/small_catalogue.json"));
}

// Keeps order and duplicates, so comparing the result checks the sequence as well as the members.
// "concept-note" occurs twice in the shared catalogue and must show up twice here.
QStringList ids(const QList<ProposalTemplate>& Templates) {
    QStringList Ids;
    for (const ProposalTemplate& Template : Templates) {
        Ids << Template.Id;
    }
    return Ids;
}

}  // namespace

class TemplateCatalogue : public TempHomeTest {
protected:
    // A catalogue file of its own for each test, so that the process-wide cache of one
    // test never serves another.
    QString write_catalogue(const QByteArray& Bytes, const QString& Name = QStringLiteral("catalogue.json")) {
        // Two files within one test need different names. Under the same name the second write
        // would replace the first, and after a read it would stay hidden behind the cache.
        const QString Path = home() + QStringLiteral("/templates/") + Name;
        write_test_file(Path, Bytes);
        return Path;
    }
};

TEST_F(TemplateCatalogue, ReadsCategoriesAndTemplatesWithTheirDefaults) {
    const ProposalTemplateRepository Store(write_catalogue(small_catalogue()));
    EXPECT_EQ(Store.checked_on(), QStringLiteral("2026-12-01"));
    // QString treats null and empty as equal, so the QString() expected for "eu" accepts either
    // form of an empty description.
    EXPECT_EQ(Store.list_categories(),
              (QList<TemplateCategory>{{QStringLiteral("general"), QStringLiteral("General formats"),
                                        QStringLiteral("Proposals for any funder")},
                                       {QStringLiteral("eu"), QStringLiteral("EU programmes"), QString()}}));

    const QList<ProposalTemplate> Templates = Store.list_templates();
    // An ASSERT, because the lines below index up to position 3 and QList::at() must not go past
    // the end. Equal ids are both kept, and "Concept-Note" is an entry apart from "concept-note".
    ASSERT_EQ(ids(Templates),
              (QStringList{QStringLiteral("concept-note"), QStringLiteral("eu-action-grant"), QStringLiteral("minimal"),
                           QStringLiteral("Concept-Note"), QStringLiteral("concept-note")}));
    // The expected entry is built in full so that one comparison covers all its fields. A
    // section's number is text, not an integer: "Problem" has none and "Approach" has "2".
    ProposalTemplate Concept(QStringLiteral("concept-note"), 1, QStringLiteral("Concept Note"),
                             QStringLiteral("general"), TEMPLATE_KIND_BEST_PRACTICE);
    Concept.Length = QStringLiteral("2-3 pages");
    Concept.Tip = QStringLiteral("Lead with the problem and the change you expect.");
    Concept.Theme = QStringLiteral("Classic");
    Concept.Kicker = QStringLiteral("CONCEPT NOTE");
    Concept.Sections = {
        TemplateSection(QStringLiteral("Problem"), QString(),
                        QStringLiteral("Who is affected and how badly, with one figure."),
                        {VISUAL_KPI, VISUAL_PICTOGRAM}),
        TemplateSection(QStringLiteral("Approach"), QStringLiteral("2"),
                        QStringLiteral("What you will do, step by step."), {VISUAL_PROCESS}),
    };
    EXPECT_EQ(Templates.at(0), Concept);
    EXPECT_EQ(Templates.at(1).SourceUrl,
              QStringLiteral("https://ec.europa.eu/info/funding-tenders/opportunities/portal"));
    EXPECT_TRUE(Templates.at(1).IsFunderFormat());

    // Index is the position in the list checked above. Position 3 is "Concept-Note", whose 7 also
    // tells it apart from "concept-note" with 1 in the lookup test below.
    const struct {
        int Index;
        int Number;
    } Numbers[] = {{1, 2}, {2, 3}, {3, 7}};  // a text of digits, a real cut toward zero, digits with blanks
    for (const auto& Case : Numbers) {
        EXPECT_EQ(Templates.at(Case.Index).Number, Case.Number) << Case.Index;
    }
    const ProposalTemplate& Minimal = Templates.at(2);
    // These fields come back empty instead of raising an error. A missing Name is treated
    // differently: it raises TemplateFormatError, as a later test shows.
    EXPECT_TRUE(Minimal.Funder.isEmpty() && Minimal.Length.isEmpty() && Minimal.Tip.isEmpty() &&
                Minimal.SourceUrl.isEmpty() && Minimal.Theme.isEmpty() && Minimal.Kicker.isEmpty() &&
                Minimal.Sections.isEmpty());
    EXPECT_EQ(Templates.at(3).Sections, QList<TemplateSection>{TemplateSection(QStringLiteral("Only heading"))});
}

TEST_F(TemplateCatalogue, FindsByExactIdAndSearchesOnlyTheSearchedFields) {
    const ProposalTemplateRepository Store(write_catalogue(small_catalogue()));
    EXPECT_EQ(Store.get_by_id(QStringLiteral("concept-note"))->Name, QStringLiteral("Concept Note"))
        << "the first of two equal ids";
    EXPECT_EQ(Store.get_by_id(QStringLiteral("Concept-Note"))->Number, 7);
    // Ids are matched with their case, so this spelling finds neither "concept-note" nor
    // "Concept-Note".
    EXPECT_FALSE(Store.get_by_id(QStringLiteral("CONCEPT-NOTE")));
    EXPECT_FALSE(Store.get_by_id(QStringLiteral("unknown")));

    // The text is split at white space, and each word must occur somewhere in the template, in any
    // case and order and not necessarily in the same field. "  STEP  problem " gives two words:
    // "step" stands in the guidance "What you will do, step by step." and "problem" in the heading
    // "Problem", so the concept note matches. Category and FunderOnly narrow the result further;
    // an empty text or category excludes nothing.
    const struct {
        const char* Text;
        const char* Category;
        bool FunderOnly;
        QStringList Ids;
    } Cases[] = {
        {"",
         "",
         false,
         {QStringLiteral("concept-note"), QStringLiteral("eu-action-grant"), QStringLiteral("minimal"),
          QStringLiteral("Concept-Note"), QStringLiteral("concept-note")}},
        {"  \t ",
         "",
         false,
         {QStringLiteral("concept-note"), QStringLiteral("eu-action-grant"), QStringLiteral("minimal"),
          QStringLiteral("Concept-Note"), QStringLiteral("concept-note")}},
        {"  STEP  problem ", "", false, {QStringLiteral("concept-note")}},            // heading and guidance, any order
        {"commission co-financing", "", false, {QStringLiteral("eu-action-grant")}},  // funder and guidance
        {"award criteria", "", false, {QStringLiteral("eu-action-grant")}},           // tip
        {"grant budget", "", false, {QStringLiteral("eu-action-grant")}},
        {"pro", "", false, {QStringLiteral("concept-note")}},  // inside a longer word
        {"horizon", "", false, {}},                            // kicker
        {"pages", "", false, {}},                              // length
        {"general", "", false, {}},                            // category
        {"4", "", false, {}},                                  // a section's number
        {"kpi", "", false, {}},                                // visuals
        {"with",
         "",
         false,
         {QStringLiteral("concept-note"), QStringLiteral("eu-action-grant"), QStringLiteral("concept-note")}},
        {"with", "general", false, {QStringLiteral("concept-note"), QStringLiteral("concept-note")}},
        {"", "eu", false, {QStringLiteral("eu-action-grant")}},
        {"", "nothing", false, {}},
        {"", "", true, {QStringLiteral("eu-action-grant")}},  // "Funder" in another case does not count
        {"note", "", true, {}},
    };
    for (const auto& Case : Cases) {
        // The first operand has to be a std::string, as two char pointers cannot be added. The
        // trace then names the failing row by all three inputs.
        SCOPED_TRACE(std::string(Case.Text) + " | " + Case.Category + (Case.FunderOnly ? " | funder" : ""));
        // Compared as lists, so matches must keep the catalogue's order: "with" gives
        // "concept-note", "eu-action-grant" and then the second "concept-note".
        EXPECT_EQ(ids(Store.search(QString::fromUtf8(Case.Text), QString::fromUtf8(Case.Category), Case.FunderOnly)),
                  Case.Ids);
    }
}

TEST_F(TemplateCatalogue, ReadsEachPathOnce) {
    const QString Path = write_catalogue(small_catalogue());
    const QString OtherPath =
        write_catalogue(QByteArray("{\"CheckedOn\": \"2020-01-01\"}"), QStringLiteral("other.json"));
    const ProposalTemplateRepository First(Path);
    // This read has to come before the rewrite below. Constructing First does not show that the
    // file was opened, and without a read nothing would be cached yet.
    EXPECT_EQ(First.list_templates().size(), 5);
    // The new content has another date and no templates, so a second read of the file would show
    // at once as 1999-09-09 and a size of 0 instead of 5.
    write_test_file(Path, QByteArray("{\"CheckedOn\": \"1999-09-09\"}"));

    const ProposalTemplateRepository Second(Path);
    EXPECT_EQ(Second.checked_on(), QStringLiteral("2026-12-01")) << "the file is read once per process";
    EXPECT_EQ(Second.list_templates().size(), 5);
    // A different path gets its own content, which shows that the cache is kept per path and is
    // not one catalogue for the whole process.
    EXPECT_EQ(ProposalTemplateRepository(OtherPath).checked_on(), QStringLiteral("2020-01-01"));

    EXPECT_EQ(Second.get_by_id(QStringLiteral("eu-action-grant"))->Sections.size(), 2);
    EXPECT_EQ(Second.get_by_id(QStringLiteral("eu-action-grant"))->Sections.at(0).Visuals,
              QStringList{VISUAL_RESULTS_CHAIN});

    // An object without any keys is a valid catalogue: absent lists read as empty and the absent
    // date as empty text, with no error.
    const QString EmptyPath = write_catalogue(QByteArray("{}"), QStringLiteral("empty.json"));
    const ProposalTemplateRepository Empty(EmptyPath);
    EXPECT_EQ(Empty.checked_on(), QString());
    EXPECT_TRUE(Empty.list_categories().isEmpty());
    EXPECT_TRUE(Empty.list_templates().isEmpty());
    EXPECT_FALSE(Empty.get_by_id(QStringLiteral("concept-note")));
    EXPECT_TRUE(Empty.search(QStringLiteral("note")).isEmpty());
    // Shows that an empty result is not mistaken for "not read yet". If it were, the five
    // templates written here would appear.
    write_test_file(EmptyPath, small_catalogue());
    EXPECT_TRUE(Empty.list_templates().isEmpty()) << "an empty document is cached too";
}

TEST_F(TemplateCatalogue, AnUnreadableFileRaisesTheCatalogueErrorUntilItIsMended) {
    // When adding a row, mind that a hex escape in a C++ string runs on for as long as hex digits
    // follow. Here each one ends before a character that is not a hex digit.
    const struct {
        const char* Name;
        std::optional<QByteArray> Bytes;  // nothing: no file at all
    } Cases[] = {
        {"missing", std::nullopt},
        {"byte-order mark", QByteArray("\xEF\xBB\xBF{}")},
        {"not UTF-8", QByteArray("{\"CheckedOn\": \"caf\xE9\"}")},
        {"JSON syntax error", QByteArray("{\"Templates\": [}")},
        {"empty file", QByteArray()},
    };
    int Index = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case needs a path of its own, broken/0, broken/1 and so on, because the successful
        // read at the end of the loop is cached. On a shared path the next case would be served
        // from that cache and never meet its broken file.
        const QString Path = home() + QStringLiteral("/broken/%1/catalogue.json").arg(Index++);
        // An empty QByteArray still writes a file of no bytes, while nullopt writes nothing. That
        // keeps "empty file" apart from "missing".
        if (Case.Bytes) {
            write_test_file(Path, *Case.Bytes);
        }
        const ProposalTemplateRepository Store(Path);
        EXPECT_FALSE(Store.get_by_id(QString())) << "an empty id never reads the file";
        // All five run on the same Store, so the second to the fifth also show that the first
        // failure was not remembered as an empty catalogue.
        const std::function<void()> Operations[] = {
            [&] { Store.checked_on(); },     [&] { Store.list_categories(); },
            [&] { Store.list_templates(); }, [&] { Store.get_by_id(QStringLiteral("concept-note")); },
            [&] { Store.search(); },
        };
        for (const auto& Operation : Operations) {
            try {
                Operation();
                ADD_FAILURE() << "the broken catalogue was read";
            } catch (const TemplateCatalogueError& Error) {
                EXPECT_EQ(Error.message(), QStringLiteral("Could not read the template catalogue at ") + Path);
                try {
                    // Throws only if the error carries a nested one, so reaching the next line
                    // means the cause was lost. The cause must be an AppError; another type would
                    // escape this handler and fail the test.
                    std::rethrow_if_nested(Error);
                    ADD_FAILURE() << "no cause attached";
                } catch (const AppError& Cause) {
                    EXPECT_FALSE(Cause.message().isEmpty());
                }
            }
        }
        // The same Store recovers without being constructed again, so the failure stays neither in
        // the object nor in the cache.
        write_test_file(Path, small_catalogue());
        EXPECT_EQ(Store.checked_on(), QStringLiteral("2026-12-01")) << "a failed read is tried again";
    }

    // A folder exists at this path but cannot be read as a file, so a check for existence alone
    // would not be enough.
    const QString Folder = home() + QStringLiteral("/a-folder.json");
    QDir().mkpath(Folder);
    EXPECT_THROW(ProposalTemplateRepository(Folder).list_templates(), TemplateCatalogueError);
}

TEST_F(TemplateCatalogue, AnEntryThatBreaksTheFormatFailsOnlyWhereItIsRead) {
    // The text is valid JSON, so reading the file succeeds and each fault shows only when its own
    // entry is converted. Looking up "fine" therefore works although the two entries after it are
    // faulty.
    const QString Path = write_catalogue(QByteArray(
        "{\"Categories\": [{\"Key\": \"x\"}], \"Templates\": ["
        "{\"Id\": \"fine\", \"Number\": 1, \"Name\": \"Fine\", \"Category\": \"x\", \"Kind\": \"funder\"},"
        "{\"Id\": \"nameless\", \"Number\": 2, \"Category\": \"x\", \"Kind\": \"funder\"},"
        "{\"Id\": \"odd-number\", \"Number\": \"two\", \"Name\": \"Odd\", \"Category\": \"x\", \"Kind\": \"funder\"}"
        "]}"));
    const ProposalTemplateRepository Store(Path);
    EXPECT_EQ(Store.get_by_id(QStringLiteral("fine"))->Name, QStringLiteral("Fine"));

    // Listing reports "Name" and not "Number" because the nameless entry comes before the odd one.
    // Searching for "fine" fails as well, since the later entries have to be converted before they
    // can be compared. The quotes are part of the expected text, so the message must name the key
    // in quotes.
    const struct {
        const char* Name;
        std::function<void()> Operation;
        const char* Key;
    } Cases[] = {
        {"list", [&] { Store.list_templates(); }, "\"Name\""},
        {"search", [&] { Store.search(QStringLiteral("fine")); }, "\"Name\""},
        {"the faulty match", [&] { Store.get_by_id(QStringLiteral("nameless")); }, "\"Name\""},
        {"a number that is no number", [&] { Store.get_by_id(QStringLiteral("odd-number")); }, "\"Number\""},
        {"a category without label", [&] { Store.list_categories(); }, "\"Label\""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            Case.Operation();
            ADD_FAILURE() << "the faulty entry was accepted";
        } catch (const TemplateFormatError& Error) {
            EXPECT_TRUE(Error.message().contains(QString::fromLatin1(Case.Key))) << Error.message().toStdString();
        }
    }

    // An array at the top level parses as JSON, so this is an error of format and not one of
    // reading.
    const ProposalTemplateRepository NotAnObject(write_catalogue(QByteArray("[1, 2]"), QStringLiteral("array.json")));
    EXPECT_THROW(NotAnObject.list_templates(), TemplateFormatError);
}

TEST(TemplateCataloguePath, DefaultsToTheInstalledCatalogue) {
    EXPECT_EQ(ProposalTemplateRepository().path(), catalogue_path());
    // A null path means the same as no path. A relative path, as in the last line, is kept as
    // given and not made absolute.
    EXPECT_EQ(ProposalTemplateRepository(QString()).path(), catalogue_path());
    EXPECT_TRUE(catalogue_path().endsWith(QStringLiteral("/resources/templates/proposal_templates.json")));
    EXPECT_TRUE(QDir::isAbsolutePath(catalogue_path()));
    EXPECT_EQ(ProposalTemplateRepository(QStringLiteral("relative/x.json")).path(), QStringLiteral("relative/x.json"));
}
