#pragma once

// What the ribbon's font group shows: the font family, point size, bold, italic and
// underline at the caret or across a selection of the proposal's document, and the point
// size vocabulary of its size box (the listed sizes, the accepted range, how a typed size
// is read and how a size is written). Reads the document only, keeps no state; GUI thread.

#include <QList>
#include <QString>
#include <array>
#include <optional>

class QFont;
class QTextCharFormat;
class QTextDocument;
class QTextFragment;

// The range a typed size must lie in, both ends included.
inline constexpr double MIN_POINT_SIZE = 6.0;
inline constexpr double MAX_POINT_SIZE = 96.0;
// The sizes the size box lists, in order.
inline constexpr std::array<double, 15> STANDARD_POINT_SIZES{8,  9,  10, 10.5, 11, 12, 14, 16,
                                                             18, 20, 24, 28,   36, 48, 72};
// Factors of a relative size step, indexed by the step plus 2 (steps outside -2..4 clamp).
inline constexpr std::array<double, 7> SIZE_ADJUSTMENT_SCALES{0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
// The base size when the document's default font has no positive point size.
inline constexpr double FALLBACK_BASE_POINT_SIZE = 12.0;

// The font group's state. A family or size that differs across the examined text is
// absent; a flag is true only when all of it has the property. Made by
// summarize_char_format alone.
struct CharFormatSummary {
    const std::optional<QString> FontFamily;
    const std::optional<double> PointSize;  // one decimal
    const bool IsBold;
    const bool IsItalic;
    const bool IsUnderline;
};

// The summary of the text that [SelectionStart, SelectionEnd) covers, or of CaretFormat
// alone when the range is empty, reversed or covers no text fragment. The document's own
// default font sizes and names text that carries no size or family.
CharFormatSummary summarize_char_format(const QTextDocument& Document, const QTextCharFormat& CaretFormat,
                                        int SelectionStart = 0, int SelectionEnd = 0);

// The first name of the format's family list, else the default font's family.
QString effective_family(const QTextCharFormat& Format, const QFont& DefaultFont);

// The point size the format is drawn at, to one decimal. Rich text on this Qt draws a
// format that carries a relative size step at the default size times the step's factor,
// even when it also carries a point size; so the step decides first, then an explicit
// point size, then the default size (12 pt when that has no point size).
double effective_point_size(const QTextCharFormat& Format, const QFont& DefaultFont);

// A typed size: surrounding white space ignored, "," read as the decimal point; absent
// when the text is no plain decimal number or lies outside MIN_POINT_SIZE..MAX_POINT_SIZE
// (tested before rounding); else the number to one decimal.
std::optional<double> parse_point_size(const QString& Text);

// A size as the size box shows it: up to six significant digits, no trailing zeros
// ("12", "10.5", "14.4").
QString format_point_size(double Value);

// Every text fragment that overlaps [Start, End), in document order; a fragment that only
// touches an end is left out. Visits only the blocks from Start's to End's.
QList<QTextFragment> fragments_in_range(const QTextDocument& Document, int Start, int End);

// Sets Format, merged into each fragment's own format and with ClearedProperties removed,
// on exactly the part of every fragment that lies in [Start, End); one undo step.
void rewrite_char_format(QTextDocument& Document, int Start, int End, const QTextCharFormat& Format,
                         const QList<int>& ClearedProperties);

namespace char_format_state {

// The character formats of fragments_in_range, repeats included.
QList<QTextCharFormat> _formats_in_range(const QTextDocument& Document, int Start, int End);

}  // namespace char_format_state
