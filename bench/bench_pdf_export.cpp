// The PDF export of a proposal of about 50 pages (cover, Contents, tables and pictures),
// driven by bench/pdf_export_vs_soffice.sh, which times it beside soffice's conversion of
// the same stored HTML.
//   bench_pdf_export html OUT.html       writes the proposal's stored HTML
//   bench_pdf_export pdf IN.html OUT.pdf exports it as the PDF export does
//   bench_pdf_export docx IN.html OUT.docx exports it as the DOCX export does
//   bench_pdf_export pages FILE.pdf      prints the page count of a PDF
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/data/proposals/proposal_fixture.h"
#include "tests/support/pdf_reader.h"

namespace {

// A photograph-sized picture as a data URI, as the editor stores an inserted picture.
QString picture_uri() {
    QImage Image(600, 375, QImage::Format_RGB32);
    QPainter Painter(&Image);
    QLinearGradient Gradient(0, 0, 600, 375);
    Gradient.setColorAt(0, QColor("#2f6fed"));
    Gradient.setColorAt(1, QColor("#f2a33a"));
    Painter.fillRect(Image.rect(), Gradient);
    Painter.end();
    QBuffer Bytes;
    Bytes.open(QIODevice::WriteOnly);
    Image.save(&Bytes, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Bytes.data().toBase64());
}

// The five-page proposal grown to about 50 pages, with a picture before every second
// section heading after the Contents page.
QString fifty_page_html() {
    const Proposal Five = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    QString Html = proposal_fixture::long_proposal_html(Five.ContentHtml, 12);
    const QString Picture = QStringLiteral("<p align=\"center\"><img src=\"") + picture_uri() +
                            QStringLiteral("\" width=\"480\" height=\"300\"></p>");
    qsizetype At = Html.indexOf(QStringLiteral("<h1"), Html.indexOf(QStringLiteral("<h1")) + 1);
    for (int Count = 0; At >= 0; ++Count) {
        if (Count % 2 == 1) {
            Html.insert(At, Picture);
            At += Picture.size();
        }
        At = Html.indexOf(QStringLiteral("<h1"), At + 3);
    }
    return Html;
}

}  // namespace

int main(int Argc, char** Argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(Argc, Argv);
    const QStringList Args = App.arguments();
    if (Args.size() == 3 && Args[1] == QStringLiteral("html")) {
        QFile Out(Args[2]);
        if (!Out.open(QIODevice::WriteOnly)) {
            return 1;
        }
        Out.write(fifty_page_html().toUtf8());
        return 0;
    }
    if (Args.size() == 4 && (Args[1] == QStringLiteral("pdf") || Args[1] == QStringLiteral("docx"))) {
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        QFile In(Args[2]);
        if (!In.open(QIODevice::ReadOnly)) {
            return 1;
        }
        Record.ContentHtml = QString::fromUtf8(In.readAll());
        if (Args[1] == QStringLiteral("docx")) {
            DocxExporter().export_proposal(Record, Args[3]);
        } else {
            PdfExporter().export_proposal(Record, Args[3]);
        }
        return 0;
    }
    if (Args.size() == 3 && Args[1] == QStringLiteral("pages")) {
        std::printf("%lld\n", static_cast<long long>(read_pdf(Args[2]).Pages.size()));
        return 0;
    }
    std::fprintf(stderr, "usage: bench_pdf_export html OUT.html | pdf IN.html OUT.pdf | docx IN.html OUT.docx | pages FILE.pdf\n");
    return 2;
}
