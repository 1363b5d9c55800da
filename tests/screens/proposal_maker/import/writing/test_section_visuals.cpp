/*
 * Checks that visuals given as HTML land once at the end of a section, are not read back as slot
 * text, and leave with a single undo. Each test builds a small document whose headings carry
 * tm-sec- anchors, inserts into it, and locates the result through anchor_map and visual_anchor.
 * The lists from texts() serve as before and after pictures, so an edit in the wrong place shows
 * as a shifted block.
 */
#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextDocument>

#include "screens/proposal_maker/import/writing/section_visuals.h"
#include "services/document/document_anchors.h"

namespace {

const QString BANNER = QStringLiteral("<table border=\"1\"><tr><td>Reach</td><td>1200</td></tr></table>");

QStringList texts(const QTextDocument& Document) {
    QStringList Texts;
    for (const QTextBlock& Block : iter_blocks(Document)) {
        Texts.append(document_anchors::_block_text_without_zw(Block));
    }
    return Texts;
}

}  // namespace

TEST(SectionVisuals, InsertedOnceAfterTheSectionAndNotReadAsSlotText) {
    QTextDocument Document;
    Document.setHtml(
        "<h1><a name=\"tm-sec-a\">&#8203;</a>A</h1><p><a name=\"tm-slot-a-0\">written</a></p><p>more</p>"
        "<h1><a name=\"tm-sec-b\">&#8203;</a>B</h1><p>end</p>");
    const SlotsBySection Slots = {{"a", {SlotInfo{"tm-slot-a-0", "a", 0, "paragraph"}}}};
    const auto Before = written_slot_texts(Document, Slots);
    const QStringList TextsBefore = texts(Document);

    EXPECT_FALSE(insert_section_visuals(Document, "a", ""));
    EXPECT_FALSE(insert_section_visuals(Document, "gone", BANNER));
    ASSERT_TRUE(insert_section_visuals(Document, "a", BANNER));
    EXPECT_TRUE(section_has_visuals(Document, "a"));
    EXPECT_FALSE(section_has_visuals(Document, "b"));
    const QTextBlock Visuals = anchor_map(Document).value(visual_anchor("a"));
    // Blocks 0 to 2 are the heading A, "written" and "more", so the visuals start at 3, the number
    // heading B had before.
    EXPECT_EQ(Visuals.blockNumber(), 3);
    EXPECT_EQ(texts(Document).mid(0, 3), TextsBefore.mid(0, 3));
    EXPECT_TRUE(texts(Document).contains("Reach"));
    EXPECT_EQ(written_slot_texts(Document, Slots), Before);

    const QString After = Document.toHtml();
    EXPECT_FALSE(insert_section_visuals(Document, "a", BANNER));
    EXPECT_EQ(Document.toHtml(), After);

    // One undo must take out the whole insertion with its anchor, which also needs the refused
    // second call to have added no undo step.
    Document.undo();
    EXPECT_EQ(texts(Document), TextsBefore);
    EXPECT_FALSE(section_has_visuals(Document, "a"));
}

TEST(SectionVisuals, SectionsEndingInTables) {
    QTextDocument Document;
    Document.setHtml(
        "<h1><a name=\"tm-sec-a\">&#8203;</a>A</h1><table><tr><td>donor</td></tr></table>"
        "<h1><a name=\"tm-sec-b\">&#8203;</a>B</h1><table><tr><td>last</td></tr></table>");
    const QStringList Before = texts(Document);
    // The visuals go after the table that ends the section, ahead of the next heading.
    ASSERT_TRUE(insert_section_visuals(Document, "a", BANNER));
    const auto Anchors = anchor_map(Document);
    const int VisualsAt = Anchors.value(visual_anchor("a")).blockNumber();
    EXPECT_GT(VisualsAt, Anchors.value("tm-sec-a").next().blockNumber());
    EXPECT_LT(VisualsAt, Anchors.value("tm-sec-b").blockNumber());
    EXPECT_EQ(texts(Document).mid(0, 2), Before.mid(0, 2));
    // Section b runs to the end of the document, so with no next heading to stop at, the chart has
    // to become the last block.
    EXPECT_TRUE(insert_section_visuals(Document, "b", "<p>chart</p>"));
    EXPECT_EQ(texts(Document).last(), "chart");
}
