// Landing one written section of an imported proposal of about 100 pages: a section with
// eight answer slots (three of them bulleted lists), each receiving two paragraphs or three
// items. The GUI thread does this once per section as results arrive; the goal is one frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "bench/bench_main.h"
#include "screens/proposal_maker/import/writing/section_result_apply.h"
#include "services/document/document_anchors.h"
#include "tests/support/import_fixture.h"
#include "tests/support/proposal_text.h"

namespace {

constexpr int SLOT_COUNT = 8;

void BM_ApplySectionResultEightSlots(benchmark::State& State) {
    QTextDocument Document;
    const Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Document.setHtml(proposal_fixture::long_proposal_html(Record.ContentHtml));
    const QStringList Ids = import_fixture::anchor_headings(Document);
    // A section in the middle of the document gets its slots right after its heading.
    const QString SourceId = Ids[Ids.size() / 2];
    QTextBlock Heading = Document.begin();
    while (!block_anchor_names(Heading).contains(SECTION_ANCHOR_PREFIX + SourceId)) {
        Heading = Heading.next();
    }
    QList<SlotInfo> Slots;
    QString SlotHtml;
    for (int Index = 0; Index < SLOT_COUNT; ++Index) {
        const QString Kind = Index % 3 == 1 ? QStringLiteral("bullet") : QStringLiteral("paragraph");
        Slots.append(SlotInfo{slot_anchor(SourceId, Index), SourceId, Index, Kind});
        const QString Mark = QStringLiteral("<a name=\"%1\">&#8203;</a>").arg(Slots.last().Anchor);
        SlotHtml += Kind == QStringLiteral("bullet") ? "<ul><li>" + Mark + "</li></ul>" : "<p>" + Mark + "</p>";
    }
    QTextCursor Cursor(Heading);
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Cursor.insertBlock();
    Cursor.insertHtml(SlotHtml);
    Document.clearUndoRedoStacks();

    SectionResult Result{SourceId};
    for (const SlotInfo& Slot : Slots) {
        const QString Text = Slot.Kind == QStringLiteral("bullet")
                                 ? QStringLiteral("- First point of the plan\n- Second point\n- Third point")
                                 : QStringLiteral(
                                       "A written paragraph that answers the donor's question in "
                                       "two or three sentences, much as the model writes it.");
        Result.Blocks.append(GeneratedBlock{Slot.SlotIndex, Slot.Kind, Text});
    }
    for (auto _ : State) {
        PlanItem Item;
        apply_section_result(Document, Item, Result, Slots);
        benchmark::DoNotOptimize(Item.Marker);
        State.PauseTiming();
        while (Document.isUndoAvailable()) {
            Document.undo();
        }
        State.ResumeTiming();
    }
    State.counters["blocks"] = Document.blockCount();
}
BENCHMARK(BM_ApplySectionResultEightSlots)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
