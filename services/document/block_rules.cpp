/*
 * Answers layout questions about single blocks, builds a margin-free copy of a document for
 * measuring pages, and offers the steps for changing the formats of a block's runs. The predicates
 * look at the block together with the table, list or frame around it. For a format pass, a caller
 * takes the runs from _fragments_of, derives a format for each, for instance with
 * _with_point_size, and writes it back with _set_range_format.
 */
#include "services/document/block_rules.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>

#include "utils/text_utils.h"

namespace {

constexpr QTextFormat::PageBreakFlag BREAK_BEFORE = QTextFormat::PageBreak_AlwaysBefore;

// The table whose first cell this block opens, else none.
QTextTable* table_at_start(const QTextBlock& Block) {
    QTextTable* Table = QTextCursor(Block).currentTable();
    if (Table == nullptr || Table->rows() < 1 || Table->columns() < 1) {
        return nullptr;
    }
    // Compared by position, so a later paragraph of the first cell does not count as opening the
    // table.
    return Table->cellAt(0, 0).firstCursorPosition().block().position() == Block.position() ? Table : nullptr;
}

}  // namespace

namespace block_rules {

bool _is_blank(const QTextBlock& Block) {
    return is_blank_text(Block.text()) && QTextCursor(Block).currentTable() == nullptr && Block.textList() == nullptr;
}

bool _has_break_before(const QTextBlock& Block) {
    // The policy is a set of flags, so a block that breaks both before and after itself passes
    // this test too.
    if (Block.blockFormat().pageBreakPolicy() & BREAK_BEFORE) {
        return true;
    }
    const QTextTable* Table = table_at_start(Block);
    return Table != nullptr && (Table->format().pageBreakPolicy() & BREAK_BEFORE);
}

QTextFrame* _frame_before(const QTextBlock& Block) {
    const QTextBlock Previous = Block.previous();
    if (!Previous.isValid()) {
        return nullptr;
    }
    QTextFrame* const Own = QTextCursor(Block).currentFrame();
    QTextFrame* Frame = QTextCursor(Previous).currentFrame();
    // Climbs until the frame is Own or lies directly in it. If Block itself opens a frame, the
    // climb passes the root and ends at null, and so no frame is reported.
    while (Frame != nullptr && Frame != Own && Frame->parentFrame() != Own) {
        Frame = Frame->parentFrame();
    }
    return Frame != Own ? Frame : nullptr;
}

std::unique_ptr<QTextDocument> _paginating_clone(const QTextDocument& Document, const QSizeF& ContentSize, int UpTo) {
    std::unique_ptr<QTextDocument> Copy;
    // Last is the position of the final paragraph end: a document of 101 characters has Last 100,
    // and UpTo 100 or more clones it whole.
    const int Last = Document.characterCount() - 1;
    if (UpTo < 0 || UpTo >= Last) {
        Copy.reset(Document.clone());
    } else {
        // The text before UpTo copied as a whole-document copy copies it (a fragment of the
        // text), with the settings that lay it out, so its first pages lay out alike.
        Copy = std::make_unique<QTextDocument>();
        Copy->setDefaultFont(Document.defaultFont());
        Copy->setDefaultTextOption(Document.defaultTextOption());
        Copy->setUseDesignMetrics(Document.useDesignMetrics());
        Copy->setIndentWidth(Document.indentWidth());
        // The cursor needs a non-const document but only selects here. With UpTo 40 it selects
        // positions 0 to 40, the character at UpTo included.
        QTextCursor Prefix(const_cast<QTextDocument*>(&Document));
        Prefix.setPosition(0);
        Prefix.setPosition(std::min(UpTo + 1, Last), QTextCursor::KeepAnchor);
        QTextCursor(Copy.get()).insertFragment(QTextDocumentFragment(Prefix));
        // Has to come before the margins are cleared below, since the copied frame format would
        // bring the source's margins back.
        Copy->rootFrame()->setFrameFormat(Document.rootFrame()->frameFormat());
    }
    Copy->setDocumentMargin(0);
    // The root frame can carry side margins of its own, which would take room from the page and
    // shift the page breaks.
    QTextFrameFormat RootFormat = Copy->rootFrame()->frameFormat();
    RootFormat.setLeftMargin(0);
    RootFormat.setRightMargin(0);
    RootFormat.setTopMargin(0);
    RootFormat.setBottomMargin(0);
    Copy->rootFrame()->setFrameFormat(RootFormat);
    Copy->setPageSize(ContentSize);
    return Copy;
}

QList<FragmentRange> _fragments_of(const QTextBlock& Block) {
    QList<FragmentRange> Ranges;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (Fragment.isValid()) {
            // Positions and lengths stay valid through later format changes, which move no
            // characters, though they may merge or split the fragments being walked.
            Ranges.append({Fragment.position(), Fragment.length(), Fragment.charFormat()});
        }
    }
    return Ranges;
}

void _set_range_format(QTextDocument& Document, int Position, int Length, const QTextCharFormat& Format) {
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Position);
    Cursor.setPosition(Position + Length, QTextCursor::KeepAnchor);
    // Replaces the run's whole format instead of merging, so Format must be complete; a merge
    // would leave properties cleared by the caller in place.
    Cursor.setCharFormat(Format);
}

double _effective_point_size(const QTextCharFormat& Format, double DefaultSize) {
    if (Format.hasProperty(QTextFormat::FontPointSize)) {
        const double Size = Format.doubleProperty(QTextFormat::FontPointSize);
        if (Size != 0.0) {
            return Size;
        }
    }
    return DefaultSize;
}

QTextCharFormat _with_point_size(const QTextCharFormat& Format, double PointSize) {
    // Other properties are kept. A format already at PointSize without the two cleared properties
    // comes back equal, which lets unify_body_font_size skip the edit.
    QTextCharFormat Sized = Format;
    Sized.clearProperty(QTextFormat::FontPixelSize);
    Sized.clearProperty(QTextFormat::FontSizeAdjustment);
    Sized.setFontPointSize(PointSize);
    return Sized;
}

}  // namespace block_rules
