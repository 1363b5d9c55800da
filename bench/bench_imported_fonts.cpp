// Measures the two font steps of an imported PDF: registering the saved font programs as
// every start does, and resolving the font placeholders of a large imported document.
#include <benchmark/benchmark.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

#include "bench/bench_main.h"
#include "platform/imported_fonts.h"

namespace {

const QString SAMPLE_TEXT = QStringLiteral("Grant proposal for clean water in 12 villages, 2026-2028.");

// Programs as a PDF that keeps its faces' character maps embeds them: the installed
// TrueType programs, read whole. Qt's own PDF writer leaves the character map out of its
// subsets, which are then never kept. Where the machine has fewer programs than Count,
// programs repeat under other face names.
FontPrograms pdf_subsets(int Count) {
    QList<QByteArray> Embedded;
    QDirIterator Files(QStringLiteral("/usr/share/fonts/truetype"), {QStringLiteral("*.ttf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (Files.hasNext() && Embedded.size() < Count) {
        QFile File(Files.next());
        if (File.open(QIODevice::ReadOnly) && File.size() <= MAX_FONT_PROGRAM_BYTES) {
            Embedded.append(File.readAll());
        }
    }
    FontPrograms Programs;
    for (int Index = 0; !Embedded.isEmpty() && Index < Count; ++Index) {
        Programs.append({QStringLiteral("/ABCDEF+ImportedFace%1").arg(Index), Embedded.at(Index % Embedded.size()),
                         QStringLiteral(".ttf")});
    }
    return Programs;
}

void BM_RegisterSavedFontsAtStart(benchmark::State& State) {
    const FontPrograms Programs = pdf_subsets(40);
    save_font_programs(Programs);
    qsizetype Registered = 0;
    for (auto _ : State) {
        State.PauseTiming();
        forget_registered_fonts_for_tests();
        // At a start the default font has filled Qt's font database already.
        QFontDatabase::families();
        State.ResumeTiming();
        Registered = register_saved_fonts().size();
    }
    State.counters["saved"] = static_cast<double>(Programs.size());
    State.counters["registered"] = static_cast<double>(Registered);
}
BENCHMARK(BM_RegisterSavedFontsAtStart)->Unit(benchmark::kMillisecond);

// About 2 MB of imported HTML with 5,000 runs set in 20 embedded faces.
void BM_ResolvePlaceholders(benchmark::State& State) {
    forget_registered_fonts_for_tests();
    const FontPrograms Programs = pdf_subsets(20);
    register_font_programs(Programs);
    QString Sample;
    for (const QChar Character : SAMPLE_TEXT) {
        if (!Character.isSpace() && !Sample.contains(Character)) {
            Sample.append(Character);
        }
    }
    std::sort(Sample.begin(), Sample.end());
    FontFamilies Parsed;
    QMap<QString, QString> Samples;
    for (int Index = 0; Index < Programs.size(); ++Index) {
        const QString Key = normalize_font_key(Programs.at(Index).BaseFont);
        Parsed.insert(Key, QStringLiteral("Imported Face %1").arg(Index));
        Samples.insert(Key, Sample);
    }
    QString Html = QStringLiteral("<html><body>");
    const QString Words = QString(SAMPLE_TEXT + u' ').repeated(5);
    for (int Run = 0; Run < 5000; ++Run) {
        Html += QStringLiteral(
                    "<p style=\"margin-top:0px;\"><span style=\"font-family:%1, 'Liberation Sans', "
                    "sans-serif; font-size:11pt; color:#1a1a1a;\">%2</span></p>\n")
                    .arg(font_placeholder(Programs.at(Run % Programs.size()).BaseFont), Words);
    }
    Html += QStringLiteral("</body></html>");
    qsizetype Length = 0;
    for (auto _ : State) {
        Length = resolve_font_placeholders(Html, Parsed, Samples).size();
    }
    State.counters["html_bytes"] = static_cast<double>(Html.toUtf8().size());
    State.counters["resolved_bytes"] = static_cast<double>(Length);
    State.counters["faces"] = static_cast<double>(registered_families().size());
}
BENCHMARK(BM_ResolvePlaceholders)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QGuiApplication>(Argc, Argv, BenchHome::Private);
}
