#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/bench_main.h"
#include "services/funders/fund_scrape.h"

namespace {

// A call page of about 1 MB: site chrome around a main element that holds the call's
// sections, dates, money and the list of documents, repeated as long pages repeat them.
QByteArray call_page() {
    QByteArray Page =
        "<!DOCTYPE html><html><head><title>Community Grants</title><style>p{margin:0}</style></head><body>"
        "<header><nav><a href='/'>Home</a><a href='/funding'>Funding</a></nav></header><main>"
        "<h1>Community Grants 2026</h1><p>Applications open: 1 March 2026. Deadline: 30 April 2026.</p>";
    int Section = 0;
    while (Page.size() < 1'000'000) {
        Page += "<section><h2>Part " + QByteArray::number(++Section) +
                "</h2><p>Grants of &pound;5,000 support projects lasting 6 months in the "
                "district. Decisions are announced 6 weeks after the closing date of 15 May 2026.</p>"
                "<p>Eligibility: registered charities with audited accounts for two years.</p>"
                "<ul><li>Registration certificate</li><li>Budget&nbsp;plan</li></ul>"
                "<p><a href='/apply?step=" +
                QByteArray::number(Section) + "'>How to apply</a> &hellip; read more.</p></section>";
    }
    Page +=
        "<p>Send the following documents:<br>- Budget<br>- Plan</p></main><footer>Contact us</footer></body></html>";
    return Page;
}

void BM_CallPageIntoFields(benchmark::State& State) {
    const QByteArray Page = call_page();
    for (auto _ : State) {
        benchmark::DoNotOptimize(parse_call_text(fund_scrape::_html_text(Page)));
    }
    State.SetLabel(QStringLiteral("%1 bytes").arg(Page.size()).toStdString());
}
BENCHMARK(BM_CallPageIntoFields)->Unit(benchmark::kMillisecond);

// The parts of one page, to see where its time goes: 0 page text, 1 links (read apart, by the
// call page reader), 2 fields, then
// the steps of the fields: 3 cleaning, 4 dates, 5 duration, 6 paragraphs, 7 documents and
// funding line.
void BM_CallPageParts(benchmark::State& State) {
    const QByteArray Page = call_page();
    const QString Text = fund_scrape::_html_text(Page);
    for (auto _ : State) {
        switch (State.range(0)) {
            case 0:
                benchmark::DoNotOptimize(fund_scrape::_html_text(Page));
                break;
            case 1:
                benchmark::DoNotOptimize(fund_scrape::_links(Page));
                break;
            case 2:
                benchmark::DoNotOptimize(parse_call_text(Text));
                break;
            case 3:
                benchmark::DoNotOptimize(clean_text(Text));
                break;
            case 4:
                benchmark::DoNotOptimize(fund_scrape::_dates(Text));
                break;
            case 5:
                benchmark::DoNotOptimize(fund_scrape::_duration(Text));
                break;
            case 6:
                benchmark::DoNotOptimize(
                    fund_scrape::_paragraph_containing(Text, {"how to apply", "following documents"}));
                break;
            default:
                benchmark::DoNotOptimize(fund_scrape::_documents(Text));
                benchmark::DoNotOptimize(fund_scrape::_funding(Text));
                break;
        }
    }
}
BENCHMARK(BM_CallPageParts)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
