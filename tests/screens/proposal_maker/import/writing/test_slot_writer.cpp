/*
 * Checks how paragraphs are written into a named slot of an imported document: the first goes into
 * the slot's own block, the rest into blocks added behind it. Each test loads a heading, a slot
 * and a closing heading, calls write_into_slot, and reads the result by block number, through
 * texts(), or through read_back(), which uses the production reader. Undo and an HTML round trip
 * are checked as well, because the slot has to be found by its anchor afterwards.
 */
#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "screens/proposal_maker/import/writing/slot_writer.h"
#include "services/document/document_anchors.h"
#include "services/document/proposal_text_format.h"
#include "services/import/build/import_document_builder.h"

namespace {

const QString SLOT = QStringLiteral("tm-slot-s-0");

// A section with one slot in the given HTML element, followed by the next section's heading.
void load(QTextDocument& Document, const QString& SlotHtml) {
    // The S heading is block 0, so a slot made of one element is block 1, the number the tests
    // look up. The zero-width space gives an otherwise empty slot a character that can carry the
    // anchor.
    Document.setHtml("<h1><a name=\"tm-sec-s\">&#8203;</a>S</h1>" + SlotHtml +
                     "<h1><a name=\"tm-sec-t\">&#8203;</a>closing</h1>");
}

QStringList texts(const QTextDocument& Document) {
    QStringList Texts;
    for (const QTextBlock& Block : iter_blocks(Document)) {
        Texts.append(document_anchors::_block_text_without_zw(Block));
    }
    return Texts;
}

// Reads the slot's section through written_slot_texts. A marker entry stands for no section
// reported at all, so that it can't be mistaken for a reported section whose slot is empty, which
// gives an empty list.
QStringList read_back(const QTextDocument& Document) {
    const SlotInfo Slot{SLOT, QStringLiteral("s"), 0, QStringLiteral("paragraph")};
    const auto Read = written_slot_texts(Document, {{QStringLiteral("s"), {Slot}}});
    return Read.isEmpty() ? QStringList{QStringLiteral("<none>")} : Read.first().second;
}

}  // namespace

TEST(SlotWriter, ProseSlotKeepsFormatsAnchorAndUndoesInOneStep) {
    QTextDocument Document;
    load(Document,
         "<p align=\"center\" style=\"margin-left:30px\"><span style=\"font-size:17pt; color:#aa0000\">"
         "<a name=\"tm-slot-s-0\">&#8203;</a></span></p>");
    const int BlocksBefore = Document.blockCount();
    // Texts are trimmed and blank ones dropped, so three inputs give two blocks: "First" in the
    // slot and "Third" right behind it.
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"  First  ", " ", "Third"}));
    const QTextBlock Slot = Document.findBlockByNumber(1);
    const QTextBlock Added = Slot.next();
    EXPECT_EQ(Slot.text(), "First");
    EXPECT_EQ(Added.text(), "Third");
    EXPECT_EQ(block_anchor_names(Slot), QStringList{SLOT});
    // The anchor stays on the first block alone; a copy on the added block would make the slot's
    // name ambiguous.
    EXPECT_TRUE(block_anchor_names(Added).isEmpty());
    EXPECT_EQ(Added.blockFormat().alignment(), Slot.blockFormat().alignment());
    EXPECT_EQ(Added.blockFormat().leftMargin(), 30);
    const QTextCharFormat AddedFormat = Added.begin().fragment().charFormat();
    EXPECT_EQ(AddedFormat.fontPointSize(), 17);
    EXPECT_EQ(AddedFormat.foreground().color(), QColor("#aa0000"));

    // A second write replaces the slot's text and goes ahead of the first write's paragraphs.
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"Again", "More"}));
    EXPECT_EQ(read_back(Document), QStringList({"Again", "More", "Third"}));
    // The anchor and the order of the paragraphs have to survive being stored as HTML and loaded
    // again.
    QTextDocument Reloaded;
    Reloaded.setHtml(Document.toHtml());
    EXPECT_EQ(read_back(Reloaded), QStringList({"Again", "More", "Third"}));

    // Each write is a single undo step, so the first undo brings back "First" and "Third" and the
    // second restores the unwritten slot.
    Document.undo();
    EXPECT_EQ(read_back(Document), QStringList({"First", "Third"}));
    Document.undo();
    EXPECT_EQ(Document.blockCount(), BlocksBefore);
    EXPECT_EQ(read_back(Document), QStringList{});
}

TEST(SlotWriter, BulletSlotGrowsIntoOneList) {
    QTextDocument Document;
    load(Document, "<ul><li><a name=\"tm-slot-s-0\">&#8203;</a></li></ul>");
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"one", "two", "three"}, "bullet"));
    const QTextBlock First = Document.findBlockByNumber(1);
    ASSERT_NE(First.textList(), nullptr);
    // The slot's own item counts as the first, so 3 shows that the two added items joined its list
    // and did not start another.
    EXPECT_EQ(First.textList()->count(), 3);
    EXPECT_EQ(First.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(block_anchor_names(First), QStringList{SLOT});
    EXPECT_EQ(texts(Document), QStringList({"S", "one", "two", "three", "closing"}));
}

TEST(SlotWriter, MissingBlankCopiedAndTypedSlots) {
    QTextDocument Document;
    load(Document,
         "<p><a name=\"tm-slot-s-0\">typed by the user</a></p><p>user line</p>"
         "<p><a name=\"tm-slot-s-0\">copy</a></p>");
    const QStringList Before = texts(Document);
    // An unknown slot gives false, while a known slot with only blank texts gives true and still
    // changes nothing.
    EXPECT_FALSE(write_into_slot(Document, "tm-slot-s-9", {"text"}));
    EXPECT_TRUE(write_into_slot(Document, SLOT, {" ", ""}));
    EXPECT_EQ(texts(Document), Before);
    // Loading with setHtml resets the undo history, so an available undo could only come from the
    // two calls above.
    EXPECT_FALSE(Document.isUndoAvailable());

    ASSERT_TRUE(write_into_slot(Document, SLOT, {"new", "next"}));
    // Only the first block with the slot's name is written. Its typed text is replaced, "next" is
    // added directly behind it, and the user's line and the copied slot stay as they were.
    EXPECT_EQ(texts(Document), QStringList({"S", "new", "next", "user line", "copy", "closing"}));
}

TEST(SlotWriter, ZeroWidthSlotWrittenOnceLeavesNoEmptyBlock) {
    QTextDocument Document;
    load(Document, "<p><a name=\"tm-slot-s-0\">&#8203;</a></p>");
    const int BlocksBefore = Document.blockCount();
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"only"}));
    EXPECT_EQ(Document.blockCount(), BlocksBefore);
    // The raw text is compared here, so a zero-width space left in the slot would fail the test.
    EXPECT_EQ(Document.findBlockByNumber(1).text(), "only");
}

TEST(SlotWriter, LineBreaksInsideAParagraphStayInItsBlock) {
    QTextDocument Document;
    load(Document, "<p><a name=\"tm-slot-s-0\">&#8203;</a></p>");
    // The lines of an address filled into a draft, then the paragraph after it.
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"Asha Trust\nMain Road\r\nPune", "Closing words"}));
    // Two headings, the slot and one added paragraph make 4; both kinds of line ending turn into a
    // line separator inside the slot's block.
    EXPECT_EQ(Document.blockCount(), 4);
    const QTextBlock Slot = Document.findBlockByNumber(1);
    EXPECT_EQ(block_anchor_names(Slot), QStringList{SLOT});
    EXPECT_TRUE(block_anchor_names(Slot.next()).isEmpty());
    const QString Lines = QStringLiteral("Asha Trust") + QChar::LineSeparator + QStringLiteral("Main Road") +
                          QChar::LineSeparator + QStringLiteral("Pune");
    EXPECT_EQ(read_back(Document), QStringList({Lines, "Closing words"}));
    QTextDocument Reloaded;
    Reloaded.setHtml(Document.toHtml());
    EXPECT_EQ(read_back(Reloaded), QStringList({Lines, "Closing words"}));
}

TEST(SlotWriter, TableBlocksBecomeEditorTablesInPlace) {
    // The dashed line only divides the header from the body, so these three lines make a table of
    // two rows and two columns.
    const QString Table = QStringLiteral("| Item | Cost |\n|---|---|\n| Books | 500 |");
    struct Case {
        QStringList Paragraphs;
        QStringList Around;  // the texts of the blocks outside the table, in order
    };
    // When the table comes first, the slot's block stays empty in front of it, hence the empty
    // text after "S" in the second case.
    for (const Case& Each : {Case{{"Before", Table, "After"}, {"S", "Before", "After", "closing"}},
                             Case{{Table, "After"}, {"S", "", "After", "closing"}}}) {
        QTextDocument Document;
        load(Document, "<p><a name=\"tm-slot-s-0\">&#8203;</a></p>");
        ASSERT_TRUE(write_into_slot(Document, SLOT, Each.Paragraphs));
        EXPECT_FALSE(Document.toPlainText().contains(u'|')) << Document.toPlainText().toStdString();
        QList<QTextTable*> Tables;
        QStringList Around;
        for (const QTextBlock& Block : iter_blocks(Document)) {
            // Every cell holds a block of its own, so the four cells lead to the same table and it
            // is listed once.
            QTextTable* InTable = QTextCursor(Block).currentTable();
            if (InTable == nullptr) {
                Around.append(document_anchors::_block_text_without_zw(Block));
            } else if (!Tables.contains(InTable)) {
                Tables.append(InTable);
            }
        }
        EXPECT_EQ(Around, Each.Around);
        ASSERT_EQ(Tables.size(), 1);
        const QTextTable* Written = Tables.first();
        ASSERT_EQ(Written->rows(), 2);
        ASSERT_EQ(Written->columns(), 2);
        const auto Cell = [Written](int Row, int Column) {
            const QTextTableCell At = Written->cellAt(Row, Column);
            return At.firstCursorPosition().block().text();
        };
        EXPECT_EQ((QStringList{Cell(0, 0), Cell(0, 1), Cell(1, 0), Cell(1, 1)}),
                  (QStringList{"Item", "Cost", "Books", "500"}));
        EXPECT_EQ(Written->format().border(), editor_table_format().border());
        EXPECT_EQ(anchor_map(Document).value(SLOT).blockNumber(), 1) << "the slot keeps its mark ahead of the table";
    }
}
