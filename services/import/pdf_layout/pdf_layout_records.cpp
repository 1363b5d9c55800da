#include "services/import/pdf_layout/pdf_layout_records.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "utils/code_points.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

// A raised or lowered part of a word is set at most this share of the word's size, and starts
// at most this share of it after the word's last glyph.
constexpr double WORD_PART_SIZE_SHARE = 0.8;
constexpr double WORD_PART_GAP_EM = 0.6;

bool is_visible(const QString& Text) {
    return !trim_unicode(Text).isEmpty();
}

}  // namespace

double PdfRun::EstimatedWidth() const {
    return static_cast<double>(code_point_count(Text)) * PointSize * AVERAGE_GLYPH_WIDTH_EM;
}

double PdfRun::drawn_right() const {
    qsizetype Last = Text.size() - 1;
    while (Last >= 0 && Text.at(Last).isSpace()) {
        --Last;
    }
    if (Last < 0) {
        return X;
    }
    if (CharX.size() == Text.size()) {
        const double Advance =
            Last > 0 ? std::max(0.0, (CharX.at(Last) - CharX.first()) / Last) : PointSize * AVERAGE_GLYPH_WIDTH_EM;
        return CharX.at(Last) + Advance;
    }
    return X + static_cast<double>(code_point_count(Text.left(Last + 1))) * PointSize * AVERAGE_GLYPH_WIDTH_EM;
}

QString PdfLine::Text() const {
    QString Joined;
    for (const PdfRunPtr& Run : Runs) {
        Joined += Run->Text;
    }
    return Joined;
}

double PdfLine::X() const {
    if (Runs.isEmpty()) {
        return 0.0;
    }
    double Left = Runs.first()->X;
    for (const PdfRunPtr& Run : Runs) {
        Left = std::min(Left, Run->X);
    }
    return Left;
}

double PdfLine::PointSize() const {
    QList<QPair<double, qsizetype>> Widths;
    for (const PdfRunPtr& Run : Runs) {
        const double Key = round_to_places(Run->PointSize, 1);
        const qsizetype Count = code_point_count(Run->Text);
        auto Found = std::find_if(Widths.begin(), Widths.end(), [&](const auto& Entry) { return Entry.first == Key; });
        if (Found == Widths.end()) {
            Widths.append({Key, Count});
        } else {
            Found->second += Count;
        }
    }
    double Best = 0.0;
    qsizetype BestCount = -1;
    for (const auto& [Key, Count] : Widths) {
        if (Count > BestCount) {
            Best = Key;
            BestCount = Count;
        }
    }
    return Best;
}

QString PdfLine::FontFamily() const {
    return Runs.isEmpty() ? QString() : Runs.first()->FontFamily;
}

bool PdfLine::IsAllBold() const {
    bool AnyVisible = false;
    for (const PdfRunPtr& Run : Runs) {
        if (!is_visible(Run->Text)) {
            continue;
        }
        AnyVisible = true;
        if (!Run->IsBold) {
            return false;
        }
    }
    return AnyVisible;
}

QList<PdfColumnStart> PdfLine::column_starts() const {
    QList<PdfColumnStart> Starts;
    PdfRunPtr Previous;
    for (const PdfRunPtr& Run : Runs) {
        if (!is_visible(Run->Text)) {
            continue;
        }
        if (!Previous) {
            Starts.append({Run->X, Run});
        } else {
            const double Gap = Run->X - (Previous->X + Previous->EstimatedWidth());
            if (!is_word_part(*Previous, *Run) && Gap > COLUMN_GAP_EM * std::max(Run->PointSize, 1.0)) {
                Starts.append({Run->X, Run});
            }
        }
        Previous = Run;
    }
    return Starts;
}

namespace {

// A run that starts more than this share of its size right of where the run before it ends
// is a word of its own (the gap the reading takes for a space between two glyphs).
constexpr double WORD_APART_SHARE = 0.15;
// A run that starts more than this share of its size left of where the last glyph of the run
// before it starts is drawn back over that run.
constexpr double BACKSTEP_APART_SHARE = 0.5;
// ... and a run of one character this far left of it.
constexpr double LONE_BACKSTEP_APART_SHARE = 2.0;

bool has_right_to_left(const QString& Text) {
    return std::any_of(Text.cbegin(), Text.cend(),
                       [](QChar Unit) { return Unit.direction() == QChar::DirR || Unit.direction() == QChar::DirAL; });
}

}  // namespace

bool is_word_part(const PdfRun& Previous, const PdfRun& Run) {
    return Run.PointSize <= WORD_PART_SIZE_SHARE * Previous.PointSize && std::abs(Run.Y - Previous.Y) > 0.1 &&
           Run.X - Previous.drawn_right() <= WORD_PART_GAP_EM * Previous.PointSize;
}

bool stands_apart(const PdfRun& Previous, const PdfRun& Run) {
    if (Previous.Text.isEmpty() || Run.Text.isEmpty() || Previous.Text.back().isSpace() || Run.Text.front().isSpace() ||
        Previous.CharX.size() != Previous.Text.size() || has_right_to_left(Previous.Text) ||
        has_right_to_left(Run.Text)) {
        return false;
    }
    // The run the gap follows ends where its last glyph's advance ends as drawn, where the run
    // still holds that glyph, else as estimated from its own glyphs (a raised part's end is
    // its type's): a run of one glyph has no advance of its own to measure, and the capital
    // before small capitals, "T" and "HRESHOLD", is one word.
    const double LastStart = Previous.CharX.last();
    // The gap is measured in the larger of the two types: after a lowered or raised part, the
    // space that parts two words is the text's own.
    const double Em = std::max({Previous.PointSize, Run.PointSize, 1.0});
    const double End =
        Previous.DrawnEndX && *Previous.DrawnEndX >= LastStart && *Previous.DrawnEndX <= LastStart + 2 * Em
            ? *Previous.DrawnEndX
            : Previous.drawn_right();
    // A run of words drawn back over the run before it, from before that run's last glyph,
    // goes on no word of it (an accent set over its letter, or a kern, steps back less); a
    // lone mark or letter put back a little is a writer's own placing ("foyer.", a letter
    // drawn twice), one put far back a word of its own (a form's line number after its label).
    const double Back = LastStart - Run.X;
    const bool IsDrawnBack = (Back > BACKSTEP_APART_SHARE * Em && trim_unicode(Run.Text).size() >= 2) ||
                             Back > LONE_BACKSTEP_APART_SHARE * Em;
    // The raised and the lower figures of a fraction built of the two in small type (the 1
    // and the 2 of "59½") are one, set a little apart as they are.
    const bool IsFraction = is_figures_only(Previous.Text) && is_figures_only(Run.Text) &&
                            std::abs(Previous.PointSize - Run.PointSize) < 0.01 &&
                            Previous.Y - Run.Y >= Run.PointSize / 3.0 && Previous.Y - Run.Y <= Run.PointSize;
    return Run.X - End > (IsFraction ? WORD_PART_GAP_EM : WORD_APART_SHARE) * Em || IsDrawnBack;
}

namespace {

// A space after the line's last run, in its look.
void append_space(PdfLine& Line) {
    auto Space = std::make_shared<PdfRun>(*Line.Runs.last());
    Space->X = Line.Runs.last()->drawn_right();
    Space->Text = QStringLiteral(" ");
    Space->CharX = {Space->X};
    Space->DrawnEndX.reset();
    Line.Runs.append(Space);
}

}  // namespace

std::pair<PdfRunPtr, PdfRunPtr> split_run(const PdfRun& Run, qsizetype Cut) {
    auto Left = std::make_shared<PdfRun>(Run);
    Left->Text = Run.Text.left(Cut);
    Left->CharX = Run.CharX.mid(0, Cut);
    Left->DrawnEndX.reset();
    auto Right = std::make_shared<PdfRun>(Run);
    Right->Text = Run.Text.mid(Cut);
    Right->CharX = Run.CharX.mid(Cut);
    Right->X = Right->CharX.first();
    return {Left, Right};
}

bool is_note_number(const QString& Text) {
    static const QRegularExpression NUMBER(QStringLiteral(R"(^(?:\d{1,3}|[ivxlc]{1,6})$)"));
    return NUMBER.match(Text).hasMatch();
}

void PdfLine::append_apart(const PdfRunPtr& Run) {
    if (Runs.isEmpty()) {
        Runs.append(Run);
        return;
    }
    append_apart_from(*Runs.last(), Run);
}

void PdfLine::append_apart_from(const PdfRun& From, const PdfRunPtr& Run) {
    if (!Runs.isEmpty() && !Runs.last()->Text.endsWith(u' ') && stands_apart(From, *Run)) {
        append_space(*this);
    }
    Runs.append(Run);
}

void PdfLine::append_word(const PdfRunPtr& Run) {
    if (!Runs.isEmpty() && !Runs.last()->Text.endsWith(u' ') && !Run->Text.startsWith(u' ')) {
        append_space(*this);
    }
    Runs.append(Run);
}

double PdfLine::drawn_right() const {
    double Right = X();
    for (const PdfRunPtr& Run : Runs) {
        if (is_visible(Run->Text)) {
            Right = std::max(Right, Run->drawn_right());
        }
    }
    return Right;
}

bool PdfLine::operator==(const PdfLine& Other) const {
    return PageIndex == Other.PageIndex && Y == Other.Y &&
           std::equal(Runs.begin(), Runs.end(), Other.Runs.begin(), Other.Runs.end(),
                      [](const PdfRunPtr& A, const PdfRunPtr& B) { return *A == *B; });
}
