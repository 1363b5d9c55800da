#include "tests/support/export_sample.h"

#include "services/document/template_document.h"

namespace {

QString paragraphs(int Count, const QString& Topic) {
    QString Html;
    for (int Index = 0; Index < Count; ++Index) {
        Html += QStringLiteral("<p>") + Topic +
                QStringLiteral(
                    " work in the twelve villages continues through the dry season, when the hand "
                    "pumps carry the heaviest load and the water committees meet every week to "
                    "check the accounts, plan repairs and agree who keeps the spare parts. Paragraph ") +
                QString::number(Index + 1) + QStringLiteral(".</p>");
    }
    return Html;
}

}  // namespace

QStringList export_sample_headings() {
    return {QStringLiteral("1. Executive Summary"), QStringLiteral("2. Problem Statement"),
            QStringLiteral("3. Activities & Timeline"), QStringLiteral("4. Budget"), QStringLiteral("5. Risks")};
}

Proposal export_sample_proposal() {
    const QStringList Headings = export_sample_headings();
    QString Html = QStringLiteral(
        "<p align=\"center\"><span style=\"font-size:28pt;\">Clean Water for Twelve Villages</span></p>"
        "<p align=\"center\">A proposal to the Rural Water Fund</p>"
        "<p align=\"center\">Asha Foundation, Pune</p>"
        "<h1 style=\"page-break-before:always;\">Contents</h1>");
    Html += contents_table_html(Headings);
    Html += QStringLiteral("<h1 style=\"page-break-before:always;\">") + Headings[0].toHtmlEscaped() +
            QStringLiteral("</h1>") + paragraphs(4, QStringLiteral("Summary"));
    Html += QStringLiteral("<h1>") + Headings[1].toHtmlEscaped() + QStringLiteral("</h1>") +
            paragraphs(14, QStringLiteral("Problem"));
    Html += QStringLiteral("<p>\u26A1 AI-generated \u2014 review before sending</p>");
    Html += QStringLiteral("<h1>") + Headings[2].toHtmlEscaped() + QStringLiteral("</h1>") +
            paragraphs(9, QStringLiteral("Activity"));
    Html += QStringLiteral("<h1>") + Headings[3].toHtmlEscaped() + QStringLiteral("</h1>") +
            QStringLiteral(
                "<table border=\"1\" cellpadding=\"4\"><tr><th>Item</th><th>Cost</th></tr>"
                "<tr><td>Hand pumps</td><td>4,800</td></tr><tr><td>Training</td><td>1,200</td></tr>"
                "</table>") +
            paragraphs(3, QStringLiteral("Budget"));
    Html += QStringLiteral("<h1 style=\"page-break-before:always;\">") + Headings[4].toHtmlEscaped() +
            QStringLiteral("</h1>") + paragraphs(6, QStringLiteral("Risk"));

    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.DonorName = QStringLiteral("Rural Water Fund");
    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    Record.FooterText = QStringLiteral("Asha Foundation");
    Record.ThemeName = QStringLiteral("Modern Blue");
    Record.MarginLeftCm = 3.0;
    Record.MarginRightCm = 1.5;
    Record.ContentHtml = Html;
    return Record;
}
