#pragma once

#include "services/exporters/base.h"

// The proposal as an A4 PDF laid out like the printed proposal: its own margins, the export
// copy's typography, a bare cover sheet, header and footer strips after it and Contents
// numbers from the PDF's own pages.
class PdfExporter : public BaseExporter {
public:
    PdfExporter();
    // Paints into a temporary file beside FilePath and moves it into place only once the
    // PDF is complete; a failure leaves an earlier file at FilePath as it was.
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
};
