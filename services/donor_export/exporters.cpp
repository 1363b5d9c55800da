/*
 * Fills the export factory with the formats the program can write, each exporter class under its
 * key, the two donor formats among the general ones. The order of the calls matters, as the menu
 * follows it.
 */
#include "services/donor_export/exporters.h"

#include "services/donor_export/donor_exporters.h"
#include "services/exporters/doc_exporter.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/html_exporter.h"
#include "services/exporters/json_exporter.h"
#include "services/exporters/markdown_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "services/exporters/txt_exporter.h"

void register_exporters() {
    // The work sits in the initialiser of a local static, which C++ runs a single time even when
    // several threads call at once; the bool exists to hold that.
    static const bool Registered = [] {
        // The menu's order: docx, doc, donor_docx, donor_pdf_form, html, json, md, pdf, txt.
        register_exporter<DocxExporter>(QStringLiteral("docx"));
        register_exporter<DocExporter>(QStringLiteral("doc"));
        register_exporter<DonorDocxTemplateExporter>(QStringLiteral("donor_docx"));
        register_exporter<DonorPdfFormExporter>(QStringLiteral("donor_pdf_form"));
        register_exporter<HtmlExporter>(QStringLiteral("html"));
        register_exporter<JsonExporter>(QStringLiteral("json"));
        register_exporter<MarkdownExporter>(QStringLiteral("md"));
        register_exporter<PdfExporter>(QStringLiteral("pdf"));
        register_exporter<TxtExporter>(QStringLiteral("txt"));
        return true;
    }();
    (void)Registered;
}
