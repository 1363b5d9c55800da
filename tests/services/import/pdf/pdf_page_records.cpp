/*
 * Fills the layout records from plain values, handing out runs and lines as shared pointers that
 * the line and page builders then put together without copying them.
 */
#include "pdf_page_records.h"

PdfRunPtr make_pdf_run(const QString& Text, double X, double Size, const RunLook& Look) {
    auto Made = std::make_shared<PdfRun>();
    Made->Text = Text;
    Made->X = X;
    Made->PointSize = Size;
    Made->FontFamily = Look.Family;
    Made->FontKey = Look.FontKey;
    Made->IsBold = Look.IsBold;
    Made->IsItalic = Look.IsItalic;
    Made->Color = Look.Color;
    return Made;
}

PdfLinePtr make_pdf_line(const QList<PdfRunPtr>& Runs, double Y) {
    auto Made = std::make_shared<PdfLine>();
    Made->Runs = Runs;
    Made->Y = Y;
    for (const PdfRunPtr& Each : Runs) {
        // This changes the caller's run through its pointer: a run used in two lines ends up with
        // the Y of the later one.
        Each->Y = Y;
    }
    return Made;
}

PdfLinePtr make_text_line(const QString& Text, double X, double Y, double Size, const RunLook& Look) {
    return make_pdf_line({make_pdf_run(Text, X, Size, Look)}, Y);
}

PdfPageLayout make_page(const QList<PdfLinePtr>& Lines, double Width, double Height) {
    PdfPageLayout Page;
    Page.Width = Width;
    Page.Height = Height;
    Page.Lines = Lines;
    return Page;
}
