#include "services/import/pdf_layout/ruled_cells.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "services/import/pdf_layout/layout_geometry.h"
#include "services/import/pdf_layout/pdf_reading_clock.h"

namespace {

using namespace pdf_layout_reader;

// The most a ruled line may slope and still count as horizontal or vertical.
constexpr double STRAIGHT_SLACK = 1.0;
// More straight strokes than this on a page are a drawing (a chart, a map, hatching), not
// tables; reading them as a grid would also cost time that grows with their square.
constexpr qsizetype MAX_RULED_PIECES = 3000;

// A ruled line: its position across (y of a horizontal line, x of a vertical one) and the
// stretch it covers along.
struct Ruled {
    double At = 0.0;
    double From = 0.0;
    double To = 0.0;
};

// Whether the lines lying at Position, taken together, cover From to To without a gap.
bool covered(const QList<Ruled>& Lines, double Position, double From, double To) {
    QList<Ruled> Near;
    for (const Ruled& Line : Lines) {
        if (std::abs(Line.At - Position) <= EDGE_TOLERANCE) {
            Near.append(Line);
        }
    }
    std::sort(Near.begin(), Near.end(),
              [](const Ruled& First, const Ruled& Second) { return First.From < Second.From; });
    double Reach = From;
    for (const Ruled& Line : Near) {
        if (Line.From > Reach + EDGE_TOLERANCE) {
            break;
        }
        Reach = std::max(Reach, Line.To);
    }
    return !Near.isEmpty() && Near.first().From <= From + EDGE_TOLERANCE && Reach >= To - EDGE_TOLERANCE;
}

bool meet(const Ruled& Horizontal, const Ruled& Vertical) {
    return Vertical.At >= Horizontal.From - EDGE_TOLERANCE && Vertical.At <= Horizontal.To + EDGE_TOLERANCE &&
           Horizontal.At >= Vertical.From - EDGE_TOLERANCE && Horizontal.At <= Vertical.To + EDGE_TOLERANCE;
}

// The cells of one connected set of ruled lines.
void cells_of(const QList<Ruled>& Horizontals, const QList<Ruled>& Verticals, const PdfPageLayout& Layout,
              QList<PdfRect>& Cells) {
    QList<double> Ys;
    for (const Ruled& Line : Horizontals) {
        Ys.append(Line.At);
    }
    QList<double> Xs;
    for (const Ruled& Line : Verticals) {
        Xs.append(Line.At);
    }
    const QList<double> RowEdges = _merge_edges(Ys);
    const QList<double> ColumnEdges = _merge_edges(Xs);
    // More columns than a Word table can have: a grid drawn as a pattern, not a table.
    if (ColumnEdges.size() > MAX_PDF_TABLE_COLUMNS + 1) {
        return;
    }
    for (qsizetype Row = 0; Row + 1 < RowEdges.size(); ++Row) {
        check_pdf_reading();
        const double Low = RowEdges.at(Row);
        QList<double> Borders;
        for (const double X : ColumnEdges) {
            if (covered(Verticals, X, Low, RowEdges.at(Row + 1))) {
                Borders.append(X);
            }
        }
        for (qsizetype Column = 0; Column + 1 < Borders.size(); ++Column) {
            const double Left = Borders.at(Column);
            const double Right = Borders.at(Column + 1);
            if (!covered(Horizontals, Low, Left, Right)) {
                continue;
            }
            // A cell spanning rows closes at the first line above that runs along its whole
            // top, as long as its sides reach that far.
            for (qsizetype Top = Row + 1; Top < RowEdges.size(); ++Top) {
                const double High = RowEdges.at(Top);
                if (!covered(Verticals, Left, Low, High) || !covered(Verticals, Right, Low, High)) {
                    break;
                }
                if (covered(Horizontals, High, Left, Right)) {
                    const PdfRect Cell{Left, Low, Right, High};
                    if (_is_cell_sized(Cell, Layout)) {
                        Cells.append(Cell);
                    }
                    break;
                }
            }
        }
    }
}

int root_of(QList<int>& Parents, int Index) {
    while (Parents[Index] != Index) {
        Parents[Index] = Parents[Parents[Index]];
        Index = Parents[Index];
    }
    return Index;
}

}  // namespace

namespace pdf_layout_reader {

QList<QLineF> _ruled_pieces(const QList<QLineF>& Segments) {
    QList<QLineF> Pieces;
    for (const QLineF& Segment : Segments) {
        const double Across = std::abs(Segment.dx());
        const double Down = std::abs(Segment.dy());
        if ((Down <= STRAIGHT_SLACK && Across >= MIN_CELL_WIDTH) ||
            (Across <= STRAIGHT_SLACK && Down >= MIN_CELL_HEIGHT)) {
            Pieces.append(Segment);
        }
    }
    return Pieces;
}

QList<QList<PdfRect>> _cells_from_ruled_lines(const QList<QLineF>& Lines, const PdfPageLayout& Layout) {
    const QList<QLineF> Pieces = _ruled_pieces(Lines);
    if (Pieces.size() > MAX_RULED_PIECES) {
        return {};
    }
    QList<Ruled> Horizontals;
    QList<Ruled> Verticals;
    for (const QLineF& Line : Pieces) {
        if (std::abs(Line.dy()) <= STRAIGHT_SLACK) {
            Horizontals.append(
                {(Line.y1() + Line.y2()) / 2.0, std::min(Line.x1(), Line.x2()), std::max(Line.x1(), Line.x2())});
        } else {
            Verticals.append(
                {(Line.x1() + Line.x2()) / 2.0, std::min(Line.y1(), Line.y2()), std::max(Line.y1(), Line.y2())});
        }
    }
    // Lines that cross or touch belong to one table; each table's grid is read on its own, so
    // that two tables side by side or one above the other do not cut each other's rows.
    const int Count = static_cast<int>(Horizontals.size() + Verticals.size());
    QList<int> Parents(Count);
    std::iota(Parents.begin(), Parents.end(), 0);
    const int VerticalStart = static_cast<int>(Horizontals.size());
    for (int Across = 0; Across < VerticalStart; ++Across) {
        check_pdf_reading();
        for (int Down = 0; Down < Verticals.size(); ++Down) {
            if (meet(Horizontals.at(Across), Verticals.at(Down))) {
                Parents[root_of(Parents, Across)] = root_of(Parents, VerticalStart + Down);
            }
        }
    }
    QList<int> Roots;
    for (int Index = 0; Index < Count; ++Index) {
        const int Root = root_of(Parents, Index);
        if (!Roots.contains(Root)) {
            Roots.append(Root);
        }
    }
    QList<QList<PdfRect>> Tables;
    qsizetype CellCount = 0;
    for (const int Root : Roots) {
        check_pdf_reading();
        QList<Ruled> TableHorizontals;
        QList<Ruled> TableVerticals;
        for (int Index = 0; Index < Count; ++Index) {
            if (root_of(Parents, Index) != Root) {
                continue;
            }
            if (Index < VerticalStart) {
                TableHorizontals.append(Horizontals.at(Index));
            } else {
                TableVerticals.append(Verticals.at(Index - VerticalStart));
            }
        }
        QList<PdfRect> Cells;
        cells_of(TableHorizontals, TableVerticals, Layout, Cells);
        if (Cells.size() >= 2) {
            Tables.append(Cells);
            CellCount += Cells.size();
        }
    }
    // As many cells as a page of boxes that is a drawing: no tables.
    return CellCount > MAX_CLUSTERED_BOXES ? QList<QList<PdfRect>>() : Tables;
}

QList<PdfRect> _boxes_outside(const QList<PdfRect>& Boxes, const QList<QList<PdfRect>>& RuledTables) {
    // Too many to cluster either way.
    if (Boxes.size() > MAX_CLUSTERED_BOXES || RuledTables.isEmpty()) {
        return Boxes;
    }
    QList<PdfRect> Outside;
    for (const PdfRect& Box : Boxes) {
        const bool Inside = std::any_of(RuledTables.cbegin(), RuledTables.cend(), [&Box](const QList<PdfRect>& Cells) {
            return std::any_of(Cells.cbegin(), Cells.cend(), [&Box](const PdfRect& Cell) {
                return Box.X0 >= Cell.X0 - EDGE_TOLERANCE && Box.X1 <= Cell.X1 + EDGE_TOLERANCE &&
                       Box.Y0 >= Cell.Y0 - EDGE_TOLERANCE && Box.Y1 <= Cell.Y1 + EDGE_TOLERANCE;
            });
        });
        if (!Inside) {
            Outside.append(Box);
        }
    }
    return Outside;
}

}  // namespace pdf_layout_reader
