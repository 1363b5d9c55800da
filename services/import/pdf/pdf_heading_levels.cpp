#include "services/import/pdf/pdf_heading_levels.h"

#include <QSet>
#include <QStringView>
#include <algorithm>

#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/run_html.h"
#include "services/import/base/word_count.h"
#include "services/import/outline/imported_heading_levels.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

using namespace proposal_import;

bool starts_lower_case(const QString& Text) {
    if (Text.isEmpty()) {
        return false;
    }
    const QList<uint> Codes = QStringView(Text).left(2).toUcs4();
    return !Codes.isEmpty() && QChar::isLower(Codes.first());
}

// Whether Text opens with a small letter that marks an item of a list ("b. Applicant",
// "c) Budget"): a heading of its own, not the words of the heading before run on.
bool opens_with_letter_mark(const QString& Text) {
    static const QRegularExpression MARK(QStringLiteral("^\\p{Ll}[.)]\\s+\\p{Lu}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return MARK.match(Text).hasMatch();
}

// At least one cased letter and no lower-case one.
bool is_in_capitals(const QString& Text) {
    bool AnyCased = false;
    for (const uint Code : QStringView(Text).toUcs4()) {
        if (QChar::isLower(Code)) {
            return false;
        }
        AnyCased = AnyCased || QChar::isUpper(Code) || QChar::isTitleCase(Code);
    }
    return AnyCased;
}

bool is_digits_only(const QString& Text) {
    const QList<uint> Codes = QStringView(Text).toUcs4();
    return !Codes.isEmpty() &&
           std::all_of(Codes.cbegin(), Codes.cend(), [](uint Code) { return QChar::isDigit(Code); });
}

// Comparisons with a multiple of the body size use the unrounded values and are not strict.
bool is_heading_sized(double PointSize, double BodySize) {
    return BodySize != 0.0 && PointSize >= BodySize * PDF_HEADING_SIZE_RATIO;
}

bool has_visible_text(const PdfLine& Line) {
    return !trim_unicode(Line.Text()).isEmpty();
}

// A line that may head by its size: up to HEADING_MAX_WORDS words in heading-sized type.
bool is_heading_candidate(const PdfLine& Line, double BodySize) {
    const QString Text = trim_unicode(Line.Text());
    return !Text.isEmpty() && whitespace_word_count(Text) <= HEADING_MAX_WORDS &&
           is_heading_sized(Line.PointSize(), BodySize);
}

// The heading-sized lines by size (to one decimal): how many, on which pages.
struct SizeCensus {
    QMap<double, int> Counts;
    QMap<double, QSet<int>> PagesOf;
};

SizeCensus size_census(const QList<PdfPageLayout>& Pages, double BodySize, const QSet<double>& Leaving) {
    SizeCensus Census;
    for (qsizetype PageIndex = 0; PageIndex < Pages.size(); ++PageIndex) {
        for (const PdfLinePtr& Line : Pages[PageIndex].Lines) {
            const double Size = round_to_places(Line->PointSize(), 1);
            if (is_heading_candidate(*Line, BodySize) && !Leaving.contains(Size)) {
                ++Census.Counts[Size];
                Census.PagesOf[Size].insert(int(PageIndex));
            }
        }
    }
    return Census;
}

// The sections' size is the largest that heads more than one page: a title and its
// subtitle stand on one page, however many lines they wrap to, and sub-sections may well
// outnumber their sections. Without one, the most common size (the smallest among equals,
// as the map runs from the smallest size up). Census holds at least one size.
double primary_size(const SizeCensus& Census) {
    double Primary = Census.Counts.firstKey();
    for (auto Entry = Census.Counts.cbegin(); Entry != Census.Counts.cend(); ++Entry) {
        if (Entry.value() > Census.Counts.value(Primary)) {
            Primary = Entry.key();
        }
    }
    for (auto Entry = Census.PagesOf.cbegin(); Entry != Census.PagesOf.cend(); ++Entry) {
        if (Entry.value().size() > 1) {
            Primary = Entry.key();  // the map runs from the smallest size up: the last one counts
        }
    }
    return Primary;
}

}  // namespace

namespace proposal_import {

double _body_point_size(const QList<PdfPageLayout>& Pages) {
    QVector<double> Sizes;
    for (const PdfPageLayout& Page : Pages) {
        for (const PdfLinePtr& Line : Page.Lines) {
            if (has_visible_text(*Line)) {
                Sizes.append(Line->PointSize());
            }
        }
    }
    return median_of(Sizes);
}

QList<PdfLinePtr> _cover_lines(const QList<PdfPageLayout>& Pages, double BodySize) {
    if (BodySize == 0.0) {
        return {};
    }
    const SizeCensus Census = size_census(Pages, BodySize, {});
    if (Census.Counts.isEmpty()) {
        return {};
    }
    const double Primary = primary_size(Census);
    qsizetype First = 0;
    while (First < Pages.size() && std::none_of(Pages[First].Lines.cbegin(), Pages[First].Lines.cend(),
                                                [](const PdfLinePtr& Line) { return has_visible_text(*Line); })) {
        ++First;
    }
    if (First == Pages.size()) {
        return {};
    }
    const QList<PdfLinePtr>& Lines = Pages[First].Lines;
    std::optional<double> SectionsTop;
    for (const PdfLinePtr& Line : Lines) {
        if (is_heading_candidate(*Line, BodySize) && round_to_places(Line->PointSize(), 1) == Primary) {
            SectionsTop = std::max(SectionsTop.value_or(Line->Y), Line->Y);
        }
    }
    // Sizes met among the sections of the first page are the sections' own.
    QSet<double> AmongSections;
    QList<PdfLinePtr> Above;
    for (const PdfLinePtr& Line : Lines) {
        const double Size = round_to_places(Line->PointSize(), 1);
        if (!is_heading_candidate(*Line, BodySize) || Size == Primary) {
            continue;
        }
        if (SectionsTop && Line->Y <= *SectionsTop) {
            AmongSections.insert(Size);
        } else {
            Above.append(Line);
        }
    }
    QList<PdfLinePtr> Cover;
    for (const PdfLinePtr& Line : Above) {
        const double Size = round_to_places(Line->PointSize(), 1);
        if (!AmongSections.contains(Size) && Census.PagesOf.value(Size) == QSet<int>{int(First)}) {
            Cover.append(Line);
        }
    }
    // A cover opens the document: its first line is the page's topmost.
    PdfLinePtr Topmost;
    for (const PdfLinePtr& Line : Lines) {
        if (has_visible_text(*Line) && (!Topmost || Line->Y > Topmost->Y)) {
            Topmost = Line;
        }
    }
    return Cover.contains(Topmost) ? Cover : QList<PdfLinePtr>();
}

HeadingSizeLevels _heading_size_levels(const QList<PdfPageLayout>& Pages, double BodySize) {
    if (BodySize == 0.0) {
        return {};
    }
    QSet<double> CoverSizes;
    for (const PdfLinePtr& Line : _cover_lines(Pages, BodySize)) {
        CoverSizes.insert(round_to_places(Line->PointSize(), 1));
    }
    const SizeCensus Census = size_census(Pages, BodySize, CoverSizes);
    const QMap<double, int>& Counts = Census.Counts;
    if (Counts.isEmpty()) {
        return {};
    }
    const double Primary = primary_size(Census);
    HeadingSizeLevels Levels;
    int Level = 2;
    const QList<double> Sizes = Counts.keys();
    for (auto Size = Sizes.crbegin(); Size != Sizes.crend(); ++Size) {
        Levels.insert(*Size, *Size >= Primary ? 1 : std::min(Level++, 6));
    }
    return Levels;
}

std::optional<int> _pdf_heading_level(const PdfLine& Line, const QString& Text, double BodySize,
                                      const HeadingSizeLevels& HeadingLevels) {
    const QStringList Words = split_whitespace(Text);
    // A rule or an ornament set between parts ("-----", "* * *") names no part.
    if (Words.isEmpty() || Words.size() > HEADING_MAX_WORDS || !holds_letter_or_figure(Text)) {
        return std::nullopt;
    }
    if (Line.column_starts().size() > 1) {
        return std::nullopt;
    }
    if (PAGE_NUMBER_LINE_PATTERN->match(Text).hasMatch()) {
        return std::nullopt;
    }
    const double PointSize = Line.PointSize();
    const bool IsAllBold = Line.IsAllBold();
    // A number typed before text in body type is an item of a numbered list, not a section.
    std::optional<int> Numbered;
    if (IsAllBold || is_heading_sized(PointSize, BodySize)) {
        Numbered = _numbering_depth(Text);
    }
    if (!Numbered && HEADING_STOP_PATTERN->match(Text).hasMatch()) {
        return std::nullopt;
    }
    const auto Bigger = HeadingLevels.constFind(round_to_places(PointSize, 1));
    const bool IsSizedHeading = Bigger != HeadingLevels.constEnd() && is_heading_sized(PointSize, BodySize);
    // The writer's numbering first: "2.2 Approach" is a sub-section, though Approach is a
    // standard section's name. A number of one part counts only within its parent: in a
    // sub-section's size ("1. Founding" under "A. History") the size's level stands.
    if (Numbered) {
        return *Numbered == 1 && IsSizedHeading && Bigger.value() >= 2 ? Bigger.value() : *Numbered;
    }
    const bool ReadsAsText = starts_lower_case(Text) || Text.contains(u',') || Text.contains(u'@');
    // A sub-section's size keeps it one, even when it bears a section's name ("Context" under
    // "Budget"), as a Word heading style does.
    if (IsSizedHeading && Bigger.value() >= 2 && !ReadsAsText) {
        return Bigger.value();
    }
    if (const std::optional<int> Standard = _standard_heading_level(Text)) {
        return Standard;
    }
    if (IsSizedHeading) {
        return ReadsAsText ? std::nullopt : std::optional<int>(Bigger.value());
    }
    if (IsAllBold && is_in_capitals(Text)) {
        return 1;
    }
    if (IsAllBold && !is_digits_only(Text)) {
        return 2;
    }
    return std::nullopt;
}

std::optional<int> _heading_continuation_level(const QList<Block>& Blocks, const PdfParagraph& Paragraph,
                                               const PdfLine& Line, const QString& Text, const SavedFaces& Faces) {
    if (!Paragraph.isEmpty() || Blocks.isEmpty() || !starts_lower_case(Text)) {
        return std::nullopt;
    }
    const Block& Previous = Blocks.last();
    if (Previous.Kind != QStringLiteral("heading") || SENTENCE_END_PATTERN->match(Previous.PlainText).hasMatch()) {
        return std::nullopt;
    }
    if (_css_for(_dominant_appearance(_pdf_runs(Line, Faces))) != Previous.Style) {
        return std::nullopt;
    }
    return Previous.Level;
}

void _join_heading(Block& Heading, const Block& Rest) {
    Heading.Html += u' ' + Rest.Html;
    Heading.PlainText += u' ' + Rest.PlainText;
}

QList<Block> _merge_wrapped_headings(const QList<Block>& Blocks) {
    QList<Block> Merged;
    for (const Block& Each : Blocks) {
        if (!Merged.isEmpty()) {
            Block& Previous = Merged.last();
            const bool Continues =
                Previous.Kind == QStringLiteral("heading") && Each.Kind == QStringLiteral("heading") &&
                Previous.Level == Each.Level && Previous.Style == Each.Style && starts_lower_case(Each.PlainText) &&
                !opens_with_letter_mark(Each.PlainText) && !SENTENCE_END_PATTERN->match(Previous.PlainText).hasMatch();
            if (Continues) {
                _join_heading(Previous, Each);
                continue;
            }
        }
        Merged.append(Each);
    }
    return Merged;
}

}  // namespace proposal_import
