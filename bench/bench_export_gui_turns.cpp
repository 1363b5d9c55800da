// The window's longest turn while a long proposal is exported to PDF and while "Save version"
// stores it, as the writer meets them: the shown maker with a stored proposal of 24 or 72
// copies of the five-page text with photographs (about 100 and 290 pages), or a landed import
// of 20,000 headed paragraphs with its import plan, open, its page count
// settled; the ribbon's "Export ▾" pressed (the menu's PDF row chosen, the save dialog and
// every warning answered as a writer who exports anyway) until the file is written and the
// toast tells where it went, or "Save version" pressed (its label typed) until the version
// is stored; and the export of the import with a grant call of twelve points linked, its
// requirements judged before the file is chosen (by the Donor Reqs tab, or, with a key typed
// just before, for the export). Timed: the longest stretch the GUI thread went without turning
// its event loop (goal: at most 50 ms), beside the whole road and the machine's load.
//
// The same road to a Word file, with the import open (910 pages), peaked at 309.3 / 325.9 /
// 309.4 MB (rss_before 134-136 MB): the Word document's tree (about 100 MB for the body, 28 MB
// more for the runs' complex-script twins) was made while the printed page it came from, its
// layout and its blocks (some 30 MB) were still held, and its part was dumped into the XML
// library's buffer and copied. With the page let go before the twins and the part written
// straight into its bytes: 286.3 / 292.0 / 286.7 MB, the longest turn 19-20 ms (load 1.3-1.8).
// With the body written out element by element as it is built (the tree never whole), 195.1 /
// 201.6 / 191.7 MB, the whole road 1.14-1.17 s against 1.40-1.52 s (load 3.6-4.1).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/machine_load.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "services/donor_export/exporters.h"
#include "services/exporters/export_worker.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_text.h"
#include "widgets/dialogs.h"

namespace {

constexpr int RUNS = 3;

// The dialogs answered as a writer who goes on: the menu's PDF row, the path named next, a
// version's label, and the button that goes on in every warning.
struct Answers {
    QString NextPath;
    // The export menu's row chosen: "pdf" or "docx".
    QString Format = QStringLiteral("pdf");

    DialogHandlers handlers() {
        DialogHandlers Handlers;
        Handlers.Menu = [this](QMenu& Menu, const QPoint&) { return trigger_export_row(Menu, Format); };
        Handlers.SaveFile = [this](QWidget*, const QString&, const QString&, const QString&) { return NextPath; };
        Handlers.Exec = [](QDialog& Dialog) {
            if (auto* Input = qobject_cast<QInputDialog*>(&Dialog)) {
                Input->setTextValue(QStringLiteral("Draft for board review"));
                return int(QDialog::Accepted);
            }
            auto* Box = qobject_cast<QMessageBox*>(&Dialog);
            if (Box == nullptr) {
                return int(QDialog::Rejected);
            }
            return accept_message_box(*Box);
        };
        return Handlers;
    }
};

// A photograph's worth of grain over the fixture's gradient, as a data URI: about 80 kB of
// PNG, so that 290 pages hold about 14 MB of stored HTML, as a writer's photos make them.
QString grainy_picture_uri() {
    QImage Image(600, 375, QImage::Format_RGB32);
    quint32 Seed = 17;
    for (int Y = 0; Y < Image.height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < Image.width(); ++X) {
            Seed = Seed * 1664525u + 1013904223u;
            const int Grain = static_cast<int>((Seed >> 24) & 1u);
            Line[X] = qRgb(47 + X / 3 + Grain, 111 + Y / 4 + Grain, 237 - X / 4 + Grain);
        }
    }
    QBuffer Bytes;
    Bytes.open(QIODevice::WriteOnly);
    Image.save(&Bytes, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Bytes.data().toBase64());
}

// The number of copies that stands for the import: the stored record of a Word file of
// IMPORT_PARAGRAPHS one-sentence paragraphs with a heading every twelfth, landed in a shown
// maker as the writer lands it (its import plan with it).
constexpr int IMPORT_COPIES = 0;
constexpr int IMPORT_PARAGRAPHS = 20000;

// The record of Copies copies of the five-page text with photographs, or the landed import.
std::optional<Proposal> long_record(int Copies) {
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    if (Copies == IMPORT_COPIES) {
        static QTemporaryDir Folder;
        std::optional<Proposal> Landed = landed_import(write_word_fixture(
            long_word_fixture(IMPORT_PARAGRAPHS, true), Folder.filePath(QStringLiteral("import.docx"))));
        if (Landed) {
            Landed->Id.reset();
        }
        return Landed;
    }
    Proposal Record = proposal_fixture::five_page_proposal(DataDir);
    Record.ContentHtml = proposal_fixture::numbered_long_html(DataDir, Copies)
                             .replace(proposal_fixture::picture_uri(), grainy_picture_uri());
    return Record;
}

// The shown maker with the stored proposal of Copies copies (or the import) open and its
// pages counted; none when the import did not land.
std::unique_ptr<ProposalMakerScreen> open_long(int Copies, qint64& Id, double& HtmlMb) {
    const std::optional<Proposal> Record = long_record(Copies);
    if (!Record) {
        return nullptr;
    }
    HtmlMb = static_cast<double>(Record->ContentHtml.size()) / 1e6;
    auto Screen = shown_maker();
    open_blank_for_named_profile(*Screen, QStringLiteral("Asha Foundation"));
    Id = ProposalRepository().save(*Record);
    Screen->open_saved_proposal(static_cast<int>(Id));
    ProposalMakerProbe::wait_until_opened(Screen.get());
    ProposalEditor* Editor = maker_editor(Screen.get());
    run_event_loop_until([&] { return Editor->is_page_count_settled(); }, 120000);
    return Screen;
}

// A grant call of the usual kind, its checklist of twelve points (judged by their words, by
// a section's words, characters and pages), stored before the maker is made.
qint64 call_with_checklist() {
    static const qint64 CallId = GrantCallRepository().save(twelve_point_call());
    return CallId;
}

// That call chosen for the proposal the shown maker holds, its requirements judged by the
// Donor Reqs tab. False when it was not chosen or not judged.
bool link_call_with_checklist(ProposalMakerScreen& Screen) {
    QComboBox* Calls = maker_grant_call_chooser(&Screen);
    const int Row = Calls->findData(call_with_checklist());
    if (Row < 0) {
        return false;
    }
    Calls->setCurrentIndex(Row);
    emit Calls->activated(Row);
    RightPanelRail* Rail = maker_rail(&Screen);
    const int DonorTab = ProposalMakerProbe::panel(Screen).donor_reqs_tab_index();
    return run_event_loop_until([&] { return Rail->tabText(DonorTab).endsWith(QStringLiteral("/12)")); }, 120000);
}

// One road of the shown maker with the proposal of State.range(0) copies open (and, when
// Prepare is given, made ready by it): each run presses the button labelled ButtonLabel and
// turns the event loop until the predicate IsDoneFor gives for that run holds. Timed: the
// run's longest stretch of the GUI thread.
void measure_road(benchmark::State& State, const QString& ButtonLabel,
                  const std::function<std::function<bool()>(ProposalMakerScreen&, qint64, Answers&)>& IsDoneFor,
                  const std::function<bool(ProposalMakerScreen&)>& Prepare = {}) {
    qint64 Id = 0;
    double HtmlMb = 0;
    auto Screen = open_long(static_cast<int>(State.range(0)), Id, HtmlMb);
    if (!Screen) {
        State.SkipWithError("the Word file did not land");
        return;
    }
    if (Prepare && !Prepare(*Screen)) {
        State.SkipWithError("the maker was not made ready for the road");
        close_maker_screen(Screen);
        return;
    }
    QPushButton* Button = button_labelled(Screen.get(), ButtonLabel);
    if (Button == nullptr) {
        State.SkipWithError("the maker shows no such button");
        return;
    }
    Answers Given;
    const ScopedDialogHandlers Installed(Given.handlers());
    double WholeMs = 0;
    // What the program holds with the proposal open, and its peak along the roads.
    State.counters["rss_before_mb"] = process_mb("VmRSS");
    reset_peak_memory();
    for (auto _ : State) {
        const std::function<bool()> IsDone = IsDoneFor(*Screen, Id, Given);
        QElapsedTimer Whole;
        Whole.start();
        const std::optional<qint64> Longest = run_measuring_gui_stretch(
            [&] {
                QTest::mouseClick(Button, Qt::LeftButton);
                return true;
            },
            IsDone);
        if (!Longest) {
            State.SkipWithError("the road did not end");
            break;
        }
        State.SetIterationTime(static_cast<double>(*Longest) / 1000.0);
        WholeMs += static_cast<double>(Whole.nsecsElapsed()) / 1e6;
    }
    State.counters["pages"] = maker_editor(Screen.get())->page_count();
    State.counters["html_mb"] = HtmlMb;
    State.counters["whole_ms"] = WholeMs / std::max<double>(1.0, static_cast<double>(State.iterations()));
    State.counters["load_avg"] = load_average();
    State.counters["peak_rss_mb"] = process_mb("VmHWM");
    State.counters["rss_mb"] = process_mb("VmRSS");
    close_maker_screen(Screen);
}

// About 100 and 290 pages, and the 20,000-paragraph import (copies 0, about 1,700 pages),
// each road run RUNS times.
void at_both_sizes(benchmark::internal::Benchmark* Road) {
    Road->ArgName("copies")
        ->Arg(24)
        ->Arg(72)
        ->Arg(IMPORT_COPIES)
        ->UseManualTime()
        ->Iterations(RUNS)
        ->Unit(benchmark::kMillisecond);
}

// "Export ▾", its row of Format ("pdf", "docx"), until the file is written, its version stored
// and the toast shown; with IsKeyTypedFirst, a key typed into the page just before each press.
void measure_export(benchmark::State& State, const QString& Format,
                    const std::function<bool(ProposalMakerScreen&)>& Prepare = {}, bool IsKeyTypedFirst = false) {
    QTemporaryDir Folder;
    int Run = 0;
    measure_road(
        State, QStringLiteral("Export \u25BE"),
        [&](ProposalMakerScreen& Screen, qint64, Answers& Given) {
            Given.Format = Format;
            Given.NextPath = Folder.filePath(QStringLiteral("export-%1.%2").arg(++Run).arg(Format));
            const QString FileName = QFileInfo(Given.NextPath).fileName();
            if (IsKeyTypedFirst) {
                QTest::keyClick(maker_editor(&Screen), Qt::Key_A);
            }
            return [&Screen, FileName] {
                const QStringList Toasts = maker_toast_texts(&Screen);
                return running_export_count() == 0 && !ProposalMakerProbe::saving(&Screen).has_pending_write() &&
                       std::any_of(Toasts.cbegin(), Toasts.cend(), [&](const QString& Text) {
                           return Text.startsWith(QStringLiteral("Exported")) && Text.contains(FileName);
                       });
            };
        },
        Prepare);
}

void BM_PdfExportLongestGuiTurn(benchmark::State& State) {
    measure_export(State, QStringLiteral("pdf"));
}
BENCHMARK(BM_PdfExportLongestGuiTurn)->Apply(at_both_sizes);

// The same road to a Word file: its longest stretch and, with the import open, its peak memory.
void BM_DocxExportLongestGuiTurn(benchmark::State& State) {
    measure_export(State, QStringLiteral("docx"));
}
BENCHMARK(BM_DocxExportLongestGuiTurn)->Apply(at_both_sizes);

// The same with a grant call linked to the import: typed 0, the Donor Reqs tab's judgment
// of the text still stands when Export is pressed; typed 1, a key typed just before, so the
// export judges the text itself. Beside it, key_alone_ms: the longest stretch after such a
// key when nothing is exported (the longest of RUNS keys, each followed for KEY_FOLLOWED_MS).
constexpr qint64 KEY_FOLLOWED_MS = 1500;

void BM_PdfExportWithACallLinkedLongestGuiTurn(benchmark::State& State) {
    call_with_checklist();
    const bool IsKeyTypedFirst = State.range(1) != 0;
    measure_export(
        State, QStringLiteral("pdf"),
        [&State, IsKeyTypedFirst](ProposalMakerScreen& Screen) {
            if (!link_call_with_checklist(Screen)) {
                return false;
            }
            if (IsKeyTypedFirst) {
                qint64 KeyAloneMs = 0;
                for (int Key = 0; Key < RUNS; ++Key) {
                    QTest::keyClick(maker_editor(&Screen), Qt::Key_A);
                    QElapsedTimer Followed;
                    Followed.start();
                    KeyAloneMs = std::max(
                        KeyAloneMs, run_measuring_gui_stretch([] { return true; },
                                                              [&] { return Followed.elapsed() >= KEY_FOLLOWED_MS; })
                                        .value_or(0));
                }
                State.counters["key_alone_ms"] = static_cast<double>(KeyAloneMs);
            }
            return true;
        },
        IsKeyTypedFirst);
}
BENCHMARK(BM_PdfExportWithACallLinkedLongestGuiTurn)
    ->ArgNames({"copies", "typed"})
    ->Args({IMPORT_COPIES, 0})
    ->Args({IMPORT_COPIES, 1})
    ->UseManualTime()
    ->Iterations(RUNS)
    ->Unit(benchmark::kMillisecond);

// "Save version", its label typed, until the version is stored.
void BM_SaveVersionLongestGuiTurn(benchmark::State& State) {
    measure_road(State, QStringLiteral("Save version"), [](ProposalMakerScreen& Screen, qint64 Id, Answers&) {
        const qsizetype Before = ProposalRepository().list_version_summaries(Id).size();
        return [&Screen, Id, Before] {
            return !ProposalMakerProbe::saving(&Screen).has_pending_write() &&
                   ProposalRepository().list_version_summaries(Id).size() > Before;
        };
    });
}
BENCHMARK(BM_SaveVersionLongestGuiTurn)->Apply(at_both_sizes);

}  // namespace

int main(int Argc, char** Argv) {
    // The formats of the export menu, as the program registers them at start-up.
    register_exporters();
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
