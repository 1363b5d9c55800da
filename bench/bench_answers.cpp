// The answer library with 1,000 answers of one organisation (14 sections, 5 % for any
// section, three tags each, one to three paragraphs), searched one letter at a time: the
// library dialog's reload, and the Answers tab's refresh and render with the other answers
// folded and unfolded. "keystroke" reports the time per letter, up to the next frame; the
// tab's rows beyond the first pass follow in later turns, timed whole by the last case.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "bench/bench_main.h"
#include "models/proposal.h"
#include "screens/proposal_maker/answers/answer_library_dialog.h"
#include "screens/proposal_maker/answers/answer_panel.h"
#include "storage/repositories/answer_repository.h"
#include "tests/support/answer_library_dialog_probe.h"

namespace {

const QString WORD = QStringLiteral("village");
const QString CARET_SECTION = QStringLiteral("Methodology");

const QStringList SECTIONS = {QStringLiteral("Cover Letter"),
                              QStringLiteral("Executive Summary"),
                              QStringLiteral("Project Overview"),
                              QStringLiteral("Problem Statement"),
                              QStringLiteral("Objectives"),
                              QStringLiteral("Beneficiaries"),
                              QStringLiteral("Methodology"),
                              QStringLiteral("Timeline"),
                              QStringLiteral("Budget"),
                              QStringLiteral("Risk Analysis"),
                              QStringLiteral("M&E"),
                              QStringLiteral("Sustainability"),
                              QStringLiteral("Conclusion"),
                              QStringLiteral("Annexures")};

const QStringList WORDS = {
    QStringLiteral("water"),    QStringLiteral("school"),    QStringLiteral("women"),    QStringLiteral("health"),
    QStringLiteral("farmers"),  QStringLiteral("village"),   QStringLiteral("district"), QStringLiteral("training"),
    QStringLiteral("savings"),  QStringLiteral("committee"), QStringLiteral("pumps"),    QStringLiteral("records"),
    QStringLiteral("children"), QStringLiteral("clinic"),    QStringLiteral("seasonal"), QStringLiteral("partners"),
    QStringLiteral("budget"),   QStringLiteral("quarterly"), QStringLiteral("review"),   QStringLiteral("outcomes")};

// Deterministic: answer N's section, tags and paragraphs follow from N.
const AnswerRepository& seeded_store() {
    static const AnswerRepository Store = [] {
        AnswerRepository Seeded;
        QList<QVariantList> Rows;
        for (int Number = 0; Number < 1000; ++Number) {
            AnswerSnippet Snippet;
            Snippet.Label = QStringLiteral("Answer %1 on %2").arg(Number).arg(WORDS[Number % WORDS.size()]);
            Snippet.SectionKey =
                Number % 20 == 0 ? ANY_SECTION_KEY : section_key_for(SECTIONS[Number % SECTIONS.size()]);
            Snippet.Tags = {WORDS[Number % 7], WORDS[7 + Number % 6], WORDS[13 + Number % 7]};
            QString Html;
            for (int Paragraph = 0; Paragraph <= Number % 3; ++Paragraph) {
                QStringList Sentence;
                for (int Word = 0; Word < 45; ++Word) {
                    // "village" (index 5) stays in one body of ten; the others read "valley".
                    const auto Index = (Number * 7 + Paragraph * 11 + Word * 3) % WORDS.size();
                    Sentence.append(Index == 5 && Number % 10 != 0 ? QStringLiteral("valley") : WORDS[Index]);
                }
                Html += QStringLiteral("<p>") + Sentence.join(QLatin1Char(' ')) + QStringLiteral(".</p>");
            }
            Snippet.BodyHtml = Html;
            Seeded.save(Snippet);
        }
        return Seeded;
    }();
    return Store;
}

// Clicks the toggle over the other answers once a render has built it.
void unfold(AnswerPanel& Panel) {
    for (;;) {
        for (QPushButton* Button : Panel.list_container()->findChildren<QPushButton*>()) {
            if (Button->parent() != nullptr && Button->accessibleName() == QStringLiteral("Other answers")) {
                Button->click();
                return;
            }
        }
        QApplication::processEvents();
    }
}

void report_keystrokes(benchmark::State& State) {
    State.counters["keystroke"] = benchmark::Counter(static_cast<double>(State.iterations() * WORD.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Types WORD into Field letter by letter, each letter up to the next frame drawn;
// clearing between rounds is not timed.
void type_word(benchmark::State& State, QLineEdit* Field) {
    for (auto _ : State) {
        for (const QChar Letter : WORD) {
            Field->insert(QString(Letter));
            // What the next frame needs: layouts, the old widgets' deletion and painting.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        State.PauseTiming();
        Field->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State.ResumeTiming();
    }
    report_keystrokes(State);
}

void BM_LibraryReloadPerKeystroke(benchmark::State& State) {
    const AnswerRepository& Store = seeded_store();
    AnswerLibraryDialog Dialog(Store, DEFAULT_ORGANIZATION_ID, nullptr, true, CARET_SECTION);
    Dialog.show();
    QApplication::processEvents();
    type_word(State, AnswerLibraryDialogProbe::search_field(Dialog));
}

// The tab as the maker drives it: every change of its search asks the store for the
// caret's section and renders both groups.
void tab_keystrokes(benchmark::State& State, bool IsUnfolded) {
    const AnswerRepository& Store = seeded_store();
    AnswerPanel Panel;
    Panel.resize(320, 700);
    const QString Key = section_key_for(CARET_SECTION);
    const auto Refresh = [&] {
        const SectionSnippets Found = Store.snippets_for_section(DEFAULT_ORGANIZATION_ID, Key, Panel.search_text());
        Panel.render_snippets(Found.Matching, Found.Others, CARET_SECTION);
    };
    QObject::connect(&Panel, &AnswerPanel::SearchChanged, &Panel, Refresh);
    Refresh();
    Panel.show();
    if (IsUnfolded) {
        unfold(Panel);
    }
    QApplication::processEvents();
    type_word(State, Panel.search_field());
}

void BM_TabRefreshPerKeystrokeFolded(benchmark::State& State) {
    tab_keystrokes(State, false);
}

void BM_TabRefreshPerKeystrokeUnfolded(benchmark::State& State) {
    tab_keystrokes(State, true);
}

// One render of the caret's section with the others unfolded, until its last row is built
// in the later turns of the event loop: what the writer waits for to scroll to the end.
void BM_TabUnfoldedUntilEveryRowIsBuilt(benchmark::State& State) {
    const AnswerRepository& Store = seeded_store();
    const SectionSnippets Found = Store.snippets_for_section(DEFAULT_ORGANIZATION_ID, section_key_for(CARET_SECTION));
    AnswerPanel Panel;
    Panel.resize(320, 700);
    Panel.render_snippets(Found.Matching, Found.Others, CARET_SECTION);
    Panel.show();
    unfold(Panel);
    // Heading, rows, toggle and the trailing stretch.
    const auto Items = 1 + Found.Matching.size() + 1 + Found.Others.size() + 1;
    for (auto _ : State) {
        Panel.render_snippets(Found.Matching, Found.Others, CARET_SECTION);
        while (Panel.list_layout()->count() < Items) {
            QApplication::processEvents();
        }
        State.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_LibraryReloadPerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabRefreshPerKeystrokeFolded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabRefreshPerKeystrokeUnfolded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TabUnfoldedUntilEveryRowIsBuilt)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
