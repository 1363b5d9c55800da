#include <gtest/gtest.h>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "services/body_typography.h"
#include "services/contents_fit.h"
#include "services/template_document.h"
#include "tests/support/document_builder.h"

namespace {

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
    QTextDocument Empty;
    EXPECT_EQ(body_start_position(Empty), 0);

    QTextDocument Plain;
    DocumentBuilder PlainBuild(Plain);
    PlainBuild.heading(QStringLiteral("Budget"));
    PlainBuild.paragraph(QStringLiteral("Text"));
    EXPECT_EQ(body_start_position(Plain), 0);

    QTextDocument Cover;
    DocumentBuilder CoverBuild(Cover);
    add_cover(CoverBuild);
    const int CoverEnd = CoverBuild.heading(QStringLiteral("Budget"), 1, QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(body_start_position(Cover), CoverEnd);

    // Cover, blank lines, an inserted Contents page, a second one, then the first section.
    QTextDocument Pages;
    DocumentBuilder Build(Pages);
    add_cover(Build);
    Build.paragraph(QStringLiteral(" \u200b "), QTextFormat::PageBreak_AlwaysBefore);
    Build.paragraph(QString());
    Build.heading(QStringLiteral("Contents"));
    Build.paragraph(QStringLiteral("1. Budget .... 3"));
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
    const int First = Build.table({{QString(), QStringLiteral("3")}, {QString(), QStringLiteral("4")}});
    QTextTable* Table = QTextCursor(Document.findBlock(First)).currentTable();
    for (int Row = 0; Row < 2; ++Row) {
        Table->cellAt(Row, 0).firstCursorPosition().insertText(QStringLiteral("Row"),
                                                               anchored({QStringLiteral("tm-contents-%1").arg(Row)}));
    }
    const int Heading = Build.heading(QStringLiteral("Executive Summary"));
    EXPECT_EQ(body_start_position(Document), Table->lastPosition() + 1);
    EXPECT_EQ(body_start_position(Document), Heading);

    // Rows outside a table, the last of them the document's last block.
    QTextDocument Lines;
    DocumentBuilder LinesBuild(Lines);
    LinesBuild.paragraph(QString());
    LinesBuild.cursor().insertText(QStringLiteral(" Row\u200b one "),
                                   anchored({QStringLiteral("tm-contents-a"), QStringLiteral("tm-contents-b")}));
    const QList<std::pair<QTextBlock, QString>> Rows = _contents_rows(Lines);
    ASSERT_EQ(Rows.size(), 1);  // one block, however many anchors
    EXPECT_EQ(Rows.first().second, QStringLiteral("Row one"));
    EXPECT_EQ(body_start_position(Lines), Lines.characterCount() - 1);
    EXPECT_TRUE(_contents_rows(Document).size() == 2);
}

TEST(ContentsFit, BlankBlocksAndBreaksBefore) {
    QTextDocument Document;
    DocumentBuilder Build(Document);
    const int Blank = Build.paragraph(QStringLiteral(" \u200b\u00a0"));
    const int Picture = Build.paragraph(QString());
    Build.cursor().insertImage(QStringLiteral("logo.png"));
    const int Item = Build.paragraph(QString());
    Build.cursor().createList(QTextListFormat::ListDisc);
    QTextTableFormat Breaking;
    Breaking.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const int Table = Build.table({{QString(), QString()}}, Breaking);
    const int Broken = Build.paragraph(QString(), QTextFormat::PageBreak_AlwaysBefore);
    const auto block = [&Document](int Position) { return Document.findBlock(Position); };
    QTextTable* Grid = QTextCursor(block(Table)).currentTable();

    EXPECT_TRUE(_is_blank(block(Blank)));
    EXPECT_FALSE(_is_blank(block(Picture)));
    EXPECT_FALSE(_is_blank(block(Item)));
    EXPECT_FALSE(_is_blank(block(Table)));  // an empty cell is no blank line
    EXPECT_TRUE(_is_blank(block(Broken)));

    EXPECT_TRUE(_has_break_before(block(Table)));
    EXPECT_FALSE(_has_break_before(Grid->cellAt(0, 1).firstCursorPosition().block()));
    EXPECT_TRUE(_has_break_before(block(Broken)));
    EXPECT_FALSE(_has_break_before(block(Blank)));
}
