// The PDF export of a proposal of about 50 pages (cover, Contents, tables and pictures),
// driven by bench/pdf_export_vs_soffice.sh, which times it beside soffice's conversion of
// the same stored HTML.
//   bench_pdf_export html OUT.html       writes the proposal's stored HTML
//   bench_pdf_export pdf IN.html OUT.pdf exports it as the PDF export does
//   bench_pdf_export docx IN.html OUT.docx exports it as the DOCX export does
//   bench_pdf_export pages FILE.pdf      prints the page count of a PDF
#include <QApplication>
#include <QFile>
#include <cstdio>

#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/data/proposals/proposal_fixture.h"
#include "tests/support/pdf_reader.h"

int main(int Argc, char** Argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(Argc, Argv);
    const QStringList Args = App.arguments();
    if (Args.size() == 3 && Args[1] == QStringLiteral("html")) {
        QFile Out(Args[2]);
        if (!Out.open(QIODevice::WriteOnly)) {
            return 1;
        }
        Out.write(proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)).toUtf8());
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
