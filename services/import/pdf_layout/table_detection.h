#pragma once

// A page's tables, rebuilt on demand from its layout: first from the cells of tables drawn
// as ruled lines and from clusters of filled cell boxes, whose edges give exact borders, then from a header line whose
// labels stand apart in columns with the rows laid out under them, then from text that lines up in at least three
// columns over at least three lines. The page is not changed; the tables' cells share the page's run records.

#include <QList>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_records.h"

inline constexpr double TABLE_ROW_JOIN_GAP = 34.0;
inline constexpr double MAX_EXTENSION_REACH = 60.0;
inline constexpr int MIN_UNSHADED_TABLE_ROWS = 3;
inline constexpr int MIN_UNSHADED_TABLE_COLUMNS = 3;
inline constexpr double COLUMN_MATCH_TOLERANCE = 14.0;
// A header line's labels stand at least this many ems apart; a label has at most this many words.
inline constexpr double HEADER_GAP_EM = 1.0;
inline constexpr int MAX_HEADER_LABEL_WORDS = 6;
// Fewest rows under a header, each with text in at least two columns.
inline constexpr int MIN_HEADED_TABLE_ROWS = 2;
// Two cells drawn as one piece are parted where their words stand at least this many ems apart.
inline constexpr double CELL_GAP_EM = 0.6;
// The next line of a cell follows within this many ems of the cell's line above.
inline constexpr double CELL_LINE_PITCH_EM = 1.45;

// The page's tables, top of the page first. The work checks the reading's clock and stop
// (check_pdf_reading) as it goes.
QList<PdfTable> detect_tables(const PdfPageLayout& Layout);

namespace pdf_layout_reader {
// Cuts every run of the page's lines where a border of a table's cell runs between two of its
// words: a writer draws a cell's last word and the first word of the cell beside it as one
// piece when the gap between them is narrow, and each part belongs to its own cell. The cells
// are those of the page's ruled tables and of its clusters of cell boxes.
void _split_runs_at_cell_edges(PdfPageLayout& Layout);
}  // namespace pdf_layout_reader

namespace pdf_layout_reader {

struct PdfBand {
    double Low = 0.0;
    double High = 0.0;
    bool operator==(const PdfBand&) const = default;
};

QList<QList<PdfRect>> _cluster_rects(const QList<PdfRect>& Rects);
// The boxes the page's tables are found in: the cells of each table drawn as ruled lines,
// and each cluster of the page's other boxes.
struct PageCellGroups {
    QList<QList<PdfRect>> Ruled;
    QList<QList<PdfRect>> Clusters;
};
PageCellGroups _page_cell_groups(const PdfPageLayout& Layout);
// Ruled: the cells of a table drawn as ruled lines, which has no unfilled rows beyond them.
std::optional<PdfTable> _table_from_cluster(const QList<PdfRect>& Cluster, const PdfPageLayout& Layout,
                                            bool Ruled = false);
bool _row_is_header(const PdfRow& Row);
double _body_point_size(const PdfPageLayout& Layout, double Left, double Right, double Bottom, double Top);
std::optional<PdfBand> _extension_band(const PdfPageLayout& Layout, double Left, double Right,
                                       const QList<double>& ColumnEdges, double Edge, double MedianRowHeight,
                                       double BodySize, bool Above);
std::optional<int> _band_index(const QList<PdfBand>& Bands, double Value);
int _column_index(const QList<double>& ColumnEdges, double X);

// Tables without borders read from their header line: the labels' x-extents give the columns,
// and the lines below whose words fall into them are the rows, a row's wrapped cell lines
// joined into it. A table that is only full one-line rows is left to the text-column method.
QList<PdfTable> _tables_under_headers(const PdfPageLayout& Layout, const QList<PdfTable>& Existing);
// The fill of the box under each cell of the table, by row and column (the smallest box that
// holds the middle of the cell's column at the height of its row's first line); empty when
// no cell stands on a coloured box.
QList<QStringList> _cell_fills(const PdfTable& Table, const QList<PdfRect>& Boxes);
QList<PdfTable> _tables_from_columns(const PdfPageLayout& Layout, const QList<PdfTable>& Existing);
bool _line_within(const PdfLine& Line, const PdfTable& Table);
bool _same_columns(const PdfLine& First, const PdfLine& Second);
std::optional<PdfTable> _table_from_lines(const QList<PdfLinePtr>& Lines, const PdfPageLayout& Layout);
QString _column_alignment(const QList<double>& Lefts, const QList<double>& Rights);

}  // namespace pdf_layout_reader
