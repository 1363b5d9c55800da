#pragma once

#include "services/exporters/base.h"

// The proposal as an A4 PDF laid out like the printed proposal: its own margins, the export
// copy's typography, a bare cover sheet, header and footer strips after it and Contents
// numbers from the PDF's own pages.
// A long proposal is cut before hard page breaks into parts, each read and laid out on a
// thread of its own, and painted in order by one PDF writer, so each face is embedded once,
// as a subset of the glyphs the whole text prints, and named as one.
class PdfExporter : public BaseExporter {
public:
    // Painters: how many parts at most share the reading and layout; 0 leaves it to
    // pdf_painter_count.
    explicit PdfExporter(int Painters = 0);
    // Paints into a temporary file beside FilePath and moves it into place only once the
    // PDF is complete; a failure leaves an earlier file at FilePath as it was.
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
    // How many parts, each read and laid out on a thread of its own, the last export was
    // painted in; 0 when one read and laid out the whole text.
    int painted_parts() const { return _painted_parts; }

private:
    int _painters = 0;
    int _painted_parts = 0;
};

// How many parts share the reading and layout of Record's PDF: one up to about sixty pages
// of text, more beyond, at most three; one when its text cannot be cut into parts before hard
// page breaks.
int pdf_painter_count(const Proposal& Record);
