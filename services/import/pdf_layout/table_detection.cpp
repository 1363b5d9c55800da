#include "services/import/pdf_layout/table_detection.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

#include "services/import/pdf_layout/layout_geometry.h"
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

}  // namespace

QList<PdfTable> detect_tables(const PdfPageLayout& Layout) {
    QList<PdfTable> Tables;
    for (const QList<PdfRect>& Cells : Layout.RuledTables) {
        if (std::optional<PdfTable> Table = _table_from_cluster(Cells, Layout, true)) {
            Tables.append(*Table);
        }
    }
    for (const QList<PdfRect>& Cluster : _cluster_rects(_boxes_outside(Layout.Rects, Layout.RuledTables))) {
        if (std::optional<PdfTable> Table = _table_from_cluster(Cluster, Layout)) {
            Tables.append(*Table);
        }
    }
    Tables.append(_tables_from_columns(Layout, Tables));
    std::stable_sort(Tables.begin(), Tables.end(), [](const PdfTable& A, const PdfTable& B) { return A.Top > B.Top; });
    return Tables;
}

namespace pdf_layout_reader {

void _split_runs_at_cell_edges(PdfPageLayout& Layout) {
    QList<PdfRect> Cells;
    for (const QList<PdfRect>& Table : Layout.RuledTables) {
        Cells.append(Table);
    }
    for (const QList<PdfRect>& Cluster : _cluster_rects(_boxes_outside(Layout.Rects, Layout.RuledTables))) {
        Cells.append(Cluster);
    }
    if (Cells.isEmpty()) {
        return;
    }
    for (const PdfLinePtr& Line : Layout.Lines) {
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
                auto Left = std::make_shared<PdfRun>(*Run);
                Left->Text = Run->Text.left(Cut);
                Left->CharX = Run->CharX.mid(0, Cut);
                auto Right = std::make_shared<PdfRun>(*Run);
                Right->Text = Run->Text.mid(Cut);
                Right->CharX = Run->CharX.mid(Cut);
                Right->X = Right->CharX.first();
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
    QList<PdfRect> Ordered = Rects;
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const PdfRect& A, const PdfRect& B) {
        if (A.Y1 != B.Y1) {
            return A.Y1 > B.Y1;
        }
        return A.X0 < B.X0;
    });
    QList<QList<PdfRect>> Clusters;
    for (const PdfRect& Box : Ordered) {
        bool Joined = false;
        for (QList<PdfRect>& Cluster : Clusters) {
            double Left = Cluster.first().X0;
            double Right = Cluster.first().X1;
            double Bottom = Cluster.first().Y0;
            double Top = Cluster.first().Y1;
            for (const PdfRect& Member : Cluster) {
                Left = std::min(Left, Member.X0);
                Right = std::max(Right, Member.X1);
                Bottom = std::min(Bottom, Member.Y0);
                Top = std::max(Top, Member.Y1);
            }
            const bool HorizontallyRelated = Box.X0 < Right + EDGE_TOLERANCE && Box.X1 > Left - EDGE_TOLERANCE;
            const bool VerticallyRelated = Box.Y1 > Bottom - TABLE_ROW_JOIN_GAP && Box.Y0 < Top + TABLE_ROW_JOIN_GAP;
            if (HorizontallyRelated && VerticallyRelated) {
                Cluster.append(Box);
                Joined = true;
                break;
            }
        }
        if (!Joined) {
            Clusters.append({Box});
        }
    }
    QList<QList<PdfRect>> Kept;
    for (const QList<PdfRect>& Cluster : Clusters) {
        if (Cluster.size() >= 2) {
            Kept.append(Cluster);
        }
    }
    return Kept;
}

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
    if (ColumnEdges.size() < 3) {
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
    for (const PdfLinePtr& Line : Layout.Lines) {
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
            PdfCell& Cell = Grid[*RowIndex][_column_index(ColumnEdges, Run->X)];
            if (!Cell.isEmpty() && std::abs(Cell.last()->Y - Run->Y) < 1.0) {
                Cell.last()->Runs.append(Run);
            } else {
                Cell.append(new_cell_line(Layout.Index, Run));
            }
        }
    }
    PdfTable Table;
    for (const PdfRow& Row : Grid) {
        if (std::any_of(Row.cbegin(), Row.cend(), [](const PdfCell& Cell) { return !Cell.isEmpty(); })) {
            Table.Rows.append(Row);
        }
    }
    if (Table.Rows.size() < 2) {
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
        if (!Taken.contains(Line.get()) && Line->column_starts().size() >= MIN_UNSHADED_TABLE_COLUMNS) {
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
                Row[Column].first()->Runs.append(Run);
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
