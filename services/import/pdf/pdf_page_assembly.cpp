#include "services/import/pdf/pdf_page_assembly.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/pdf/pdf_line_classification.h"
#include "services/import/pdf/pdf_reflow.h"
#include "services/import/pdf/proposal_import_pdf_furniture.h"
#include "services/import/pdf_layout/table_detection.h"
#include "utils/numeric.h"

namespace {

// Two list items whose lines start this far apart or less stand at one depth.
constexpr double LIST_INDENT_TOLERANCE_PT = 3.0;

// The depth of each list item from where its line starts: a run of list items (nothing
// else between them) nests an item that starts further right than the one before under it,
// and an item back at an earlier item's start returns to that item's depth.
void set_list_depths(QList<proposal_import::Block>& Blocks, const QHash<qsizetype, double>& Indents) {
    QList<double> Starts;
    for (qsizetype Index = 0; Index < Blocks.size(); ++Index) {
        const auto Found = Indents.constFind(Index);
        if (Found == Indents.cend()) {
            Starts.clear();
            continue;
        }
        const double X = *Found;
        while (!Starts.isEmpty() && Starts.last() > X + LIST_INDENT_TOLERANCE_PT) {
            Starts.removeLast();
        }
        if (Starts.isEmpty() || X > Starts.last() + LIST_INDENT_TOLERANCE_PT) {
            Starts.append(X);
        }
        Blocks[Index].ListLevel = static_cast<int>(Starts.size());
    }
}

using namespace proposal_import;

// A line of the right-hand column stands beside one of the left-hand column when their
// baselines lie at most this many times the larger size apart: the columns of a page keep
// lines of their own pitch, whose baselines need not agree once a heading or a paragraph's
// spacing shifts one of them.
constexpr double BESIDE_BASELINE_EM = 1.0;
// A right-hand line this much smaller than the line beside it is raised or lowered text of
// that line (a note's mark), not a column of its own.
constexpr double BESIDE_SIZE_SHARE = 0.7;
// The right column starts within this share of the page width ...
constexpr double RIGHT_COLUMN_FROM_SHARE = 0.35;
constexpr double RIGHT_COLUMN_TO_SHARE = 0.65;
// ... and at least this share of it right of the left one.
constexpr double COLUMN_DISTANCE_SHARE = 0.3;
// The right starts of the pairs of one page agree this closely, and this many of them make a
// two-column page.
constexpr double COLUMN_START_SPREAD_PT = 14.0;
constexpr int MIN_COLUMN_PAIRS = 3;
// The split lies this far left of the right column, and an element spans both columns when
// it ends this far right of the split.
constexpr double COLUMN_SPLIT_SLACK_PT = 2.0;
// A left-hand element whose column ended this far above the right column's foot or more
// follows both columns.
constexpr double COLUMN_FOOT_SLACK_PT = 1.0;
// A page of three or four columns: each column starts at least this share of the page width
// right of the one before it ...
constexpr double MIN_COLUMN_PITCH_SHARE = 0.15;
// ... and a line of one column stands beside one of the next when it ends before the next
// one starts and fills at least this share of the way there (a column's prose, not a
// form's short label).
constexpr double COLUMN_FILL_SHARE = 0.5;
constexpr qsizetype MAX_PAGE_COLUMNS = 4;
// The white space between two columns of such a page is at least this many ems of the type
// after it: more than a word's space.
constexpr double COLUMN_GUTTER_EM = 0.5;
// Every column start of such a page is confirmed by at least a third as many pairs as the
// best confirmed one.
constexpr qsizetype MIN_COLUMN_SUPPORT_RATIO = 3;

// The left and right edge of an element across the page; a line's right edge as drawn.
std::pair<double, double> horizontal_extent(const PageElement& Element) {
    if (const auto* Line = std::get_if<PdfLinePtr>(&Element.Payload)) {
        return {(*Line)->X(), (*Line)->drawn_right()};
    }
    if (const auto* Table = std::get_if<PdfTable>(&Element.Payload)) {
        if (Table->ColumnEdges.isEmpty()) {
            return {0.0, 0.0};
        }
        return {Table->ColumnEdges.first(), Table->ColumnEdges.last()};
    }
    if (const auto* Row = std::get_if<PdfImageRow>(&Element.Payload)) {
        if (Row->isEmpty()) {
            return {0.0, 0.0};
        }
        double Left = Row->first().X;
        double Right = Row->first().X + Row->first().Width;
        for (const PdfImage& Picture : *Row) {
            Left = std::min(Left, Picture.X);
            Right = std::max(Right, Picture.X + Picture.Width);
        }
        return {Left, Right};
    }
    const PdfRule& Rule = std::get<PdfRule>(Element.Payload);
    return {Rule.X0, Rule.X1};
}

// The line of a text element with one column start, else null.
PdfLinePtr single_column_line(const PageElement& Element) {
    const auto* Line = std::get_if<PdfLinePtr>(&Element.Payload);
    if (Line == nullptr || (*Line)->column_starts().size() != 1) {
        return nullptr;
    }
    return *Line;
}

// Positions in Elements of a left-hand and a right-hand line.
using ColumnPair = std::pair<qsizetype, qsizetype>;

// Whether the right-hand line stands beside the left-hand one: a line's height apart at
// most, far enough right of it, and set in type of its own size.
bool stands_beside(const PdfLine& LeftLine, const PdfLine& RightLine, double PageWidth) {
    const double Size = std::max(LeftLine.PointSize(), RightLine.PointSize());
    return std::fabs(LeftLine.Y - RightLine.Y) <= BESIDE_BASELINE_EM * std::max(Size, 1.0) &&
           RightLine.X() - LeftLine.X() >= COLUMN_DISTANCE_SHARE * PageWidth &&
           RightLine.PointSize() >= BESIDE_SIZE_SHARE * LeftLine.PointSize();
}

// The column pairs of the elements, one for each right-hand line (with the left-hand line
// nearest to its baseline among those it stands beside).
QList<ColumnPair> column_pairs(const QList<PageElement>& Elements, double PageWidth) {
    QList<ColumnPair> Pairs;
    for (qsizetype Right = 0; Right < Elements.size(); ++Right) {
        const PdfLinePtr RightLine = single_column_line(Elements.at(Right));
        if (!RightLine || RightLine->X() < RIGHT_COLUMN_FROM_SHARE * PageWidth ||
            RightLine->X() > RIGHT_COLUMN_TO_SHARE * PageWidth) {
            continue;
        }
        std::optional<qsizetype> Nearest;
        for (qsizetype Left = 0; Left < Elements.size(); ++Left) {
            const PdfLinePtr LeftLine = single_column_line(Elements.at(Left));
            if (Left == Right || !LeftLine || !stands_beside(*LeftLine, *RightLine, PageWidth)) {
                continue;
            }
            const auto distance = [&](qsizetype Index) {
                return std::fabs(std::get<PdfLinePtr>(Elements.at(Index).Payload)->Y - RightLine->Y);
            };
            if (!Nearest || distance(Left) < distance(*Nearest)) {
                Nearest = Left;
            }
        }
        if (Nearest) {
            Pairs.append({*Nearest, Right});
        }
    }
    return Pairs;
}

// The column pairs of a page of several columns, one for each right-hand line: the line it
// stands beside that starts nearest left of it, when that line ends before it and fills most
// of the way to it.
QList<ColumnPair> neighbour_pairs(const QList<PageElement>& Elements, double PageWidth) {
    // The one-column lines as measured once, highest baseline first.
    struct Measured {
        qsizetype Index = 0;
        double X = 0.0;
        double Y = 0.0;
        double Size = 0.0;
        double Right = 0.0;
    };
    QList<Measured> Lines;
    double LargestSize = 1.0;
    for (qsizetype Index = 0; Index < Elements.size(); ++Index) {
        if (const PdfLinePtr Line = single_column_line(Elements.at(Index))) {
            Lines.append({Index, Line->X(), Line->Y, Line->PointSize(), Line->drawn_right()});
            LargestSize = std::max(LargestSize, Lines.last().Size);
        }
    }
    std::stable_sort(Lines.begin(), Lines.end(), [](const Measured& A, const Measured& B) { return A.Y > B.Y; });
    const double Reach = BESIDE_BASELINE_EM * LargestSize;
    QList<ColumnPair> Pairs;
    qsizetype Top = 0;
    for (qsizetype Right = 0; Right < Lines.size(); ++Right) {
        const Measured& RightLine = Lines.at(Right);
        while (Lines.at(Top).Y - RightLine.Y > Reach) {
            ++Top;
        }
        const Measured* Nearest = nullptr;
        for (qsizetype Left = Top; Left < Lines.size() && RightLine.Y - Lines.at(Left).Y <= Reach; ++Left) {
            const Measured& LeftLine = Lines.at(Left);
            const double Size = std::max({LeftLine.Size, RightLine.Size, 1.0});
            const bool Beside = Left != Right && std::fabs(LeftLine.Y - RightLine.Y) <= BESIDE_BASELINE_EM * Size &&
                                RightLine.X - LeftLine.X >= MIN_COLUMN_PITCH_SHARE * PageWidth &&
                                RightLine.Size >= BESIDE_SIZE_SHARE * LeftLine.Size && LeftLine.Right <= RightLine.X;
            if (Beside && (Nearest == nullptr || LeftLine.X > Nearest->X ||
                           (LeftLine.X == Nearest->X &&
                            std::fabs(LeftLine.Y - RightLine.Y) < std::fabs(Nearest->Y - RightLine.Y)))) {
                Nearest = &LeftLine;
            }
        }
        // Both lines are prose across most of a column: pieces of a formula set apart, or a
        // label and its value, are not.
        const auto fills = [&RightLine, Nearest](const Measured& Line) {
            return Line.Right - Line.X >= COLUMN_FILL_SHARE * (RightLine.X - Nearest->X);
        };
        if (Nearest != nullptr && fills(*Nearest) && fills(RightLine)) {
            Pairs.append({Nearest->Index, RightLine.Index});
        }
    }
    return Pairs;
}

// Where the right-hand lines of Pairs start a column, left to right, each with the number of
// pairs that confirm it: three or more whose right lines start within 14 pt of one another
// (the least of them the start); the starts closer than a column's width after it are its own
// (its indented lines).
QList<std::pair<double, qsizetype>> confirmed_column_starts(const QList<PageElement>& Elements,
                                                            const QList<ColumnPair>& Pairs, double PageWidth) {
    QList<double> Starts;
    for (const ColumnPair& Pair : Pairs) {
        Starts.append(std::get<PdfLinePtr>(Elements.at(Pair.second).Payload)->X());
    }
    std::sort(Starts.begin(), Starts.end());
    QList<std::pair<double, qsizetype>> Found;
    qsizetype First = 0;
    while (First + MIN_COLUMN_PAIRS <= Starts.size()) {
        if (Starts.at(First + MIN_COLUMN_PAIRS - 1) - Starts.at(First) > COLUMN_START_SPREAD_PT) {
            ++First;
            continue;
        }
        const double Start = Starts.at(First);
        const qsizetype Begin = First;
        while (First < Starts.size() && Starts.at(First) < Start + MIN_COLUMN_PITCH_SHARE * PageWidth) {
            ++First;
        }
        Found.append({Start, First - Begin});
    }
    return Found;
}

// Where the columns after the first start on a page of three or four columns, left to
// right: each from three or more pairs whose right lines start within 14 pt of one another,
// and from at least a third as many pairs as the best confirmed column start (a figure's
// captions side by side in one column of two are no columns of the page); the least of those
// starts less 2 pt. Empty for a page of fewer columns, and for one of more (a form or a
// table set as lines).
QList<double> several_column_splits(const QList<PageElement>& Elements, const QList<ColumnPair>& Pairs,
                                    double PageWidth) {
    const QList<std::pair<double, qsizetype>> Found = confirmed_column_starts(Elements, Pairs, PageWidth);
    qsizetype Strongest = 0;
    for (const auto& [Start, Count] : Found) {
        Strongest = std::max(Strongest, Count);
    }
    QList<double> Splits;
    for (const auto& [Start, Count] : Found) {
        if (Count * MIN_COLUMN_SUPPORT_RATIO >= Strongest) {
            Splits.append(Start - COLUMN_SPLIT_SLACK_PT);
        }
    }
    if (Splits.size() < 2 || Splits.size() >= MAX_PAGE_COLUMNS) {
        return {};
    }
    return Splits;
}

// A line that a page of several columns draws across its columns in one (the lines of one
// height in each column, drawn as one line) as a line for each column: its runs go left to
// right from column to column, each run inside one column, and where the line passes into
// the next column a gutter lies before the run that starts it, at that column's start. Any
// other line stays whole.
QList<PdfLinePtr> lines_of_columns(const PdfLinePtr& Line, const QList<double>& Splits) {
    const auto column_of = [&Splits](double X) {
        return std::count_if(Splits.cbegin(), Splits.cend(), [X](double Split) { return X >= Split; });
    };
    QList<PdfLinePtr> Pieces;
    qsizetype Column = -1;
    PdfRunPtr Previous;
    for (const PdfRunPtr& Run : Line->Runs) {
        if (Pieces.isEmpty()) {
            auto Piece = std::make_shared<PdfLine>();
            Piece->PageIndex = Line->PageIndex;
            Piece->Y = Line->Y;
            Pieces.append(Piece);
        }
        if (!Run->Text.trimmed().isEmpty()) {
            const qsizetype RunColumn = column_of(Run->X);
            if (RunColumn < Splits.size() && Run->drawn_right() > Splits.at(RunColumn) + COLUMN_SPLIT_SLACK_PT) {
                return {Line};
            }
            if (Column >= 0 && RunColumn != Column) {
                const double Split = Splits.at(RunColumn - 1);
                const double Gutter = Run->X - Previous->drawn_right();
                if (RunColumn < Column || Run->X > Split + COLUMN_SPLIT_SLACK_PT + COLUMN_START_SPREAD_PT ||
                    Gutter < COLUMN_GUTTER_EM * std::max(Run->PointSize, 1.0)) {
                    return {Line};
                }
                auto Piece = std::make_shared<PdfLine>();
                Piece->PageIndex = Line->PageIndex;
                Piece->Y = Run->Y;
                Pieces.append(Piece);
            }
            Column = RunColumn;
            Previous = Run;
        }
        Pieces.last()->Runs.append(Run);
    }
    if (Pieces.size() < 2) {
        return {Line};
    }
    return Pieces;
}

// Whether an element reaches across a split from the column left of it: a table, picture
// row or rule, or a line of text across columns. A line that pairs with one across a split
// is a column's own line, however far its estimated width reaches.
bool spans_columns(const QList<PageElement>& Elements, qsizetype Index, const QList<double>& Splits,
                   const QList<ColumnPair>& Pairs) {
    if (std::holds_alternative<PdfLinePtr>(Elements.at(Index).Payload) &&
        std::any_of(Pairs.cbegin(), Pairs.cend(),
                    [Index](const ColumnPair& Pair) { return Pair.first == Index || Pair.second == Index; })) {
        return false;
    }
    const auto [Left, Right] = horizontal_extent(Elements.at(Index));
    return std::any_of(Splits.cbegin(), Splits.cend(), [Left = Left, Right = Right](double Split) {
        return Left < Split && Right > Split + COLUMN_SPLIT_SLACK_PT;
    });
}

// The piece from First to Last (exclusive), when it holds a column pair: each column in
// turn, left to right (an element belongs to the column its left edge stands in), each in
// sorted order; then what follows the columns. A piece closed by an element across the
// columns, or whose first column ended above the foot of the others, goes on below that
// foot with the text after the columns, which begins in the first column as that column
// did (a heading under a section in columns).
void read_columns(QList<PageElement>& Elements, qsizetype First, qsizetype Last, const QList<double>& Splits,
                  const QList<ColumnPair>& Pairs, bool ClosedAcross) {
    const auto Inside = [First, Last](qsizetype Index) { return Index >= First && Index < Last; };
    if (std::none_of(Pairs.cbegin(), Pairs.cend(),
                     [&Inside](const ColumnPair& Pair) { return Inside(Pair.first) && Inside(Pair.second); })) {
        return;
    }
    QList<QList<PageElement>> Columns(Splits.size() + 1);
    for (qsizetype Index = First; Index < Last; ++Index) {
        PageElement Element = Elements.at(Index);
        Element.StartsColumn = false;
        Element.ColumnLeft = 0.0;
        Element.ColumnRight = 0.0;
        const double Left = horizontal_extent(Element).first;
        Columns[std::count_if(Splits.cbegin(), Splits.cend(), [Left](double Split) { return Left >= Split; })].append(
            Element);
    }
    // A pair whose lines both start in one column (its right line left of where this page's
    // next column starts) makes no columns of the piece: it keeps its order.
    if (std::count_if(Columns.cbegin(), Columns.cend(),
                      [](const QList<PageElement>& Column) { return !Column.isEmpty(); }) < 2) {
        return;
    }
    QList<PageElement>& LeftSide = Columns.first();
    std::optional<double> Foot;
    for (qsizetype Column = 1; Column < Columns.size(); ++Column) {
        for (const PageElement& Element : Columns.at(Column)) {
            const double Bottom = _element_extent(Element.Kind, Element.Payload).Bottom;
            Foot = Foot ? std::min(*Foot, Bottom) : Bottom;
        }
    }
    QList<PageElement> After;
    for (qsizetype Index = 1; Foot && Index < LeftSide.size(); ++Index) {
        if (_element_extent(LeftSide.at(Index).Kind, LeftSide.at(Index).Payload).Top > *Foot) {
            continue;
        }
        const double Above = _element_extent(LeftSide.at(Index - 1).Kind, LeftSide.at(Index - 1).Payload).Bottom;
        if (ClosedAcross || Above > *Foot + COLUMN_FOOT_SLACK_PT) {
            After = LeftSide.mid(Index);
            LeftSide.resize(Index);
        }
        break;
    }
    bool Opened = false;
    for (QList<PageElement>& Column : Columns) {
        if (Column.isEmpty()) {
            continue;
        }
        Column.first().StartsColumn = Opened;
        Opened = true;
        if (Splits.size() < 2) {
            continue;
        }
        double Left = horizontal_extent(Column.first()).first;
        double Right = horizontal_extent(Column.first()).second;
        for (const PageElement& Element : Column) {
            Left = std::min(Left, horizontal_extent(Element).first);
            Right = std::max(Right, horizontal_extent(Element).second);
        }
        for (PageElement& Element : Column) {
            Element.ColumnLeft = Left;
            Element.ColumnRight = Right;
        }
    }
    Columns.append(After);
    qsizetype Index = First;
    for (const QList<PageElement>& Column : Columns) {
        for (const PageElement& Element : Column) {
            Elements[Index++] = Element;
        }
    }
}

// The paragraph that the cover's lines of one look make, one line after another.
struct CoverParagraph {
    qsizetype Index = -1;  // in the block list; -1 before the first
    QList<Run> Runs{};
    double Size = 0.0;
    bool IsBold = false;
};

// A line of the cover (a title, a subtitle) becomes a paragraph, aligned as it stands; the
// next line of the same look right under it carries that paragraph on. A large gap found
// above the line (waiting for the block at Blocks' end) starts a new one.
void place_cover_line(QList<Block>& Blocks, CoverParagraph& Cover, const PdfLinePtr& Line, const PdfPageLayout& Page,
                      const std::optional<PendingGap>& Pending, const SavedFaces& Faces) {
    const QList<Run> Runs = _pdf_runs(*Line, Faces);
    const double Size = round_to_places(Line->PointSize(), 1);
    const bool AfterGap = Pending && Pending->Index >= Blocks.size();
    if (Cover.Index >= 0 && Cover.Index == Blocks.size() - 1 && Cover.Size == Size &&
        Cover.IsBold == Line->IsAllBold() && !AfterGap && !Cover.Runs.isEmpty() && !Runs.isEmpty()) {
        if (!Cover.Runs.last().Text.endsWith(u' ')) {
            Cover.Runs.last().Text += u' ';
        }
        Cover.Runs.append(Runs);
        Block Joined = _text_block(QStringLiteral("paragraph"), Cover.Runs, 0, Blocks.last().Align);
        Joined.SpaceBeforePt = Blocks.last().SpaceBeforePt;
        Blocks.last() = Joined;
        return;
    }
    Block Made = _text_block(QStringLiteral("paragraph"), Runs, 0, _pdf_alignment(*Line, Page));
    if (Made.PlainText.isEmpty()) {
        return;
    }
    Blocks.append(Made);
    Cover = {Blocks.size() - 1, Runs, Size, Line->IsAllBold()};
}

// The page as the lines of one column of a page of several columns see it: a page of that
// column's lines alone, whose centre is the column's. Any other element sees the page.
struct ColumnView {
    double Left = 0.0;
    double Right = 0.0;
    PdfPageLayout Page{};
};

const PdfPageLayout& page_seen_from(const PageElement& Element, const PdfPageLayout& Page,
                                    const QList<PageElement>& Elements, std::deque<ColumnView>& Views) {
    if (Element.ColumnRight <= Element.ColumnLeft) {
        return Page;
    }
    for (const ColumnView& View : Views) {
        if (View.Left == Element.ColumnLeft && View.Right == Element.ColumnRight) {
            return View.Page;
        }
    }
    ColumnView View{Element.ColumnLeft, Element.ColumnRight, Page};
    View.Page.Width = Element.ColumnLeft + Element.ColumnRight;
    View.Page.Lines.clear();
    for (const PageElement& Other : Elements) {
        const auto* Line = std::get_if<PdfLinePtr>(&Other.Payload);
        if (Line != nullptr && Other.ColumnLeft == Element.ColumnLeft && Other.ColumnRight == Element.ColumnRight) {
            View.Page.Lines.append(*Line);
        }
    }
    Views.push_back(View);
    return Views.back().Page;
}

// The page's elements as gathered: tables, the lines no table holds, picture rows, and the
// rules that are neither a table's border nor near-white.
QList<PageElement> page_elements(const PdfPageLayout& Page, const QList<PdfTable>& Tables) {
    QList<PageElement> Elements;
    for (const PdfTable& Table : Tables) {
        Elements.append({.SortPosition = Table.Top, .Kind = QStringLiteral("table"), .Payload = Table});
    }
    for (const PdfLinePtr& Line : Page.Lines) {
        const bool InTable = std::any_of(Tables.cbegin(), Tables.cend(),
                                         [&Line](const PdfTable& Table) { return _line_inside_table(Line, Table); });
        if (!InTable) {
            Elements.append({.SortPosition = Line->Y, .Kind = QStringLiteral("line"), .Payload = Line});
        }
    }
    for (const PdfImageRow& Row : _image_rows(Page.Images)) {
        double Centre = Row.first().Y + Row.first().Height / 2.0;
        for (const PdfImage& Picture : Row) {
            Centre = std::max(Centre, Picture.Y + Picture.Height / 2.0);
        }
        Elements.append({.SortPosition = Centre, .Kind = QStringLiteral("images"), .Payload = Row});
    }
    QList<PageElement> Dividers;
    for (const PdfRule& Rule : Page.Rules) {
        const bool IsBorder = std::any_of(Tables.cbegin(), Tables.cend(), [&Rule](const PdfTable& Table) {
            return Rule.Y >= Table.Bottom - RULE_TABLE_SLACK_PT && Rule.Y <= Table.Top + RULE_TABLE_SLACK_PT;
        });
        if (!IsBorder && !_is_near_white(Rule.Color)) {
            Dividers.append({.SortPosition = Rule.Y, .Kind = QStringLiteral("rule"), .Payload = Rule});
            if (Dividers.size() > MAX_PAGE_DIVIDERS) {
                return Elements;
            }
        }
    }
    Elements.append(Dividers);
    return Elements;
}

}  // namespace

namespace proposal_import {

std::optional<double> _column_split(const QList<PageElement>& Elements, double PageWidth) {
    if (PageWidth <= 0.0) {
        return std::nullopt;
    }
    const QList<std::pair<double, qsizetype>> Found =
        confirmed_column_starts(Elements, column_pairs(Elements, PageWidth), PageWidth);
    if (Found.isEmpty()) {
        return std::nullopt;
    }
    return Found.first().first - COLUMN_SPLIT_SLACK_PT;
}

QList<PageElement> _reading_order(QList<PageElement> Elements, double PageWidth) {
    std::stable_sort(Elements.begin(), Elements.end(),
                     [](const PageElement& A, const PageElement& B) { return A.SortPosition > B.SortPosition; });
    if (PageWidth <= 0.0) {
        return Elements;
    }
    QList<ColumnPair> Pairs = neighbour_pairs(Elements, PageWidth);
    QList<double> Splits = several_column_splits(Elements, Pairs, PageWidth);
    if (!Splits.isEmpty()) {
        QList<PageElement> Cut;
        for (const PageElement& Element : Elements) {
            const auto* Line = std::get_if<PdfLinePtr>(&Element.Payload);
            if (Line == nullptr) {
                Cut.append(Element);
                continue;
            }
            for (const PdfLinePtr& Piece : lines_of_columns(*Line, Splits)) {
                PageElement Part = Element;
                Part.Payload = Piece;
                Cut.append(Part);
            }
        }
        if (Cut.size() != Elements.size()) {
            Elements = Cut;
            Pairs = neighbour_pairs(Elements, PageWidth);
        }
    } else {
        const std::optional<double> Split = _column_split(Elements, PageWidth);
        if (!Split) {
            return Elements;
        }
        Splits = {*Split};
        Pairs = column_pairs(Elements, PageWidth);
    }
    qsizetype PieceStart = 0;
    for (qsizetype Index = 0; Index <= Elements.size(); ++Index) {
        const bool Across = Index < Elements.size() && spans_columns(Elements, Index, Splits, Pairs);
        if (Index == Elements.size() || Across) {
            read_columns(Elements, PieceStart, Index, Splits, Pairs, Across);
            PieceStart = Index + 1;
        }
    }
    return Elements;
}

ElementExtent _element_extent(const QString& Kind, const ElementPayload& Payload) {
    if (Kind == QStringLiteral("table")) {
        const PdfTable& Table = std::get<PdfTable>(Payload);
        return {Table.Top, Table.Bottom};
    }
    if (Kind == QStringLiteral("images")) {
        const PdfImageRow& Row = std::get<PdfImageRow>(Payload);
        double Top = Row.isEmpty() ? 0.0 : Row.first().Top();
        double Bottom = Row.isEmpty() ? 0.0 : Row.first().Y;
        for (const PdfImage& Picture : Row) {
            Top = std::max(Top, Picture.Top());
            Bottom = std::min(Bottom, Picture.Y);
        }
        return {Top, Bottom};
    }
    if (Kind == QStringLiteral("rule")) {
        const double Y = std::get<PdfRule>(Payload).Y;
        return {Y, Y};
    }
    const PdfLinePtr& Line = std::get<PdfLinePtr>(Payload);
    return {Line->Y + Line->PointSize(), Line->Y};
}

std::optional<PendingGap> _apply_gap(QList<Block>& Blocks, const std::optional<PendingGap>& Pending) {
    if (!Pending) {
        return std::nullopt;
    }
    if (Blocks.size() <= Pending->Index) {
        return Pending;
    }
    Block& Receiver = Blocks[Pending->Index];
    Receiver.SpaceBeforePt = std::max(Receiver.SpaceBeforePt, round_to_places(Pending->Gap, 1));
    return std::nullopt;
}

PdfParagraph _place_element(QList<Block>& Blocks, PdfParagraph Paragraph, const PageElement& Element, double BodySize,
                            const HeadingSizeLevels& HeadingLevels, double MedianLength, const PdfPageLayout& Page,
                            const SavedFaces& Faces) {
    if (const auto* Line = std::get_if<PdfLinePtr>(&Element.Payload)) {
        return _consume_line(Blocks, std::move(Paragraph), *Line, BodySize, HeadingLevels, MedianLength, Page, Faces);
    }
    Paragraph = _flush_paragraph(Blocks, Paragraph, &Page, Faces);
    if (const auto* Table = std::get_if<PdfTable>(&Element.Payload)) {
        Blocks.append(_pdf_table_block(*Table, Faces));
    } else if (const auto* Row = std::get_if<PdfImageRow>(&Element.Payload)) {
        Blocks.append(_pdf_image_block(*Row));
    } else {
        Blocks.append(_pdf_rule_block(std::get<PdfRule>(Element.Payload), Page));
    }
    return Paragraph;
}

QList<Block> _pages_to_blocks(QList<PdfPageLayout>& Pages, const SavedFaces& Faces, QString* CoverTitle,
                              QStringList* RepeatedRows) {
    const double BodySize = _body_point_size(Pages);
    const HeadingSizeLevels HeadingLevels = _heading_size_levels(Pages, BodySize);
    const QList<PdfLinePtr> CoverLines = _cover_lines(Pages, BodySize);
    const auto HyphenatedWords = std::make_shared<const QSet<QString>>(_document_hyphenated_words(Pages));
    for (PdfPageLayout& Page : Pages) {
        Page.HyphenatedWords = HyphenatedWords;
    }
    CoverParagraph Cover;
    qsizetype FirstCover = -1;
    QList<Block> Blocks;
    PdfParagraph Paragraph;
    // Where each list item's line starts, by its block: the depths of nested lists.
    QHash<qsizetype, double> ListIndents;
    // Counted page by page as they are made: a document past the block limit stops at the
    // page that takes it there.
    ImportBlockTally Tally;
    qsizetype Counted = 0;
    for (qsizetype PageOrdinal = 0; PageOrdinal < Pages.size(); ++PageOrdinal) {
        PdfPageLayout& Page = Pages[PageOrdinal];
        // Tables are found on the lines as read, before lone markers join their items.
        const QList<PdfTable> Tables = detect_tables(Page);
        Page.Lines = _merge_orphan_markers(Page.Lines);
        const QList<PageElement> Elements = _reading_order(page_elements(Page, Tables), Page.Width);

        const qsizetype BlockCountAtPageStart = Blocks.size();
        QList<PdfLinePtr> TextLines;
        for (const PageElement& Element : Elements) {
            if (const auto* Line = std::get_if<PdfLinePtr>(&Element.Payload)) {
                TextLines.append(*Line);
            }
        }
        const double MedianLength = _median_line_length(TextLines);
        std::optional<double> PreviousBottom;
        std::optional<PendingGap> Pending;
        // The page as the element last placed saw it, which the paragraph being collected is
        // flushed on.
        std::deque<ColumnView> Views;
        const PdfPageLayout* Seen = &Page;
        for (const PageElement& Element : Elements) {
            const ElementExtent Extent = _element_extent(Element.Kind, Element.Payload);
            if (!PreviousBottom || Element.StartsColumn) {
                PreviousBottom = Extent.Bottom;
            } else {
                if (*PreviousBottom - Extent.Top > LARGE_GAP_PT) {
                    Paragraph = _flush_paragraph(Blocks, Paragraph, Seen, Faces);
                    Pending = _apply_gap(Blocks, Pending);
                    Pending = PendingGap{Blocks.size(), *PreviousBottom - Extent.Top};
                }
                PreviousBottom = std::min(*PreviousBottom, Extent.Bottom);
            }
            const PdfPageLayout& ElementPage = page_seen_from(Element, Page, Elements, Views);
            if (const auto* Line = std::get_if<PdfLinePtr>(&Element.Payload); Line && CoverLines.contains(*Line)) {
                Paragraph = _flush_paragraph(Blocks, Paragraph, Seen, Faces);
                Seen = &ElementPage;
                place_cover_line(Blocks, Cover, *Line, ElementPage, Pending, Faces);
                if (FirstCover < 0) {
                    FirstCover = Cover.Index;
                }
                Pending = _apply_gap(Blocks, Pending);
                continue;
            }
            const qsizetype Before = Blocks.size();
            Seen = &ElementPage;
            Paragraph = _place_element(Blocks, std::move(Paragraph), Element, BodySize, HeadingLevels, MedianLength,
                                       ElementPage, Faces);
            if (const auto* Line = std::get_if<PdfLinePtr>(&Element.Payload);
                Line != nullptr && Blocks.size() > Before &&
                (Blocks.last().Kind == u"bullet" || Blocks.last().Kind == u"number")) {
                ListIndents.insert(Blocks.size() - 1, (*Line)->X());
            }
            Pending = _apply_gap(Blocks, Pending);
        }
        Paragraph = _flush_paragraph(Blocks, Paragraph, Seen, Faces);
        _apply_gap(Blocks, Pending);

        for (qsizetype Index = BlockCountAtPageStart; Index < Blocks.size(); ++Index) {
            Blocks[Index].SourcePage = static_cast<int>(PageOrdinal) + 1;
        }
        if (PageOrdinal != 0 && Blocks.size() > BlockCountAtPageStart &&
            !_joined_across_page(Blocks, BlockCountAtPageStart, RepeatedRows)) {
            Blocks[BlockCountAtPageStart].PageBreakBefore = true;
        }
        for (; Counted < Blocks.size(); ++Counted) {
            Tally.add(Blocks[Counted]);
        }
    }
    if (CoverTitle != nullptr) {
        *CoverTitle = FirstCover >= 0 ? Blocks.at(FirstCover).PlainText : QString();
    }
    set_list_depths(Blocks, ListIndents);
    return _merge_leader_rows(_merge_wrapped_headings(Blocks));
}

}  // namespace proposal_import
