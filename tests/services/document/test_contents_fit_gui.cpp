/*
 * Checks how the first pages of a document are settled: the Contents gets a page of its own
 * through page breaks, is shrunk to fit it, and the cover above it is fitted too. The tests build
 * documents in memory, call one step or the whole settling, and read the result back from block,
 * character and table formats, from measured heights and from the returned flags. Undo steps,
 * revisions and HTML taken before and after a call show whether it changed the text and whether
 * one undo takes it back. One test also prints the settled document to PDF, so that layout and
 * print are compared on real pages. The tests share the page size and the small helpers, but no
 * document.
 */
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <cmath>

#include "services/document/block_rules.h"
#include "services/document/contents_fit.h"
#include "services/document/contents_page.h"
#include "services/document/cover_fit.h"
#include "services/document/cover_page.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "tests/support/document_builder.h"
#include "tests/support/pdf_reader.h"

namespace {

// The page that print_pages sets up again for the printer: its 25.4 mm margins are the 2.54 here.
// Change both together, or the text is fitted to one area and printed on another.
const QSizeF A4_TEXT = content_size_px(21.0, 29.7, 2.54, 2.54, 2.54, 2.54, 0.0);

// Reads the break of the block that holds Position. A break set on a table lies in the table's own
// format and does not show here, so the tests read that one from the table.
QTextFormat::PageBreakFlags policy_at(const QTextDocument& Document, int Position) {
    return Document.findBlock(Position).blockFormat().pageBreakPolicy();
}

// QTextCursor::charFormat() gives the format of the character before the cursor, so the cursor
// goes one past Position to read the character that starts there. A picture is one character too,
// so the same call reads its image format.
QTextCharFormat format_at(QTextDocument& Document, int Position) {
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Position + 1);
    return Cursor.charFormat();
}

// Sets the point size alone; each other property stays unset and falls back to the document's
// defaults.
QTextCharFormat sized(double PointSize) {
    QTextCharFormat Format;
    Format.setFontPointSize(PointSize);
    return Format;
}

QStringList numbered_headings(int Count) {
    QStringList Headings;
    for (int Index = 1; Index <= Count; ++Index) {
        // arg() replaces both %1 marks with the same number: Index 2 gives "2. Section on the
        // water work, part 2". The number in front lets the print test tell the last row, "60.
        // Section", from the others.
        Headings << QStringLiteral("%1. Section on the water work, part %1").arg(Index);
    }
    return Headings;
}

// A template proposal: a cover of CoverLines short lines, a Contents table of Rows rows on
// a page of its own, then the sections, the first one without a page break of its own.
QString template_html(int CoverLines, int Rows) {
    QString Html = QStringLiteral("<p align=\"center\" style=\"font-size:26pt;\">Clean Water for Twelve Villages</p>");
    for (int Line = 1; Line < CoverLines; ++Line) {
        Html += QStringLiteral("<p align=\"center\" style=\"margin-top:6px; margin-bottom:6px;\">Cover line %1</p>")
                    .arg(Line);
    }
    const QStringList Headings = numbered_headings(Rows);
    // The rows and the section headings come from one list, so their texts agree. The Contents
    // heading brings its own break before, which leaves only the break after the rows for
    // isolation to add.
    Html += QStringLiteral("<h1 style=\"page-break-before:always;\">Contents</h1>") + contents_table_html(Headings);
    for (const QString& Heading : Headings) {
        Html += QStringLiteral("<h1>") + Heading + QStringLiteral("</h1><p>The villages keep the wells in repair.</p>");
    }
    return Html;
}

// The document printed at its content size, one text area a sheet, as MuPDF reads it back.
PdfDocumentText print_pages(const QTextDocument& Document, const QString& Path) {
    QPdfWriter Writer(Path);
    Writer.setResolution(96);
    Writer.setPageSize(QPageSize(QPageSize::A4));
    Writer.setPageMargins(QMarginsF(25.4, 25.4, 25.4, 25.4), QPageLayout::Millimeter);
    // Prints a copy paginated at A4_TEXT, so the document under test keeps its own layout and page
    // size. The painter that print() opens is ended when it returns, so the file is complete
    // before it is read back.
    block_rules::_paginating_clone(Document, A4_TEXT)->print(&Writer);
    return read_pdf(Path);
}

}  // namespace

TEST(ContentsFit, BlankLinesAndBreaks) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    // U+200B is a format character for which QChar::isSpace() is false, so a plain whitespace test
    // would take this line for text. It has to count as blank all the same.
    const int Spaces = Build.paragraph(QStringLiteral(" \t\u00a0\u200b"));
    const int Picture = Build.paragraph(QString());
    // The picture goes into the paragraph just built, at the builder's cursor. It makes the block
    // not blank although no letter stands in it.
    Build.cursor().insertImage(QStringLiteral("art.png"));
    const int Item = Build.paragraph(QString());
    // A list item without text still prints its bullet, so it must not pass for a blank line.
    Build.cursor().createList(QTextListFormat::ListDisc);
    QTextTableFormat Breaking;
    Breaking.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const int Table = Build.table({{QString(), QString()}}, Breaking);
    QTextTable* Cells = QTextCursor(Document.findBlock(Table)).currentTable();
    // The second cell of the same row. The table's break is reported for the block that opens the
    // table and not for this one, or one break would be counted once for each cell.
    const int OtherCell = Cells->cellAt(0, 1).firstCursorPosition().position();

    EXPECT_TRUE(block_rules::_is_blank(Document.findBlock(Spaces)));
    EXPECT_FALSE(block_rules::_is_blank(Document.findBlock(Picture)));
    EXPECT_FALSE(block_rules::_is_blank(Document.findBlock(Item)));
    EXPECT_FALSE(block_rules::_is_blank(Document.findBlock(Table)));
    EXPECT_TRUE(block_rules::_has_break_before(Document.findBlock(Table)));
    EXPECT_FALSE(block_rules::_has_break_before(Document.findBlock(OtherCell)));
}

TEST(ContentsFit, IsolationAddsOnlyMissingBreaks) {
    using Writer = std::function<void(DocumentBuilder&)>;
    struct Case {
        const char* Name;
        Writer Before;       // what stands above the Contents heading
        bool IsBreakBefore;  // the heading gains a break
    };
    const auto cover = [](DocumentBuilder& Build) { Build.paragraph(QStringLiteral("Cover")); };
    // A break before the heading is expected only where printed text stands above it and no break
    // parts the two yet. Blank lines alone are no cover, and a break after the cover, on a
    // paragraph or on a table, already does the work.
    const Case Cases[] = {
        {"first block", [](DocumentBuilder&) {}, false},
        {"only blank lines above", [](DocumentBuilder& Build) { Build.paragraph(QStringLiteral(" ")); }, false},
        {"cover without a break", cover, true},
        {"cover ends with a break after",
         [](DocumentBuilder& Build) { Build.paragraph(QStringLiteral("Cover"), QTextFormat::PageBreak_AlwaysAfter); },
         false},
        {"cover ends with a table that breaks after",
         [](DocumentBuilder& Build) {
             QTextTableFormat After;
             After.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
             Build.table({{QStringLiteral("Cover")}}, After);
         },
         false},
        {"blank line with a break before",
         [](DocumentBuilder& Build) {
             Build.paragraph(QStringLiteral("Cover"));
             // The break stands on the blank line between the cover and the heading. The heading
             // follows that line onto the new page, so a second break would leave a page with
             // nothing but the blank line.
             Build.paragraph(QString(), QTextFormat::PageBreak_AlwaysBefore);
         },
         false},
    };
    for (const Case& Each : Cases) {
        QTextDocument Document;
        DocumentBuilder Build(Document);
        Each.Before(Build);
        const int Heading = Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysAfter);
        const int Rows = Build.paragraph(QStringLiteral("1. Summary .... 3"));
        const int Blank = Build.paragraph(QString());
        const int Section = Build.heading(QStringLiteral("1. Summary"));
        Build.paragraph(QStringLiteral("Text."));
        // The heading's own break after already starts the next block: isolate the rows' end.
        QTextCursor(Document.findBlock(Heading)).setBlockFormat([&] {
            QTextBlockFormat Format = Document.findBlock(Heading).blockFormat();
            Format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            Format.setProperty(QTextFormat::UserProperty, 7);  // an unrelated property survives
            return Format;
        }());

        // True for each case, even where the heading gains nothing, because the break before the
        // section after the rows is missing in all of them.
        EXPECT_TRUE(isolate_contents_page(Document)) << Each.Name;
        EXPECT_EQ(bool(policy_at(Document, Heading) & QTextFormat::PageBreak_AlwaysBefore), Each.IsBreakBefore)
            << Each.Name;
        EXPECT_EQ(Document.findBlock(Heading).blockFormat().intProperty(QTextFormat::UserProperty), 7) << Each.Name;
        EXPECT_EQ(policy_at(Document, Rows), QTextFormat::PageBreak_Auto) << Each.Name;
        // The blank line under the rows stays on the Contents page; the break goes to the next
        // block that prints, the section heading.
        EXPECT_EQ(policy_at(Document, Blank), QTextFormat::PageBreak_Auto) << Each.Name;
        EXPECT_TRUE(policy_at(Document, Section) & QTextFormat::PageBreak_AlwaysBefore) << Each.Name;
        // The second call must neither report a change nor leave an empty entry on the undo stack,
        // which a user would meet as an undo that does nothing.
        const int Steps = Document.availableUndoSteps();
        EXPECT_FALSE(isolate_contents_page(Document)) << Each.Name;
        EXPECT_EQ(Document.availableUndoSteps(), Steps) << Each.Name;
    }
}

TEST(ContentsFit, IsolationEdges) {
    // No Contents page: nothing, no undo entry.
    QTextDocument None;
    DocumentBuilder(None).paragraph(QStringLiteral("Cover"));
    const int Steps = None.availableUndoSteps();
    EXPECT_FALSE(isolate_contents_page(None));
    EXPECT_EQ(None.availableUndoSteps(), Steps);

    // A heading that breaks after keeps that break and gains the one before; one undo step.
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("Cover"));
    const int Heading = Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysAfter);
    Build.paragraph(QStringLiteral("1. Budget"));
    Build.heading(QStringLiteral("1. Budget"), 1, QTextFormat::PageBreak_AlwaysBefore);
    const QString Html = Document.toHtml();
    ASSERT_TRUE(isolate_contents_page(Document));
    // Compared for equality, not with a mask: the new flag has to be joined to the old one, and
    // writing AlwaysBefore alone would lose the break after.
    EXPECT_EQ(policy_at(Document, Heading), QTextFormat::PageBreak_AlwaysBefore | QTextFormat::PageBreak_AlwaysAfter);
    Document.undo();
    EXPECT_EQ(Document.toHtml(), Html);

    // Anchored rows with no heading: the table that opens the page takes the break.
    QTextDocument Rows;
    // No heading says "Contents" here, so the page can be found only by its rows.
    Rows.setHtml(QStringLiteral("<p>Cover</p>") + contents_table_html(numbered_headings(3)) +
                 QStringLiteral("<h1>1. Section</h1><p>Text</p>"));
    ASSERT_TRUE(isolate_contents_page(Rows));
    QTextTable* RowTable =
        QTextCursor(Rows.findBlock(template_document::_contents_rows(Rows).first().first.position())).currentTable();
    EXPECT_TRUE(RowTable->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // The last block is "Text", so the one before it is the section heading, which must now open a
    // page.
    EXPECT_TRUE(starts_new_page(Rows.lastBlock().previous()));

    // Two Contents pages: only the first is isolated; a page that runs to the end adds nothing after.
    QTextDocument Two;
    DocumentBuilder TwoBuild(Two);
    TwoBuild.paragraph(QStringLiteral("Cover"));
    const int First = TwoBuild.heading(QStringLiteral("Contents"));
    // The second Contents heading brings its own break, which also ends the first page, so the
    // call has only the break before the first heading to add.
    TwoBuild.heading(QStringLiteral("TOC"), 1, QTextFormat::PageBreak_AlwaysBefore);
    TwoBuild.paragraph(QStringLiteral("line"));
    TwoBuild.paragraph(QString());
    ASSERT_TRUE(isolate_contents_page(Two));
    EXPECT_TRUE(policy_at(Two, First) & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(Two.lastBlock().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
}

TEST(ContentsFit, ShrinkRule) {
    struct Case {
        double Value, Scale, Floor, Expected;
    };
    // The floor also catches values that come close to it: 24.4 x 0.99 is 24.156 and still gives
    // 24.0, and 0.54 x 0.9 is 0.486 and gives 0. A small result is not enough by itself, as 1.0 x
    // 0.3 stays 0.3: how near the value was to the floor before the step counts too. This snapping
    // lets repeated steps reach the floor instead of creeping towards it.
    const Case Cases[] = {{10.0, 0.9, 0.0, 9.0},    {3.0, 0.9, 0.0, 2.7},   {0.6, 0.9, 0.0, 0.54},
                          {0.54, 0.9, 0.0, 0.0},    {0.0, 0.9, 0.0, 0.0},   {1.0, 0.3, 0.0, 0.3},
                          {24.4, 0.99, 24.0, 24.0}, {30.0, 0.5, 24.0, 24.0}};
    for (const Case& Each : Cases) {
        EXPECT_DOUBLE_EQ(contents_fit::_shrunk(Each.Value, Each.Scale, Each.Floor), Each.Expected)
            << Each.Value << " x " << Each.Scale;
    }
}

// Takes one scaling step with two factors, 0.5 for spacing, pictures and paddings and 0.9 for
// type, and checks each kind of value against its own floor.
TEST(ContentsFit, ScalingStepFloorsTypePicturesAndPadding) {
    QTextDocument Document;
    QFont Default = Document.defaultFont();
    // The heading carries no size of its own, so a known default is needed to work out its
    // expected size, 12 x 0.9 = 10.8.
    Default.setPointSizeF(12.0);
    Document.setDefaultFont(Default);
    QImage Art(10, 10, QImage::Format_RGB32);
    Art.fill(Qt::gray);
    Document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("art.png")), Art);
    DocumentBuilder Build(Document);
    const int Heading = Build.heading(QStringLiteral("Contents"));
    QTextBlockFormat Spaced;
    Spaced.setTopMargin(0.6);
    Spaced.setBottomMargin(10.0);
    struct TypeCase {
        double Size, Expected;
    };
    // The floor for type is 7 pt: 7.5 x 0.9 is 6.75 and stops at 7. Type that is smaller already,
    // like the 6 pt row, is left as it is and must not be raised to the floor.
    const TypeCase Types[] = {{12.0, 10.8}, {7.5, 7.0}, {7.0, 7.0}, {6.0, 6.0}};
    QList<int> TypeAt;
    for (const TypeCase& Each : Types) {
        TypeAt << Build.block(Spaced, sized(Each.Size));
        Build.cursor().insertText(QStringLiteral("row"), sized(Each.Size));
    }
    const int Pictures = Build.paragraph(QString());
    QTextImageFormat Big;
    Big.setName(QStringLiteral("art.png"));
    Big.setWidth(200);
    Big.setHeight(100);
    QTextImageFormat Small = Big;
    // Half of 40 x 30 would be 20 x 15, with both sides under the floor of 24. The factor is
    // therefore held at 24 / 30 = 0.8, which gives 32 x 24.
    Small.setWidth(40);
    Small.setHeight(30);
    QTextImageFormat Tiny = Big;
    Tiny.setWidth(24);
    Tiny.setHeight(300);
    Build.cursor().insertImage(Big);
    // The spaces take one position each, so the three pictures stand at Pictures, Pictures + 2 and
    // Pictures + 4, where they are read back below.
    Build.cursor().insertText(QStringLiteral(" "));
    Build.cursor().insertImage(Small);
    Build.cursor().insertText(QStringLiteral(" "));
    Build.cursor().insertImage(Tiny);
    QTextTableFormat Padded;
    Padded.setCellPadding(4);
    const int Table =
        Build.table({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}}, Padded);
    QTextTable* Rows = QTextCursor(Document.findBlock(Table)).currentTable();
    // The merged cell covers two grid positions, so a walk over rows and columns meets it twice,
    // while the cell at row 1, column 0 is met once. The two expected paddings differ for this
    // reason.
    Rows->mergeCells(0, 0, 1, 2);
    QTextTableCellFormat CellPadding;
    CellPadding.setTopPadding(3);
    CellPadding.setBottomPadding(3);
    for (int Row = 0; Row < 2; ++Row) {
        Rows->cellAt(Row, 0).setFormat(CellPadding);
    }
    const int Section = Build.heading(QStringLiteral("1. Summary"), 1);

    const ContentsPage Page = find_contents_pages(Document).first();
    // End is the position of the first block after the page. Were the section inside the page, the
    // step would scale its type as well, so the range is checked before anything changes.
    ASSERT_EQ(Page.End, Section);
    ASSERT_TRUE(contents_fit::_scale_contents(Document, Page, 0.5, 0.9));

    for (qsizetype Index = 0; Index < TypeAt.size(); ++Index) {
        EXPECT_DOUBLE_EQ(format_at(Document, TypeAt[Index]).fontPointSize(), Types[Index].Expected)
            << Types[Index].Size;
    }
    EXPECT_DOUBLE_EQ(format_at(Document, Heading).fontPointSize(), 12.0 * 0.9);      // default size made explicit
    EXPECT_DOUBLE_EQ(Document.findBlock(TypeAt[0]).blockFormat().topMargin(), 0.0);  // 0.3: under half a px
    EXPECT_DOUBLE_EQ(Document.findBlock(TypeAt[0]).blockFormat().bottomMargin(), 5.0);
    const auto size_at = [&Document](int Position) {
        const QTextImageFormat Image = format_at(Document, Position).toImageFormat();
        return std::make_pair(Image.width(), Image.height());
    };
    EXPECT_EQ(size_at(Pictures), std::make_pair(100.0, 50.0));
    EXPECT_EQ(size_at(Pictures + 2), std::make_pair(32.0, 24.0));   // in its proportions, its short side at the floor
    EXPECT_EQ(size_at(Pictures + 4), std::make_pair(24.0, 300.0));  // one side at the floor: untouched
    EXPECT_DOUBLE_EQ(Rows->format().cellPadding(), 2.0);
    // Cell paddings go to whole px, rounded down; the merged cell is met at both grid
    // positions: 3 -> 1.5 (1) -> 0.5 (0).
    EXPECT_DOUBLE_EQ(Rows->cellAt(0, 0).format().toTableCellFormat().topPadding(), 0.0);
    EXPECT_DOUBLE_EQ(Rows->cellAt(1, 0).format().toTableCellFormat().topPadding(), 1.0);

    // Everything at its floor: the step changes nothing and says so.
    QTextDocument Floored;
    DocumentBuilder FlooredBuild(Floored);
    // Type already at 7 pt, with no margins, pictures or tables around it, leaves the step nothing
    // to reduce.
    FlooredBuild.block(QTextBlockFormat(), sized(7.0));
    FlooredBuild.cursor().insertText(QStringLiteral("Contents"), sized(7.0));
    // The heading level is set on the block alone, so the page is found as a Contents page while
    // its type stays at 7 pt.
    QTextCursor(Floored.firstBlock()).setBlockFormat([] {
        QTextBlockFormat Format;
        Format.setHeadingLevel(1);
        return Format;
    }());
    // The revision rises with an edit even when the new format equals the old one, so an equal
    // number shows that nothing was written at all.
    const int Revision = Floored.revision();
    EXPECT_FALSE(contents_fit::_scale_contents(Floored, find_contents_pages(Floored).first(), 0.5, 0.7));
    EXPECT_EQ(Floored.revision(), Revision);
}

TEST(ContentsFit, MeasuresAndFitsTheContentsPage) {
    QTextDocument None;
    DocumentBuilder(None).paragraph(QStringLiteral("No contents"));
    // Without a Contents page the height is 0 and fitting sets neither flag, so a caller need not
    // look for the page first.
    EXPECT_EQ(contents_height_px(None, A4_TEXT.width()), 0.0);
    const FirstPagesResult Nothing = fit_contents_to_one_page(None, A4_TEXT);
    EXPECT_FALSE(Nothing.IsContentsFitted || Nothing.IsContentsTooLong);

    // Blank lines above the first printed block add nothing; the whole table frame counts.
    QTextDocument Short;
    Short.setHtml(QStringLiteral("<p>Cover</p><h1 style=\"page-break-before:always;\">Contents</h1>") +
                  contents_table_html(numbered_headings(5)) + QStringLiteral("<h1>1. Section</h1>"));
    const double Height = contents_height_px(Short, A4_TEXT.width());
    QTextDocument Padded;
    // Here the break stands on a blank line and a second blank line follows before the heading.
    // The measured height must still match that of the document without them.
    Padded.setHtml(QStringLiteral("<p>Cover</p><p style=\"page-break-before:always;\"> </p><p> </p>"
                                  "<h1>Contents</h1>") +
                   contents_table_html(numbered_headings(5)) + QStringLiteral("<h1>1. Section</h1>"));
    EXPECT_NEAR(contents_height_px(Padded, A4_TEXT.width()), Height, 0.5);
    // Guards the comparison above: two heights that are both 0 would agree as well, so five rows
    // have to come to more than 75 px.
    EXPECT_GT(Height, 5 * 15.0);

    // Exactly at the safe height: untouched.
    const QSizeF Exact(A4_TEXT.width(), Height / FIT_SAFETY);
    const int Revision = Short.revision();
    const FirstPagesResult AtEdge = fit_contents_to_one_page(Short, Exact);
    EXPECT_FALSE(AtEdge.IsContentsFitted || AtEdge.IsContentsTooLong);
    EXPECT_EQ(Short.revision(), Revision);

    // Sixty rows shrink onto one page in one undo step; a second fit changes nothing.
    QTextDocument Long;
    Long.setHtml(template_html(3, 60));
    // The page has to overflow before the fit, or the checks below would say nothing about
    // shrinking.
    ASSERT_GT(contents_height_px(Long, A4_TEXT.width()), A4_TEXT.height());
    const QString Html = Long.toHtml();
    const FirstPagesResult Fit = fit_contents_to_one_page(Long, A4_TEXT);
    EXPECT_TRUE(Fit.IsContentsFitted);
    EXPECT_FALSE(Fit.IsContentsTooLong);
    // Fitting the Contents touches neither the cover nor the page breaks, although the first
    // section of this template still lacks its break. Those flags belong to the other steps of the
    // settling.
    EXPECT_FALSE(Fit.IsCoverFitted || Fit.IsContentsIsolated);
    EXPECT_LE(contents_height_px(Long, A4_TEXT.width()), A4_TEXT.height() * FIT_SAFETY);
    const int Steps = Long.availableUndoSteps();
    const FirstPagesResult Again = fit_contents_to_one_page(Long, A4_TEXT);
    EXPECT_FALSE(Again.IsContentsFitted || Again.IsContentsTooLong);
    EXPECT_EQ(Long.availableUndoSteps(), Steps);
    Long.undo();
    EXPECT_EQ(Long.toHtml(), Html);

    // Far too many rows: shrunk to the floors, still too long, reported.
    QTextDocument Huge;
    Huge.setHtml(template_html(3, 400));
    const FirstPagesResult Over = fit_contents_to_one_page(Huge, A4_TEXT);
    // Both flags are set together: the text was changed, and it still does not fit. A caller that
    // looks at the first flag alone would miss the overflow.
    EXPECT_TRUE(Over.IsContentsFitted);
    EXPECT_TRUE(Over.IsContentsTooLong);
}

TEST(ContentsFit, ResultCountsOnlyChanges) {
    struct Case {
        FirstPagesResult Result;
        bool IsChanged;
    };
    // The flags are filled by position, so reordering the members of FirstPagesResult changes what
    // each row tests. The fourth flag alone is a report and no change to the text, so it must not
    // make IsChanged() true.
    const Case Cases[] = {{{}, false},
                          {{false, false, false, true}, false},
                          {{true, false, false, false}, true},
                          {{false, true, false, false}, true},
                          {{false, false, true, true}, true}};
    for (const Case& Each : Cases) {
        EXPECT_EQ(Each.Result.IsChanged(), Each.IsChanged);
    }
}

TEST(ContentsFit, SettlingIsOneStepAndIdempotent) {
    // Without a page size only isolation runs.
    QTextDocument Unsized;
    // Sixty rows overflow an A4 page, yet no flag but the isolation one may be set: without a page
    // size there is no height to fit to.
    Unsized.setHtml(template_html(3, 60));
    const FirstPagesResult Isolated = settle_first_pages(Unsized, std::nullopt);
    EXPECT_TRUE(Isolated.IsContentsIsolated);
    EXPECT_FALSE(Isolated.IsContentsFitted || Isolated.IsCoverFitted || Isolated.IsContentsTooLong);

    // A template proposal with a long Contents and a short cover, settled inside a
    // caller's edit block: one undo step takes back the caller's change and the settling.
    QTextDocument Document;
    Document.setHtml(template_html(3, 60));
    const QString Html = Document.toHtml();
    QTextCursor Caller(&Document);
    // Edit blocks nest, and the undo step closes with the outermost one. The settling's own edits
    // therefore join the caller's insertion and are taken back with it.
    Caller.beginEditBlock();
    Caller.movePosition(QTextCursor::End);
    Caller.insertText(QStringLiteral(" Moved."));
    const FirstPagesResult First = settle_first_pages(Document, A4_TEXT);
    Caller.endEditBlock();
    EXPECT_TRUE(First.IsContentsIsolated);  // the first section ran on under the rows
    EXPECT_TRUE(First.IsContentsFitted);
    EXPECT_TRUE(First.IsCoverFitted);
    EXPECT_FALSE(First.IsContentsTooLong);
    EXPECT_TRUE(First.IsChanged());
    const double Cover = cover_height_px(Document, A4_TEXT.width());
    // The cover must fill at least FILL_MIN_RATIO of the page and stay within FIT_SAFETY of it; 1
    // px on either side allows for rounding.
    EXPECT_GE(Cover, A4_TEXT.height() * FILL_MIN_RATIO - 1.0);
    EXPECT_LE(Cover, A4_TEXT.height() * FIT_SAFETY + 1.0);

    // Printed, the cover fills page 1 alone and the Contents page is page 2 alone.
    QTemporaryDir Folder;
    const QString Pdf = Folder.filePath(QStringLiteral("settled.pdf"));
    const PdfDocumentText Printed = print_pages(Document, Pdf);
    ASSERT_TRUE(Printed.Error.isEmpty()) << Printed.Error.toStdString();
    // The checks below read pages 0 to 2, so the test stops here if there are fewer.
    ASSERT_GE(Printed.Pages.size(), 3);
    EXPECT_TRUE(Printed.Pages[0].text().contains(QStringLiteral("Cover line 2")));
    EXPECT_FALSE(Printed.Pages[0].text().contains(QStringLiteral("Contents")));
    EXPECT_TRUE(Printed.Pages[1].text().startsWith(QStringLiteral("Contents")));
    // The last row on the same sheet as the heading shows that all sixty rows fit; page 3 then has
    // to open with the first section.
    EXPECT_TRUE(Printed.Pages[1].text().contains(QStringLiteral("60. Section")));
    EXPECT_TRUE(Printed.Pages[2].text().startsWith(QStringLiteral("1. Section")));
    const QList<PdfTextLine> Last = Printed.Pages[0].lines_containing(QStringLiteral("Cover line 2"));
    ASSERT_FALSE(Last.isEmpty());
    EXPECT_GT(Last.first().Box.bottom(), Printed.Pages[0].SizePt.height() * 0.75);  // spread down the page

    // Pages 1 and 2 for a person to look at.
    const QString Gallery = QStringLiteral(TALLOWMERE_BUILD_DIR "/gallery");
    QDir().mkpath(Gallery);
    EXPECT_TRUE(render_pdf_page(Pdf, 0, 96.0).save(Gallery + QStringLiteral("/settled_cover.png")));
    EXPECT_TRUE(render_pdf_page(Pdf, 1, 96.0).save(Gallery + QStringLiteral("/settled_contents.png")));

    // A second settling finds everything right.
    const int Steps = Document.availableUndoSteps();
    // Undo steps and revision are both compared: a change merged into an earlier undo step would
    // leave the step count as it was, but would still raise the revision.
    const int Revision = Document.revision();
    const FirstPagesResult Second = settle_first_pages(Document, A4_TEXT);
    EXPECT_FALSE(Second.IsContentsIsolated || Second.IsContentsFitted || Second.IsCoverFitted ||
                 Second.IsContentsTooLong);
    EXPECT_EQ(Document.availableUndoSteps(), Steps);
    EXPECT_EQ(Document.revision(), Revision);

    // Html was taken before the caller's edit block, so this one undo has to remove " Moved." as
    // well as all the settling.
    Document.undo();
    EXPECT_EQ(Document.toHtml(), Html);
}

// The first pages are measured on a copy of the text up to their end (a long proposal is
// never copied whole for it): every block of the copy lies where it lies in a whole copy.
TEST(ContentsFit, AMeasuringCopyOfTheFirstPagesLaysThemOutAsAWholeCopy) {
    QTextDocument Document;
    Document.setHtml(template_html(6, 12));
    const QList<ContentsPage> Pages = find_contents_pages(Document);
    ASSERT_FALSE(Pages.isEmpty());
    // The copy is cut at the end of the first Contents page, which takes in the cover as well, the
    // two parts that are measured.
    const int UpTo = Pages.first().End;
    const auto Whole = block_rules::_paginating_clone(Document, A4_TEXT);
    const auto Prefix = block_rules::_paginating_clone(Document, A4_TEXT, UpTo);
    // Shows that the third argument does cut the copy; with two whole copies the comparison below
    // would pass without testing anything.
    EXPECT_LT(Prefix->characterCount(), Whole->characterCount());
    QTextBlock InWhole = Whole->firstBlock();
    int Compared = 0;
    // Walks both copies in step, block by block. What the shorter copy holds at or past UpTo is
    // left out of the comparison.
    for (QTextBlock Block = Prefix->firstBlock(); Block.isValid() && Block.position() < UpTo; Block = Block.next()) {
        ASSERT_TRUE(InWhole.isValid());
        EXPECT_EQ(Block.text(), InWhole.text());
        EXPECT_EQ(Prefix->documentLayout()->blockBoundingRect(Block),
                  Whole->documentLayout()->blockBoundingRect(InWhole))
            << Block.text().toStdString();
        InWhole = InWhole.next();
        ++Compared;
    }
    // Keeps the loop from passing on too few blocks: the cover gives 6 and the Contents heading 1,
    // so more than 12 means that rows inside the table were compared too.
    EXPECT_GT(Compared, 12);
    // The shorter copy must also give the same page bounds and cover end, since positions found in
    // it are used for the document itself.
    EXPECT_EQ(find_contents_pages(*Prefix).first(), Pages.first());
    EXPECT_EQ(cover_end_position(*Prefix), cover_end_position(Document));
}

// What the settling sets is stored as HTML and read back on the next opening: the text read
// back is the text stored, and settling it again changes nothing, so no reopening stores it
// anew (px margins and paddings are read back whole).
TEST(ContentsFit, SettledFirstPagesReadBackAsTheyWereStored) {
    struct Case {
        const char* Name;
        int CoverLines;
        int Rows;
    };
    for (const Case& Each :
         {Case{"a short cover grown, a long Contents shrunk", 3, 60}, Case{"a long cover shrunk", 70, 8}}) {
        SCOPED_TRACE(Each.Name);
        QTextDocument Document;
        Document.setHtml(template_html(Each.CoverLines, Each.Rows));
        // The first settling has to change something, or reading the text back would test only the
        // template's own HTML.
        ASSERT_TRUE(settle_first_pages(Document, A4_TEXT).IsChanged());
        const QString Stored = Document.toHtml();
        QTextDocument Reopened;
        // Text without a size of its own is laid out in the default font, so both documents need
        // the same one for their measured heights to agree.
        Reopened.setDefaultFont(Document.defaultFont());
        Reopened.setHtml(Stored);
        // Compared before the second settling, so a value lost in storing shows up here and is not
        // mistaken for a change made by settling again.
        EXPECT_EQ(Reopened.toHtml(), Stored);
        const FirstPagesResult Again = settle_first_pages(Reopened, A4_TEXT);
        EXPECT_FALSE(Again.IsChanged());
        // The flags alone could miss a format that was rewritten, so the HTML is compared once
        // more.
        EXPECT_EQ(Reopened.toHtml(), Stored);
    }
}
