/*
 * Builds a made-up proposal as one HTML string whose page layout is known in advance, and has it
 * printed to PDF by way of a Word export. The HTML grows in print order: cover, contents, then
 * numbered sections that a lambda starts on new pages and fills with generated sentences, with two
 * tables placed between the section calls. The contents page carries its page numbers as literals,
 * so those numbers and the paragraph and row counts further down have to change together.
 */
#include "tests/services/import/pdf/ten_page_proposal.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "services/exporters/docx_exporter.h"
#include "tests/support/external_tool.h"

namespace {

QString photo(QColor Color) {
    QImage Image(120, 90, QImage::Format_RGB32);
    Image.fill(Color);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Bytes.toBase64());
}

// Paragraphs of about three lines whose words differ from one paragraph to the next, so no
// line of the body repeats at the foot of several pages.
QString paragraphs(int Count, const QString& Topic) {
    const QStringList Words = {"villages", "pumps", "committees", "accounts", "repairs",  "season",
                               "wells",    "tanks", "training",   "schools",  "families", "rainfall"};
    // The seed lives on between calls, so a section continues the series where the last one
    // stopped. A second proposal built in the same process therefore has other words than the
    // first.
    static int Seed = 0;
    QString Html;
    for (int Index = 0; Index < Count; ++Index) {
        QStringList Sentence = {Topic};
        for (int Word = 0; Word < 26; ++Word) {
            // The start moves by 5 and the step runs from 1 to 7: seed 0 reads villages, pumps,
            // committees, while seed 1 starts at season and takes every second word. The pattern
            // recurs after 84 paragraphs, and one proposal uses 37.
            Sentence.append(Words[(Seed * 5 + Word * (Seed % 7 + 1)) % Words.size()]);
        }
        ++Seed;
        Html += QStringLiteral("<p>") + Sentence.join(QLatin1Char(' ')) + QStringLiteral(".</p>");
    }
    return Html;
}

}  // namespace

Proposal ten_page_proposal() {
    const QStringList Headings = {QStringLiteral("1. Summary"),    QStringLiteral("2. The need"),
                                  QStringLiteral("3. Activities"), QStringLiteral("4. Budget"),
                                  QStringLiteral("5. Monitoring"), QStringLiteral("6. Sustainability")};
    // Counted with the contents page as 1: the month table takes pages 5 and 6, which puts Budget
    // on 7, and Monitoring's twelve paragraphs fill 8 and 9.
    const QStringList ContentsPages = {"2", "3", "4", "7", "8", "10"};
    QString Html = QStringLiteral("<p>");
    for (const QColor& Color : {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 60, 200)}) {
        Html += QStringLiteral("<img src=\"") + photo(Color) + QStringLiteral("\" width=\"140\"> ");
    }
    Html += QStringLiteral("</p><p style=\"font-size:20pt\">Clean Water for Twelve Villages</p><p>2024</p>");
    Html += QStringLiteral("<h1 style=\"page-break-before:always\">Contents</h1><table border=\"0\" width=\"100%\">");
    for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
        Html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                    .arg(Headings[Index], ContentsPages[Index]);
    }
    Html += QStringLiteral("</table>");
    const auto section = [&](int Index, int Paragraphs) {
        // mid(3) cuts the number off, so "1. Summary" gives the topic Summary; this holds while
        // section numbers have one digit.
        Html += QStringLiteral("<h1 style=\"page-break-before:always\">") + Headings[Index] + QStringLiteral("</h1>") +
                paragraphs(Paragraphs, Headings[Index].mid(3));
    };
    section(0, 6);
    section(1, 6);
    section(2, 4);
    Html += QStringLiteral(
        "<p style=\"page-break-before:always\">Items by month</p>"
        "<table border=\"1\" cellpadding=\"4\" width=\"100%\"><tr><th>Item</th><th>Month</th>"
        "<th>Cost</th></tr>");
    // The months wrap: row 11 is in month 12, row 12 in month 1.
    for (int Row = 1; Row <= 40; ++Row) {
        Html += QStringLiteral("<tr><td>Item %1</td><td>Month %2</td><td>%3</td></tr>")
                    .arg(Row)
                    .arg(Row % 12 + 1)
                    .arg(Row * 150);
    }
    Html += QStringLiteral("</table>");
    section(3, 3);
    Html += QStringLiteral(
        "<table border=\"0\" cellpadding=\"4\" width=\"100%\"><tr><td>Region</td><td>Team</td><td>Cost</td></tr>"
        "<tr><td>North</td><td>Wells</td><td>4800</td></tr><tr><td>West</td><td>Tanks</td><td>700</td></tr>"
        "<tr><td>South</td><td></td><td>1200</td></tr><tr><td>East</td><td>Pumps</td><td>900</td></tr></table>");
    section(4, 12);
    section(5, 6);
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.HeaderText = QStringLiteral("Community Water Project");
    Record.FooterText = QString();
    Record.ShowPageNumbers = true;
    Record.MarginLeftCm = 2.54;
    Record.MarginRightCm = 2.54;
    Record.ContentHtml = QStringLiteral("<html><body>") + Html + QStringLiteral("</body></html>");
    return Record;
}

QString soffice_printed_ten_page_proposal(const QString& Folder, QString* Error) {
    const QString Docx = QDir(Folder).filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(ten_page_proposal(), Docx);
    return soffice_convert(Docx, QStringLiteral("pdf"), Folder, Folder, Error);
}
