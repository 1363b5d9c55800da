#include "services/import/pdf/pdf_reflow.h"

#include <cmath>

#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "utils/code_points.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

// A line is clearly indented when it starts further than this right of the page's margin.
constexpr double INDENT_PT = 24.0;
constexpr double GROUP_CENTRE_SHARE = 0.1;
constexpr double LINE_CENTRE_SHARE = 0.06;
constexpr double MIN_LINE_HEIGHT = 0.8;
constexpr double MAX_LINE_HEIGHT = 3.0;

// The line's left edge and its right edge estimated from the widths of all its runs.
std::pair<double, double> line_edges(const PdfLine& Line) {
    const double Left = Line.X();
    double Right = Left;
    for (const PdfRunPtr& Source : Line.Runs) {
        Right += Source->EstimatedWidth();
    }
    return {Left, Right};
}

bool has_visible_text(const PdfLine& Line) {
    return !trim_unicode(Line.Text()).isEmpty();
}

// The text the runs Next open with, its first visible run's (trimmed), or "".
QString first_text(const QList<proposal_import::Run>& Next) {
    for (const proposal_import::Run& Each : Next) {
        if (QString Text = trim_unicode(Each.Text); !Text.isEmpty()) {
            return Text;
        }
    }
    return {};
}

// Whether Next (the next line's first text) opens with a capital after the hyphen that ends
// Ending, as a compound's part does ("Knight-" and "Commander", "pre-" and "COVID") and a word
// broken at a line's end seldom does; in a line of capitals ("PROPO-", "SAL") only a capital
// before small letters.
bool opens_with_capital(const QString& Ending, const QString& Next) {
    const bool IsLowerBefore = Ending.size() > 1 && Ending.at(Ending.size() - 2).isLower();
    return Next.size() > 1 && Next.at(0).isUpper() && (Next.at(1).isLower() || IsLowerBefore);
}

// A word as the document's hyphenated words keep it: case folded, without the punctuation at
// its ends.
QString hyphen_word_key(QStringView Word) {
    qsizetype From = 0;
    qsizetype To = Word.size();
    while (From < To && !Word.at(From).isLetterOrNumber()) {
        ++From;
    }
    while (To > From && !Word.at(To - 1).isLetterOrNumber()) {
        --To;
    }
    return lower_case(Word.sliced(From, To - From).toString());
}

// Whether the word the last run ends with and the first word of Next (the next line's first
// text) make one the document writes with its hyphen elsewhere ("community-" and "based" where
// it writes "community-based").
bool makes_hyphenated_word(const QString& Ending, const QString& Next, const QSet<QString>* HyphenatedWords) {
    if (HyphenatedWords == nullptr || HyphenatedWords->isEmpty() || Next.isEmpty()) {
        return false;
    }
    const qsizetype Start = Ending.lastIndexOf(u' ') + 1;
    const qsizetype End = Next.indexOf(u' ');
    return HyphenatedWords->contains(hyphen_word_key(Ending.mid(Start) + (End < 0 ? Next : Next.left(End))));
}

// Joins the next line's runs (Next) on to the last run taken so far: a word broken by a hyphen
// at the line end closes up, while the hyphen of a compound whose next part opens with a
// capital ("Knight-Commander", "non-English", "pre-COVID") or that the document writes with
// its hyphen inside a line (HyphenatedWords), or a number's (a file number, a range), stays
// and joins what follows; anything else gets one separating space.
void join_line_end(proposal_import::Run& Previous, const QList<proposal_import::Run>& Next,
                   const QSet<QString>* HyphenatedWords) {
    const QString Trimmed = trim_end_unicode(Previous.Text);
    if (proposal_import::HYPHEN_BREAK_PATTERN->match(Trimmed).hasMatch()) {
        const QString NextText = first_text(Next);
        const bool IsCompound =
            opens_with_capital(Trimmed, NextText) || makes_hyphenated_word(Trimmed, NextText, HyphenatedWords);
        Previous.Text = IsCompound ? Trimmed : Trimmed.chopped(1);
    } else if (Trimmed.size() > 1 && Trimmed.back() == u'-' && Trimmed.at(Trimmed.size() - 2).isDigit()) {
        Previous.Text = Trimmed;
    } else if (!Previous.Text.endsWith(u' ')) {
        Previous.Text += u' ';
    }
}

}  // namespace

namespace proposal_import {

namespace {

// A page of centred lines only, of more than one width (a cover's title over its subtitle):
// its widest line stands at the page's left edge of text and is centred all the same. Lines
// of one width at both margins are full lines of body text.
bool is_cover_of_centred_lines(const PdfPageLayout& Page) {
    std::optional<double> Narrowest;
    std::optional<double> Widest;
    for (const PdfLinePtr& Line : Page.Lines) {
        if (!has_visible_text(*Line)) {
            continue;
        }
        const std::optional<double> Offset = _line_centre_offset(*Line, Page);
        if (!Offset || *Offset >= LINE_CENTRE_SHARE * Page.Width) {
            return false;
        }
        const auto [Left, Right] = line_edges(*Line);
        Narrowest = std::min(Narrowest.value_or(Right - Left), Right - Left);
        Widest = std::max(Widest.value_or(Right - Left), Right - Left);
    }
    return Widest && *Widest - *Narrowest > 2.0 * INDENT_PT;
}

}  // namespace

PdfParagraph _flush_paragraph(QList<Block>& Blocks, const PdfParagraph& Paragraph, const PdfPageLayout* Page,
                              const SavedFaces& Faces) {
    if (Paragraph.isEmpty()) {
        return {};
    }
    if (Page != nullptr && Paragraph.size() > 1 && _is_centred_group(Paragraph, *Page)) {
        // A centred group keeps its line breaks: one centred paragraph per line.
        for (const PdfLinePtr& Line : Paragraph) {
            const QList<Run> LineRuns = _pdf_runs(*Line, Faces);
            if (LineRuns.isEmpty()) {
                continue;
            }
            Block Single = _text_block(QStringLiteral("paragraph"), LineRuns, 0, QStringLiteral("center"));
            Single.IsFormField = Line->is_shown_by_annotation();
            if (!Single.PlainText.isEmpty()) {
                Blocks.append(Single);
            }
        }
        return {};
    }
    QList<Run> Runs;
    for (qsizetype Index = 0; Index < Paragraph.size(); ++Index) {
        const QList<Run> LineRuns = _pdf_runs(*Paragraph.at(Index), Faces);
        if (LineRuns.isEmpty()) {
            continue;
        }
        if (Index > 0 && !Runs.isEmpty()) {
            join_line_end(Runs.last(), LineRuns, Page != nullptr ? Page->HyphenatedWords.get() : nullptr);
        }
        Runs.append(LineRuns);
    }
    const QString Align = Page != nullptr ? _pdf_alignment(*Paragraph.first(), *Page) : QString();
    Block Joined = _text_block(QStringLiteral("paragraph"), Runs, 0, Align);
    Joined.LineHeight = _pdf_line_height(Paragraph);
    // A filled field's answer, or text typed onto the page, stood in a field of the source.
    Joined.IsFormField = Paragraph.first()->is_shown_by_annotation();
    if (!Joined.PlainText.isEmpty()) {
        Blocks.append(Joined);
    }
    return {};
}

QSet<QString> _document_hyphenated_words(const QList<PdfPageLayout>& Pages) {
    QSet<QString> Words;
    for (const PdfPageLayout& Page : Pages) {
        for (const PdfLinePtr& Line : Page.Lines) {
            const QString Text = Line->Text();
            if (!Text.contains(u'-')) {
                continue;
            }
            for (const QString& Piece : split_whitespace(Text)) {
                const QString Word = hyphen_word_key(Piece);
                for (qsizetype Hyphen = Word.indexOf(u'-', 1); Hyphen > 0 && Hyphen + 1 < Word.size();
                     Hyphen = Word.indexOf(u'-', Hyphen + 1)) {
                    if (Word.at(Hyphen - 1).isLetter() && Word.at(Hyphen + 1).isLetter()) {
                        Words.insert(Word);
                        break;
                    }
                }
            }
        }
    }
    return Words;
}

bool _is_centred_group(const PdfParagraph& Paragraph, const PdfPageLayout& Page) {
    for (const PdfLinePtr& Line : Paragraph) {
        const std::optional<double> Offset = _line_centre_offset(*Line, Page);
        if (!Offset || *Offset > GROUP_CENTRE_SHARE * Page.Width) {
            return false;
        }
    }
    const double Margin = _page_left_margin(Page);
    for (const PdfLinePtr& Line : Paragraph) {
        if (Line->X() - Margin > INDENT_PT) {
            return true;
        }
    }
    return false;
}

std::optional<double> _line_centre_offset(const PdfLine& Line, const PdfPageLayout& Page) {
    const auto [Left, Right] = line_edges(Line);
    if (Page.Width == 0.0 || !(Right > Left)) {
        return std::nullopt;
    }
    return std::fabs((Left + Right) / 2.0 - Page.Width / 2.0);
}

QString _pdf_alignment(const PdfLine& Line, const PdfPageLayout& Page) {
    if (Page.Width == 0.0) {
        return {};
    }
    const auto [Left, Right] = line_edges(Line);
    if (!(Right > Left)) {
        return {};
    }
    const double Centre = (Left + Right) / 2.0;
    const double Indent = Left - _page_left_margin(Page);
    if (std::fabs(Centre - Page.Width / 2.0) >= LINE_CENTRE_SHARE * Page.Width) {
        return {};
    }
    if (Indent > INDENT_PT || is_cover_of_centred_lines(Page)) {
        return QStringLiteral("center");
    }
    return {};
}

double _pdf_line_height(const PdfParagraph& Paragraph) {
    if (Paragraph.size() < 2) {
        return 0.0;
    }
    QVector<double> Gaps;
    for (qsizetype Index = 1; Index < Paragraph.size(); ++Index) {
        const double Gap = std::fabs(Paragraph.at(Index - 1)->Y - Paragraph.at(Index)->Y);
        if (Gap != 0.0) {
            Gaps.append(Gap);
        }
    }
    QVector<double> Sizes;
    for (const PdfLinePtr& Line : Paragraph) {
        const double Size = Line->PointSize();
        if (Size != 0.0) {
            Sizes.append(Size);
        }
    }
    const double Size = median_of(Sizes);
    if (Gaps.isEmpty() || Size == 0.0) {
        return 0.0;
    }
    const double Ratio = median_of(Gaps) / Size;
    return Ratio >= MIN_LINE_HEIGHT && Ratio <= MAX_LINE_HEIGHT ? round_to_places(Ratio, 2) : 0.0;
}

double _page_left_margin(const PdfPageLayout& Page) {
    std::optional<double> Least;
    for (const PdfLinePtr& Line : Page.Lines) {
        if (has_visible_text(*Line) && (!Least || Line->X() < *Least)) {
            Least = Line->X();
        }
    }
    return Least.value_or(0.0);
}

double _median_line_length(const QList<PdfLinePtr>& Lines) {
    QVector<double> Lengths;
    for (const PdfLinePtr& Line : Lines) {
        const QString Text = trim_unicode(Line->Text());
        if (!Text.isEmpty()) {
            Lengths.append(static_cast<double>(code_point_count(Text)));
        }
    }
    return median_of(Lengths);
}

}  // namespace proposal_import
