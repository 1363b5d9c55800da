#include "screens/grant_call_intake/call_file_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "services/import/doc/document_text_extractor.h"
#include "services/import/intake/reading_process.h"
#include "services/import/pdf/pdf_form_fields.h"
#include "services/import/pdf/pdf_unreadable_text.h"
#include "utils/list_marks.h"
#include "utils/text_utils.h"

namespace {

bool is_right_to_left(char32_t Code) {
    const QChar::Direction Direction = QChar::direction(Code);
    return Direction == QChar::DirR || Direction == QChar::DirAL;
}

// How many of Text's letters run right to left, and how many left to right.
std::pair<qsizetype, qsizetype> letter_directions(QStringView Text) {
    qsizetype RightToLeft = 0;
    qsizetype LeftToRight = 0;
    for (const char32_t Code : Text.toUcs4()) {
        if (is_right_to_left(Code)) {
            ++RightToLeft;
        } else if (QChar::direction(Code) == QChar::DirL) {
            ++LeftToRight;
        }
    }
    return {RightToLeft, LeftToRight};
}

// Whether more of Text's letters run right to left than left to right.
bool runs_right_to_left(QStringView Text) {
    const auto [RightToLeft, LeftToRight] = letter_directions(Text);
    return RightToLeft > LeftToRight;
}

bool holds_right_to_left(QStringView Text) {
    const QList<uint> Codes = Text.toUcs4();
    return std::any_of(Codes.cbegin(), Codes.cend(), [](uint Code) { return is_right_to_left(Code); });
}

// Whether Text holds a vowel sign that takes room of its own beside its letter (Devanagari
// and the other Indic scripts): a shaper draws such signs before or over the letter, which the
// plain reading takes for a gap or a new line inside the word.
bool holds_spacing_signs(QStringView Text) {
    const QList<uint> Codes = Text.toUcs4();
    return std::any_of(Codes.cbegin(), Codes.cend(),
                       [](uint Code) { return QChar::category(Code) == QChar::Mark_SpacingCombining; });
}

enum class RunDirection { LeftToRight, RightToLeft, Neutral };

// A run's direction by its letters; figures, marks and blanks alone take the direction of
// the text around them.
RunDirection direction_of(QStringView Text) {
    const auto [RightToLeft, LeftToRight] = letter_directions(Text);
    if (RightToLeft == 0 && LeftToRight == 0) {
        return RunDirection::Neutral;
    }
    return RightToLeft > LeftToRight ? RunDirection::RightToLeft : RunDirection::LeftToRight;
}

// Figures with no letters of either direction (a date's "15" or "2027").
bool holds_figures(const PdfRunPtr& Run) {
    static const QRegularExpression FIGURE(QStringLiteral("\\d"));
    return direction_of(Run->Text) == RunDirection::Neutral && FIGURE.match(Run->Text).hasMatch();
}

// Marks and blanks alone.
bool is_neutral(const PdfRunPtr& Run) {
    return direction_of(Run->Text) == RunDirection::Neutral && !holds_figures(Run);
}

// A list's bullet alone in its run ("• ").
bool is_bullet_run(const PdfRunPtr& Run) {
    const QString Mark = trim_unicode(Run->Text);
    return Mark.size() == 1 && (QStringView(LIST_BULLET_MARKS).contains(Mark.front()));
}

// A mark that closes what comes before it: a full stop, a comma, a colon, a question mark.
bool closes_the_text_before(const QString& Text) {
    static const QString CLOSING = QStringLiteral(".,:;!?\u060c\u061b\u061f\u06d4\u0964\u0965");
    return !Text.isEmpty() && CLOSING.contains(Text.front());
}

// Whether a line whose letters run right to left was set in a paragraph that runs left to
// right (a Word file's list without its right-to-left mark): its bullet stands at its left
// end or its closing mark at its right end, where a right-to-left paragraph puts neither.
bool is_set_left_to_right(const QList<PdfRunPtr>& ByX) {
    if (ByX.size() < 2) {
        return false;
    }
    const bool OpensWithBullet = is_bullet_run(ByX.front());
    const bool EndsWithClosingMark = is_neutral(ByX.back()) && closes_the_text_before(trim_unicode(ByX.back()->Text));
    return OpensWithBullet || EndsWithClosingMark;
}

// The runs of a right-to-left line set in a left-to-right paragraph in reading order: from
// the left, each stretch of right-to-left runs, with the figures among and beside them (a
// date's) and the marks between them, from its right end.
QList<PdfRunPtr> in_left_to_right_paragraph_order(QList<PdfRunPtr> ByX) {
    const auto IsRightToLeft = [&](qsizetype Index) {
        return direction_of(ByX.at(Index)->Text) == RunDirection::RightToLeft;
    };
    const auto IsLeftToRight = [&](qsizetype Index) {
        return direction_of(ByX.at(Index)->Text) == RunDirection::LeftToRight;
    };
    for (qsizetype First = 0; First < ByX.size(); ++First) {
        // Figures after left-to-right words are theirs.
        const bool OpensStretch =
            IsRightToLeft(First) || (holds_figures(ByX.at(First)) && (First == 0 || !IsLeftToRight(First - 1)));
        if (!OpensStretch) {
            continue;
        }
        qsizetype Last = First;
        bool HasRightToLeft = IsRightToLeft(First);
        for (qsizetype Next = First + 1; Next < ByX.size() && !IsLeftToRight(Next); ++Next) {
            if (IsRightToLeft(Next) || (HasRightToLeft && holds_figures(ByX.at(Next)))) {
                Last = Next;
                HasRightToLeft = HasRightToLeft || IsRightToLeft(Next);
            }
        }
        if (HasRightToLeft) {
            std::reverse(ByX.begin() + First, ByX.begin() + Last + 1);
        }
        First = Last;
    }
    return ByX;
}

// The runs of lines on one baseline joined in reading order; a blank between two runs that
// bring none of their own, none before a closing mark. A right-to-left line is read from its
// right end, its bullet and its figures in their places, or, set in a left-to-right
// paragraph, from its bullet at the left.
QString line_text(QList<PdfRunPtr> Runs) {
    QString Letters;
    for (const PdfRunPtr& Run : Runs) {
        Letters += Run->Text;
    }
    std::stable_sort(Runs.begin(), Runs.end(),
                     [](const PdfRunPtr& Left, const PdfRunPtr& Right) { return Left->X < Right->X; });
    if (runs_right_to_left(Letters)) {
        if (is_set_left_to_right(Runs)) {
            Runs = in_left_to_right_paragraph_order(Runs);
        } else {
            std::reverse(Runs.begin(), Runs.end());
        }
    }
    QString Text;
    for (const PdfRunPtr& Run : Runs) {
        if (closes_the_text_before(Run->Text)) {
            // The blanks a page draws before a colon (a shaped word's gap) are none of the
            // text's.
            while (!Text.isEmpty() && Text.back().isSpace()) {
                Text.chop(1);
            }
        } else if (!Text.isEmpty() && !Run->Text.isEmpty() && !Text.back().isSpace() && !Run->Text.front().isSpace()) {
            Text += u' ';
        }
        Text += Run->Text;
    }
    return trim_unicode(Text);
}

}  // namespace

namespace call_file_text_detail {

QString _layout_text(const PdfLayoutResult& Layout) {
    QStringList Pages;
    for (const PdfPageLayout& Page : Layout.Pages) {
        QStringList Lines;
        std::optional<double> PreviousY;
        for (qsizetype Index = 0; Index < Page.Lines.size();) {
            // The lines the reader completed on one baseline (a figure or a bullet of a
            // right-to-left line drawn apart from its words) are one line of the call.
            const PdfLine& First = *Page.Lines.at(Index);
            const double Size = std::max(First.PointSize(), 1.0);
            QList<PdfRunPtr> Runs = First.Runs;
            qsizetype Next = Index + 1;
            for (; Next < Page.Lines.size() && std::abs(Page.Lines.at(Next)->Y - First.Y) < 0.3 * Size; ++Next) {
                Runs += Page.Lines.at(Next)->Runs;
            }
            Index = Next;
            QString Text = line_text(Runs);
            if (Text.isEmpty()) {
                continue;
            }
            if (QStringView(SYMBOL_FONT_BULLET_MARKS).contains(Text.front())) {
                Text[0] = QChar(0x2022);
            }
            if (PreviousY && std::abs(First.Y - *PreviousY) > 1.6 * Size) {
                Lines << QString();
            }
            Lines << Text;
            PreviousY = First.Y;
        }
        Pages << Lines.join(u'\n');
    }
    return Pages.join(u'\n');
}

}  // namespace call_file_text_detail

CallFileText read_call_file(const QString& FilePath) {
    DocumentText Document = extract_text_and_layout(FilePath);
    CallFileText Read{std::move(Document.Text), QString()};
    const bool IsUnmapped = Read.Text.contains(QChar::ReplacementCharacter);
    const bool IsShaped = holds_spacing_signs(Read.Text);
    if (FilePath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && list_pdf_form_fields(FilePath).IsDynamicXfa) {
        Read.Warning = CALL_DYNAMIC_FORM_WARNING;
        return Read;
    }
    // A Word file, and a PDF whose layout reading failed (past its bounds, damaged): the
    // plain reading has already checked the file and its bounds, and its text stays.
    if (!Document.Layout || (!holds_right_to_left(Read.Text) && !IsUnmapped && !IsShaped)) {
        return Read;
    }
    // The plain text gives right-to-left lines as drawn, from the left, letters whose glyphs
    // map to none, and words whose vowel signs are drawn before their letters split apart:
    // the layout reading knows where each letter stands and reads them in order, keeps such a
    // word whole, and reads the words a writer marked such glyphs with (a Devanagari
    // conjunct's ActualText).
    const QString InOrder = call_file_text_detail::_layout_text(*Document.Layout).left(MAX_CALL_DOCUMENT_CHARS + 1);
    const bool IsRead = !trim_unicode(InOrder).isEmpty();
    if ((IsUnmapped || IsShaped) && IsRead && !InOrder.contains(QChar::ReplacementCharacter)) {
        Read.Text = InOrder;
    } else if (IsUnmapped) {
        Read.Warning = proposal_import::_unreadable_text_warning(Document.Layout->Pages);
    }
    if (holds_right_to_left(Read.Text) && IsRead) {
        Read.Text = InOrder;
    }
    return Read;
}

QString call_file_text(const QString& FilePath) {
    return read_call_file(FilePath).Text;
}

namespace {

const QString CALL_FILE_READING = QStringLiteral("call_file");

}  // namespace

CallFileText read_call_file_apart(const QString& FilePath, const std::function<bool()>& ShouldStop) {
    if (!is_reading_apart()) {
        return read_call_file(FilePath);
    }
    const JsonValue Reading = read_outside_file(CALL_FILE_READING, FilePath, JsonValue::object(), ShouldStop).Reading;
    return {Reading.value(QStringLiteral("text")).to_string(), Reading.value(QStringLiteral("warning")).to_string()};
}

void register_call_file_reading() {
    register_outside_reading(CALL_FILE_READING, [](const JsonValue& Request) {
        const CallFileText Read = read_call_file(Request.value(QStringLiteral("file")).to_string());
        JsonValue Reading = JsonValue::object();
        Reading.insert(QStringLiteral("text"), Read.Text);
        Reading.insert(QStringLiteral("warning"), Read.Warning);
        return Reading;
    });
}
