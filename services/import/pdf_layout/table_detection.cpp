#include "services/import/pdf_layout/table_detection.h"
#include "services/import/base/word_count.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "services/import/pdf_layout/layout_geometry.h"
#include "services/import/pdf_layout/pdf_reading_clock.h"
#include "services/import/pdf_layout/ruled_cells.h"
#include "utils/text_utils.h"

namespace {

using namespace pdf_layout_reader;

double text_middle(const PdfLine& Line) {
    return Line.Y + 0.35 * Line.PointSize();
}

bool is_blank(const QString& Text) {
    return trim_unicode(Text).isEmpty();
}

double upper_median(QList<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values.at(Values.size() / 2);
}

bool within_left_right(const PdfLine& Line, double Left, double Right) {
    const double X = Line.X();
    return Left - EDGE_TOLERANCE <= X && X <= Right;
}

PdfLinePtr new_cell_line(int PageIndex, const PdfRunPtr& Run) {
    auto Line = std::make_shared<PdfLine>();
    Line->PageIndex = PageIndex;
    Line->Runs.append(Run);
    Line->Y = Run->Y;
    return Line;
}

// The runs of every line on one baseline, left to right: a writer may draw each cell of a
// table row as a line of its own.
struct VisualLine {
    double Y = 0.0;
    double Size = 0.0;
    QList<PdfRunPtr> Runs;
    QList<PdfLinePtr> Sources;
};

QList<VisualLine> visual_lines(const QList<PdfLinePtr>& Lines) {
    QList<PdfLinePtr> Ordered = Lines;
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [](const PdfLinePtr& A, const PdfLinePtr& B) { return A->Y > B->Y; });
    QList<VisualLine> Visual;
    for (const PdfLinePtr& Line : Ordered) {
        if (Visual.isEmpty() || std::abs(Visual.last().Y - Line->Y) > 1.0) {
            Visual.append(VisualLine{Line->Y, 0.0, {}, {}});
        }
        VisualLine& Current = Visual.last();
        Current.Size = std::max(Current.Size, Line->PointSize());
        Current.Sources.append(Line);
        for (const PdfRunPtr& Run : Line->Runs) {
            if (!is_blank(Run->Text)) {
                Current.Runs.append(Run);
            }
        }
    }
    for (VisualLine& Line : Visual) {
        std::stable_sort(Line.Runs.begin(), Line.Runs.end(),
                         [](const PdfRunPtr& A, const PdfRunPtr& B) { return A->X < B->X; });
    }
    return Visual;
}

struct ColumnExtent {
    double Left = 0.0;
    double Right = 0.0;
};

// The columns a header line sets: its runs in groups parted by white space of at least
// HEADER_GAP_EM, each group short, a label rather than a sentence. Empty when the line is no
// header: fewer than MIN_UNSHADED_TABLE_COLUMNS labels, a label of many words or ending as
// a sentence or clause does, or fewer than two labels with a letter.
QList<ColumnExtent> header_columns(const VisualLine& Line) {
    QList<ColumnExtent> Columns;
    QStringList Labels;
    double PreviousRight = 0.0;
    for (const PdfRunPtr& Run : Line.Runs) {
        if (Columns.isEmpty() || Run->X - PreviousRight >= HEADER_GAP_EM * std::max(Run->PointSize, 1.0)) {
            Columns.append({Run->X, Run->drawn_right()});
            Labels.append(Run->Text);
        } else {
            Columns.last().Right = std::max(Columns.last().Right, Run->drawn_right());
            Labels.last() += Run->Text;
        }
        PreviousRight = std::max(PreviousRight, Run->drawn_right());
    }
    if (Columns.size() < MIN_UNSHADED_TABLE_COLUMNS) {
        return {};
    }
    int WithLetters = 0;
    for (const QString& Label : Labels) {
        const QString Text = trim_unicode(Label);
        if (whitespace_word_count(Text) > MAX_HEADER_LABEL_WORDS || Text.endsWith(u'.') || Text.endsWith(u',') ||
            Text.endsWith(u';')) {
            return {};
        }
        if (std::any_of(Text.cbegin(), Text.cend(), [](QChar Character) { return Character.isLetter(); })) {
            ++WithLetters;
        }
    }
    return WithLetters >= 2 ? Columns : QList<ColumnExtent>();
}

// The run in pieces at the white space where the next column begins: a writer draws the end
// of one cell and the start of the next as one piece when they stand close. Only a gap wider
// than a word space (CELL_GAP_EM) parts two cells, so prose is never cut into a row.
QList<PdfRunPtr> cut_at_columns(const PdfRunPtr& Whole, const QList<ColumnExtent>& Columns) {
    QList<PdfRunPtr> Pieces;
    PdfRunPtr Run = Whole;
    for (qsizetype Column = 1; Column < Columns.size(); ++Column) {
        if (Run->CharX.size() != Run->Text.size() || Run->X >= Columns.at(Column).Left - EDGE_TOLERANCE ||
            Run->drawn_right() <= Columns.at(Column).Left) {
            continue;
        }
        // The last word that starts before the column's label ends, after a wide gap.
        qsizetype Cut = -1;
        for (qsizetype Index = 1; Index < Run->Text.size(); ++Index) {
            if (Run->Text.at(Index).isSpace() || !Run->Text.at(Index - 1).isSpace() ||
                Run->CharX.at(Index) > Columns.at(Column).Left + EDGE_TOLERANCE) {
                continue;
            }
            qsizetype WordEnd = Index - 1;
            while (WordEnd > 0 && Run->Text.at(WordEnd).isSpace()) {
                --WordEnd;
            }
            const double Advance = WordEnd > 0 ? (Run->CharX.at(WordEnd) - Run->CharX.first()) / WordEnd : 0.0;
            if (Run->CharX.at(Index) - (Run->CharX.at(WordEnd) + Advance) >= CELL_GAP_EM * Run->PointSize) {
                Cut = Index;
            }
        }
        if (Cut < 0) {
            continue;
        }
        auto [Left, Right] = split_run(*Run, Cut);
        Pieces.append(Left);
        Run = Right;
    }
    Pieces.append(Run);
    return Pieces;
}

// Whether Text is all a figure's characters, as a table prints one ("2.6", "-1.7", "12,000",
// "(3.4)", "45%").
bool is_table_figure(const QString& Text) {
    static const QRegularExpression FIGURE(QStringLiteral(R"(^[\d.,%()\s-]+$)"));
    return FIGURE.match(Text).hasMatch();
}

// The column of each visible run of the line, in the line's order: the column whose label it
// stands over, else the nearest column to its left. A run over several labels is a cell the
// writer merged across them (a budget's "Total direct costs" row) when it stops short of the
// last column and the line has a cell right of it; it belongs to the first of them. Empty
// when a run spans labels otherwise or starts well left of the first: the line is no row of
// the table.
QList<QPair<int, PdfRunPtr>> runs_in_columns(const VisualLine& Line, const QList<ColumnExtent>& Columns) {
    QList<QPair<int, PdfRunPtr>> Placed;
    // The last column a merged cell of the line covers, when it has one.
    std::optional<qsizetype> MergedTo;
    for (const PdfRunPtr& Whole : Line.Runs) {
        const QList<PdfRunPtr> Pieces = cut_at_columns(Whole, Columns);
        // A run cut where a figure begins holds two cells; one cut between words is one cell.
        const bool HoldsAFigure = std::any_of(Pieces.cbegin() + 1, Pieces.cend(), [](const PdfRunPtr& Piece) {
            return is_table_figure(trim_unicode(Piece->Text));
        });
        if (Placed.isEmpty() && !HoldsAFigure && !trim_unicode(Whole->Text).isEmpty() &&
            Whole->X >= Columns.first().Left - COLUMN_MATCH_TOLERANCE) {
            QList<qsizetype> Under;
            for (qsizetype Index = 0; Index < Columns.size(); ++Index) {
                if (Whole->X < Columns.at(Index).Right + 1.0 && Whole->drawn_right() > Columns.at(Index).Left - 1.0) {
                    Under.append(Index);
                }
            }
            if (Under.size() > 1 && Under.last() < Columns.size() - 1) {
                MergedTo = Under.last();
                Placed.append({static_cast<int>(Under.first()), Whole});
                continue;
            }
        }
        for (const PdfRunPtr& Run : Pieces) {
            const double Left = Run->X;
            const double Right = Run->drawn_right();
            if (Left < Columns.first().Left - COLUMN_MATCH_TOLERANCE) {
                return {};
            }
            int Column = -1;
            int Over = 0;
            for (qsizetype Index = 0; Index < Columns.size(); ++Index) {
                if (Left < Columns.at(Index).Right + 1.0 && Right > Columns.at(Index).Left - 1.0) {
                    Column = static_cast<int>(Index);
                    ++Over;
                }
            }
            if (Over > 1) {
                return {};
            }
            if (Over == 0) {
                Column = 0;
                for (qsizetype Index = 0; Index < Columns.size(); ++Index) {
                    if (Columns.at(Index).Left <= Left) {
                        Column = static_cast<int>(Index);
                    }
                }
            }
            Placed.append({Column, Run});
        }
    }
    if (MergedTo && std::none_of(Placed.cbegin(), Placed.cend(),
                                 [&MergedTo](const QPair<int, PdfRunPtr>& Each) { return Each.first > *MergedTo; })) {
        return {};
    }
    return Placed;
}

// A row of a table read under its header while it is being built: each column's lines and
// the baseline of its lowest one.
struct OpenRow {
    PdfRow Cells;
    QList<std::optional<double>> LowestY;
};

// Whether the line carries on the cells of Row (their text wrapped) rather than opening a
// row: each of its cells is the next line of the cell above it in the row, and it does not
// fill every cell the row has, as a row of its own does.
bool carries_on(const OpenRow& Row, const QSet<int>& Columns, double Y, double Size) {
    int RowColumns = 0;
    for (const std::optional<double>& Lowest : Row.LowestY) {
        RowColumns += Lowest.has_value() ? 1 : 0;
    }
    if (Columns.size() >= RowColumns) {
        return false;
    }
    for (const int Column : Columns) {
        const std::optional<double> Lowest = Row.LowestY.at(Column);
        if (!Lowest || *Lowest - Y <= 0.0 || *Lowest - Y > CELL_LINE_PITCH_EM * Size) {
            return false;
        }
    }
    return true;
}

void add_line_to_row(OpenRow& Row, const QList<QPair<int, PdfRunPtr>>& Placed, int PageIndex, double Y) {
    QSet<int> Added;
    for (const auto& [Column, Run] : Placed) {
        PdfCell& Cell = Row.Cells[Column];
        if (Added.contains(Column)) {
            Cell.last()->append_apart(Run);
        } else {
            Cell.append(new_cell_line(PageIndex, Run));
            Cell.last()->Y = Y;
            Added.insert(Column);
        }
        Row.LowestY[Column] = Y;
    }
}

int filled_cells(const PdfRow& Row) {
    return static_cast<int>(
        std::count_if(Row.cbegin(), Row.cend(), [](const PdfCell& Cell) { return !Cell.isEmpty(); }));
}

bool ends_on_one_edge(const QList<double>& Lefts, const QList<double>& Rights) {
    if (Lefts.size() < 2 || Rights.size() < 2) {
        return false;
    }
    const auto [LeftLow, LeftHigh] = std::minmax_element(Lefts.begin(), Lefts.end());
    const auto [RightLow, RightHigh] = std::minmax_element(Rights.begin(), Rights.end());
    return *RightHigh - *RightLow <= 1.5 && *LeftHigh - *LeftLow > EDGE_TOLERANCE;
}

// Right when the column's cells end on one edge while they start apart, counting its label
// (figures of one width start together, and only a label of another width shows their edge)
// or not (a label may stand otherwise than the figures under it); else the text-column rule.
QString headed_column_alignment(const QList<double>& Lefts, const QList<double>& Rights, const PdfCell& Label) {
    QList<double> WithLabelLefts = Lefts;
    QList<double> WithLabelRights = Rights;
    for (const PdfLinePtr& Line : Label) {
        WithLabelLefts.append(Line->X());
        double Right = Line->X();
        for (const PdfRunPtr& Run : Line->Runs) {
            Right = std::max(Right, Run->drawn_right());
        }
        WithLabelRights.append(Right);
    }
    if (ends_on_one_edge(Lefts, Rights) || ends_on_one_edge(WithLabelLefts, WithLabelRights)) {
        return QStringLiteral("right");
    }
    return _column_alignment(Lefts, Rights);
}

// The table whose header is Lines[Header], and the index after its last line; absent when
// fewer than MIN_HEADED_TABLE_ROWS rows of two cells or more stand under it.
std::optional<std::pair<PdfTable, qsizetype>> table_under_header(const QList<VisualLine>& Lines, qsizetype Header,
                                                                 int PageIndex) {
    const QList<ColumnExtent> Columns = header_columns(Lines.at(Header));
    if (Columns.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype ColumnCount = Columns.size();
    const auto new_row = [ColumnCount]() {
        return OpenRow{PdfRow(ColumnCount), QList<std::optional<double>>(ColumnCount)};
    };
    QList<OpenRow> Rows = {new_row()};
    add_line_to_row(Rows.last(), runs_in_columns(Lines.at(Header), Columns), PageIndex, Lines.at(Header).Y);
    double LargestSize = Lines.at(Header).Size;
    qsizetype End = Header + 1;
    for (; End < Lines.size(); ++End) {
        const VisualLine& Line = Lines.at(End);
        const double Above = Lines.at(End - 1).Y;
        if (Line.Size > LargestSize + 1.0 || Above - Line.Y >= std::max(Lines.at(End - 1).Size, 8.0) * 3.0) {
            break;
        }
        const QList<QPair<int, PdfRunPtr>> Placed = runs_in_columns(Line, Columns);
        if (Placed.isEmpty()) {
            break;
        }
        QSet<int> Used;
        for (const auto& Each : Placed) {
            Used.insert(Each.first);
        }
        // A cell merged across columns opens a row: a wrapped cell stays in its column.
        const bool Merges = std::any_of(Placed.cbegin(), Placed.cend(), [&Columns](const QPair<int, PdfRunPtr>& Each) {
            return Each.first + 1 < Columns.size() &&
                   Each.second->drawn_right() > Columns.at(Each.first + 1).Left - 1.0;
        });
        if (Merges || !carries_on(Rows.last(), Used, Line.Y, Line.Size)) {
            // A line of one cell that starts left of the table's first column is the text
            // that follows the table.
            if (Used.size() == 1 && Line.Runs.first()->X < Columns.first().Left - 1.0) {
                break;
            }
            Rows.append(new_row());
        }
        add_line_to_row(Rows.last(), Placed, PageIndex, Line.Y);
        LargestSize = std::max(LargestSize, Line.Size);
    }
    const int FullRows = static_cast<int>(
        std::count_if(Rows.cbegin() + 1, Rows.cend(), [](const OpenRow& Row) { return filled_cells(Row.Cells) >= 2; }));
    if (FullRows < MIN_HEADED_TABLE_ROWS) {
        return std::nullopt;
    }
    PdfTable Table;
    Table.PageIndex = PageIndex;
    Table.HasHeaderRow = true;
    Table.Top = Lines.at(Header).Y + Lines.at(Header).Size;
    Table.Bottom = Lines.at(End - 1).Y - 2.0;
    QList<QList<double>> Lefts(ColumnCount);
    QList<QList<double>> Rights(ColumnCount);
    QList<double> FirstLefts(ColumnCount, std::numeric_limits<double>::max());
    double RightEdge = 0.0;
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        for (qsizetype Column = 0; Column < ColumnCount; ++Column) {
            for (const PdfLinePtr& CellLine : Rows.at(Index).Cells.at(Column)) {
                double Right = CellLine->X();
                for (const PdfRunPtr& Run : CellLine->Runs) {
                    Right = std::max(Right, Run->drawn_right());
                }
                FirstLefts[Column] = std::min(FirstLefts[Column], CellLine->X());
                RightEdge = std::max(RightEdge, Right);
                if (Index > 0) {
                    Lefts[Column].append(CellLine->X());
                    Rights[Column].append(Right);
                }
            }
        }
        Table.Rows.append(Rows.at(Index).Cells);
    }
    for (qsizetype Column = 0; Column < ColumnCount; ++Column) {
        Table.ColumnEdges.append(FirstLefts.at(Column));
        Table.ColumnAligns.append(
            headed_column_alignment(Lefts.at(Column), Rights.at(Column), Rows.first().Cells.at(Column)));
    }
    Table.ColumnEdges.append(RightEdge);
    std::sort(Table.ColumnEdges.begin(), Table.ColumnEdges.end());
    return std::make_pair(Table, End);
}

}  // namespace

pdf_layout_reader::PageCellGroups pdf_layout_reader::_page_cell_groups(const PdfPageLayout& Layout) {
    return {Layout.RuledTables, _cluster_rects(_boxes_outside(Layout.Rects, Layout.RuledTables))};
}

QList<PdfTable> detect_tables(const PdfPageLayout& Layout) {
    QList<PdfTable> Tables;
    const PageCellGroups Groups = _page_cell_groups(Layout);
    for (const QList<PdfRect>& Cells : Groups.Ruled) {
        if (std::optional<PdfTable> Table = _table_from_cluster(Cells, Layout, true)) {
            Tables.append(*Table);
        }
    }
    for (const QList<PdfRect>& Cluster : Groups.Clusters) {
        if (std::optional<PdfTable> Table = _table_from_cluster(Cluster, Layout)) {
            Tables.append(*Table);
        }
    }
    Tables.append(_tables_under_headers(Layout, Tables));
    Tables.append(_tables_from_columns(Layout, Tables));
    for (PdfTable& Table : Tables) {
        Table.CellFills = _cell_fills(Table, Layout.Rects);
    }
    std::stable_sort(Tables.begin(), Tables.end(), [](const PdfTable& A, const PdfTable& B) { return A.Top > B.Top; });
    return Tables;
}

namespace {

constexpr qsizetype WORD_PART_MOST_CHARACTERS = 3;
constexpr double WORD_PART_MOST_RISE_EM = 0.6;

// Whether Run is a raised or lowered part of the last word of a cell's Line: a lowered part
// (the 2 of CO2), or a part raised after a figure (the 1 of the half of 59½). A number raised
// after a word ("Arizona²") is a note's mark, and stays apart.
bool is_cell_word_part(const PdfLine& Line, const PdfRun& Run) {
    if (Line.Runs.isEmpty() || trim_unicode(Run.Text).size() > WORD_PART_MOST_CHARACTERS ||
        std::abs(Run.Y - Line.Y) > WORD_PART_MOST_RISE_EM * Line.Runs.last()->PointSize ||
        !is_word_part(*Line.Runs.last(), Run)) {
        return false;
    }
    const QString Before = trim_unicode(Line.Runs.last()->Text);
    return Run.Y < Line.Y || (!Before.isEmpty() && Before.back().isDigit());
}

}  // namespace

namespace pdf_layout_reader {

QList<QStringList> _cell_fills(const PdfTable& Table, const QList<PdfRect>& Boxes) {
    if (Boxes.size() > MAX_CLUSTERED_BOXES) {
        return {};
    }
    QList<QStringList> Fills;
    bool AnyFill = false;
    for (const PdfRow& Row : Table.Rows) {
        check_pdf_reading();
        // The middle of the row's first line of text, and of each column.
        std::optional<double> Middle;
        for (const PdfCell& Cell : Row) {
            if (!Cell.isEmpty() && (!Middle || text_middle(*Cell.first()) > *Middle)) {
                Middle = text_middle(*Cell.first());
            }
        }
        QStringList RowFills;
        for (qsizetype Column = 0; Column < Row.size(); ++Column) {
            QString Fill;
            if (Middle && Column + 1 < Table.ColumnEdges.size()) {
                const double X = (Table.ColumnEdges.at(Column) + Table.ColumnEdges.at(Column + 1)) / 2.0;
                double Smallest = std::numeric_limits<double>::max();
                for (const PdfRect& Box : Boxes) {
                    const double Area = std::abs(Box.Width() * Box.Height());
                    if (std::min(Box.X0, Box.X1) <= X && X <= std::max(Box.X0, Box.X1) &&
                        std::min(Box.Y0, Box.Y1) <= *Middle && *Middle <= std::max(Box.Y0, Box.Y1) && Area < Smallest) {
                        Smallest = Area;
                        Fill = Box.Color.compare(QStringLiteral("#ffffff"), Qt::CaseInsensitive) == 0 ? QString()
                                                                                                      : Box.Color;
                    }
                }
            }
            AnyFill = AnyFill || !Fill.isEmpty();
            RowFills.append(Fill);
        }
        Fills.append(RowFills);
    }
    return AnyFill ? Fills : QList<QStringList>();
}

void _split_runs_at_cell_edges(PdfPageLayout& Layout) {
    QList<PdfRect> Cells;
    const PageCellGroups Groups = _page_cell_groups(Layout);
    for (const QList<PdfRect>& Group : Groups.Ruled + Groups.Clusters) {
        Cells.append(Group);
    }
    if (Cells.isEmpty()) {
        return;
    }
    for (const PdfLinePtr& Line : Layout.Lines) {
        check_pdf_reading();
        QList<PdfRunPtr> Runs;
        for (const PdfRunPtr& Whole : Line->Runs) {
            PdfRunPtr Run = Whole;
            // The borders the run's baseline crosses, left to right.
            QList<double> Edges;
            for (const PdfRect& Cell : Cells) {
                const double Bottom = std::min(Cell.Y0, Cell.Y1);
                const double Top = std::max(Cell.Y0, Cell.Y1);
                if (Run->Y >= Bottom && Run->Y <= Top) {
                    Edges << std::min(Cell.X0, Cell.X1) << std::max(Cell.X0, Cell.X1);
                }
            }
            std::sort(Edges.begin(), Edges.end());
            for (const double Edge : Edges) {
                if (Run->CharX.size() != Run->Text.size() || Run->Text.size() < 2 || Run->X >= Edge - EDGE_TOLERANCE ||
                    Run->CharX.last() <= Edge) {
                    continue;
                }
                qsizetype Cut = 1;
                while (Cut < Run->CharX.size() && Run->CharX.at(Cut) < Edge) {
                    ++Cut;
                }
                while (Cut < Run->Text.size() && Run->Text.at(Cut).isSpace()) {
                    ++Cut;
                }
                // Only a word gap is a cell's end; a word drawn across a border stays whole.
                if (Cut >= Run->Text.size() || !Run->Text.at(Cut - 1).isSpace()) {
                    continue;
                }
                auto [Left, Right] = split_run(*Run, Cut);
                Runs.append(Left);
                Run = Right;
            }
            Runs.append(Run);
        }
        if (Runs.size() != Line->Runs.size()) {
            Line->Runs = Runs;
        }
    }
}

QList<QList<PdfRect>> _cluster_rects(const QList<PdfRect>& Rects) {
    if (Rects.size() > MAX_CLUSTERED_BOXES) {
        return {};
    }
    QList<PdfRect> Ordered = Rects;
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const PdfRect& A, const PdfRect& B) {
        if (A.Y1 != B.Y1) {
            return A.Y1 > B.Y1;
        }
        return A.X0 < B.X0;
    });
    // Each cluster with its bounds, which only grow as boxes join: kept as they go, they are
    // the bounds of its members as they stand.
    struct Cluster {
        QList<PdfRect> Members;
        double Left;
        double Right;
        double Bottom;
        double Top;
    };
    QList<Cluster> Clusters;
    qsizetype Placed = 0;
    for (const PdfRect& Box : Ordered) {
        if (++Placed % 64 == 0) {
            check_pdf_reading();
        }
        bool Joined = false;
        for (Cluster& Each : Clusters) {
            const bool HorizontallyRelated =
                Box.X0 < Each.Right + EDGE_TOLERANCE && Box.X1 > Each.Left - EDGE_TOLERANCE;
            const bool VerticallyRelated =
                Box.Y1 > Each.Bottom - TABLE_ROW_JOIN_GAP && Box.Y0 < Each.Top + TABLE_ROW_JOIN_GAP;
            if (HorizontallyRelated && VerticallyRelated) {
                Each.Members.append(Box);
                Each.Left = std::min(Each.Left, Box.X0);
                Each.Right = std::max(Each.Right, Box.X1);
                Each.Bottom = std::min(Each.Bottom, Box.Y0);
                Each.Top = std::max(Each.Top, Box.Y1);
                Joined = true;
                break;
            }
        }
        if (!Joined) {
            Clusters.append({{Box}, Box.X0, Box.X1, Box.Y0, Box.Y1});
        }
    }
    QList<QList<PdfRect>> Kept;
    for (const Cluster& Each : Clusters) {
        if (Each.Members.size() >= 2) {
            Kept.append(Each.Members);
        }
    }
    return Kept;
}

namespace {

// The fewest lines a column of a row must hold, each a figure, to give the row's rows.
constexpr qsizetype FEWEST_FIGURE_LINES = 3;

// The rows a row of a table drawn as column bands holds (each column one box from the header
// down, as a statistics table shades them): where a column of the row holds three lines of
// figures or more one under another (the most of any such column), each of its lines opens a
// row, and every line of the other columns goes to the row whose line stands nearest it (a
// figure set a little lower, a label wrapped). Any other row is itself: a cell's wrapped
// words beside another's are one row.
QList<PdfRow> rows_by_figure_lines(const PdfRow& Row) {
    qsizetype Key = -1;
    for (qsizetype Column = 0; Column < Row.size(); ++Column) {
        const PdfCell& Cell = Row[Column];
        if (Cell.size() >= FEWEST_FIGURE_LINES && (Key < 0 || Cell.size() > Row[Key].size()) &&
            std::all_of(Cell.cbegin(), Cell.cend(),
                        [](const PdfLinePtr& Line) { return is_table_figure(trim_unicode(Line->Text())); })) {
            Key = Column;
        }
    }
    const auto has_lines = [](const PdfCell& Cell) { return !Cell.isEmpty(); };
    if (Key < 0 || std::count_if(Row.cbegin(), Row.cend(), has_lines) < 2) {
        return {Row};
    }
    QList<PdfRow> Rows(Row[Key].size(), PdfRow(Row.size()));
    for (qsizetype Column = 0; Column < Row.size(); ++Column) {
        for (const PdfLinePtr& Line : Row[Column]) {
            qsizetype Nearest = 0;
            for (qsizetype At = 1; At < Row[Key].size(); ++At) {
                if (std::abs(Row[Key][At]->Y - Line->Y) < std::abs(Row[Key][Nearest]->Y - Line->Y)) {
                    Nearest = At;
                }
            }
            Rows[Nearest][Column].append(Line);
        }
    }
    return Rows;
}

}  // namespace

std::optional<PdfTable> _table_from_cluster(const QList<PdfRect>& Cluster, const PdfPageLayout& Layout, bool Ruled) {
    QList<double> Xs;
    QList<double> Ys;
    for (const PdfRect& Box : Cluster) {
        Xs.append(Box.X0);
        Ys.append(Box.Y0);
    }
    for (const PdfRect& Box : Cluster) {
        Xs.append(Box.X1);
        Ys.append(Box.Y1);
    }
    const QList<double> ColumnEdges = _merge_edges(Xs);
    if (ColumnEdges.size() < 3 || ColumnEdges.size() > MAX_PDF_TABLE_COLUMNS + 1) {
        return std::nullopt;
    }
    const QList<double> RowEdges = _merge_edges(Ys);
    if (RowEdges.size() < 2) {
        return std::nullopt;
    }
    const double Left = ColumnEdges.first();
    const double Right = ColumnEdges.last();
    QList<double> RowHeights;
    for (qsizetype Index = 0; Index + 1 < RowEdges.size(); ++Index) {
        RowHeights.append(RowEdges[Index + 1] - RowEdges[Index]);
    }
    const double MedianRowHeight = upper_median(RowHeights);
    QList<PdfBand> Bands;
    for (qsizetype Index = RowEdges.size() - 2; Index >= 0; --Index) {
        Bands.append({RowEdges[Index], RowEdges[Index + 1]});
    }
    const double BodySize = _body_point_size(Layout, Left, Right, RowEdges.first(), RowEdges.last());
    // A ruled table closes every row with its lines: nothing above or below them is a row of it.
    const std::optional<PdfBand> HeaderBand =
        Ruled ? std::nullopt
              : _extension_band(Layout, Left, Right, ColumnEdges, RowEdges.last(), MedianRowHeight, BodySize, true);
    if (HeaderBand) {
        Bands.prepend(*HeaderBand);
    }
    const std::optional<PdfBand> FooterBand =
        Ruled ? std::nullopt
              : _extension_band(Layout, Left, Right, ColumnEdges, RowEdges.first(), MedianRowHeight, BodySize, false);
    if (FooterBand) {
        Bands.append(*FooterBand);
    }
    const qsizetype ColumnCount = ColumnEdges.size() - 1;
    QList<PdfRow> Grid(Bands.size(), PdfRow(ColumnCount));
    // The cells that cover more than one row, each with the row its top stands at; a frame
    // around the whole table is no cell.
    struct MergedBox {
        double Left;
        double Right;
        double Top;
        double Bottom;
        double Area;
        int FirstRow;
    };
    QList<MergedBox> MergedBoxes;
    for (const PdfRect& Box : Cluster) {
        const double Top = std::max(Box.Y0, Box.Y1);
        const double Bottom = std::min(Box.Y0, Box.Y1);
        const bool IsFrame = Top >= RowEdges.last() - 1.0 && Bottom <= RowEdges.first() + 1.0;
        const std::optional<int> FirstRow = _band_index(Bands, Top - 2.0 * EDGE_TOLERANCE);
        const std::optional<int> LastRow = _band_index(Bands, Bottom + 2.0 * EDGE_TOLERANCE);
        if (!IsFrame && FirstRow && LastRow && *FirstRow != *LastRow) {
            MergedBoxes.append({std::min(Box.X0, Box.X1), std::max(Box.X0, Box.X1), Top, Bottom,
                                std::abs(Box.Width() * Box.Height()), *FirstRow});
        }
    }
    // The rows that hold words of the page's own: boxes that hold nothing but the words of
    // annotations are a form's fields, each with its answer, and make no row of a table.
    std::vector<bool> HoldsPageText(static_cast<std::size_t>(Bands.size()), false);
    for (const PdfLinePtr& Line : Layout.Lines) {
        check_pdf_reading();
        if (!within_left_right(*Line, Left, Right)) {
            continue;
        }
        const double Middle = text_middle(*Line);
        if (!_band_index(Bands, Middle)) {
            continue;
        }
        for (const PdfRunPtr& Run : Line->Runs) {
            if (is_blank(Run->Text)) {
                continue;
            }
            // A cell merged down over several rows holds all its lines in its first row: the
            // wrapped end of "2. Teachers lead the reading hour on their own" is no row below.
            std::optional<int> RowIndex = _band_index(Bands, Middle);
            double Smallest = std::numeric_limits<double>::max();
            for (const MergedBox& Box : MergedBoxes) {
                if (Box.Area < Smallest && Run->X >= Box.Left - 0.5 && Run->X <= Box.Right && Middle <= Box.Top &&
                    Middle >= Box.Bottom) {
                    Smallest = Box.Area;
                    RowIndex = Box.FirstRow;
                }
            }
            if (!RowIndex) {
                continue;
            }
            if (!Line->is_shown_by_annotation()) {
                HoldsPageText[static_cast<std::size_t>(*RowIndex)] = true;
            }
            PdfCell& Cell = Grid[*RowIndex][_column_index(ColumnEdges, Run->X)];
            // A raised or lowered part of the cell's last word (a figure or two, a few letters,
            // set near its baseline) goes on its line.
            if (!Cell.isEmpty() && (std::abs(Cell.last()->Y - Run->Y) < 1.0 || is_cell_word_part(*Cell.last(), *Run))) {
                Cell.last()->append_apart(Run);
            } else {
                Cell.append(new_cell_line(Layout.Index, Run));
            }
        }
    }
    PdfTable Table;
    for (const PdfRow& Row : Grid) {
        if (std::any_of(Row.cbegin(), Row.cend(), [](const PdfCell& Cell) { return !Cell.isEmpty(); })) {
            Table.Rows.append(rows_by_figure_lines(Row));
        }
    }
    if (Table.Rows.size() < 2 || std::count(HoldsPageText.cbegin(), HoldsPageText.cend(), true) < 2) {
        return std::nullopt;
    }
    Table.PageIndex = Layout.Index;
    Table.HasHeaderRow = HeaderBand.has_value() || _row_is_header(Table.Rows.first());
    Table.Top = Bands.first().High;
    Table.Bottom = Bands.last().Low;
    Table.ColumnEdges = ColumnEdges;
    return Table;
}

bool _row_is_header(const PdfRow& Row) {
    int NonEmpty = 0;
    int Bold = 0;
    for (const PdfCell& Cell : Row) {
        if (Cell.isEmpty()) {
            continue;
        }
        ++NonEmpty;
        if (std::all_of(Cell.cbegin(), Cell.cend(), [](const PdfLinePtr& Line) { return Line->IsAllBold(); })) {
            ++Bold;
        }
    }
    if (NonEmpty == 0) {
        return false;
    }
    return Bold >= std::max(2, static_cast<int>(0.7 * NonEmpty));
}

double _body_point_size(const PdfPageLayout& Layout, double Left, double Right, double Bottom, double Top) {
    QList<double> Sizes;
    for (const PdfLinePtr& Line : Layout.Lines) {
        if (within_left_right(*Line, Left, Right) && Bottom <= Line->Y && Line->Y <= Top) {
            Sizes.append(Line->PointSize());
        }
    }
    return Sizes.isEmpty() ? 0.0 : upper_median(Sizes);
}

std::optional<PdfBand> _extension_band(const PdfPageLayout& Layout, double Left, double Right,
                                       const QList<double>& ColumnEdges, double Edge, double MedianRowHeight,
                                       double BodySize, bool Above) {
    const double Reach = std::min(std::max(MedianRowHeight, 10.0) * 2.5, MAX_EXTENSION_REACH);
    const double Low = Above ? Edge : Edge - Reach;
    const double High = Above ? Edge + Reach : Edge;
    QList<PdfLinePtr> Candidates;
    for (const PdfLinePtr& Line : Layout.Lines) {
        const double Middle = text_middle(*Line);
        if (within_left_right(*Line, Left, Right) && Low - EDGE_TOLERANCE < Middle && Middle <= High + EDGE_TOLERANCE &&
            (BodySize == 0.0 || Line->PointSize() <= BodySize + 0.75)) {
            Candidates.append(Line);
        }
    }
    if (Candidates.isEmpty()) {
        return std::nullopt;
    }
    QSet<int> Columns;
    for (const PdfLinePtr& Line : Candidates) {
        for (const PdfRunPtr& Run : Line->Runs) {
            if (!is_blank(Run->Text)) {
                Columns.insert(_column_index(ColumnEdges, Run->X));
            }
        }
    }
    if (Columns.size() < 2) {
        return std::nullopt;
    }
    if (Above) {
        double Highest = Candidates.first()->Y + Candidates.first()->PointSize();
        for (const PdfLinePtr& Line : Candidates) {
            Highest = std::max(Highest, Line->Y + Line->PointSize());
        }
        return PdfBand{Edge, Highest + EDGE_TOLERANCE};
    }
    double Lowest = Candidates.first()->Y;
    for (const PdfLinePtr& Line : Candidates) {
        Lowest = std::min(Lowest, Line->Y);
    }
    return PdfBand{Lowest - EDGE_TOLERANCE, Edge};
}

std::optional<int> _band_index(const QList<PdfBand>& Bands, double Value) {
    for (qsizetype Index = 0; Index < Bands.size(); ++Index) {
        if (Bands[Index].Low - EDGE_TOLERANCE <= Value && Value < Bands[Index].High + EDGE_TOLERANCE) {
            return static_cast<int>(Index);
        }
    }
    return std::nullopt;
}

int _column_index(const QList<double>& ColumnEdges, double X) {
    const int Last = static_cast<int>(ColumnEdges.size()) - 2;
    for (int Index = 0; Index <= Last; ++Index) {
        if (X < ColumnEdges[Index + 1] - EDGE_TOLERANCE) {
            return Index;
        }
    }
    return Last;
}

QList<PdfTable> _tables_under_headers(const PdfPageLayout& Layout, const QList<PdfTable>& Existing) {
    QList<PdfLinePtr> Free;
    for (const PdfLinePtr& Line : Layout.Lines) {
        const bool Taken = std::any_of(Existing.cbegin(), Existing.cend(),
                                       [&Line](const PdfTable& Table) { return _line_within(*Line, Table); });
        if (!Taken && !Line->is_shown_by_annotation() && !is_blank(Line->Text())) {
            Free.append(Line);
        }
    }
    const QList<VisualLine> Lines = visual_lines(Free);
    QList<PdfTable> Tables;
    qsizetype Index = 0;
    while (Index < Lines.size()) {
        std::optional<std::pair<PdfTable, qsizetype>> Found = table_under_header(Lines, Index, Layout.Index);
        if (!Found) {
            ++Index;
            continue;
        }
        // Rows of one full line each, every one drawn as one line, are the text-column
        // method's shape: it reads them as it always has.
        bool IsTextColumns = true;
        for (qsizetype Line = Index; Line < Found->second && IsTextColumns; ++Line) {
            IsTextColumns = Lines.at(Line).Sources.size() == 1 &&
                            Lines.at(Line).Sources.first()->column_starts().size() == Found->first.ColumnAligns.size();
        }
        for (const PdfRow& Row : Found->first.Rows) {
            IsTextColumns = IsTextColumns && filled_cells(Row) == Row.size();
        }
        if (IsTextColumns) {
            Index = Found->second;
            continue;
        }
        Tables.append(Found->first);
        Index = Found->second;
    }
    return Tables;
}

QList<PdfTable> _tables_from_columns(const PdfPageLayout& Layout, const QList<PdfTable>& Existing) {
    QSet<const PdfLine*> Taken;
    for (const PdfLinePtr& Line : Layout.Lines) {
        for (const PdfTable& Table : Existing) {
            if (_line_within(*Line, Table)) {
                Taken.insert(Line.get());
                break;
            }
        }
    }
    QList<PdfLinePtr> Candidates;
    for (const PdfLinePtr& Line : Layout.Lines) {
        if (!Taken.contains(Line.get()) && !Line->is_shown_by_annotation() &&
            Line->column_starts().size() >= MIN_UNSHADED_TABLE_COLUMNS) {
            Candidates.append(Line);
        }
    }
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const PdfLinePtr& A, const PdfLinePtr& B) { return A->Y > B->Y; });
    QList<PdfTable> Tables;
    QList<PdfLinePtr> Group;
    const auto Close = [&]() {
        if (!Group.isEmpty()) {
            if (std::optional<PdfTable> Table = _table_from_lines(Group, Layout)) {
                Tables.append(*Table);
            }
        }
    };
    for (const PdfLinePtr& Line : Candidates) {
        if (!Group.isEmpty() && _same_columns(*Group.last(), *Line)) {
            Group.append(Line);
            continue;
        }
        Close();
        Group = {Line};
    }
    Close();
    return Tables;
}

bool _line_within(const PdfLine& Line, const PdfTable& Table) {
    if (Table.ColumnEdges.isEmpty()) {
        return false;
    }
    return within_left_right(Line, Table.ColumnEdges.first(), Table.ColumnEdges.last()) &&
           Table.Bottom - EDGE_TOLERANCE <= Line.Y && Line.Y <= Table.Top + EDGE_TOLERANCE;
}

bool _same_columns(const PdfLine& First, const PdfLine& Second) {
    const double Gap = First.Y - Second.Y;
    if (!(0.0 < Gap && Gap < std::max(First.PointSize(), 8.0) * 3.0)) {
        return false;
    }
    const QList<PdfColumnStart> FirstStarts = First.column_starts();
    const QList<PdfColumnStart> SecondStarts = Second.column_starts();
    if (FirstStarts.size() != SecondStarts.size() || FirstStarts.isEmpty()) {
        return false;
    }
    return std::abs(FirstStarts.first().X - SecondStarts.first().X) <= COLUMN_MATCH_TOLERANCE;
}

std::optional<PdfTable> _table_from_lines(const QList<PdfLinePtr>& Lines, const PdfPageLayout& Layout) {
    if (Lines.size() < MIN_UNSHADED_TABLE_ROWS) {
        return std::nullopt;
    }
    const qsizetype ColumnCount = Lines.first()->column_starts().size();
    if (ColumnCount < MIN_UNSHADED_TABLE_COLUMNS) {
        return std::nullopt;
    }
    PdfTable Table;
    QList<QList<double>> Lefts(ColumnCount);
    QList<QList<double>> Rights(ColumnCount);
    for (const PdfLinePtr& Line : Lines) {
        const QList<PdfColumnStart> Starts = Line->column_starts();
        PdfRow Row(ColumnCount);
        qsizetype Column = 0;
        for (const PdfRunPtr& Run : Line->Runs) {
            if (is_blank(Run->Text)) {
                continue;
            }
            for (qsizetype Start = 0; Start < Starts.size(); ++Start) {
                if (Starts[Start].Run == Run) {
                    Column = Start;
                    break;
                }
            }
            // The grouping gives every line as many starts as the first; stay inside the row.
            Column = std::min(Column, ColumnCount - 1);
            if (Row[Column].isEmpty()) {
                Row[Column].append(new_cell_line(Layout.Index, Run));
            } else {
                Row[Column].first()->append_apart(Run);
            }
        }
        for (qsizetype Index = 0; Index < ColumnCount; ++Index) {
            if (Row[Index].isEmpty()) {
                continue;
            }
            const PdfLine& CellLine = *Row[Index].first();
            double Width = 0.0;
            for (const PdfRunPtr& Run : CellLine.Runs) {
                Width += Run->EstimatedWidth();
            }
            Lefts[Index].append(CellLine.X());
            Rights[Index].append(CellLine.X() + Width);
        }
        Table.Rows.append(Row);
    }
    double RightEdge = 0.0;
    bool AnyRight = false;
    for (qsizetype Index = 0; Index < ColumnCount; ++Index) {
        Table.ColumnEdges.append(Lefts[Index].isEmpty() ? 0.0
                                                        : *std::min_element(Lefts[Index].begin(), Lefts[Index].end()));
        for (const double Value : Rights[Index]) {
            RightEdge = AnyRight ? std::max(RightEdge, Value) : Value;
            AnyRight = true;
        }
    }
    Table.ColumnEdges.append(RightEdge);
    std::sort(Table.ColumnEdges.begin(), Table.ColumnEdges.end());
    Table.PageIndex = Layout.Index;
    Table.Top = Lines.first()->Y + Lines.first()->PointSize();
    Table.Bottom = Lines.last()->Y - 2.0;
    Table.HasHeaderRow = _row_is_header(Table.Rows.first());
    for (qsizetype Index = 0; Index < ColumnCount; ++Index) {
        Table.ColumnAligns.append(_column_alignment(Lefts[Index], Rights[Index]));
    }
    return Table;
}

QString _column_alignment(const QList<double>& Lefts, const QList<double>& Rights) {
    if (Lefts.size() < 2 || Rights.size() < 2) {
        return QString();
    }
    const auto [LeftLow, LeftHigh] = std::minmax_element(Lefts.begin(), Lefts.end());
    const auto [RightLow, RightHigh] = std::minmax_element(Rights.begin(), Rights.end());
    const double LeftSpread = *LeftHigh - *LeftLow;
    const double RightSpread = *RightHigh - *RightLow;
    if (RightSpread + COLUMN_MATCH_TOLERANCE < LeftSpread) {
        return QStringLiteral("right");
    }
    if (LeftSpread > COLUMN_MATCH_TOLERANCE && std::abs(LeftSpread - RightSpread) < COLUMN_MATCH_TOLERANCE) {
        return QStringLiteral("center");
    }
    return QString();
}

}  // namespace pdf_layout_reader
