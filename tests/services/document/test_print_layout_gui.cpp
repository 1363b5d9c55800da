/*
 * Checks how a proposal is prepared for print: which first page is a cover, what the header and
 * footer strips say and how tall they are, and how the export copy is typeset. Most tests build a
 * small document or record by hand, call one layout function and compare the result with a table
 * of cases. Cover detection comes first because later steps lean on it: page labels subtract the
 * cover, and the typography leaves the spacing of the cover's own lines alone. Export tests work
 * on documents loaded from HTML, either through the full print build or by calling loading and
 * typography one after the other. Tests that print a date hold a pinned clock, so the expected
 * text is fixed.
 */
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include "models/proposal.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "tests/support/document_builder.h"
#include "tests/support/pinned_clock.h"
#include "utils/text_utils.h"

namespace {

// Gives exactly Count words as far as the cover limit is concerned: words(3) is "word word word".
// The trim drops the blank after the last word, so a paragraph ends on a letter.
QString words(int Count) {
    return QStringLiteral("word ").repeated(Count).trimmed();
}

}  // namespace

// Pins the cover rule from both sides. Words are summed over the blocks before the break, so 100 +
// 60 = 160 still makes a cover and 100 + 61 = 161 does not. A break and visible text after it are
// both required: a following paragraph of blanks and a zero-width space counts as nothing, and so
// does a first page made of those.
TEST(CoverPage, ShortFirstPageClosedByABreakWithTextAfter) {
    const struct {
        const char* Name;
        QStringList Cover;
        QTextFormat::PageBreakFlags LastPolicy;  // on the cover's last block
        bool HasBreakBlock;                      // an empty block breaking before
        QString After;
        int Count;
    } Cases[] = {
        {"40 words", {words(10), words(30)}, QTextFormat::PageBreak_Auto, true, "Body", 1},
        {"160 words", {words(100), words(60)}, QTextFormat::PageBreak_Auto, true, "Body", 1},
        {"161 words", {words(100), words(61)}, QTextFormat::PageBreak_Auto, true, "Body", 0},
        {"break after", {words(3)}, QTextFormat::PageBreak_AlwaysAfter, false, "Body", 1},
        {"break after at 161", {words(100), words(61)}, QTextFormat::PageBreak_AlwaysAfter, false, "Body", 0},
        {"nothing after", {words(3)}, QTextFormat::PageBreak_Auto, true, " \u200b ", 0},
        {"no words", {" \u200b "}, QTextFormat::PageBreak_AlwaysAfter, false, "Body", 0},
        {"zero-width joins", {"one\u200btwo"}, QTextFormat::PageBreak_Auto, true, "Body", 1},
        {"no break", {words(3)}, QTextFormat::PageBreak_Auto, false, "Body", 0},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        DocumentBuilder Build(Document);
        for (qsizetype Index = 0; Index < Case.Cover.size(); ++Index) {
            // Only the last cover paragraph takes the case's policy. A break on an earlier one
            // would end the first page too soon and leave the later words out of the count.
            Build.paragraph(Case.Cover[Index],
                            Index + 1 == Case.Cover.size() ? Case.LastPolicy : QTextFormat::PageBreak_Auto);
        }
        // The two ways to end a cover differ here: an empty block that breaks before itself, or
        // the last cover block breaking after itself. Without the extra block the position is -1,
        // which the expectation below must not use.
        const int BreakAt = Case.HasBreakBlock ? Build.paragraph(QString(), QTextFormat::PageBreak_AlwaysBefore) : -1;
        const int AfterAt = Build.paragraph(Case.After);
        EXPECT_EQ(cover_page_count(Document), Case.Count) << Case.Name;
        // The cover ends where the next page's first block starts. With a break block that is the
        // empty block itself, otherwise the paragraph after the cover: "word word word" fills
        // positions 0 to 13, its block separator is 14, so the end is 15. No cover gives 0, which
        // is why callers can compare positions with the end without asking for the count first.
        const int ExpectedEnd = Case.Count == 0 ? 0 : (Case.HasBreakBlock ? BreakAt : AfterAt);
        EXPECT_EQ(cover_end_position(Document), ExpectedEnd) << Case.Name;
    }
}

// Edge cases of what counts as a word, as text after the break and as the first break. Each part
// uses its own document so that positions start again from 0.
TEST(CoverPage, LeadingBlanksTablesAndPictures) {
    // A break at the very top, after only empty blocks, is not a cover's end.
    QTextDocument Top;
    DocumentBuilder TopBuild(Top);
    TopBuild.paragraph(QString());
    TopBuild.paragraph(QStringLiteral("Title"), QTextFormat::PageBreak_AlwaysBefore);
    TopBuild.paragraph(QStringLiteral("Body"), QTextFormat::PageBreak_AlwaysBefore);
    // The count passes over the break in front of the title and finds the page closed by the break
    // before "Body". The position checked next follows another rule: the empty block takes
    // position 0, so the title's block starts at 1.
    EXPECT_EQ(cover_page_count(Top), 1);
    // The end follows the first block that breaks, the early one included.
    EXPECT_EQ(cover_end_position(Top), 1);

    // An empty table after the break counts as text.
    QTextDocument Table;
    DocumentBuilder TableBuild(Table);
    TableBuild.paragraph(QStringLiteral("Title"), QTextFormat::PageBreak_AlwaysAfter);
    TableBuild.table({{"", ""}});
    EXPECT_EQ(cover_page_count(Table), 1);

    // A top-level table with too many words before the first break.
    QTextDocument Wordy;
    DocumentBuilder WordyBuild(Wordy);
    // Two cells of 90 words make 180, over the limit of 160. Each cell alone would be under it, so
    // this fails if table text is skipped or if only one cell is counted.
    WordyBuild.table({{words(90), words(90)}});
    WordyBuild.paragraph(QStringLiteral("Body"), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(cover_page_count(Wordy), 0);

    // A picture alone is one word.
    QTextDocument Picture;
    DocumentBuilder PictureBuild(Picture);
    PictureBuild.paragraph(QString());
    QTextImageFormat Image;
    Image.setName(QStringLiteral("logo.png"));
    // The picture goes into the empty first paragraph, so the page holds no typed word at all. It
    // has to count as one, or the page would be as empty as the "no words" case and make no cover.
    PictureBuild.cursor().insertImage(Image);
    const int After = PictureBuild.paragraph(QStringLiteral("Body"), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(cover_page_count(Picture), 1);
    EXPECT_EQ(cover_end_position(Picture), After);
}

// An imported document's sections carry their anchors and its cover none: a short first
// page that holds a section (a form's first questions, a one-paragraph summary) is body.
TEST(CoverPage, AFirstPageHoldingASectionIsNoCover) {
    // Both passes build the same text and the same break, and only the anchor differs. The
    // unanchored pass shows that the page would be a cover by length and break, so the anchor
    // alone must account for the change to 0.
    for (const bool IsAnchored : {false, true}) {
        QTextDocument Document;
        DocumentBuilder Build(Document);
        Build.paragraph(QStringLiteral("Application Form 2027"));
        QTextCursor Cursor = Build.cursor();
        Cursor.insertBlock();
        QTextCharFormat Heading;
        if (IsAnchored) {
            Heading.setAnchor(true);
            Heading.setAnchorNames({QStringLiteral("tm-sec-s2")});
        }
        Cursor.insertText(QStringLiteral("2.1 What problem does the project address?"), Heading);
        Build.paragraph(QStringLiteral("Part 3"), QTextFormat::PageBreak_AlwaysBefore);
        EXPECT_EQ(cover_page_count(Document), IsAnchored ? 0 : 1) << IsAnchored;
        // Count and end position have to agree: a page that is not a cover gives position 0, and a
        // cover gives a position past the start.
        EXPECT_EQ(cover_end_position(Document) > 0, !IsAnchored) << IsAnchored;
    }
}

// A short first page that is the Contents (the maker's own, a Word file's "Table of Contents",
// a form's "2. Index") is front matter numbered with the body, not a cover; a cover whose
// lines merely mention the contents stays a cover.
TEST(CoverPage, AContentsPageOnTheFirstSheetIsNoCover) {
    // The first three pages are recognised by their heading, with or without a leading number ("2.
    // Index"). In the last case the word "Contents" opens an ordinary paragraph under a real
    // title, which must not be enough.
    const struct {
        const char* Name;
        QString Html;
        int Covers;
    } Cases[] = {
        {"the maker's Contents page",
         QStringLiteral("<h1>Contents</h1><table><tr><td>Executive Summary</td><td>2</td></tr><tr><td>Budget</td>"
                        "<td>3</td></tr></table>"),
         0},
        {"a Word table of contents",
         QStringLiteral("<h1>Table of Contents</h1><p>1. Summary\t2</p><p>2. Budget\t3</p>"), 0},
        {"a form's index", QStringLiteral("<h2>2. Index</h2><p>Part A 2</p><p>Part B 3</p>"), 0},
        {"a cover naming its contents",
         QStringLiteral("<h1>Clean Water for Twelve Villages</h1><p>Contents: proposal and budget</p>"), 1},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        // The same ending is added to each case, since a cover needs a break and text after it.
        // Without it the expected zeros would come out for want of a break and would say nothing
        // about the contents heading.
        Document.setHtml(Case.Html +
                         QStringLiteral("<h1 style=\"page-break-before:always\">Executive Summary</h1><p>Body.</p>"));
        EXPECT_EQ(cover_page_count(Document), Case.Covers) << Case.Name;
    }
}

// Index is zero-based and counts the cover, while the label leaves it out: the number is Index -
// Cover + 1 and the total is Count - Cover. For index 1 of 5 sheets with one cover that is 1 of 4.
// An index inside the cover has no label, even when the cover is the whole document.
TEST(PageNumbers, CoverIsNotNumbered) {
    const struct {
        int Index, Count, Cover;
        std::optional<std::pair<int, int>> Label;
    } Cases[] = {
        {0, 5, 0, std::pair(1, 5)}, {4, 5, 0, std::pair(5, 5)}, {0, 5, 1, std::nullopt},
        {1, 5, 1, std::pair(1, 4)}, {1, 2, 1, std::pair(1, 1)}, {0, 1, 1, std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(page_number_label(Case.Index, Case.Count, Case.Cover), Case.Label) << Case.Index << "/" << Case.Count;
    }
}

// Follows a strip's text from its template to its parts: tokens are filled in, the text is split
// at the tab, and the page number takes its place in the footer. The outer blanks are trimmed and
// an unknown token such as "{other}" stays as typed.
TEST(StripTexts, TokensTabsAndThePageNumberSlot) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water");
    Record.DonorName = QStringLiteral("Water Trust");

    EXPECT_EQ(
        resolve_header_footer_text(QStringLiteral("  {title} for {donor}, p. {page}/{pages} {other} "), &Record, 2, 7),
        QStringLiteral("Clean Water for Water Trust, p. 2/7 {other}"));
    // Without a record both tokens are empty, and the "|" between them goes too, so the result is
    // an empty string and not a lone separator.
    EXPECT_EQ(resolve_header_footer_text(QStringLiteral("{title}|{donor}"), nullptr, 1, 1), QString());
    // Today from the program's clock, in English whatever the locale.
    {
        // The clock stays pinned until the end of this block, so the checks on "{date}" below have
        // to stay inside it.
        const PinnedClock Clock;  // 2026-03-05 14:07 UTC
        QLocale::setDefault(QLocale(QLocale::French));
        const QString Date = resolve_header_footer_text(QStringLiteral("{date}"), &Record, 1, 1);
        // The default locale belongs to the whole process. It is put back before the comparison so
        // that the checks and tests that follow do not run in French.
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(Date, QStringLiteral("05 March 2026"));
        // A title holding "{date}" gets the date; a donor holding "{title}" keeps it as typed.
        Proposal Tricky;
        // The two values show the order of replacement. The title goes in before the date is
        // looked for, so its "{date}" is filled; the donor goes in after titles are done, so its
        // "{title}" survives. Names must match exactly: "{Page}" and "{ page}" are plain text.
        Tricky.Title = QStringLiteral("Report {date}");
        Tricky.DonorName = QStringLiteral("{title} Fund");
        EXPECT_EQ(resolve_header_footer_text(QStringLiteral("{title} / {donor} {Page} { page}"), &Tricky, 1, 1),
                  QStringLiteral("Report 05 March 2026 / {title} Fund {Page} { page}"));
        EXPECT_EQ(resolve_static_tokens(QStringLiteral(" {donor}: Page {page} of {pages} "), Record),
                  QStringLiteral("Water Trust: Page {page} of {pages}"));
    }

    // Only the first tab divides the strip. In " left \t right\tmore " the second tab turns into a
    // space, giving "right more", and both parts are trimmed. Text without a tab comes back whole
    // as the left part, its outer blanks included.
    const struct {
        QString Text, Left, Right;
    } Splits[] = {
        {QStringLiteral(" no tab "), QStringLiteral(" no tab "), QString()},
        {QStringLiteral(" left \t right\tmore "), QStringLiteral("left"), QStringLiteral("right more")},
        {QStringLiteral("\tright"), QString(), QStringLiteral("right")},
    };
    for (const auto& Split : Splits) {
        EXPECT_EQ(print_layout::_split_strip_text(Split.Text), std::pair(Split.Left, Split.Right))
            << Split.Text.toStdString();
    }

    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    EXPECT_EQ(header_strip_text(&Record, 1, 3),
              std::pair(QStringLiteral("Clean Water"), QStringLiteral("Water Trust")));
    EXPECT_EQ(header_strip_text(nullptr, 1, 3), std::pair(QString(), QString()));

    // Expected holds the left, centre and right parts. The page number stands in the centre when
    // the footer has no text and moves to the right when it has some. There it replaces the part
    // after the tab: "Asha\tConfidential" prints "Confidential" only while numbers are off.
    const struct {
        const char* Name;
        QString Footer;
        bool ShowNumbers;
        std::tuple<QString, QString, QString> Expected;
    } Footers[] = {
        {"number alone, centred", QString(), true, {QString(), QStringLiteral("Page 2 of 3"), QString()}},
        {"nothing at all", QString(), false, {QString(), QString(), QString()}},
        {"left and the number",
         QStringLiteral("Asha\tConfidential"),
         true,
         {QStringLiteral("Asha"), QString(), QStringLiteral("Page 2 of 3")}},
        {"left and right",
         QStringLiteral("Asha\tConfidential"),
         false,
         {QStringLiteral("Asha"), QString(), QStringLiteral("Confidential")}},
        {"no tab",
         QStringLiteral("{donor}"),
         true,
         {QStringLiteral("Water Trust"), QString(), QStringLiteral("Page 2 of 3")}},
    };
    for (const auto& Case : Footers) {
        Record.FooterText = Case.Footer;
        Record.ShowPageNumbers = Case.ShowNumbers;
        EXPECT_EQ(footer_strip_text(&Record, 2, 3), Case.Expected) << Case.Name;
    }
    // With no record at all the footer still shows its page number, as an empty footer with
    // numbers on does.
    EXPECT_EQ(footer_strip_text(nullptr, 1, 1), std::make_tuple(QString(), QStringLiteral("Page 1 of 1"), QString()));
}

// A token with nothing to print takes its separator along, in the editor's strips, the
// PDF's and the Word file's alike, and never leaves a dangling " |".
TEST(StripTexts, AnEmptyTokenTakesItsSeparatorAlong) {
    // Held for the whole test, because the date appears both in the table of cases and in the
    // header checks after it.
    const PinnedClock Clock;  // 2026-03-05
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water");
    // One separator goes with each empty token, normally the one before it: "{title}: {donor} /
    // {date}" loses the colon and keeps the slash. A token at the start takes the one after it, so
    // "{donor} | {title}" leaves the bare title. Ordinary words are not separators, which is why
    // "Prepared for" stays. Each side of a tab is tidied separately and the tab itself remains,
    // since it decides what is left and what is right.
    const struct {
        QString Template, Resolved;
    } Cases[] = {
        {QStringLiteral("Asha Trust | {donor}"), QStringLiteral("Asha Trust")},
        {QStringLiteral("{donor} | {title}"), QStringLiteral("Clean Water")},
        {QStringLiteral("{title} | {donor} | {date}"), QStringLiteral("Clean Water | 05 March 2026")},
        {QStringLiteral("{title} \u2014 {donor}"), QStringLiteral("Clean Water")},
        {QStringLiteral("{donor}, {title}"), QStringLiteral("Clean Water")},
        {QStringLiteral("{title}: {donor} / {date}"), QStringLiteral("Clean Water / 05 March 2026")},
        {QStringLiteral("Page {page} of {pages} \u00B7 {donor}"), QStringLiteral("Page 2 of 7")},
        {QStringLiteral("{title} {donor} p. {page}"), QStringLiteral("Clean Water p. 2")},
        {QStringLiteral("Prepared for {donor}"), QStringLiteral("Prepared for")},
        {QStringLiteral("{donor} | {donor}"), QString()},
        {QStringLiteral("Asha | {donor}\tConfidential"), QStringLiteral("Asha\tConfidential")},
        {QStringLiteral("Asha\t{donor} | Confidential"), QStringLiteral("Asha\tConfidential")},
        // Text that only looks like a token keeps what stands beside it.
        {QStringLiteral("{Donor} | {title}"), QStringLiteral("{Donor} | Clean Water")},
        {QStringLiteral("A - B | {title}"), QStringLiteral("A - B | Clean Water")},
    };
    // A donor made only of a space and a no-break space must behave exactly like an empty one, so
    // the whole table runs for both.
    for (const QString& Donor : {QString(), QStringLiteral(" \u00A0")}) {
        Record.DonorName = Donor;
        for (const auto& Case : Cases) {
            EXPECT_EQ(resolve_header_footer_text(Case.Template, &Record, 2, 7), Case.Resolved)
                << Case.Template.toStdString();
        }
    }
    // Without a proposal there is neither title nor donor: nothing is left.
    EXPECT_EQ(resolve_header_footer_text(QStringLiteral("{title} | {donor}"), nullptr, 1, 1), QString());
    // The Word file's strips keep their page fields.
    EXPECT_EQ(resolve_static_tokens(QStringLiteral("{donor} | Page {page} of {pages}"), Record),
              QStringLiteral("Page {page} of {pages}"));
    // The header as the editor and the PDF draw it.
    Record.HeaderText = QStringLiteral("{title} | {donor}\t{donor} | {date}");
    // The donor stands last on the left side and first on the right side, so this covers the
    // separator before it and the one after it in a single header.
    EXPECT_EQ(header_strip_text(&Record, 1, 3),
              std::pair(QStringLiteral("Clean Water"), QStringLiteral("05 March 2026")));
    // A donor's name is printed where it is given.
    Record.DonorName = QStringLiteral("Water Trust");
    EXPECT_EQ(header_strip_text(&Record, 1, 3),
              std::pair(QStringLiteral("Clean Water | Water Trust"), QStringLiteral("Water Trust | 05 March 2026")));
}

// A strip takes its fixed height, 28 points for the header and 26 for the footer, as soon as its
// stored text is not blank; for the footer, page numbers are enough. The text is not resolved
// first, so a header of "{donor}" keeps its 28 points with no donor set, and a header of 200
// letters gets no more. This keeps the room for the body the same whatever the tokens turn into.
TEST(StripHeights, StripsExistByTheStoredTextsAlone) {
    // Points to centimetres by way of inches: 28 / 72 * 2.54 is about 0.988 and 26 / 72 * 2.54
    // about 0.917. Together they are 54 points, three quarters of an inch, which is the 1.905 in
    // the cases below.
    const double Header = 28.0 / 72.0 * 2.54;
    const double Footer = 26.0 / 72.0 * 2.54;
    const struct {
        const char* Name;
        QString HeaderText, FooterText;
        bool ShowNumbers;
        std::pair<double, double> Points;
        double TotalCm, HeaderCm;
    } Cases[] = {
        {"nothing", QString(), QString(), false, {0.0, 0.0}, 0.0, 0.0},
        {"a new proposal", QString(), QString(), true, {0.0, 26.0}, Footer, 0.0},
        {"blank header", QStringLiteral(" \t\n"), QString(), true, {0.0, 26.0}, Footer, 0.0},
        {"footer text, numbers off", QString(), QStringLiteral("Asha"), false, {0.0, 26.0}, Footer, 0.0},
        {"header of an empty token", QStringLiteral("{donor}"), QString(), false, {28.0, 0.0}, Header, Header},
        {"both", QStringLiteral("x"), QString(), true, {28.0, 26.0}, 1.905, Header},
        {"long header", QString(200, u'h'), QStringLiteral("f"), false, {28.0, 26.0}, 1.905, Header},
    };
    for (const auto& Case : Cases) {
        Proposal Record;
        Record.HeaderText = Case.HeaderText;
        Record.FooterText = Case.FooterText;
        Record.ShowPageNumbers = Case.ShowNumbers;
        EXPECT_EQ(header_footer_heights_pt(Record), Case.Points) << Case.Name;
        EXPECT_DOUBLE_EQ(header_footer_height_cm(Record), Case.TotalCm) << Case.Name;
        EXPECT_DOUBLE_EQ(header_height_cm(Record), Case.HeaderCm) << Case.Name;
    }
    // Layout pixels are 96 to the inch and points 72. The ratio is compared exactly, because
    // lengths converted with it are compared exactly elsewhere in these tests.
    EXPECT_EQ(PT_TO_LAYOUT_PX, 96.0 / 72.0);
    EXPECT_EQ(8.0 * PT_TO_LAYOUT_PX, 10.666666666666666);
}

// ---------------------------------------------------------------------------------------
// The export copy.

namespace {

// Returns the first block in document order that starts with Text, so a short text can match
// several: "Inserted" finds the heading only because it stands before "Inserted body". A miss is
// recorded as a failure without stopping the test, and the invalid block returned must be checked
// before its contents are read.
QTextBlock block_starting(const QTextDocument& Document, const QString& Text) {
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        if (Block.text().startsWith(Text)) {
            return Block;
        }
    }
    ADD_FAILURE() << "no block starting " << Text.toStdString();
    return {};
}

// Reads the block's first run only. For "Body bold red words" that is the plain run before the
// bold one, so formats further along the line need their own walk over the fragments.
QTextCharFormat format_of(const QTextDocument& Document, const QString& Text) {
    const QTextBlock Block = block_starting(Document, Text);
    return Block.isValid() ? Block.begin().fragment().charFormat() : QTextCharFormat();
}

// A format that names no font family gives an empty string, so a missing family shows up as a
// failed comparison and not as a read past an empty list.
QString first_family(const QTextCharFormat& Format) {
    const QStringList Families = Format.fontFamilies().toStringList();
    return Families.isEmpty() ? QString() : Families.first();
}

// One text for both export modes, so that differences between them come from Preserve alone. The
// first three blocks hold seven words and are closed by the break before "Heading One", which
// makes them a cover. Their sizes of 40 and 28 points are far from the typography's own, so it is
// plain which were kept. The banner and the guide line, the latter indented, are there to be
// removed.
Proposal typography_proposal(bool Preserve) {
    Proposal Record;
    Record.ThemeName = QStringLiteral("Modern Blue");
    Record.PreserveSourceFormatting = Preserve;
    Record.ContentHtml = QStringLiteral(
        "<h1><span style=\"font-size:40pt;\">Cover Title</span></h1>"
        "<p><span style=\"font-size:28pt;\">Cover Line</span></p>"
        "<p>Plain cover line</p>"
        "<h1 style=\"page-break-before:always;\">Heading One</h1>"
        "<h2>Heading Two</h2><h3>Heading Three</h3><h4>Heading Four</h4>"
        "<p>Body <b>bold</b> <i><span style=\"color:#ff0000;\">red</span></i> words</p>"
        "<p>\u26A1 AI-generated \u2014 review before sending</p>"
        "<p>  \U0001F4CB Guide: say who benefits</p>"
        "<p>Closing paragraph</p>");
    return Record;
}

}  // namespace

// Checks the finished copy for its document-wide settings, then repeats loading and typography by
// hand to check each block. The second route is needed for exact sizes and margins on the cover,
// which the full build changes afterwards.
TEST(ExportCopy, WordTypographyOnHeadingsBodyAndCover) {
    const std::unique_ptr<QTextDocument> Copy = build_print_document(typography_proposal(false));
    const ThemeDefinition& Theme = theme_for(QStringLiteral("Modern Blue"));
    EXPECT_EQ(Copy->documentMargin(), 0.0);
    EXPECT_EQ(Copy->defaultFont().pointSizeF(), BODY_POINT_SIZE);
    EXPECT_EQ(Copy->defaultFont().family(), Theme.BodyFontFamily);
    EXPECT_FALSE(Copy->toPlainText().contains(QStringLiteral("AI-generated")));
    EXPECT_FALSE(Copy->toPlainText().contains(QStringLiteral("Guide")));

    // The typography itself, before the export copy's first-page settling grows the cover.
    QTextDocument Typeset;
    Typeset.setDefaultFont(Copy->defaultFont());
    load_export_content(Typeset, typography_proposal(false));
    apply_word_typography(Typeset, Theme);
    // The same content loaded with the same font but not typeset. It supplies the margins the
    // cover's lines came with, which the typography is expected to leave as they are.
    QTextDocument Loaded;
    Loaded.setDefaultFont(Copy->defaultFont());
    load_export_content(Loaded, typography_proposal(false));
    // Block margins are in layout pixels while the typography is given in points: 16 points before
    // a heading become 21.33 pixels, 6 after it become 8, and 8 after a body paragraph become
    // 10.67.
    const double Before = 16.0 * 96.0 / 72.0;
    const double HeadingAfter = 6.0 * 96.0 / 72.0;
    const double BodyAfter = 8.0 * 96.0 / 72.0;
    const struct {
        const char* Text;
        double Size;
        bool Bold;
        bool Heading;
    } Cases[] = {
        {"Cover Title", 16.0, true, true},  // a heading on the cover is typeset like any heading
        {"Cover Line", 28.0, false, false},  {"Plain cover line", 12.0, false, false},  // spacing kept
        {"Heading One", 16.0, true, true},   {"Heading Two", 13.0, true, true},
        {"Heading Three", 12.5, true, true}, {"Heading Four", 12.0, true, true},
        {"Body", 12.0, false, false},        {"Closing paragraph", 12.0, false, false},
    };
    for (const auto& Case : Cases) {
        const QString Text = QString::fromUtf8(Case.Text);
        const QTextBlock Block = block_starting(Typeset, Text);
        const QTextCharFormat Format = format_of(Typeset, Text);
        EXPECT_EQ(Format.fontPointSize(), Case.Size) << Case.Text;
        EXPECT_EQ(Format.fontWeight() >= QFont::Bold, Case.Bold) << Case.Text;
        // Qt gives imported HTML headings a relative size step besides any point size. Left in
        // place it would be applied on top of the size checked above, and the heading would not be
        // drawn at that size.
        EXPECT_FALSE(Format.hasProperty(QTextFormat::FontSizeAdjustment)) << Case.Text;
        EXPECT_EQ(first_family(Format), Case.Heading ? Theme.HeaderFontFamily : Theme.BodyFontFamily) << Case.Text;
        // Proportional height is a percentage, so 138 means 1.38 times the line's natural height.
        // The type has to be checked with the number, since the same 138 under a fixed type would
        // be a length.
        EXPECT_EQ(Block.blockFormat().lineHeight(), 138.0) << Case.Text;
        EXPECT_EQ(Block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight)) << Case.Text;
        // The cover's own lines keep the spacing they came with, which its fit spreads.
        const bool IsCoverLine =
            !Case.Heading && block_starting(Typeset, Text).position() < cover_end_position(Typeset);
        const QTextBlockFormat Source = block_starting(Loaded, Text).blockFormat();
        EXPECT_EQ(Block.blockFormat().topMargin(), IsCoverLine    ? Source.topMargin()
                                                   : Case.Heading ? Before
                                                                  : 0.0)
            << Case.Text;
        EXPECT_EQ(Block.blockFormat().bottomMargin(), IsCoverLine    ? Source.bottomMargin()
                                                      : Case.Heading ? HeadingAfter
                                                                     : BodyAfter)
            << Case.Text;
        // The block's own character format takes the level size, on the cover too.
        EXPECT_EQ(Block.charFormat().fontPointSize(), Case.Heading ? Case.Size : 12.0) << Case.Text;
    }
    // Runs keep what the typography does not own.
    const QTextBlock Body = block_starting(Typeset, QStringLiteral("Body"));
    bool SawBold = false;
    bool SawRed = false;
    // A block is divided into fragments where the character format changes, so "bold" and "red"
    // each come up as a fragment of their own. The flags gather over the whole walk, because each
    // is set by a different fragment.
    for (auto It = Body.begin(); !It.atEnd(); ++It) {
        const QTextCharFormat Format = It.fragment().charFormat();
        SawBold = SawBold || (It.fragment().text() == QStringLiteral("bold") && Format.fontWeight() >= QFont::Bold);
        SawRed = SawRed || (It.fragment().text() == QStringLiteral("red") && Format.fontItalic() &&
                            Format.foreground().color() == QColor(Qt::red));
    }
    EXPECT_TRUE(SawBold);
    EXPECT_TRUE(SawRed);
}

// With the source formatting preserved the title keeps its 40 points, where the typography would
// set 16, and the line height is not the typography's 138. The clean-up still happens: the
// relative heading size is dropped and the editor's banner is removed, while the page break that
// ends the cover stays.
TEST(ExportCopy, PreservedSourceFormattingKeepsItsOwnSizes) {
    const std::unique_ptr<QTextDocument> Copy = build_print_document(typography_proposal(true));
    const QTextCharFormat Title = format_of(*Copy, QStringLiteral("Cover Title"));
    EXPECT_EQ(Title.fontPointSize(), 40.0);
    EXPECT_FALSE(Title.hasProperty(QTextFormat::FontSizeAdjustment));
    const QTextBlock Heading = block_starting(*Copy, QStringLiteral("Heading One"));
    EXPECT_NE(Heading.blockFormat().lineHeight(), 138.0);
    EXPECT_TRUE(Heading.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_FALSE(Copy->toPlainText().contains(QStringLiteral("AI-generated")));
}

TEST(ExportCopy, FirstBlockBreakFlags) {
    // Builds a print copy and reports whether its first block breaks before and after, in that
    // order. The answer is taken out as two plain bools because the copy is destroyed when the
    // lambda returns.
    const auto Flags = [](const QString& Html) {
        Proposal Record;
        Record.ContentHtml = Html;
        const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
        const QTextBlock First = Copy->firstBlock();
        return std::pair(bool(First.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore),
                         bool(First.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter));
    };
    // A break before the first block, or after a first block with nothing visible in it, would
    // print an empty first sheet, so both are dropped. A zero-width space and a blank count as
    // nothing visible. In the last case the two flags part ways on one block: the break before
    // goes, and the break after stays because real text stands in front of it.
    const struct {
        const char* Name;
        QString Html;
        std::pair<bool, bool> Expected;
    } Cases[] = {
        {"break before the first block",
         QStringLiteral("<p style=\"page-break-before:always;\">Body</p><p>More</p>"),
         {false, false}},
        {"an empty first block closed by a break",
         QStringLiteral("<p style=\"page-break-after:always;\">\u200B </p><p>Body</p>"),
         {false, false}},
        // A cover in one paragraph keeps the break that ends it.
        {"a one-block cover",
         QStringLiteral("<p style=\"page-break-before:always; page-break-after:always;\">Title of the cover</p>"
                        "<p>Body</p>"),
         {false, true}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Flags(Case.Html), Case.Expected) << Case.Name;
    }
    // The later blocks keep theirs.
    Proposal Record;
    Record.ContentHtml = QStringLiteral("<p>Cover</p><p style=\"page-break-before:always;\">Body</p>");
    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    EXPECT_TRUE(Copy->firstBlock().next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// A marker is a whole block whose text starts with the prefix once leading blanks are passed over.
// Of the six blocks the first, third and sixth match; the fourth has the prefix in mid-line and
// stays.
TEST(ExportCopy, MarkersGoInOneUndoStep) {
    QTextDocument Document;
    Document.setHtml(
        QStringLiteral("<p>\u26A1 AI-generated one</p><p>Keep A</p><p>   \u26A1 AI-generated two</p>"
                       "<p>Keep \u26A1 AI-generated inline</p><p>\U0001F4CB Guide here</p>"
                       "<p>\u26A1 AI-generated last</p>"));
    const QString Before = Document.toPlainText();
    const int UndoBefore = Document.availableUndoSteps();

    // A search that finds nothing must leave the undo history alone, or the user would get an undo
    // step that does nothing. The count is compared with the one taken after loading, so no
    // starting value is assumed.
    EXPECT_EQ(remove_editor_markers(Document, {QStringLiteral("Nothing like this")}), 0);
    EXPECT_EQ(Document.availableUndoSteps(), UndoBefore);

    EXPECT_EQ(remove_editor_markers(Document, {AI_BANNER_PREFIX}), 3);
    // The expected text ends in a line break: the last block is emptied but remains as an empty
    // paragraph, while the two earlier ones disappear together with their separators.
    EXPECT_EQ(Document.toPlainText(),
              QStringLiteral("Keep A\nKeep \u26A1 AI-generated inline\n\U0001F4CB Guide here\n"));
    // A single undo has to bring back all three blocks, so the removals must share one edit step.
    Document.undo();
    EXPECT_EQ(Document.toPlainText(), Before);
}

// Content put into a typeset document: only the blocks of the range change, the cover is
// still the whole document's (a 28-point cover line in the range keeps its size), the first
// block's break stays when the range does not hold it, and a second pass over a document that
// carries the typography already makes no edit at all.
TEST(ExportCopy, TypographyOnARangeAndOnATypesetDocument) {
    const ThemeDefinition& Theme = theme_for(QStringLiteral("Modern Blue"));
    QTextDocument Document;
    Document.setHtml(
        QStringLiteral("<p style=\"page-break-before:always;\">Cover</p><p><span style=\"font-size:28pt;\">Cover "
                       "Line</span></p><h1 style=\"page-break-before:always;\">Heading</h1><p>Before</p>"
                       "<h2>Inserted</h2><p>Inserted body</p><p>After</p>"));
    const int From = block_starting(Document, QStringLiteral("Cover Line")).position();
    // The range ends three characters into "Inserted body". That paragraph is still expected to be
    // typeset completely, because a block touched by the range is handled as a whole, while
    // "After" stays as it was.
    const int To = block_starting(Document, QStringLiteral("Inserted body")).position() + 3;
    apply_word_typography(Document, Theme, From, To);
    const struct {
        const char* Text;
        double Size;  // 0: not typeset, no size of its own
        bool IsTypeset;
    } Cases[] = {
        {"Cover", 0.0, false},    {"Cover Line", 28.0, true},    {"Heading", 16.0, true}, {"Before", 12.0, true},
        {"Inserted", 13.0, true}, {"Inserted body", 12.0, true}, {"After", 0.0, false},
    };
    for (const auto& Case : Cases) {
        const QString Text = QString::fromUtf8(Case.Text);
        EXPECT_EQ(format_of(Document, Text).fontPointSize(), Case.Size) << Case.Text;
        EXPECT_EQ(block_starting(Document, Text).blockFormat().lineHeight() == 138.0, Case.IsTypeset) << Case.Text;
    }
    EXPECT_TRUE(Document.firstBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);

    // This pass covers the blocks the range left out, so it may still edit. The undo count and the
    // HTML are taken only after it, and the next pass has to leave both unchanged.
    apply_word_typography(Document, Theme);
    const int Steps = Document.availableUndoSteps();
    const QString Html = Document.toHtml();
    apply_word_typography(Document, Theme);
    EXPECT_EQ(Document.availableUndoSteps(), Steps);
    EXPECT_EQ(Document.toHtml(), Html);
}

// Fallbacks: an unknown theme name gives the default theme, and a record without content still
// gives a document of one empty block. That block carries the body size and family, so the empty
// copy has the same typography as a filled one.
TEST(ExportCopy, ThemeAndPlainHtmlEdges) {
    Proposal Record;
    Record.ThemeName = QStringLiteral("No Such Theme");
    EXPECT_EQ(theme_for(Record).Name, DEFAULT_THEME_NAME);
    const std::unique_ptr<QTextDocument> Empty = build_print_document(Record);
    EXPECT_EQ(Empty->blockCount(), 1);
    EXPECT_EQ(Empty->firstBlock().charFormat().fontPointSize(), BODY_POINT_SIZE);
    EXPECT_EQ(first_family(Empty->firstBlock().charFormat()), theme_for(Record).BodyFontFamily);

    QTextDocument Plain;
    Plain.setHtml(QStringLiteral("<p>Text</p>"));
    const QString Html = Plain.toHtml();
    clear_heading_size_adjustments(Plain);
    EXPECT_EQ(Plain.toHtml(), Html);
}

// Puts the sheet boundary at chosen distances around the "Budget" heading and reads back the
// numbers written into the contents table.
TEST(ExportContentsNumbers, AHeadingCountsOnTheSheetThatHoldsItsFirstLine) {
    QTextDocument Document;
    Document.setHtml(contents_table_html({QStringLiteral("Intro"), QStringLiteral("Budget")}) +
                     QStringLiteral("<h1>Intro</h1><p>Body</p><h1>Budget</h1>"));
    // One tall page: block tops are plain document y.
    Document.setPageSize(QSizeF(600, 100000));
    const QTextBlock Budget = Document.lastBlock();
    ASSERT_EQ(Budget.text(), QStringLiteral("Budget"));
    const double BudgetTop = Document.documentLayout()->blockBoundingRect(Budget).top();
    // The heading's top is used below as a sheet height and is divided to get a smaller one, so a
    // top of 0 would make the cases meaningless. The test stops here in that event.
    ASSERT_GT(BudgetTop, 0.0);
    const QTextLine Line = Budget.layout()->lineAt(0);
    const double Middle = BudgetTop + Line.y() + Line.height() / 2;
    // Reads the numbers from the document afresh at each call: for each contents row it finds the
    // table around the block, then the row, then the cell in column 1. Zero-width characters are
    // stripped so that the plain digits can be compared.
    const auto Numbers = [&Document] {
        QStringList Cells;
        for (const auto& [Block, Text] : template_document::_contents_rows(Document)) {
            QTextTable* Table = QTextCursor(Block).currentTable();
            Cells.append(without_zero_width(
                Table->cellAt(Table->cellAt(Block.position()).row(), 1).firstCursorPosition().block().text()));
        }
        return Cells;
    };
    // The number is the index of the sheet holding the middle of the heading's first line, plus
    // one, less the cover pages, and at least 1. With sheets a third of BudgetTop high, the
    // heading falls on index 3, the fourth sheet, and one cover page makes that 3. The cases at
    // Middle plus and minus half a pixel show that the line's middle decides and not the top of
    // its box.
    const struct {
        double ContentHeight;
        int CoverPages;
        QStringList Expected;
    } Cases[] = {
        {BudgetTop, 0, {QStringLiteral("1"), QStringLiteral("2")}},     // exactly on the boundary: the later page
        {Middle + 0.5, 0, {QStringLiteral("1"), QStringLiteral("1")}},  // its line's middle just before it
        // The box begins before the boundary, the middle of its first line after it: the
        // line prints on the later page, and so does the number.
        {Middle - 0.5, 0, {QStringLiteral("1"), QStringLiteral("2")}},
        {BudgetTop, 1, {QStringLiteral("1"), QStringLiteral("1")}},  // a heading on the cover prints 1
        {BudgetTop / 3.0, 1, {QStringLiteral("1"), QStringLiteral("3")}},
    };
    for (const auto& Case : Cases) {
        // The cases run on one document, each overwriting the numbers of the one before.
        refresh_export_contents_numbers(Document, Case.ContentHeight, Case.CoverPages);
        EXPECT_EQ(Numbers(), Case.Expected) << Case.ContentHeight << " " << Case.CoverPages;
    }
    // Numbers already right: nothing changes.
    EXPECT_EQ(refresh_export_contents_numbers(Document, BudgetTop / 3.0, 1), 0);
}

// The running header's two parts share one strip: a long title never runs over the
// organisation's name, in any share of the strip.
TEST(StripTexts, TheHeadersTwoPartsNeverOverlap) {
    // Widths are measured with the same metrics that are handed to the function, so the checks
    // hold even where this font is missing and another takes its place.
    QFont Font(QStringLiteral("Arial"));
    Font.setPointSizeF(9.0);
    const QFontMetricsF Metrics(Font);
    const QString Org = QStringLiteral("Asha Foundation");
    const QString LongOrg = QStringLiteral("Kenya Rural Water and Sanitation Development Organisation of Kisumu");
    const QString Title = QStringLiteral("Proposal \u2014 Clean Water");
    const QString LongTitle = QStringLiteral(
        "Proposal \u2014 Safe Water, Sanitation and Hygiene for Twelve Schools and Their Villages in Western Kenya");
    struct Case {
        const char* Name;
        QString Left;
        QString Right;
        bool IsKeptWhole;
    };
    const Case Cases[] = {
        {"both fit", Org, Title, true},
        {"a long title", Org, LongTitle, false},
        {"a long name", LongOrg, Title, false},
        {"both long", LongOrg, LongTitle, false},
    };
    const double Width = 400.0;
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const auto [Left, Right] = fit_header_strip(Each.Left, Each.Right, Metrics, Width);
        // The two parts must fit with at least one average character's width between them. Fitting
        // exactly edge to edge would not overlap, but the two texts would read as one.
        EXPECT_LE(Metrics.horizontalAdvance(Left) + Metrics.horizontalAdvance(Right) + Metrics.averageCharWidth(),
                  Width);
        EXPECT_FALSE(Left.isEmpty());
        EXPECT_FALSE(Right.isEmpty());
        EXPECT_EQ(Left == Each.Left && Right == Each.Right, Each.IsKeptWhole);
        // A part that needs less than half the strip is never shortened.
        if (Metrics.horizontalAdvance(Each.Left) < Width / 3) {
            EXPECT_EQ(Left, Each.Left);
        }
        if (Metrics.horizontalAdvance(Each.Right) < Width / 3) {
            EXPECT_EQ(Right, Each.Right);
        }
    }
    // One part alone takes the whole strip, shortened only past it.
    EXPECT_EQ(fit_header_strip(Org, QString(), Metrics, Width).first, Org);
    // The title is doubled to be certain it is wider than the strip. With the left part empty it
    // may use the full 400, but not more.
    EXPECT_LE(Metrics.horizontalAdvance(fit_header_strip(QString(), LongTitle + LongTitle, Metrics, Width).second),
              Width);
}
