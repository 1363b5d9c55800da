// An old Word file of about fifty pages through the built-in reader, the plain Word
// writer and both word counts (goal: under 300 ms), beside LibreOffice's own conversion of
// the same file. The .doc is made once by LibreOffice from a DOCX written here.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "bench/bench_main.h"
#include "services/import/doc/import_file_types.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/import/doc/word97_reader.h"

namespace {

// Fifty pages: per page a numbered heading, three paragraphs and a small table.
ImportItems fifty_pages() {
    const QString Paragraph = QStringLiteral(
        "The project trains local volunteers to run a weekly meal service and records every visit, so that the "
        "funder can follow the work month by month and see where each grant was spent.");
    ImportItems Items;
    for (int Page = 1; Page <= 50; ++Page) {
        Items.append(ImportItem::heading(2, QStringLiteral("%1.1 Activities of month %1").arg(Page)));
        for (int I = 0; I < 3; ++I) {
            Items.append(ImportItem::paragraph(Paragraph));
        }
        Items.append(ImportItem::table({{"Item", "Cost", "Notes"}, {"Food", "120", ""}, {"Transport", "40", "bus"}}));
        Items.append(ImportItem::page_break());
    }
    return Items;
}

struct Source {
    QTemporaryDir Folder;
    QString Doc;
    qint64 SofficeMs = -1;
};

Source& source() {
    static Source Made = [] {
        Source Result;
        const QString Docx = Result.Folder.filePath("fifty.docx");
        write_items_as_docx(fifty_pages(), Docx);
        const QString Profile = QUrl::fromLocalFile(Result.Folder.filePath("profile")).toString();
        QProcess::execute("soffice", {"-env:UserInstallation=" + Profile, "--headless", "--convert-to", "doc",
                                      "--outdir", Result.Folder.path(), Docx});
        Result.Doc = Result.Folder.filePath("fifty.doc");
        // LibreOffice's conversion back to DOCX, timed once (its start-up included).
        QElapsedTimer Timer;
        Timer.start();
        QProcess::execute("soffice", {"-env:UserInstallation=" + Profile, "--headless", "--convert-to", "docx",
                                      "--outdir", Result.Folder.filePath("back"), Result.Doc});
        Result.SofficeMs = Timer.elapsed();
        return Result;
    }();
    return Made;
}

void BM_BuiltInReaderOfFiftyPages(benchmark::State& State) {
    Source& Made = source();
    if (!QFileInfo::exists(Made.Doc)) {
        State.SkipWithError("LibreOffice made no .doc");
        return;
    }
    const QString Output = Made.Folder.filePath("built-in.docx");
    for (auto _ : State) {
        const ImportItems Items = read_word97_items(Made.Doc);
        write_items_as_docx(Items, Output);
        benchmark::DoNotOptimize(raw_word_count(Made.Doc));
        benchmark::DoNotOptimize(docx_word_count(Output));
    }
    State.SetLabel(QStringLiteral("soffice --convert-to docx: %1 ms").arg(Made.SofficeMs).toStdString());
}
BENCHMARK(BM_BuiltInReaderOfFiftyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
