#include "services/document/section_page_break.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

#include "platform/crash_logger.h"
#include "services/document/block_rules.h"

namespace {

// The last block before Position that prints something, or none when a section there
// would already open a page.
std::optional<QTextBlock> _last_printed_block_before(const QTextDocument& Document, int Position);

}  // namespace

bool should_start_new_page(const QTextDocument& Document, int Position, const std::optional<QSizeF>& ContentSize) {
    if (!ContentSize || Position <= 0) {
        return false;
    }
    try {
        return page_fill_ratio_at(Document, Position, *ContentSize) >= NEW_PAGE_FILL_RATIO;
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("section page break"), Error);
    } catch (...) {
        log_exception(QStringLiteral("section page break"), QStringLiteral("unknown error"));
    }
    return false;
}

double page_fill_ratio_at(const QTextDocument& Document, int Position, const QSizeF& ContentSize) {
    if (!std::isfinite(ContentSize.width()) || !std::isfinite(ContentSize.height())) {
        throw PageMeasureError(QStringLiteral("The printed page size %1 x %2 cannot be measured.")
                                   .arg(ContentSize.width())
                                   .arg(ContentSize.height()));
    }
    const double PageHeight = ContentSize.height();
    if (PageHeight <= 0 || ContentSize.width() <= 0) {
        return 0.0;
    }
    // The copy is released on every path when it goes out of scope.
    // Only the text before Position: what follows it plays no part in where it lies.
    const std::unique_ptr<QTextDocument> Copy = block_rules::_paginating_clone(Document, ContentSize, Position);
    const std::optional<QTextBlock> Previous = _last_printed_block_before(*Copy, Position);
    if (!Previous) {
        return 0.0;
    }
    QAbstractTextDocumentLayout* Layout = Copy->documentLayout();
    QRectF Rect = Layout->blockBoundingRect(*Previous);
    if (QTextTable* Table = QTextCursor(*Previous).currentTable()) {
        // Measure to the table's bottom edge, not the cell's.
        Rect = Rect.united(Layout->frameBoundingRect(Table));
    }
    const double Used = std::clamp(std::fmod(Rect.bottom(), PageHeight), 0.0, PageHeight);
    return std::clamp(Used / PageHeight, 0.0, 1.0);
}

namespace {

// The block whose content ends just before Position (possibly invalid).
QTextBlock _block_before(const QTextDocument& Document, int Position) {
    const int Clamped = std::clamp(Position, 0, std::max(Document.characterCount() - 1, 0));
    const QTextBlock Block = Document.findBlock(Clamped);
    if (Block.isValid() && Block.position() < Clamped) {
        return Block;  // the insert would split this block
    }
    return Block.isValid() ? Block.previous() : Document.lastBlock();
}

std::optional<QTextBlock> _last_printed_block_before(const QTextDocument& Document, int Position) {
    for (QTextBlock Block = _block_before(Document, Position); Block.isValid(); Block = Block.previous()) {
        if (!block_rules::_is_blank(Block)) {
            if (Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) {
                return std::nullopt;
            }
            const QTextTable* Table = QTextCursor(Block).currentTable();
            if (Table != nullptr && (Table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)) {
                return std::nullopt;
            }
            return Block;
        }
        if (block_rules::_has_break_before(Block)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace
