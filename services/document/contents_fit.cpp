/*
 * Gives the Contents a page to itself by adding page breaks, then shrinks its pictures, spacing
 * and type in steps until it fits one page. settle_first_pages ties the work together: isolation
 * first, then the Contents fit, then the cover fit. A fit step edits the real document, while
 * heights are read from a throwaway clone, so each step is followed by a new measurement. Page
 * ranges are looked up again with find_contents_pages after edits instead of being carried along.
 * The scaling helpers report whether they changed anything, and that answer ends the fitting loop
 * once the floors are reached.
 */
#include "services/document/contents_fit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cmath>

#include "services/document/block_rules.h"
#include "services/document/cover_fit.h"
#include "services/document/edit_block_guard.h"

namespace {

constexpr QTextFormat::PageBreakFlag BREAK_BEFORE = QTextFormat::PageBreak_AlwaysBefore;
constexpr QTextFormat::PageBreakFlag BREAK_AFTER = QTextFormat::PageBreak_AlwaysAfter;

// The innermost table around the block's start, or null when the block stands outside tables.
QTextTable* table_of(const QTextBlock& Block) {
    return QTextCursor(Block).currentTable();
}

// Adds a break before the table that holds the block, else before the block; every other
// property of the format stays.
void _set_break_before(const QTextBlock& Block) {
    if (QTextTable* Table = table_of(Block)) {
        QTextTableFormat Format = Table->format();
        // The policy is a set of flags: OR-ing keeps a break after that is already there, which
        // plain assignment would drop.
        Format.setPageBreakPolicy(Format.pageBreakPolicy() | BREAK_BEFORE);
        Table->setFormat(Format);
        return;
    }
    QTextBlockFormat Format = Block.blockFormat();
    Format.setPageBreakPolicy(Format.pageBreakPolicy() | BREAK_BEFORE);
    QTextCursor(Block).setBlockFormat(Format);
}

}  // namespace

bool starts_new_page(const QTextBlock& Block) {
    // Walks upward over blank blocks until a break or printed text decides. A heading below two
    // blank lines, the upper of which has a break before, gives true on the third pass. The walk
    // ends at the latest at the first block, which has no valid previous one.
    for (QTextBlock Current = Block;;) {
        if (block_rules::_has_break_before(Current)) {
            return true;
        }
        const QTextBlock Previous = Current.previous();
        // The break after is tested before blankness, so one carried by a blank block counts as
        // well.
        if (!Previous.isValid() || (Previous.blockFormat().pageBreakPolicy() & BREAK_AFTER)) {
            return true;
        }
        if (const QTextTable* Table = table_of(Previous);
            Table != nullptr && (Table->format().pageBreakPolicy() & BREAK_AFTER)) {
            return true;
        }
        // Printed text directly above with no break in between shares the page with the block.
        if (!block_rules::_is_blank(Previous)) {
            return false;
        }
        Current = Previous;
    }
}

namespace {

// The block the Contents page opens with: its heading, else the first block from its start
// (possibly invalid).
QTextBlock _first_block(const QTextDocument& Document, const ContentsPage& Page) {
    if (Page.HeadingPosition >= 0) {
        return Document.findBlock(Page.HeadingPosition);
    }
    // Start may lie inside the block ahead of a table, since it is set one position before the
    // table's first. findBlock then returns a block that begins too early, and the loop moves on:
    // with Start 40 and blocks at 25 and 41, the result is the one at 41.
    QTextBlock Block = Document.findBlock(Page.Start);
    while (Block.isValid() && Block.position() < Page.Start) {
        Block = Block.next();
    }
    return Block;
}

}  // namespace

bool isolate_contents_page(QTextDocument& Document) {
    const QList<ContentsPage> Pages = find_contents_pages(Document);
    if (Pages.isEmpty()) {
        return false;
    }
    // The guard starts closed and is opened just before an edit, so a run that adds nothing leaves
    // no undo step. Both branches below can open it in the same run.
    EditBlockGuard Step(QTextCursor(&Document), false);
    bool IsAdded = false;
    if (const QTextBlock First = _first_block(Document, Pages.first()); First.isValid() && !starts_new_page(First)) {
        Step.open();
        _set_break_before(First);
        IsAdded = true;
    }
    // Read the page again: its end is what follows it now.
    const QList<ContentsPage> Fresh = find_contents_pages(Document);
    if (Fresh.isEmpty()) {
        return IsAdded;
    }
    const int End = Fresh.first().End;
    // characterCount() - 1 is the document's last position; a page that reaches it has nothing
    // after it to push to a new page.
    if (End < Document.characterCount() - 1) {
        QTextBlock Probe = Document.findBlock(End);
        // Blank blocks are passed over so that the break lands on the first block that prints. A
        // blank block that already has a break before stops the walk, because the page ends there
        // anyway.
        while (Probe.isValid() && block_rules::_is_blank(Probe) && !block_rules::_has_break_before(Probe)) {
            Probe = Probe.next();
        }
        // Probe is invalid when only blank blocks follow; a break there would add an empty page.
        if (Probe.isValid() && !starts_new_page(Probe)) {
            Step.open();
            _set_break_before(Probe);
            IsAdded = true;
        }
    }
    return IsAdded;
}

namespace {

// A clone laid out exactly ContentWidthPx wide on one very tall page; the caller owns it.
std::unique_ptr<QTextDocument> _measuring_clone(const QTextDocument& Document, double ContentWidthPx, int UpTo = -1) {
    return block_rules::_paginating_clone(Document, QSizeF(ContentWidthPx, MEASURE_PAGE_HEIGHT_PX), UpTo);
}

}  // namespace

double contents_height_px(const QTextDocument& Document, double ContentWidthPx) {
    const QList<ContentsPage> Found = find_contents_pages(Document);
    if (Found.isEmpty()) {
        return 0.0;
    }
    // Deleted when this call ends, not later: one settling measures many times. The text up
    // to the end of the first Contents page is all it measures.
    const std::unique_ptr<QTextDocument> Clone = _measuring_clone(Document, ContentWidthPx, Found.first().End);
    // Blocks and tables belong to one document, so the page is searched for again in the clone
    // before its layout is asked about them.
    const QList<ContentsPage> Pages = find_contents_pages(*Clone);
    if (Pages.isEmpty()) {
        return 0.0;
    }
    const ContentsPage& Page = Pages.first();
    QAbstractTextDocumentLayout* Layout = Clone->documentLayout();
    std::optional<double> Top;
    double Bottom = 0.0;
    for (QTextBlock Block = _first_block(*Clone, Page); Block.isValid() && Block.position() < Page.End;
         Block = Block.next()) {
        // Applies until the first printed block sets Top. Later blank blocks are measured, since
        // they take up height between the rows.
        if (!Top && block_rules::_is_blank(Block)) {
            continue;  // blank lines above the page's first printed block
        }
        QRectF Rect = Layout->blockBoundingRect(Block);
        if (QTextTable* Table = table_of(Block)) {
            // The table's frame adds the borders and padding that the block's own rectangle leaves
            // out. Uniting it again for further cells of the same table changes nothing.
            Rect = Rect.united(Layout->frameBoundingRect(Table));
        }
        Top = Top ? std::min(*Top, Rect.top()) : Rect.top();
        Bottom = std::max(Bottom, Rect.bottom());
    }
    // The cover and page breaks above push the page down the clone, so the height is a difference:
    // a top at 300 and a bottom at 1100 give 800. If nothing printed, both ends count as 0.
    return std::max(0.0, Bottom - Top.value_or(0.0));
}

namespace {

// The blocks of the page, table cells included, from its first block up to its end.
QList<QTextBlock> _blocks_of(const QTextDocument& Document, const ContentsPage& Page) {
    QList<QTextBlock> Blocks;
    for (QTextBlock Block = _first_block(Document, Page); Block.isValid() && Block.position() < Page.End;
         Block = Block.next()) {
        Blocks.append(Block);
    }
    return Blocks;
}

}  // namespace

namespace contents_fit {

double _shrunk(double Value, double Scale, double Floor) {
    const double Target = std::max(Value * Scale, Floor);
    if (Value - Target < MIN_STEP_PX && Target - Floor < MIN_STEP_PX) {
        return Floor;
    }
    return Target;
}

}  // namespace contents_fit

namespace {

// The table's padding and spacing and each cell's top and bottom padding × Scale.
bool _scale_table(QTextTable& Table, double Scale) {
    bool IsShrunk = false;
    QTextTableFormat Format = Table.format();
    const double Padding = contents_fit::_shrunk(Format.cellPadding(), Scale);
    const double Spacing = contents_fit::_shrunk(Format.cellSpacing(), Scale);
    // A length already at its floor comes back unchanged, so the exact comparison holds and the
    // format is not written again.
    if (Padding != Format.cellPadding() || Spacing != Format.cellSpacing()) {
        Format.setCellPadding(Padding);
        Format.setCellSpacing(Spacing);
        Table.setFormat(Format);
        IsShrunk = true;
    }
    for (int Row = 0; Row < Table.rows(); ++Row) {
        for (int Column = 0; Column < Table.columns(); ++Column) {
            QTextTableCell Cell = Table.cellAt(Row, Column);
            if (!Cell.isValid()) {
                continue;
            }
            // A cell spanning several grid positions is met, and shrunk, once per position.
            QTextTableCellFormat CellFormat = Cell.format().toTableCellFormat();
            // Rounding comes before the comparison, so a padding that rounds back to its present
            // value does not count as a change.
            const double Top = whole_px(contents_fit::_shrunk(CellFormat.topPadding(), Scale));
            const double Bottom = whole_px(contents_fit::_shrunk(CellFormat.bottomPadding(), Scale));
            if (Top != CellFormat.topPadding() || Bottom != CellFormat.bottomPadding()) {
                CellFormat.setTopPadding(Top);
                CellFormat.setBottomPadding(Bottom);
                Cell.setFormat(CellFormat);
                IsShrunk = true;
            }
        }
    }
    return IsShrunk;
}

}  // namespace

namespace contents_fit {

bool _scale_contents(QTextDocument& Document, const ContentsPage& Page, double Scale, double TypeScale) {
    const double DefaultSize = Document.defaultFont().pointSizeF();
    bool IsShrunk = false;
    // Tables are gathered here and scaled once after the walk. Scaling at every cell block would
    // compound: ten cells at 0.9 would leave about 0.35 of the padding.
    QList<QTextTable*> Tables;
    for (const QTextBlock& Block : _blocks_of(Document, Page)) {
        for (const FragmentRange& Range : block_rules::_fragments_of(Block)) {
            if (Range.Format.isImageFormat()) {
                QTextImageFormat Image = Range.Format.toImageFormat();
                const auto [Width, Height] = cover_fit::_image_size(Document, Image);
                if (Width > MIN_IMAGE_SIDE_PX && Height > MIN_IMAGE_SIDE_PX) {
                    const auto [NewWidth, NewHeight] = cover_fit::_shrunk_picture(Width, Height, Scale);
                    Image.setWidth(NewWidth);
                    Image.setHeight(NewHeight);
                    block_rules::_set_range_format(Document, Range.Position, Range.Length, Image);
                    IsShrunk = true;
                }
                continue;
            }
            const double Current = block_rules::_effective_point_size(Range.Format, DefaultSize);
            // Type at or under the floor is left alone; without this test, max() would enlarge a 6
            // pt run to 7 pt. Above it, 8 pt × 0.9 gives 7.2, while 7.5 pt × 0.9 would be 6.75 and
            // stops at 7.
            if (Current > MIN_CONTENTS_POINT_SIZE) {
                block_rules::_set_range_format(
                    Document, Range.Position, Range.Length,
                    block_rules::_with_point_size(Range.Format,
                                                  std::max(Current * TypeScale, MIN_CONTENTS_POINT_SIZE)));
                IsShrunk = true;
            }
        }
        QTextBlockFormat Format = Block.blockFormat();
        const double Top = whole_px(contents_fit::_shrunk(Format.topMargin(), Scale));
        const double Bottom = whole_px(contents_fit::_shrunk(Format.bottomMargin(), Scale));
        if (Top != Format.topMargin() || Bottom != Format.bottomMargin()) {
            Format.setTopMargin(Top);
            Format.setBottomMargin(Bottom);
            QTextCursor(Block).setBlockFormat(Format);
            IsShrunk = true;
        }
        if (QTextTable* Table = table_of(Block); Table != nullptr && !Tables.contains(Table)) {
            Tables.append(Table);
        }
    }
    for (QTextTable* Table : Tables) {
        // The call stands left of the || so that it runs for each table, even after an earlier
        // change has set IsShrunk.
        IsShrunk = _scale_table(*Table, Scale) || IsShrunk;
    }
    return IsShrunk;
}

}  // namespace contents_fit

FirstPagesResult fit_contents_to_one_page(QTextDocument& Document, const QSizeF& ContentSize) {
    FirstPagesResult Result;
    const double Available = ContentSize.height() * FIT_SAFETY;
    double Height = contents_height_px(Document, ContentSize.width());
    // Past this test Available is above zero and Height is greater still, so the division in the
    // loop is sound and its ratio is below 1.
    if (Height <= Available || Available <= 0) {
        return Result;
    }
    {
        const EditBlockGuard Step{QTextCursor(&Document)};
        for (int Count = 0; Count < MAX_FIT_STEPS; ++Count) {
            const QList<ContentsPage> Pages = find_contents_pages(Document);
            if (Pages.isEmpty()) {
                break;
            }
            // With 900 px available and 1200 px measured the ratio is 0.75, unless MIN_STEP_SCALE
            // is higher, and type scales by its square root, about 0.87. Smaller type lowers the
            // lines and also fits more words on each, so wrapped text loses height twice.
            const double Ratio = std::max(Available / Height, MIN_STEP_SCALE);
            if (!contents_fit::_scale_contents(Document, Pages.first(), Ratio, std::sqrt(Ratio))) {
                break;  // everything is at its floor
            }
            Result.IsContentsFitted = true;
            Height = contents_height_px(Document, ContentSize.width());
            if (Height <= Available) {
                break;
            }
        }
    }
    // Height is still current when the loop stops at the floors, because that last step changed
    // nothing.
    Result.IsContentsTooLong = Height > Available;
    return Result;
}

FirstPagesResult settle_first_pages(QTextDocument& Document, const std::optional<QSizeF>& ContentSize) {
    FirstPagesResult Result;
    Result.IsContentsIsolated = isolate_contents_page(Document);
    if (!ContentSize) {
        return Result;
    }
    const FirstPagesResult Fit = fit_contents_to_one_page(Document, *ContentSize);
    // The two flags are copied one by one: assigning Fit as a whole would reset
    // IsContentsIsolated, which the fit leaves false.
    Result.IsContentsFitted = Fit.IsContentsFitted;
    Result.IsContentsTooLong = Fit.IsContentsTooLong;
    Result.IsCoverFitted = fit_cover_to_one_page(Document, *ContentSize);
    return Result;
}
