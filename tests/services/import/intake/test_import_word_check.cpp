// Every import reads its file a second time, plainly, and names the words of the file the
// landed page lacks: the plain reading keeps what is shown and nothing twice, and the
// comparison tells a loss above the noise in the writer's words.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/word_fixture.h"

namespace {

QByteArray run(const QByteArray& Text) {
    return "<w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r>";
}

}  // namespace

TEST(ImportWordCheck, ThePlainReadingKeepsWhatTheFileShowsOnce) {
    QTemporaryDir Folder;
    WordFixture Fixture;
    Fixture.Body =
        // A word split over runs stays one word; a tab parts two.
        "<w:p>" + run("Clean wa") + run("ter for") + "<w:r><w:tab/></w:r>" + run("Dala") + "</w:p>" +
        // Deleted runs and field codes are not shown.
        "<w:p>" + run("Kept") + "<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>Struck</w:delText></w:r></w:del>" +
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE \\* MERGEFORMAT</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
        run("3") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
        // A text box's paragraphs, in a content control, once though the file holds a copy
        // for older readers.
        "<w:p><w:r><mc:AlternateContent "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"wps\">"
        "<w:drawing><w:txbxContent><w:sdt><w:sdtContent><w:p>" +
        run("Annual plan of the delta") +
        "</w:p></w:sdtContent></w:sdt></w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict>"
        "<w:txbxContent><w:p>" +
        run("Annual plan of the delta") + "</w:p></w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r>" +
        run("Anchor line") + "</w:p>" +
        // A Contents entry is the import's to rebuild.
        "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>" + run("Budget") + "<w:r><w:tab/></w:r>" + run("7") + "</w:p>";
    Fixture.Footnotes = "<w:footnote w:id=\"1\"><w:p>" + run("Survey of 2023.") + "</w:p></w:footnote>";
    Fixture.Header = "<w:p>" + run("Arewa proposal") + "</w:p>";
    const QString Path = write_word_fixture(Fixture, Folder.filePath(QStringLiteral("plain.docx")));

    const std::optional<QStringList> Paragraphs = plain_file_paragraphs(Path);
    ASSERT_TRUE(Paragraphs.has_value());
    EXPECT_EQ(*Paragraphs, QStringList({"Clean water for Dala", "Kept3", "Annual plan of the delta", "Anchor line",
                                        "Survey of 2023.", "Arewa proposal"}));
    // Kinds without a plain reading here are not checked.
    EXPECT_FALSE(plain_file_paragraphs(Folder.filePath(QStringLiteral("notes.rtf"))).has_value());
}

TEST(ImportWordCheck, AShortfallAboveTheNoiseIsNamedWithItsWords) {
    const QStringList File = {
        QStringLiteral("Arewa Community Health Initiative requests USD 148,500 over 24 months."),
        QStringLiteral("Exchange rate of the Central Bank of Nigeria on 2 January 2026."),
        QStringLiteral("Births attended 38% 60%"),
    };
    const struct {
        const char* Name;
        QString Page;
        int NamedFigures;
        int Missing;
        bool IsTold;
    } Cases[] = {
        {"every word, in another case and form",
         QStringLiteral("AREWA community health initiative requests usd 148,500 over 24 months\n"
                        "Exchange rate of the Central Bank of Nigeria on 2 January 2026\nBirths attended 38% 60%"),
         0, 0, false},
        {"a word short is noise",
         QStringLiteral("Arewa Community Health Initiative requests USD 148,500 over 24 months. Exchange rate of the "
                        "Central Bank of Nigeria on 2 January 2026. Births attended 38%"),
         0, 1, false},
        {"the figures the plan names as left out",
         QStringLiteral("Arewa Community Health Initiative requests USD over 24 months. Exchange rate of the Central "
                        "Bank of Nigeria on 2 January 2026. Births attended"),
         3, 0, false},
        {"a note left out", QStringLiteral("Arewa Community Health Initiative requests USD 148,500 over 24 months."), 0,
         16, true},
    };
    for (const auto& Each : Cases) {
        const WordShortfall Shortfall = word_shortfall(File, Each.Page, Each.NamedFigures);
        EXPECT_EQ(Shortfall.FileWords, 26) << Each.Name;
        EXPECT_EQ(Shortfall.Missing, Each.Missing) << Each.Name;
        EXPECT_EQ(!word_shortfall_note(Shortfall).isEmpty(), Each.IsTold) << Each.Name;
    }
    EXPECT_EQ(word_shortfall_note(word_shortfall(File, Cases[3].Page)),
              QStringLiteral("16 words of the file are not on the page, among them \u201CExchange rate of the "
                             "\u2026\u201D and \u201CBirths attended 38% 60%\u201D. Check them against the original "
                             "(\U0001F552 History)."));

    // The plan of a file landed as written says it; a page built anew (a rewrite, a donor's
    // form) is not held to the file's words.
    ImportPlan Plan;
    note_whose_proposal(Plan, true);
    note_import_word_shortfall(Plan, File, Cases[3].Page);
    EXPECT_EQ(Plan.Notes.size(), 1);
    ImportPlan Rewritten;
    note_whose_proposal(Rewritten, false);
    note_import_word_shortfall(Rewritten, File, Cases[3].Page);
    EXPECT_TRUE(Rewritten.Notes.isEmpty());
}
