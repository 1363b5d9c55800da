/*
 * Builds small QTextDocument objects in memory and holds the records walk_document_blocks returns
 * for them to exact values. A DocumentBuilder or a QTextCursor lays out the blocks, the walk turns
 * them into DocumentBlock records, and the expectations read their kinds, text, runs, lists,
 * tables and page breaks. Where headings matter, extract_headings runs on the same document and
 * must agree with the whole walk. Several cases assert the number or kinds of records first,
 * because an ASSERT ends the case before a wrong index is read.
 */
#include <gtest/gtest.h>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "services/document/proposal_document.h"
#include "tests/support/document_builder.h"

namespace {

QTextCharFormat weight(int Weight) {
    QTextCharFormat Format;
    Format.setFontWeight(Weight);
    return Format;
}

// Reduces records to their Kind, in order, so one comparison settles both how many came back and
// what they are before a test indexes them.
QStringList kinds(const QList<DocumentBlock>& Blocks) {
    QStringList Kinds;
    for (const DocumentBlock& Block : Blocks) {
        Kinds << Block.Kind;
    }
    return Kinds;
}

}  // namespace

TEST(DocumentBlockWalk, BlankDocumentsGiveNothing) {
    QTextDocument Empty;
    // A new QTextDocument already holds one empty block, which the walk has to drop to return an
    // empty list.
    EXPECT_TRUE(walk_document_blocks(Empty).isEmpty());
    QTextDocument Blank;
    // The no-break space is whitespace to QChar::isSpace but U+200B is not, so trimming whitespace
    // alone would leave text here and give a record.
    DocumentBuilder(Blank).paragraph(QStringLiteral(" \u200b\u00a0\u200b "));
    EXPECT_TRUE(walk_document_blocks(Blank).isEmpty());
}

TEST(DocumentBlockWalk, HeadingLevelMakesHeadingsAndWeightOnlyMakesBold) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    // The weights bracket the limit for bold: 600 stays plain, 700 and 900 are bold. None of them
    // makes a heading.
    Build.paragraph(QStringLiteral("Demi"), QTextFormat::PageBreak_Auto, weight(600));
    Build.paragraph(QStringLiteral("Bold"), QTextFormat::PageBreak_Auto, weight(700));
    Build.paragraph(QStringLiteral("Black"), QTextFormat::PageBreak_Auto, weight(900));
    Build.heading(QStringLiteral("Plain heading"), 2);

    const QList<DocumentBlock> Blocks = walk_document_blocks(Document);
    ASSERT_EQ(kinds(Blocks), QStringList({"paragraph", "paragraph", "paragraph", "heading"}));
    EXPECT_FALSE(Blocks[0].Runs.first().IsBold);
    EXPECT_TRUE(Blocks[1].Runs.first().IsBold);
    EXPECT_TRUE(Blocks[2].Runs.first().IsBold);
    EXPECT_EQ(Blocks[3].HeadingLevel, 2);
    EXPECT_FALSE(Blocks[3].Runs.first().IsBold);
    for (const DocumentBlock& Block : Blocks) {
        // findBlock accepts a position anywhere in a block, while position() is the block's start,
        // so equality shows that StartPosition is that start.
        EXPECT_EQ(Block.StartPosition, Document.findBlock(Block.StartPosition).position());
    }

    const QList<DocumentBlock> Headings = extract_headings(Document);
    ASSERT_EQ(Headings.size(), 1);
    EXPECT_EQ(Headings.first(), Blocks[3]);
}

TEST(DocumentBlockWalk, PageBreaksLandOnTheNextRecordAppended) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.heading(QStringLiteral("First"), 1, QTextFormat::PageBreak_AlwaysBefore);  // consumed: first record
    Build.heading(QStringLiteral("Second"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QString(), QTextFormat::PageBreak_AlwaysBefore);  // blank: passes its break on
    Build.heading(QStringLiteral("Third"), 1);
    Build.paragraph(QStringLiteral("closes a page"), QTextFormat::PageBreak_AlwaysAfter);
    Build.paragraph(QStringLiteral("after the break"));
    Build.paragraph(QStringLiteral("plain"));
    Build.paragraph(QStringLiteral("takes its own break"), QTextFormat::PageBreak_AlwaysBefore);
    // The paragraph before has used its own break, so this heading gets none. A headings-only pass
    // that carried breaks across skipped paragraphs would give it one.
    Build.heading(QStringLiteral("Fourth"), 1);

    QList<bool> Breaks;
    QList<DocumentBlock> HeadingRecords;
    for (const DocumentBlock& Block : walk_document_blocks(Document)) {
        Breaks << Block.PageBreakBefore;
        if (Block.Kind == QLatin1String("heading")) {
            HeadingRecords << Block;
        }
    }
    // Nine blocks give eight records, as the blank one has none. First drops its break, Second
    // takes its own, Third takes the blank's, "after the break" takes the one left by the
    // page-closing paragraph, and "takes its own break" keeps its own.
    EXPECT_EQ(Breaks, QList<bool>({false, true, true, false, true, false, true, false}));
    // The headings alone carry the breaks the whole walk gives them.
    EXPECT_EQ(extract_headings(Document), HeadingRecords);
}

TEST(DocumentBlockWalk, TableIsOneRecordWithMergedCellsRepeated) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    // Needed ahead of the table: a break on the first record is dropped, so without this paragraph
    // PageBreakBefore would be false below.
    Build.paragraph(QStringLiteral("Intro"));
    QTextTableFormat Format;
    Format.setBorder(0);
    Format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const int First = Build.table({{"Merged", ""}, {"", ""}}, Format);
    QTextTable* Table = QTextCursor(Document.findBlock(First)).currentTable();
    ASSERT_NE(Table, nullptr);
    // Joins both cells of row 0. cellAt then gives the same cell for either column, which is why
    // the expected row holds "Merged" twice and stays two wide.
    Table->mergeCells(0, 0, 1, 2);
    QTextCursor Cell = Table->cellAt(1, 0).firstCursorPosition();
    Cell.insertText(QStringLiteral("one"));
    Cell.insertBlock();
    Cell.insertText(QStringLiteral("two"));
    // A heading inside a cell is no heading record.
    QTextCursor Inner = Table->cellAt(1, 1).firstCursorPosition();
    QTextBlockFormat HeadingFormat;
    HeadingFormat.setHeadingLevel(1);
    Inner.setBlockFormat(HeadingFormat);
    Inner.insertText(QStringLiteral("Budget"));

    const QList<DocumentBlock> Blocks = walk_document_blocks(Document);
    ASSERT_EQ(kinds(Blocks), QStringList({"paragraph", "table"}));
    const DocumentBlock& Record = Blocks[1];
    EXPECT_EQ(Record.TableRows, QList<QStringList>({{"Merged", "Merged"}, {"one\ntwo", "Budget"}}));
    EXPECT_EQ(Record.StartPosition, Table->firstPosition());
    EXPECT_TRUE(Record.PageBreakBefore);
    EXPECT_TRUE(Record.IsBorderless);
    EXPECT_TRUE(Record.Runs.isEmpty());
    EXPECT_TRUE(extract_headings(Document).isEmpty());

    QTextDocument Bordered;
    QTextTableFormat Border;
    Border.setBorder(1);
    // An empty cell stays as an empty string, so columns keep their places. The blank blocks Qt
    // keeps around a table add no record.
    DocumentBuilder(Bordered).table({{"", "x"}}, Border);
    const QList<DocumentBlock> Single = walk_document_blocks(Bordered);
    ASSERT_EQ(Single.size(), 1);
    EXPECT_FALSE(Single.first().IsBorderless);
    EXPECT_EQ(Single.first().TableRows, QList<QStringList>({{"", "x"}}));
    EXPECT_FALSE(Single.first().PageBreakBefore);
}

TEST(DocumentBlockWalk, ListStylesAndAlignment) {
    const struct {
        QTextListFormat::Style Style;
        const char* Expected;
    } Lists[] = {
        {QTextListFormat::ListDecimal, "number"},    {QTextListFormat::ListLowerAlpha, "number"},
        {QTextListFormat::ListUpperAlpha, "number"}, {QTextListFormat::ListLowerRoman, "number"},
        {QTextListFormat::ListUpperRoman, "number"}, {QTextListFormat::ListDisc, "bullet"},
        {QTextListFormat::ListCircle, "bullet"},     {QTextListFormat::ListSquare, "bullet"},
    };
    for (const auto& Case : Lists) {
        QTextDocument Document;
        DocumentBuilder Build(Document);
        Build.paragraph(QStringLiteral("item"));
        // Puts the block at the cursor into a new list. The paragraph built next must come out
        // with an empty ListStyle.
        Build.cursor().createList(Case.Style);
        Build.paragraph(QStringLiteral("outside"));
        const QList<DocumentBlock> Blocks = walk_document_blocks(Document);
        ASSERT_EQ(Blocks.size(), 2);
        EXPECT_EQ(Blocks[0].ListStyle, QLatin1String(Case.Expected)) << Case.Style;
        EXPECT_EQ(Blocks[1].ListStyle, QString());
    }

    // AlignCenter is AlignHCenter plus AlignVCenter, so comparing the whole flag value with
    // AlignHCenter would miss it. Justified and left text both give an empty string.
    const struct {
        Qt::Alignment Alignment;
        const char* Expected;
    } Alignments[] = {
        {Qt::AlignCenter, "center"}, {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"},
        {Qt::AlignJustify, ""},      {Qt::AlignLeft, ""},
    };
    for (const auto& Case : Alignments) {
        QTextDocument Document;
        QTextBlockFormat Format;
        Format.setAlignment(Case.Alignment);
        DocumentBuilder Build(Document);
        Build.block(Format);
        Build.cursor().insertText(QStringLiteral("text"));
        EXPECT_EQ(walk_document_blocks(Document).first().Alignment, QLatin1String(Case.Expected));
    }
}

TEST(DocumentBlockWalk, RunsCarryImagesAndColours) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.paragraph(QString());
    QTextImageFormat Image;
    Image.setName(QStringLiteral("chart.png"));
    Image.setWidth(120);
    // An image takes one U+FFFC character in the text, which keeps this otherwise empty paragraph
    // from counting as blank.
    Build.cursor().insertImage(Image);
    QTextCharFormat Red;
    Red.setForeground(QColor(255, 0, 0));
    Red.setFontItalic(true);
    Red.setFontFamilies({QStringLiteral("Georgia"), QStringLiteral("serif")});
    Red.setFontPointSize(14);
    Build.paragraph(QStringLiteral("red"), QTextFormat::PageBreak_Auto, Red);
    // The explicit empty format matters: without it the cursor's red format would carry on and
    // both texts would share one run.
    Build.cursor().insertText(QStringLiteral(" plain"), QTextCharFormat());

    const QList<DocumentBlock> Blocks = walk_document_blocks(Document);
    ASSERT_EQ(Blocks.size(), 2);
    EXPECT_EQ(Blocks[0].Kind, QStringLiteral("paragraph"));
    EXPECT_EQ(Blocks[0].Text, QString(QChar::ObjectReplacementCharacter));
    TextRun ImageRun;
    ImageRun.ImageName = QStringLiteral("chart.png");
    ImageRun.ImageWidthPx = 120.0;
    EXPECT_EQ(Blocks[0].Runs, QList<TextRun>({ImageRun}));

    ASSERT_EQ(Blocks[1].Runs.size(), 2);
    const TextRun& Coloured = Blocks[1].Runs[0];
    EXPECT_EQ(Coloured.Color, QStringLiteral("#ff0000"));
    EXPECT_TRUE(Coloured.IsItalic);
    EXPECT_EQ(Coloured.FontFamily, QStringLiteral("Georgia"));
    EXPECT_EQ(Coloured.PointSize, 14.0);
    EXPECT_EQ(Blocks[1].Runs[1].Text, QStringLiteral(" plain"));
    // An empty colour and a size of 0.0 stand for values the format does not set.
    EXPECT_EQ(Blocks[1].Runs[1].Color, QString());
    EXPECT_EQ(Blocks[1].Runs[1].PointSize, 0.0);
}

TEST(DocumentBlockWalk, TextInsideAPlainFrameGivesNoRecord) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("before"));
    QTextFrameFormat FrameFormat;
    FrameFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    QTextFrame* Frame = Build.cursor().insertFrame(FrameFormat);
    Frame->firstCursorPosition().insertText(QStringLiteral("framed"));
    QTextCursor After(Frame->lastCursorPosition());
    // lastPosition() is still inside the frame; one further is the block after it, back in the
    // root frame.
    After.setPosition(Frame->lastPosition() + 1);
    After.insertText(QStringLiteral("after"));

    const QList<DocumentBlock> Blocks = walk_document_blocks(Document);
    QStringList Texts;
    for (const DocumentBlock& Block : Blocks) {
        Texts << Block.Text;
    }
    EXPECT_EQ(Texts, QStringList({"before", "after"}));
    EXPECT_TRUE(Blocks.last().PageBreakBefore);  // the frame's break still counts
}
