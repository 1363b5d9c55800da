#include "tests/support/import_fixtures.h"

#include <QTextBlock>
#include <QTextDocument>

#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"

namespace import_fixtures {

namespace {

const QString PARAGRAPH_STYLE =
    QStringLiteral(" style=\"margin-top:0px; margin-bottom:10px; font-family:'DejaVu Sans'; font-size:11pt;\"");
const QString HEADING_STYLE =
    QStringLiteral(" style=\"margin-top:6px; margin-bottom:12px; page-break-before:always;\"");

QString paragraph(const QString& Text) {
    return QStringLiteral("<p") + PARAGRAPH_STYLE + QStringLiteral(">") + Text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString heading(const QString& Text) {
    return QStringLiteral("<h1") + HEADING_STYLE +
           QStringLiteral("><span style=\"font-size:18pt; font-weight:700;\">") + Text.toHtmlEscaped() +
           QStringLiteral("</span></h1>");
}

// Paragraph Number of the section Topic: plain sentences that differ from paragraph to
// paragraph, so that no run of words repeats across the document.
QString body_text(const QString& Topic, int Section, int Number) {
    const int Villages = 7 + Section * 3 + Number;
    const int Households = 180 + Section * 41 + Number * 17;
    return QStringLiteral(
               "Riverbend Water Trust has worked on %1 in the Kestrel valley since %2. In round %3 the trust "
               "reached %4 villages and %5 households near Millbrook, where the district council asked for "
               "help after the dry season of %6. Field officers met each committee twice a month and "
               "recorded pump repairs, school attendance and the distance women walked for water in "
               "ledger %7-%8.")
        .arg(Topic.toLower())
        .arg(2009 + Section)
        .arg(Number + 1)
        .arg(Villages)
        .arg(Households)
        .arg(2015 + (Section + Number) % 9)
        .arg(Section + 1)
        .arg(Number + 1);
}

// The cover page, the Contents page and the six sections, each with Paragraphs paragraphs;
// the second section also has a list, the fifth a table.
QString proposal_html(int Paragraphs) {
    QString Html = QStringLiteral("<html><body style=\"font-family:'DejaVu Sans'; font-size:11pt;\">");
    Html += QStringLiteral(
        "<p align=\"center\" style=\"margin-top:120px; margin-bottom:12px;\"><span style=\"font-size:24pt; "
        "font-weight:700;\">Safe Water for the Kestrel Valley</span></p>"
        "<p align=\"center\" style=\"margin-top:0px; margin-bottom:8px;\"><span style=\"font-size:14pt;\">A proposal "
        "to the Northern Springs Foundation</span></p>"
        "<p align=\"center\" style=\"margin-top:0px; margin-bottom:8px;\">Submitted by Riverbend Water Trust, "
        "Millbrook</p>"
        "<p align=\"center\" style=\"margin-top:0px; margin-bottom:8px;\">June 2025</p>");
    Html += heading(QStringLiteral("Contents"));
    const QStringList Headings = section_headings();
    for (int Index = 0; Index < Headings.size(); ++Index) {
        Html += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:6px;\">") + QString::number(Index + 1) +
                QStringLiteral(". ") + Headings[Index].toHtmlEscaped() + QStringLiteral("</p>");
    }
    for (int Index = 0; Index < Headings.size(); ++Index) {
        Html += heading(QString::number(Index + 1) + QStringLiteral(". ") + Headings[Index]);
        for (int Number = 0; Number < Paragraphs; ++Number) {
            Html += paragraph(body_text(Headings[Index], Index, Number));
        }
        if (Index == 1) {
            Html += QStringLiteral(
                "<ul><li>Open wells in Harlow Cross dry up by the end of April every year.</li>"
                "<li>Girls from Upper Fenwick miss school on the days they fetch water.</li>"
                "<li>The stream below Ashgrove carries waste from the tannery upstream.</li></ul>");
        }
        if (Index == 4) {
            Html += QStringLiteral(
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">"
                "<tr><td><p>Item</p></td><td><p>Amount (GBP)</p></td></tr>"
                "<tr><td><p>Tube wells for Harlow Cross and Ashgrove</p></td><td><p>42,500</p></td></tr>"
                "<tr><td><p>Committee training in Upper Fenwick</p></td><td><p>8,200</p></td></tr>"
                "<tr><td><p>Water testing by the Millbrook laboratory</p></td><td><p>3,900</p></td></tr>"
                "</table>");
        }
    }
    Html += QStringLiteral("</body></html>");
    return Html;
}

Proposal proposal_record(int Paragraphs) {
    Proposal Record;
    Record.Title = QStringLiteral("Safe Water for the Kestrel Valley");
    Record.DonorName = QStringLiteral("Northern Springs Foundation");
    Record.HeaderText = SOURCE_HEADER;
    Record.MarginTopCm = SOURCE_MARGIN_CM;
    Record.MarginBottomCm = SOURCE_MARGIN_CM;
    Record.MarginLeftCm = SOURCE_MARGIN_CM;
    Record.MarginRightCm = SOURCE_MARGIN_CM;
    Record.ContentHtml = proposal_html(Paragraphs);
    return Record;
}

}  // namespace

QStringList section_headings() {
    return {QStringLiteral("Executive Summary"),
            QStringLiteral("Problem Statement"),
            QStringLiteral("Goals and Objectives"),
            QStringLiteral("Project Activities"),
            QStringLiteral("Budget"),
            QStringLiteral("Monitoring and Evaluation")};
}

Proposal other_organisation_proposal() {
    return proposal_record(2);
}

Proposal fifty_page_proposal() {
    return proposal_record(34);
}

QString write_docx(const Proposal& Record, const QString& Path) {
    DocxExporter().export_proposal(Record, Path);
    return Path;
}

QString write_pdf(const Proposal& Record, const QString& Path) {
    PdfExporter().export_proposal(Record, Path);
    return Path;
}

QStringList source_sentences(const Proposal& Record) {
    QTextDocument Document;
    Document.setHtml(Record.ContentHtml);
    QStringList Sentences;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = Block.text().trimmed();
        if (Block.blockFormat().headingLevel() == 0 && Text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 8) {
            Sentences.append(Text);
        }
    }
    return Sentences;
}

}  // namespace import_fixtures
