#include "services/document/page_map.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "services/document/proposal_text_format.h"
#include "utils/text_utils.h"

PageMap::PageMap(std::vector<double> Starts, std::vector<double> Unprinted)
    : _starts(std::move(Starts)), _unprinted(std::move(Unprinted)) {
    if (_starts.empty()) {
        _starts.push_back(0.0);
    }
    _unprinted.resize(_starts.size(), 0.0);
}

int PageMap::sheet_of_y(double Y) const {
    const auto After = std::upper_bound(_starts.begin(), _starts.end(), Y);
    return std::max(static_cast<int>(After - _starts.begin()) - 1, 0);
}

int PageMap::sheet_of_line(const QTextLine& Line, double OriginY) const {
    return sheet_of_y(OriginY + Line.y() + Line.height() / 2);
}

int PageMap::sheet_of_block(const QTextBlock& Block) const {
    const QTextDocument* Document = Block.document();
    if (Document == nullptr) {
        return 0;
    }
    // Asking for the box first lays the document out as far as the block.
    const double Top = Document->documentLayout()->blockBoundingRect(Block).top();
    const QTextLayout* Lines = Block.layout();
    if (Lines == nullptr || Lines->lineCount() == 0) {
        return sheet_of_y(Top);
    }
    return sheet_of_line(Lines->lineAt(0), Top);
}

namespace {

// Slack for the layout's rounding: a unit that overshoots an edge by less stays.
constexpr double TOLERANCE_PX = 0.5;
// The resolution at which the layout takes block margins as given.
constexpr double MARGIN_DPI = 96.0;

// A line the page shows and no print holds (a banner over drafted text, a template's guide
// line): the print leaves it out, so it takes no room on a sheet.
bool is_unprinted(const QTextBlock& Block) {
    const QString Text = trim_unicode(Block.text());
    return std::any_of(EDITOR_ONLY_PREFIXES.cbegin(), EDITOR_ONLY_PREFIXES.cend(),
                       [&Text](const QString& Prefix) { return Text.startsWith(Prefix); });
}

// Walks the root frame in reading order and places every unit (a line, a table row, a
// frame) on the sheets. Every measure is taken as the print lays the text out: without the
// unprinted lines, whose height (and the space around them) is kept aside, per sheet.
class PageMapBuilder {
public:
    PageMapBuilder(const QTextDocument& Document, double FirstTop, double ContentHeight)
        : _layout(*Document.documentLayout()),
          _content_height(std::max(ContentHeight, 1.0)),
          _starts{FirstTop},
          _unprinted_above{0.0} {
        const QPaintDevice* Device = _layout.paintDevice();
        _margin_scale = Device != nullptr ? Device->logicalDpiY() / MARGIN_DPI : 1.0;
    }

    PageMap build(QTextFrame* Root) {
        _walk(Root);
        finish();
        return map();
    }
    // After the last unit: unprinted lines at the end of the text take the room to their
    // last line's lower edge on the last sheet.
    void finish() {
        if (_unprinted_from.has_value()) {
            _unprinted_total += std::max(_unprinted_bottom - _unprinted_from->Bottom, 0.0);
            _unprinted_from.reset();
        }
    }
    // The unit at It: a block or a child frame of the root frame.
    void add(const QTextFrame::iterator& It) {
        while (!add_part(It)) {
        }
    }
    // The next part of the unit at It: a block or a frame whole, a table a row at a time (a
    // long table is one unit of thousands of rows). True once the unit is placed whole.
    bool add_part(const QTextFrame::iterator& It) {
        QTextFrame* Child = It.currentFrame();
        if (Child == nullptr) {
            _block(It.currentBlock());
            return true;
        }
        auto* Table = qobject_cast<QTextTable*>(Child);
        if (!_next_row.has_value()) {
            _frame_start(Child);
            _next_row = 0;
        }
        if (Table != nullptr && *_next_row < Table->rows()) {
            _table_row(*Table, (*_next_row)++);
            if (*_next_row < Table->rows()) {
                return false;
            }
        } else if (Table == nullptr) {
            const QRectF Rect = _layout.frameBoundingRect(Child);
            _place(Rect.top(), Rect.bottom());
            _text_placed();
        }
        _next_row.reset();
        _frame_end(Child);
        return true;
    }
    const std::vector<double>& starts() const { return _starts; }
    // The height of the unprinted lines on each sheet.
    std::vector<double> unprinted() const {
        std::vector<double> Heights;
        for (std::size_t Sheet = 0; Sheet < _starts.size(); ++Sheet) {
            const double Below = Sheet + 1 < _starts.size() ? _unprinted_above[Sheet + 1] : _unprinted_total;
            Heights.push_back(Below - _unprinted_above[Sheet]);
        }
        return Heights;
    }
    PageMap map() const { return PageMap(_starts, unprinted()); }

private:
    // Where document y Y stands in the printed column, with the unprinted lines above it
    // left out; Unprinted is their height.
    static double printed_y(double Y, double Unprinted) { return Y - Unprinted; }
    double _sheet_top_printed() const { return printed_y(_starts.back(), _unprinted_above.back()); }

    // A unit from Top to Bottom: it begins a new sheet when a break is pending or when it
    // would cross the current sheet's lower edge (and does not already begin the sheet).
    void _place(double Top, double Bottom) {
        if (_is_break_pending) {
            _is_break_pending = false;
            _start_forced(Top);
        }
        const double SheetTop = _sheet_top_printed();
        if (printed_y(Bottom, _unprinted_total) - SheetTop > _content_height + TOLERANCE_PX &&
            printed_y(Top, _unprinted_total) > SheetTop + TOLERANCE_PX) {
            _start_natural(Top);
        }
    }
    void _begin_sheet(double Top, double UnprintedAbove) {
        _starts.push_back(Top);
        _unprinted_above.push_back(UnprintedAbove);
    }
    // A break the writer asked for: the headings before it stay where they are.
    void _start_forced(double Top) {
        _headings.clear();
        if (Top > _starts.back() + TOLERANCE_PX) {
            _begin_sheet(Top, _unprinted_total);
        }
    }
    // A sheet that begins because the current one is full: the headings waiting for their
    // text come along, the earliest of them that is still on the current sheet and at most
    // half a sheet above Top. The unprinted lines after that heading go with it.
    void _start_natural(double Top) {
        const double SheetTop = _sheet_top_printed();
        const double TopPrinted = printed_y(Top, _unprinted_total);
        for (const Heading& Each : _headings) {
            const double HeadingPrinted = printed_y(Each.Top, Each.UnprintedAbove);
            if (HeadingPrinted > SheetTop + TOLERANCE_PX && TopPrinted - HeadingPrinted <= _content_height / 2) {
                _begin_sheet(Each.Top, Each.UnprintedAbove);
                return;
            }
        }
        _begin_sheet(Top, _unprinted_total);
    }
    // Text (not a heading, not a blank line) was placed: the headings before it are kept.
    void _text_placed() { _headings.clear(); }

    // An unprinted block: left off the sheets. The print's next unit stands below the last
    // printed one, which the room they take is measured from once it is known.
    void _leave_out(const QTextBlock& Block, const QRectF& Rect) {
        _unprinted_bottom = Rect.bottom();
        if (_unprinted_from.has_value()) {
            return;
        }
        if (_last_frame != nullptr) {
            // Below a frame the layout puts a block's space above it as it puts this one's.
            _unprinted_from = Printed{Rect.top() - Block.blockFormat().topMargin() * _margin_scale, 0.0, false};
        } else if (_last_printed.has_value()) {
            _unprinted_from = _last_printed;
        } else {
            // The text's first block takes no space above it: the print's first unit
            // begins where this one does.
            _unprinted_from = Printed{Rect.top(), 0.0, true};
        }
    }
    // A printed unit whose box (without its space above) begins at Top, with TopMargin above
    // it (none for a frame): the unprinted lines between it and the last printed unit take
    // the room between them less the space the print leaves there, the larger of the two
    // blocks' spaces. Above a frame the layout leaves the same space below any block, so
    // the room is the unprinted lines' own.
    void _settle_unprinted(double Top, std::optional<double> TopMargin) {
        if (!_unprinted_from.has_value()) {
            return;
        }
        double Room = _unprinted_bottom - _unprinted_from->Bottom;
        if (TopMargin.has_value()) {
            const double PrintedGap =
                _unprinted_from->IsTextTop ? 0.0 : std::max(_unprinted_from->BottomMargin, *TopMargin) * _margin_scale;
            Room = Top - _unprinted_from->Bottom - PrintedGap;
        }
        _unprinted_total += std::max(Room, 0.0);
        _unprinted_from.reset();
    }

    void _block(const QTextBlock& Block) {
        const QTextLayout* Lines = Block.layout();
        if (!Block.isVisible() || Lines == nullptr) {
            return;
        }
        const QRectF Rect = _layout.blockBoundingRect(Block);
        const QTextBlockFormat Format = Block.blockFormat();
        if (is_unprinted(Block)) {
            _leave_out(Block, Rect);
            return;
        }
        _settle_unprinted(Rect.top(), Format.topMargin());
        const QTextFormat::PageBreakFlags Flags = Format.pageBreakPolicy();
        // A sheet the writer's break begins holds the block's space above it, as Word and
        // Qt's own pagination print it; a sheet that begins because the last one was full
        // starts at the line.
        if (Flags.testFlag(QTextFormat::PageBreak_AlwaysBefore) || _is_break_pending) {
            _is_break_pending = false;
            _start_forced(Rect.top() - Format.topMargin());
        }
        const bool IsHeading = Format.headingLevel() > 0;
        if (IsHeading && Lines->lineCount() > 0) {
            _headings.push_back({Rect.top() + Lines->lineAt(0).y(), _unprinted_total});
        }
        if (Lines->lineCount() == 0) {
            _place(Rect.top(), Rect.bottom());
        }
        // Text that with its headings is taller than a sheet stands whole below them on none:
        // they stay with its first line, as a word processor keeps them.
        const bool IsText = !IsHeading && !is_blank_text(Block.text());
        const bool IsTallerThanASheet = IsText && !_headings.empty() &&
                                        printed_y(Rect.bottom(), _unprinted_total) -
                                                printed_y(_headings.front().Top, _headings.front().UnprintedAbove) >
                                            _content_height + TOLERANCE_PX;
        for (int Index = 0; Index < Lines->lineCount(); ++Index) {
            const QTextLine Line = Lines->lineAt(Index);
            const double Top = Rect.top() + Line.y();
            _place(Top, Top + Line.height());
            if (Index == 0 && IsTallerThanASheet) {
                _text_placed();
            }
        }
        if (IsText && !_headings.empty()) {
            _text_placed();
        }
        if (Flags.testFlag(QTextFormat::PageBreak_AlwaysAfter)) {
            _is_break_pending = true;
        }
        _last_printed = Printed{Rect.bottom(), Format.bottomMargin(), false};
        _last_frame = nullptr;
    }

    // Every line of the cells that begin in Row, as (top, bottom), in order down the page.
    std::vector<std::pair<double, double>> _row_lines(const QTextTable& Table, int Row) const {
        std::vector<std::pair<double, double>> Found;
        for (int Column = 0; Column < Table.columns(); ++Column) {
            const QTextTableCell Cell = Table.cellAt(Row, Column);
            if (!Cell.isValid() || Cell.row() != Row || Cell.column() != Column) {
                continue;
            }
            const QTextBlock Last = Cell.lastCursorPosition().block();
            for (QTextBlock Block = Cell.firstCursorPosition().block(); Block.isValid(); Block = Block.next()) {
                const QRectF Rect = _layout.blockBoundingRect(Block);
                const QTextLayout* Lines = Block.layout();
                for (int Index = 0; Lines != nullptr && Index < Lines->lineCount(); ++Index) {
                    const QTextLine Line = Lines->lineAt(Index);
                    Found.emplace_back(Rect.top() + Line.y(), Rect.top() + Line.y() + Line.height());
                }
                if (Block == Last) {
                    break;
                }
            }
        }
        std::sort(Found.begin(), Found.end());
        return Found;
    }

    // Row of Table: it moves to the next sheet whole, unless it is taller than a sheet.
    void _table_row(const QTextTable& Table, int Row) {
        // A row reaches from its cells' top borders to their bottom borders.
        const QTextTableFormat Format = Table.format();
        const double Padding = Format.cellPadding() + Format.border();
        const QTextDocument& Document = *Table.document();
        double Top = std::numeric_limits<double>::max();
        double Bottom = std::numeric_limits<double>::lowest();
        for (int Column = 0; Column < Table.columns(); ++Column) {
            const QTextTableCell Cell = Table.cellAt(Row, Column);
            if (!Cell.isValid() || Cell.row() != Row) {
                continue;
            }
            // The cell's first and last blocks (a cursor there would shape their lines).
            const QTextBlock First = Document.findBlock(Cell.firstPosition());
            const QTextBlock Last = Document.findBlock(Cell.lastPosition());
            Top = std::min(Top, _layout.blockBoundingRect(First).top() - Padding);
            Bottom = std::max(Bottom, _layout.blockBoundingRect(Last).bottom() + Padding);
        }
        if (Top > Bottom) {
            return;
        }
        if (Bottom - Top <= _content_height + TOLERANCE_PX) {
            _place(Top, Bottom);
        } else {
            // Taller than a sheet: it cannot move whole, so it breaks between lines.
            _place(Top, Top);
            for (const auto& [LineTop, LineBottom] : _row_lines(Table, Row)) {
                _place(LineTop, LineBottom);
            }
        }
        _text_placed();
    }

    // Before a frame's own parts: a frame's box asks for the whole document's layout, so a
    // table, placed by its rows, reads it only for a break before it.
    void _frame_start(QTextFrame* Child) {
        const QTextFormat::PageBreakFlags Flags = Child->frameFormat().pageBreakPolicy();
        if (_unprinted_from.has_value()) {
            _settle_unprinted(_layout.frameBoundingRect(Child).top(), std::nullopt);
        }
        if (Flags.testFlag(QTextFormat::PageBreak_AlwaysBefore)) {
            _is_break_pending = false;
            _start_forced(_layout.frameBoundingRect(Child).top());
        }
    }
    void _frame_end(QTextFrame* Child) {
        if (Child->frameFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysAfter)) {
            _is_break_pending = true;
        }
        _last_printed.reset();
        _last_frame = Child;
    }

    void _walk(QTextFrame* Frame) {
        for (QTextFrame::iterator It = Frame->begin(); !It.atEnd(); ++It) {
            add(It);
        }
    }

    // A heading placed since the last text: its first line's top and the height of the
    // unprinted lines above it.
    struct Heading {
        double Top = 0.0;
        double UnprintedAbove = 0.0;
    };
    // The lower edge of a printed unit's box and the space it asks for below it; at the
    // text's top, no space at all.
    struct Printed {
        double Bottom = 0.0;
        double BottomMargin = 0.0;
        bool IsTextTop = false;
    };

    const QAbstractTextDocumentLayout& _layout;
    double _content_height;
    double _margin_scale = 1.0;
    std::vector<double> _starts;
    // The height of the unprinted lines above each sheet's start, and above the walk's place.
    std::vector<double> _unprinted_above;
    double _unprinted_total = 0.0;
    // The last printed unit, and, while unprinted lines follow it, where their room begins.
    std::optional<Printed> _last_printed;
    QTextFrame* _last_frame = nullptr;
    // While a table is being placed: its next row.
    std::optional<int> _next_row;
    std::optional<Printed> _unprinted_from;
    double _unprinted_bottom = 0.0;
    bool _is_break_pending = false;
    // The headings placed since the last text, in order.
    std::vector<Heading> _headings;
};

}  // namespace

PageMap build_page_map(const QTextDocument& Document, double FirstTop, double ContentHeight) {
    return PageMapBuilder(Document, FirstTop, ContentHeight).build(Document.rootFrame());
}

struct PageMapWalk::State {
    PageMapBuilder Builder;
    QTextFrame::iterator Next;
};

PageMapWalk::PageMapWalk(const QTextDocument& Document, double FirstTop, double ContentHeight)
    : _state(new State{PageMapBuilder(Document, FirstTop, ContentHeight), Document.rootFrame()->begin()}) {}

PageMapWalk::PageMapWalk(PageMapWalk&&) noexcept = default;
PageMapWalk& PageMapWalk::operator=(PageMapWalk&&) noexcept = default;
PageMapWalk::~PageMapWalk() = default;

bool PageMapWalk::step() {
    if (_state->Next.atEnd()) {
        _state->Builder.finish();
        return false;
    }
    if (_state->Builder.add_part(_state->Next)) {
        ++_state->Next;
    }
    return true;
}

const std::vector<double>& PageMapWalk::starts() const {
    return _state->Builder.starts();
}

std::vector<double> PageMapWalk::unprinted() const {
    return _state->Builder.unprinted();
}
