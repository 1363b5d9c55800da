/*
 * Folds neighbouring heading blocks on the first page into one, in place. The loop hands each
 * adjacent pair to continues(), which compares look, spacing and wording. A pair that passes
 * becomes one block and is tested again with its new neighbour, so a title set on three lines
 * folds in two steps.
 */
#include "services/import/outline/cover_lines.h"

#include "services/document/contents_headings.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/outline/imported_heading_levels.h"
#include "utils/heading_key.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace {

const QString HEADING = QStringLiteral("heading");

bool is_contents(const proposal_import::Block& Item) {
    return CONTENTS_HEADINGS.contains(normalize_heading_text(Item.PlainText));
}

bool continues(const proposal_import::Block& Line, const proposal_import::Block& Next) {
    // A full-width line of a centred paragraph may read as left-aligned.
    const bool IsAligned = Line.Align == Next.Align || Line.Align.isEmpty() || Next.Align.isEmpty();
    if (Line.Kind != HEADING || Next.Kind != HEADING || Line.Style != Next.Style || !IsAligned ||
        Next.SourcePage != Line.SourcePage || Next.PageBreakBefore || Next.SpaceBeforePt > 0.0 || is_contents(Line) ||
        is_contents(Next)) {
        return false;
    }
    // A line that ends in a stop or colon is finished, so what follows it is a new text.
    const QString Text = trim_unicode(Line.PlainText);
    if (Text.isEmpty() || QStringView(u".!?:;").contains(Text.back())) {
        return false;
    }
    // A line that names a section, numbered or by a standard name, opens that section.
    return !proposal_import::SECTION_NUMBER_PATTERN->match(Next.PlainText).hasMatch() &&
           !proposal_import::_standard_heading_level(Next.PlainText);
}

}  // namespace

namespace proposal_import {

void _join_wrapped_cover_lines(QList<Block>& Blocks) {
    const bool HasSeveralPages =
        std::any_of(Blocks.cbegin(), Blocks.cend(), [](const Block& Item) { return Item.SourcePage > 1; });
    if (!HasSeveralPages) {
        return;
    }
    // Stops at the first block off page 1; an empty list or a single block never enters the loop.
    for (qsizetype Index = 0; Index + 1 < Blocks.size() && Blocks[Index].SourcePage == 1;) {
        if (!continues(Blocks[Index], Blocks[Index + 1])) {
            ++Index;
            continue;
        }
        Block& Line = Blocks[Index];
        const Block& Next = Blocks[Index + 1];
        Line.PlainText = trim_unicode(Line.PlainText) + u' ' + trim_unicode(Next.PlainText);
        Line.Html = Line.Html + u' ' + Next.Html;
        // The joined block ends where Next ended. Next refers into Blocks, so it is read before
        // removeAt drops it; Index stays put to test the line that moves up.
        Line.SpaceAfterPt = Next.SpaceAfterPt;
        Blocks.removeAt(Index + 1);
    }
}

}  // namespace proposal_import
