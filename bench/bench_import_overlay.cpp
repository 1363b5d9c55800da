// The import overlays on the page-view editor's proposal of about 100 pages, every heading
// anchored as an import leaves it: one paint of the progress overlay with three sections
// glowing (repeated every 40 ms while sections are written), and one recomputation of the
// review markers with 25 marked sections (after every written section).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTextCursor>
#include <memory>

#include "bench/bench_main.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/open_proposal.h"
#include "tests/support/import_fixture.h"
#include "tests/support/proposal_in_editor.h"

namespace {

// The page showing an open proposal's text, as the maker's page does.
struct AnchoredEditor {
    // Made first, gone last: the page shows its text.
    OpenProposal Open;
    std::unique_ptr<ProposalEditor> Editor = std::make_unique<ProposalEditor>();
    QStringList Ids;

    AnchoredEditor() {
        Editor->show_document(&Open.text());
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
        Editor->resize(1280, 800);
        Editor->show();
        QApplication::processEvents();
        proposal_fixture::open_in_editor(*Editor, Record);
        Ids = import_fixture::anchor_headings(*Editor->document());
        Editor->finish_page_count();
        QApplication::processEvents();
    }
};

// Three sections glowing on the shown page: the overlay's whole paint, section rectangles
// looked up afresh, into an image of the viewport's size.
void BM_OverlayPaintWritingThree(benchmark::State& State) {
    AnchoredEditor Fixture;
    // Half size, so that three sections of about a page each fit the view together.
    Fixture.Editor->set_zoom_percent(ZOOM_MIN_PERCENT);
    QApplication::processEvents();
    auto* Overlay = new ImportProgressOverlay(Fixture.Editor.get(), Fixture.Open);
    // The first three sections in a row that glow together where they stand, the view on them.
    QStringList Writing;
    int Glowing = 0;
    for (qsizetype First = 0; First + 3 <= Fixture.Ids.size() && Glowing < 3; ++First) {
        Writing = Fixture.Ids.mid(First, 3);
        Overlay->show_writing_many(Writing, 5, 14, {});
        QScrollBar* Scroll = Fixture.Editor->verticalScrollBar();
        Scroll->setValue(Scroll->value() + static_cast<int>(Overlay->section_rect(Writing.first())->top()) - 20);
        QApplication::processEvents();
        Glowing = 0;
        for (const QString& Id : Writing) {
            const std::optional<QRectF> Rect = Overlay->section_rect(Id);
            Glowing += Rect && Rect->bottom() > 0 && Rect->top() < Overlay->height() ? 1 : 0;
        }
    }
    QImage Image(Overlay->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        Image.fill(Qt::transparent);
        Overlay->render(&Image);
        benchmark::DoNotOptimize(Image.bits());
    }
    State.counters["headings"] = static_cast<double>(Fixture.Ids.size());
    State.counters["glowing"] = Glowing;
    State.counters["zoom"] = Fixture.Editor->zoom_percent();
    State.counters["pages"] = Fixture.Editor->page_count();
}
BENCHMARK(BM_OverlayPaintWritingThree)->Unit(benchmark::kMillisecond);

// 25 sections spread over the document marked for review, partial or empty.
void BM_MarkerRecomputation(benchmark::State& State) {
    AnchoredEditor Fixture;
    ImportPlan Plan;
    const QStringList Markers = {MARKER_REVIEW, MARKER_PARTIAL, MARKER_EMPTY, MARKER_FILLED};
    const qsizetype Step = std::max<qsizetype>(1, Fixture.Ids.size() / 25);
    for (qsizetype Index = 0; Index < Fixture.Ids.size(); ++Index) {
        PlanItem Item;
        Item.SourceId = Fixture.Ids[Index];
        const bool IsMarked = Index % Step == 0 && Index / Step < 25;
        Item.Marker = IsMarked ? Markers[(Index / Step) % 3] : MARKER_FILLED;
        Plan.Items.append(Item);
    }
    auto* Painter = new ReviewMarkerPainter(Fixture.Editor.get(), Fixture.Open, [&Plan] { return &Plan; });
    for (auto _ : State) {
        Painter->repaint_now();
        benchmark::DoNotOptimize(Painter->chips().size());
    }
    State.counters["marked"] = static_cast<double>(Painter->chips().size());
    State.counters["pages"] = Fixture.Editor->page_count();
}
BENCHMARK(BM_MarkerRecomputation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
