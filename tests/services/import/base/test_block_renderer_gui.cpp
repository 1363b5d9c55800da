#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include "services/import/base/block_renderer.h"

using namespace proposal_import;

namespace {

Block block(const char* Kind, const char* Html) {
    return Block{.Kind = QString::fromUtf8(Kind), .Html = QString::fromUtf8(Html)};
}

Block broken(Block Item) {
    Item.PageBreakBefore = true;
    return Item;
}

QTextBlock block_with_text(const QTextDocument& Document, const QString& Text) {
    for (QTextBlock Found = Document.begin(); Found.isValid(); Found = Found.next()) {
        if (Found.text() == Text) {
            return Found;
        }
    }
    return {};
}

// Whether the block holding Text, or an empty block right before it, starts a new page.
bool page_starts_at(const QTextDocument& Document, const QString& Text) {
    const QTextBlock Found = block_with_text(Document, Text);
    const auto Breaks = [](const QTextBlock& Candidate) {
        return Candidate.isValid() &&
               Candidate.blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore);
    };
    return Breaks(Found) || (Breaks(Found.previous()) && Found.previous().text().isEmpty());
}

}  // namespace

TEST(BlockRendererInQt, TheDocumentKeepsTheShapeOfTheBlocks) {
    Block Heading = block("heading", "Budget");
    Heading.Level = 2;
    Heading.Align = QStringLiteral("center");
    Block Justified = broken(block("paragraph", "Justified text"));
    Justified.Align = QStringLiteral("justify");
    Block Table =
        broken(Block{.Kind = QStringLiteral("table"),
                     .Rows = {{QStringLiteral("Item"), QStringLiteral("Cost")}, {QStringLiteral("Fuel"), QString()}},
                     .HasHeaderRow = true,
                     .ColumnWidths = {70.0, 30.0},
                     .ColumnAligns = {QString(), QStringLiteral("right")}});
    const Block Pictures{.Kind = QStringLiteral("image"), .Images = {{"a.png", 300}, {"b.png", 300}, {"c.png", 300}}};
    const QList<Block> Blocks = {
        Heading,
        Justified,
        block("bullet", "First point"),
        block("bullet", "Second point"),
        broken(block("number", "Step one")),
        block("number", "Step two"),
        broken(block("paragraph", "")),
        block("paragraph", "After the empty page"),
        Table,
        Pictures,
    };
    QTextDocument Document;
    Document.setHtml(blocks_to_html(Blocks));

    const QTextBlock Title = block_with_text(Document, QStringLiteral("Budget"));
    ASSERT_TRUE(Title.isValid());
    EXPECT_EQ(Title.blockFormat().headingLevel(), 2);
    EXPECT_TRUE(Title.blockFormat().alignment().testFlag(Qt::AlignHCenter));
    EXPECT_TRUE(block_with_text(Document, QStringLiteral("Justified text"))
                    .blockFormat()
                    .alignment()
                    .testFlag(Qt::AlignJustify));

    for (const char* Text : {"Justified text", "Step one", "After the empty page", "Item"}) {
        EXPECT_TRUE(page_starts_at(Document, QString::fromUtf8(Text))) << Text;
    }
    EXPECT_FALSE(page_starts_at(Document, QStringLiteral("Step two")));

    const QTextList* Bullets = block_with_text(Document, QStringLiteral("First point")).textList();
    const QTextList* Numbers = block_with_text(Document, QStringLiteral("Step one")).textList();
    ASSERT_TRUE(Bullets && Numbers);
    EXPECT_EQ(Bullets->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(Bullets->count(), 2);
    EXPECT_EQ(Numbers->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(Numbers->count(), 2);

    QTextTable* Grid = nullptr;
    QList<int> PictureWidths;
    for (QTextBlock Found = Document.begin(); Found.isValid(); Found = Found.next()) {
        QTextCursor Cursor(Found);
        if (Grid == nullptr) {
            Grid = Cursor.currentTable();
        }
        for (auto Fragment = Found.begin(); !Fragment.atEnd(); ++Fragment) {
            if (Fragment.fragment().charFormat().isImageFormat()) {
                PictureWidths.append(static_cast<int>(Fragment.fragment().charFormat().toImageFormat().width()));
            }
        }
    }
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(Grid->rows(), 2);
    EXPECT_EQ(Grid->columns(), 2);
    EXPECT_EQ(Grid->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("Fuel"));
    EXPECT_EQ(Grid->cellAt(1, 1).firstCursorPosition().block().text(), QString());
    EXPECT_TRUE(Grid->cellAt(1, 1).firstCursorPosition().blockFormat().alignment().testFlag(Qt::AlignRight));
    const QList<QTextLength> Widths = Grid->format().columnWidthConstraints();
    ASSERT_EQ(Widths.size(), 2);
    EXPECT_EQ(Widths.at(0), QTextLength(QTextLength::PercentageLength, 70));
    EXPECT_EQ(PictureWidths, QList<int>({206, 206, 206}));
}
