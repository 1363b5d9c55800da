/*
 * Turns the font names, descriptor values and colour operands of a PDF into a family with style
 * flags, a CSS font list and a "#rrggbb" text. A face is built in two steps: font_family_and_style
 * reads the name, then with_descriptor_style adds what the descriptor says and never clears a flag
 * the name has set. font_stack picks its fallback list by looking for serif hints in the family.
 * Colours go their own way through _color_from_operands, which serves fill and stroke operators
 * alike. Nothing here changes after start-up, so calls don't depend on each other.
 */
#include "services/import/pdf_layout/font_names.h"

#include <QRegularExpression>
#include <array>
#include <cmath>

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to its source file.
const QString SERIF_FALLBACK = QStringLiteral("'Times New Roman', Georgia, serif");
const QString SANS_FALLBACK = QStringLiteral("'Helvetica Neue', Arial, sans-serif");

namespace {

const QRegularExpression SUBSET_PREFIX_PATTERN(QStringLiteral("^[A-Z]{6}\\+"));
// Matches the empty place between two characters, so a replace inserts a space and loses no
// letter. A run of capitals stays whole: "ABCSans" is not split.
const QRegularExpression CAMEL_BOUNDARY_PATTERN(QStringLiteral("(?<=[a-z0-9])(?=[A-Z])"));

// Family names written with a capital inside a word, which the split at capitals would cut.
const std::array<QLatin1StringView, 1> INNER_CAPITAL_NAMES = {QLatin1StringView("DejaVu")};

const std::array<QLatin1StringView, 8> POSTSCRIPT_SUFFIXES = {
    QLatin1StringView("PSMT"), QLatin1StringView("PSTM"), QLatin1StringView("MT"), QLatin1StringView("PS"),
    QLatin1StringView("Std"),  QLatin1StringView("Pro"),  QLatin1StringView("LT"), QLatin1StringView("Regular")};
const std::array<QLatin1StringView, 7> BOLD_WORDS = {QLatin1StringView("bold"),     QLatin1StringView("black"),
                                                     QLatin1StringView("heavy"),    QLatin1StringView("semibold"),
                                                     QLatin1StringView("demibold"), QLatin1StringView("extrabold"),
                                                     QLatin1StringView("ultrabold")};
const std::array<QLatin1StringView, 2> ITALIC_WORDS = {QLatin1StringView("italic"), QLatin1StringView("oblique")};
const std::array<QLatin1StringView, 13> SERIF_HINTS = {
    QLatin1StringView("times"),       QLatin1StringView("georgia"), QLatin1StringView("garamond"),
    QLatin1StringView("roman"),       QLatin1StringView("serif"),   QLatin1StringView("book"),
    QLatin1StringView("minion"),      QLatin1StringView("cambria"), QLatin1StringView("palatino"),
    QLatin1StringView("baskerville"), QLatin1StringView("caslon"),  QLatin1StringView("didot"),
    QLatin1StringView("merriweather")};

// The comparison is case-sensitive, so Lowered must be lower case already and so must each word in
// the lists.
template <std::size_t N>
bool contains_any(const QString& Lowered, const std::array<QLatin1StringView, N>& Words) {
    for (const QLatin1StringView Word : Words) {
        if (Lowered.contains(Word)) {
            return true;
        }
    }
    return false;
}

QString trim_white(const QString& Text) {
    qsizetype Start = 0;
    qsizetype End = Text.size();
    while (Start < End && Text.at(Start).isSpace()) {
        ++Start;
    }
    while (End > Start && Text.at(End - 1).isSpace()) {
        --End;
    }
    return Text.mid(Start, End - Start);
}

}  // namespace

// The style is read from the whole name, the family only from the part before the first hyphen or
// comma. "AAAAAI+TimesNewRomanPS-BoldMT" loses its prefix, gives bold, is cut to
// "TimesNewRomanPS", then to "TimesNewRoman", and is split into "Times New Roman".
FontFamilyAndStyle font_family_and_style(const QString& BaseFont) {
    QString Name = trim_white(BaseFont);
    qsizetype Slashes = 0;
    while (Slashes < Name.size() && Name.at(Slashes) == u'/') {
        ++Slashes;
    }
    Name = Name.mid(Slashes);
    if (Name.isEmpty()) {
        return {};
    }
    // The pattern is anchored at the start, so the slashes have to be gone by now.
    const QRegularExpressionMatch Prefix = SUBSET_PREFIX_PATTERN.match(Name);
    if (Prefix.hasMatch()) {
        Name = Name.mid(Prefix.capturedLength());
    }
    const QString Lowered = Name.toLower();
    const bool IsBold = contains_any(Lowered, BOLD_WORDS);
    const bool IsItalic = contains_any(Lowered, ITALIC_WORDS);

    QString Head = Name.section(u'-', 0, 0);
    Head = Head.section(u',', 0, 0);
    bool Changed = true;
    // Suffixes can be stacked in an order the list doesn't follow: "FooMTStd" loses "Std" in the
    // first pass and "MT" only in the second. The size test keeps a name that is nothing but a
    // suffix, and as each cut shortens Head the loop ends.
    while (Changed) {
        Changed = false;
        for (const QLatin1StringView Suffix : POSTSCRIPT_SUFFIXES) {
            if (Head.size() > Suffix.size() && Head.endsWith(Suffix)) {
                Head.chop(Suffix.size());
                Changed = true;
            }
        }
    }
    QString Family = Head;
    Family.replace(CAMEL_BOUNDARY_PATTERN, QStringLiteral(" "));
    // The split has made "DejaVuSans" into "Deja Vu Sans"; splitting the listed name the same way
    // finds "Deja Vu" and puts "DejaVu" back.
    for (const QLatin1StringView Whole : INNER_CAPITAL_NAMES) {
        Family.replace(QString(Whole).replace(CAMEL_BOUNDARY_PATTERN, QStringLiteral(" ")), QString(Whole));
    }
    Family.replace(u'_', u' ');
    Family = trim_white(Family);
    // A name such as "-Bold" leaves no family before the hyphen; the name itself is then returned,
    // so the family isn't empty.
    return {Family.isEmpty() ? Name : Family, IsBold, IsItalic};
}

FontFamilyAndStyle with_descriptor_style(FontFamilyAndStyle Face, const FontDescriptorStyle& Descriptor) {
    // PDF numbers flag bits from 1: Italic is bit 7 and ForceBold bit 19, hence the shifts by 6
    // and 18.
    constexpr int ITALIC_FLAG = 1 << 6;
    constexpr int FORCE_BOLD_FLAG = 1 << 18;
    // An angle this small is a writer's rounding, not a slant.
    constexpr double SLANT_DEGREES = 0.5;
    constexpr double BOLD_WEIGHT = 600.0;
    // Fonts leaning right have a negative angle, so its size is compared and not its sign.
    if ((Descriptor.Flags & ITALIC_FLAG) != 0 || std::abs(Descriptor.ItalicAngle) >= SLANT_DEGREES) {
        Face.IsItalic = true;
    }
    if ((Descriptor.Flags & FORCE_BOLD_FLAG) != 0 || Descriptor.FontWeight >= BOLD_WEIGHT) {
        Face.IsBold = true;
    }
    return Face;
}

QString font_stack(const QString& Family) {
    if (Family.isEmpty()) {
        return QString();
    }
    const QString Lowered = Family.toLower();
    const QString& Fallback = contains_any(Lowered, SERIF_HINTS) ? SERIF_FALLBACK : SANS_FALLBACK;
    // A substring test, so "Arial" and also the shortened "Times" get the plain list instead of
    // being named twice.
    if (Fallback.toLower().contains(Lowered)) {
        return Fallback;
    }
    return QStringLiteral("'") + Family + QStringLiteral("', ") + Fallback;
}

namespace pdf_layout_reader {

QString _color_from_operands(const QVariantList& Operands) {
    QList<double> Numbers;
    for (const QVariant& Operand : Operands) {
        const int Type = Operand.typeId();
        // The type is checked first because QVariant would also convert text or a boolean to a
        // number.
        if (Type != QMetaType::Double && Type != QMetaType::Float && Type != QMetaType::Int &&
            Type != QMetaType::LongLong) {
            return QString();
        }
        const double Number = Operand.toDouble();
        if (!std::isfinite(Number)) {
            return QString();
        }
        Numbers.append(Number);
    }
    double Red = 0.0;
    double Green = 0.0;
    double Blue = 0.0;
    if (Numbers.size() == 1) {
        Red = Green = Blue = Numbers[0];
    } else if (Numbers.size() == 3) {
        Red = Numbers[0];
        Green = Numbers[1];
        Blue = Numbers[2];
    } else if (Numbers.size() == 4) {
        const double Key = Numbers[3];
        // Black is added to each ink and the sum capped at 1. Operands 0, 0.5, 1, 0.25 give 0.75,
        // 0.25 and 0, which become "#bf4000".
        Red = 1.0 - std::min(1.0, Numbers[0] + Key);
        Green = 1.0 - std::min(1.0, Numbers[1] + Key);
        Blue = 1.0 - std::min(1.0, Numbers[2] + Key);
    } else {
        return QString();
    }
    // nearbyint in the default rounding mode takes a half to the even integer.
    const auto Channel = [](double Value) {
        // Clamping comes before the cast, so an operand of 1.2 gives 255 and a negative one 0.
        return static_cast<int>(std::clamp(std::nearbyint(Value * 255.0), 0.0, 255.0));
    };
    const int R = Channel(Red);
    const int G = Channel(Green);
    const int B = Channel(Blue);
    // Tested after rounding, so a grey of 0.001 counts as black too. Callers can't tell black from
    // unreadable operands, as both come back empty.
    if (R == 0 && G == 0 && B == 0) {
        return QString();
    }
    return QStringLiteral("#%1%2%3")
        .arg(R, 2, 16, QLatin1Char('0'))
        .arg(G, 2, 16, QLatin1Char('0'))
        .arg(B, 2, 16, QLatin1Char('0'));
}

}  // namespace pdf_layout_reader
