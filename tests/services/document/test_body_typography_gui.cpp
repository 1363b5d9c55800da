/*
 * Checks where a proposal's body begins and how its text gets one font size and the theme's
 * families. The tests build small documents through DocumentBuilder, whose calls return the
 * position of the block just written, and feed those positions to the functions under test or to
 * findBlock. Body start comes first, because the size functions take a start block that keeps the
 * cover out of their work. The later tests tie three functions together: one picks the dominant
 * size, one sets it over the body, and one checks in short steps whether setting it would change
 * anything. Undo steps are checked alongside the formats, since a pass must come back with a
 * single undo.
 */
#include <gtest/gtest.h>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <functional>
#include <memory>

#include "models/proposal.h"
#include "services/document/block_rules.h"
#include "services/document/body_typography.h"
#include "services/document/contents_fit.h"
#include "services/document/template_document.h"
#include "tests/support/document_builder.h"

namespace {

// Builds the format of a run that carries anchor names. Template contents rows are recognised by
// names beginning with "tm-contents-" and slots by "tm-slot-", so a test makes either kind just by
// choosing the names.
QTextCharFormat anchored(const QStringList& Names) {
    QTextCharFormat Format;
    Format.setAnchor(true);
    Format.setAnchorNames(Names);
    return Format;
}

// A cover of two lines; the next block written must break before.
void add_cover(DocumentBuilder& Build) {
    Build.paragraph(QStringLiteral("Clean Water for Dharwad"));
    Build.paragraph(QStringLiteral("Water Trust"));
}

}  // namespace

TEST(BodyStart, AfterTheCoverAndEveryContentsPageInFront) {
    // An empty QTextDocument still holds one empty block, so 0 is a valid position to return here.
    QTextDocument Empty;
    EXPECT_EQ(body_start_position(Empty), 0);

    // Without a page break there is no cover to skip, and the body starts at the very first block.
    QTextDocument Plain;
    DocumentBuilder PlainBuild(Plain);
    PlainBuild.heading(QStringLiteral("Budget"));
    PlainBuild.paragraph(QStringLiteral("Text"));
    EXPECT_EQ(body_start_position(Plain), 0);

    QTextDocument Cover;
    DocumentBuilder CoverBuild(Cover);
    add_cover(CoverBuild);
    // The break before this heading is what ends the cover. The cover's own two lines carry none.
    const int CoverEnd = CoverBuild.heading(QStringLiteral("Budget"), 1, QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(body_start_position(Cover), CoverEnd);

    // Cover, blank lines, an inserted Contents page, a second one, then the first section.
    QTextDocument Pages;
    DocumentBuilder Build(Pages);
    add_cover(Build);
    // The break sits on a blank line, not on the Contents heading two blocks later. The search has
    // to look past blank lines, zero-width spaces included, to see that this page is a contents
    // page.
    Build.paragraph(QStringLiteral(" \u200b "), QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QString());
    Build.heading(QStringLiteral("Contents"));
    Build.paragraph(QStringLiteral("1. Budget .... 3"));
    // A second contents page, under another title and with its own break, must be skipped as well.
    Build.heading(QStringLiteral("Index"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("Budget 3"));
    const int First = Build.heading(QStringLiteral("Budget"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);  // after the first section
    Build.paragraph(QStringLiteral("late"));
    EXPECT_EQ(body_start_position(Pages), First);
}

TEST(BodyStart, TemplateContentsEndsAfterItsTable) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    add_cover(Build);
    Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    // The first column is left empty so that the anchored text inserted below is the only text in
    // those cells.
    const int First = Build.table({{QString(), QStringLiteral("3")}, {QString(), QStringLiteral("4")}});
    QTextTable* Table = QTextCursor(Document.findBlock(First)).currentTable();
    for (int Row = 0; Row < 2; ++Row) {
        Table->cellAt(Row, 0).firstCursorPosition().insertText(QStringLiteral("Row"),
                                                               anchored({QStringLiteral("tm-contents-%1").arg(Row)}));
    }
    // This heading has no page break, so the end of the contents can only be found from the table
    // that holds the anchored rows.
    const int Heading = Build.heading(QStringLiteral("Executive Summary"));
    // lastPosition() is the last cursor position inside the table, so one more is the start of the
    // block after it, which is the heading.
    EXPECT_EQ(body_start_position(Document), Table->lastPosition() + 1);
    EXPECT_EQ(body_start_position(Document), Heading);

    // Rows outside a table, the last of them the document's last block.
    QTextDocument Lines;
    DocumentBuilder LinesBuild(Lines);
    LinesBuild.paragraph(QString());
    // The row text comes back trimmed and without its zero-width space, as "Row one" below.
    LinesBuild.cursor().insertText(QStringLiteral(" Row\u200b one "),
                                   anchored({QStringLiteral("tm-contents-a"), QStringLiteral("tm-contents-b")}));
    const QList<std::pair<QTextBlock, QString>> Rows = template_document::_contents_rows(Lines);
    ASSERT_EQ(Rows.size(), 1);  // one block, however many anchors
    EXPECT_EQ(Rows.first().second, QStringLiteral("Row one"));
    // With no block after the last row, the start falls at the end of the document. The row has 10
    // characters and characterCount() adds the final separator to make 11, so the expected start
    // is 10.
    EXPECT_EQ(body_start_position(Lines), Lines.characterCount() - 1);
    EXPECT_TRUE(template_document::_contents_rows(Document).size() == 2);
}

// The body start is kept between reads of an unchanged document; each edit below moves it,
// and the next read must give what a fresh copy of the document gives.
TEST(BodyStart, EveryEditIsSeenByTheNextRead) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    add_cover(Build);
    // The cover lines take 23 and 11 characters plus a separator each, so Budget starts at 24 + 12
    // = 36. The edits below move the start away from there and back.
    const int Budget = Build.heading(QStringLiteral("Budget"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("Text"));
    ASSERT_EQ(body_start_position(Document), Budget);

    const auto block_at = [&Document](int Position) { return QTextCursor(Document.findBlock(Position)); };
    // Changes a block format and no text, so the character and block counts stay as they were.
    const auto no_break = [](QTextCursor Cursor) {
        QTextBlockFormat Format = Cursor.blockFormat();
        Format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        Cursor.setBlockFormat(Format);
    };
    // One undo step.
    const auto contents_page_before = [](QTextCursor Cursor) {
        Cursor.beginEditBlock();
        Cursor.movePosition(QTextCursor::StartOfBlock);
        Cursor.insertText(QStringLiteral("Contents"));
        QTextBlockFormat Heading = Cursor.blockFormat();
        Heading.setHeadingLevel(1);
        Cursor.setBlockFormat(Heading);
        // insertBlock() carries the current block format over to the new block, which is why
        // heading level and break have to be reset on the line that follows.
        Cursor.insertBlock();
        Cursor.insertText(QStringLiteral("1. Budget 3"));
        QTextBlockFormat Line = Cursor.blockFormat();
        Line.setHeadingLevel(0);
        Line.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        Cursor.setBlockFormat(Line);
        Cursor.insertBlock();
        QTextBlockFormat Next = Cursor.blockFormat();
        // The break was cleared on the contents line and that format was carried over, so it must
        // be set again here. Without it nothing would separate the old first section from the
        // contents page.
        Next.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        Cursor.setBlockFormat(Next);
        Cursor.endEditBlock();
    };
    // The order matters: each edit works on the document the one before it left, and the undo
    // entries put the start back at 36 for the next edit.
    const std::vector<std::pair<const char*, std::function<void()>>> Edits{
        {"a format alone: the break after the cover goes", [&] { no_break(block_at(Budget)); }},
        {"undone", [&] { Document.undo(); }},
        {"a Contents page before the first section", [&] { contents_page_before(block_at(Budget)); }},
        {"undone again", [&] { Document.undo(); }},
        {"a break taken away inside an open edit block, read before it",
         [&] {
             QTextCursor Step(&Document);
             Step.beginEditBlock();
             // This read happens on purpose while the edit block is open. It gives the function a
             // value to keep, which the format change on the next line must make stale.
             EXPECT_EQ(body_start_position(Document), Budget);
             no_break(block_at(Budget));  // a format the document already holds
             Step.endEditBlock();
         }},
        {"undone once more", [&] { Document.undo(); }},
        {"two edits in one edit block, read between them",
         [&] {
             QTextCursor Step(&Document);
             Step.beginEditBlock();
             // Edit blocks nest per document, so the helper's own block joins the one opened by
             // Step and does not close it.
             contents_page_before(block_at(Budget));
             EXPECT_GT(body_start_position(Document), Budget);
             QTextCursor Cover(&Document);
             // Six more characters at the very front shift the start from 57 to 63, after it was
             // already read once within this edit block.
             Cover.insertText(QStringLiteral("Draft "));
             Step.endEditBlock();
         }},
        // Every count and every block format stay: only the revision tells this edit.
        {"one letter of the Contents title typed over",
         [&] {
             QTextBlock Title = Document.begin();
             while (Title.isValid() && Title.text() != QStringLiteral("Contents")) {
                 Title = Title.next();
             }
             // A failed ASSERT leaves only this lambda, not the whole test. It keeps the cursor
             // below from being made on an invalid block.
             ASSERT_TRUE(Title.isValid());
             QTextCursor Over(Title);
             // Selects the "C", so the insert replaces it and the length stays the same.
             // "Xontents" is no contents title any more, so its page becomes the first one of the
             // body and the start drops from 63 to 42.
             Over.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
             Over.insertText(QStringLiteral("X"));
         }},
        {"the whole text put in anew", [&] { Document.setHtml(QStringLiteral("<p>One</p><p>Two</p>")); }},
    };
    int Before = body_start_position(Document);
    for (const auto& [Name, Edit] : Edits) {
        SCOPED_TRACE(Name);
        Edit();
        const std::unique_ptr<QTextDocument> Fresh(Document.clone());
        const int After = body_start_position(Document);
        EXPECT_EQ(After, body_start_position(*Fresh));
        // Guards the test itself: if an edit left the start where it was, a stale kept value would
        // equal the fresh one and pass unnoticed.
        EXPECT_NE(After, Before);
        Before = After;
    }
}

TEST(ContentsFit, BlankBlocksAndBreaksBefore) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    const int Blank = Build.paragraph(QStringLiteral(" \u200b\u00a0"));
    const int Picture = Build.paragraph(QString());
    // An image is stored as an object replacement character in the text, so a block holding only a
    // picture is not blank.
    Build.cursor().insertImage(QStringLiteral("logo.png"));
    const int Item = Build.paragraph(QString());
    // An empty list item still shows its bullet, so it must not count as a blank line.
    Build.cursor().createList(QTextListFormat::ListDisc);
    QTextTableFormat Breaking;
    // The break belongs to the table's format, not to a block in it. The check has to find it from
    // the first cell's block, and must not report it for the second cell.
    Breaking.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const int Table = Build.table({{QString(), QString()}}, Breaking);
    const int Broken = Build.paragraph(QString(), QTextFormat::PageBreak_AlwaysBefore);
    const auto block = [&Document](int Position) { return Document.findBlock(Position); };
    QTextTable* Grid = QTextCursor(block(Table)).currentTable();

    EXPECT_TRUE(block_rules::_is_blank(block(Blank)));
    EXPECT_FALSE(block_rules::_is_blank(block(Picture)));
    EXPECT_FALSE(block_rules::_is_blank(block(Item)));
    EXPECT_FALSE(block_rules::_is_blank(block(Table)));  // an empty cell is no blank line
    EXPECT_TRUE(block_rules::_is_blank(block(Broken)));

    EXPECT_TRUE(block_rules::_has_break_before(block(Table)));
    EXPECT_FALSE(block_rules::_has_break_before(Grid->cellAt(0, 1).firstCursorPosition().block()));
    EXPECT_TRUE(block_rules::_has_break_before(block(Broken)));
    EXPECT_FALSE(block_rules::_has_break_before(block(Blank)));
}

namespace {

QTextCharFormat sized(double PointSize) {
    QTextCharFormat Format;
    Format.setFontPointSize(PointSize);
    return Format;
}

// The size is a double because one test needs a 13.5 pt default, which an integer point size could
// not hold.
QFont default_font(double PointSize) {
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPointSizeF(PointSize);
    return Font;
}

// Finds the run that covers a position and returns its character format. Runs are half-open, so a
// position on the border between two runs belongs to the second. An empty block, or a position on
// the block's separator, gives a default format that has no size.
QTextCharFormat fragment_format(const QTextDocument& Document, int Position) {
    const QTextBlock Block = Document.findBlock(Position);
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (Fragment.position() <= Position && Position < Fragment.position() + Fragment.length()) {
            return Fragment.charFormat();
        }
    }
    return {};
}

}  // namespace

TEST(BodySize, ExplicitSizesRoundHalfToEvenOnTheExactDouble) {
    // 10.25 and 15.75 are exact in binary and go to the even digit, 10.2 and 15.8. The double for
    // 16.05 lies slightly above the decimal and must round up to 16.1; scaling by ten first would
    // turn it into exactly 160.5 and lose that, giving 16.0.
    const std::pair<double, double> Cases[] = {{12.04, 12.0}, {16.05, 16.1}, {7.95, 8.0}, {10.25, 10.2}, {15.75, 15.8}};
    for (const auto& [Given, Expected] : Cases) {
        EXPECT_DOUBLE_EQ(body_typography::_fragment_size(sized(Given)), Expected) << Given;
    }
    // Zero stands for "no size set", the same value fontPointSize() gives for a format without
    // one.
    EXPECT_DOUBLE_EQ(body_typography::_fragment_size(QTextCharFormat()), 0.0);
}

TEST(BodySize, DominantSizeCountsPlausibleSizedBodyCharacters) {
    // Each case: paragraphs as (text, size; 0 = no size) and the expected dominant size.
    const struct {
        const char* Name;
        QList<std::pair<QString, double>> Paragraphs;
        double Expected;
    } Cases[] = {
        {"most characters win", {{QStringLiteral("aaaa"), 11}, {QStringLiteral("bbbbbbbb"), 10}}, 10.0},
        {"equal sums: the first met", {{QStringLiteral("aaaa"), 11}, {QStringLiteral("bbbb"), 10}}, 11.0},
        {"8 and 16 count", {{QStringLiteral("aaaa"), 8}, {QStringLiteral("bbbbb"), 16}}, 16.0},
        {"16.04 counts as 16", {{QStringLiteral("aaaaaa"), 16.04}, {QStringLiteral("bbbbb"), 9}}, 16.0},
        {"16.05 is 16.1, out", {{QStringLiteral("aaaaaa"), 16.05}, {QStringLiteral("bbbbb"), 9}}, 9.0},
        {"7.95 is 8.0, in", {{QStringLiteral("aaaaaa"), 7.95}, {QStringLiteral("bbbbb"), 9}}, 8.0},
        {"7.5 and 24 are out",
         {{QStringLiteral("aaaaaa"), 7.5}, {QStringLiteral("bbbbbbb"), 24}, {QStringLiteral("c"), 10}},
         10.0},
        {"no size never counts", {{QStringLiteral("aaaaaaaaaa"), 0}, {QStringLiteral("b"), 9}}, 9.0},
        {"blank text never counts", {{QStringLiteral(" \u200b \u00a0\u200b   "), 14}, {QStringLiteral("b"), 9}}, 9.0},
        {"nothing sized: default 13.5", {{QStringLiteral("aaaa"), 0}}, 13.5},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        // No case gives a paragraph the size 13.5, so that result can only come from the default
        // font.
        Document.setDefaultFont(default_font(13.5));
        DocumentBuilder Build(Document);
        Build.heading(QStringLiteral("Heading text far longer than any body paragraph"));
        Build.cursor().mergeCharFormat(sized(14));
        for (const auto& [Text, Size] : Case.Paragraphs) {
            Build.paragraph(Text, QTextFormat::PageBreak_Auto, Size > 0 ? sized(Size) : QTextCharFormat());
        }
        EXPECT_DOUBLE_EQ(dominant_body_size(Document), Case.Expected) << Case.Name;
    }
    // Fallbacks: a default size outside 8..16, or one in pixels, gives 12.
    QTextDocument Large;
    // The 20 is not clamped to 16. A default outside the range is dropped altogether in favour of
    // 12.
    Large.setDefaultFont(default_font(20));
    EXPECT_DOUBLE_EQ(dominant_body_size(Large), 12.0);
    QTextDocument Pixels;
    QFont PixelFont;
    // A font set in pixels reports its point size as -1, so there is no usable default to fall
    // back on.
    PixelFont.setPixelSize(15);
    Pixels.setDefaultFont(PixelFont);
    EXPECT_DOUBLE_EQ(dominant_body_size(Pixels), 12.0);
    // A start past the end finds nothing; a negative start is block 0.
    QTextDocument Sized;
    // With a default of 20 the fallback is 12, which can't be mistaken for the 9 of the text.
    Sized.setDefaultFont(default_font(20));
    DocumentBuilder(Sized).paragraph(QStringLiteral("text"), QTextFormat::PageBreak_Auto, sized(9));
    EXPECT_DOUBLE_EQ(dominant_body_size(Sized, 5), 12.0);
    EXPECT_DOUBLE_EQ(dominant_body_size(Sized, -3), 9.0);
}

TEST(BodySize, OneSizeForBodyTextSlotsAndCellsButNotHeadingsOrSpacers) {
    QTextDocument Document;
    Document.setDefaultFont(default_font(12));
    DocumentBuilder Build(Document);
    // Lies before the start block passed below, so its 28 pt must survive the pass.
    const int Cover = Build.paragraph(QStringLiteral("Cover title"), QTextFormat::PageBreak_Auto, sized(28));
    const int Heading = Build.heading(QStringLiteral("Aims"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.cursor().mergeBlockCharFormat(sized(20));
    QTextCursor HeadingCursor(Document.findBlock(Heading));
    // A merge without a selection would only change the cursor's current format. The heading text
    // is selected so that it really carries the 20 pt which the pass must leave alone.
    HeadingCursor.select(QTextCursor::BlockUnderCursor);
    HeadingCursor.mergeCharFormat(sized(20));
    const int Body =
        Build.paragraph(QStringLiteral("Most of the text is here."), QTextFormat::PageBreak_Auto, sized(11));
    const int Large = Build.paragraph(QStringLiteral("Big line"), QTextFormat::PageBreak_Auto, sized(24));
    // The point size is already 11, but the extra pixel size overrides it. A pass that compared
    // point sizes alone would skip this run and leave it wrong.
    QTextCharFormat Pixel = sized(11);
    Pixel.setProperty(QTextFormat::FontPixelSize, 30);
    const int PixelRun = Build.paragraph(QStringLiteral("pixels"), QTextFormat::PageBreak_Auto, Pixel);
    QTextCharFormat Stepped = sized(11);
    Stepped.setProperty(QTextFormat::FontSizeAdjustment, 2);  // an imported "x-large" span
    const int SteppedRun = Build.paragraph(QStringLiteral("x-large"), QTextFormat::PageBreak_Auto, Stepped);
    // Carries no size at all and would be drawn at the default 12, so the pass must write an
    // explicit 11 on it.
    const int Unsized = Build.paragraph(QStringLiteral("default size"));
    QTextCharFormat Slot = sized(30);
    Slot.setAnchor(true);
    Slot.setAnchorNames({QStringLiteral("tm-slot-s1-0")});
    // Its only character is a zero-width space, just as in the spacer below. The anchor makes the
    // difference: a slot must get the body size, while a blank run without an anchor keeps its
    // own.
    const int SlotBlock = Build.paragraph(QStringLiteral("\u200b"), QTextFormat::PageBreak_Auto, Slot);
    const int Spacer = Build.paragraph(QStringLiteral("\u200b "), QTextFormat::PageBreak_Auto, sized(2));
    const int Cell = Build.table({{QStringLiteral("cell text")}});
    QTextCursor CellCursor(&Document);
    CellCursor.setPosition(Cell);
    CellCursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    CellCursor.mergeCharFormat(sized(9));
    // The size functions take a block number, not a character position, so the heading's position
    // is converted here.
    const int StartBlock = Document.findBlock(Heading).blockNumber();

    // With no size given the dominant one is used. The 25 characters of the body line at 11
    // outweigh the 9 of the cell at 9, and the 24 and 30 pt runs lie outside the range.
    EXPECT_DOUBLE_EQ(unify_body_font_size(Document, std::nullopt, StartBlock), 11.0);
    for (const int Position : {Body, Large, PixelRun, SteppedRun, Unsized, SlotBlock, Cell}) {
        const QTextCharFormat Format = fragment_format(Document, Position);
        EXPECT_DOUBLE_EQ(Format.fontPointSize(), 11.0) << Position;
        EXPECT_FALSE(Format.hasProperty(QTextFormat::FontPixelSize)) << Position;
        EXPECT_FALSE(Format.hasProperty(QTextFormat::FontSizeAdjustment)) << Position;
        // The block's own character format must follow its text, or the two would disagree about
        // the size.
        EXPECT_DOUBLE_EQ(Document.findBlock(Position).charFormat().fontPointSize(), 11.0) << Position;
    }
    EXPECT_DOUBLE_EQ(fragment_format(Document, Cover).fontPointSize(), 28.0);
    EXPECT_DOUBLE_EQ(fragment_format(Document, Heading).fontPointSize(), 20.0);
    EXPECT_DOUBLE_EQ(fragment_format(Document, Spacer).fontPointSize(), 2.0);
    // The spacer's block format never had a size, and reading 0.0 shows that the pass did not add
    // one.
    EXPECT_DOUBLE_EQ(Document.findBlock(Spacer).charFormat().fontPointSize(), 0.0);
    EXPECT_TRUE(fragment_format(Document, SlotBlock).anchorNames().contains(QStringLiteral("tm-slot-s1-0")));

    // A given size wins; 0 means none given.
    EXPECT_DOUBLE_EQ(unify_body_font_size(Document, 10.0, StartBlock), 10.0);
    EXPECT_DOUBLE_EQ(fragment_format(Document, Body).fontPointSize(), 10.0);
    // Falls back to the dominant size, which is 10 now because the call above has just set the
    // body to it.
    EXPECT_DOUBLE_EQ(unify_body_font_size(Document, 0.0, StartBlock), 10.0);
}

TEST(BodySize, AnAlmostRightFragmentIsLeftAloneAndASecondPassChangesNothing) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    // 12.04 rounds to the target 12.0, so the run counts as right. The whole format is compared
    // afterwards, so even a rewrite of 12.04 to 12.0 would fail.
    QTextCharFormat Near = sized(12.04);
    Near.setFontWeight(QFont::Bold);
    const int NearRun = Build.paragraph(QStringLiteral("close enough"), QTextFormat::PageBreak_Auto, Near);
    const int Plain = Build.paragraph(QStringLiteral("plain"), QTextFormat::PageBreak_Auto, sized(9));
    unify_body_font_size(Document, 12.0);
    EXPECT_EQ(fragment_format(Document, NearRun), Near);
    const QTextCharFormat Once = fragment_format(Document, Plain);
    EXPECT_DOUBLE_EQ(Once.fontPointSize(), 12.0);
    Document.undo();  // one step, however many blocks
    EXPECT_DOUBLE_EQ(fragment_format(Document, Plain).fontPointSize(), 9.0);
    EXPECT_TRUE(Document.isUndoAvailable());  // the text itself is still there to undo
    Document.redo();
    unify_body_font_size(Document, 12.0);
    EXPECT_EQ(fragment_format(Document, Plain), Once);
    EXPECT_EQ(fragment_format(Document, NearRun), Near);
}

TEST(ThemeTypography, FamiliesOnEveryBlockEmphasisKeptOneUndoStep) {
    QTextDocument Document;
    Document.setDefaultFont(default_font(12));
    DocumentBuilder Build(Document);
    add_cover(Build);
    const int Heading = Build.heading(QStringLiteral("Aims "), 1, QTextFormat::PageBreak_AlwaysBefore);
    QTextCharFormat Bold = sized(20);
    Bold.setFontWeight(QFont::Bold);
    Bold.setForeground(QColor(0x12, 0x34, 0x56));
    Build.cursor().insertText(QStringLiteral("bold"), Bold);
    QTextCharFormat Italic = sized(20);
    Italic.setFontItalic(true);
    Build.cursor().insertText(QStringLiteral(" italic"), Italic);
    QTextCharFormat Light = sized(9);
    Light.setFontFamilies({QStringLiteral("Calibri Light")});
    // A style name ties the run to a face of its old family, so the theme pass has to remove it
    // along with the family. Italic is set separately as well, and that property must remain.
    Light.setFontStyleName(QStringLiteral("Light Italic"));
    Light.setFontItalic(true);
    const int Body = Build.paragraph(QStringLiteral("Body text"), QTextFormat::PageBreak_Auto, Light);
    const int Empty = Build.block(QTextBlockFormat(), sized(5));
    // Drops the steps made while building, so the theme pass is the only thing left to undo. If it
    // took two steps, the single undo below would not bring back the HTML saved here.
    Document.clearUndoRedoStacks();
    const QString Before = Document.toHtml();
    const ThemeDefinition Theme(QStringLiteral("Test"), QStringLiteral("Lora"), QStringLiteral("Source Sans"),
                                QString(), QString());

    // The only sized body text is at 9, yet the result is 12.0, so without a size argument this
    // pass does not take the dominant size as unify_body_font_size does.
    EXPECT_DOUBLE_EQ(apply_theme_typography(Document, Theme), 12.0);
    // "Aims " fills offsets 0 to 4 and "bold" 5 to 8, so offset 5 is the "b" and offset 10 the "i"
    // of " italic".
    const QTextCharFormat BoldAfter = fragment_format(Document, Heading + 5);
    const QTextCharFormat ItalicAfter = fragment_format(Document, Heading + 10);
    for (const QTextCharFormat& Format : {BoldAfter, ItalicAfter}) {
        EXPECT_EQ(Format.fontFamilies().toStringList(), QStringList{QStringLiteral("Lora")});
        EXPECT_DOUBLE_EQ(Format.fontPointSize(), 20.0);
    }
    EXPECT_EQ(BoldAfter.fontWeight(), QFont::Bold);
    EXPECT_EQ(BoldAfter.foreground().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(ItalicAfter.fontItalic());
    const QTextCharFormat BodyAfter = fragment_format(Document, Body);
    EXPECT_EQ(BodyAfter.fontFamilies().toStringList(), QStringList{QStringLiteral("Source Sans")});
    EXPECT_FALSE(BodyAfter.hasProperty(QTextFormat::FontStyleName));
    EXPECT_TRUE(BodyAfter.fontItalic());
    EXPECT_DOUBLE_EQ(BodyAfter.fontPointSize(), 12.0);
    // The cover is in the body family but keeps its size; an empty paragraph its own format.
    EXPECT_EQ(fragment_format(Document, 0).fontFamilies().toStringList(), QStringList{QStringLiteral("Source Sans")});
    EXPECT_DOUBLE_EQ(Document.findBlock(Empty).charFormat().fontPointSize(), 5.0);

    // One undo takes back families and sizes; a second application changes nothing.
    const QString Once = Document.toHtml();
    Document.undo();
    EXPECT_EQ(Document.toHtml(), Before);
    Document.redo();
    apply_theme_typography(Document, Theme);
    EXPECT_EQ(Document.toHtml(), Once);

    QTextDocument Blank;
    EXPECT_DOUBLE_EQ(apply_theme_typography(Blank, Theme, 11.0), 11.0);
    // With nothing to format, the pass must not leave an empty step on the undo stack.
    EXPECT_EQ(Blank.availableUndoSteps(), 0);
}

// The check a landing makes before it would set the body size again: it reads one block a
// step once its time is up, so a long body is read across many short turns, and it finds
// the body at the size exactly when a pass would leave the document as it is. A change
// between steps leaves it outdated.
TEST(BodySize, TheCheckReadsABlockAStepAndAnswersAsWhetherAPassWouldChangeAnything) {
    // Returns an edit that can be run on any document of the same shape. Position and format are
    // captured by value, because the call runs long after the arguments are gone.
    const auto merged = [](int Position, const QTextCharFormat& Format) {
        return [Position, Format](QTextDocument& Document) {
            QTextCursor Cursor(&Document);
            Cursor.setPosition(Position);
            Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            Cursor.mergeCharFormat(Format);
        };
    };
    QTextCharFormat Pixel;
    Pixel.setProperty(QTextFormat::FontPixelSize, 30);
    QTextCharFormat Stepped;
    Stepped.setProperty(QTextFormat::FontSizeAdjustment, 2);
    struct Positions {
        int Cover = 0;
        int Heading = 0;
        int Body = 0;
        int Last = 0;
        int Cell = 0;
    };
    // Writes the same text on every call, so positions taken from one document hold for all the
    // others.
    const auto build = [](QTextDocument& Document) {
        Document.setDefaultFont(default_font(12));
        DocumentBuilder Build(Document);
        Positions At;
        At.Cover = Build.paragraph(QStringLiteral("Clean Water for Dharwad"), QTextFormat::PageBreak_Auto, sized(28));
        At.Heading = Build.heading(QStringLiteral("1. Summary"), 1, QTextFormat::PageBreak_AlwaysBefore);
        for (int Index = 0; Index < 30; ++Index) {
            const int Position = Build.paragraph(
                QStringLiteral("Water Trust trains %1 village committees to keep their pumps working.").arg(Index),
                QTextFormat::PageBreak_Auto, sized(11));
            At.Body = Index == 0 ? Position : At.Body;
        }
        At.Cell = Build.table({{QStringLiteral("Pumps repaired"), QStringLiteral("48")}});
        At.Last = Build.paragraph(QStringLiteral("The committees report every quarter."), QTextFormat::PageBreak_Auto,
                                  sized(11));
        return At;
    };
    // Built only to learn the positions, which the table of cases needs before any of its own
    // documents exist.
    QTextDocument Shape;
    const Positions At = build(Shape);
    const struct {
        const char* Name;
        std::function<void(QTextDocument&)> Change;
        bool IsAtSize;
    } Cases[] = {
        {"every body block at the size", [](QTextDocument&) {}, true},
        {"the cover and a heading at sizes of their own",
         [&](QTextDocument& Document) {
             merged(At.Cover, sized(30))(Document);
             merged(At.Heading, sized(20))(Document);
         },
         true},
        {"the last line smaller", merged(At.Last, sized(9)), false},
        {"a table cell larger", merged(At.Cell, sized(14)), false},
        {"a pixel size", merged(At.Body, Pixel), false},
        {"a relative size step", merged(At.Body, Stepped), false},
        {"a block's own format at another size",
         [&](QTextDocument& Document) { QTextCursor(Document.findBlock(At.Last)).mergeBlockCharFormat(sized(9)); },
         false},
    };
    for (const auto& Case : Cases) {
        QTextDocument Document;
        build(Document);
        const int StartBlock = Document.findBlock(At.Heading).blockNumber();
        // Brings the whole body to 11 first, including the table cells that were written without a
        // size. Each case then differs from a finished document only by its own change, and
        // formats do not shift the positions.
        unify_body_font_size(Document, 11.0, StartBlock);
        Case.Change(Document);
        BodySizeCheck Check(Document, 11.0, StartBlock);
        int Steps = 0;
        // A deadline of 0 has already expired, so each call does the least work it can. The bound
        // of 10000 turns a check that never finishes into a failure instead of a hang.
        while (!Check.step(QDeadlineTimer(0)) && Steps < 10000) {
            ++Steps;
        }
        EXPECT_EQ(Check.is_at_size(), Case.IsAtSize) << Case.Name;
        EXPECT_FALSE(Check.is_outdated()) << Case.Name;
        // With its time up, a step reads one block: never the whole body in one turn.
        EXPECT_GE(Steps + 1, Check.blocks_read()) << Case.Name;
        if (Case.IsAtSize) {
            // A yes is only sound once each block from the start block on has been read. For a no,
            // the test leaves open how far the check went.
            EXPECT_EQ(Check.blocks_read(), Document.blockCount() - StartBlock) << Case.Name;
        }
        // What a pass makes of the same document.
        const std::unique_ptr<QTextDocument> Passed(Document.clone());
        // With the stack emptied, an available undo step afterwards means exactly that the pass
        // changed something.
        Passed->clearUndoRedoStacks();
        unify_body_font_size(*Passed, 11.0, StartBlock);
        EXPECT_EQ(!Passed->isUndoAvailable(), Case.IsAtSize) << Case.Name;
    }

    QTextDocument Edited;
    build(Edited);
    const int StartBlock = Edited.findBlock(At.Heading).blockNumber();
    unify_body_font_size(Edited, 11.0, StartBlock);
    BodySizeCheck Check(Edited, 11.0, StartBlock);
    // One step can't finish a body of more than thirty blocks, so the edit below falls in the
    // middle of the check.
    EXPECT_FALSE(Check.step(QDeadlineTimer(0)));
    QTextCursor Typed(&Edited);
    Typed.movePosition(QTextCursor::End);
    Typed.insertText(QStringLiteral(" More."), sized(9));
    while (!Check.step(QDeadlineTimer(0))) {
    }
    // Blocks read before and after the edit belong to two states of the document, so the check has
    // to report itself outdated and must not answer yes.
    EXPECT_TRUE(Check.is_outdated());
    EXPECT_FALSE(Check.is_at_size());
}
