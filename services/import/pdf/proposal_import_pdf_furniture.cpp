#include "services/import/pdf/proposal_import_pdf_furniture.h"

#include <cmath>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>

#include "services/import/base/proposal_import_patterns.h"
#include "services/import/pdf/pdf_heading_levels.h"
#include "services/import/pdf_layout/ruled_cells.h"
#include "services/import/pdf_layout/table_detection.h"
#include "utils/numeric.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace proposal_import {

namespace {

constexpr double FALLBACK_PAGE_HEIGHT = 842.0;
constexpr double SMALLEST_MARGIN_CM = 0.5;
constexpr double LARGEST_MARGIN_CM = 6.0;
const QString PAGE_TOKEN = QStringLiteral("{page}");

using LineSet = QSet<const PdfLine*>;

QString stripped(const PdfLinePtr& Line) {
    return trim_unicode(Line->Text());
}

QString group_key(const QString& Text) {
    return replace_each_match(Text, DIGITS_PATTERN, [](const QRegularExpressionMatch&) { return QStringLiteral("#"); });
}

int whole(double Value) {
    return round_to_int(Value);
}

// Appends Line to its key's group, keeping the groups in the order their keys were first met.
void add_to_group(RunningLineGroups& Groups, QHash<QString, qsizetype>& Positions, const PdfLinePtr& Line) {
    const QString Key = group_key(stripped(Line));
    auto Found = Positions.constFind(Key);
    if (Found == Positions.constEnd()) {
        Found = Positions.insert(Key, Groups.size());
        Groups.append({Key, {}});
    }
    Groups[*Found].second.append(Line);
}

qsizetype distinct_pages(const QList<PdfLinePtr>& Lines) {
    QSet<int> Pages;
    for (const PdfLinePtr& Line : Lines) {
        Pages.insert(Line->PageIndex);
    }
    return Pages.size();
}

// Of Lines, those at the one place that the most pages print them at: each line's place,
// with every line IsAtPlace(it, that line) holds for; the first such place met wins a tie.
template <typename AtPlace>
QList<PdfLinePtr> lines_at_commonest_place(const QList<PdfLinePtr>& Lines, AtPlace&& IsAtPlace) {
    QList<PdfLinePtr> Best;
    for (const PdfLinePtr& Anchor : Lines) {
        QList<PdfLinePtr> Here;
        for (const PdfLinePtr& Line : Lines) {
            if (IsAtPlace(*Line, *Anchor)) {
                Here.append(Line);
            }
        }
        if (distinct_pages(Here) > distinct_pages(Best)) {
            Best = Here;
        }
    }
    return Best;
}

// The fewest pages of one side that print a running line of that side alone.
constexpr qsizetype FEWEST_ONE_SIDE_PAGES = 4;
// A line of one side may stray onto the other's pages this often (one in ten).
constexpr qsizetype OTHER_SIDE_SHARE = 10;

// Whether a group's lines at one height repeat as a running line does: on half the pages; or,
// as a document printed on both sides mirrors its running heads (one line on the left-hand
// pages, another on the right-hand ones), on half the pages of one side and hardly ever on
// the other's.
bool repeats_as_running_line(const QList<PdfLinePtr>& Lines, int PageCount) {
    if (distinct_pages(Lines) >= running_line_threshold(PageCount)) {
        return true;
    }
    std::array<QSet<int>, 2> Sides;
    for (const PdfLinePtr& Line : Lines) {
        Sides[Line->PageIndex % 2].insert(Line->PageIndex);
    }
    for (const int Side : {0, 1}) {
        const qsizetype Own = Sides[Side].size();
        const int SidePages = (PageCount + 1 - Side) / 2;
        if (Own >= FEWEST_ONE_SIDE_PAGES && Own >= running_line_threshold(SidePages) &&
            Sides[1 - Side].size() * OTHER_SIDE_SHARE <= Own) {
            return true;
        }
    }
    return false;
}

// Whether a page-number line is this document's page number rather than some other lone
// figure: "Page 3", "3 of 12" and "3/12" are, and so is a bare number no greater than the
// page count; a cover's year is not.
// A note's mark in the text is set in type this much smaller than the page's own, or smaller.
constexpr double NOTE_MARK_SIZE_SHARE = 0.8;

// Whether Line opens with a note's number in small type ("¹ Figures from…", "ⁱ See the
// report…"): a note, never a running line.
bool opens_with_note_number(const PdfLine& Line) {
    for (const PdfRunPtr& Run : Line.Runs) {
        const QString First = trim_unicode(Run->Text);
        if (!First.isEmpty()) {
            return is_note_number(First) && Run->PointSize <= NOTE_MARK_SIZE_SHARE * Line.PointSize();
        }
    }
    return false;
}

// The page's notes at its foot: each line that opens with the number of a mark the page sets
// above it in type smaller than the document's body (BodySize), "…in the district.¹" over "1
// Figures from the survey of 2017."; and, where the note's number is itself raised on a line
// of its own (as LibreOffice prints notes), that number with the line of words right after it.
// A note is the writer's, whatever other pages print at the same place: never a running
// line, even where two pages' notes differ only in their figures.
LineSet note_lines(const PdfPageLayout& Page, double BodySize) {
    static const QRegularExpression MARK(QStringLiteral(R"(^\d{1,3}$)"));
    static const QRegularExpression NOTE(QStringLiteral(R"(^(\d{1,3})\s*\S)"));
    QList<PdfLinePtr> Marks;
    for (const PdfLinePtr& Line : Page.Lines) {
        if (MARK.match(stripped(Line)).hasMatch() && Line->PointSize() <= NOTE_MARK_SIZE_SHARE * BodySize) {
            Marks.append(Line);
        }
    }
    const auto is_marked_above = [&Marks](const QString& Number, const PdfLine& Line) {
        return std::any_of(Marks.cbegin(), Marks.cend(), [&](const PdfLinePtr& Mark) {
            return Mark.get() != &Line && stripped(Mark) == Number && Mark->Y > Line.Y + Line.PointSize();
        });
    };
    LineSet Notes;
    for (const PdfLinePtr& Line : Page.Lines) {
        const QRegularExpressionMatch Note = NOTE.match(stripped(Line));
        if (Note.hasMatch() && is_marked_above(Note.captured(1), *Line)) {
            Notes.insert(Line.get());
        }
    }
    for (const PdfLinePtr& Number : Marks) {
        if (!is_marked_above(stripped(Number), *Number)) {
            continue;
        }
        for (const PdfLinePtr& Line : Page.Lines) {
            const double Gap = Line->X() - Number->drawn_right();
            if (Line != Number && Gap >= -1.0 && Gap <= BodySize && std::abs(Line->Y - Number->Y) <= BodySize &&
                !MARK.match(stripped(Line)).hasMatch()) {
                Notes.insert(Number.get());
                Notes.insert(Line.get());
            }
        }
    }
    return Notes;
}

bool reads_as_page_number(const QString& Text, qsizetype PageCount) {
    if (Text.contains(QLatin1String("page"), Qt::CaseInsensitive)) {
        return true;
    }
    QRegularExpressionMatchIterator Numbers = DIGITS_PATTERN->globalMatch(Text);
    if (!Numbers.hasNext()) {
        return false;
    }
    const QString First = Numbers.next().captured();
    if (Numbers.hasNext()) {
        return true;
    }
    if (First != Text) {
        return false;
    }
    qsizetype Value = 0;
    for (const QChar Digit : First) {
        Value = Value * 10 + Digit.digitValue();
    }
    return Value <= PageCount;
}

// How far apart, in points, one running line may stand on two pages.
constexpr double RUNNING_LINE_Y_TOLERANCE_PT = 6.0;

using RuleKey = std::tuple<int, int, int>;

RuleKey rule_key(const PdfRule& Rule) {
    return {whole(Rule.Y / 3.0), whole(Rule.X0 / 6.0), whole(Rule.X1 / 6.0)};
}

}  // namespace

std::pair<QList<PdfLinePtr>, QList<PdfLinePtr>> _page_edge_lines(const PdfPageLayout& Page) {
    QList<PdfLinePtr> Ordered;
    for (const PdfLinePtr& Line : Page.Lines) {
        if (!stripped(Line).isEmpty()) {
            Ordered.append(Line);
        }
    }
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [](const PdfLinePtr& A, const PdfLinePtr& B) { return A->Y > B->Y; });
    if (Ordered.isEmpty()) {
        return {};
    }
    const double Height = Page.Height == 0.0 ? FALLBACK_PAGE_HEIGHT : Page.Height;
    const double Edge = Height * RUNNING_LINE_EDGE_SHARE;
    LineSet Taken;
    QList<PdfLinePtr> Top;
    for (qsizetype Index = 0; Index < Ordered.size(); ++Index) {
        if (Index < 2 || Ordered[Index]->Y >= Height - Edge) {
            Top.append(Ordered[Index]);
            Taken.insert(Ordered[Index].get());
        }
    }
    QList<PdfLinePtr> Bottom;
    for (qsizetype Index = std::max<qsizetype>(0, Ordered.size() - 2); Index < Ordered.size(); ++Index) {
        if (!Taken.contains(Ordered[Index].get())) {
            Bottom.append(Ordered[Index]);
            Taken.insert(Ordered[Index].get());
        }
    }
    for (const PdfLinePtr& Line : Ordered) {
        if (Line->Y <= Edge && !Taken.contains(Line.get())) {
            Bottom.append(Line);
            Taken.insert(Line.get());
        }
    }
    return {Top, Bottom};
}

namespace {

// A running line that prints its page number and, after "of" or "/", the same figure on
// every page: that figure is the document's page total when it equals the page count
// ("Page {page} of 3" of a three-page file) or the count of the pages the line stands on (a
// total that leaves the cover out), and runs on as the total.
QString with_page_total(const QString& Template, std::initializer_list<qsizetype> Totals) {
    static const QRegularExpression TOTAL(
        QStringLiteral(R"(((?:\bof|/)\s*)(\d{1,4})\b)"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    QString Result = Template;
    for (qsizetype PageAt = Result.indexOf(PAGE_TOKEN); PageAt >= 0;
         PageAt = Result.indexOf(PAGE_TOKEN, PageAt + PAGE_TOKEN.size())) {
        const QRegularExpressionMatch Total = TOTAL.match(Result, PageAt + PAGE_TOKEN.size());
        if (Total.hasMatch() &&
            std::find(Totals.begin(), Totals.end(), Total.captured(2).toLongLong()) != Totals.end() &&
            !QStringView(Result)
                 .sliced(PageAt + PAGE_TOKEN.size(), Total.capturedStart() - PageAt - PAGE_TOKEN.size())
                 .contains(u'{')) {
            Result.replace(Total.capturedStart(2), Total.capturedLength(2), QStringLiteral("{pages}"));
        }
    }
    return Result;
}

// The running line that a document prints on one page only (its first page has a style of
// its own, say): a line of the page's top band (Top) or bottom band that names the page by
// its own number ("Literacy Proposal · Page 2"), the number written as the page token. The
// first such line of the pages in order, with the line; none when no page has one.
std::pair<QString, PdfLinePtr> lone_page_line(const QList<PdfPageLayout>& Pages, bool Top) {
    static const QRegularExpression PAGE_WORD(
        QStringLiteral(R"(\bpage\s*(\d{1,4})\b)"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    for (qsizetype Ordinal = 0; Ordinal < Pages.size(); ++Ordinal) {
        const PdfPageLayout& Page = Pages.at(Ordinal);
        const double Height = Page.Height > 0.0 ? Page.Height : FALLBACK_PAGE_HEIGHT;
        const double Edge = Height * RUNNING_LINE_EDGE_SHARE;
        const auto [Above, Below] = _page_edge_lines(Page);
        for (const PdfLinePtr& Line : Top ? Above : Below) {
            const bool InBand = (Top ? Line->Y >= Height - Edge : Line->Y <= Edge) && !opens_with_note_number(*Line);
            const QString Text = stripped(Line);
            const QRegularExpressionMatch Named = PAGE_WORD.match(Text);
            if (InBand && Named.hasMatch() && Named.captured(1).toLongLong() == Ordinal + 1 &&
                !PAGE_NUMBER_LINE_PATTERN->match(Text).hasMatch()) {
                QString Template = Text;
                Template.replace(Named.capturedStart(1), Named.capturedLength(1), PAGE_TOKEN);
                return {Template, Line};
            }
        }
    }
    return {};
}

// The line's text as its runs join, with a space before a run that starts a column where
// neither side has one (the figure ending one column and a page number starting the next,
// "Chapitre 5" and "73", are two numbers), and where its second column starts in that text
// when it has two columns (else -1).
std::pair<QString, qsizetype> columned_text(const PdfLine& Line) {
    const QList<PdfColumnStart> Starts = Line.column_starts();
    QString Text;
    qsizetype SecondAt = -1;
    for (const PdfRunPtr& Run : Line.Runs) {
        const bool IsLaterStart = std::any_of(Starts.cbegin(), Starts.cend(), [&](const PdfColumnStart& Start) {
            return Start.Run == Run && Start.Run != Starts.first().Run;
        });
        if (IsLaterStart && !Text.isEmpty() && !Text.back().isSpace() && !Run->Text.isEmpty() &&
            !Run->Text.front().isSpace()) {
            Text += u' ';
        }
        if (Starts.size() == 2 && Run == Starts[1].Run) {
            SecondAt = Text.size();
        }
        Text += Run->Text;
    }
    return {Text, SecondAt};
}

}  // namespace

namespace {

// The share of the steps from one of a group's lines to the next (in the order of their pages)
// over which a figure at one place must go up as the pages do for it to be the page's number;
// a numbering begun anew (after a preface) makes one step of many.
constexpr double PAGE_NUMBER_SHARE = 0.8;

// The lines of a group (one height, one shape but for figures) that print one running line:
// a figure that changes from page to page is the page's number where it goes up with the
// pages; any other changing figure (a proof's time, a part's number, a date) belongs to the
// page, and of the lines that differ by such figures the most numerous are kept, the others
// being left on their pages.
QList<PdfLinePtr> lines_of_one_reading(const QList<PdfLinePtr>& Lines) {
    QList<QStringList> Figures;
    qsizetype Fewest = -1;
    for (const PdfLinePtr& Line : Lines) {
        QStringList Found;
        QRegularExpressionMatchIterator Each = DIGITS_PATTERN->globalMatch(trim_unicode(columned_text(*Line).first));
        while (Each.hasNext()) {
            Found.append(Each.next().captured());
        }
        Fewest = Fewest < 0 ? Found.size() : std::min(Fewest, Found.size());
        Figures.append(Found);
    }
    // The lines in the order of their pages, each step from one to the next.
    QList<qsizetype> InOrder(Lines.size());
    std::iota(InOrder.begin(), InOrder.end(), 0);
    std::stable_sort(InOrder.begin(), InOrder.end(),
                     [&Lines](qsizetype A, qsizetype B) { return Lines[A]->PageIndex < Lines[B]->PageIndex; });
    QList<qsizetype> OwnPlaces;
    for (qsizetype Place = 0; Place < Fewest; ++Place) {
        bool IsSame = true;
        qsizetype Following = 0;
        for (qsizetype Step = 0; Step < InOrder.size(); ++Step) {
            const QString& Figure = Figures[InOrder[Step]][Place];
            IsSame = IsSame && Figure == Figures[InOrder.first()][Place];
            if (Step == 0) {
                continue;
            }
            bool IsNumber = false;
            bool IsNumberBefore = false;
            const qint64 Value = Figure.toLongLong(&IsNumber);
            const qint64 Before = Figures[InOrder[Step - 1]][Place].toLongLong(&IsNumberBefore);
            const int Pages = Lines[InOrder[Step]]->PageIndex - Lines[InOrder[Step - 1]]->PageIndex;
            Following += IsNumber && IsNumberBefore && Value - Before == Pages ? 1 : 0;
        }
        if (!IsSame && Following < PAGE_NUMBER_SHARE * static_cast<double>(InOrder.size() - 1)) {
            OwnPlaces.append(Place);
        }
    }
    if (OwnPlaces.isEmpty()) {
        return Lines;
    }
    QHash<QString, QList<PdfLinePtr>> Readings;
    QStringList Order;
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        QStringList Key;
        for (const qsizetype Place : OwnPlaces) {
            Key.append(Figures[Index][Place]);
        }
        const QString Joined = Key.join(u' ');
        if (!Readings.contains(Joined)) {
            Order.append(Joined);
        }
        Readings[Joined].append(Lines[Index]);
    }
    QList<PdfLinePtr> Most;
    for (const QString& Key : Order) {
        if (Readings[Key].size() > Most.size()) {
            Most = Readings[Key];
        }
    }
    return Most;
}

}  // namespace

QString _page_token_template(const QList<PdfLinePtr>& Lines) {
    QStringList Texts;
    QList<QList<QRegularExpressionMatch>> Numbers;
    qsizetype Fewest = -1;
    for (const PdfLinePtr& Line : Lines) {
        Texts.append(trim_unicode(columned_text(*Line).first));
        QList<QRegularExpressionMatch> Runs;
        QRegularExpressionMatchIterator Found = DIGITS_PATTERN->globalMatch(Texts.last());
        while (Found.hasNext()) {
            Runs.append(Found.next());
        }
        Fewest = Fewest < 0 ? Runs.size() : std::min(Fewest, Runs.size());
        Numbers.append(Runs);
    }
    const QString& Reference = Texts.first();
    QSet<qsizetype> Varying;
    for (qsizetype Position = 0; Position < Fewest; ++Position) {
        const QString First = Numbers.first()[Position].captured();
        for (const QList<QRegularExpressionMatch>& Runs : Numbers) {
            if (Runs[Position].captured() != First) {
                Varying.insert(Position);
                break;
            }
        }
    }
    // A line set in two columns (a title at the left, the page number at the right) keeps
    // them apart by a tab where its second column starts: there in the line, not where that
    // column's words first stand in it ("EA-06-54  1  Admin Draft 5/1/2006" starts its second
    // column at the page number, not at the 1 of the date).
    std::optional<qsizetype> ColumnAt;
    if (auto [Raw, RunAt] = columned_text(*Lines.first()); RunAt >= 0) {
        // (The reference is the line's text trimmed.)
        const qsizetype Lead = Reference.isEmpty() ? 0 : Raw.indexOf(Reference);
        while (RunAt < Raw.size() && Raw.at(RunAt).isSpace()) {
            ++RunAt;
        }
        if (RunAt - Lead > 0 && RunAt - Lead < Reference.size()) {
            ColumnAt = RunAt - Lead;
        }
    }
    QString Template;
    std::optional<qsizetype> SplitAt;
    qsizetype Copied = 0;
    const auto copy_up_to = [&](qsizetype End) {
        if (ColumnAt && !SplitAt && *ColumnAt >= Copied && *ColumnAt < End) {
            SplitAt = Template.size() + *ColumnAt - Copied;
        }
        Template += Reference.mid(Copied, End - Copied);
    };
    for (qsizetype Position = 0; Position < Numbers.first().size(); ++Position) {
        const QRegularExpressionMatch& Run = Numbers.first()[Position];
        copy_up_to(Run.capturedStart());
        if (ColumnAt && !SplitAt && *ColumnAt < Run.capturedEnd()) {
            SplitAt = Template.size();
        }
        Template += Varying.contains(Position) ? PAGE_TOKEN : Run.captured();
        Copied = Run.capturedEnd();
    }
    copy_up_to(Reference.size());
    if (SplitAt && *SplitAt > 0) {
        return trim_unicode(Template.left(*SplitAt)) + QLatin1Char('\t') + trim_unicode(Template.mid(*SplitAt));
    }
    return trim_unicode(Template);
}

std::pair<QString, QList<PdfLinePtr>> _running_template(const RunningLineGroups& Groups, int PageCount) {
    // The lines of each group that stand at one height: a running line keeps its place from
    // page to page, while the same words near the top of two pages at different heights (a
    // Contents entry and the section heading it names) are text.
    QList<QList<PdfLinePtr>> Placed;
    for (const auto& [Key, Lines] : Groups) {
        const bool HasText = !trim_characters(Key, QStringLiteral("#/| ")).isEmpty() || Key.contains(QLatin1Char('#'));
        if (!HasText) {
            continue;
        }
        QList<PdfLinePtr> Best = lines_at_commonest_place(Lines, [](const PdfLine& Line, const PdfLine& Anchor) {
            return std::abs(Line.Y - Anchor.Y) <= RUNNING_LINE_Y_TOLERANCE_PT;
        });
        // Pages, not lines: two lines of one page that differ only in their digits are no
        // running line.
        Best = lines_of_one_reading(Best);
        if (repeats_as_running_line(Best, PageCount)) {
            Placed.append(Best);
        }
    }
    QList<const QList<PdfLinePtr>*> Selected;
    for (const QList<PdfLinePtr>& Lines : std::as_const(Placed)) {
        Selected.append(&Lines);
    }
    if (Selected.isEmpty()) {
        return {};
    }
    std::stable_sort(Selected.begin(), Selected.end(), [](const QList<PdfLinePtr>* A, const QList<PdfLinePtr>* B) {
        return A->first()->Y > B->first()->Y;
    });
    QList<PdfLinePtr> Consumed;
    QStringList Parts;
    // A part's words, in any order, without its page numbers and the marks around them:
    // mirrored heads (the page number at each page's outer edge, "-3-  Instructions" and
    // "Instructions  -4-") print the same words, which the header holds once.
    QSet<QString> Worded;
    for (const QList<PdfLinePtr>* Lines : Selected) {
        Consumed.append(*Lines);
        const QString Part = _page_token_template(*Lines);
        QStringList Kept = split_whitespace(QString(Part).remove(PAGE_TOKEN));
        Kept.removeIf([](const QString& Word) { return !holds_letter_or_figure(Word); });
        Kept.sort();
        const QString Words = Kept.join(u' ');
        if (!Part.isEmpty() && (Words.isEmpty() || !Worded.contains(Words))) {
            Parts.append(Part);
            Worded.insert(Words);
        }
    }
    return {trim_unicode(Parts.join(QStringLiteral("  "))), Consumed};
}

void _drop_running_rules(QList<PdfPageLayout>& Pages, int Threshold) {
    std::map<RuleKey, int> Groups;
    for (const PdfPageLayout& Page : Pages) {
        for (const PdfRule& Rule : Page.Rules) {
            ++Groups[rule_key(Rule)];
        }
    }
    std::set<RuleKey> Running;
    for (const auto& [Key, Count] : Groups) {
        if (Count >= Threshold) {
            Running.insert(Key);
        }
    }
    if (Running.empty()) {
        return;
    }
    for (PdfPageLayout& Page : Pages) {
        QList<PdfRule> Kept;
        for (const PdfRule& Rule : Page.Rules) {
            if (!Running.contains(rule_key(Rule))) {
                Kept.append(Rule);
            }
        }
        Page.Rules = Kept;
    }
}

bool _is_near_white(const QString& Color) {
    static const QRegularExpression HEX_COLOR(QStringLiteral("\\A#?([0-9a-fA-F]{6})\\z"));
    const QRegularExpressionMatch Match = HEX_COLOR.match(trim_unicode(Color));
    if (!Match.hasMatch()) {
        return false;
    }
    const QString Digits = Match.captured(1);
    for (int Channel = 0; Channel < 3; ++Channel) {
        if (Digits.mid(Channel * 2, 2).toInt(nullptr, 16) < 240) {
            return false;
        }
    }
    return true;
}

namespace {

// The cell boxes of the page's tables: a ruled table's, and those of each cluster of boxes
// that meet as a table's cells do (at least two rows of two). A lone box (a shaded band
// behind a running title) holds no table.
QList<PdfRect> table_cells(const PdfPageLayout& Page) {
    constexpr qsizetype MIN_TABLE_BOXES = 4;
    QList<PdfRect> Cells;
    const pdf_layout_reader::PageCellGroups Groups = pdf_layout_reader::_page_cell_groups(Page);
    for (const QList<PdfRect>& Table : Groups.Ruled) {
        Cells.append(Table);
    }
    for (const QList<PdfRect>& Cluster : Groups.Clusters) {
        if (Cluster.size() >= MIN_TABLE_BOXES) {
            Cells.append(Cluster);
        }
    }
    return Cells;
}

// Whether Line stands in one of Cells: a row of a table, however alike from page to page.
bool stands_in_cell(const PdfLine& Line, const QList<PdfRect>& Cells) {
    const double X = Line.X() + 1.0;
    const double Y = Line.Y + 0.3 * Line.PointSize();
    return std::any_of(Cells.cbegin(), Cells.cend(), [X, Y](const PdfRect& Cell) {
        return Cell.X0 <= X && X <= Cell.X1 && Cell.Y0 <= Y && Y <= Cell.Y1;
    });
}

}  // namespace

namespace {

// A mark set on the pages in type this many times the body's (a watermark, "DRAFT").
constexpr double WATERMARK_SIZE_SHARE = 3.0;
// ... standing this close to where it stands on the other pages.
constexpr double WATERMARK_PLACE_TOLERANCE_PT = 12.0;
// ... on this many pages at the fewest.
constexpr qsizetype FEWEST_WATERMARK_PAGES = 3;

// The lines of a mark set large at one place on half the pages or more (a watermark): the
// same words, in type many times the body's, wherever on the page (at its edge too, where a
// page holds little else); never a running line's (Taken) or one in a table's cells (each
// page's PageCells).
QList<PdfLinePtr> watermark_lines(const QList<PdfPageLayout>& Pages, const QList<QList<PdfRect>>& PageCells,
                                  double BodySize, const LineSet& Taken, int Threshold) {
    QHash<QString, QList<PdfLinePtr>> ByText;
    QStringList Order;
    for (qsizetype Index = 0; Index < Pages.size(); ++Index) {
        const QList<PdfRect>& Cells = PageCells[Index];
        for (const PdfLinePtr& Line : Pages[Index].Lines) {
            const QString Text = stripped(Line);
            if (Text.isEmpty() || Taken.contains(Line.get()) || Line->PointSize() < WATERMARK_SIZE_SHARE * BodySize ||
                stands_in_cell(*Line, Cells)) {
                continue;
            }
            if (!ByText.contains(Text)) {
                Order.append(Text);
            }
            ByText[Text].append(Line);
        }
    }
    QList<PdfLinePtr> Marks;
    for (const QString& Text : Order) {
        const QList<PdfLinePtr> Best =
            lines_at_commonest_place(ByText[Text], [](const PdfLine& Line, const PdfLine& Anchor) {
                return std::abs(Line.Y - Anchor.Y) <= WATERMARK_PLACE_TOLERANCE_PT &&
                       std::abs(Line.X() - Anchor.X()) <= WATERMARK_PLACE_TOLERANCE_PT;
            });
        if (distinct_pages(Best) >= std::max<qsizetype>(Threshold, FEWEST_WATERMARK_PAGES)) {
            Marks.append(Best);
        }
    }
    return Marks;
}

}  // namespace

PageFurniture _extract_running_lines(QList<PdfPageLayout>& Pages) {
    if (Pages.size() < RUNNING_LINE_MIN_PAGES) {
        return {};
    }
    RunningLineGroups TopGroups;
    RunningLineGroups BottomGroups;
    QHash<QString, qsizetype> TopPositions;
    QHash<QString, qsizetype> BottomPositions;
    LineSet EdgeLines;
    // Each page's table cells, in the pages' order.
    QList<QList<PdfRect>> PageCells;
    const double BodySize = _body_point_size(Pages);
    for (const PdfPageLayout& Page : Pages) {
        const auto [Top, Bottom] = _page_edge_lines(Page);
        const LineSet Notes = note_lines(Page, BodySize);
        // A table that runs over the pages repeats its header row at each page's top and ends
        // each page on a row alike but for its figures: its rows stay the table's.
        const QList<PdfRect>& Cells = PageCells.emplace_back(table_cells(Page));
        for (const PdfLinePtr& Line : Top) {
            if (opens_with_note_number(*Line) || stands_in_cell(*Line, Cells)) {
                continue;
            }
            EdgeLines.insert(Line.get());
            add_to_group(TopGroups, TopPositions, Line);
        }
        for (const PdfLinePtr& Line : Bottom) {
            if (Notes.contains(Line.get()) || opens_with_note_number(*Line) || stands_in_cell(*Line, Cells)) {
                continue;
            }
            EdgeLines.insert(Line.get());
            add_to_group(BottomGroups, BottomPositions, Line);
        }
    }
    const int Threshold = running_line_threshold(static_cast<int>(Pages.size()));
    auto [HeaderText, HeaderLines] = _running_template(TopGroups, static_cast<int>(Pages.size()));
    auto [FooterText, FooterLines] = _running_template(BottomGroups, static_cast<int>(Pages.size()));
    // A side without a repeated line may still print one on a single page.
    if (HeaderText.isEmpty()) {
        if (const auto [Lone, Line] = lone_page_line(Pages, true); Line) {
            HeaderText = Lone;
            HeaderLines = {Line};
        }
    }
    if (FooterText.isEmpty()) {
        if (const auto [Lone, Line] = lone_page_line(Pages, false); Line) {
            FooterText = Lone;
            FooterLines = {Line};
        }
    }
    LineSet Repeated;
    for (const PdfLinePtr& Line : HeaderLines) {
        Repeated.insert(Line.get());
    }
    for (const PdfLinePtr& Line : FooterLines) {
        Repeated.insert(Line.get());
    }
    // A watermark leaves the pages for the header, where it stands once after the running head.
    QStringList MarkTexts;
    for (const PdfLinePtr& Line : watermark_lines(Pages, PageCells, BodySize, Repeated, Threshold)) {
        Repeated.insert(Line.get());
        if (const QString Text = stripped(Line); !MarkTexts.contains(Text)) {
            MarkTexts.append(Text);
        }
    }
    for (const QString& Text : std::as_const(MarkTexts)) {
        HeaderText = HeaderText.isEmpty() ? Text : HeaderText + QStringLiteral("  ") + Text;
    }
    // A file whose pages hold nothing but their repeated lines (the same line on every page)
    // has no body apart from them: those lines are its text, and stay.
    const bool IsAllRepeated = std::all_of(Pages.cbegin(), Pages.cend(), [&Repeated](const PdfPageLayout& Page) {
        return std::all_of(Page.Lines.cbegin(), Page.Lines.cend(), [&Repeated](const PdfLinePtr& Line) {
            return Repeated.contains(Line.get()) || stripped(Line).isEmpty();
        });
    });
    if (IsAllRepeated) {
        return {};
    }
    _drop_running_rules(Pages, Threshold);
    for (PdfPageLayout& Page : Pages) {
        QList<PdfLinePtr> Kept;
        for (const PdfLinePtr& Line : Page.Lines) {
            if (Repeated.contains(Line.get())) {
                continue;
            }
            if (EdgeLines.contains(Line.get())) {
                const QString Text = stripped(Line);
                if (PAGE_NUMBER_LINE_PATTERN->match(Text).hasMatch() && reads_as_page_number(Text, Pages.size())) {
                    continue;
                }
            }
            Kept.append(Line);
        }
        Page.Lines = Kept;
    }

    if (HeaderText.isEmpty() && FooterText.isEmpty()) {
        return {};
    }
    PageFurniture Furniture;
    Furniture.HeaderText = with_page_total(HeaderText, {Pages.size(), HeaderLines.size()});
    Furniture.FooterText = with_page_total(FooterText, {Pages.size(), FooterLines.size()});
    Furniture.ShowPageNumbers = false;
    for (qsizetype Index = 0; Index < HeaderLines.size(); ++Index) {
        const double Top = HeaderLines[Index]->Y + HeaderLines[Index]->PointSize();
        Furniture.HeaderTopPt = Index == 0 ? Top : std::max(Furniture.HeaderTopPt, Top);
    }
    for (qsizetype Index = 0; Index < FooterLines.size(); ++Index) {
        const double Bottom = FooterLines[Index]->Y;
        Furniture.FooterBottomPt = Index == 0 ? Bottom : std::min(Furniture.FooterBottomPt, Bottom);
    }
    return Furniture;
}

std::optional<double> _sane_margin(double Value) {
    if (Value >= SMALLEST_MARGIN_CM && Value <= LARGEST_MARGIN_CM) {
        return round_to_places(Value, 2);
    }
    return std::nullopt;
}

PdfMargins _pdf_margins(const QList<PdfPageLayout>& Pages, const PageFurniture& Furniture) {
    QList<std::pair<int, int>> Lefts;
    QHash<int, qsizetype> Positions;
    for (const PdfPageLayout& Page : Pages) {
        for (const PdfLinePtr& Line : Page.Lines) {
            if (stripped(Line).isEmpty()) {
                continue;
            }
            const int Start = whole(Line->X());
            auto Found = Positions.constFind(Start);
            if (Found == Positions.constEnd()) {
                Found = Positions.insert(Start, Lefts.size());
                Lefts.append({Start, 0});
            }
            ++Lefts[*Found].second;
        }
    }
    if (Lefts.isEmpty()) {
        return {};
    }
    const auto Most = std::max_element(Lefts.cbegin(), Lefts.cend(),
                                       [](const auto& A, const auto& B) { return A.second < B.second; });
    const double LeftCm = round_to_places(Most->first / POINTS_PER_CM, 2);
    if (LeftCm < SMALLEST_MARGIN_CM || LeftCm > LARGEST_MARGIN_CM) {
        return {};
    }
    PdfMargins Margins;
    Margins.MarginLeftCm = LeftCm;
    Margins.MarginRightCm = LeftCm;
    const double PageHeight = Pages.first().Height;
    if (PageHeight != 0.0 && Furniture.HeaderTopPt != 0.0) {
        Margins.MarginTopCm = _sane_margin((PageHeight - Furniture.HeaderTopPt) / POINTS_PER_CM);
    }
    if (Furniture.FooterBottomPt != 0.0) {
        Margins.MarginBottomCm = _sane_margin(Furniture.FooterBottomPt / POINTS_PER_CM);
    }
    return Margins;
}

}  // namespace proposal_import
