#include "services/document/block_rules.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "utils/text_utils.h"

namespace {

constexpr QTextFormat::PageBreakFlag BREAK_BEFORE = QTextFormat::PageBreak_AlwaysBefore;

// The table whose first cell this block opens, else none.
QTextTable* table_at_start(const QTextBlock& Block) {
    QTextTable* Table = QTextCursor(Block).currentTable();
    if (Table == nullptr || Table->rows() < 1 || Table->columns() < 1) {
        return nullptr;
    }
    return Table->cellAt(0, 0).firstCursorPosition().block().position() == Block.position() ? Table : nullptr;
}

}  // namespace

namespace block_rules {

bool _is_blank(const QTextBlock& Block) {
    return is_blank_text(Block.text()) && QTextCursor(Block).currentTable() == nullptr && Block.textList() == nullptr;
}

bool _has_break_before(const QTextBlock& Block) {
    if (Block.blockFormat().pageBreakPolicy() & BREAK_BEFORE) {
        return true;
    }
    const QTextTable* Table = table_at_start(Block);
    return Table != nullptr && (Table->format().pageBreakPolicy() & BREAK_BEFORE);
}

std::unique_ptr<QTextDocument> _paginating_clone(const QTextDocument& Document, const QSizeF& ContentSize) {
    std::unique_ptr<QTextDocument> Copy(Document.clone());
    Copy->setDocumentMargin(0);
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
            Ranges.append({Fragment.position(), Fragment.length(), Fragment.charFormat()});
        }
    }
    return Ranges;
}

void _set_range_format(QTextDocument& Document, int Position, int Length, const QTextCharFormat& Format) {
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Position);
    Cursor.setPosition(Position + Length, QTextCursor::KeepAnchor);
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
    QTextCharFormat Sized = Format;
    Sized.clearProperty(QTextFormat::FontPixelSize);
    Sized.clearProperty(QTextFormat::FontSizeAdjustment);
    Sized.setFontPointSize(PointSize);
    return Sized;
}

}  // namespace block_rules
