/*
 * Builds lines and pages for tests that span several pages; text_line goes through columns_line,
 * which stamps the page index on the line.
 */
#include "tests/services/import/pdf/pdf_block_samples.h"

#include "tests/services/import/pdf/pdf_page_records.h"

PdfLinePtr text_line(int Page, double Y, const QString& Text, double X, double Size) {
    return columns_line(Page, Y, {{X, Text}}, Size);
}

PdfLinePtr columns_line(int Page, double Y, const QList<std::pair<double, QString>>& Columns, double Size) {
    QList<PdfRunPtr> Runs;
    for (const auto& [X, Text] : Columns) {
        Runs.append(make_pdf_run(Text, X, Size));
    }
    PdfLinePtr Line = make_pdf_line(Runs, Y);
    Line->PageIndex = Page;
    return Line;
}

PdfPageLayout sample_page(int Index, const QList<PdfLinePtr>& Lines) {
    PdfPageLayout Page = make_page(Lines);
    // Sets the page's index only. The lines keep their own PageIndex, so a caller has to give both
    // the same number.
    Page.Index = Index;
    return Page;
}

QStringList line_texts(const PdfPageLayout& Page) {
    QStringList Texts;
    for (const PdfLinePtr& Line : Page.Lines) {
        Texts.append(Line->Text());
    }
    return Texts;
}
