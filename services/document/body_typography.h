#pragma once

// The type of a proposal's body: one point size for all body text (by default the size
// the document itself uses most), where the body starts after the cover and Contents, and
// a theme's heading and body families. Works on the editor's document on the GUI thread;
// every change is one undo step, and only character formats change, never text.

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
struct ThemeDefinition;

// Plausible body sizes in points, both ends included.
inline constexpr std::pair<double, double> BODY_SIZE_RANGE_PT{8.0, 16.0};
// The body size when the document says nothing usable; the theme pass's default size.
inline constexpr double DEFAULT_BODY_SIZE_PT = 12.0;

// Where the proposal's sections start: after the cover page and after every Contents page
// (of any kind) that comes before the first section. Everything before it is front matter.
// Reads structure only; 0 for a document without cover and Contents.
int body_start_position(const QTextDocument& Document);

// The block an imported proposal's one body size starts from: the first section heading at
// or after the body start, or the body start's own block when no section starts there or
// later, so a line between the front matter and the first section keeps its size as well.
int section_body_start_block(const QTextDocument& Document);

// The body blocks from block number StartBlock (a negative start counts as 0) to the end,
// in document order, table cells included: blocks that are no heading and not
// layout-only.
QList<QTextBlock> body_blocks(const QTextDocument& Document, int StartBlock = 0);

// The explicit point size that covers the most body characters among sizes in
// BODY_SIZE_RANGE_PT (equal sums: the size met first); without any, the default font's
// size when it lies in the range, else DEFAULT_BODY_SIZE_PT.
double dominant_body_size(const QTextDocument& Document, int StartBlock = 0);

// Sets every body block from StartBlock on, its fragments and its own character format,
// to one point size: SizePt when given and not 0, else the dominant body size. Pixel sizes
// and relative size steps go where the size is set (either would win over it). Headings,
// layout-only blocks and blocks before StartBlock keep their sizes. One undo step; returns
// the size used.
double unify_body_font_size(QTextDocument& Document, std::optional<double> SizePt = std::nullopt, int StartBlock = 0);

// The theme's families on every block (headings the header family, the rest the body
// family), then one body size from the body start on; emphasis, colour and text stay.
// One undo step, joining a caller's open edit block; returns the body size used.
double apply_theme_typography(QTextDocument& Document, const ThemeDefinition& Theme,
                              double BodySizePt = DEFAULT_BODY_SIZE_PT);

// ---- Parts of the passes, open for tests --------------------------------------------------

namespace body_typography {

// The format's own point size to one decimal (half to even on the exact double); 0.0
// when it carries none.
double _fragment_size(const QTextCharFormat& Format);

}  // namespace body_typography
