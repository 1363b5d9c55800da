#pragma once

#include "services/exporters/base.h"

// The proposal as an A4 PDF laid out like the printed proposal: its own margins, the export
// copy's typography, a bare cover sheet, header and footer strips after it and Contents
// numbers from the PDF's own pages.
// A long proposal is painted by several painters at once, each its share of the sheets,
// and their parts joined into one PDF. Where hard page breaks allow, the text is cut before
// them into parts and each painter reads and lays out only its own part.
class PdfExporter : public BaseExporter {
public:
    // Painters: how many share the painting; 0 leaves it to pdf_painter_count.
    explicit PdfExporter(int Painters = 0);
    // Paints into a temporary file beside FilePath and moves it into place only once the
    // PDF is complete; a failure leaves an earlier file at FilePath as it was.
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
    // How many parts, each read and laid out by a painter of its own, the last export was
    // painted in; 0 when every painter laid out the whole text, or one painted it alone.
    int painted_parts() const { return _painted_parts; }

private:
    int _painters = 0;
    int _painted_parts = 0;
};

// How many painters share Record's PDF: one up to about sixty pages of text, more beyond, at
// most three; when its text cannot be cut into parts before hard page breaks, never more
// than the cores the machine's load leaves idle.
int pdf_painter_count(const Proposal& Record);
