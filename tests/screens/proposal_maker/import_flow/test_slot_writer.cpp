/*
 * Checks write_into_slot on documents that hold one slot between two headings, from formatted
 * prose and bullets to copied slots and line breaks. A test loads the HTML, writes paragraphs, and
 * compares block texts, anchors and formats with what is expected. What was written is also read
 * back through written_slot_texts, after undo and after an HTML round trip, so the writer and the
 * reader have to agree on which blocks belong to the slot.
 */
#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "screens/proposal_maker/import_flow/slot_writer.h"
#include "services/document/document_anchors.h"
#include "services/import/import_document_builder.h"

namespace {

const QString SLOT = QStringLiteral("tm-slot-s-0");

// A section with one slot in the given HTML element, followed by the next section's heading.
void load(QTextDocument& Document, const QString& SlotHtml) {
    // The slot's element follows the heading in block 0, which is why the tests look for the slot
    // in block 1.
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

QStringList read_back(const QTextDocument& Document) {
    const SlotInfo Slot{SLOT, QStringLiteral("s"), 0, QStringLiteral("paragraph")};
    const auto Read = written_slot_texts(Document, {{QStringLiteral("s"), {Slot}}});
    // The marker entry means that no section came back; a section that came back without written
    // text gives an empty list instead.
    return Read.isEmpty() ? QStringList{QStringLiteral("<none>")} : Read.first().second;
}

}  // namespace

TEST(SlotWriter, ProseSlotKeepsFormatsAnchorAndUndoesInOneStep) {
    QTextDocument Document;
    load(Document,
         "<p align=\"center\" style=\"margin-left:30px\"><span style=\"font-size:17pt; color:#aa0000\">"
         "<a name=\"tm-slot-s-0\">&#8203;</a></span></p>");
    const int BlocksBefore = Document.blockCount();
    // The blank middle text is dropped and the others are trimmed, leaving one block for the slot
    // and one added block.
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"  First  ", " ", "Third"}));
    const QTextBlock Slot = Document.findBlockByNumber(1);
    const QTextBlock Added = Slot.next();
    EXPECT_EQ(Slot.text(), "First");
    EXPECT_EQ(Added.text(), "Third");
    EXPECT_EQ(block_anchor_names(Slot), QStringList{SLOT});
    EXPECT_TRUE(block_anchor_names(Added).isEmpty());
    EXPECT_EQ(Added.blockFormat().alignment(), Slot.blockFormat().alignment());
    EXPECT_EQ(Added.blockFormat().leftMargin(), 30);
    // The size and colour were set on the span around the anchor, so the added text has to take
    // over the slot's character format as well as its block format.
    const QTextCharFormat AddedFormat = Added.begin().fragment().charFormat();
    EXPECT_EQ(AddedFormat.fontPointSize(), 17);
    EXPECT_EQ(AddedFormat.foreground().color(), QColor("#aa0000"));

    // A second write replaces the slot's text and goes ahead of the first write's paragraphs.
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"Again", "More"}));
    // "Again" takes the place of "First", "More" goes in behind it, and "Third" from the first
    // write moves down.
    EXPECT_EQ(read_back(Document), QStringList({"Again", "More", "Third"}));
    QTextDocument Reloaded;
    Reloaded.setHtml(Document.toHtml());
    EXPECT_EQ(read_back(Reloaded), QStringList({"Again", "More", "Third"}));

    // Two writes need exactly two undos, and the block count then shows that no added paragraph
    // was left over.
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
    // The count covers the slot's own item and the two added ones, all in one list.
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
    // Failure is reported only for a slot that doesn't exist; having nothing to write counts as
    // success and leaves the document alone.
    EXPECT_FALSE(write_into_slot(Document, "tm-slot-s-9", {"text"}));
    EXPECT_TRUE(write_into_slot(Document, SLOT, {" ", ""}));
    EXPECT_EQ(texts(Document), Before);
    // The history starts empty after setHtml, so even an empty edit step from the calls above
    // would show here.
    EXPECT_FALSE(Document.isUndoAvailable());

    ASSERT_TRUE(write_into_slot(Document, SLOT, {"new", "next"}));
    // The first of the two blocks named tm-slot-s-0 is the one written, and "next" goes between it
    // and the user's line.
    EXPECT_EQ(texts(Document), QStringList({"S", "new", "next", "user line", "copy", "closing"}));
}

TEST(SlotWriter, ZeroWidthSlotWrittenOnceLeavesNoEmptyBlock) {
    QTextDocument Document;
    load(Document, "<p><a name=\"tm-slot-s-0\">&#8203;</a></p>");
    const int BlocksBefore = Document.blockCount();
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"only"}));
    EXPECT_EQ(Document.blockCount(), BlocksBefore);
    // This compares the unstripped text, so the zero-width space has to be gone after the write.
    EXPECT_EQ(Document.findBlockByNumber(1).text(), "only");
}

TEST(SlotWriter, LineBreaksInsideAParagraphStayInItsBlock) {
    QTextDocument Document;
    load(Document, "<p><a name=\"tm-slot-s-0\">&#8203;</a></p>");
    // The lines of an address filled into a draft, then the paragraph after it.
    ASSERT_TRUE(write_into_slot(Document, SLOT, {"Asha Trust\nMain Road\r\nPune", "Closing words"}));
    // The three address lines share the slot's block, so the total is two headings, the slot and
    // "Closing words".
    EXPECT_EQ(Document.blockCount(), 4);
    const QTextBlock Slot = Document.findBlockByNumber(1);
    EXPECT_EQ(block_anchor_names(Slot), QStringList{SLOT});
    EXPECT_TRUE(block_anchor_names(Slot.next()).isEmpty());
    const QString Lines = QStringLiteral("Asha Trust") + QChar::LineSeparator + QStringLiteral("Main Road") +
                          QChar::LineSeparator + QStringLiteral("Pune");
    EXPECT_EQ(read_back(Document), QStringList({Lines, "Closing words"}));
    // The line separators must come back from HTML as breaks within the paragraph, not as new
    // blocks.
    QTextDocument Reloaded;
    Reloaded.setHtml(Document.toHtml());
    EXPECT_EQ(read_back(Reloaded), QStringList({Lines, "Closing words"}));
}
