/*
 * Pins what the import records promise to their users: the wording of the summary line, the
 * defaults of a fresh record, the JSON form of a form field, and the error and importer base
 * classes. Records are filled by hand here, so no document is read.
 */
#include <gtest/gtest.h>

#include "services/import/base/proposal_import_records.h"
#include "utils/json_text.h"

using namespace proposal_import;

TEST(ImportRecords, SummaryLine) {
    // Only the word count gets thousands separators: 1200 tables stay "1200". Tables and images
    // are left out at zero and lose their plural at one, while headings are always shown, and in
    // the plural.
    const struct {
        int Words;
        int Headings;
        int Tables;
        int Images;
        const char* Summary;
    } Cases[] = {
        {1234, 5, 1, 0, "1,234 words \u00b7 5 headings \u00b7 1 table"},
        {1234, 5, 2, 3, "1,234 words \u00b7 5 headings \u00b7 2 tables \u00b7 3 images"},
        {0, 0, 0, 0, "0 words \u00b7 0 headings"},
        {10, 1, 0, 1, "10 words \u00b7 1 headings \u00b7 1 image"},
        {1234567, 0, 1200, 0, "1,234,567 words \u00b7 0 headings \u00b7 1200 tables"},
        {123, 2, 0, 0, "123 words \u00b7 2 headings"},
    };
    for (const auto& Case : Cases) {
        ImportedProposal Result;
        Result.WordCount = Case.Words;
        // The heading count comes from the length of this list, so it is filled with that many
        // equal texts.
        Result.HeadingTexts = QStringList(Case.Headings, QStringLiteral("H"));
        Result.TableCount = Case.Tables;
        Result.ImageCount = Case.Images;
        EXPECT_EQ(Result.summary_text(), QString::fromUtf8(Case.Summary));
    }
}

TEST(ImportRecords, DefaultsBelongToEachRecord) {
    Block First;
    EXPECT_EQ(First.SourcePage, 1);
    EXPECT_EQ(First.RuleWidthPercent, 100.0);
    First.Rows.append({QStringLiteral("cell")});
    EXPECT_TRUE(Block().Rows.isEmpty());

    const ImportedProposal Result;
    EXPECT_TRUE(Result.PreserveSourceFormatting);
    EXPECT_EQ(Result.ShowPageNumbers, std::nullopt);
    // These are optionals, so the test asks whether a margin is set; a margin of 0.0 would count
    // as set.
    EXPECT_FALSE(Result.MarginTopCm || Result.MarginBottomCm || Result.MarginLeftCm || Result.MarginRightCm);
    EXPECT_EQ(PageFurniture().ShowPageNumbers, std::nullopt);
}

TEST(ImportRecords, FormFieldIsExchangedWithItsTenKeysInOrder) {
    const FormField Field{.Name = QStringLiteral("org"),
                          .Label = QStringLiteral("Organisation"),
                          .Placeholder = QStringLiteral("Type here"),
                          .Source = QStringLiteral("docx")};
    const JsonValue Written = to_json_safe(Field);
    // Comparing the written text, not the parsed value, is what pins the key order. The six fields
    // not set above must still appear, with their defaults.
    EXPECT_EQ(write_json(Written, JsonStyle::Compact),
              QStringLiteral("{\"Name\": \"org\", \"Label\": \"Organisation\", \"Value\": \"\", \"Placeholder\": "
                             "\"Type here\", \"MaxLength\": 0, \"Kind\": \"text\", \"Source\": \"docx\", "
                             "\"PrintedLabel\": \"\", \"Options\": [], \"Asks\": \"\"}"));
    EXPECT_EQ(from_json_safe<FormField>(Written), Field);
}

TEST(ImportRecords, ErrorsAndTheImporterBase) {
    try {
        throw UnsupportedProposalFormatError(QStringLiteral(".txt can't be imported."));
    } catch (const ProposalImportError& Error) {
        EXPECT_EQ(Error.message(), QStringLiteral(".txt can't be imported."));
    }
    // The smallest importer that can be built: it returns its FilePath as the title, which shows
    // that the base collapses the double slash without needing the file to exist.
    class Stub : public ProposalImporter {
    public:
        using ProposalImporter::ProposalImporter;
        ImportedProposal load() override { return ImportedProposal{.Title = FilePath}; }
    };
    Stub Importer(QStringLiteral("/no/such//folder/plan.docx"));
    EXPECT_EQ(Importer.load().Title, QStringLiteral("/no/such/folder/plan.docx"));
}
