/*
 * Answers for a form question from the box characters in its heading. One tick test serves both
 * the single-box state and the any-box checks, so they agree on what a tick is.
 */
#include "services/document/question_boxes.h"

#include <QTextBlock>
#include <algorithm>

#include "services/document/document_anchors.h"

namespace {

constexpr char16_t CLEAR_BOX = u'\u2610';

bool is_tick(QChar Character) {
    return Character == u'\u2612' || Character == u'\u2611' || Character == u'\u2713' || Character == u'\u2714';
}

}  // namespace

std::optional<bool> question_box_state(const QString& Heading) {
    const qsizetype Ticks = std::count_if(Heading.cbegin(), Heading.cend(), is_tick);
    const qsizetype Clear = Heading.count(QChar(CLEAR_BOX));
    // "☐ Yes ☒ No" counts 1 + 1 = 2 boxes and so has no state, although shows_ticked_box is true
    // for it.
    if (Ticks + Clear != 1) {
        return std::nullopt;
    }
    return Ticks == 1;
}

bool shows_box(const QString& Heading) {
    return Heading.contains(QChar(CLEAR_BOX)) || shows_ticked_box(Heading);
}

bool shows_ticked_box(const QString& Heading) {
    return std::any_of(Heading.cbegin(), Heading.cend(), is_tick);
}

bool section_is_answered(const QTextDocument& Document, std::pair<int, int> Range) {
    if (section_has_text(Document, Range)) {
        return true;
    }
    const QTextBlock Heading = Document.findBlockByNumber(Range.first);
    return Heading.isValid() && shows_ticked_box(Heading.text());
}
