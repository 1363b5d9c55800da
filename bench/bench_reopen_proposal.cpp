// Reopening a stored proposal in the shown maker, chosen as from the proposal list: from the
// choice to the proposal open with its pages counted (the whole open), and on through the
// timers the opening leaves behind, for a second and a half. Beside it, in the same run, its peer: a
// bare QTextEdit given the same HTML with setHtml (one turn of the GUI thread). The sizes:
// the 100-page proposal, the 1 MB proposal, and the stored HTML of real imports of Word
// files of 5,000, 10,000 and 20,000 one-sentence paragraphs with a heading every 12
// paragraphs or none (each landed in the shown maker first, with its anchors and styles). Goals: the longest
// stretch the GUI thread is busy within 100 ms and within 0.25x the peer's setHtml. The
// machine's load average stands beside each figure.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/long_turns.h"
#include "bench/machine_load.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/open_proposal.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"

namespace {

// How long after the opening the GUI thread is still watched.
constexpr qint64 AFTER_OPENING_MS = 1500;

enum Shape { HUNDRED_PAGES = 0, MEGABYTE = 1, HEADED_PARAGRAPHS = 2, PLAIN_PARAGRAPHS = 3 };

// The HTML a real import of a Word file of Paragraphs one-sentence paragraphs stores, with
// a level-one heading before every twelfth when IsHeaded: the file landed in a shown maker
// and its stored HTML taken, once per shape and size in a process.
QString paragraphs_html(int Paragraphs, bool IsHeaded) {
    static QTemporaryDir Folder;
    static std::map<std::pair<int, bool>, QString> Landed;
    QString& Html = Landed[{Paragraphs, IsHeaded}];
    if (Html.isEmpty()) {
        const QString Path =
            Folder.filePath(QStringLiteral("%1%2.docx").arg(IsHeaded ? "headed" : "plain").arg(Paragraphs));
        Html = landed_import_html(write_word_fixture(long_word_fixture(Paragraphs, IsHeaded), Path));
    }
    return Html;
}

QString html_of(Shape Kind, int Paragraphs) {
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    switch (Kind) {
        case HUNDRED_PAGES:
            return proposal_fixture::long_proposal_html(proposal_fixture::five_page_proposal(DataDir).ContentHtml);
        case MEGABYTE:
            return proposal_fixture::megabyte_proposal(DataDir).ContentHtml;
        case HEADED_PARAGRAPHS:
            return paragraphs_html(Paragraphs, true);
        case PLAIN_PARAGRAPHS:
            return paragraphs_html(Paragraphs, false);
    }
    return {};
}

void BM_ReopenStoredProposal(benchmark::State& State) {
    // The turns described beside the figure: 20 ms or longer, or as long as
    // TALLOWMERE_BENCH_TURN_MS says (the turns near a stretch of 20 ms are shorter).
    const int AskedTurnMs = qEnvironmentVariableIntValue("TALLOWMERE_BENCH_TURN_MS");
    const qint64 LongTurnMs = AskedTurnMs > 0 ? AskedTurnMs : 20;
    const auto Kind = static_cast<Shape>(State.range(0));
    const QString Html = html_of(Kind, static_cast<int>(State.range(1)));
    if (Html.isEmpty()) {
        State.SkipWithError("the Word file did not land");
        return;
    }
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = Html;
    const qint64 Id = ProposalRepository().save(Record);

    // The peer first: a bare text edit's setHtml, one turn of the GUI thread.
    double PeerMs = 0;
    // TALLOWMERE_BENCH_NO_PEER leaves the peer out (its 20,000-paragraph setHtml takes minutes),
    // for a look at our own turns only.
    if (!qEnvironmentVariableIsSet("TALLOWMERE_BENCH_NO_PEER")) {
        QTextEdit Bare;
        Bare.resize(1280, 800);
        Bare.show();
        QApplication::processEvents();
        QElapsedTimer Peer;
        Peer.start();
        Bare.setHtml(Html);
        Bare.viewport()->repaint();
        PeerMs = static_cast<double>(Peer.nsecsElapsed()) / 1e6;
    }
    const double PeerLoad = load_average();

    auto Screen = shown_maker();
    ProposalEditor* Editor = maker_editor(Screen.get());
    OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
    qint64 LongestStretchMs = 0;
    double WholeMs = 0;
    double OpenedMs = 0;
    std::string Turns;
    for (auto _ : State) {
        State.PauseTiming();
        Screen->close_after_reset();
        QApplication::processEvents();
        bool IsOpened = false;
        QElapsedTimer Whole;
        const QMetaObject::Connection Told = QObject::connect(&Open, &OpenProposal::Opened, [&] {
            IsOpened = true;
            OpenedMs = static_cast<double>(Whole.nsecsElapsed()) / 1e6;
        });
        State.ResumeTiming();
        TimedApplication::instance()->start_recording(LongTurnMs);
        std::optional<StretchWindow> Window(*TimedApplication::instance());
        Whole.start();
        // The opening ends with its pages counted; what it left to timers (the Contents
        // refresh, the panel, the status band) runs in the second after, measured too.
        std::optional<qint64> OpenedAt;
        const std::optional<qint64> Stretch = run_measuring_gui_stretch(
            [&] { return Screen->open_saved_proposal(static_cast<int>(Id)); },
            [&] {
                if (!OpenedAt && IsOpened && !ProposalMakerProbe::lifecycle(Screen.get()).is_opening() &&
                    Editor->is_page_count_settled()) {
                    OpenedAt = Whole.elapsed();
                    WholeMs = static_cast<double>(Whole.nsecsElapsed()) / 1e6;
                }
                return OpenedAt && Whole.elapsed() - *OpenedAt >= AFTER_OPENING_MS;
            });
        QObject::disconnect(Told);
        TimedApplication::instance()->stop_recording();
        Turns = TimedApplication::instance()->longest_text(4) + " | longest stretch " + Window->text();
        Window.reset();
        if (qEnvironmentVariableIsSet("TALLOWMERE_BENCH_ALL_TURNS")) {
            for (const LongTurn& Turn : TimedApplication::instance()->between(0, std::numeric_limits<qint64>::max())) {
                std::printf("  turn %lld ms (cpu %lld) at %lld: %s\n", Turn.Ms, Turn.CpuMs, Turn.StartNs / 1000000,
                            qPrintable(Turn.What));
            }
        }
        if (!Stretch) {
            State.SkipWithError("the proposal did not open");
            break;
        }
        LongestStretchMs = std::max(LongestStretchMs, *Stretch);
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["blocks"] = Editor->document()->blockCount();
    State.counters["html_kb"] = static_cast<double>(Html.toUtf8().size()) / 1024.0;
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
    State.counters["opened_after_ms"] = OpenedMs;
    State.counters["whole_ms"] = WholeMs;
    State.counters["peer_sethtml_ms"] = PeerMs;
    State.counters["stretch_per_peer"] = PeerMs > 0 ? static_cast<double>(LongestStretchMs) / PeerMs : 0.0;
    State.counters["load_avg_peer"] = PeerLoad;
    State.counters["load_avg"] = load_average();
    // The events that held the longest stretches.
    State.SetLabel(Turns);
    // The figure beside its peer, as the closing note quotes it.
    static const char* const SHAPES[] = {"100 pages", "1 MB", "headed paragraphs", "plain paragraphs"};
    std::printf(
        "reopen %s %lld: longest GUI stretch %lld ms, peer setHtml %.0f ms (x%.2f), whole %.0f ms, "
        "load average %.1f / %.1f; longest turns: %s\n",
        SHAPES[Kind], static_cast<long long>(State.range(1)), static_cast<long long>(LongestStretchMs), PeerMs,
        PeerMs > 0 ? static_cast<double>(LongestStretchMs) / PeerMs : 0.0, WholeMs, PeerLoad, load_average(),
        Turns.c_str());
    std::fflush(stdout);
    close_maker_screen(Screen);
}
BENCHMARK(BM_ReopenStoredProposal)
    ->ArgNames({"shape", "paragraphs"})
    ->Args({HUNDRED_PAGES, 0})
    ->Args({MEGABYTE, 0})
    ->Args({HEADED_PARAGRAPHS, 5000})
    ->Args({HEADED_PARAGRAPHS, 10000})
    ->Args({HEADED_PARAGRAPHS, 20000})
    ->Args({PLAIN_PARAGRAPHS, 5000})
    ->Args({PLAIN_PARAGRAPHS, 10000})
    ->Args({PLAIN_PARAGRAPHS, 20000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<TimedApplication>(Argc, Argv, BenchHome::Private);
}
