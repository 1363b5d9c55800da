#include <gtest/gtest.h>
#include <QTextDocument>
#include <QTextTable>

#include "services/contents_page.h"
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
