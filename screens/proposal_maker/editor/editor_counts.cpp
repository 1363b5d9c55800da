// ProposalEditor: the read-only counts of words and pages and the caret's position.
#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>
#include <algorithm>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/words_ahead.h"
#include "services/document/print_layout.h"
#include "utils/text_utils.h"

namespace {

// The page on which text preceded by WordsBefore words starts, at WORDS_PER_PAGE_ESTIMATE
// words a page: 0 to 500 words before it give page 1, 501 to 1000 page 2.
int estimated_page(qsizetype WordsBefore) {
    return std::max(1, static_cast<int>((WordsBefore + WORDS_PER_PAGE_ESTIMATE - 1) / WORDS_PER_PAGE_ESTIMATE));
}

// A block's own word count, held beside it (not in its user state, which Qt writes into the
// HTML). Qt deletes it with its block; a block made by a change has none.
class BlockWords : public QTextBlockUserData {
public:
    explicit BlockWords(int Count) : Words(Count) {}
    int Words = 0;
};

int block_words(const QTextBlock& Block) {
    return static_cast<int>(split_whitespace(Block.text()).size());
}

// The count kept for Block, or -1 when it has none.
int kept_words(const QTextBlock& Block) {
    const auto* Kept = dynamic_cast<const BlockWords*>(Block.userData());
    return Kept != nullptr ? Kept->Words : -1;
}

void keep_words(QTextBlock& Block, int Words) {
    if (auto* Kept = dynamic_cast<BlockWords*>(Block.userData())) {
        Kept->Words = Words;
    } else {
        Block.setUserData(new BlockWords(Words));
    }
}

// The document's revision and its words when count_words_ahead counted them.
constexpr const char* WORDS_AT_REVISION = "wordsCountedAtRevision";
constexpr const char* WORDS_COUNTED = "wordsCounted";

}  // namespace

void count_words_ahead(QTextDocument& Document) {
    int Total = 0;
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        const int Words = block_words(Block);
        keep_words(Block, Words);
        Total += Words;
    }
    Document.setProperty(WORDS_AT_REVISION, Document.revision());
    Document.setProperty(WORDS_COUNTED, Total);
}

void ProposalEditor::_take_words_counted_ahead() {
    // Counted while it was read, with nothing changed since: every block holds its count.
    const QTextDocument& Document = *document();
    const QVariant Revision = Document.property(WORDS_AT_REVISION);
    if (Revision.isValid() && Revision.toInt() == Document.revision()) {
        _word_total = Document.property(WORDS_COUNTED).toInt();
        _counted_block_count = Document.blockCount();
    } else {
        _word_total = -1;
    }
}

int ProposalEditor::word_count() const {
    if (_word_total < 0) {
        // Counted in full once; the changes keep it from then on.
        int Total = 0;
        for (QTextBlock Block = document()->firstBlock(); Block.isValid(); Block = Block.next()) {
            const int Words = block_words(Block);
            keep_words(Block, Words);
            Total += Words;
        }
        _word_total = Total;
        _counted_block_count = document()->blockCount();
    }
    return _word_total;
}

void ProposalEditor::_count_words_of_change(int Position, int Removed, int Added) {
    _note_change_for_page_count(Position, Removed, Added);
    // Nothing counted yet; or the sheets' margins, told as a change of the whole text, which
    // moves no word.
    if (_word_total < 0 || _is_applying_page_layout) {
        return;
    }
    QTextBlock Block = document()->findBlock(Position);
    QTextBlock Last = document()->findBlock(Position + Added);
    if (!Last.isValid()) {
        Last = document()->lastBlock();
    }
    if (!Block.isValid()) {
        _word_total = -1;
        return;
    }
    // A block made by the change has no count of its own yet; the others still hold the
    // count they had before it.
    int Delta = 0;
    int NewBlocks = 0;
    while (Block.isValid()) {
        const int Old = kept_words(Block);
        if (Old < 0) {
            ++NewBlocks;
        } else {
            Delta -= Old;
        }
        const int Words = block_words(Block);
        keep_words(Block, Words);
        Delta += Words;
        if (Block == Last) {
            break;
        }
        Block = Block.next();
    }
    const int Blocks = document()->blockCount();
    // Blocks that went away took their counts with them: count everything again then.
    if (Blocks != _counted_block_count + NewBlocks) {
        _word_total = -1;
        return;
    }
    _word_total += Delta;
    _counted_block_count = Blocks;
}

std::pair<int, int> ProposalEditor::page_position() {
    const QTextCursor Caret = textCursor();
    if (_is_page_view_active && _page_pitch_px > 0) {
        // The page and total are the footers' and the PDF's: a cover sheet is not numbered,
        // so the status band never says "of 8" beside a footer's "of 7".
        const int Cover = _printed_pages ? _printed_pages->second : cover_page_count();
        const int Sheet = std::max(page_of_block(Caret.block()) - 1, Cover);
        const auto Label = page_number_label(Sheet, _shown_page_total(), Cover);
        if (Label.has_value()) {
            return {std::min(Label->first, Label->second), Label->second};
        }
        return {1, 1};
    }
    const QString PlainText = toPlainText();
    const qsizetype Words = split_whitespace(PlainText).size();
    const int Total = Words == 0 ? 1 : estimated_page(Words);
    const int Current = estimated_page(split_whitespace(PlainText.left(Caret.position())).size());
    return {std::min(Current, Total), Total};
}

int ProposalEditor::cursor_position() const {
    return textCursor().position();
}
