/*
 * Checks that the bookmarks of a PDF correct the heading levels read from its layout. Blocks and
 * bookmarks are matched by text and page: a match takes the bookmark's depth, even if it was read
 * as a paragraph, and other blocks keep what they had. Each case runs on a fresh copy of one list
 * and compares it as lines of text.
 */
#include <gtest/gtest.h>

#include "services/import/pdf/pdf_outline_levels.h"

using namespace proposal_import;

namespace {

Block block(const QString& Kind, const QString& Text, int Level = 0) {
    Block Made;
    Made.Kind = Kind;
    Made.PlainText = Text;
    Made.Level = Level;
    return Made;
}

// "kind level text" of every block.
QStringList described(const QList<Block>& Blocks) {
    // Kind and level are both in the text, so a paragraph turned into a heading shows up as well
    // as a changed depth. Paragraphs here have level 0.
    QStringList Lines;
    for (const Block& Each : Blocks) {
        Lines << QStringLiteral("%1 %2 %3").arg(Each.Kind).arg(Each.Level).arg(Each.PlainText);
    }
    return Lines;
}

}  // namespace

TEST(PdfOutlineLevels, HeadingsTakeTheirBookmarksDepths) {
    // The layout's reading: a sub-sub-section in bold body type lifted to level 2, one in
    // plain type read as a paragraph.
    const QList<Block> Read{
        block("heading", "1. Section", 1),  block("paragraph", "Body text of the section."),
        block("heading", "1.1 Context", 2), block("heading", "Risks", 2),
        block("paragraph", "Site  visits"), block("paragraph", "Risks"),
    };
    struct OutlineCase {
        const char* Name;
        QList<PdfOutlineEntry> Outline;
        QStringList Expected;
    };
    // An outline entry is a title, a depth and a page index counted from 0. In the first case
    // "risks" finds "Risks" and "Site visits" finds the text with two spaces, so case and spacing
    // do not matter, and the block keeps its own spelling. The later "Risks" paragraph stays one,
    // since the single bookmark went to the first match.
    const OutlineCase Cases[] = {
        {"the headings' own bookmarks",
         {{"1. Section", 1, 0}, {"1.1 Context", 2, 0}, {"risks", 3, 0}, {"Site visits", 3, 0}},
         {"heading 1 1. Section", "paragraph 0 Body text of the section.", "heading 2 1.1 Context", "heading 3 Risks",
          "heading 3 Site  visits", "paragraph 0 Risks"}},
        {"a bookmark the text does not hold is passed over",
         {{"1. Section", 1, 0}, {"Figure 1", 2, 0}, {"1.1 Context", 2, 0}, {"Risks", 3, 0}},
         {"heading 1 1. Section", "paragraph 0 Body text of the section.", "heading 2 1.1 Context", "heading 3 Risks",
          "paragraph 0 Site  visits", "paragraph 0 Risks"}},
        {"a Contents entry of a bookmark's words stands on another page",
         {{"1. Section", 1, 0}, {"1.1 Context", 2, 1}, {"Risks", 3, 0}},
         {"heading 1 1. Section", "paragraph 0 Body text of the section.", "heading 2 1.1 Context", "heading 3 Risks",
          "paragraph 0 Site  visits", "paragraph 0 Risks"}},
        {"bookmarks of other things change nothing",
         {{"Cover", 1, 0}, {"Page 2", 1, 1}, {"Page 3", 1, 2}, {"Risks", 7, 2}},
         described(Read)},
    };
    for (const OutlineCase& Case : Cases) {
        // The levels are changed in place, so each case needs its own copy of the list.
        QList<Block> Blocks = Read;
        _levels_from_outline(Blocks, Case.Outline);
        EXPECT_EQ(described(Blocks), Case.Expected) << Case.Name;
    }
}
