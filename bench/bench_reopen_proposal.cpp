// Reopening a stored proposal in the shown maker, chosen as from the proposal list: from the
// choice to the proposal open with its pages counted (the whole open), and on through the
// timers the opening leaves behind, for a second and a half. Beside it, in the same run, its peer: a
// bare QTextEdit given the same HTML with setHtml (one turn of the GUI thread). The sizes:
// the 100-page proposal, the 1 MB proposal, and the stored HTML of real imports of Word
// files of 5,000, 10,000 and 20,000 one-sentence paragraphs with a heading every 12
// paragraphs or none, and of another organisation's 20,000 headed paragraphs (each landed in
// the shown maker first and stored as the landing stores it, with its anchors, styles and
// import plan). Two roads: from the empty state (as the
// proposal list or the start opens it), and from the "Open:" chooser while that same
// proposal is open (the one on the page stays until the one chosen is read), reopened or just
// landed in the same maker. Goals: the longest
// stretch the GUI thread is busy within 100 ms and within 0.25x the peer's setHtml. The
// machine's load average stands beside each figure.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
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
#include "tests/support/word_fixture.h"

namespace {

// How long after the opening the GUI thread is still watched.
constexpr qint64 AFTER_OPENING_MS = 1500;

// The shapes reopened. ANOTHER_ORGANISATIONS is a peer's programme report of headed paragraphs
// of two to four long sentences under a first line that names the organisation that wrote it,
// so the import lands it to be written again for the writer, every section waiting for the
// model and its source text kept in the import plan (as it lands with AI off).
enum Shape { HUNDRED_PAGES = 0, MEGABYTE = 1, HEADED_PARAGRAPHS = 2, PLAIN_PARAGRAPHS = 3, ANOTHER_ORGANISATIONS = 4 };
enum Road { FROM_EMPTY = 0, FROM_OPEN_CHOOSER = 1, FROM_OPEN_CHOOSER_AFTER_LANDING = 2 };

// The record a real import of a Word file of Paragraphs one-sentence paragraphs stores (its
// HTML and its import plan), with a level-one heading before every twelfth unless the shape
// is plain: the file landed in a shown maker and its stored record taken, once per shape and
// size in a process.
QString paragraphs_file(int Paragraphs, Shape Kind) {
    static QTemporaryDir Folder;
    static const char* const NAMES[] = {"", "", "headed", "plain", "others"};
    const QString Path = Folder.filePath(QStringLiteral("%1%2.docx").arg(NAMES[Kind]).arg(Paragraphs));
    if (QFile::exists(Path)) {
        return Path;
    }
    if (Kind != ANOTHER_ORGANISATIONS) {
        return write_word_fixture(long_word_fixture(Paragraphs, Kind == HEADED_PARAGRAPHS), Path);
    }
    const WordFixture Fixture = peers_report_fixture(Paragraphs);
    return write_word_fixture(Fixture, Path);
}

// The records landed so far in this process, until the next measurement lets go of them.
std::map<std::pair<int, Shape>, std::optional<Proposal>>& landed_records() {
    static std::map<std::pair<int, Shape>, std::optional<Proposal>> Landed;
    return Landed;
}

std::optional<Proposal> paragraphs_record(int Paragraphs, Shape Kind) {
    auto& Landed = landed_records();
    const auto Found = Landed.find({Paragraphs, Kind});
    if (Found != Landed.end()) {
        return Found->second;
    }
    return Landed[{Paragraphs, Kind}] = landed_import(paragraphs_file(Paragraphs, Kind));
}

// The record reopened: a fixture's text on the five-page proposal's record, or a landed
// import as the landing stored it, import plan and all (stored again as a new record).
std::optional<Proposal> record_of(Shape Kind, int Paragraphs) {
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    Proposal Record = proposal_fixture::five_page_proposal(DataDir);
    switch (Kind) {
        case HUNDRED_PAGES:
            Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
            break;
        case MEGABYTE:
            Record.ContentHtml = proposal_fixture::megabyte_proposal(DataDir).ContentHtml;
            break;
        case HEADED_PARAGRAPHS:
        case PLAIN_PARAGRAPHS:
        case ANOTHER_ORGANISATIONS: {
            std::optional<Proposal> Landed = paragraphs_record(Paragraphs, Kind);
            if (!Landed || Landed->ContentHtml.isEmpty()) {
                return std::nullopt;
            }
            Record = *Landed;
            break;
        }
    }
    Record.Id.reset();
    return Record;
}

void BM_ReopenStoredProposal(benchmark::State& State) {
    // The turns described beside the figure: 20 ms or longer, or as long as
    // TALLOWMERE_BENCH_TURN_MS says (the turns near a stretch of 20 ms are shorter).
    const int AskedTurnMs = qEnvironmentVariableIntValue("TALLOWMERE_BENCH_TURN_MS");
    const qint64 LongTurnMs = AskedTurnMs > 0 ? AskedTurnMs : 20;
    const auto Kind = static_cast<Shape>(State.range(0));
    std::optional<Proposal> Record = record_of(Kind, static_cast<int>(State.range(1)));
    if (!Record) {
        State.SkipWithError("the Word file did not land");
        return;
    }
    QString Html = Record->ContentHtml;
    const auto Way = static_cast<Road>(State.range(2));
    qint64 Id = ProposalRepository().save(*Record);
    const double HtmlKb = static_cast<double>(Html.toUtf8().size()) / 1024.0;
    const double PlanKb = static_cast<double>(Record->ImportPlanJson.toUtf8().size()) / 1024.0;
    // The benchmark's own copies of the texts are let go of before the program's memory is read.
    Record.reset();
    landed_records().clear();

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
    Html.clear();
    const double PeerLoad = load_average();

    auto Screen = shown_maker();
    ProposalEditor* Editor = maker_editor(Screen.get());
    OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
    if (Way == FROM_OPEN_CHOOSER_AFTER_LANDING) {
        // The file lands in this maker, which keeps the landed proposal open.
        const std::optional<Proposal> Landed =
            landed_import(*Screen, paragraphs_file(static_cast<int>(State.range(1)), Kind));
        if (!Landed || !Landed->Id) {
            State.SkipWithError("the Word file did not land");
            return;
        }
        Id = *Landed->Id;
        run_event_loop_until([] { return false; }, AFTER_OPENING_MS);
    }
    const auto IsSettled = [&] {
        return Open.is_open() && Open.id() == Id && !ProposalMakerProbe::lifecycle(Screen.get()).is_opening() &&
               Editor->is_page_count_settled();
    };
    if (Way == FROM_OPEN_CHOOSER) {
        // The proposal is open already, as the writer left it, before it is chosen again.
        Screen->open_saved_proposal(static_cast<int>(Id));
        if (!run_event_loop_until(IsSettled, 600000)) {
            State.SkipWithError("the proposal did not open before it was chosen again");
            return;
        }
        // What its reading thread and the opening let go is handed back before the count.
        run_event_loop_until([] { return false; }, AFTER_OPENING_MS);
    }
    // The peak of the landing and the reopenings together, and then of the reopenings alone.
    const double LandedPeakMb = process_mb("VmHWM");
    const double BeforeReopenMb = process_mb("VmRSS");
    reset_peak_memory();
    qint64 LongestStretchMs = 0;
    double WholeMs = 0;
    double OpenedMs = 0;
    std::string Turns;
    for (auto _ : State) {
        State.PauseTiming();
        if (Way == FROM_EMPTY) {
            Screen->close_after_reset();
        }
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
            [&] {
                if (Way == FROM_EMPTY) {
                    return Screen->open_saved_proposal(static_cast<int>(Id));
                }
                QComboBox* Chooser = maker_open_chooser(Screen.get());
                const int Row = Chooser->findData(Id);
                if (Row < 0) {
                    return false;
                }
                Chooser->setCurrentIndex(Row);
                emit Chooser->activated(Row);
                return true;
            },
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
    State.counters["html_kb"] = HtmlKb;
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
    State.counters["opened_after_ms"] = OpenedMs;
    State.counters["whole_ms"] = WholeMs;
    State.counters["peer_sethtml_ms"] = PeerMs;
    State.counters["stretch_per_peer"] = PeerMs > 0 ? static_cast<double>(LongestStretchMs) / PeerMs : 0.0;
    State.counters["load_avg_peer"] = PeerLoad;
    State.counters["load_avg"] = load_average();
    State.counters["plan_kb"] = PlanKb;
    // The peak resident size of the process: with the landing of the file, and from the
    // reopenings' start.
    State.counters["peak_rss_mb"] = std::max(LandedPeakMb, process_mb("VmHWM"));
    State.counters["reopen_peak_rss_mb"] = process_mb("VmHWM");
    State.counters["rss_before_reopen_mb"] = BeforeReopenMb;
    State.counters["rss_mb"] = process_mb("VmRSS");
    // The events that held the longest stretches.
    State.SetLabel(Turns);
    // The figure beside its peer, as the closing note quotes it.
    static const char* const SHAPES[] = {"100 pages", "1 MB", "headed paragraphs", "plain paragraphs",
                                         "another organisation's headed paragraphs"};
    static const char* const ROADS[] = {"from the empty state", "from the \"Open:\" chooser",
                                        "from the \"Open:\" chooser after landing"};
    std::printf(
        "reopen %s %lld %s: longest GUI stretch %lld ms, peer setHtml %.0f ms (x%.2f), whole %.0f ms, "
        "load average %.1f / %.1f, peak RSS %.0f MB (reopening %.0f MB from %.0f MB, now %.0f MB); longest turns: %s\n",
        SHAPES[Kind], static_cast<long long>(State.range(1)), ROADS[Way], static_cast<long long>(LongestStretchMs),
        PeerMs, PeerMs > 0 ? static_cast<double>(LongestStretchMs) / PeerMs : 0.0, WholeMs, PeerLoad, load_average(),
        std::max(LandedPeakMb, process_mb("VmHWM")), process_mb("VmHWM"), BeforeReopenMb, process_mb("VmRSS"),
        Turns.c_str());
    std::fflush(stdout);
    close_maker_screen(Screen);
}
BENCHMARK(BM_ReopenStoredProposal)
    ->ArgNames({"shape", "paragraphs", "road"})
    ->Args({HUNDRED_PAGES, 0, FROM_EMPTY})
    ->Args({MEGABYTE, 0, FROM_EMPTY})
    ->Args({HEADED_PARAGRAPHS, 5000, FROM_EMPTY})
    ->Args({HEADED_PARAGRAPHS, 10000, FROM_EMPTY})
    ->Args({HEADED_PARAGRAPHS, 20000, FROM_EMPTY})
    ->Args({HEADED_PARAGRAPHS, 20000, FROM_OPEN_CHOOSER})
    ->Args({HEADED_PARAGRAPHS, 20000, FROM_OPEN_CHOOSER_AFTER_LANDING})
    ->Args({PLAIN_PARAGRAPHS, 5000, FROM_EMPTY})
    ->Args({PLAIN_PARAGRAPHS, 10000, FROM_EMPTY})
    ->Args({PLAIN_PARAGRAPHS, 20000, FROM_EMPTY})
    ->Args({PLAIN_PARAGRAPHS, 20000, FROM_OPEN_CHOOSER})
    ->Args({ANOTHER_ORGANISATIONS, 20000, FROM_EMPTY})
    ->Args({ANOTHER_ORGANISATIONS, 20000, FROM_OPEN_CHOOSER})
    ->Args({ANOTHER_ORGANISATIONS, 20000, FROM_OPEN_CHOOSER_AFTER_LANDING})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// "New blank" while a long stored import is open: from the click to the new proposal open,
// and on for a second and a half. The proposal left (its document, its plan) goes in this
// road too. The import is one of 20,000 headed paragraphs, the writer's own or another
// organisation's.
void BM_NewBlankWhileImportOpen(benchmark::State& State) {
    const auto Kind = static_cast<Shape>(State.range(0));
    std::optional<Proposal> Record = paragraphs_record(static_cast<int>(State.range(1)), Kind);
    if (!Record || Record->ContentHtml.isEmpty()) {
        State.SkipWithError("the Word file did not land");
        return;
    }
    Record->Id.reset();
    const qint64 Id = ProposalRepository().save(*Record);
    Record.reset();
    landed_records().clear();
    auto Screen = shown_maker();
    ProposalEditor* Editor = maker_editor(Screen.get());
    OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
    qint64 LongestStretchMs = 0;
    std::string Turns;
    double BeforeMb = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Screen->open_saved_proposal(static_cast<int>(Id));
        if (!run_event_loop_until(
                [&] {
                    return Open.is_open() && Open.id() == Id &&
                           !ProposalMakerProbe::lifecycle(Screen.get()).is_opening() && Editor->is_page_count_settled();
                },
                600000)) {
            State.SkipWithError("the import did not open");
            break;
        }
        run_event_loop_until([] { return false; }, AFTER_OPENING_MS);
        BeforeMb = process_mb("VmRSS");
        reset_peak_memory();
        State.ResumeTiming();
        TimedApplication::instance()->start_recording(20);
        std::optional<StretchWindow> Window(*TimedApplication::instance());
        QElapsedTimer Whole;
        Whole.start();
        std::optional<qint64> OpenedAt;
        const std::optional<qint64> Stretch = run_measuring_gui_stretch(
            [&] {
                maker_widget<QPushButton>(Screen.get(), "NewBlankButton")->click();
                return true;
            },
            [&] {
                if (!OpenedAt && Open.is_open() && Open.id() != Id &&
                    !ProposalMakerProbe::lifecycle(Screen.get()).is_opening() && Editor->is_page_count_settled()) {
                    OpenedAt = Whole.elapsed();
                }
                return OpenedAt && Whole.elapsed() - *OpenedAt >= AFTER_OPENING_MS;
            });
        TimedApplication::instance()->stop_recording();
        Turns = TimedApplication::instance()->longest_text(4) + " | longest stretch " + Window->text();
        Window.reset();
        if (!Stretch) {
            State.SkipWithError("the new proposal did not open");
            break;
        }
        LongestStretchMs = std::max(LongestStretchMs, *Stretch);
    }
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
    State.counters["load_avg"] = load_average();
    State.counters["rss_before_mb"] = BeforeMb;
    State.counters["peak_rss_mb"] = process_mb("VmHWM");
    State.counters["rss_mb"] = process_mb("VmRSS");
    State.SetLabel(Turns);
    std::printf(
        "new blank over %s paragraphs %lld: longest GUI stretch %lld ms, load average %.1f, RSS %.0f MB "
        "before, peak %.0f MB, now %.0f MB; longest turns: %s\n",
        Kind == ANOTHER_ORGANISATIONS ? "another organisation's headed"
        : Kind == HEADED_PARAGRAPHS   ? "headed"
                                      : "plain",
        static_cast<long long>(State.range(1)), static_cast<long long>(LongestStretchMs), load_average(), BeforeMb,
        process_mb("VmHWM"), process_mb("VmRSS"), Turns.c_str());
    std::fflush(stdout);
    close_maker_screen(Screen);
}
BENCHMARK(BM_NewBlankWhileImportOpen)
    ->ArgNames({"shape", "paragraphs"})
    ->Args({HEADED_PARAGRAPHS, 20000})
    ->Args({ANOTHER_ORGANISATIONS, 20000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The maker's first show with a long stored import the most recent proposal: from the
// screen's making and showing (it opens the most recent proposal on its own) to that
// proposal open with its pages counted, and on for a second and a half (a road that never
// ends is reported after two minutes). Goal: the longest stretch the GUI thread is busy
// within 100 ms.
constexpr qint64 ROAD_LIMIT_MS = 120000;

void BM_FirstShowWithImportMostRecent(benchmark::State& State) {
    const auto Kind = static_cast<Shape>(State.range(0));
    std::optional<Proposal> Record = paragraphs_record(static_cast<int>(State.range(1)), Kind);
    if (!Record || Record->ContentHtml.isEmpty()) {
        State.SkipWithError("the Word file did not land");
        return;
    }
    Record->Id.reset();
    ProposalRepository().save(*Record);
    Record.reset();
    landed_records().clear();
    qint64 LongestStretchMs = 0;
    double MadeMs = 0;
    std::string Turns;
    for (auto _ : State) {
        std::unique_ptr<ProposalMakerScreen> Screen;
        TimedApplication::instance()->start_recording(20);
        std::optional<StretchWindow> Window(*TimedApplication::instance());
        QElapsedTimer Whole;
        Whole.start();
        std::optional<qint64> OpenedAt;
        bool IsStuck = false;
        const std::optional<qint64> Stretch = run_measuring_gui_stretch(
            [&] {
                Screen = std::make_unique<ProposalMakerScreen>();
                MadeMs = static_cast<double>(Whole.nsecsElapsed()) / 1e6;
                Screen->resize(1280, 800);
                Screen->show();
                return true;
            },
            [&] {
                // The landing stored the import too: either copy is the most recent one.
                const OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
                if (Whole.elapsed() > ROAD_LIMIT_MS) {
                    IsStuck = true;
                    return true;
                }
                if (!OpenedAt && Open.is_open() && !ProposalMakerProbe::lifecycle(Screen.get()).is_opening() &&
                    maker_editor(Screen.get())->is_page_count_settled()) {
                    OpenedAt = Whole.elapsed();
                }
                return OpenedAt && Whole.elapsed() - *OpenedAt >= AFTER_OPENING_MS;
            });
        TimedApplication::instance()->stop_recording();
        Turns = TimedApplication::instance()->longest_text(4) + " | longest stretch " + Window->text();
        Window.reset();
        if (!Stretch || IsStuck) {
            State.SkipWithError("the import did not open");
            break;
        }
        LongestStretchMs = std::max(LongestStretchMs, *Stretch);
        ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
        close_maker_screen(Screen);
    }
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
    State.counters["made_ms"] = MadeMs;
    State.counters["load_avg"] = load_average();
    State.counters["peak_rss_mb"] = process_mb("VmHWM");
    State.SetLabel(Turns);
    std::printf(
        "first show over %s paragraphs %lld: longest GUI stretch %lld ms (made in %.0f ms), load average "
        "%.1f; longest turns: %s\n",
        Kind == ANOTHER_ORGANISATIONS ? "another organisation's headed"
        : Kind == HEADED_PARAGRAPHS   ? "headed"
                                      : "plain",
        static_cast<long long>(State.range(1)), static_cast<long long>(LongestStretchMs), MadeMs, load_average(),
        Turns.c_str());
    std::fflush(stdout);
}
BENCHMARK(BM_FirstShowWithImportMostRecent)
    ->ArgNames({"shape", "paragraphs"})
    ->Args({HEADED_PARAGRAPHS, 20000})
    ->Args({ANOTHER_ORGANISATIONS, 20000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Keys typed while a long stored import reopens: as soon as its page shows, the writer clicks
// into the text of the first page (in the room under a paragraph), or goes to the end of the
// text with Ctrl+End (road 1), and types a sentence, a key every KEY_EVERY_MS, while the
// opening's later steps (the page count, the Contents, the panel) still run. Each key's wait
// is from the moment it is pressed (its timer due) to the moment the page has taken it; every
// key must land where the click or the move put the caret, and the click must put it where it
// was clicked (in the window, not at the end of the text), the move at the end, shown. Goal:
// neither the click (or the move) nor any key waits 50 ms, and no turn of the GUI thread
// passes 50 ms; beside it, when the caret shows at the end after the move.
constexpr int KEY_EVERY_MS = 60;

void BM_KeysWhileImportReopens(benchmark::State& State) {
    const auto Kind = static_cast<Shape>(State.range(0));
    const bool IsToEnd = State.range(2) == 1;
    std::optional<Proposal> Record = record_of(Kind, static_cast<int>(State.range(1)));
    if (!Record) {
        State.SkipWithError("the Word file did not land");
        return;
    }
    const qint64 Id = ProposalRepository().save(*Record);
    Record.reset();
    landed_records().clear();
    const QString TYPED = QStringLiteral("Our board met in March ");
    auto Screen = shown_maker();
    ProposalEditor* Editor = maker_editor(Screen.get());
    QTextEdit* Page = maker_text_view(Screen.get());
    OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
    qint64 LongestWaitMs = 0;
    double MeanWaitMs = 0;
    bool IsEveryKeyWhereTheCaretWas = false;
    bool IsCaretWhereClicked = false;
    qint64 ClickMs = 0;
    qint64 LongestTurnMs = 0;
    qint64 EndShownMs = -1;
    bool WasStillOpening = false;
    std::string Turns;
    for (auto _ : State) {
        Screen->close_after_reset();
        QApplication::processEvents();
        // At the first turn the page shows the opened text in (the editor shown, its first lines
        // laid out, while the later steps still run): a click into the first page's text, then the keys one by one
        // on their timers.
        std::optional<int> ClickedAt;
        QList<qint64> Waits;
        QElapsedTimer Clock;
        Clock.start();
        bool IsReplaced = false;
        qint64 MovedAt = -1;
        // The count's end shows the caret the move put at the end.
        const QMetaObject::Connection Settled =
            QObject::connect(Editor, &ProposalEditor::PageCountSettled, Screen.get(), [&] {
                if (IsToEnd && MovedAt >= 0 && EndShownMs < 0) {
                    EndShownMs = Clock.elapsed() - MovedAt;
                }
            });
        std::function<void()> ClickOnceShown = [&] {
            if (!Page->isVisible() || Page->document()->firstBlock().layout()->lineCount() == 0) {
                QTimer::singleShot(0, Screen.get(), [&] { ClickOnceShown(); });
                return;
            }
            WasStillOpening = ProposalMakerProbe::lifecycle(Screen.get()).is_opening();
            // In the room under the first paragraph of the window (a heading's or a body's),
            // where a writer clicks to write at the start of the next one.
            QPoint Point(Page->viewport()->width() / 3, Page->viewport()->height() / 3);
            for (QTextBlock Block = Page->document()->firstBlock(); Block.next().isValid(); Block = Block.next()) {
                QTextCursor End(Block);
                End.movePosition(QTextCursor::EndOfBlock);
                const QRect Line = Editor->caret_rect(End);
                if (Line.bottom() > Page->viewport()->height() / 2) {
                    break;
                }
                if (Line.top() >= 0 && Block.blockFormat().bottomMargin() > 4 &&
                    Block.next().blockFormat().topMargin() == 0) {
                    Point = QPoint(Line.left(), Line.bottom() + 3);
                    break;
                }
            }
            Page->setFocus(Qt::MouseFocusReason);
            const qint64 ClickStart = Clock.elapsed();
            if (IsToEnd) {
                QTest::keyClick(Page, Qt::Key_End, Qt::ControlModifier);
            } else {
                QTest::mouseClick(Page->viewport(), Qt::LeftButton, Qt::NoModifier, Point);
            }
            ClickMs = Clock.elapsed() - ClickStart;
            MovedAt = ClickStart;
            ClickedAt = IsToEnd ? Page->document()->characterCount() - 1 : Page->textCursor().position();
            IsCaretWhereClicked = Page->viewport()->rect().contains(Editor->caret_rect(Page->textCursor()).center());
            const qint64 Start = Clock.elapsed();
            for (int Index = 0; Index < TYPED.size(); ++Index) {
                const qint64 Due = Start + static_cast<qint64>(Index + 1) * KEY_EVERY_MS;
                QTimer::singleShot((Index + 1) * KEY_EVERY_MS, Qt::PreciseTimer, Screen.get(), [&, Due, Index] {
                    QTest::keyClick(Page, TYPED.at(Index).toLatin1());
                    Waits.append(Clock.elapsed() - Due);
                });
            }
        };
        const QMetaObject::Connection Shown =
            QObject::connect(Editor, &ProposalEditor::DocumentReplaced, Screen.get(), [&](QTextDocument*) {
                if (IsReplaced) {
                    return;
                }
                IsReplaced = true;
                QTimer::singleShot(0, Screen.get(), [&] { ClickOnceShown(); });
            });
        TimedApplication::instance()->start_recording(20);
        if (!Screen->open_saved_proposal(static_cast<int>(Id))) {
            State.SkipWithError("the proposal did not open");
            break;
        }
        const bool IsDone = run_event_loop_until(
            [&] {
                return Waits.size() == TYPED.size() && Open.is_open() &&
                       !ProposalMakerProbe::lifecycle(Screen.get()).is_opening() && Editor->is_page_count_settled();
            },
            static_cast<int>(ROAD_LIMIT_MS));
        QObject::disconnect(Shown);
        QObject::disconnect(Settled);
        TimedApplication::instance()->stop_recording();
        Turns = TimedApplication::instance()->longest_text(4);
        const std::vector<LongTurn> Longest = TimedApplication::instance()->longest(1);
        LongestTurnMs = Longest.empty() ? 0 : Longest.front().Ms;
        if (IsToEnd) {
            // The caret stands at the end with the keys before it, and the view shows it.
            const QTextCursor Caret = Page->textCursor();
            IsCaretWhereClicked =
                Caret.atEnd() && Page->viewport()->rect().contains(Editor->caret_rect(Caret).center());
            ClickedAt = Page->document()->characterCount() - 1 - static_cast<int>(TYPED.size());
        }
        if (!IsDone || !ClickedAt) {
            State.SkipWithError("the proposal did not open, or the keys were not typed");
            break;
        }
        LongestWaitMs = *std::max_element(Waits.cbegin(), Waits.cend());
        MeanWaitMs = static_cast<double>(std::accumulate(Waits.cbegin(), Waits.cend(), qint64(0))) /
                     static_cast<double>(Waits.size());
        const QString Text = Page->toPlainText();
        IsEveryKeyWhereTheCaretWas = Text.mid(*ClickedAt, TYPED.size()) == TYPED;
    }
    State.counters["longest_key_wait_ms"] = static_cast<double>(LongestWaitMs);
    State.counters["mean_key_wait_ms"] = MeanWaitMs;
    State.counters["keys_where_the_caret_was"] = IsEveryKeyWhereTheCaretWas ? 1 : 0;
    State.counters["caret_where_clicked"] = IsCaretWhereClicked ? 1 : 0;
    State.counters["click_ms"] = static_cast<double>(ClickMs);
    State.counters["longest_turn_ms"] = static_cast<double>(LongestTurnMs);
    if (IsToEnd) {
        State.counters["end_shown_ms"] = static_cast<double>(EndShownMs);
    }
    State.counters["load_avg"] = load_average();
    State.SetLabel(Turns);
    std::printf(
        "keys while %s paragraphs %lld reopen (%s when the page showed): the %s %lld ms, longest key wait "
        "%lld ms, mean %.1f ms, every key where the caret was: %s, the caret where %s: %s, load average "
        "%.1f; longest turns: %s\n",
        Kind == ANOTHER_ORGANISATIONS ? "another organisation's headed" : "headed",
        static_cast<long long>(State.range(1)), WasStillOpening ? "still opening" : "opened",
        IsToEnd ? "Ctrl+End" : "click", static_cast<long long>(ClickMs), static_cast<long long>(LongestWaitMs),
        MeanWaitMs, IsEveryKeyWhereTheCaretWas ? "yes" : "NO", IsToEnd ? "moved" : "clicked",
        IsCaretWhereClicked ? "yes" : "NO", load_average(), Turns.c_str());
    std::fflush(stdout);
    if (!IsEveryKeyWhereTheCaretWas) {
        State.SkipWithError("a key did not land where the caret was put");
    } else if (!IsCaretWhereClicked) {
        State.SkipWithError(IsToEnd ? "the caret was not shown at the end"
                                    : "the click did not put the caret where it was clicked");
    }
    close_maker_screen(Screen);
}
BENCHMARK(BM_KeysWhileImportReopens)
    ->ArgNames({"shape", "paragraphs", "to_end"})
    ->Args({HEADED_PARAGRAPHS, 20000, 0})
    ->Args({ANOTHER_ORGANISATIONS, 20000, 0})
    ->Args({HEADED_PARAGRAPHS, 20000, 1})
    ->Args({ANOTHER_ORGANISATIONS, 20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<TimedApplication>(Argc, Argv, BenchHome::Private);
}
