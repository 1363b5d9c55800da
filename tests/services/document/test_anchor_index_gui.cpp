/*
 * Checks an index of a text document's named anchors against functions that read the whole
 * document afresh. One helper puts the same questions to both sides: the section ranges, the block
 * of each anchor and the texts written into slots. The first test runs a chain of edits on one
 * document and asks after each of them, so every step starts from what the one before left. The
 * second builds the index in small steps and interrupts them midway. Both also check the count of
 * full reads, since an index that read everything again each time would still give correct
 * answers.
 */
#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <functional>

#include "services/document/anchor_index.h"
#include "services/document/document_anchors.h"
#include "services/import/build/import_document_builder.h"

namespace {

// An imported proposal as the builder lays it out: a cover, Contents rows, numbered sections
// with empty answer slots (prose, a bulleted list, a budget table with a slot in a cell), a
// section's visuals and a page break before the annexes.
const char* PROPOSAL_HTML =
    "<p>Asha Trust</p><p>Safe water for 40 villages in Koraput</p>"
    "<p><a name=\"tm-toc-s1\">1. Executive Summary</a></p><p><a name=\"tm-toc-s2\">2. Problem Statement</a></p>"
    "<h1><a name=\"tm-sec-s1\">1. Executive Summary</a></h1>"
    "<p><a name=\"tm-slot-s1-0\">\u200B</a></p><p><a name=\"tm-slot-s1-1\">\u200B</a></p>"
    "<h1><a name=\"tm-sec-s2\">2. Problem Statement</a></h1>"
    "<p>Koraput district has 2,041 villages.</p><p><a name=\"tm-slot-s2-1\">\u200B</a></p>"
    "<ul><li><a name=\"tm-slot-s2-2\">\u200B</a></li></ul>"
    "<p><a name=\"tm-vis-s2\">\u200B</a></p><p>Figure 1: Wells by block</p>"
    "<h1><a name=\"tm-sec-s3\">3. Budget</a></h1>"
    "<table><tr><td>Item</td><td>INR</td></tr><tr><td><a name=\"tm-slot-s3-0\">\u200B</a></td><td>4,80,000</td></tr>"
    "</table><p>Totals are indicative.</p>"
    "<h1 style=\"page-break-before:always\"><a name=\"tm-sec-s4\">Annex: Letters of support</a></h1>"
    "<p><a name=\"tm-slot-s4--1\">\u200B</a></p>";

// Every slot of the proposal, by section, as the plan keeps them.
SlotsBySection proposal_slots() {
    // Builds the anchor name with the program's own function, so it matches the names in the HTML.
    // An index of -1 is valid and gives the double dash in "tm-slot-s4--1".
    const auto slot = [](const char* SourceId, int Index) {
        return SlotInfo{slot_anchor(SourceId, Index), SourceId, Index, QStringLiteral("paragraph")};
    };
    // The section "gone" is not in the document and must stay last: expect_as_full_read takes the
    // last entry as its example of an absent anchor.
    return {{"s1", {slot("s1", 0), slot("s1", 1)}},
            {"s2", {slot("s2", 1), slot("s2", 2)}},
            {"s3", {slot("s3", 0)}},
            {"s4", {slot("s4", -1)}},
            {"gone", {slot("gone", 0)}}};
}

// Finds an anchor by a fresh read and not through the index, so a wrong index cannot steer an edit
// to the wrong place. An absent anchor gives -1.
int position_of(const QTextDocument& Document, const QString& Anchor) {
    const QTextBlock Block = anchor_map(Document).value(Anchor);
    return Block.isValid() ? Block.position() : -1;
}

// Compares every answer of the index with a full read made at this moment. The step's name goes
// into each message, because the same checks run after every edit.
void expect_as_full_read(const QTextDocument& Document, const AnchorIndex& Index, const std::string& Step) {
    const auto Ranges = section_ranges(Document);
    EXPECT_EQ(Index.section_ranges(), Ranges) << Step;
    // The index answers for all sections at once and for one by its id, so both ways are checked
    // against the same ranges.
    for (const auto& [Id, Range] : Ranges) {
        EXPECT_EQ(Index.section_range(Id), Range) << Step << " " << Id.toStdString();
    }
    EXPECT_EQ(Index.section_range(QStringLiteral("gone")), std::nullopt) << Step;
    const auto Anchors = anchor_map(Document);
    for (auto It = Anchors.cbegin(); It != Anchors.cend(); ++It) {
        // Blocks are equal only when they are the same block of the same document, so another
        // block with the same text would not pass.
        EXPECT_EQ(Index.block_of(It.key()), It.value()) << Step << " " << It.key().toStdString();
    }
    const SlotsBySection Slots = proposal_slots();
    EXPECT_FALSE(Index.contains(Slots.last().second.first().Anchor)) << Step;
    // The slots asked for include the absent one, so both sides must also agree on how a missing
    // anchor is handled.
    EXPECT_EQ(Index.written_slot_texts(Slots), written_slot_texts(Document, Slots)) << Step;
}

}  // namespace

// The index follows every kind of edit a writer and the program make, each answer as a fresh
// full read of the document gives it at that moment, and never reads the whole document again
// for an edit.
TEST(AnchorIndex, AnswersAsAFullReadAfterEveryEdit) {
    QTextDocument Document;
    Document.setHtml(QString::fromUtf8(PROPOSAL_HTML));
    // The index belongs to the document: asking for it twice gives the same object. The reference
    // is kept through all edits below and must follow them by itself.
    AnchorIndex& Index = AnchorIndex::of(Document);
    EXPECT_EQ(&AnchorIndex::of(Document), &Index);
    expect_as_full_read(Document, Index, "as loaded");

    // Looks the anchor up anew at each use, since every earlier edit may have moved it. The offset
    // counts characters from the start of the block; 1 steps over the zero-width space that holds
    // an empty slot's anchor.
    const auto at = [&Document](const QString& Anchor, int Offset = 0) {
        QTextCursor Cursor(&Document);
        Cursor.setPosition(position_of(Document, Anchor) + Offset);
        return Cursor;
    };
    // The order matters. An undo takes back the step just before it, and later edits work on text
    // that earlier ones wrote.
    const struct {
        const char* Name;
        std::function<void()> Edit;
    } Steps[] = {
        {"typing in the block before a slot",
         [&] {
             QTextCursor Cursor = at("tm-slot-s1-0");
             Cursor.movePosition(QTextCursor::PreviousBlock);
             Cursor.movePosition(QTextCursor::EndOfBlock);
             Cursor.insertText(QStringLiteral(" (summary)"));
         }},
        {"typing inside a slot", [&] { at("tm-slot-s1-0", 1).insertText(QStringLiteral("We train 300 mechanics.")); }},
        {"typing after a slot's text",
         [&] {
             QTextCursor Cursor = at("tm-slot-s1-0");
             Cursor.movePosition(QTextCursor::EndOfBlock);
             Cursor.insertText(QStringLiteral(" Each repairs hand pumps."));
         }},
        {"a slot written with three paragraphs in one edit",
         [&] {
             QTextCursor Cursor = at("tm-slot-s2-1");
             // The edit block makes the replacement and both new paragraphs reach the index as one
             // change.
             Cursor.beginEditBlock();
             Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             // The first paragraph takes the format of the slot's placeholder and so keeps its
             // anchor. The next two use a plain format, so they belong to the slot only by
             // following it.
             Cursor.insertText(QStringLiteral("Wells run dry by April."), Cursor.charFormat());
             QTextCharFormat Plain;
             for (const char* Text : {"Girls walk 4 km for water.", "Fluoride is high in 120 villages."}) {
                 Cursor.insertBlock(Cursor.blockFormat(), Plain);
                 Cursor.insertText(QString::fromUtf8(Text), Plain);
             }
             Cursor.endEditBlock();
         }},
        {"Enter inside a written slot",
         [&] {
             QTextCursor Cursor = at("tm-slot-s1-0", 10);
             Cursor.insertBlock();
         }},
        {"a block joined to the slot before it",
         [&] {
             QTextCursor Cursor = at("tm-slot-s2-1");
             Cursor.movePosition(QTextCursor::NextBlock);
             // Deleting backwards from the start of a block removes the break before it, so a
             // block disappears while its text moves into the slot's block.
             Cursor.deletePreviousChar();
         }},
        {"a slot emptied, its anchor gone with its text",
         [&] {
             // The selection covers all the text of the block, and an anchor lives in the format
             // of its characters, so it goes with them. The block itself stays.
             QTextCursor Cursor = at("tm-slot-s1-1");
             Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             Cursor.removeSelectedText();
         }},
        {"undo", [&] { Document.undo(); }},
        {"a whole section deleted",
         [&] {
             QTextCursor Cursor = at("tm-sec-s2");
             // The selection runs from one heading to the next, so the heading, its slots and its
             // visuals all go in one edit.
             Cursor.setPosition(position_of(Document, "tm-sec-s3"), QTextCursor::KeepAnchor);
             Cursor.removeSelectedText();
         }},
        {"undo of the deletion", [&] { Document.undo(); }},
        {"redo of the deletion", [&] { Document.redo(); }},
        {"undo again", [&] { Document.undo(); }},
        {"a heading pasted into another section",
         [&] {
             QTextCursor Cursor = at("tm-slot-s3-0");
             Cursor.movePosition(QTextCursor::NextBlock);
             Cursor.movePosition(QTextCursor::NextBlock);
             Cursor.movePosition(QTextCursor::NextBlock);
             // The pasted heading repeats an anchor name that the document already holds. The
             // index must settle the duplicate as a full read does.
             Cursor.insertHtml(QStringLiteral("<h1><a name=\"tm-sec-s1\">1. Executive Summary</a></h1><p>copied</p>"));
         }},
        {"a table put before a slot",
         [&] {
             QTextCursor Cursor = at("tm-slot-s4--1");
             Cursor.insertTable(2, 2);
         }},
        {"a heading's anchor taken off by a format change",
         [&] {
             QTextCursor Cursor = at("tm-sec-s3");
             Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             // Only the format changes here; no character is added or removed. An index that
             // watched the text alone would keep a section that no longer has its anchor.
             QTextCharFormat Format = Cursor.charFormat();
             Format.setAnchor(false);
             Format.setAnchorNames({});
             Cursor.setCharFormat(Format);
         }},
        {"an anchor put on a plain block by a format change",
         [&] {
             QTextCursor Cursor(Document.lastBlock());
             Cursor.insertText(QStringLiteral("Letter from the Collector"));
             Cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
             QTextCharFormat Format;
             Format.setAnchor(true);
             Format.setAnchorNames({QStringLiteral("tm-sec-s5")});
             // Merging sets just the anchor properties given here and leaves the rest of the
             // text's format as it was.
             Cursor.mergeCharFormat(Format);
         }},
        {"a page break set on a block after a slot",
         [&] {
             QTextCursor Cursor = at("tm-slot-s1-0");
             Cursor.movePosition(QTextCursor::NextBlock);
             QTextBlockFormat Break;
             Break.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             // This changes a block's format, which touches neither the text nor the format of its
             // characters.
             Cursor.mergeBlockFormat(Break);
         }},
        {"slots of two sections written in one edit, as a section lands",
         [&] {
             QTextCursor Edit(&Document);
             // An edit block counts for the document, not for one cursor, so the edits made
             // through the other cursors join it and undo takes them back together.
             Edit.beginEditBlock();
             at("tm-slot-s1-0", 1).insertText(QStringLiteral("Mechanics are women from the villages. "));
             QTextCursor Later = at("tm-slot-s4--1");
             Later.movePosition(QTextCursor::EndOfBlock);
             Later.insertText(QStringLiteral("Letters from two panchayats."));
             Later.insertBlock();
             Later.insertText(QStringLiteral("A letter from the district collector."));
             Edit.endEditBlock();
         }},
        {"undo of the two sections' edit", [&] { Document.undo(); }},
        {"everything typed over",
         [&] {
             QTextCursor Cursor(&Document);
             Cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
             // Inserting over a selection replaces it, so nearly all the index knows becomes stale
             // at once; the undo then has to bring it all back.
             Cursor.insertText(QStringLiteral("A new start"));
         }},
        {"undo of typing over everything", [&] { Document.undo(); }},
    };
    for (const auto& Step : Steps) {
        Step.Edit();
        expect_as_full_read(Document, Index, Step.Name);
    }
    // The one read is the first, from before the edits. This line is what proves the index was
    // updated in place.
    EXPECT_EQ(Index.full_reads(), 1);

    // A document loaded anew is read anew.
    Document.setHtml(QString::fromUtf8(PROPOSAL_HTML));
    // The same index object is asked again, so loading new content must reset it without a new
    // call to AnchorIndex::of.
    expect_as_full_read(Document, Index, "loaded again");
    Document.clear();
    expect_as_full_read(Document, Index, "cleared");
}

// A long document's index is read in steps that each end at their deadline; an edit before
// where the steps have come starts the reading over, one after it needs nothing, and a
// question asked before the last step reads the document whole. Either way the answers are a
// full read's, and the document is read whole once.
TEST(AnchorIndex, ALongDocumentIsReadAheadInStepsThatAnEditBeforeThemStartsOver) {
    const QString Html = QString::fromUtf8(PROPOSAL_HTML) + QStringLiteral("<p>More of the report.</p>").repeated(5000);
    // A deadline that has already passed makes each call stop as early as it can, which gives many
    // small steps whatever the speed of the machine.
    const QDeadlineTimer Expired(0);
    enum class Midway { ASKED, EDITED_BEFORE, EDITED_AFTER };
    for (const Midway Case : {Midway::ASKED, Midway::EDITED_BEFORE, Midway::EDITED_AFTER}) {
        SCOPED_TRACE(static_cast<int>(Case));
        QTextDocument Document;
        Document.setHtml(Html);
        int Steps = 0;
        while (!AnchorIndex::read_ahead(Document, Expired)) {
            // Ends the test if the reading never finishes, as it would if each step started over.
            ASSERT_LT(++Steps, 1000);
            // Steps in just once, after the third unfinished step; all other rounds only read on.
            if (Steps != 3) {
                continue;
            }
            if (Case == Midway::ASKED) {
                expect_as_full_read(Document, AnchorIndex::of(Document), "asked midway");
                continue;
            }
            QTextCursor Cursor(&Document);
            // A new cursor stands at the start, so without this move the note lands in the part
            // already read. At the end it lands where the steps have not come yet.
            if (Case == Midway::EDITED_AFTER) {
                Cursor.movePosition(QTextCursor::End);
            }
            Cursor.insertHtml(QStringLiteral("<p>Cover note.</p>"));
        }
        // Makes sure the third step was reached. Had the reading finished sooner, the case would
        // pass without its question or edit ever taking place.
        EXPECT_GE(Steps, 3);
        AnchorIndex& Index = AnchorIndex::of(Document);
        expect_as_full_read(Document, Index, "read ahead");
        EXPECT_EQ(Index.full_reads(), 1);
    }
}
