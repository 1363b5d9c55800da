#pragma once

#include <QTemporaryDir>

#include "models/proposal.h"
#include "tests/support/pdf_reader.h"

// Record as the PDF export prints it and as LibreOffice lays out its Word file, both written
// in Folder and read back.
struct PrintedAndLaidOut {
    PdfDocumentText Pdf;
    PdfDocumentText Office;
};
PrintedAndLaidOut printed_and_laid_out(const Proposal& Record, const QTemporaryDir& Folder);
