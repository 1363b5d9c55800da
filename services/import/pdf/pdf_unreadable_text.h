#pragma once

// Words a PDF draws without saying which letters its shapes stand for (a font without a map
// to the text, often for Indic scripts): a reader gets "�" or one letter over and over. The
// import cannot read them right, so it says which script's text came out garbled.

#include <QList>
#include <QString>

#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// The warning for the pages' unreadable words, naming their scripts ("Devanagari and
// Bengali"), or "" when every word reads. A word is unreadable when it holds U+FFFD or the
// same letter four times running.
QString _unreadable_text_warning(const QList<PdfPageLayout>& Pages);

}  // namespace proposal_import
