#include <gtest/gtest.h>
#include <QTextDocument>
#include <QTextTable>

#include "services/document/contents_page.h"
#include "tests/support/document_builder.h"

namespace {

QTextCharFormat anchored(const QString& Name) {
    QTextCharFormat Format;
    Format.setAnchor(true);
    Format.setAnchorNames({Name});
    return Format;
}

// A table whose first-column cells carry the given anchor names.
int anchored_table(DocumentBuilder& Build, const QStringList& Anchors) {
    QList<QStringList> Rows;
    for (qsizetype Row = 0; Row < Anchors.size(); ++Row) {
        Rows << QStringList({QString(), QStringLiteral("3")});
    }
    const int First = Build.table(Rows);
    QTextTable* Table = QTextCursor(Build.cursor().document()->findBlock(First)).currentTable();
    for (int Row = 0; Row < Anchors.size(); ++Row) {
        Table->cellAt(Row, 0).firstCursorPosition().insertText(QStringLiteral("Row %1").arg(Row),
                                                               anchored(Anchors[Row]));
    }
    return First;
}

}  // namespace

TEST(ContentsPage, HeadingTexts) {
    const char* Contents[] = {"Contents",
                              "CONTENTS",
                              "Table of Contents",
                              "2. Index",
                              "TOC:",
                              "1.2 Contents",
                              "10.3.1. Table of contents",
                              "A. Contents",
                              "C12 List of Contents",
                              "- Contents -",
                              "Con\u200btents",
                              "\u0662. Index"};
    for (const char* Text : Contents) {
        EXPECT_TRUE(is_contents_heading_text(QString::fromUtf8(Text))) << Text;
    }
    const char* NotContents[] = {"Contents Page",
                                 "2.Index",
                                 "1. A. Contents",
                                 "123. Contents",
                                 "a. Contents",
                                 "E. Index",
                                 "I. Contents",
                                 "Contents\u2013",
                                 "",
                                 "  "};
    for (const char* Text : NotContents) {
        EXPECT_FALSE(is_contents_heading_text(QString::fromUtf8(Text))) << Text;
    }
}

TEST(ContentsPage, FindsEveryKindInDocumentOrder) {
    QTextDocument None;
    DocumentBuilder(None).heading(QStringLiteral("Budget"));
    EXPECT_TRUE(find_contents_pages(None).isEmpty());

    // A heading over a template table and plain lines, up to the first section heading.
    QTextDocument Template;
    DocumentBuilder Build(Template);
    Build.heading(QStringLiteral("Contents"));
    anchored_table(Build, {"tm-contents-1", "tm-contents-2"});
    Build.paragraph(QStringLiteral("a note"));
    const int Section = Build.heading(QStringLiteral("Executive Summary"));
    EXPECT_EQ(find_contents_pages(Template), QList<ContentsPage>({{0, Section, CONTENTS_KIND_TEMPLATE, 0}}));

    // Rows alone, then an inserted page after a forced break, then the last block.
    QTextDocument Mixed;
    DocumentBuilder MixedBuild(Mixed);
    const int Table = anchored_table(MixedBuild, {"tm-toc-s1", "tm-contents-x"});
    const int Second = MixedBuild.heading(QStringLiteral("Index"), 3, QTextFormat::PageBreak_AlwaysBefore);
    const int Third = MixedBuild.heading(QStringLiteral("Table of Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    const int Last = Mixed.characterCount() - 1;
    EXPECT_EQ(find_contents_pages(Mixed), QList<ContentsPage>({{Table - 1, Second, CONTENTS_KIND_IMPORT, -1},
                                                               {Second, Third, CONTENTS_KIND_INSERTED, Second},
                                                               {Third, Last, CONTENTS_KIND_INSERTED, Third}}));

    // Two Contents headings without a boundary between them are one page; a plain-text
    // "Contents" paragraph is none.
    QTextDocument Joined;
    DocumentBuilder JoinedBuild(Joined);
    JoinedBuild.paragraph(QStringLiteral("Contents"));
    const int Start = JoinedBuild.heading(QStringLiteral("TOC"));
    JoinedBuild.heading(QStringLiteral("Contents"));
    const int Next = JoinedBuild.heading(QStringLiteral("Budget"));
    EXPECT_EQ(find_contents_pages(Joined), QList<ContentsPage>({{Start, Next, CONTENTS_KIND_INSERTED, Start}}));
}

TEST(ContentsPage, PageExtents) {
    // A heading or a break inside a table ends nothing: the table is walked whole.
    QTextDocument Walked;
    DocumentBuilder Build(Walked);
    Build.heading(QStringLiteral("Contents"));
    const int Table =
        Build.table({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
    QTextCursor Cell = QTextCursor(Walked.findBlock(Table)).currentTable()->cellAt(1, 0).firstCursorPosition();
    QTextBlockFormat InCell;
    InCell.setHeadingLevel(2);
    InCell.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    Cell.setBlockFormat(InCell);
    const int After = Build.paragraph(QStringLiteral("next"), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(find_contents_pages(Walked).value(0).End, After);

    // A break after the heading's block ends the page at the paragraph that follows it, so
    // the heading alone is one page and the anchored rows after it another.
    QTextDocument Split;
    DocumentBuilder SplitBuild(Split);
    SplitBuild.heading(QStringLiteral("Table of Contents"), 2, QTextFormat::PageBreak_AlwaysAfter);
    const int Note = SplitBuild.paragraph(QStringLiteral("The rows follow."));
    const int Rows = anchored_table(SplitBuild, {"tm-toc-a", "tm-toc-b"});
    const int Section = SplitBuild.heading(QStringLiteral("Budget"));
    EXPECT_EQ(find_contents_pages(Split), QList<ContentsPage>({{0, Note, CONTENTS_KIND_INSERTED, 0},
                                                               {Rows - 1, Section, CONTENTS_KIND_IMPORT, -1}}));
    EXPECT_EQ(keep_one_contents_page(Split), 1);
    EXPECT_FALSE(Split.toPlainText().contains(QStringLiteral("Table of Contents")));
}

TEST(ContentsPage, KeepsOnePageAsOneUndoStep) {
    // Pages inserted, template, import in that order: the template page stays.
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("Cover"));
    Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("typed line"));
    Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    anchored_table(Build, {"tm-contents-1"});
    Build.heading(QStringLiteral("TOC"), 1, QTextFormat::PageBreak_AlwaysBefore);
    anchored_table(Build, {"tm-toc-1"});
    Build.heading(QStringLiteral("Budget"));
    Build.paragraph(QStringLiteral("Money."));
    const QString Before = Document.toPlainText();

    EXPECT_EQ(keep_one_contents_page(Document), 2);
    const QList<ContentsPage> Left = find_contents_pages(Document);
    ASSERT_EQ(Left.size(), 1);
    EXPECT_EQ(Left[0].Kind, CONTENTS_KIND_TEMPLATE);
    EXPECT_FALSE(Document.toPlainText().contains(QStringLiteral("typed line")));
    EXPECT_TRUE(Document.toPlainText().contains(QStringLiteral("Money.")));
    const QString After = Document.toPlainText();
    Document.undo();  // one step takes back both removals
    EXPECT_EQ(Document.toPlainText(), Before);
    Document.redo();
    EXPECT_EQ(Document.toPlainText(), After);

    // One page, or none: nothing happens and nothing enters the undo history.
    const int Settled = Document.availableUndoSteps();
    EXPECT_EQ(keep_one_contents_page(Document), 0);
    EXPECT_EQ(Document.availableUndoSteps(), Settled);
    EXPECT_TRUE(has_contents_page(Document));

    // Two of the same kind: the earlier stays; an import page beats an earlier inserted one.
    QTextDocument Same;
    DocumentBuilder SameBuild(Same);
    SameBuild.heading(QStringLiteral("Index"));
    SameBuild.paragraph(QStringLiteral("first"));
    SameBuild.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    SameBuild.paragraph(QStringLiteral("second"));
    EXPECT_EQ(keep_one_contents_page(Same), 1);
    EXPECT_TRUE(Same.toPlainText().contains(QStringLiteral("first")));
    EXPECT_FALSE(Same.toPlainText().contains(QStringLiteral("second")));
}

TEST(ContentsPage, RemovalHoldsToTheDocumentEnd) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("Intro"));
    const int Heading = Build.heading(QStringLiteral("Contents"));
    Build.paragraph(QStringLiteral("line"));
    remove_contents_page(Document, {Heading, 10000, CONTENTS_KIND_INSERTED, Heading});
    EXPECT_EQ(Document.toPlainText(), QStringLiteral("Intro\n"));
    remove_contents_page(Document, {5000, 10000, CONTENTS_KIND_INSERTED, -1});  // nothing left to remove
    EXPECT_EQ(Document.toPlainText(), QStringLiteral("Intro\n"));
}

// An "Index" or "Content" heading after a real section is the proposal's index section, not
// a second Contents page: keeping one Contents page must not delete it.
TEST(ContentsPage, IndexSectionInTheBodyIsNoContentsPage) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    Build.paragraph(QStringLiteral("Clean Water"));
    const int Contents = Build.heading(QStringLiteral("Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    anchored_table(Build, {"tm-contents-1", "tm-contents-2"});
    const int Section = Build.heading(QStringLiteral("1. Summary"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("We bring water."));
    Build.heading(QStringLiteral("9. Index"), 1, QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QStringLiteral("wells, 3; pumps, 4"));
    Build.heading(QStringLiteral("Content"), 2);
    Build.paragraph(QStringLiteral("more terms"));
    const QString Before = Document.toPlainText();

    EXPECT_EQ(find_contents_pages(Document),
              QList<ContentsPage>({{Contents, Section, CONTENTS_KIND_TEMPLATE, Contents}}));
    EXPECT_EQ(keep_one_contents_page(Document), 0);
    EXPECT_EQ(Document.toPlainText(), Before);

    // Right after the cover an "Index" heading still is the Contents page; so is an anchored
    // "Index" page anywhere, and the other names stay Contents headings in the body.
    QTextDocument Front;
    DocumentBuilder FrontBuild(Front);
    FrontBuild.paragraph(QStringLiteral("Clean Water"));
    const int Index = FrontBuild.heading(QStringLiteral("Index"), 1, QTextFormat::PageBreak_AlwaysBefore);
    FrontBuild.paragraph(QStringLiteral("1. Summary ..... 3"));
    const int First = FrontBuild.heading(QStringLiteral("1. Summary"), 1, QTextFormat::PageBreak_AlwaysBefore);
    const int Late = FrontBuild.heading(QStringLiteral("Table of Contents"), 1, QTextFormat::PageBreak_AlwaysBefore);
    const QList<ContentsPage> Pages = find_contents_pages(Front);
    ASSERT_EQ(Pages.size(), 2);
    EXPECT_EQ(Pages[0], (ContentsPage{Index, First, CONTENTS_KIND_INSERTED, Index}));
    EXPECT_EQ(Pages[1].HeadingPosition, Late);
}
