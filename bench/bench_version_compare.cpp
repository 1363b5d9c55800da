// Version comparison on a 1 MB proposal and a later copy (every twentieth paragraph
// reworded, one section removed, one added): the word diff alone, the compare dialog built
// and first painted, the word diff of two unrelated 1 MB texts, and the history of a
// proposal with 50 versions of that size, from the click on History to the list shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <memory>
#include <random>

#include "bench/bench_main.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/versions/compare_dialog.h"
#include "screens/proposal_maker/versions/version_comparison.h"
#include "screens/proposal_maker/versions/version_history_dialog.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/version_fixture.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"

namespace {

struct TwoVersions {
    QString HtmlA;
    QString HtmlB;
    QString TextA;
    QString TextB;
};

const TwoVersions& two_versions() {
    static const TwoVersions Versions = [] {
        TwoVersions Made;
        Made.HtmlA = version_fixture::one_megabyte_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Made.HtmlB = version_fixture::edited_copy(Made.HtmlA);
        Made.TextA = version_dialogs::_build_document(Made.HtmlA)->toPlainText();
        Made.TextB = version_dialogs::_build_document(Made.HtmlB)->toPlainText();
        return Made;
    }();
    return Versions;
}

void BM_WordDiff(benchmark::State& State) {
    const TwoVersions& Versions = two_versions();
    for (auto _ : State) {
        benchmark::DoNotOptimize(version_dialogs::_word_diff_html(Versions.TextA, Versions.TextB));
    }
    State.counters["words_a"] = static_cast<double>(split_whitespace(Versions.TextA).size());
    State.counters["words_b"] = static_cast<double>(split_whitespace(Versions.TextB).size());
    State.counters["html_bytes"] = static_cast<double>(Versions.HtmlA.toUtf8().size());
}
BENCHMARK(BM_WordDiff)->Unit(benchmark::kMillisecond);

// Two texts of the same size with nothing in common but their words: A's words shuffled.
void BM_WordDiffUnrelatedTexts(benchmark::State& State) {
    const TwoVersions& Versions = two_versions();
    QStringList Words = split_whitespace(Versions.TextA);
    std::shuffle(Words.begin(), Words.end(), std::mt19937(61));
    const QString Shuffled = Words.join(u' ');
    for (auto _ : State) {
        benchmark::DoNotOptimize(version_dialogs::_word_diff_html(Versions.TextA, Shuffled));
    }
}
BENCHMARK(BM_WordDiffUnrelatedTexts)->Unit(benchmark::kMillisecond);

// Built (both comparisons and both panes) and shown, with each pane's one long paragraph
// laid out and painted.
void BM_CompareDialogFirstPaint(benchmark::State& State) {
    const TwoVersions& Versions = two_versions();
    const ProposalVersion A = version_fixture::version_of(1, 1, Versions.HtmlA);
    const ProposalVersion B = version_fixture::version_of(2, 2, Versions.HtmlB);
    for (auto _ : State) {
        auto Dialog = std::make_unique<CompareDialog>(A, B);
        Dialog->show();
        QEventLoop Landing;
        QObject::connect(Dialog.get(), &CompareDialog::ComparisonShown, &Landing, &QEventLoop::quit);
        if (!Dialog->is_comparison_shown()) {
            Landing.exec();
        }
        for (QTextEdit* Pane : {Dialog->left_pane(), Dialog->right_pane()}) {
            benchmark::DoNotOptimize(Pane->document()->size());
        }
        Dialog->repaint();
        QApplication::processEvents();
        // Closing the dialog is not part of opening it.
        State.PauseTiming();
        Dialog.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_CompareDialogFirstPaint)->Unit(benchmark::kMillisecond);

// The maker with the 1 MB proposal open and 50 stored versions of it (20 automatic, 30
// manual); the click on History runs until the list is on screen.
void BM_HistoryOpensOnFiftyVersions(benchmark::State& State) {
    const TwoVersions& Versions = two_versions();
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.ContentHtml = Versions.HtmlA;
    const ProposalRepository Store;
    Record.Id = Store.save(Record);
    for (int Number = 1; Number <= 50; ++Number) {
        const bool IsManual = Number % 5 >= 2;
        Store.create_version(Record, QStringLiteral("Version %1").arg(Number),
                             IsManual ? VERSION_TRIGGER_MANUAL : VERSION_TRIGGER_AUTO_POLISH, QStringLiteral("You"),
                             IsManual);
    }
    const auto Screen = shown_maker(*Record.Id);
    qsizetype Rows = 0;
    const ScopedDialogHandlers Shown({.Exec = [&Rows](QDialog& Dialog) {
        Dialog.show();
        QApplication::processEvents();
        Rows = dynamic_cast<VersionHistoryDialog&>(Dialog).versions().size();
        return int(QDialog::Rejected);
    }});
    for (auto _ : State) {
        maker_widget(Screen.get(), "RibbonHistory")->click();
    }
    State.counters["rows"] = static_cast<double>(Rows);
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_HistoryOpensOnFiftyVersions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
