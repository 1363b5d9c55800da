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

// Zero-width spaces read as spaces; words are runs of anything else that is not white space.
int count_words(QString Text) {
    Text.replace(ZERO_WIDTH, u' ');
    return static_cast<int>(split_whitespace(Text).size());
}

int _frame_words(const QTextDocument& Document, const QTextFrame& Frame) {
    QTextCursor Cursor(Document.firstBlock());
    Cursor.setPosition(Frame.firstPosition());
    Cursor.setPosition(Frame.lastPosition(), QTextCursor::KeepAnchor);
    return count_words(Cursor.selectedText());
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
    int Words = 0;
    bool IsFirst = true;
    for (auto It = Document.rootFrame()->begin(); !It.atEnd();) {
        const QTextFrame* Frame = It.currentFrame();
        const QTextFormat Format =
            Frame != nullptr ? QTextFormat(Frame->frameFormat()) : QTextFormat(It.currentBlock().blockFormat());
        const int ItemWords = Frame != nullptr ? _frame_words(Document, *Frame) : count_words(It.currentBlock().text());
        if (!IsFirst && _page_break_before(Format)) {
            return Words > 0 && Words <= COVER_MAX_WORDS && _has_text_from(It) ? 1 : 0;
        }
        // A first page that holds a section (a form's first questions, a short summary) or the
        // Contents is part of the body, however few its words.
        if (Frame == nullptr && (_opens_section(It.currentBlock()) || is_contents_heading(It.currentBlock()))) {
            return 0;
        }
        Words += ItemWords;
        if (Words > COVER_MAX_WORDS) {
            return 0;
        }
        if (_page_break_after(Format)) {
            ++It;
            return Words > 0 && _has_text_from(It) ? 1 : 0;
        }
        IsFirst = IsFirst && ItemWords == 0 && Frame == nullptr;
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
