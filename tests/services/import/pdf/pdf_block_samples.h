#pragma once

// Page records placed on numbered pages, for the tests of the running lines and the blocks
// (which tell pages apart by a line's PageIndex).

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "services/import/pdf_layout/pdf_layout_records.h"

// A line of one run on the page with index Page.
PdfLinePtr text_line(int Page, double Y, const QString& Text, double X = 72.0, double Size = 10.0);

// A line of several runs, each at its own x (one run per column).
PdfLinePtr columns_line(int Page, double Y, const QList<std::pair<double, QString>>& Columns, double Size = 10.0);

// An A4 page (595 × 842) with the index and lines.
PdfPageLayout sample_page(int Index, const QList<PdfLinePtr>& Lines = {});

// The text of each line of the page, in order.
QStringList line_texts(const PdfPageLayout& Page);
