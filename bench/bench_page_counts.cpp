// One proposal, three page counts: a stored proposal of about 50, 100 and 300 pages (cover,
// Contents, numbered sections with a list, tables and pictures) opened in the shown maker, its
// sheets counted by the page view, then exported through the maker's Export button as PDF and
// as DOCX, and the DOCX laid out by LibreOffice (soffice to PDF). The three counts stand side
// by side, and beside them the PDF of the same stored HTML given straight to the exporter.
// Timed: the two exports as the writer waits for them, with LibreOffice's conversion of the
// DOCX as the peer in the same run.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "bench/bench_main.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "services/exporters/pdf_exporter.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/external_tool.h"
#include "tests/support/maker_export.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_text.h"

namespace {

// Copies of the five-page proposal's sections that make about Pages printed pages.
int repeats_for(int Pages) {
    return std::max(1, (Pages - 2) / 4);
}

double load_average() {
    QFile File(QStringLiteral("/proc/loadavg"));
    if (!File.open(QIODevice::ReadOnly)) {
        return -1.0;
    }
    return File.readAll().split(' ').value(0).toDouble();
}

double elapsed_ms(const QElapsedTimer& Clock) {
    return static_cast<double>(Clock.nsecsElapsed()) / 1e6;
}

void BM_PageCountsFromTheMaker(benchmark::State& State) {
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    Proposal Record = proposal_fixture::five_page_proposal(DataDir);
    const int Repeats = repeats_for(static_cast<int>(State.range(0)));
    Record.ContentHtml = State.range(1) == 0 ? proposal_fixture::numbered_long_html(DataDir, Repeats)
                                             : proposal_fixture::long_proposal_html(Record.ContentHtml, Repeats);
    const qint64 Id = ProposalRepository().save(Record);
    store_profile(Record.OrganizationId, QStringLiteral("Asha Foundation"));
    QTemporaryDir Folder;
    const QString PdfFile = Folder.filePath(QStringLiteral("maker.pdf"));
    const QString DocxFile = Folder.filePath(QStringLiteral("maker.docx"));

    auto Screen = shown_maker(Id);
    ProposalEditor* Editor = maker_editor(Screen.get());
    Editor->finish_page_count();
    const int EditorSheets = Editor->page_count();

    double PdfMs = 0;
    double DocxMs = 0;
    double OfficeMs = 0;
    PdfDocumentText Office;
    for (auto _ : State) {
        QElapsedTimer Clock;
        Clock.start();
        const MakerExport Pdf = export_from_maker(*Screen, QStringLiteral("pdf"), PdfFile);
        PdfMs = elapsed_ms(Clock);
        Clock.restart();
        const MakerExport Docx = export_from_maker(*Screen, QStringLiteral("docx"), DocxFile);
        DocxMs = elapsed_ms(Clock);
        if (!Pdf.IsWritten || !Docx.IsWritten) {
            const QString Told = (Pdf.Boxes + Docx.Boxes).join(QStringLiteral(" / "));
            State.SkipWithError(qPrintable(QStringLiteral("the maker did not export: ") + Told));
            break;
        }
        Clock.restart();
        Office = read_office_rendering(DocxFile, Folder.path());
        OfficeMs = elapsed_ms(Clock);
    }
    // The peer count: the stored HTML straight to the exporter.
    const QString StraightFile = Folder.filePath(QStringLiteral("straight.pdf"));
    PdfExporter().export_proposal(Record, StraightFile);

    State.counters["editor_sheets"] = EditorSheets;
    State.counters["pdf_pages"] = static_cast<double>(read_pdf(PdfFile).Pages.size());
    State.counters["docx_pages_in_libreoffice"] =
        Office.Error.isEmpty() ? static_cast<double>(Office.Pages.size()) : -1;
    State.counters["straight_pdf_pages"] = static_cast<double>(read_pdf(StraightFile).Pages.size());
    State.counters["pdf_export_ms"] = PdfMs;
    State.counters["docx_export_ms"] = DocxMs;
    State.counters["soffice_docx_to_pdf_ms"] = OfficeMs;
    State.counters["load_avg"] = load_average();
    close_maker_screen(Screen);
}
BENCHMARK(BM_PageCountsFromTheMaker)
    ->ArgNames({"pages", "repeated_sections"})
    ->ArgsProduct({{50, 100, 300}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
