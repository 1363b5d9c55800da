#include "services/import/pdf/pdf_line_classification.h"

#include <algorithm>
#include <cmath>

#include "services/document/contents_headings.h"
#include "services/import/base/import_result.h"
#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "services/import/outline/imported_heading_levels.h"
#include "services/import/pdf/pdf_heading_levels.h"
#include "services/import/pdf/proposal_import_pdf_blocks.h"
#include "utils/code_points.h"
#include "utils/heading_key.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// Two consecutive lines of one paragraph differ in size by this much at most.
constexpr double PARAGRAPH_SIZE_TOLERANCE = 0.6;

// A blank left on a form's line for an answer: underscores, a dot leader or ellipses.
const QRegularExpression& form_blank() {
    static const QRegularExpression Pattern = text_pattern(u"_{3,}|\\.{5,}|\u2026{2,}");
    return Pattern;
}

// The level of a heading made of a form field's label.
constexpr int FIELD_LABEL_LEVEL = 2;

// A line of a paragraph stands at most this many times its size below the line before.
constexpr double PARAGRAPH_LINE_PITCH = 1.8;

// Whether Line carries on the paragraph in progress: the same face, weight and size as its
// last line, one line's pitch below it, in one column. Such a line is text of that
// paragraph, whatever it says: "(problem statement)" wrapped onto a line of its own is no
// section.
bool continues_paragraph(const proposal_import::PdfParagraph& Paragraph, const PdfLine& Line) {
    if (Paragraph.isEmpty()) {
        return false;
    }
    const PdfLine& Last = *Paragraph.last();
    const double Size = std::max(Last.PointSize(), Line.PointSize());
    const double Drop = std::abs(Line.Y - Last.Y);
    return Last.PageIndex == Line.PageIndex && Last.IsAllBold() == Line.IsAllBold() &&
           Last.FontFamily() == Line.FontFamily() &&
           std::abs(Last.PointSize() - Line.PointSize()) <= PARAGRAPH_SIZE_TOLERANCE && Drop > 0.0 &&
           Drop <= PARAGRAPH_LINE_PITCH * Size && Line.column_starts().size() <= 1;
}

// A line this share of its size further below the paragraph's last line than that line
// stands below the one before it comes after the paragraph's spacing.
constexpr double PARAGRAPH_SPACING_EM = 0.3;

// Whether Line begins a new paragraph after the spacing that ends the one in progress: the
// paragraph's own pitch is measured on its last two lines, so a paragraph whose last line
// runs to the margin still ends where the writer's spacing says.
bool after_paragraph_spacing(const proposal_import::PdfParagraph& Paragraph, const PdfLine& Line) {
    if (Paragraph.size() < 2) {
        return false;
    }
    const PdfLine& Last = *Paragraph.last();
    const PdfLine& Before = *Paragraph.at(Paragraph.size() - 2);
    if (Before.PageIndex != Line.PageIndex || Last.PageIndex != Line.PageIndex) {
        return false;
    }
    const double Pitch = Before.Y - Last.Y;
    const double Drop = Last.Y - Line.Y;
    return Pitch > 0.0 && Drop > Pitch + PARAGRAPH_SPACING_EM * std::max(Last.PointSize(), Line.PointSize());
}

// A note's mark in the text: a number of up to three digits in type this much smaller than
// the body, or smaller.
constexpr double NOTE_MARK_SIZE_SHARE = 0.8;

bool is_note_mark(const PdfLine& Line, const QString& Text, double BodySize) {
    static const QRegularExpression DIGITS(QStringLiteral("^\\d{1,3}$"));
    return BodySize > 0.0 && Line.PointSize() <= NOTE_MARK_SIZE_SHARE * BodySize && DIGITS.match(Text).hasMatch();
}

// Whether Line opens with a note's number, in small type ("¹ District water survey") or set
// close against the note's first word ("1District water survey"): a note of its own at the
// foot of the page.
bool opens_a_note(const PdfLine& Line, const QString& Text) {
    static const QRegularExpression GLUED(QStringLiteral("^\\d{1,3}\\p{Lu}\\p{Ll}"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (GLUED.match(Text).hasMatch()) {
        return true;
    }
    for (const PdfRunPtr& Run : Line.Runs) {
        const QString First = trim_unicode(Run->Text);
        if (First.isEmpty()) {
            continue;
        }
        // (An endnote's number may be a small roman figure: "ⁱ See the report".)
        return is_note_number(First) && Run->PointSize <= NOTE_MARK_SIZE_SHARE * Line.PointSize();
    }
    return false;
}

// Whether Text opens with a list's mark that is no number: a Roman numeral or a letter, then
// a full stop or bracket and a capital ("II. Keep the water points working", "A. Repair").
bool opens_with_outline_mark(const QString& Text) {
    static const QRegularExpression MARK(QStringLiteral("^(?:[IVXL]{1,5}|[A-Za-z])[.)]\\s+\\p{Lu}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return MARK.match(Text).hasMatch();
}

// Whether the blocks end in a Contents page: a Contents heading, then nothing but its
// entries (short paragraphs) so far.
bool in_contents_list(const QList<proposal_import::Block>& Blocks) {
    for (auto Item = Blocks.crbegin(); Item != Blocks.crend(); ++Item) {
        if (Item->Kind == QStringLiteral("heading")) {
            return CONTENTS_HEADINGS.contains(normalize_heading_text(Item->PlainText));
        }
        if (Item->Kind != QStringLiteral("paragraph") ||
            whitespace_word_count(Item->PlainText) > proposal_import::HEADING_MAX_WORDS) {
            return false;
        }
    }
    return false;
}

}  // namespace

namespace proposal_import {

// A heading line sets its next line at most this many of its sizes below it.
constexpr double HEADING_PITCH_SIZES = 1.5;
// A paragraph's first line starts at most this many times its size right of its other lines.
constexpr double INDENT_MOST_SIZES = 4.0;
// A space between two words, in ems of their type.
constexpr double SPACE_EM = 0.25;
// How far below a heading, in its sizes, the lines of the column it opens are looked at.
constexpr double COLUMN_REACH_SIZES = 8.0;

// How wide Line's first word is drawn: from its glyphs' places where they are known, else by
// the estimate of its characters.
double first_word_width(const PdfLine& Line) {
    if (Line.Runs.isEmpty()) {
        return 0.0;
    }
    const PdfRun& First = *Line.Runs.first();
    const QString Text = First.Text;
    qsizetype End = 0;
    while (End < Text.size() && Text.at(End).isSpace()) {
        ++End;
    }
    while (End < Text.size() && !Text.at(End).isSpace()) {
        ++End;
    }
    if (End < Text.size() && First.CharX.size() == Text.size()) {
        return First.CharX.at(End) - First.CharX.first();
    }
    return First.EstimatedWidth() * static_cast<double>(End) / static_cast<double>(std::max<qsizetype>(1, Text.size()));
}

// Whether Line, a heading by its look at Level, carries on the heading just placed: a title in
// title case the page wraps over two lines ("Strengthening the Organisational Capacity of the"
// over "Rural District Offices"). The heading's last line stands right above it at a heading's
// line pitch, starting where Line starts, in its size and weight, and reaches so far right that
// Line's first word would not have fitted after it in the column (the furthest right of the
// body's lines under it that start where it starts);
// the heading ends no sentence and Line opens with no number of its own. Two short headings one
// under the other stay two.
bool carries_heading_on(const QList<Block>& Blocks, const PdfLine& Line, const QString& Text, int Level,
                        const PdfPageLayout& Page) {
    static const QRegularExpression NUMBERED(QStringLiteral(R"(^(?:\d+(?:\.\d+)*\.?|[IVXLC]+\.)\s)"));
    if (Blocks.isEmpty() || Blocks.last().Kind != u"heading" || Blocks.last().Level != Level ||
        SENTENCE_END_PATTERN->match(Blocks.last().PlainText).hasMatch() || NUMBERED.match(Text).hasMatch() ||
        opens_with_outline_mark(Text)) {
        return false;
    }
    const QString Previous = trim_unicode(Blocks.last().PlainText);
    // The column the heading opens: the body's lines that start where it starts in the lines'
    // reach below it.
    double ColumnRight = 0.0;
    for (const PdfLinePtr& Each : Page.Lines) {
        const double Below = Line.Y - Each->Y;
        if (std::abs(Each->X() - Line.X()) <= 2.0 && Below > 0.0 && Below <= COLUMN_REACH_SIZES * Line.PointSize() &&
            (Each->PointSize() < Line.PointSize() - 0.5 || Each->IsAllBold() != Line.IsAllBold())) {
            ColumnRight = std::max(ColumnRight, Each->drawn_right());
        }
    }
    if (ColumnRight == 0.0) {
        return false;
    }
    const double Word = first_word_width(Line);
    return std::any_of(Page.Lines.cbegin(), Page.Lines.cend(), [&](const PdfLinePtr& Above) {
        const double Size = std::max(Above->PointSize(), Line.PointSize());
        const double Drop = Above->Y - Line.Y;
        const QString AboveText = trim_unicode(_clean_text(Above->Text()));
        return Above.get() != &Line && !AboveText.isEmpty() && Previous.endsWith(AboveText) && Drop > 0.0 &&
               Drop <= HEADING_PITCH_SIZES * Size && std::abs(Above->PointSize() - Line.PointSize()) <= 0.5 &&
               Above->IsAllBold() == Line.IsAllBold() && std::abs(Above->X() - Line.X()) <= 2.0 &&
               Above->drawn_right() + SPACE_EM * Size + Word > ColumnRight;
    });
}

// Whether Line sets its words in columns: a run that starts a column of its own
// (column_starts, which measures from the estimate of the run before it) stands that far from
// where the run before it is drawn to end, too. Bold words run in before a paragraph's text
// ("Censuses—Censuses of retail trade"), wider than their letters' estimate, start no column.
bool sets_columns(const PdfLine& Line) {
    const QList<PdfColumnStart> Starts = Line.column_starts();
    for (qsizetype Start = 1; Start < Starts.size(); ++Start) {
        const auto At = std::find(Line.Runs.cbegin(), Line.Runs.cend(), Starts.at(Start).Run);
        if (At == Line.Runs.cbegin() || At == Line.Runs.cend()) {
            return true;
        }
        const PdfRun& Before = **std::prev(At);
        const PdfRun& Run = **At;
        if (Run.X - Before.drawn_right() > COLUMN_GAP_EM * std::max(Run.PointSize, 1.0)) {
            return true;
        }
    }
    return false;
}

// How many of the blocks at the end of Blocks make one heading once its wrapped lines are
// joined (_merge_wrapped_headings): a heading and the headings of its look and level after it
// that open with a small letter, the one before ending no sentence.
qsizetype wrapped_heading_run(const QList<Block>& Blocks) {
    const auto opens_small = [](const QString& Text) { return !Text.isEmpty() && Text.front().isLower(); };
    qsizetype Count = 0;
    for (qsizetype At = Blocks.size() - 1; At >= 0 && Blocks.at(At).Kind == u"heading"; --At) {
        ++Count;
        const Block& Each = Blocks.at(At);
        if (At == 0 || !opens_small(Each.PlainText)) {
            break;
        }
        const Block& Before = Blocks.at(At - 1);
        if (Before.Kind != u"heading" || Before.Level != Each.Level || Before.Style != Each.Style ||
            SENTENCE_END_PATTERN->match(Before.PlainText).hasMatch()) {
            break;
        }
    }
    return Count;
}

// The lines of Page that the words Heading, the heading right before Line, were read from:
// from the line right above Line up, each a heading's pitch at most above the next, starting
// where it starts, indented from there (a paragraph's first line, a quotation's opening mark
// hanging before it) or centred over it. Empty when they are not all found.
PdfParagraph heading_lines_above(const QString& Heading, const PdfLine& Line, const PdfPageLayout& Page) {
    QString Rest = trim_unicode(Heading);
    PdfParagraph Lines;
    const PdfLine* Below = &Line;
    while (!Rest.isEmpty()) {
        QString Found;
        const auto Above = std::find_if(Page.Lines.cbegin(), Page.Lines.cend(), [&](const PdfLinePtr& Each) {
            const double Drop = Each->Y - Below->Y;
            const double Size = std::max(Each->PointSize(), Below->PointSize());
            const double Indent = Each->X() - Below->X();
            const double Centres = (Each->X() + Each->drawn_right() - Below->X() - Below->drawn_right()) / 2.0;
            if (Each.get() == Below || Drop <= 0.0 || Drop > HEADING_PITCH_SIZES * Size ||
                !((Indent >= -2.0 && Indent <= INDENT_MOST_SIZES * Size) || std::abs(Centres) <= 2.0)) {
                return false;
            }
            Found = trim_unicode(_clean_text(Each->Text()));
            return !Found.isEmpty() && Rest.endsWith(Found);
        });
        if (Above == Page.Lines.cend()) {
            return {};
        }
        Rest = trim_unicode(Rest.chopped(Found.size()));
        Lines.prepend(*Above);
        Below = Above->get();
    }
    return Lines;
}

// Whether Line, which would carry on the heading at the end of Blocks, would make it run on past
// a heading's words: then it is the first lines of a paragraph set in type larger than the
// document's most common (the small type of a statistical report's tables), and Paragraph
// takes them back from Blocks. Where they cannot be told on the page, the words go on as the
// heading (false), never cut off mid-sentence.
bool takes_back_overlong_heading(QList<Block>& Blocks, PdfParagraph& Paragraph, const PdfLine& Line,
                                 const QString& Text, const PdfPageLayout& Page) {
    const qsizetype Run = wrapped_heading_run(Blocks);
    QStringList Words;
    for (qsizetype At = Blocks.size() - Run; At < Blocks.size(); ++At) {
        Words.append(Blocks.at(At).PlainText);
    }
    const QString Heading = Words.join(u' ');
    if (whitespace_word_count(Heading) + whitespace_word_count(Text) <= HEADING_MAX_WORDS) {
        return false;
    }
    PdfParagraph Taken = heading_lines_above(Heading, Line, Page);
    if (Taken.isEmpty()) {
        return false;
    }
    Blocks.remove(Blocks.size() - Run, Run);
    Paragraph = std::move(Taken);
    return true;
}

PdfParagraph _consume_line(QList<Block>& Blocks, PdfParagraph Paragraph, const PdfLinePtr& Line, double BodySize,
                           const HeadingSizeLevels& HeadingLevels, double MedianLength, const PdfPageLayout& Page,
                           const SavedFaces& Faces) {
    const QString Text = trim_unicode(_clean_text(Line->Text()));
    if (Text.isEmpty()) {
        return Paragraph;
    }
    // A form field's label is its question: a heading of its own under the form's title
    // and parts, whatever lines stand around it.
    if (Line->IsFieldLabel) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        Blocks.append(_text_block(QStringLiteral("heading"), _pdf_runs(*Line, Faces), FIELD_LABEL_LEVEL));
        return Paragraph;
    }
    if (std::optional<Block> Leader = _leader_block(*Line, Faces)) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        Blocks.append(*Leader);
        return Paragraph;
    }
    const bool Bullet = BULLET_LINE_PATTERN->match(Text).hasMatch();
    const bool Numbered = NUMBERED_LINE_PATTERN->match(Text).hasMatch();

    // A line that runs a leader of dots to a page number is a Contents entry, in whatever type
    // it is set: an entry of its own, never a section's heading nor a line of a paragraph.
    static const QRegularExpression LEADER_ENTRY(QStringLiteral(R"(\S\s*(?:[.\x{2026}\x{00B7}_]\s*){4,}\d{1,4}$)"));
    if (whitespace_word_count(Text) <= HEADING_MAX_WORDS + 1 && LEADER_ENTRY.match(Text).hasMatch()) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        Blocks.append(_text_block(QStringLiteral("paragraph"), _pdf_runs(*Line, Faces)));
        return Paragraph;
    }
    // Under a Contents heading each short line in body type is an entry of its own, whatever
    // section it names; the Contents is rebuilt from them.
    const bool IsBodyLook = !Line->IsAllBold() && Line->PointSize() < BodySize * PDF_HEADING_SIZE_RATIO;
    if (IsBodyLook && whitespace_word_count(Text) <= HEADING_MAX_WORDS && in_contents_list(Blocks)) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        Blocks.append(_text_block(QStringLiteral("paragraph"), _pdf_runs(*Line, Faces)));
        return Paragraph;
    }
    // A note's mark raised in the text stands before the paragraph it marks, which goes on
    // whole around it.
    if (!Paragraph.isEmpty() && is_note_mark(*Line, Text, BodySize)) {
        Blocks.append(_text_block(QStringLiteral("paragraph"), _pdf_runs(*Line, Faces)));
        return Paragraph;
    }
    // A filled field's answer, or text typed onto the page, is the writer's own words in the
    // size its box fits them to: never a heading.
    const bool IsAnswer = Line->is_shown_by_annotation();
    std::optional<int> HeadingLevel;
    if (!IsAnswer && !continues_paragraph(Paragraph, *Line)) {
        HeadingLevel = _pdf_heading_level(*Line, Text, BodySize, HeadingLevels);
    }
    if (!IsAnswer && !HeadingLevel) {
        const std::optional<int> Continued = _heading_continuation_level(Blocks, Paragraph, *Line, Text, Faces);
        if (Continued && !takes_back_overlong_heading(Blocks, Paragraph, *Line, Text, Page)) {
            HeadingLevel = Continued;
        }
    }
    if (HeadingLevel) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        QList<Run> Runs = _pdf_runs(*Line, Faces);
        if (!Runs.isEmpty()) {
            Runs.first().Text = _with_number_spaced(Runs.first().Text);
        }
        const Block Heading = _text_block(QStringLiteral("heading"), Runs, *HeadingLevel, _pdf_alignment(*Line, Page));
        if (carries_heading_on(Blocks, *Line, Text, *HeadingLevel, Page)) {
            _join_heading(Blocks.last(), Heading);
        } else {
            Blocks.append(Heading);
        }
        return Paragraph;
    }
    if (Bullet || Numbered) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        const QString Kind = Numbered && !Bullet ? QStringLiteral("number") : QStringLiteral("bullet");
        Blocks.append(_text_block(Kind, _strip_list_marker(_pdf_runs(*Line, Faces))));
        return Paragraph;
    }
    // A line of a form with its blank ("Position: ________") is a field of its own: the
    // signatory's lines of a declaration never run into one paragraph.
    if (form_blank().match(Text).hasMatch()) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        Paragraph.append(Line);
        return _flush_paragraph(Blocks, Paragraph, &Page, Faces);
    }
    const bool ManyColumns = sets_columns(*Line);
    if (!Paragraph.isEmpty()) {
        const PdfLine& Last = *Paragraph.last();
        // Each annotation's words are a paragraph apart from the page's and from another's.
        if (Last.AnnotationIndex != Line->AnnotationIndex || Last.IsAllBold() != Line->IsAllBold() ||
            std::abs(Last.PointSize() - Line->PointSize()) > PARAGRAPH_SIZE_TOLERANCE || ManyColumns ||
            after_paragraph_spacing(Paragraph, *Line) || opens_a_note(*Line, Text) || opens_with_outline_mark(Text)) {
            Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
        }
    }
    Paragraph.append(Line);
    if (static_cast<double>(code_point_count(Text)) < SHORT_LINE_RATIO * MedianLength || ManyColumns) {
        Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
    }
    return Paragraph;
}

QList<PdfLinePtr> _merge_orphan_markers(const QList<PdfLinePtr>& Lines) {
    QList<PdfLinePtr> Merged;
    PdfLinePtr Pending;
    for (const PdfLinePtr& Line : Lines) {
        const QString Stripped = trim_unicode(Line->Text());
        if (MARKER_ONLY_PATTERN->match(Stripped).hasMatch()) {
            Pending = Line;
            continue;
        }
        if (Pending && !Line->Runs.isEmpty()) {
            const PdfRun& Style = *Line->Runs.first();
            auto Marker = std::make_shared<PdfRun>(Style);
            Marker->Text = trim_unicode(Pending->Text()) + u' ';
            Marker->X = Pending->X();
            Line->Runs.prepend(Marker);
        }
        Pending.reset();
        Merged.append(Line);
    }
    return Merged;
}

}  // namespace proposal_import
