#pragma once

#include <QList>
#include <QSizeF>
#include <QTextCharFormat>
#include <memory>

class QTextBlock;
class QTextDocument;
class QTextFrame;

// What a block prints and where a page breaks, and the format passes over a block's runs,
// shared by the page fits, the body typography and the new-section page break. Reads and
// edits only what each call names; keeps no state.

// One run of a block, collected before any of the block's formats change.
struct FragmentRange {
    int Position = 0;
    int Length = 0;
    QTextCharFormat Format;
};

namespace block_rules {

// ---- Block predicates -------------------------------------------------------------------

// True when the block prints nothing: its text without zero-width spaces is empty or
// white space (a picture's U+FFFC always prints), it lies in no table and in no list.
bool _is_blank(const QTextBlock& Block);

// True when the block's own format breaks before it, or when it opens the first cell of a
// table whose format breaks before the table.
bool _has_break_before(const QTextBlock& Block);

// The frame (a table, say) that Block comes right after; none when it follows a block of its
// own frame. Qt lays such a block out below the frame's space below and leaves out the
// block's own space above: the space between them is the frame's.
QTextFrame* _frame_before(const QTextBlock& Block);

// A copy of the document whose every page is exactly one ContentSize text area; with UpTo,
// of its text up to that position only (what the first pages' measures need of a long
// proposal).
std::unique_ptr<QTextDocument> _paginating_clone(const QTextDocument& Document, const QSizeF& ContentSize,
                                                 int UpTo = -1);

// ---- Format passes ----------------------------------------------------------------------

// The block's valid fragments in order.
QList<FragmentRange> _fragments_of(const QTextBlock& Block);
// Sets Format on exactly [Position, Position + Length).
void _set_range_format(QTextDocument& Document, int Position, int Length, const QTextCharFormat& Format);
// The run's point size: its own when set and not 0, else DefaultSize.
double _effective_point_size(const QTextCharFormat& Format, double DefaultSize);
// A copy of Format at PointSize, without the pixel size and the size step that would win
// over it.
QTextCharFormat _with_point_size(const QTextCharFormat& Format, double PointSize);

}  // namespace block_rules
