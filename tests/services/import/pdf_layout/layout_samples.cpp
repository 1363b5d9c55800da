/*
 * Gives the layout tests a blank A4 page and single runs as input, and flattens a finished table
 * into plain strings so that one comparison covers its rows, cells and lines.
 */
#include "tests/services/import/pdf_layout/layout_samples.h"

PdfPageLayout a4_page() {
    PdfPageLayout Layout;
    Layout.Width = 595.0;
    Layout.Height = 842.0;
    return Layout;
}

PdfRunPtr make_run(const QString& Text, double X, double Y, double Size, bool IsBold, const QString& Family) {
    auto Made = std::make_shared<PdfRun>();
    Made->Text = Text;
    Made->X = X;
    Made->Y = Y;
    Made->PointSize = Size;
    Made->IsBold = IsBold;
    Made->FontFamily = Family;
    return Made;
}

QStringList table_texts(const PdfTable& Table) {
    QStringList Rows;
    for (const PdfRow& Row : Table.Rows) {
        QStringList Cells;
        for (const PdfCell& Cell : Row) {
            QStringList Lines;
            for (const PdfLinePtr& CellLine : Cell) {
                Lines.append(CellLine->Text().trimmed());
            }
            Cells.append(Lines.join(u'/'));
        }
        // Cells holding "a" over "b", then "c", give "a/b|c"; an empty cell still keeps its bar.
        Rows.append(Cells.join(u'|'));
    }
    return Rows;
}
