#include "services/exporters/exporters.h"

#include "core/export_factory.h"
#include "services/exporters/pdf_exporter.h"

void register_exporters() {
    static const bool Registered = [] {
        // The menu's order: docx, doc, donor_docx, donor_pdf_form, html, json, md, pdf, txt.
        register_exporter<PdfExporter>(QStringLiteral("pdf"));
        return true;
    }();
    (void)Registered;
}
