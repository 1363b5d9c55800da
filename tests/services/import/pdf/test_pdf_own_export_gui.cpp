/*
 * Sends a small proposal through the exporter and back through the import, to show that heading
 * depths survive the round trip. The written file is read twice: once as bare layout, for its
 * bookmarks and type sizes, and once by the full importer, for the final headings.
 */
#include <gtest/gtest.h>

#include "models/proposal.h"
#include "services/exporters/pdf_exporter.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "tests/support/temp_home.h"

// The base class supplies home(), the folder the PDF is written to.
class OwnPdfExport : public TempHomeTest {};

// The program's own PDF of sections, sub-sections and sub-sub-sections carries its headings
// as bookmarks at their depths, prints a sub-sub-section larger than the body, and reads
// back with every heading at the depth it was written.
TEST_F(OwnPdfExport, ReadsBackAtTheDepthsItsBookmarksGive) {
    Proposal Record;
    Record.Title = QStringLiteral("Safe Water for the Kestrel Valley");
    QString Html = QStringLiteral("<html><body>");
    for (const QString& Section : {QStringLiteral("1. Water Points"), QStringLiteral("2. Budget")}) {
        // The page break puts each section on a page of its own, which the page numbers expected
        // below rely on. The first section still lands on page 1.
        Html += QStringLiteral(
                    "<h1 style=\"page-break-before:always;\">%1</h1><p>The committees agreed this part of "
                    "the work at their spring meeting.</p>")
                    .arg(Section);
        // The first character of the section's name is its number, so "2. Budget" gives "2.1
        // Context".
        Html += QStringLiteral("<h2>%1.1 Context</h2><p>The district keeps no spare parts for the pumps.</p>")
                    .arg(Section.left(1));
        // "Risks" has no number and stands in both sections, so neither a number nor a unique
        // title can give its depth.
        Html += QStringLiteral("<h3>Risks</h3><p>A late rainy season could delay the drilling.</p>");
    }
    Record.ContentHtml = Html + QStringLiteral("</body></html>");
    const QString Pdf = home() + QStringLiteral("/own.pdf");
    PdfExporter().export_proposal(Record, Pdf);

    const PdfLayoutResult Layout = read_pdf_layout(Pdf);
    QStringList Bookmarks;
    for (const PdfOutlineEntry& Entry : Layout.Outline) {
        // Page indexes count from 0; the 1 added gives the printed page number.
        Bookmarks << QStringLiteral("%1 @%2 page %3").arg(Entry.Title).arg(Entry.Level).arg(Entry.PageIndex + 1);
    }
    EXPECT_EQ(Bookmarks, (QStringList{"1. Water Points @1 page 1", "1.1 Context @2 page 1", "Risks @3 page 1",
                                      "2. Budget @1 page 2", "2.1 Context @2 page 2", "Risks @3 page 2"}));
    // If no "Risks" line is found, its size stays 0 and the comparison below fails.
    double RisksSize = 0.0;
    double BodySize = 0.0;
    for (const PdfLinePtr& Line : Layout.Pages.value(0).Lines) {
        if (Line->Text().trimmed() == u"Risks") {
            RisksSize = Line->PointSize();
        } else if (Line->Text().startsWith(u"A late rainy")) {
            BodySize = Line->PointSize();
        }
    }
    EXPECT_GT(RisksSize, BodySize);

    QStringList Headings;
    for (const proposal_import::Block& Each : PdfProposalImporter(Pdf).load().Blocks) {
        if (Each.Kind == u"heading") {
            Headings << QStringLiteral("%1 @%2").arg(Each.PlainText).arg(Each.Level);
        }
    }
    // The importer must arrive at the same titles and depths as the bookmarks, with nothing else
    // taken for a heading.
    EXPECT_EQ(Headings, (QStringList{"1. Water Points @1", "1.1 Context @2", "Risks @3", "2. Budget @1",
                                     "2.1 Context @2", "Risks @3"}));
}
