/*
 * Drives apply_section_result against small HTML documents and checks what lands in the slots,
 * what happens to the plan item's marker, reason and notes, and how many edits the document
 * reports. Tests build slots and blocks with the helpers, load the document, apply a result, then
 * read the text back through written_slot_texts. The helpers share SOURCE, and the same slot list
 * is normally used for loading, applying and reading, so the anchors agree. Where the lists
 * differ, the mismatch is what is being tested.
 */
#include <gtest/gtest.h>
#include <QTextDocument>

#include "screens/proposal_maker/import/writing/section_result_apply.h"
#include "services/document/document_anchors.h"
#include "services/import/writer/import_section_writer.h"

namespace {

const QString SOURCE = QStringLiteral("s");

// The anchor comes from slot_anchor and load writes it into the HTML unchanged, so a slot built
// here with the same index finds its place in a loaded document.
SlotInfo slot(int Index, const QString& Kind = QStringLiteral("paragraph")) {
    return SlotInfo{slot_anchor(SOURCE, Index), SOURCE, Index, Kind};
}

GeneratedBlock block(int Index, const QString& Text, bool IsEmpty = false) {
    GeneratedBlock Block{Index, QStringLiteral("paragraph"), Text};
    Block.IsEmpty = IsEmpty;
    return Block;
}

// A section holding the given slots, one after another, as the document builder writes them.
void load(QTextDocument& Document, const QList<SlotInfo>& Slots) {
    // The heading anchors are spelled out by hand, so the "s" here has to change together with
    // SOURCE.
    QString Html = "<h1><a name=\"tm-sec-s\">&#8203;</a>S</h1>";
    for (const SlotInfo& Slot : Slots) {
        const QString Mark = QStringLiteral("<a name=\"%1\">&#8203;</a>").arg(Slot.Anchor);
        if (Slot.Kind == "number") {
            Html += "<ol><li>" + Mark + "</li></ol>";
        } else {
            Html += "<p>" + Mark + "</p>";
        }
    }
    // A second section follows, so the section under test ends at a heading and not at the end of
    // the document.
    Document.setHtml(Html + "<h1><a name=\"tm-sec-t\">&#8203;</a>T</h1><p>next section</p>");
}

// Asks for one slot at a time, which keeps a separate list per slot in slot order. value(0) yields
// an empty pair when nothing comes back, so an unwritten slot reads as an empty list.
QList<QStringList> slot_texts(const QTextDocument& Document, const QList<SlotInfo>& Slots) {
    QList<QStringList> Texts;
    for (const SlotInfo& Slot : Slots) {
        Texts.append(written_slot_texts(Document, {{SOURCE, {Slot}}}).value(0).second);
    }
    return Texts;
}

struct ApplyCase {
    const char* Name;
    QList<SlotInfo> Slots;
    QList<GeneratedBlock> Blocks;
    QList<QStringList> Expected;  // per slot
    QString Marker;
};

}  // namespace

TEST(SectionResultApply, SpreadsBlocksOverSlots) {
    const QList<SlotInfo> Three = {slot(0), slot(1), slot(2)};
    // One block with a matching index is enough to drop strays: with slots 0 to 2, blocks 0, 7 and
    // -1 leave only "A". If no index matches, as with 5 and 6, texts fill the slots in order and
    // the last slot takes any surplus. Index -1 counts as no index even for a slot that is itself
    // -1: two such blocks both stay, while two blocks with index 0 leave only the later one.
    const QList<ApplyCase> Cases = {
        {"by index", Three, {block(2, "C"), block(0, "A"), block(1, "B")}, {{"A"}, {"B"}, {"C"}}, "PARTIAL"},
        {"empty block keeps its slot",
         Three,
         {block(0, "A"), block(1, "B", true), block(2, "C")},
         {{"A"}, {}, {"C"}},
         "PARTIAL"},
        {"unknown index dropped", Three, {block(0, "A"), block(7, "X"), block(-1, "Y")}, {{"A"}, {}, {}}, "PARTIAL"},
        {"same index twice", {slot(0)}, {block(0, "A"), block(0, "B")}, {{"B"}}, "PARTIAL"},
        {"cover letter indexes", {slot(100), slot(101)}, {block(101, "B"), block(100, "A")}, {{"A"}, {"B"}}, "PARTIAL"},
        {"single slot in order", {slot(-1)}, {block(-1, "A"), block(-1, "B")}, {{"A", "B"}}, "PARTIAL"},
        {"last prose slot takes the rest",
         {slot(-1), slot(3)},
         {block(-1, "A"), block(-1, "B"), block(-1, "C")},
         {{"A"}, {"B", "C"}},
         "PARTIAL"},
        {"fewer texts than slots", Three, {block(-1, "A")}, {{"A"}, {}, {}}, "PARTIAL"},
        {"indexes of no slot go in order", Three, {block(5, "A"), block(6, "B")}, {{"A"}, {"B"}, {}}, "PARTIAL"},
        {"numbered list slot",
         {slot(0, "number")},
         {block(-1, "1. one\n2) two\n\n\u2022 three")},
         {{"one", "two", "three"}},
         "PARTIAL"},
        {"only an empty block", Three, {block(-1, "", true)}, {{}, {}, {}}, "EMPTY"},
    };
    for (const ApplyCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTextDocument Document;
        load(Document, Case.Slots);
        PlanItem Item;
        // Each result goes in as PARTIAL, so the EMPTY expected by the last row can only come from
        // nothing having been written.
        SectionResult Result{SOURCE, Case.Blocks, QStringLiteral("PARTIAL")};
        apply_section_result(Document, Item, Result, Case.Slots);
        EXPECT_EQ(slot_texts(Document, Case.Slots), Case.Expected);
        EXPECT_EQ(Item.Marker, Case.Marker);
        EXPECT_EQ(written_slot_texts(Document, {{"t", {}}}).value(0).second, QStringList{});
    }
}

// The three calls share one Item, so their order matters: each starts from the marker, reason and
// notes the previous one left.
TEST(SectionResultApply, NoWritableSlotMarksEmptyAndStillRecordsReasonAndNotes) {
    QTextDocument Document;
    load(Document, {slot(0)});
    PlanItem Item;
    Item.Reason = "earlier";
    Item.Notes = {"known"};
    GeneratedBlock Empty = block(-1, "", true);
    Empty.Notes = {"block note", "", "known"};
    SectionResult Result{SOURCE, {block(-1, "text"), Empty}, QStringLiteral("FILLED")};
    Result.Notes = {"section note", "block note"};

    apply_section_result(Document, Item, Result, {});  // no slots: nothing written
    EXPECT_EQ(Item.Marker, "EMPTY");
    EXPECT_EQ(Item.Reason, "earlier");
    // Notes merge in order: those on the item, then the blocks', then the section's, skipping
    // blanks and repeats. Even the notes of an empty block count.
    EXPECT_EQ(Item.Notes, QStringList({"known", "block note", "section note"}));

    Result.Reason = "Check the figures";
    // One slot that exists is enough to take the result's own marker. Applying the same notes
    // again must not lengthen the list.
    apply_section_result(Document, Item, Result, {slot(0), slot(9)});  // slot 9 is not in the document
    EXPECT_EQ(Item.Marker, "FILLED");
    EXPECT_EQ(Item.Reason, "Check the figures");
    EXPECT_EQ(Item.Notes, QStringList({"known", "block note", "section note"}));

    QTextDocument Other;
    load(Other, {});
    apply_section_result(Other, Item, Result, {slot(0)});  // the slot was deleted
    EXPECT_EQ(Item.Marker, "EMPTY");
}

// A section that waited for the model and is now written says so no more, whether the row
// or the result still carried the wait; one that is still not written keeps it.
TEST(SectionResultApply, AWrittenSectionLeavesTheWaitBehind) {
    // The reason continues after the constant, so comparing it for equality with WAITING_FOR_MODEL
    // would miss it.
    const QString WAITING =
        WAITING_FOR_MODEL + QStringLiteral(" \u2014 they are written automatically once it is ready");
    for (const bool IsReasonInResult : {false, true}) {
        SCOPED_TRACE(IsReasonInResult ? "reason in the result" : "reason on the row");
        QTextDocument Document;
        load(Document, {slot(0)});
        PlanItem Item;
        Item.Reason = WAITING;
        SectionResult Result{SOURCE, {block(-1, "Mentors visit every family each month.")}, QStringLiteral("FILLED")};
        // An empty reason in the result normally leaves the row's reason alone, and a filled one
        // replaces it. The wait has to be cleared on both paths.
        Result.Reason = IsReasonInResult ? WAITING : QString();
        apply_section_result(Document, Item, Result, {slot(0)});
        EXPECT_EQ(Item.Marker, "FILLED");
        EXPECT_EQ(Item.Reason, QString());
    }
    QTextDocument Document;
    load(Document, {slot(0)});
    PlanItem Item;
    Item.Reason = WAITING;
    // The result claims FILLED, but its only block is empty, so nothing is written and the wait
    // still holds.
    apply_section_result(Document, Item, SectionResult{SOURCE, {block(-1, "", true)}, QStringLiteral("FILLED")},
                         {slot(0)});
    EXPECT_EQ(Item.Marker, "EMPTY");
    EXPECT_EQ(Item.Reason, WAITING);
}

// A section lands as one edit of the document, whatever its slots and blocks: the editor lays
// it out once and one undo takes the whole section back. The texts are those the table of
// SpreadsBlocksOverSlots gives.
TEST(SectionResultApply, ASectionLandsAsOneEdit) {
    const QList<SlotInfo> Slots = {slot(0), slot(1, "number"), slot(2)};
    QTextDocument Document;
    load(Document, Slots);
    const QString Before = Document.toHtml();
    int Changes = 0;
    // An editor's document has its layout from the start.
    Document.documentLayout();
    // Connected after load, so setHtml is not counted. Qt emits contentsChange once for a grouped
    // edit block, while separate edits would each raise the count.
    QObject::connect(&Document, &QTextDocument::contentsChange, [&Changes](int, int, int) { ++Changes; });
    PlanItem Item;
    const SectionResult Result{
        SOURCE,
        {block(0, "Girls in Koraput walk 4 km for water."), block(1, "1. Wells repaired\n2. Mechanics trained"),
         block(2, "Fluoride is high in 120 villages.\nTests run twice a year."),
         block(2, "| Item | INR |\n|---|---|\n| Pumps | 4,80,000 |")},
        QStringLiteral("FILLED")};
    apply_section_result(Document, Item, Result, Slots);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(slot_texts(Document, {slot(0)}).first(), QStringList{"Girls in Koraput walk 4 km for water."});
    EXPECT_EQ(slot_texts(Document, {slot(1, "number")}).first(), QStringList({"Wells repaired", "Mechanics trained"}));
    EXPECT_EQ(Item.Marker, "FILLED");
    Document.undo();
    EXPECT_EQ(Document.toHtml(), Before);
    // setHtml clears the undo history, so the section is the only step on it. Had it landed as two
    // steps, one would still be left here.
    EXPECT_FALSE(Document.isUndoAvailable());
}
