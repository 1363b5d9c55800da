#include "services/import/pdf_layout/page_events.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QHash>
#include <QRegularExpression>

#include "services/import/pdf_layout/font_names.h"
#include "services/import/pdf_layout/picture_data.h"
#include "services/import/pdf_layout/ruled_cells.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

using namespace pdf_layout_reader;

const QStringList FILL_COLOR_OPERATORS = {"g", "rg", "k", "sc", "scn"};
const QStringList STROKE_COLOR_OPERATORS = {"G", "RG", "K", "SC", "SCN"};
const QStringList FILL_OPERATORS = {"f", "F", "f*", "b", "b*", "B", "B*"};

std::optional<double> number_of(const QVariant& Operand) {
    bool Ok = false;
    const double Value = Operand.toDouble(&Ok);
    if (!Ok || !std::isfinite(Value)) {
        return std::nullopt;
    }
    return Value;
}

// The thickest filled box that is still a border line of a table.
constexpr double MAX_FILLED_BORDER = 2.5;

void paint_fill(PdfPageWalk& Walk) {
    if (const std::optional<PdfRect> Rect = _rect_from_path(Walk.Path)) {
        Walk.PendingRects.append(*Rect);
    }
    Walk.Path.clear();
    for (const PdfRect& Candidate : Walk.PendingRects) {
        // A writer that fills each border of a ruled table as a thin box (Qt's does) draws
        // the same lines as one that strokes them.
        const double Thick = std::min(std::abs(Candidate.Width()), std::abs(Candidate.Height()));
        if (Thick <= MAX_FILLED_BORDER) {
            const double MidX = (Candidate.X0 + Candidate.X1) / 2.0;
            const double MidY = (Candidate.Y0 + Candidate.Y1) / 2.0;
            const QLineF Along = std::abs(Candidate.Width()) >= std::abs(Candidate.Height())
                                     ? QLineF(Candidate.X0, MidY, Candidate.X1, MidY)
                                     : QLineF(MidX, Candidate.Y0, MidX, Candidate.Y1);
            Walk.RuledLines.append(_ruled_pieces({Along}));
        }
        if (_is_cell_sized(Candidate, Walk.Layout)) {
            Walk.Layout.Rects.append(Candidate);
            Walk.Layout.Rects.last().Color = Walk.State.Color;
        } else if (_is_rule_shaped(Candidate, Walk.Layout)) {
            PdfRule Rule;
            Rule.PageIndex = Walk.Layout.Index;
            Rule.X0 = Candidate.X0;
            Rule.X1 = Candidate.X1;
            Rule.Y = (Candidate.Y0 + Candidate.Y1) / 2.0;
            Rule.Thickness = std::max(0.6, Candidate.Height());
            Rule.Color = Walk.State.Color.isEmpty() ? QStringLiteral("#000000") : Walk.State.Color;
            Walk.Layout.Rules.append(Rule);
        }
    }
    Walk.PendingRects.clear();
}

// Text × Ctm, both as the PDF's six numbers.
PdfMatrix concat(const PdfMatrix& First, const PdfMatrix& Then) {
    return {First[0] * Then[0] + First[1] * Then[2],           First[0] * Then[1] + First[1] * Then[3],
            First[2] * Then[0] + First[3] * Then[2],           First[2] * Then[1] + First[3] * Then[3],
            First[4] * Then[0] + First[5] * Then[2] + Then[4], First[4] * Then[1] + First[5] * Then[3] + Then[5]};
}

bool is_right_to_left(char32_t Code) {
    const QChar::Direction Direction = QChar::direction(Code);
    return Direction == QChar::DirR || Direction == QChar::DirAL;
}

// Left-to-right text inside right-to-left text keeps its own order: letters of such a
// script and digits.
bool keeps_its_order(char32_t Code) {
    const QChar::Direction Direction = QChar::direction(Code);
    return Direction == QChar::DirL || Direction == QChar::DirEN || Direction == QChar::DirAN;
}

char32_t mirrored(char32_t Code) {
    return QChar::hasMirrored(Code) ? QChar::mirroredChar(Code) : Code;
}

// A note's mark set raised in small type is a line of its own: it stands at most this share
// of the line's size above its baseline, in type at most this share of the line's size.
constexpr double RAISED_MARK_RISE_SHARE = 0.6;
constexpr double RAISED_MARK_SIZE_SHARE = 0.8;
// A raised or lowered part of a word (the 2 of CO2, the 3 of m3) starts at most this share of
// the line's size after the line's last glyph, and not further back than its size.
constexpr double WORD_PART_GAP_SHARE = 0.6;

bool is_raised_mark(const PdfLine& Mark, const PdfLine& Line) {
    const double Rise = Mark.Y - Line.Y;
    return Mark.PointSize() > 0.0 && Mark.PointSize() <= RAISED_MARK_SIZE_SHARE * Line.PointSize() && Rise > 0.0 &&
           Rise <= RAISED_MARK_RISE_SHARE * Line.PointSize() && Mark.X() >= Line.X();
}

// A lowered part set in small type: a subscript.
bool is_lowered_part(const PdfLine& Part, const PdfLine& Line) {
    const double Drop = Line.Y - Part.Y;
    return Part.PointSize() > 0.0 && Part.PointSize() <= RAISED_MARK_SIZE_SHARE * Line.PointSize() && Drop > 0.0 &&
           Drop <= RAISED_MARK_RISE_SHARE * Line.PointSize() && Part.X() >= Line.X();
}

// A logo's letter set off the baseline in the line's own type (the lowered E of TeX): a glyph
// or two, at most this share of the line's size below or above it, and at most a quarter of
// the size from the letters before and after it on the baseline. (TeX kerns them closer than
// that; the quarter leaves room for the estimate of where a glyph ends, and a space between
// words is wider.)
constexpr double SHIFTED_LETTER_SHARE = 0.3;
constexpr qsizetype SHIFTED_LETTER_MOST_GLYPHS = 2;
constexpr double SHIFTED_LETTER_GAP_SHARE = 0.25;

bool is_shifted_letter(const PdfLine& Part, const PdfLine& Line) {
    const double Shift = std::abs(Line.Y - Part.Y);
    const QString Text = trim_unicode(Part.Text());
    return Part.PointSize() > 0.0 && std::abs(Part.PointSize() - Line.PointSize()) <= 0.05 * Line.PointSize() &&
           Shift > 1.0 && Shift <= SHIFTED_LETTER_SHARE * Line.PointSize() && !Text.isEmpty() &&
           Text.size() <= SHIFTED_LETTER_MOST_GLYPHS && Part.X() >= Line.X();
}

// Whether After starts where Before's text ends, closer than a space: letters of one word.
// Whether Run is the lower figures of a fraction whose upper ones are Raised: figures in
// small type close after Raised (not under it, as a formula stacks a lowered part under a
// raised one), set a third of their size or more below it, near Line's baseline.
constexpr double FRACTION_OVERLAP_EM = 0.2;

bool is_fraction_below(const PdfRun& Run, const PdfLine& Raised, const PdfLine& Line) {
    const double Gap = Run.X - Raised.drawn_right();
    return is_figures_only(Run.Text) && Run.PointSize > 0.0 &&
           Run.PointSize <= RAISED_MARK_SIZE_SHARE * Line.PointSize() && Raised.Y - Run.Y >= Run.PointSize / 3.0 &&
           std::abs(Run.Y - Line.Y) <= RAISED_MARK_RISE_SHARE * Line.PointSize() &&
           Gap >= -FRACTION_OVERLAP_EM * Run.PointSize && Gap <= WORD_PART_GAP_SHARE * Line.PointSize();
}

// Puts Raised, a raised figure standing in Line between a run it touches the end of and the
// fraction's lower figures close after it, into Line there; false, and Line as it was,
// otherwise.
bool puts_back_fraction(const PdfLine& Raised, PdfLine& Line) {
    if (Raised.Runs.size() != 1 || !is_figures_only(Raised.Text()) || !is_raised_mark(Raised, Line)) {
        return false;
    }
    for (qsizetype At = 0; At + 1 < Line.Runs.size(); ++At) {
        const double Gap = Raised.X() - Line.Runs.at(At)->drawn_right();
        if (Gap >= -Line.PointSize() && Gap <= WORD_PART_GAP_SHARE * Line.PointSize() &&
            is_fraction_below(*Line.Runs.at(At + 1), Raised, Line)) {
            Line.Runs.insert(At + 1, Raised.Runs.first());
            return true;
        }
    }
    return false;
}

bool follows_closely(const PdfLine& After, const PdfLine& Before) {
    const double Gap = After.X() - Before.drawn_right();
    return Gap <= SHIFTED_LETTER_GAP_SHARE * Before.PointSize() && Gap >= -Before.PointSize();
}

// Whether Text opens a word: with a letter, a figure or an opening bracket or quote, not with
// the punctuation that ends the word before it.
bool opens_word(const QString& Text) {
    const QString Trimmed = trim_unicode(Text);
    if (Trimmed.isEmpty()) {
        return false;
    }
    const QChar First = Trimmed.front();
    return First.isLetterOrNumber() || First.category() == QChar::Punctuation_Open ||
           First.category() == QChar::Punctuation_InitialQuote;
}

// Whether Part starts where Line's text ends: a part of its last word.
bool touches_end(const PdfLine& Part, const PdfLine& Line) {
    const double Gap = Part.X() - Line.drawn_right();
    return Gap <= WORD_PART_GAP_SHARE * Line.PointSize() && Gap >= -Line.PointSize();
}

// The numbers the page's lines open with (a note's "12 Survey of ...", or its number raised
// on a line of its own), each with the baselines and sizes of those lines.
using NoteOpenings = QHash<QString, QList<std::pair<double, double>>>;

NoteOpenings note_openings(const QList<PdfLinePtr>& Lines) {
    static const QRegularExpression OPENING(QStringLiteral(R"(^(\d{1,3})(?:\D|$))"));
    NoteOpenings Openings;
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const PdfLinePtr& Line = Lines.at(Index);
        // A number raised where the line before it ends is a part of that line's last word
        // (the 3 of m3), no note's opening.
        if (Index > 0 && is_raised_mark(*Line, *Lines.at(Index - 1)) && touches_end(*Line, *Lines.at(Index - 1))) {
            continue;
        }
        if (const QRegularExpressionMatch Match = OPENING.match(trim_unicode(Line->Text())); Match.hasMatch()) {
            Openings[Match.captured(1)].append({Line->Y, Line->PointSize()});
        }
    }
    return Openings;
}

// Whether a note the page prints below Line opens with Mark's number: then a raised number
// is that note's mark, else a part of the word it stands in (a power, an ordinal).
bool has_note_below(const PdfLine& Mark, const PdfLine& Line, const NoteOpenings& Openings) {
    const auto Found = Openings.constFind(trim_unicode(Mark.Text()));
    if (Found == Openings.cend()) {
        return false;
    }
    return std::any_of(Found->cbegin(), Found->cend(), [&](const std::pair<double, double>& Note) {
        return Note.first < Line.Y - 1.0 && Note.second <= Line.PointSize();
    });
}

// The lines of a page with each line that a raised or lowered part cut apart whole again. A
// note's mark (a raised number whose note the page prints below it, or one set apart from the
// word before it) stays a line of its own, before the line it stood in, and the text after it
// joins the line's first part; any other raised or lowered part that starts where the line's
// text ends (CO2, PM2.5, m3, 5th, the E of TeX) is a part of its word, and joins the line with
// the text after it.
QList<PdfLinePtr> rejoin_around_marks(const QList<PdfLinePtr>& Lines) {
    const NoteOpenings Openings = note_openings(Lines);
    QList<PdfLinePtr> Joined;
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const PdfLinePtr& Line = Lines.at(Index);
        // A fraction's raised figure the reading completed before the line it stands in (the
        // line went on past it on its baseline, through the fraction's lower figures) goes back
        // in its place, between the word it touches and those figures.
        if (!Joined.isEmpty() && puts_back_fraction(*Joined.last(), *Line)) {
            Joined.removeLast();
        }
        Joined.append(Line);
        qsizetype Next = Index + 1;
        // Whether the last line joined was a part set off the baseline: the line's rest may
        // follow on its baseline.
        bool AfterPart = false;
        while (Next < Lines.size()) {
            const PdfLinePtr& Piece = Lines.at(Next);
            const bool IsRaised = is_raised_mark(*Piece, *Line);
            const bool IsTouching = touches_end(*Piece, *Line);
            // A raised figure with smaller figures set lower close after it is a fraction built of
            // the two (the half of "59½" set as a raised 1 and a 2 near the baseline), never a
            // note's mark.
            const bool IsFraction = IsRaised && IsTouching && Next + 1 < Lines.size() &&
                                    !Lines.at(Next + 1)->Runs.isEmpty() && is_figures_only(Piece->Text()) &&
                                    is_fraction_below(*Lines.at(Next + 1)->Runs.first(), *Piece, *Line);
            const bool IsNoteMark = IsRaised && !IsFraction && has_note_below(*Piece, *Line, Openings);
            if (IsRaised && (IsNoteMark || !IsTouching)) {
                // Line, mark, rest; a rest that a second mark cuts again is joined too.
                if (Next + 1 >= Lines.size() || std::abs(Lines.at(Next + 1)->Y - Line->Y) > 1.0 ||
                    Lines.at(Next + 1)->X() < Piece->X()) {
                    break;
                }
                const QList<PdfRunPtr>& Rest = Lines.at(Next + 1)->Runs;
                // The mark stands apart from the words before it, and the rest opens a word.
                const bool OpensRest = !Piece->Runs.isEmpty() && !Line->Runs.isEmpty() && !Rest.isEmpty() &&
                                       stands_apart(*Line->Runs.last(), *Piece->Runs.first()) &&
                                       opens_word(Rest.first()->Text);
                if (!IsNoteMark && OpensRest && touches_end(*Lines.at(Next + 1), *Piece)) {
                    // A mark set apart from the words before it and close against the words
                    // after it opens them, as each affiliation of a paper's authors opens with
                    // its mark ("Valley Trust    †University of Kano"); a number so set is a
                    // note's, a word of its own as a note's number at a line's start is.
                    Line->append_word(Piece->Runs.first());
                    Line->Runs.append(Piece->Runs.mid(1));
                    if (is_note_number(trim_unicode(Piece->Text()))) {
                        Line->append_word(Rest.first());
                        Line->Runs.append(Rest.mid(1));
                    } else {
                        Line->Runs.append(Rest);
                    }
                    Next += 2;
                    AfterPart = false;
                    continue;
                }
                Joined.insert(Joined.size() - 1, Piece);
                // The rest stands apart from the line's first part where the page sets a space
                // after the mark, or before it when the rest opens a word (a comma after the
                // mark still closes the word before it).
                for (qsizetype At = 0; At < Rest.size(); ++At) {
                    if (At == 0 && !Piece->Runs.isEmpty()) {
                        if (OpensRest) {
                            Line->append_word(Rest.first());
                        } else {
                            Line->append_apart_from(*Piece->Runs.last(), Rest.first());
                        }
                    } else {
                        Line->Runs.append(Rest.at(At));
                    }
                }
                Next += 2;
                AfterPart = false;
                continue;
            }
            // A logo's letter off the baseline (TeX's E) has its word's letters close on both
            // sides, the rest back on the line's baseline.
            const bool IsLogoLetter = is_shifted_letter(*Piece, *Line) && follows_closely(*Piece, *Line) &&
                                      Next + 1 < Lines.size() && std::abs(Lines.at(Next + 1)->Y - Line->Y) <= 1.0 &&
                                      follows_closely(*Lines.at(Next + 1), *Piece);
            if (((IsRaised || is_lowered_part(*Piece, *Line)) && IsTouching) || IsLogoLetter) {
                Line->Runs.append(Piece->Runs);
                ++Next;
                AfterPart = true;
                continue;
            }
            if (AfterPart && std::abs(Piece->Y - Line->Y) <= 1.0 && Piece->X() >= Lines.at(Next - 1)->X()) {
                // The words after the part stand apart from it where the page sets a space.
                for (const PdfRunPtr& Run : Piece->Runs) {
                    Line->append_apart(Run);
                }
                ++Next;
                AfterPart = false;
                continue;
            }
            break;
        }
        Index = Next - 1;
    }
    return Joined;
}

// The lines of a page with a note's number raised on a line of its own right before the
// note's words (as LibreOffice prints a note: "¹Figures from the survey", an endnote's "ⁱSee
// the report") put at the front of that line, apart from its words where the page sets a
// space: "1 Figures from the survey", the note's shape wherever it is set. (The number's end
// is its type's estimate, which may reach past where its words start.)
QList<PdfLinePtr> join_raised_note_numbers(const QList<PdfLinePtr>& Lines) {
    QList<PdfLinePtr> Joined;
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const PdfLinePtr& Number = Lines.at(Index);
        if (Index + 1 < Lines.size() && is_note_number(trim_unicode(Number->Text()))) {
            const PdfLinePtr& Words = Lines.at(Index + 1);
            const double Rise = Number->Y - Words->Y;
            const double Gap = Words->X() - Number->drawn_right();
            if (Number->PointSize() > 0.0 && Number->PointSize() <= RAISED_MARK_SIZE_SHARE * Words->PointSize() &&
                Rise > 0.0 && Rise <= RAISED_MARK_RISE_SHARE * Words->PointSize() && Gap >= -Number->PointSize() &&
                Gap <= WORD_PART_GAP_SHARE * Words->PointSize() && !Words->Runs.isEmpty()) {
                auto Note = std::make_shared<PdfLine>(*Number);
                Note->Y = Words->Y;
                // The number is the note's, never a part of the note's first word.
                Note->append_word(Words->Runs.first());
                Note->Runs.append(Words->Runs.mid(1));
                Joined.append(Note);
                ++Index;
                continue;
            }
        }
        Joined.append(Number);
    }
    return Joined;
}

}  // namespace

namespace pdf_layout_reader {

void operand_visitor(PdfPageWalk& Walk, const QString& Operator, const QVariantList& Operands, const PdfMatrix& Cm) {
    PdfGraphicsState& State = Walk.State;
    if (FILL_COLOR_OPERATORS.contains(Operator)) {
        State.Color = _color_from_operands(Operands);
    } else if (Operator == u"q") {
        State.Stack.append({State.Stroke, State.LineWidth, State.Color});
    } else if (Operator == u"Q") {
        if (!State.Stack.isEmpty()) {
            const PdfGraphicsState::Saved Saved = State.Stack.takeLast();
            State.Stroke = Saved.Stroke;
            State.LineWidth = Saved.LineWidth;
            State.Color = Saved.Color;
        }
    } else if (STROKE_COLOR_OPERATORS.contains(Operator)) {
        State.Stroke = _color_from_operands(Operands);
    } else if (Operator == u"w") {
        if (!Operands.isEmpty()) {
            if (const std::optional<double> Width = number_of(Operands[0])) {
                // Across a line: the matrix's height, or its scale where it turns the page.
                const double Scale =
                    Cm[1] == 0.0 && Cm[2] == 0.0 ? std::abs(Cm[3]) : std::sqrt(std::abs(Cm[0] * Cm[3] - Cm[1] * Cm[2]));
                State.LineWidth = std::abs(*Width) * (Scale == 0.0 ? 1.0 : Scale);
            }
        }
    } else if (Operator == u"Do") {
        if (!Operands.isEmpty()) {
            QString Name = Operands[0].toString();
            while (Name.startsWith(u'/')) {
                Name.remove(0, 1);
            }
            Walk.Events.append(PdfImageEvent{Name.section(u'/', -1), Cm});
        }
    } else if (Operator == u"m") {
        if (Operands.size() >= 2) {
            Walk.Path.clear();
            Walk.Path.append(_point(Operands, Cm));
        }
    } else if (Operator == u"l") {
        if (Operands.size() >= 2 && !Walk.Path.isEmpty()) {
            const QPointF From = Walk.Path.last();
            Walk.Path.append(_point(Operands, Cm));
            Walk.PendingSegments.append(QLineF(From, Walk.Path.last()));
        }
    } else if (Operator == u"re") {
        if (Operands.size() >= 4) {
            const std::optional<double> X = number_of(Operands[0]);
            const std::optional<double> Y = number_of(Operands[1]);
            const std::optional<double> Width = number_of(Operands[2]);
            const std::optional<double> Height = number_of(Operands[3]);
            if (X && Y && Width && Height) {
                Walk.PendingRects.append(_rect_from_box(*X, *Y, *Width, *Height, Cm));
            }
        }
    } else if (FILL_OPERATORS.contains(Operator)) {
        paint_fill(Walk);
        Walk.PendingSegments.clear();
    } else if (Operator == u"S" || Operator == u"s" || Operator == u"n") {
        if (Operator != u"n") {
            if (const std::optional<PdfRule> Rule = _stroked_rule(Walk.Path, State, Walk.Layout)) {
                Walk.Layout.Rules.append(*Rule);
            }
            // A ruled table draws each cell as an outlined box: its edges give the table's
            // borders just as a filled cell's do.
            for (const PdfRect& Candidate : Walk.PendingRects) {
                if (_is_cell_sized(Candidate, Walk.Layout)) {
                    Walk.Layout.Rects.append(Candidate);
                }
            }
            // So does one drawn as lines along its borders.
            Walk.RuledLines.append(_ruled_pieces(Walk.PendingSegments));
        }
        Walk.Path.clear();
        Walk.PendingRects.clear();
        Walk.PendingSegments.clear();
    }
}

void _to_reading_order(PdfRun& Run) {
    const QList<uint> Codes = QStringView(Run.Text).toUcs4();
    if (Run.CharX.size() != Run.Text.size() || Codes.isEmpty()) {
        return;
    }
    qsizetype RightToLeft = 0;
    qsizetype LeftToRight = 0;
    // Where the first and the last right-to-left letter were drawn.
    std::optional<double> FirstX;
    double LastX = 0.0;
    qsizetype Unit = 0;
    for (const uint Code : Codes) {
        if (is_right_to_left(Code)) {
            ++RightToLeft;
            FirstX = FirstX.value_or(Run.CharX.at(Unit));
            LastX = Run.CharX.at(Unit);
        } else if (QChar::direction(Code) == QChar::DirL) {
            ++LeftToRight;
        }
        Unit += QChar::requiresSurrogates(Code) ? 2 : 1;
    }
    // Text drawn from its right end leftwards is in reading order already.
    if (RightToLeft <= LeftToRight || !FirstX || LastX <= *FirstX) {
        return;
    }
    // The characters of one glyph (a ligature) share its position and keep their order.
    QList<QList<char32_t>> Glyphs;
    Unit = 0;
    double PreviousX = 0.0;
    for (const uint Code : Codes) {
        if (Glyphs.isEmpty() || Run.CharX.at(Unit) != PreviousX) {
            Glyphs.append(QList<char32_t>());
        }
        Glyphs.last().append(Code);
        PreviousX = Run.CharX.at(Unit);
        Unit += QChar::requiresSurrogates(Code) ? 2 : 1;
    }
    // Stretches of left-to-right text, each kept whole, and the rest, read glyph by glyph
    // backwards.
    QList<QList<QList<char32_t>>> Stretches;
    bool InKept = false;
    for (const QList<char32_t>& Glyph : Glyphs) {
        const bool Kept = keeps_its_order(Glyph.first());
        if (Stretches.isEmpty() || Kept != InKept) {
            Stretches.append(QList<QList<char32_t>>());
            InKept = Kept;
        }
        Stretches.last().append(Glyph);
    }
    QString Read;
    for (auto Stretch = Stretches.crbegin(); Stretch != Stretches.crend(); ++Stretch) {
        QList<QList<char32_t>> InOrder = *Stretch;
        const bool Kept = keeps_its_order(InOrder.first().first());
        if (!Kept) {
            std::reverse(InOrder.begin(), InOrder.end());
        }
        for (const QList<char32_t>& Glyph : InOrder) {
            for (const char32_t Code : Glyph) {
                const char32_t Shown = Kept ? Code : mirrored(Code);
                Read += QString::fromUcs4(&Shown, 1);
            }
        }
    }
    Run.Text = Read;
    Run.CharX.clear();
}

void text_visitor(PdfPageWalk& Walk, const QString& Text, const PdfMatrix& Cm, const PdfMatrix& Tm,
                  const QString& BaseFont, double FontSize, const QList<double>& CharX,
                  std::optional<double> DrawnEndX) {
    QString Piece;
    QList<double> Starts;
    const bool HasStarts = CharX.size() == Text.size();
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        if (Text.at(Index) == u'\n') {
            continue;
        }
        Piece += Text.at(Index);
        if (HasStarts) {
            Starts.append(CharX.at(Index));
        }
    }
    if (Piece.size() != Text.size()) {
        Walk.Events.append(PdfBreakEvent{});
    }
    if (Piece.isEmpty()) {
        return;
    }
    const PdfMatrix Full = concat(Tm, Cm);
    const double Size = std::abs(FontSize == 0.0 ? 1.0 : FontSize) * std::hypot(Full[2], Full[3]);
    if (!std::isfinite(Size) || !std::isfinite(Full[4]) || !std::isfinite(Full[5])) {
        return;
    }
    const FontFamilyAndStyle Face =
        with_descriptor_style(font_family_and_style(BaseFont), Walk.FontStyles.value(BaseFont));
    auto Run = std::make_shared<PdfRun>();
    Run->Text = Piece;
    Run->X = Full[4];
    Run->Y = Full[5];
    Run->PointSize = round_to_places(Size, 2);
    Run->FontFamily = Face.Family;
    Run->FontKey = BaseFont;
    Run->IsBold = Face.IsBold;
    Run->IsItalic = Face.IsItalic;
    Run->Color = Walk.State.Color;
    Run->CharX = Starts;
    if (HasStarts) {
        Run->DrawnEndX = DrawnEndX;
    }
    Walk.Events.append(PdfTextEvent{Run});
}

qint64 _collect_events(const QList<PdfPageEvent>& Events, PdfPageLayout& Layout, int PageIndex,
                       const PdfPageImageData& ImageData, QList<QString>& Warnings, qint64 ImageBytesUsed,
                       qint64 TotalImageBudget) {
    PdfLinePtr CurrentLine;
    bool PendingBreak = false;
    QMap<QString, QString> Seen;
    const auto CloseLine = [&]() {
        if (CurrentLine) {
            for (const PdfRunPtr& Run : CurrentLine->Runs) {
                _to_reading_order(*Run);
            }
        }
        if (CurrentLine && !trim_unicode(CurrentLine->Text()).isEmpty()) {
            Layout.Lines.append(CurrentLine);
        }
        CurrentLine.reset();
    };
    for (const PdfPageEvent& Event : Events) {
        if (std::holds_alternative<PdfBreakEvent>(Event)) {
            PendingBreak = true;
        } else if (const auto* Text = std::get_if<PdfTextEvent>(&Event)) {
            const PdfRunPtr& Run = Text->Run;
            if (CurrentLine) {
                const bool SameBaseline = std::abs(Run->Y - CurrentLine->Y) <= 1.0;
                const bool MovesRight = CurrentLine->Runs.isEmpty() || Run->X >= CurrentLine->Runs.last()->X;
                // A writer that draws the glyphs of a fallback font (an emoji before a
                // heading's words) after the line's other text puts them back at its start.
                const bool OpensLine = !CurrentLine->Runs.isEmpty() && Run->X < CurrentLine->Runs.first()->X &&
                                       Run->FontKey != CurrentLine->Runs.last()->FontKey &&
                                       !trim_unicode(Run->Text).isEmpty();
                if (SameBaseline && !MovesRight && OpensLine) {
                    CurrentLine->Runs.prepend(Run);
                    PendingBreak = false;
                    continue;
                }
                if (!SameBaseline || !MovesRight) {
                    CloseLine();
                }
            }
            PendingBreak = false;
            if (!CurrentLine) {
                CurrentLine = std::make_shared<PdfLine>();
                CurrentLine->PageIndex = PageIndex;
                CurrentLine->Y = Run->Y;
            }
            if (trim_unicode(Run->Text).isEmpty() && !CurrentLine->Runs.isEmpty()) {
                PdfRun& Last = *CurrentLine->Runs.last();
                if (Last.CharX.size() == Last.Text.size() && Run->CharX.size() == Run->Text.size()) {
                    Last.CharX.append(Run->CharX);
                } else {
                    Last.CharX.clear();
                }
                Last.Text += Run->Text;
            } else {
                CurrentLine->append_apart(Run);
            }
        } else if (const auto* Image = std::get_if<PdfImageEvent>(&Event)) {
            if (PendingBreak) {
                CloseLine();
                PendingBreak = false;
            }
            const PdfMatrix& Matrix = Image->Matrix;
            // A picture turned a quarter (a scan on a page the file turns) keeps its own width
            // and height, its pixels as stored.
            const bool IsTurned = Matrix[0] == 0.0 && Matrix[3] == 0.0;
            const double Width = std::abs(IsTurned ? Matrix[1] : Matrix[0]);
            const double Height = std::abs(IsTurned ? Matrix[2] : Matrix[3]);
            if (Width < MIN_IMAGE_POINTS || Height < MIN_IMAGE_POINTS) {
                continue;
            }
            const auto Payload = ImageData.constFind(Image->Resource);
            if (Payload == ImageData.constEnd() || Payload->first.isEmpty()) {
                continue;
            }
            if (ImageBytesUsed >= TotalImageBudget) {
                _warn(Warnings, PICTURE_BUDGET_WARNING);
                continue;
            }
            QString Uri = Seen.value(Image->Resource);
            if (Uri.isEmpty()) {
                const PictureUri Converted = image_data_uri(Payload->first, Payload->second, Warnings);
                if (Converted.Uri.isEmpty()) {
                    continue;
                }
                Uri = Converted.Uri;
                Seen.insert(Image->Resource, Uri);
                ImageBytesUsed += Converted.Cost;
            }
            PdfImage Placed;
            Placed.PageIndex = PageIndex;
            Placed.Name = Image->Resource;
            Placed.X = Matrix[4] + std::min(0.0, IsTurned ? Matrix[2] : Matrix[0]);
            Placed.Y = Matrix[5] + std::min(0.0, IsTurned ? Matrix[1] : Matrix[3]);
            Placed.Width = Width;
            Placed.Height = Height;
            Placed.DataUri = Uri;
            Layout.Images.append(Placed);
        }
    }
    CloseLine();
    Layout.Lines = join_raised_note_numbers(rejoin_around_marks(Layout.Lines));
    Layout.Images = _drop_backing_images(Layout.Images);
    return ImageBytesUsed;
}

}  // namespace pdf_layout_reader
