#pragma once

// Hand-made page records for the PDF reconstruction's tests: runs, lines and pages in PDF
// points, y upward, with the look a case needs and nothing else.

#include <QList>
#include <QString>

#include "services/import/pdf_layout/pdf_layout_records.h"

struct RunLook {
    bool IsBold = false;
    bool IsItalic = false;
    QString FontKey{};
    QString Family = QStringLiteral("Arial");
    QString Color{};
};

PdfRunPtr make_pdf_run(const QString& Text, double X, double Size = 11.0, const RunLook& Look = {});
// A line of the runs, each put on the baseline Y.
PdfLinePtr make_pdf_line(const QList<PdfRunPtr>& Runs, double Y);
// A line of one run.
PdfLinePtr make_text_line(const QString& Text, double X, double Y, double Size = 11.0, const RunLook& Look = {});
PdfPageLayout make_page(const QList<PdfLinePtr>& Lines, double Width = 595.0, double Height = 842.0);
