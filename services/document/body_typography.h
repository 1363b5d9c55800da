#pragma once

// The type of a proposal's body: one point size for all body text (by default the size
// the document itself uses most), where the body starts after the cover and Contents, and
// a theme's heading and body families. Works on the editor's document on the GUI thread;
// every change is one undo step, and only character formats change, never text.

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <memory>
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
// Keeps Start as body_start_position's answer for Document as it stands now, read for the
// same text elsewhere (on a reading thread, before the text was restyled); the next change
// lets it go. Only for a document of the calling thread.
void keep_body_start_position(const QTextDocument& Document, int Start);
// How many times this thread has read a body start from a document's cover and Contents.
qsizetype body_start_reads_for_tests();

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

// Whether a body block, its fragments and its own character format are all at one point
// size as unify_body_font_size sets it, each character format weighed once by its number.
class BodySizeJudge {
public:
    explicit BodySizeJudge(double SizePt) : _size(SizePt) {}
    bool is_at_size(const QTextBlock& Block);

private:
    bool _is_right(int Index, const QTextCharFormat& Format, bool IsBlockFormat);
    double _size = 0.0;
    QHash<int, bool> _is_right_format;  // block formats under -2 - number
};

// Whether unify_body_font_size(Document, SizePt, StartBlock) would find every body block at
// the size already, read a few blocks at a time so that a long document is read across
// turns of the event loop. A change of the document between steps leaves the check
// outdated: what it found then says nothing. On the document's own thread.
class BodySizeCheck {
public:
    BodySizeCheck(const QTextDocument& Document, double SizePt, int StartBlock);
    ~BodySizeCheck();
    BodySizeCheck(const BodySizeCheck&) = delete;
    BodySizeCheck& operator=(const BodySizeCheck&) = delete;

    // Reads at least one more block, then on until Deadline has passed; true once the check
    // has its answer (every body block read, a block found off the size, or outdated).
    bool step(const QDeadlineTimer& Deadline);
    // Once step gave true: whether every body block is at the size, the document unchanged.
    bool is_at_size() const { return _is_done && !is_outdated() && !_is_off_size; }
    bool is_outdated() const { return _document.isNull() || *_is_changed; }
    // The blocks read so far; for the tests.
    int blocks_read() const { return _blocks_read; }

private:
    QPointer<const QTextDocument> _document;
    BodySizeJudge _judge;
    int _next_block = 0;
    int _blocks_read = 0;
    bool _is_done = false;
    bool _is_off_size = false;
    std::shared_ptr<bool> _is_changed = std::make_shared<bool>(false);
    QMetaObject::Connection _changes;
};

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
