/*
 * Reduces the character formats of a text range to one family, size and set of flags, turns typed
 * sizes into numbers and back, and rewrites formats over a range. Reading and rewriting share one
 * walk, fragments_in_range, which hands out whole fragments; the rewrite clips them to the range
 * itself. Sizes read from formats or typed text pass the same one-decimal rounding, which lets the
 * summary compare them as plain doubles.
 */
#include "services/document/char_format_state.h"

#include <QByteArray>
#include <QFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

double round_one_decimal(double Value) {
    return round_to_places(Value, 1);
}

// Sign, ASCII digits with at most one decimal point, optional exponent; nothing else.
const QRegularExpression& plain_number() {
    // Compiled once, on first use. It also keeps out words such as "inf" and "nan", which
    // from_chars would accept, and a second sign as in "+-8", which would otherwise slip through
    // once the "+" is skipped.
    static const QRegularExpression Pattern(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    return Pattern;
}

}  // namespace

QString effective_family(const QTextCharFormat& Format, const QFont& DefaultFont) {
    // The property can hold a single string or a list; both become a list here.
    const QVariant Families = Format.property(QTextFormat::FontFamilies);
    QStringList Names;
    if (Families.typeId() == QMetaType::QString) {
        Names.append(Families.toString());
    } else if (Families.isValid()) {
        Names = Families.toStringList();
    }
    // Only the first name counts: when it is empty the default family is used, even if later names
    // are filled.
    if (!Names.isEmpty() && !Names.first().isEmpty()) {
        return Names.first();
    }
    return DefaultFont.family();
}

double effective_point_size(const QTextCharFormat& Format, const QFont& DefaultFont) {
    // A font sized in pixels reports a point size of -1, so it takes the fallback as well.
    const double Base = DefaultFont.pointSizeF() > 0 ? DefaultFont.pointSizeF() : FALLBACK_BASE_POINT_SIZE;
    if (Format.hasProperty(QTextFormat::FontSizeAdjustment)) {
        // The step wins over an explicit point size: that is how the text is drawn.
        const int Index = std::clamp(Format.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0,
                                     static_cast<int>(SIZE_ADJUSTMENT_SCALES.size()) - 1);
        return round_one_decimal(Base * SIZE_ADJUSTMENT_SCALES[static_cast<std::size_t>(Index)]);
    }
    if (Format.fontPointSize() > 0) {
        return round_one_decimal(Format.fontPointSize());
    }
    return round_one_decimal(Base);
}

namespace {

// Weight 700 and above.
bool _is_bold(const QTextCharFormat& Format) {
    return Format.fontWeight() >= QFont::Bold;
}

}  // namespace

QList<QTextFragment> fragments_in_range(const QTextDocument& Document, int Start, int End) {
    QList<QTextFragment> Fragments;
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            // Both comparisons are strict: a fragment at 10 to 15 is left out for Start 15 and for
            // End 10.
            if (Fragment.isValid() && Fragment.position() + Fragment.length() > Start && Fragment.position() < End) {
                Fragments.append(Fragment);
            }
        }
    }
    return Fragments;
}

namespace char_format_state {

QList<QTextCharFormat> _formats_in_range(const QTextDocument& Document, int Start, int End) {
    QList<QTextCharFormat> Formats;
    for (const QTextFragment& Fragment : fragments_in_range(Document, Start, End)) {
        Formats.append(Fragment.charFormat());
    }
    return Formats;
}

}  // namespace char_format_state

CharFormatSummary summarize_char_format(const QTextDocument& Document, const QTextCharFormat& CaretFormat,
                                        int SelectionStart, int SelectionEnd) {
    const QFont DefaultFont = Document.defaultFont();
    QList<QTextCharFormat> Examined;
    // The walk must not see an empty range: with Start and End both 12, a fragment at 10 to 15
    // would pass its test and replace the caret's format.
    if (SelectionEnd > SelectionStart) {
        Examined = char_format_state::_formats_in_range(Document, SelectionStart, SelectionEnd);
    }
    // A selection across empty paragraphs holds no fragments. Falling back here keeps the list
    // filled, so the flags below, which start true, never stay true for want of text.
    if (Examined.isEmpty()) {
        Examined.append(CaretFormat);
    }
    QStringList Families;
    QList<double> Sizes;
    bool IsBold = true;
    bool IsItalic = true;
    bool IsUnderline = true;
    for (const QTextCharFormat& Format : Examined) {
        const QString Family = effective_family(Format, DefaultFont);
        // Two different values already prove a mix, so neither list grows past two.
        if (Families.size() < 2 && !Families.contains(Family)) {
            Families.append(Family);
        }
        const double Size = effective_point_size(Format, DefaultFont);
        // Exact comparison is enough after rounding: 10.5 and 10.52 both count as 10.5.
        if (Sizes.size() < 2 && !Sizes.contains(Size)) {
            Sizes.append(Size);
        }
        IsBold = IsBold && _is_bold(Format);
        IsItalic = IsItalic && Format.fontItalic();
        IsUnderline = IsUnderline && Format.fontUnderline();
    }
    return CharFormatSummary{
        Families.size() == 1 ? std::optional<QString>(Families.first()) : std::nullopt,
        Sizes.size() == 1 ? std::optional<double>(Sizes.first()) : std::nullopt,
        IsBold,
        IsItalic,
        IsUnderline,
    };
}

std::optional<double> parse_point_size(const QString& Text) {
    // "10,5" becomes 10.5, while "1,200.5" becomes "1.200.5" and fails the pattern.
    const QString Cleaned = trim_unicode(Text).replace(QLatin1Char(','), QLatin1Char('.'));
    if (!plain_number().match(Cleaned).hasMatch()) {
        return std::nullopt;
    }
    // from_chars reads the C form whatever the locale; it takes no leading "+".
    const QByteArray Digits = Cleaned.toLatin1();
    const char* First = Digits.constData() + (Digits.startsWith('+') ? 1 : 0);
    double Value = 0.0;
    const auto [End, Error] = std::from_chars(First, Digits.constData() + Digits.size(), Value);
    const bool IsNumber = Error == std::errc() && End == Digits.constData() + Digits.size();
    // An overflowing number such as "1e999" already fails through Error. The range applies to the
    // unrounded value, so 96.04 is refused although it would round to 96.
    if (!IsNumber || !std::isfinite(Value) || Value < MIN_POINT_SIZE || Value > MAX_POINT_SIZE) {
        return std::nullopt;
    }
    return round_one_decimal(Value);
}

QString format_point_size(double Value) {
    // QString::number ignores the locale and writes a point, so parse_point_size can read the
    // result back.
    return QString::number(Value, 'g', 6);
}

void rewrite_char_format(QTextDocument& Document, int Start, int End, const QTextCharFormat& Format,
                         const QList<int>& ClearedProperties) {
    struct Piece {
        int From;
        int To;
        QTextCharFormat Format;
    };
    // All pieces are worked out before the first edit, because setting a format can split or join
    // fragments under a running walk. The stored positions stay right since the edits change no
    // text.
    QList<Piece> Pieces;
    for (const QTextFragment& Fragment : fragments_in_range(Document, Start, End)) {
        QTextCharFormat New = Fragment.charFormat();
        New.merge(Format);
        // Clearing follows the merge, so a property that is both in Format and in
        // ClearedProperties ends up removed.
        for (const int Property : ClearedProperties) {
            New.clearProperty(Property);
        }
        // For the range 15 to 30, a fragment at 10 to 20 gives the piece 15 to 20; the rest keeps
        // its format.
        Pieces.append(
            {std::max(Start, Fragment.position()), std::min(End, Fragment.position() + Fragment.length()), New});
    }
    QTextCursor Edit(&Document);
    Edit.beginEditBlock();
    for (const Piece& Each : Pieces) {
        Edit.setPosition(Each.From);
        Edit.setPosition(Each.To, QTextCursor::KeepAnchor);
        // Replaces the whole format. A merge would leave the cleared properties in place, since it
        // only adds or overrides.
        Edit.setCharFormat(Each.Format);
    }
    Edit.endEditBlock();
}
