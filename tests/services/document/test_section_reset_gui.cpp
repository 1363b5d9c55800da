#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextDocument>

#include "services/document/anchor_index.h"
#include "services/document/document_anchors.h"
#include "services/document/section_reset.h"
#include "services/import/build/import_document_builder.h"
#include "utils/text_utils.h"

namespace {

QString heading(const QString& SourceId, const QString& Text) {
    return QStringLiteral("<h1><a name=\"%1\">&#8203;</a>%2</h1>").arg(section_anchor(SourceId), Text);
}

QString slot_block(const QString& SourceId, int Index, const QString& Text, const QString& Tag = QStringLiteral("p")) {
    return QStringLiteral("<%1><a name=\"%2\">%3</a></%1>").arg(Tag, slot_anchor(SourceId, Index), Text);
}

SlotInfo slot(const QString& SourceId, int Index, const QString& Kind = QStringLiteral("paragraph")) {
    return SlotInfo{slot_anchor(SourceId, Index), SourceId, Index, Kind};
}

// Every block's text, a zero-width mark shown as "~" and a picture as "[img]".
QStringList texts(const QTextDocument& Document) {
    QStringList Result;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        QString Text = Block.text();
        Text.replace(ZERO_WIDTH, QLatin1Char('~'));
        Text.replace(QChar::ObjectReplacementCharacter, QStringLiteral("[img]"));
        Result.append(Text);
    }
    return Result;
}

const QString TAIL = heading("z", "Next");

}  // namespace

// What the writer put in goes back to one mark per slot; what the donor put there stays.
// Each reset is one undo step.
TEST(SectionReset, TakesBackOnlyTheWritersText) {
    const QString Picture = QStringLiteral("<p><img src=\"data:image/png;base64,\" width=\"20\" height=\"10\"></p>");
    const struct {
        const char* Name;
        QString Body;
        QList<SlotInfo> Slots;
        QStringList Expected;
    } Cases[] = {
        {"one paragraph, two empty lines, then a donor label",
         slot_block("a", 0, "Our answer.") + "<p> </p><p></p><p>Signature:</p>",
         {slot("a", 0)},
         {"~", "Signature:"}},
        {"single slot and the paragraphs the writer added up to the section end",
         slot_block("a", -1, "One.") + "<p>Two.</p><p>Three.</p><p>Four.</p><p>Five.</p><p>Six.</p>",
         {slot("a", -1)},
         {"~"}},
        {"a list slot and its further items, up to the next slot",
         slot_block("a", 0, "First", "li") + "<li>Second</li><li>Third</li>" + slot_block("a", 1, "Closing."),
         {slot("a", 0, "bullet"), slot("a", 1)},
         {"~", "~"}},
        {"a donor page after a page break stays",
         slot_block("a", -1, "Written.") + "<p>More.</p><p style=\"page-break-before:always\">Annex page</p>",
         {slot("a", -1)},
         {"~", "Annex page"}},
        {"a donor table shell stays",
         slot_block("a", -1, "Written.") + "<table><tr><td>Cell</td></tr></table><p>After</p>",
         {slot("a", -1)},
         {"~", "Cell", "", "After"}},  // Qt ends a table with an empty block
        {"a donor picture stays",
         slot_block("a", -1, "Written.") + "<p>More.</p>" + Picture + "<p>Caption</p>",
         {slot("a", -1)},
         {"~", "[img]", "Caption"}},
        {"an empty donor slot stops a paragraph slot",
         slot_block("a", 0, "Written.") + "<p>&#8203;</p>",
         {slot("a", 0)},
         {"~", "~"}},
    };
    // Each case by both roads: the document read whole for the reset, or its anchor index,
    // which a landing of many sections keeps (read whole once, then only where it changed).
    for (const bool IsIndexed : {false, true}) {
        for (const auto& Case : Cases) {
            SCOPED_TRACE(IsIndexed ? "through the index" : "reading the document");
            QTextDocument Document;
            Document.setHtml(heading("a", "Aims") + Case.Body + TAIL);
            Document.clearUndoRedoStacks();
            const QStringList Before = texts(Document);
            const auto reset = [&] {
                return IsIndexed ? reset_section_slots(Document, "a", Case.Slots, AnchorIndex::of(Document))
                                 : reset_section_slots(Document, "a", Case.Slots);
            };
            ASSERT_TRUE(reset()) << Case.Name;
            QStringList Expected = QStringList{"~Aims"} + Case.Expected + QStringList{"~Next"};
            EXPECT_EQ(texts(Document), Expected) << Case.Name;
            for (const SlotInfo& Slot : Case.Slots) {
                EXPECT_TRUE(anchor_map(Document).contains(Slot.Anchor)) << Case.Name;
            }
            // The same again leaves the same marks.
            ASSERT_TRUE(reset()) << Case.Name;
            EXPECT_EQ(texts(Document), Expected) << Case.Name;
            if (IsIndexed) {
                EXPECT_EQ(AnchorIndex::of(Document).full_reads(), 1) << Case.Name;
            }
            Document.undo();
            Document.undo();
            EXPECT_EQ(texts(Document), Before) << Case.Name;
        }
    }
}

TEST(SectionReset, GoneSlotsAndSectionsChangeNothing) {
    QTextDocument Document;
    Document.setHtml(heading("a", "Aims") + "<p>Slot anchor deleted.</p>" + slot_block("a", 1, "Kept slot.") + TAIL);
    const QStringList Before = texts(Document);
    EXPECT_FALSE(reset_section_slots(Document, "a", {}));
    EXPECT_FALSE(reset_section_slots(Document, "gone", {slot("gone", 0)}));
    EXPECT_EQ(texts(Document), Before);
    EXPECT_FALSE(Document.isUndoAvailable());

    // A slot whose anchor was deleted is skipped; the section's other slot is still reset.
    EXPECT_TRUE(reset_section_slots(Document, "a", {slot("a", 0), slot("a", 1)}));
    EXPECT_EQ(texts(Document), QStringList({"~Aims", "Slot anchor deleted.", "~", "~Next"}));
}
