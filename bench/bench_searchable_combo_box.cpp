#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QStringList>
#include <memory>

#include "bench/bench_main.h"
#include "platform/locale/currency_data.h"
#include "widgets/searchable_combo_box.h"

namespace {

// The currency picker as the settings screen fills it: all 262 rows.
std::unique_ptr<SearchableComboBox> currency_box() {
    auto Box = std::make_unique<SearchableComboBox>(QStringLiteral("No currency matches '{}'"));
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        Box->add_item(dropdown_label(Row), QStringList{Row.TerritoryCode.toString(), Row.CurrencyCode.toString()},
                      Row.Symbol.toString() + QStringLiteral(" \u00b7 ") + Row.CurrencyName.toString(),
                      Row.CurrencyName.toString());
    }
    return Box;
}

QLineEdit* search_field_of(SearchableComboBox& Box) {
    for (QFrame* Frame : Box.findChildren<QFrame*>()) {
        if (Frame->windowType() == Qt::Popup) {
            return Frame->findChild<QLineEdit*>();
        }
    }
    return nullptr;
}

// Types a four-letter search one letter at a time into the open popup; each keystroke
// filters the 262 rows and decides on the no-match row. Clearing between rounds is not
// timed. "keystroke" reports the time per letter.
void type_search(benchmark::State& State, const QString& Word) {
    const auto Box = currency_box();
    Box->resize(360, 32);
    Box->show();
    Box->showPopup();
    QLineEdit* Search = search_field_of(*Box);
    if (Search == nullptr) {
        State.SkipWithError("no popup");
        return;
    }
    for (auto _ : State) {
        for (const QChar Letter : Word) {
            Search->insert(QString(Letter));
        }
        State.PauseTiming();
        Search->clear();
        State.ResumeTiming();
    }
    State.counters["keystroke"] = benchmark::Counter(static_cast<double>(State.iterations() * Word.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TypeCote(benchmark::State& State) {
    type_search(State, QStringLiteral("cote"));
}
BENCHMARK(BM_TypeCote);

// Many rows keep matching for the first letters.
void BM_TypeRupe(benchmark::State& State) {
    type_search(State, QStringLiteral("rupe"));
}
BENCHMARK(BM_TypeRupe);

// Nothing matches from the second letter on: the no-match row appears and is updated.
void BM_TypeNoMatch(benchmark::State& State) {
    type_search(State, QStringLiteral("qxzv"));
}
BENCHMARK(BM_TypeNoMatch);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
