// The PDF export as the writer waits for it: in the shown maker with a stored proposal of
// about 50, 100 and 300 pages open, from the press of "Export ▾" (the menu's PDF row chosen
// and the save dialog answered programmatically, every warning answered "export anyway")
// to the toast that tells where the file went, the PDF written. Beside it, in the same run,
// its peer: LibreOffice converting the same proposal to PDF (`soffice --headless
// --convert-to pdf`), once from the DOCX the program exports of it (the same pages) and once
// from its stored HTML (LibreOffice's web layout), each after one untimed run that builds
// its profile. Printed beside each size: the ratios to both peers, the growth of the export
// per tripling of the pages (3.0 is linear) and the machine's load average.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "services/donor_export/exporters.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/export_worker.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"
#include "widgets/dialogs.h"

namespace {

constexpr int TIMED_RUNS = 3;

double load_average() {
    QFile File(QStringLiteral("/proc/loadavg"));
    if (!File.open(QIODevice::ReadOnly)) {
        return -1.0;
    }
    return File.readAll().split(' ').value(0).toDouble();
}

double median(QList<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values.isEmpty() ? 0.0 : Values[Values.size() / 2];
}

// One LibreOffice conversion of Input into OutDir with a profile of its own; its
// milliseconds, or a negative figure when soffice is missing or failed.
double soffice_ms(const QString& Input, const QString& Filter, const QString& OutDir, const QString& Profile) {
    const QString Soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (Soffice.isEmpty()) {
        return -1.0;
    }
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer Clock;
    Clock.start();
    Process.start(Soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), Filter,
                            QStringLiteral("--outdir"), OutDir, Input});
    if (!Process.waitForFinished(300000) || Process.exitCode() != 0) {
        return -1.0;
    }
    return static_cast<double>(Clock.nsecsElapsed()) / 1e6;
}

// The median of TIMED_RUNS conversions, after one untimed run.
double soffice_median_ms(const QString& Input, const QString& Filter, const QString& OutDir, const QString& Profile) {
    if (soffice_ms(Input, Filter, OutDir, Profile) < 0) {
        return -1.0;
    }
    QList<double> Times;
    for (int Run = 0; Run < TIMED_RUNS; ++Run) {
        Times << soffice_ms(Input, Filter, OutDir, Profile);
    }
    return median(Times);
}

// The dialogs of the export command answered as a writer who exports anyway: the menu's PDF
// row, the path the benchmark names next, and the button that goes on in every warning.
struct ExportAnswers {
    QString NextPath;
    QStringList Boxes;

    DialogHandlers handlers() {
        DialogHandlers Handlers;
        Handlers.Menu = [](QMenu& Menu, const QPoint&) { return trigger_export_row(Menu, QStringLiteral("pdf")); };
        Handlers.SaveFile = [this](QWidget*, const QString&, const QString&, const QString&) { return NextPath; };
        Handlers.Exec = [this](QDialog& Dialog) {
            auto* Box = qobject_cast<QMessageBox*>(&Dialog);
            if (Box == nullptr) {
                return int(QDialog::Rejected);
            }
            if (!Boxes.contains(Box->windowTitle())) {
                Boxes << Box->windowTitle();
            }
            return accept_message_box(*Box);
        };
        return Handlers;
    }
};

bool has_toast_naming(const QWidget* Screen, const QString& FileName) {
    const QStringList Toasts = maker_toast_texts(Screen);
    return std::any_of(Toasts.cbegin(), Toasts.cend(), [&](const QString& Text) {
        return Text.startsWith(QStringLiteral("Exported")) && Text.contains(FileName);
    });
}

// The export's median milliseconds and pages of each size run so far, for the growth.
std::map<int, std::pair<double, int>>& earlier_sizes() {
    static std::map<int, std::pair<double, int>> Sizes;
    return Sizes;
}

void BM_PdfExportFromTheShownMaker(benchmark::State& State) {
    const int Repeats = static_cast<int>(State.range(0));
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    Proposal Record = proposal_fixture::five_page_proposal(DataDir);
    Record.ContentHtml = proposal_fixture::numbered_long_html(DataDir, Repeats);

    QTemporaryDir Folder;
    auto Screen = shown_maker();
    open_blank_for_named_profile(*Screen, QStringLiteral("Asha Foundation"));
    const qint64 Id = ProposalRepository().save(Record);
    Screen->open_saved_proposal(static_cast<int>(Id));
    ProposalMakerProbe::wait_until_opened(Screen.get());
    ProposalEditor* Editor = maker_editor(Screen.get());
    run_event_loop_until([&] { return Editor->is_page_count_settled(); }, 120000);
    QPushButton* Export = button_labelled(Screen.get(), QStringLiteral("Export \u25BE"));
    if (Export == nullptr) {
        State.SkipWithError("the maker shows no Export button");
        return;
    }

    ExportAnswers Answers;
    const ScopedDialogHandlers Installed(Answers.handlers());
    QList<double> Times;
    qint64 LongestStretchMs = 0;
    int Run = 0;
    for (auto _ : State) {
        Answers.NextPath = Folder.filePath(QStringLiteral("export-%1.pdf").arg(++Run));
        const QString FileName = QFileInfo(Answers.NextPath).fileName();
        QElapsedTimer Whole;
        Whole.start();
        const std::optional<qint64> Stretch = run_measuring_gui_stretch(
            [&] {
                QTest::mouseClick(Export, Qt::LeftButton);
                return true;
            },
            [&] { return running_export_count() == 0 && has_toast_naming(Screen.get(), FileName); });
        const double Ms = static_cast<double>(Whole.nsecsElapsed()) / 1e6;
        if (!Stretch || !QFileInfo::exists(Answers.NextPath)) {
            State.SkipWithError("the export wrote no file");
            break;
        }
        State.SetIterationTime(Ms / 1000.0);
        Times << Ms;
        LongestStretchMs = std::max(LongestStretchMs, *Stretch);
    }
    const double ExportMs = median(Times);
    const double ExportLoad = load_average();
    const int Pages = static_cast<int>(read_pdf(Answers.NextPath).Pages.size());
    const double PdfKb = static_cast<double>(QFileInfo(Answers.NextPath).size()) / 1024.0;

    // The peers, from the same proposal.
    const QString Docx = Folder.filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(Record, Docx);
    const QString Html = Folder.filePath(QStringLiteral("proposal.html"));
    {
        QFile Out(Html);
        if (Out.open(QIODevice::WriteOnly)) {
            Out.write(Record.ContentHtml.toUtf8());
        }
    }
    const QString Profile = Folder.filePath(QStringLiteral("soffice-profile"));
    const QString DocxOut = Folder.filePath(QStringLiteral("from-docx"));
    const QString HtmlOut = Folder.filePath(QStringLiteral("from-html"));
    const double DocxPeerMs = soffice_median_ms(Docx, QStringLiteral("pdf"), DocxOut, Profile);
    const double HtmlPeerMs = soffice_median_ms(Html, QStringLiteral("pdf:writer_web_pdf_Export"), HtmlOut, Profile);
    const double PeerLoad = load_average();

    State.counters["pages_editor"] = Editor->page_count();
    State.counters["pages_pdf"] = Pages;
    State.counters["pdf_kb"] = PdfKb;
    State.counters["export_ms"] = ExportMs;
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
    State.counters["soffice_docx_ms"] = DocxPeerMs;
    State.counters["soffice_docx_pages"] =
        static_cast<double>(read_pdf(QDir(DocxOut).filePath(QStringLiteral("proposal.pdf"))).Pages.size());
    State.counters["soffice_html_ms"] = HtmlPeerMs;
    State.counters["ratio_to_docx_peer"] = DocxPeerMs > 0 ? ExportMs / DocxPeerMs : 0.0;
    State.counters["ratio_to_html_peer"] = HtmlPeerMs > 0 ? ExportMs / HtmlPeerMs : 0.0;
    State.counters["load_avg"] = ExportLoad;
    State.counters["load_avg_peers"] = PeerLoad;
    // Against the nearest smaller size: how the export grows when the pages triple.
    auto& Earlier = earlier_sizes();
    if (!Earlier.empty() && Pages > Earlier.rbegin()->second.second) {
        const auto [EarlierMs, EarlierPages] = Earlier.rbegin()->second;
        State.counters["growth_per_tripling"] =
            std::pow(ExportMs / EarlierMs, std::log(3.0) / std::log(static_cast<double>(Pages) / EarlierPages));
    }
    Earlier[Repeats] = {ExportMs, Pages};
    if (!Answers.Boxes.isEmpty()) {
        State.SetLabel(("answered: " + Answers.Boxes.join(QStringLiteral(", "))).toStdString());
    }
    close_maker_screen(Screen);
}
// 12, 24 and 72 copies of the five-page text: about 50, 100 and 300 pages.
BENCHMARK(BM_PdfExportFromTheShownMaker)
    ->ArgName("copies")
    ->Arg(12)
    ->Arg(24)
    ->Arg(72)
    ->UseManualTime()
    ->Iterations(TIMED_RUNS)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    // The formats of the export menu, as the program registers them at start-up.
    register_exporters();
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
