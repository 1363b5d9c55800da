// A writer typing on page 1 (the cover), and in the middle of the body, of a proposal of about
// 1 MB in the shown maker (its panel, status band, page view and timers running), beside a
// bare QTextEdit on the same HTML in the same run. The keys come as a keyboard gives them: a
// typist thread hands each key to the GUI thread at its own time, whatever the GUI thread is
// doing then (bursts of keys 55-175 ms apart, then pauses of 250-1150 ms, so that keys meet
// every moment of the maker's debounced work), and the key goes through the event loop and
// the shortcut map into the focused editor. A key's time is what the writer waits for: from
// the moment it was handed over to the end of the window's first repaint after it was
// handled; the same keys in the proposal's title field too. Goal: the maker's worst key within
// 1.5x the bare widget's worst. With the landed import of 20,000 headed paragraphs open, the
// title's keys against the body's, and the title's apply as the field is left. Beside it: the
// median and the 90th percentile, each key's own handling, the longest stretch the GUI
// thread was busy while typing, the events that held the longest stretches, and the load
// average.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/long_turns.h"
#include "bench/machine_load.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/right_panel_rail.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"

namespace {

const QEvent::Type KEY_DUE = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr char TYPED[] = "the mentors visit every family twice a term ";

// When each key is handed over, in milliseconds from the start: bursts of 6 keys, then a
// pause. The gaps inside a burst sweep 55-175 ms and the pauses 250-1150 ms, so that keys
// come at every moment of the maker's debounced work (60 ms to 900 ms after a key) as well as
// in a writer's pauses. The same for every editor.
std::vector<int> key_schedule(int Bursts) {
    constexpr int KEYS_PER_BURST = 6;
    std::vector<int> Times;
    int At = 300;
    for (int Burst = 0; Burst < Bursts; ++Burst) {
        for (int Index = 0; Index < KEYS_PER_BURST; ++Index) {
            Times.push_back(At);
            At += 55 + (Burst * KEYS_PER_BURST + Index) * 7 % 121;
        }
        At += 250 + Burst * 900 / std::max(Bursts - 1, 1);
    }
    return Times;
}

struct KeyTimes {
    qint64 HandedNs = 0;
    qint64 HandledStartNs = -1;
    qint64 HandledEndNs = -1;
    qint64 PaintedNs = -1;
};

struct TypingFigures {
    double WorstMs = 0;
    double MedianMs = 0;
    double P90Ms = 0;
    double OwnWorstMs = 0;
    double LongestStretchMs = 0;
    double LoadAverage = 0;
    int Keys = 0;
    std::string LongestTurns;
    // The longest turn of the autosave's timers (its slices among them); 0 when none took 8 ms.
    double LongestSaveTurnMs = 0;
};

double at(const std::vector<double>& Sorted, double Fraction) {
    if (Sorted.empty()) {
        return 0.0;
    }
    return Sorted.at(std::min(Sorted.size() - 1, static_cast<size_t>(Fraction * double(Sorted.size()))));
}

// The keys arrive at the editor through this object, in the GUI thread's event loop.
class Keyboard : public QObject {
public:
    Keyboard(QWidget& Editor, std::vector<KeyTimes>& Keys) : _editor(Editor), _keys(Keys) {}

    bool event(QEvent* Event) override {
        if (Event->type() != KEY_DUE) {
            return QObject::event(Event);
        }
        TimedApplication& App = *TimedApplication::instance();
        const int Index = _next++;
        KeyTimes& Key = _keys.at(static_cast<size_t>(Index));
        Key.HandledStartNs = App.now_ns();
        // Press and release, with the shortcut map asked first, as a key from the keyboard.
        QTest::keyClick(&_editor, TYPED[static_cast<size_t>(Index) % (sizeof(TYPED) - 1)]);
        Key.HandledEndNs = App.now_ns();
        return true;
    }

private:
    QWidget& _editor;
    std::vector<KeyTimes>& _keys;
    int _next = 0;
};

// Where the keys go: on the second line of page 1 (the cover), in the middle of the body, or
// at the end of the proposal's title field.
enum class Place { COVER, BODY, TITLE };

// Puts the caret of Editor where Where says.
void put_caret(QTextEdit& Editor, Place Where) {
    QTextCursor Cursor(Editor.document());
    const int Block = Where == Place::BODY ? Editor.document()->blockCount() / 2 : 1;
    Cursor.setPosition(Editor.document()->findBlockByNumber(Block).position() + 3);
    Editor.setTextCursor(Cursor);
}

// Types Bursts bursts of keys into Target (its caret already placed), shown in Window, and
// waits until the last one is painted and the debounced work after it has run.
TypingFigures type_into(QWidget& Target, QWidget& Window, const std::vector<int>& Schedule) {
    TimedApplication& App = *TimedApplication::instance();
    Window.activateWindow();
    QApplication::setActiveWindow(&Window);
    Target.setFocus();
    QApplication::processEvents();

    std::vector<KeyTimes> Times(Schedule.size());
    Keyboard Board(Target, Times);
    // Any of the window's repaints counts as the one that shows a key handled before it.
    const QObject* WindowHandle = Window.windowHandle();
    qint64 LongestNs = 0;
    bool IsTyping = true;
    size_t FirstUnpainted = 0;
    App.AfterDispatch = [&](QObject* Receiver, QEvent::Type Type, qint64 Start, qint64 End) {
        if (IsTyping) {
            LongestNs = std::max(LongestNs, End - Start);
        }
        const bool IsRepaint = (Type == QEvent::UpdateRequest || Type == QEvent::Paint) &&
                               (Receiver == &Window || Receiver == WindowHandle);
        if (!IsRepaint) {
            return;
        }
        for (; FirstUnpainted < Times.size() && Times[FirstUnpainted].HandledEndNs >= 0 &&
               Times[FirstUnpainted].HandledEndNs <= Start;
             ++FirstUnpainted) {
            Times[FirstUnpainted].PaintedNs = End;
        }
    };
    App.start_recording(8);

    std::atomic<bool> IsStopped = false;
    const qint64 StartNs = App.now_ns();
    std::thread Typist([&] {
        for (size_t Index = 0; Index < Schedule.size() && !IsStopped; ++Index) {
            const qint64 DueNs = StartNs + qint64(Schedule[Index]) * 1000000;
            const qint64 Now = App.now_ns();
            if (DueNs > Now) {
                std::this_thread::sleep_for(std::chrono::nanoseconds(DueNs - Now));
            }
            Times[Index].HandedNs = App.now_ns();
            QCoreApplication::postEvent(&Board, new QEvent(KEY_DUE));
        }
    });
    QElapsedTimer Deadline;
    Deadline.start();
    while ((FirstUnpainted < Times.size()) && Deadline.elapsed() < Schedule.back() + 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    IsStopped = true;
    Typist.join();
    IsTyping = false;
    // The work the last keys left for the next pause runs before the next editor types.
    QElapsedTimer Settle;
    Settle.start();
    while (Settle.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    App.stop_recording();
    App.AfterDispatch = nullptr;

    std::vector<double> Waits;
    std::vector<double> Own;
    for (const KeyTimes& Key : Times) {
        if (Key.PaintedNs >= 0) {
            Waits.push_back(double(Key.PaintedNs - Key.HandedNs) / 1e6);
            Own.push_back(double(Key.HandledEndNs - Key.HandledStartNs) / 1e6);
        }
    }
    std::sort(Waits.begin(), Waits.end());
    std::sort(Own.begin(), Own.end());
    TypingFigures Figures;
    Figures.Keys = static_cast<int>(Waits.size());
    Figures.WorstMs = Waits.empty() ? 0.0 : Waits.back();
    Figures.MedianMs = at(Waits, 0.5);
    Figures.P90Ms = at(Waits, 0.9);
    Figures.OwnWorstMs = Own.empty() ? 0.0 : Own.back();
    Figures.LongestStretchMs = double(LongestNs) / 1e6;
    Figures.LoadAverage = load_average();
    Figures.LongestTurns = App.longest_text(5);
    for (const LongTurn& Turn : App.longest(100000)) {
        if (Turn.What.contains(QStringLiteral("Autosave"))) {
            Figures.LongestSaveTurnMs = std::max(Figures.LongestSaveTurnMs, double(Turn.Ms));
        }
    }
    return Figures;
}

TypingFigures type_into(QWidget& Target, QWidget& Window, int Bursts) {
    return type_into(Target, Window, key_schedule(Bursts));
}

// A fast writer who never pauses: a key every 50-90 ms for Seconds.
std::vector<int> steady_schedule(int Seconds) {
    std::vector<int> Times;
    for (int At = 300, Index = 0; At < 300 + Seconds * 1000; ++Index) {
        Times.push_back(At);
        At += 50 + Index * 13 % 41;
    }
    return Times;
}

void put(benchmark::State& State, const std::string& Prefix, const TypingFigures& Figures) {
    State.counters[Prefix + "worst_ms"] = Figures.WorstMs;
    State.counters[Prefix + "median_ms"] = Figures.MedianMs;
    State.counters[Prefix + "p90_ms"] = Figures.P90Ms;
    State.counters[Prefix + "own_worst_ms"] = Figures.OwnWorstMs;
    State.counters[Prefix + "stretch_ms"] = Figures.LongestStretchMs;
    State.counters[Prefix + "load_avg"] = Figures.LoadAverage;
}

constexpr int BURSTS = 40;

void BM_TypingInTheShownMakerAtOneMegabyte(benchmark::State& State) {
    const auto Where = static_cast<Place>(State.range(0));
    const Proposal& Record = proposal_fixture::megabyte_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    static const qint64 Id = ProposalRepository().save(Record);
    for (auto _ : State) {
        // The peer first, on the same HTML, then the maker.
        TypingFigures Bare;
        {
            QTextEdit Editor;
            Editor.resize(1280, 800);
            Editor.show();
            Editor.setHtml(Record.ContentHtml);
            // Laid out to its end before the first key, as the maker's pages are counted.
            benchmark::DoNotOptimize(Editor.document()->pageCount());
            QApplication::processEvents();
            // The title's peer is the bare page's own line: a key in a line edit is no slower.
            put_caret(Editor, Where == Place::BODY ? Place::BODY : Place::COVER);
            Bare = type_into(Editor, Editor, BURSTS);
        }
        auto Screen = shown_maker(Id);
        ProposalEditor* Editor = maker_editor(Screen.get());
        QElapsedTimer Settling;
        Settling.start();
        while (!Editor->is_page_count_settled() && Settling.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QWidget* Target = Editor;
        if (Where == Place::TITLE) {
            QLineEdit* Title = maker_title_field(Screen.get());
            Title->setFocus();
            Title->end(false);
            Target = Title;
        } else {
            put_caret(*Editor, Where);
        }
        const TypingFigures Maker = type_into(*Target, *Screen, BURSTS);
        State.SetIterationTime(Maker.WorstMs / 1000.0);
        put(State, "maker_", Maker);
        put(State, "bare_", Bare);
        State.counters["keys"] = Maker.Keys;
        State.counters["worst_per_bare"] = Bare.WorstMs > 0 ? Maker.WorstMs / Bare.WorstMs : 0.0;
        State.counters["pages"] = Editor->page_count();
        State.SetLabel("maker's longest: " + Maker.LongestTurns + " | bare's longest: " + Bare.LongestTurns);
        ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
        close_maker_screen(Screen);
    }
}
// 0: on the cover (page 1), 1: in the middle of the body, 2: in the title field (beside the
// bare page's line: the title's keys should cost what the body's do).
BENCHMARK(BM_TypingInTheShownMakerAtOneMegabyte)
    ->ArgName("place")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Typing near the start of the landed import of 20,000 headed paragraphs (its import plan
// with it) in the shown maker, with the real autosave timers: the pause after a burst and the
// repeating save write the page's HTML in slices between the keys, and every key near the
// start reaches the slices already written. Bursts with pauses (road 0), or a key every
// 50-90 ms for 30 s with no pause (road 1: only the repeating save starts, and every key
// meets its slices). Timed: the longest stretch the GUI thread was busy while typing (goal:
// at most 50 ms), beside the keys' worst wait and the saves that ended meanwhile.
// Three runs before and after the slices lay out a page the layout had not reached a short
// step a turn and leave busy turns to turns of their own: road 0 13-23 ms (worst key 14-25 ms),
// then 14-17 ms (15-20 ms); road 1 13-14 ms (17-21 ms), then 13-15 ms (15-19 ms); load 4-5,
// then 3-6. The longest turns are the keys' own.
// The landed import of 20,000 headed paragraphs (its import plan with it), landed once.
const std::optional<Proposal>& landed_headed_import() {
    static QTemporaryDir Folder;
    static const std::optional<Proposal> Landed = landed_import(
        write_word_fixture(long_word_fixture(20000, true), Folder.filePath(QStringLiteral("import.docx"))));
    return Landed;
}

// The landed import stored anew and open in the shown maker, its pages counted.
std::unique_ptr<ProposalMakerScreen> shown_import(const Proposal& Landed) {
    Proposal Record = Landed;
    Record.Id.reset();
    auto Screen = shown_maker(ProposalRepository().save(Record));
    ProposalEditor* Editor = maker_editor(Screen.get());
    QElapsedTimer Settling;
    Settling.start();
    while (!Editor->is_page_count_settled() && Settling.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return Screen;
}

void BM_TypingNearTheStartOfTheImport(benchmark::State& State) {
    const std::optional<Proposal>& Landed = landed_headed_import();
    if (!Landed) {
        State.SkipWithError("the import did not land");
        return;
    }
    for (auto _ : State) {
        auto Screen = shown_import(*Landed);
        ProposalEditor* Editor = maker_editor(Screen.get());
        int Saves = 0;
        QObject::connect(&ProposalMakerProbe::open(Screen.get()), &OpenProposal::Saved, Screen.get(),
                         [&Saves] { ++Saves; });
        put_caret(*Editor, Place::COVER);
        const TypingFigures Maker = State.range(0) == 0 ? type_into(*Editor, *Screen, BURSTS / 2)
                                                        : type_into(*Editor, *Screen, steady_schedule(30));
        State.SetIterationTime(Maker.LongestStretchMs / 1000.0);
        put(State, "maker_", Maker);
        State.counters["keys"] = Maker.Keys;
        State.counters["saves"] = Saves;
        State.counters["longest_save_turn_ms"] = Maker.LongestSaveTurnMs;
        State.counters["paragraphs"] = Editor->document()->blockCount();
        State.SetLabel("maker's longest: " + Maker.LongestTurns);
        ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
        close_maker_screen(Screen);
    }
}
BENCHMARK(BM_TypingNearTheStartOfTheImport)
    ->ArgName("steady")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The longest stretch the GUI thread was busy from Act until the debounced work after it has
// run, and the turns that held the longest stretches.
struct ActFigures {
    double StretchMs = 0;
    std::string LongestTurns;
};

ActFigures measure_act(const std::function<void()>& Act) {
    TimedApplication& App = *TimedApplication::instance();
    App.start_recording(8);
    QElapsedTimer Since;
    const std::optional<qint64> Stretch = run_measuring_gui_stretch(
        [&] {
            Since.start();
            Act();
            return true;
        },
        [&] { return Since.elapsed() >= 3000; });
    App.stop_recording();
    return {double(Stretch.value_or(0)), App.longest_text(3)};
}

// Keys in the title field of the landed import of 20,000 headed paragraphs against keys in
// its body, in the shown maker with the real timers (the same bursts, the body's first); then
// the title's apply as the writer leaves the field with Tab, and another call chosen in the
// header. Neither changes a heading, so neither should read the document's headings again.
// Timed: the title's worst key against the body's (goal: at most 1.2x); beside it their
// medians and longest stretches, and the longest stretch after the leaving and after the
// choice, with the turns that held them.
void BM_TitleKeysAgainstBodyKeysInTheImport(benchmark::State& State) {
    const std::optional<Proposal>& Landed = landed_headed_import();
    if (!Landed) {
        State.SkipWithError("the import did not land");
        return;
    }
    static const qint64 CallId = GrantCallRepository().save(twelve_point_call());
    for (auto _ : State) {
        auto Screen = shown_import(*Landed);
        ProposalEditor* Editor = maker_editor(Screen.get());
        put_caret(*Editor, Place::BODY);
        const TypingFigures Body = type_into(*Editor, *Screen, BURSTS / 2);
        QLineEdit* Title = maker_title_field(Screen.get());
        Title->setFocus();
        Title->end(false);
        const TypingFigures Typed = type_into(*Title, *Screen, BURSTS / 2);
        const QString TypedTitle = Title->text().trimmed();
        const ActFigures Leaving = measure_act([Title] { QTest::keyClick(Title, Qt::Key_Tab); });
        const bool IsRetitled =
            !Title->hasFocus() && ProposalMakerProbe::open(Screen.get()).record()->Title == TypedTitle;
        QComboBox* Calls = maker_grant_call_chooser(Screen.get());
        const int Row = Calls->findData(CallId);
        const ActFigures Choosing = measure_act([Calls, Row] {
            Calls->setCurrentIndex(Row);
            emit Calls->activated(Row);
        });
        const std::optional<qint64> ChosenId = ProposalMakerProbe::open(Screen.get()).record()->GrantCallId;
        if (!IsRetitled || Row < 0 || ChosenId != CallId) {
            State.SkipWithError("the title was not applied or the call not chosen");
        }
        State.SetIterationTime(Typed.WorstMs / 1000.0);
        put(State, "title_", Typed);
        put(State, "body_", Body);
        State.counters["title_per_body"] = Body.WorstMs > 0 ? Typed.WorstMs / Body.WorstMs : 0.0;
        State.counters["leave_stretch_ms"] = Leaving.StretchMs;
        State.counters["choose_stretch_ms"] = Choosing.StretchMs;
        State.counters["paragraphs"] = Editor->document()->blockCount();
        State.SetLabel("title's longest: " + Typed.LongestTurns + " | body's longest: " + Body.LongestTurns +
                       " | leaving: " + Leaving.LongestTurns + " | choosing: " + Choosing.LongestTurns);
        ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
        close_maker_screen(Screen);
    }
}
BENCHMARK(BM_TitleKeysAgainstBodyKeysInTheImport)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A call with a checklist of the usual kind chosen for the landed import of 20,000 headed
// paragraphs, in the shown maker with the real timers, then keys in its body: every pause
// judges the donor requirements against the whole text again (points judged by their words,
// a section's words and a section's pages). Timed: the longest stretch the GUI thread was
// busy from the choice until its judgment is shown (goal: at most 50 ms), beside the longest
// stretch while typing with the call linked and the turns that held them.
void BM_ChoosingACallWithAChecklistInTheImport(benchmark::State& State) {
    const std::optional<Proposal>& Landed = landed_headed_import();
    if (!Landed) {
        State.SkipWithError("the import did not land");
        return;
    }
    static const qint64 CallId = GrantCallRepository().save(twelve_point_call());
    for (auto _ : State) {
        auto Screen = shown_import(*Landed);
        ProposalEditor* Editor = maker_editor(Screen.get());
        QComboBox* Calls = maker_grant_call_chooser(Screen.get());
        const int Row = Calls->findData(CallId);
        RightPanelRail* Rail = maker_rail(Screen.get());
        const int DonorTab = ProposalMakerProbe::panel(*Screen).donor_reqs_tab_index();
        const ActFigures Choosing = measure_act([Calls, Row] {
            Calls->setCurrentIndex(Row);
            emit Calls->activated(Row);
        });
        const QString Judged = Rail->tabText(DonorTab);
        put_caret(*Editor, Place::BODY);
        const TypingFigures Typed = type_into(*Editor, *Screen, BURSTS / 2);
        if (Row < 0 || !Judged.endsWith(QStringLiteral("/12)"))) {
            State.SkipWithError("the call was not chosen or its requirements not judged");
        }
        State.SetIterationTime(std::max(Choosing.StretchMs, Typed.LongestStretchMs) / 1000.0);
        State.counters["choose_stretch_ms"] = Choosing.StretchMs;
        put(State, "typing_", Typed);
        State.counters["paragraphs"] = Editor->document()->blockCount();
        State.SetLabel("choosing: " + Choosing.LongestTurns + " | typing: " + Typed.LongestTurns);
        ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
        close_maker_screen(Screen);
    }
}
BENCHMARK(BM_ChoosingACallWithAChecklistInTheImport)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<TimedApplication>(Argc, Argv, BenchHome::Private);
}
