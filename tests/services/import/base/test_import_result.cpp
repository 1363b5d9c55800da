/*
 * Follows blocks and runs into a finished import result. The small builders below make runs and
 * blocks from plain texts; the tests then strip typed list markers, count words, and let
 * _build_result derive its headings, sections and counts from a block list. Page furniture is
 * passed in separately and must reach the result unchanged, with unset values still unset.
 */
#include <gtest/gtest.h>

#include "services/import/base/block_renderer.h"
#include "services/import/base/import_result.h"

using namespace proposal_import;

// Inside a test body, plain "Run" names the fixture's own Run().
using RunRecord = proposal_import::Run;

namespace {

QStringList texts(const QList<RunRecord>& Runs) {
    QStringList Texts;
    for (const RunRecord& Item : Runs) {
        Texts.append(Item.Text);
    }
    return Texts;
}

// Each run is made bold so that a copy which loses its formatting can be told from a faithful one.
QList<RunRecord> runs(const QStringList& Texts) {
    QList<RunRecord> Runs;
    for (const QString& Text : Texts) {
        Runs.append(RunRecord{.Text = Text, .IsBold = true});
    }
    return Runs;
}

Block heading(const char* Text) {
    return Block{
        .Kind = QStringLiteral("heading"), .Html = QString::fromUtf8(Text), .PlainText = QString::fromUtf8(Text)};
}

// Html and PlainText get the same text, so it must hold no characters that need escaping.
Block paragraph(const char* Text, int Page = 1) {
    Block Item{
        .Kind = QStringLiteral("paragraph"), .Html = QString::fromUtf8(Text), .PlainText = QString::fromUtf8(Text)};
    Item.SourcePage = Page;
    return Item;
}

}  // namespace

TEST(ImportResult, StripListMarkerTakesTheTypedMarkerOffTheCopies) {
    // A marker may be spread over several runs, and runs left empty by its removal are dropped: "
    // 10) Bud", "get" becomes "Bud", "get". If nothing would remain after the marker, the runs
    // come back as given, empty ones included. Only one marker is taken off, so a second bullet
    // stays as text.
    const struct {
        const char* Name;
        QStringList Given;
        QStringList Kept;
    } Cases[] = {
        {"bullet over three runs", {"\u2022", " ", "Train teachers"}, {"Train teachers"}},
        {"bullet glued to the word", {"\u2022Train"}, {"Train"}},
        {"dash glued to the word", {"-Train"}, {"-Train"}},
        {"white space around the marker", {" \u00a0", "\u2013 \t", "Plan", ""}, {"Plan"}},
        {"marker split inside a run", {"  10) Bud", "get"}, {"Bud", "get"}},
        {"marker alone", {"\u2022", "", "  "}, {"\u2022", "", "  "}},
        {"number alone", {"1.  "}, {"1.  "}},
        {"number before a capital", {"3.Methods"}, {"Methods"}},
        {"not a list number", {"1.1 Background"}, {"1.1 Background"}},
        {"amount", {"3.5 million"}, {"3.5 million"}},
        {"three digits", {"100. Results"}, {"100. Results"}},
        {"lower-case after the point", {"1.introduction"}, {"1.introduction"}},
        // Lettered and Roman steps of a nested list are list markers too.
        {"lettered item", {"a) Item"}, {"Item"}},
        {"roman item", {"iv) Item"}, {"Item"}},
        {"a word in brackets", {"(a) Item"}, {"(a) Item"}},
        {"two bullets", {"\u2022 \u2022 Twice"}, {"\u2022 Twice"}},
        {"inner line feed", {"\u2022 Two\nlines"}, {"\u2022 Two\nlines"}},
        {"no runs", {}, {}},
    };
    for (const auto& Case : Cases) {
        const QList<RunRecord> Given = runs(Case.Given);
        const QList<RunRecord> Kept = _strip_list_marker(Given);
        EXPECT_EQ(texts(Kept), Case.Kept) << Case.Name;
        EXPECT_EQ(texts(Given), Case.Given) << Case.Name;  // the caller's runs stay as they were
        for (const RunRecord& Item : Kept) {
            EXPECT_TRUE(Item.IsBold) << Case.Name;  // copies keep every field
        }
    }
}

TEST(ImportResult, CountWordsReadsCellsWithoutTheirTags) {
    // A table is counted from its cells and its PlainText is ignored. A tag separates words, so
    // "Bud", "get" and "line" make three; "&amp;" and the lone dash add one each, which gives the
    // 5 expected below.
    const Block Table{
        .Kind = QStringLiteral("table"),
        .PlainText = QStringLiteral("not counted at all"),
        .Rows = {{QStringLiteral("<b>Bud</b>get line"), QStringLiteral("&amp;")}, {QStringLiteral(" - ")}}};
    const Block Contents{.Kind = QStringLiteral("table"),
                         .Rows = {{QStringLiteral("Budget"), QStringLiteral("4")}},
                         .TableStyle = QStringLiteral("leader")};
    const Block Picture{.Kind = QStringLiteral("image")};
    EXPECT_EQ(_count_words({}), 0);
    // The no-break space separates words like a plain blank, and a picture adds none.
    EXPECT_EQ(_count_words({paragraph("  Two\u00a0words  "), Picture}), 2);
    EXPECT_EQ(_count_words({Table}), 5);
    // The words of a "leader" table do count: two from its cells and two from the heading.
    EXPECT_EQ(_count_words({Contents, heading("Annex B")}), 4);
}

TEST(ImportResult, BuildResultCountsTheBlocks) {
    // One block with three pictures counts as three images. Its page, 7, is higher than that of
    // the last block, 5, so the page count must come from the highest page and not from the end of
    // the list.
    Block Row{.Kind = QStringLiteral("image"), .Images = {{"a", 0}, {"b", 0}, {"c", 0}}};
    Row.SourcePage = 7;
    const QList<Block> Blocks = {
        heading("3.1 Specific objectives"),
        paragraph("One two three"),
        heading("Executive summary"),
        heading("Project Budget"),
        heading("2. Budget"),
        heading("Objectives and specific objectives"),
        Block{.Kind = QStringLiteral("bullet"), .PlainText = QStringLiteral("item")},
        Block{.Kind = QStringLiteral("table"), .Rows = {{QStringLiteral("cell")}}},
        Block{.Kind = QStringLiteral("table"),
              .Rows = {{QStringLiteral("Budget"), QStringLiteral("4")}},
              .TableStyle = QStringLiteral("leader")},
        Block{.Kind = QStringLiteral("rule")},
        Row,
        Block{.Kind = QStringLiteral("image"), .ImageUri = QStringLiteral("d")},
        paragraph("Last", 5),
    };
    const ImportedProposal Result = _build_result(Blocks, QStringLiteral("Plan"),
                                                  QStringLiteral("/tmp/in/Plan 2026.docx"), {QStringLiteral("note")});
    EXPECT_EQ(Result.Title, QStringLiteral("Plan"));
    EXPECT_EQ(Result.SourceFileName, QStringLiteral("Plan 2026.docx"));
    EXPECT_EQ(Result.ContentHtml, blocks_to_html(Blocks));
    EXPECT_EQ(Result.HeadingTexts, QStringList({"3.1 Specific objectives", "Executive summary", "Project Budget",
                                                "2. Budget", "Objectives and specific objectives"}));
    // Sections first, in standard order, each once; an alias names the standard section.
    EXPECT_EQ(Result.RecognizedSectionNames, QStringList({"Executive Summary", "Budget", "Specific Objectives"}));
    EXPECT_EQ(Result.ParagraphCount, 2);
    // The "leader" table is left out of this count, though its words are in the total below.
    EXPECT_EQ(Result.TableCount, 1);
    EXPECT_EQ(Result.ImageCount, 4);
    EXPECT_EQ(Result.SourcePageCount, 7);
    // Headings give 13 words, the two paragraphs 4, the bullet 1, the plain table 1 and the
    // "leader" table 2.
    EXPECT_EQ(Result.WordCount, 21);
    EXPECT_EQ(Result.Warnings, QStringList({"note"}));
    EXPECT_EQ(Result.Blocks, Blocks);
    EXPECT_EQ(Result.summary_text(), QStringLiteral("21 words \u00b7 5 headings \u00b7 1 table \u00b7 4 images"));
}

TEST(ImportResult, BuildResultOfNothingAndTheFurniture) {
    const ImportedProposal Empty = _build_result({}, QString(), QStringLiteral("empty.pdf"), {});
    // With no blocks there is no highest page, and the count is still 1, not 0.
    EXPECT_EQ(Empty.SourcePageCount, 1);
    EXPECT_EQ(Empty.ContentHtml, blocks_to_html({}));
    EXPECT_TRUE(Empty.HeadingTexts.isEmpty() && Empty.RecognizedSectionNames.isEmpty());
    EXPECT_EQ(Empty.ParagraphCount + Empty.TableCount + Empty.ImageCount + Empty.WordCount, 0);
    EXPECT_EQ(Empty.ShowPageNumbers, std::nullopt);
    EXPECT_EQ(Empty.MarginTopCm, std::nullopt);

    ResultFurniture Furniture;
    Furniture.HeaderText = QStringLiteral("Plan \u2014 {page}");
    // An explicit false has to stay different from unset: an empty optional doesn't compare equal
    // to false, so the check below would fail if the value were lost.
    Furniture.ShowPageNumbers = false;
    Furniture.MarginLeftCm = 2.54;
    Furniture.EmbeddedFontFamilies =
        QMap<QString, QString>{{QStringLiteral("ABCDEF+Calibri"), QStringLiteral("Calibri")}};
    const ImportedProposal Furnished =
        _build_result({paragraph("Text", 2)}, QString(), QStringLiteral("in.pdf"), {}, Furniture);
    EXPECT_EQ(Furnished.HeaderText, QStringLiteral("Plan \u2014 {page}"));
    EXPECT_TRUE(Furnished.FooterText.isEmpty());
    EXPECT_EQ(Furnished.ShowPageNumbers, false);
    EXPECT_EQ(Furnished.MarginLeftCm, 2.54);
    // Each margin is carried on its own; setting the left one must not give the others a value.
    EXPECT_EQ(Furnished.MarginTopCm, std::nullopt);
    EXPECT_EQ(Furnished.EmbeddedFontFamilies.value(QStringLiteral("ABCDEF+Calibri")), QStringLiteral("Calibri"));
    EXPECT_TRUE(Furnished.EmbeddedFontSamples.isEmpty());
    EXPECT_TRUE(Furnished.PreserveSourceFormatting);
    // A single block on page 2 makes two pages, since pages are not counted by blocks.
    EXPECT_EQ(Furnished.SourcePageCount, 2);
}
