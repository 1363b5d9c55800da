// Whether a document opens with a cover page, and where the cover ends: read from the
// document's structure alone, so the editor, the fits and every export agree.
#include "services/document/cover_page.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

#include "services/document/contents_headings.h"
#include "services/document/document_anchors.h"
#include "utils/text_utils.h"

namespace {

bool _page_break_before(const QTextFormat& Format) {
    return Format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysBefore;
}

bool _page_break_after(const QTextFormat& Format) {
    return Format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysAfter;
}

// The most blocks (paragraphs and table cells) a first page may hold and still be a cover:
// more lines than a page has room for. The look at the first page stops there, so it costs
// the same however long the document's first table or run of empty lines is.
constexpr int COVER_MAX_BLOCKS = 400;

// Zero-width spaces read as spaces; words are runs of anything else that is not white space.
int count_words(QString Text) {
    Text.replace(ZERO_WIDTH, u' ');
    return static_cast<int>(split_whitespace(Text).size());
}

// What the look at the first page has met so far: its words and its blocks.
struct FirstPageLook {
    int Words = 0;
    int Blocks = 0;

    bool is_past() const { return Words > COVER_MAX_WORDS || Blocks > COVER_MAX_BLOCKS; }
};

// Adds the words and blocks of Frame (a table, cell by cell) to Look, stopping as soon as
// the look is past what a cover holds.
void _look_at_frame(const QTextDocument& Document, const QTextFrame& Frame, FirstPageLook& Look) {
    for (QTextBlock Block = Document.findBlock(Frame.firstPosition());
         Block.isValid() && Block.position() <= Frame.lastPosition() && !Look.is_past(); Block = Block.next()) {
        Look.Words += count_words(Block.text());
        ++Look.Blocks;
    }
}

bool _has_text_from(QTextFrame::iterator It) {
    for (; !It.atEnd(); ++It) {
        if (It.currentFrame() != nullptr) {
            return true;
        }
        if (!is_blank_text(It.currentBlock().text())) {
            return true;
        }
    }
    return false;
}

// A section's heading: an imported document's sections carry their anchor, its cover none.
bool _opens_section(const QTextBlock& Block) {
    const QStringList Names = block_anchor_names(Block);
    return std::any_of(Names.cbegin(), Names.cend(),
                       [](const QString& Name) { return Name.startsWith(SECTION_ANCHOR_PREFIX); });
}

}  // namespace

int cover_page_count(const QTextDocument& Document) {
    // The words and blocks of the first page up to the item at hand, and with it.
    FirstPageLook Before;
    bool IsFirst = true;
    for (auto It = Document.rootFrame()->begin(); !It.atEnd();) {
        const QTextFrame* Frame = It.currentFrame();
        const QTextFormat Format =
            Frame != nullptr ? QTextFormat(Frame->frameFormat()) : QTextFormat(It.currentBlock().blockFormat());
        if (!IsFirst && _page_break_before(Format)) {
            return Before.Words > 0 && _has_text_from(It) ? 1 : 0;
        }
        // A first page that holds a section (a form's first questions, a short summary) or the
        // Contents is part of the body, however few its words.
        if (Frame == nullptr && (_opens_section(It.currentBlock()) || is_contents_heading(It.currentBlock()))) {
            return 0;
        }
        FirstPageLook With = Before;
        if (Frame != nullptr) {
            _look_at_frame(Document, *Frame, With);
        } else {
            With.Words += count_words(It.currentBlock().text());
            ++With.Blocks;
        }
        if (With.is_past()) {
            return 0;
        }
        if (_page_break_after(Format)) {
            ++It;
            return With.Words > 0 && _has_text_from(It) ? 1 : 0;
        }
        IsFirst = IsFirst && With.Words == Before.Words && Frame == nullptr;
        Before = With;
        ++It;
    }
    return 0;
}

int cover_end_position(const QTextDocument& Document) {
    if (cover_page_count(Document) == 0) {
        return 0;
    }
    for (QTextBlock Block = Document.firstBlock().next(); Block.isValid(); Block = Block.next()) {
        if (_page_break_before(Block.blockFormat())) {
            return Block.position();
        }
        const QTextBlock Previous = Block.previous();
        if (Previous.isValid() && _page_break_after(Previous.blockFormat())) {
            return Block.position();
        }
    }
    for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
        if (const QTextFrame* Frame = It.currentFrame(); Frame != nullptr && _page_break_before(Frame->frameFormat())) {
            return Frame->firstPosition();
        }
    }
    return 0;
}
