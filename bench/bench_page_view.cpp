// The page-view editor on the 50-page proposal and on a proposal of about 1 MB of HTML with
// its tables and pictures (the 50-page proposal's sections repeated), measured as the writer meets it:
// - the load, in two figures: until the first sheet is shown and the editor takes keys (the
//   proposal opened as the maker opens it, then one pass of the event loop, which paints the
//   sheets the window shows; the pages below them are still being counted), and until every
//   page is counted (the idle steps that lay out and count the rest, run to their end);
// - a keystroke on page 1 with the editor's own event processing (relayout and repaint);
// - a zoom step from 100 % to 110 % with its repaint;
// - the printed typography pass over the whole document.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "bench/bench_main.h"
#include "models/proposal.h"
#include "screens/proposal_maker/editor/editor.h"
#include "services/document/print_layout.h"
#include "tests/support/proposal_in_editor.h"

namespace {

constexpr qsizetype TARGET_TEXT_BYTES = 1000 * 1000;

// The stored HTML's size less its pictures' data: the part the editor lays out as text
// and tables (every picture of the fixture is the same one, decoded once).
qsizetype text_bytes(const QString& Html) {
    static const QRegularExpression PictureData(QStringLiteral("src=\"data:[^\"]*\""));
    QString Text = Html;
    Text.remove(PictureData);
    return Text.toUtf8().size();
}

// Argument 0: the 50-page proposal as it is (cover, Contents, tables, lists and 24
// pictures). Argument 1: its sections repeated until the HTML less its pictures' data
// reaches about 1 MB; the cover and Contents stay once.
const Proposal& measured_proposal(int64_t Which) {
    static const Proposal Fixture = [] {
        const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
        Proposal Built = proposal_fixture::five_page_proposal(DataDir);
        Built.ContentHtml = proposal_fixture::fifty_page_html(DataDir);
        return Built;
    }();
    static const Proposal Megabyte = [] {
        Proposal Built = Fixture;
        int Repeats = 1;
        while (text_bytes(Built.ContentHtml) < TARGET_TEXT_BYTES) {
            Built.ContentHtml = proposal_fixture::long_proposal_html(Fixture.ContentHtml, ++Repeats);
        }
        return Built;
    }();
    return Which == 0 ? Fixture : Megabyte;
}

void settle() {
    QApplication::processEvents();
}

// An editor at the window size the maker gives it, shown, with the proposal's header and
// footer on its sheets.
std::unique_ptr<ProposalEditor> shown_editor(const Proposal& Record) {
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->set_header_footer_source([&Record] { return &Record; });
    Editor->resize(1280, 800);
    Editor->show();
    settle();
    return Editor;
}

// Opens the proposal as the maker does and paints the sheets the window shows.
void load(ProposalEditor& Editor, const Proposal& Record) {
    proposal_fixture::load_into_editor(Editor, Record);
    settle();
}

// Runs the idle steps until every page is counted.
void count_every_page(ProposalEditor& Editor) {
    while (!Editor.is_page_count_settled()) {
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

void add_size_counters(benchmark::State& State, const ProposalEditor& Editor, const Proposal& Record) {
    State.counters["pages"] = Editor.page_count();
    State.counters["html_bytes"] = static_cast<double>(Record.ContentHtml.toUtf8().size());
    State.counters["text_bytes"] = static_cast<double>(text_bytes(Record.ContentHtml));
}

// Until the first sheet is shown and typing works; the count of the later pages that is
// still running when the figure is taken is finished outside the measure.
void BM_PageViewLoad(benchmark::State& State) {
    const Proposal& Record = measured_proposal(State.range(0));
    auto Editor = shown_editor(Record);
    for (auto _ : State) {
        load(*Editor, Record);
        State.PauseTiming();
        count_every_page(*Editor);
        State.ResumeTiming();
    }
    add_size_counters(State, *Editor, Record);
}
BENCHMARK(BM_PageViewLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Until every page is counted: the page count and "Page N of M" have settled.
void BM_PageViewLoadEveryPageCounted(benchmark::State& State) {
    const Proposal& Record = measured_proposal(State.range(0));
    auto Editor = shown_editor(Record);
    for (auto _ : State) {
        load(*Editor, Record);
        count_every_page(*Editor);
    }
    add_size_counters(State, *Editor, Record);
}
BENCHMARK(BM_PageViewLoadEveryPageCounted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One character typed in the second line of page 1, then the events it leaves (the
// relayout, the scroll range, the repaint) processed.
void BM_PageViewKeystrokeOnPageOne(benchmark::State& State) {
    const Proposal& Record = measured_proposal(State.range(0));
    auto Editor = shown_editor(Record);
    load(*Editor, Record);
    count_every_page(*Editor);
    Editor->setFocus();
    QTextCursor Cursor(Editor->document()->findBlockByNumber(1));
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Editor->setTextCursor(Cursor);
    Editor->verticalScrollBar()->setValue(0);
    settle();
    for (auto _ : State) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(Editor.get(), &Press);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(Editor.get(), &Release);
        settle();
    }
    add_size_counters(State, *Editor, Record);
}
BENCHMARK(BM_PageViewKeystrokeOnPageOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One zoom step up, 100 % to 110 %, with its repaint; the way back down is not measured.
void BM_PageViewZoomStep(benchmark::State& State) {
    const Proposal& Record = measured_proposal(State.range(0));
    auto Editor = shown_editor(Record);
    load(*Editor, Record);
    count_every_page(*Editor);
    for (auto _ : State) {
        Editor->set_zoom_percent(110);
        settle();
        State.PauseTiming();
        Editor->set_zoom_percent(100);
        settle();
        State.ResumeTiming();
    }
    add_size_counters(State, *Editor, Record);
}
BENCHMARK(BM_PageViewZoomStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The printed typography over the whole document, as the export copy gets it (second
// argument 0: a document of its own, not shown) and as the editor's document gets it when
// the proposal opens (1: the shown editor's document, laid out, undo on; 2: the same for a
// proposal saved after an earlier open, whose stored HTML carries the typography already).
void BM_WordTypography(benchmark::State& State) {
    const Proposal& Measured = measured_proposal(State.range(0));
    const ThemeDefinition& Theme = theme_for(Measured);
    Proposal Record = Measured;
    if (State.range(1) == 2) {
        QTextDocument Saved;
        Saved.setHtml(Record.ContentHtml);
        apply_word_typography(Saved, Theme);
        Record.ContentHtml = Saved.toHtml();
    }
    const bool IsEditor = State.range(1) != 0;
    auto Editor = shown_editor(Record);
    QTextDocument Copy;
    QTextDocument& Document = IsEditor ? *Editor->document() : Copy;
    for (auto _ : State) {
        State.PauseTiming();
        if (IsEditor) {
            Editor->setHtml(Record.ContentHtml);
            benchmark::DoNotOptimize(Editor->document()->documentLayout()->documentSize());
            settle();
        } else {
            load_export_content(Copy, Record);
        }
        State.ResumeTiming();
        apply_word_typography(Document, Theme);
        if (IsEditor) {
            benchmark::DoNotOptimize(Document.documentLayout()->documentSize());
        }
    }
    add_size_counters(State, *Editor, Record);
}
BENCHMARK(BM_WordTypography)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
