#include "services/import/outline/contents_entries.h"

#include "services/document/contents_headings.h"
#include "services/import/base/parallel_chunks.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace {

const QString HEADING = QStringLiteral("heading");
// The longest Contents list looked for, in lines; it also bounds the work per block.
constexpr qsizetype MAX_CONTENTS_ENTRIES = 120;
const QString PARAGRAPH = QStringLiteral("paragraph");
// Blocks whose keys one thread reads before a document's blocks are shared out.
constexpr qsizetype KEYS_PER_CHUNK = 512;

// A line that may be a Contents entry: a heading, a list item or a short paragraph.
bool is_entry_candidate(const proposal_import::Block& Item) {
    const bool IsTextKind = Item.Kind == HEADING || Item.Kind == PARAGRAPH || Item.Kind == QStringLiteral("bullet") ||
                            Item.Kind == QStringLiteral("number");
    return IsTextKind && !Item.PlainText.contains(u'\n') &&
           whitespace_word_count(Item.PlainText) <= proposal_import::HEADING_MAX_WORDS;
}

bool is_contents_heading(const proposal_import::Block& Item, const QString& Key) {
    return Item.Kind == HEADING && CONTENTS_HEADINGS.contains(Key);
}

}  // namespace

namespace proposal_import {

void _demote_contents_entries(QList<Block>& Blocks) {
    // The comparable form of each block's text (no numbering, case or punctuation), and
    // whether it may be an entry: both read once per block, as every block is looked at again
    // from each of the starts before it.
    // Each block's are read on their own, a few chunks of a long document at a time.
    QStringList Keys(Blocks.size());
    QList<bool> IsCandidate(Blocks.size());
    const Block* Read = std::as_const(Blocks).data();
    QString* KeyAt = Keys.data();
    bool* CandidateAt = IsCandidate.data();
    for_each_chunk(Blocks.size(), KEYS_PER_CHUNK, [Read, KeyAt, CandidateAt](qsizetype Begin, qsizetype End) {
        for (qsizetype Index = Begin; Index < End; ++Index) {
            const Block& Item = Read[Index];
            CandidateAt[Index] = is_entry_candidate(Item);
            KeyAt[Index] =
                Item.Kind == HEADING || CandidateAt[Index] ? normalize_heading_text(Item.PlainText) : QString();
        }
    });
    qsizetype Start = 0;
    while (Start < Blocks.size()) {
        // The longest run from Start whose first line names the heading right after the run
        // and whose other lines name later headings, in order.
        qsizetype Entries = 0;
        if (!Keys[Start].isEmpty() && IsCandidate[Start]) {
            const qsizetype Last = std::min(Blocks.size(), Start + MAX_CONTENTS_ENTRIES + 1);
            for (qsizetype End = Start + 1; End < Last && IsCandidate[End - 1]; ++End) {
                if (Blocks[End].Kind != HEADING || Keys[End] != Keys[Start]) {
                    continue;
                }
                qsizetype Later = End + 1;
                bool IsRepeated = true;
                for (qsizetype Entry = Start + 1; Entry < End && IsRepeated; ++Entry) {
                    while (Later < Blocks.size() && (Blocks[Later].Kind != HEADING || Keys[Later] != Keys[Entry])) {
                        ++Later;
                    }
                    IsRepeated = !Keys[Entry].isEmpty() && Later < Blocks.size();
                    ++Later;
                }
                if (IsRepeated) {
                    Entries = End - Start;
                }
            }
        }
        const bool AfterContents = Start > 0 && is_contents_heading(Blocks[Start - 1], Keys[Start - 1]);
        if (Entries >= 3 || (Entries >= 2 && AfterContents)) {
            for (qsizetype Entry = Start; Entry < Start + Entries; ++Entry) {
                Block& Item = Blocks[Entry];
                Item.Kind = PARAGRAPH;
                Item.Level = 0;
            }
            Start += Entries;
            continue;
        }
        ++Start;
    }
}

}  // namespace proposal_import
