#pragma once

// Small records for the layout reader's tests.

#include <QStringList>

#include "services/import/pdf_layout/pdf_layout_records.h"

// An empty A4 page layout, 595 × 842 points.
PdfPageLayout a4_page();

PdfRunPtr make_run(const QString& Text, double X, double Y = 0.0, double Size = 10.0, bool IsBold = false,
                   const QString& Family = QStringLiteral("Arial"));

// Each row of the table as its cells joined by "|", a cell's lines by "/" (trimmed).
QStringList table_texts(const PdfTable& Table);
