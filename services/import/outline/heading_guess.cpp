/*
 * Walks the items once and copies each to the result, turning short paragraphs into headings by
 * their number or by the length of what follows. The look-ahead reads the input, not the result,
 * so an earlier guess never changes a later one.
 */
#include "services/import/outline/heading_guess.h"
#include "services/import/base/word_count.h"
#include "utils/text_patterns.h"

#include <QRegularExpression>

#include "utils/text_utils.h"

namespace {

constexpr qsizetype MAX_HEADING_WORDS = 10;
constexpr qsizetype LONGER_TEXT_MARGIN = 6;
constexpr int MAX_GUESSED_LEVEL = 6;
// What a table following a line counts as: twenty words.
const QString TABLE_FILLER = QStringLiteral("x ").repeated(20);

// Takes one to four number parts: "1.Scope" and "2.1 Aims" match, "2024 Plan" does not, as a part
// has two digits at most.
const QRegularExpression NUMBERED_HEADING = unicode_pattern(
    QStringLiteral("^[%1]*(\\d{1,2}(?:\\.\\d{1,2}){0,3})(?:\\.?[%1]+|\\.(?=[^\\d%1]))[^%1]").arg(UNICODE_SPACE_CLASS));

bool ends_like_sentence(const QString& Text) {
    const QString Trimmed = trim_end_unicode(Text);
    return !Trimmed.isEmpty() && QStringView(u".!?;,").contains(Trimmed.back());
}

// Skips items of other kinds; at the end of the items the empty text counts zero words.
QString next_text(const ImportItems& Items, qsizetype After) {
    for (qsizetype I = After + 1; I < Items.size(); ++I) {
        if (Items[I].Kind == ITEM_PARAGRAPH) {
            return Items[I].Text;
        }
        if (Items[I].Kind == ITEM_TABLE) {
            return TABLE_FILLER;
        }
    }
    return QString();
}

}  // namespace

ImportItems guess_headings(const ImportItems& Items) {
    ImportItems Result;
    Result.reserve(Items.size());
    for (qsizetype I = 0; I < Items.size(); ++I) {
        const ImportItem& Item = Items[I];
        if (Item.Kind != ITEM_PARAGRAPH) {
            Result.append(Item);
            continue;
        }
        const qsizetype Words = whitespace_word_count(Item.Text);
        if (Words > MAX_HEADING_WORDS || ends_like_sentence(Item.Text)) {
            Result.append(Item);
            continue;
        }
        const QRegularExpressionMatch Numbered = NUMBERED_HEADING.match(Item.Text);
        if (Numbered.hasMatch()) {
            // Dots inside the captured number give the depth: "3.1. Aims" captures "3.1", one dot,
            // so level 2.
            const int Level = qMin(int(Numbered.capturedView(1).count(u'.')) + 1, MAX_GUESSED_LEVEL);
            Result.append(ImportItem::heading(Level, Item.Text));
        } else if (whitespace_word_count(next_text(Items, I)) > Words + LONGER_TEXT_MARGIN) {
            // A three-word line needs at least ten words after it; a table, counted as twenty, is
            // enough even for a ten-word line.
            Result.append(ImportItem::heading(1, Item.Text));
        } else {
            Result.append(Item);
        }
    }
    return Result;
}
