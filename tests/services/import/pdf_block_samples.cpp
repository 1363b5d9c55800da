/*
 * Builds in-memory PDF pages from literal text and coordinates, nesting runs in lines and lines in
 * pages, and flattens a page back to strings for comparison.
 */
#include "tests/services/import/pdf_block_samples.h"

#include <memory>

PdfRunPtr sample_run(const QString& Text, double X, double Y, double Size) {
    auto Run = std::make_shared<PdfRun>();
    Run->Text = Text;
    Run->X = X;
    Run->Y = Y;
    Run->PointSize = Size;
    Run->FontFamily = QStringLiteral("Arial");
    return Run;
}

PdfLinePtr text_line(int Page, double Y, const QString& Text, double X, double Size) {
    return columns_line(Page, Y, {{X, Text}}, Size);
}

PdfLinePtr columns_line(int Page, double Y, const QList<std::pair<double, QString>>& Columns, double Size) {
    auto Line = std::make_shared<PdfLine>();
    Line->PageIndex = Page;
    Line->Y = Y;
    for (const auto& [X, Text] : Columns) {
        // Runs keep the order of Columns, not sorted by X, and share the line's Y.
        Line->Runs.append(sample_run(Text, X, Y, Size));
    }
    return Line;
}

PdfPageLayout sample_page(int Index, const QList<PdfLinePtr>& Lines) {
    PdfPageLayout Page;
    Page.Index = Index;
    Page.Width = 595.0;
    Page.Height = 842.0;
    // Index is not checked against each line's PageIndex, so callers must pass matching values.
    Page.Lines = Lines;
    return Page;
}

QStringList line_texts(const PdfPageLayout& Page) {
    QStringList Texts;
    // Every pointer must be non-null; an empty page yields an empty list.
    for (const PdfLinePtr& Line : Page.Lines) {
        Texts.append(Line->Text());
    }
    return Texts;
}
