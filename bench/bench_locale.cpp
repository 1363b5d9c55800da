/*
 * Times writing amounts as currency text through a LocaleService, and reading numbers out of text
 * with parse_number. The formatting cases each build a service from their own settings, while the
 * parsing cases pass the number format with the text and need no service.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "bench/bench_main.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"

namespace {

// The service on a settings record of its own; nothing is read from or written to disk
// while the benchmark runs.
std::unique_ptr<LocaleService> make_service(const char* Territory, const char* Currency, const char* NumberFormat,
                                            const char* Position, bool ShowCode) {
    // The settings are filled in before the service is constructed, so it starts with them in
    // place.
    auto Config = std::make_shared<AppConfig>(QStringLiteral("bench.db"), QString());
    Config->currency_territory = QString::fromLatin1(Territory);
    Config->currency_code = QString::fromLatin1(Currency);
    Config->number_format = QString::fromLatin1(NumberFormat);
    Config->currency_symbol_position = QString::fromLatin1(Position);
    Config->currency_show_code = ShowCode;
    return std::make_unique<LocaleService>(Config);
}

void BM_FormatCurrencyUs(benchmark::State& State) {
    const auto Service = make_service("US", "USD", "US", "before", false);
    double Amount = 1234567.891;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Service->format_currency(Amount));
        // The step gives each pass a new amount (1234567.891, then 1234567.901), so no pass
        // repeats the one before.
        Amount += 0.01;
    }
}
BENCHMARK(BM_FormatCurrencyUs);

// A row near the end of the table, Indian grouping and the code shown: the slowest path.
void BM_FormatCurrencyIndianWithCode(benchmark::State& State) {
    const auto Service = make_service("ZW", "ZWG", "INDIAN", "after", true);
    // Steps of 0.01 move this towards zero, but it would take almost ten billion passes to lose
    // the minus sign.
    double Amount = -98765432.105;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Service->format_currency(Amount));
        Amount += 0.01;
    }
}
BENCHMARK(BM_FormatCurrencyIndianWithCode);

void BM_ParseNumberPlain(benchmark::State& State) {
    const QString Text = QStringLiteral("$1,234,567.89");
    for (auto _ : State) {
        benchmark::DoNotOptimize(parse_number(Text, u"US"));
    }
}
BENCHMARK(BM_ParseNumberPlain);

void BM_ParseNumberPasted(benchmark::State& State) {
    // The number sits between words, after an abbreviation with a dot of its own, and is grouped
    // the Indian way: 12,34,567.50 is 1,234,567.50.
    const QString Text = QStringLiteral("Maximum funding: Rs. 12,34,567.50 (twelve lakh) per organisation");
    for (auto _ : State) {
        benchmark::DoNotOptimize(parse_number(Text, u"INDIAN"));
    }
}
BENCHMARK(BM_ParseNumberPasted);

void BM_ParseNumberScaleWord(benchmark::State& State) {
    const QString Text = QStringLiteral("\u20ac 2,5 million");
    for (auto _ : State) {
        benchmark::DoNotOptimize(parse_number(Text, u"EU"));
    }
}
BENCHMARK(BM_ParseNumberScaleWord);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
