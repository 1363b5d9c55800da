// Landing a long Word file in the shown proposal maker: a DOCX of one-sentence paragraphs,
// with a level-one heading before every twelfth (the shape of a long proposal) or none,
// chosen with Import, the stand-in model server answering at once. The landing is timed
// from the click until its last turn has run: the built document in the editor, the first
// section with the model and the landing's save stored. Up to 5,000 headed paragraphs the
// writing follows, from there to the end of the run and its output check. Goals: at 20,000
// headed paragraphs the whole landing within 5 s and the longest stretch the GUI thread is
// busy without returning to its event loop within 100 ms; each doubling of the paragraphs
// grows the landing and the writing by at most 2.3x (printed as "..._growth", per doubling
// from the size before). Peers in the same run: pandoc reading the same file into HTML as a
// process of its own, and a bare QTextEdit given pandoc's HTML (setHtml, one turn of the GUI
// thread, and its repaint alone as peer_paint_ms); the load average stands beside them, and the label names the
// events that held the longest stretches. BM_LandPandocWordFile lands files pandoc made from
// Markdown (ordinary sentences, two to four a paragraph) in the same way. BM_RefuseWordFilePastTheBlockLimit reads a
// file one block past the limit, from the click to the refusal.
//
// Writing, at 500 / 1,000 / 2,000 / 5,000 headed paragraphs (six rounds of every section with
// the stand-in's one reply): 4.5 / 8.4 / 15.9 / 47.4 s (2.3x per doubling from 2,000 to 5,000)
// when each section landed in an edit and a turn of its own, its thread waiting for that turn;
// 3.5 / 6.8 / 13.9 / 33.7 s (2.0x) once results land together at a pace the last landing sets,
// each thread takes its next section when its result comes, and the store passes wait as long
// as their saves took (load 7-13, the lower of two runs). What is left is about constant per
// section: the threads' requests to the model and their checks.
//
// Memory: the counters rss_before_mb (what the program and its screen hold before the
// import), read_peak_rss_mb and read_rss_mb (the peak and the resident size when the reading
// thread's result is taken), landed_peak_rss_mb and landed_rss_mb (the same once the landing
// is saved) and peak_rss_mb (the peak resident size from there to the landed document), for
// one size per process; bench/landing_memory.sh prints them at 5,000, 20,000 and 60,000 (the
// block limit) paragraphs with the load average. Measured so (peak, the screen holding about 70 MB of
// it): 5,000 paragraphs 123 MB; 20,000 first 371-383 MB, then 333-336 MB (by
// /usr/bin/time -v, about 113 MB of it the benchmark before the import) and now 251 MB;
// 50,000 (the block limit) 724, then 625 and now 457 MB. The file one block past the limit
// was refused at 186 MB and then at 168 MB. Measured again on a busier program (load 7-22):
// 5,000 paragraphs 207-212 MB, 20,000 374-409 MB and 50,000 627-732 MB, refused at 165 MB;
// then, with the outline packed as it is written and read in place, one plan text at a
// time, the autosave's written record let go and large blocks handed back to the system,
// 184-189 MB, 285-302 MB and 475-518 MB, refused at 128 MB (22,500 paragraphs 298 MB,
// 25,000 314 MB, 30,000 338 MB). With the outline's tree let go before the document is parsed
// (load 6-21): 5,000 182 MB, 20,000 276-286 MB, 22,500 286 MB, 24,000 299 MB, 25,000 303 MB,
// 30,000 345 MB and 50,000 461-463 MB; the reading's own peak at 50,000 went from about 400 to
// 351 MB, so the landing's last turns now hold the peak. A file past the limit is refused from
// the main part's text, before its tree is built: one block past it, 128 MB then, now 104 MB.
// The block limit was then lowered from 50,000 to 22,000, where the landing stays under
// 300 MB, and raised to 60,000 once long annexes were seen refused: 20,000 lands at 212 MB and
// 60,000 at 465-487 MB, in 14.6 s, its longest stretch 87 ms (load 28-30). What is left grows with the blocks (heap at
// 50,000, once landed): the editor's laid-out document (about 110 MB, 23 MB of it the formats the page view's type
// set), the plan's text the record keeps (48 MB, as UTF-16), the writing run's nodes of the outline (37 MB); and, while
// the landing stores the proposal, SQLite's copies of the plan and the document (our bound UTF-8 text and its row,
// about 70 MB).
//
// BM_LandPandocWordFile, each size in a process of its own (peak / resident once landed):
// with a heap for each thread as the C library makes them, 5,000 headed paragraphs
// 147 / 136 MB, 20,000 headed 367-384 / 325-345 MB and 20,000 plain 268 / 213 MB; with the
// threads sharing four heaps, 143 / 133 MB, 307-315 / 274-282 MB and 279 / 215 MB (load
// 7-21). heaptrack at 20,000 headed: the heap itself peaks at 224 MB, while the landing's
// save holds the plan's text three times (the record's, the run's new one being written
// and SQLite's bound copy, some 23 MB each as UTF-16) beside the page's HTML. With the store
// passes making a plan text only once the one before is stored, holding no copy of it, the
// heap's peak holds two plan texts where it held three (201 MB), but the peak resident size
// stays 308-312 / 270-275 MB (load 4-6): what holds it lies outside the plan's texts.
//
// The plain 20,000-paragraph files (one section, no headings) peaked far above the headed
// ones: pandoc's at 463-467 MB and LibreOffice's copy at 476-477 MB, both in the reading (load
// 3-7; the headed one-sentence file 244 MB, the plain 60,000 466 MB). heaptrack put the
// reading's peak in the word check, which held the page's words as two lists of a few million
// strings, and the landing's in what a page of one section makes whole: the writing run's check
// of the section's kept words (every slot's text held, joined and made UTF-8 for its digest),
// the tone of the section at the caret (the whole text lowered and split into its sentences),
// and the built HTML at twice its length, kept by the record as last stored beside the page's
// own being saved. With the words counted one at a time, the digest taken a few slots at a
// time, the tone judged line by line in place, the built HTML squeezed and let go before the
// landing's save: pandoc's 316-317 MB (the reading's own peak 284 MB), LibreOffice's
// 341-344 MB, the headed 237 MB and the plain 60,000 paragraphs 444 MB, the landing's longest
// stretch 23-29 ms (32-38 ms before; load 1-2). What is left at the peak (heap 266 MB, in the landing's
// save): the page's text (34 MB), the autosave's HTML being written (35 MB reserved) and
// SQLite's copies of it (about 45 MB), the layout data the autosave's slice cursors leave on the
// blocks where slices meet (36 MB: placing a cursor lays out and itemizes its block, and nothing
// frees that until the block is laid out again), the plan's text (20 MB) and the run's outline
// nodes (14 MB).
//
// The slices' cursors now place only a slice's last block (a cursor made at a block's start
// places nothing), and that block lets go of the text its cursor shaped, keeping its lines:
// heaptrack at plain 20,000 pandoc paragraphs put 41 MB of the heap's peak in those cursors
// (26 + 14 MB), then 26 MB with one cursor placed a slice, and none once it is let go; the
// heap's peak 270, 255, then 234 MB. The peak resident size, three runs each: 316-317 MB before,
// 284-285 MB after, now the reading's own peak (load 4-5). A slice whose ends the layout has not
// reached (a page laid out again from the top behind the slices) no longer makes it catch up in
// one turn once the slices' waits run out: they lay it out one of Qt's own short steps a turn.
//
// The stand-in model server runs in the benchmark's process, where the real one is a process
// of its own, and it logged every request whole: at 20,000 headed paragraphs, with the writing
// run started before the landing's save, its log of prompts was 15-16 MB of the figure. It now
// keeps no bodies: pandoc's headed 20,000 landing 304.7 / 305.6 / 306.9 MB before, 289.3 /
// 285.2 MB after (load 0.9-1.8); the plain copy 273.6 MB and LibreOffice's 297.1 / 301.2 MB
// (landed / peak), whose peak is the landing's save and the plan's store, each an UPDATE of the
// whole row (the page's HTML and the plan, 11.5 MB each as UTF-8: the bound text, the column
// kept and the record made anew).
// Sampled every half millisecond, the peak of peak_rss_mb over the landed one lay 76-156 ms
// after the landing's end, in the writing run's retirement below: its sections not written
// are marked waiting and the plan stored at once, a rise of 50-70 MB for about 80 ms (the
// plan's text, its UTF-8 and SQLite's row made anew, the page's HTML read back beside it).
// With the plan stored from its UTF-8 and the record taking the text only afterwards, pandoc's
// headed 20,000 landing 292.1 / 300.3 / 301.9 / 285.2 MB before, 283.8-294.2 MB in ten runs
// after (load 1.2-2.6), every peak now the landing's own; LibreOffice's plain copy 296.6 /
// 297.2 MB, then 293.3 / 293.5. That retirement holds the GUI thread 204-207 ms
// (run_retired_ms). Its plan stored on the save's worker instead was tried: 2.0-2.2 ms, but
// peaks of 298.5-303.7 MB, the record keeping its old plan text until the new one is stored.
//
// The landing's longest stretch beside a bare setHtml, three runs before and after (load 4-6,
// then 2-4): 2,500 paragraphs 8-9 ms against 9-25 ms, then 8 ms against 9-12 ms; 5,000 9-10
// against 16-17 ms, then 8-10 against 17 ms; 20,000 16-17 against 59-62 ms, then 13 against
// 60-84 ms; the whole 20,000 landing 2.5-2.8 s both times. Named from 1 ms, the longest turn at
// 20,000 held the editor's page count step (4 ms), the import run's results (8 ms), an autosave
// slice (4 ms) and a repaint (2 ms): the slices now leave a turn that has run 2 ms before them
// to a turn of their own, for at most 50 ms in a row. At 2,500 and 5,000 no slice is in it: the
// page count's step (4 ms) with the import run's results (4 ms) or the lifecycle's queued call
// (3 ms), so 8-10 ms there stays (0.5-0.6x setHtml, 4 ms would be 0.25x). The plain 20,000
// pandoc landing: 28-33 ms against 140-170 ms, then 25-32 against 153-159 ms (its longest turn a
// 17 ms page count step, 3 ms of slices and a 5 ms repaint).
// Steps of a millisecond for the page count, the save's slices, the anchor read and the body
// check, on texts of up to 10,000 blocks (longer ones keep steps of 4 ms): 2,500 paragraphs
// 7 / 7 / 7 ms against setHtml's 10.9 / 9.5 / 10.6 before, 4 / 4 / 4 ms against 10.0 / 10.8 /
// 10.3 after (0.37-0.40x; what is left is the window's repaint, 1-3 ms, beside a step); 5,000
// 8 / 8 / 8 against 16.2 / 27.9 / 17.3, then 4 / 4 / 5 against 17.3 / 17.2 / 18.6 (0.23-0.27x).
// Steps of a millisecond on every text were tried first: 20,000 paragraphs 9 ms against 12-13,
// but the headed 55,000 landing's whole went from 9.6-9.9 s to 12-14 s (its count and its
// save take half as long again in steps that short), and its longest turn was a refresh of the
// section list finding every heading again after the cover's fit (138-150 ms, since mended).
// The loop's turn as the steps' sharing saw it was not the stretch measured here: the loop's
// posted calls run at a turn's start, its timers after them, and the stretch between two
// ticks of the timer below holds the timers after the tick in one turn and the posted calls
// of the next. With a short text's steps finding a turn busy from their own millisecond, the
// body check stepping on a timer, not a posted call, the panel's tab strip left alone for a
// label told again unchanged, the budget loaded in an opening judged against the donor's
// requirements only at the opening's end, and the progress card painting only what moves:
// 2,500 paragraphs 4 / 4 / 4 ms against setHtml's 9.3 / 9.3 / 10.8 before, 4 / 3 / 3 ms
// against 8.9 / 9.2 / 9.1 after (0.32-0.45x; 3 / 3 / 3 with the opening's budget judged once);
// 5,000 5 / 4 / 5 against 16.1 / 15.9 / 15.8, then 4 / 3 / 3 against 17.8 / 15.2 / 17.1
// (0.18-0.23x); 20,000 15 / 14 / 13 against 66.6 / 58.4 / 62.4, then 9 / 9 / 10 against
// 58.7 / 58.0 / 61.4 (load 2.5-4). With ten busy loops beside it (load 11): 2,500 4 / 5 ms
// before, 3 / 3 after (0.27-0.30x); 5,000 5 / 4, then 3 / 4 (0.17-0.21x). What is left at
// 2,500 is one event of 2-3 ms alone in its stretch: the window's repaint (a bare text edit's
// own repaint is 0.5-0.9 ms, peer_paint_ms) or an opening step (the budget's tab label fitted
// to the strip, 1.5 ms of its 2 ms).
//
// BM_LandQuestionTable, a donor's form of one table of questions (5,000 / 10,000 / 20,000
// rows): the landing's longest stretch was 191-192 / 393-400 / 825-850 ms (load 3-4), all of
// it the turn that ends the editor's load: Qt laying the table out (two thirds) and the page
// count placing the whole table in one step of its walk (the rest). With the count placing a
// table a row at a time, and the run's finish leaving alone a body already at its size (its
// edit that changed nothing had the count lay the text out again from the top, the table
// whole a second time in a turn of its own), 127-132 / 263-267 / 560-583 ms (load 4). What is
// left of that turn is Qt's own layout of the table frame: a table is laid out whole in one
// doLayout, every cell twice (at an unbounded width for the columns' widths, then at its
// column's), and the load's end, giving the page size back, lays the text out from the top.
// The next longest turn is the autosave's first slice, 36-37 / 80-82 / 182-202 ms: a table
// is one unit of its slices.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/long_turns.h"
#include "bench/machine_load.h"
#include "bench/ready_model.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/import/base/proposal_import_records.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/import_probe.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/word_fixture.h"
#include "widgets/dialogs.h"

namespace {

constexpr int ROAD_LIMIT_MS = 120000;  // a road that never ends is reported, not waited for
constexpr int WAIT_MS = 120000;        // for the threads of a run let go
constexpr int AFTER_STORE_MS = 1000;   // how long the window is watched once the plan is stored
constexpr size_t TURNS_SHOWN = 8;      // the longest dispatches named in the label

// The long file, written once per process: Paragraphs one-sentence paragraphs (the first of
// them the line that names who wrote it), with a level-one heading before every twelfth when
// IsHeaded.
QString long_word_file(int Paragraphs, bool IsHeaded) {
    static QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("%1%2.docx").arg(IsHeaded ? "headed" : "long").arg(Paragraphs));
    if (!QFileInfo::exists(Path)) {
        WordFixture Fixture = long_word_fixture(Paragraphs - 1, IsHeaded);
        // Another organisation's report, so the landing starts its writing run as the writer's
        // import of one does (a file naming no one but the writer lands as written).
        Fixture.Body.prepend(word_paragraph("Written by the Kestrel Valley Water Trust."));
        write_word_fixture(Fixture, Path);
    }
    return Path;
}

// A Word file as pandoc makes it from Markdown, written once per process: Paragraphs
// paragraphs of two to four ordinary sentences (longer than the project's own fixture), with
// a level-one heading before every twelfth when IsHeaded. Empty when pandoc is not installed
// or failed.
QString pandoc_word_file(int Paragraphs, bool IsHeaded) {
    static QTemporaryDir Folder;
    const QString Path =
        Folder.filePath(QStringLiteral("pandoc-%1%2.docx").arg(IsHeaded ? "headed" : "plain").arg(Paragraphs));
    if (QFileInfo::exists(Path)) {
        return Path;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) {
        return QString();
    }
    static const QStringList SENTENCES = {
        QStringLiteral("The mentors met the village committees every second week of the dry season, and the "
                       "minutes of each meeting were read aloud before the next one began."),
        QStringLiteral("Forty-two households in the ward now draw water from the repaired wells, which saves the "
                       "girls of those families about three hours a day."),
        QStringLiteral("Our field officers kept a record of every visit, so that the district office could see "
                       "which villages still waited for their pumps."),
        QStringLiteral("The budget for the second year keeps the same share for training as the first, while the "
                       "cost of spare parts falls as the committees learn to mend the pumps themselves."),
        QStringLiteral("Where a committee asked for help with its accounts, a volunteer from the cooperative sat "
                       "with its treasurer until the books balanced."),
    };
    QString Markdown = QStringLiteral("# Programme report\n\nWritten by the Kestrel Valley Water Trust.\n\n");
    for (int Index = 0; Index < Paragraphs; ++Index) {
        if (IsHeaded && Index % 12 == 0) {
            Markdown += QStringLiteral("# Part %1 of the work in the villages\n\n").arg(Index / 12 + 1);
        }
        const int Count = 2 + Index % 3;
        QStringList Paragraph;
        for (int Sentence = 0; Sentence < Count; ++Sentence) {
            Paragraph << SENTENCES[(Index + Sentence) % SENTENCES.size()];
        }
        Markdown += Paragraph.join(QLatin1Char(' ')) + QStringLiteral("\n\n");
    }
    const QString Source = Folder.filePath(QStringLiteral("source-%1.md").arg(Paragraphs));
    QFile File(Source);
    if (!File.open(QIODevice::WriteOnly) || File.write(Markdown.toUtf8()) < 0) {
        return QString();
    }
    File.close();
    QProcess Pandoc;
    Pandoc.start(QStringLiteral("pandoc"), {"-f", "markdown", "-t", "docx", "-o", Path, Source});
    if (!Pandoc.waitForFinished(ROAD_LIMIT_MS) || Pandoc.exitCode() != 0) {
        return QString();
    }
    return Path;
}

// The same report as pandoc makes it, saved again by LibreOffice as a Word file (its own styles,
// settings and section properties, as a writer's file often comes): empty when soffice is
// missing or fails.
QString libreoffice_word_file(int Paragraphs, bool IsHeaded) {
    static QTemporaryDir Folder;
    const QString Source = pandoc_word_file(Paragraphs, IsHeaded);
    if (Source.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        return QString();
    }
    const QString Path = Folder.filePath(QFileInfo(Source).fileName());
    if (QFileInfo::exists(Path)) {
        return Path;
    }
    QProcess Office;
    Office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + Folder.filePath(QStringLiteral("profile")),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                  QStringLiteral("--outdir"), Folder.path(), Source});
    if (!Office.waitForFinished(ROAD_LIMIT_MS) || Office.exitCode() != 0 || !QFileInfo::exists(Path)) {
        return QString();
    }
    return Path;
}

// A donor's form whose questions stand in one long table, written once per process: a
// title, a heading and a line of guidance, then Rows rows of a numbered question and an empty
// cell for its answer.
QString question_table_file(int Rows) {
    static QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("questions%1.docx").arg(Rows));
    if (QFileInfo::exists(Path)) {
        return Path;
    }
    WordFixture Fixture;
    Fixture.Body = word_paragraph("Application form") + word_paragraph("Questions for the applicant") +
                   word_paragraph("Answer each question in the cell beside it.") + "<w:tbl>";
    for (int Row = 1; Row <= Rows; ++Row) {
        Fixture.Body +=
            "<w:tr><w:tc>" +
            word_paragraph(QStringLiteral("%1. Describe how the project reaches the villages?").arg(Row).toUtf8()) +
            "</w:tc><w:tc><w:p/></w:tc></w:tr>";
    }
    Fixture.Body += "</w:tbl>" + word_paragraph("Signed for the applicant");
    write_word_fixture(Fixture, Path);
    return Path;
}

// The peers of the road: pandoc reading the same file into HTML, as a process of its own,
// and a bare text edit shown with pandoc's HTML (setHtml, one turn of the GUI thread).
// -1 when pandoc is not installed or failed.
struct Peers {
    double PandocMs = -1.0;
    double SetHtmlMs = -1.0;
    // The bare text edit's repaint alone, once its text is laid out.
    double PaintMs = -1.0;
};
Peers peers_of(const QString& Path) {
    Peers Result;
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) {
        return Result;
    }
    QTemporaryDir Folder;
    const QString Html = Folder.filePath(QStringLiteral("pandoc.html"));
    QProcess Pandoc;
    QElapsedTimer Clock;
    Clock.start();
    Pandoc.start(QStringLiteral("pandoc"), {"-f", "docx", "-t", "html", "-o", Html, Path});
    if (!Pandoc.waitForFinished(ROAD_LIMIT_MS) || Pandoc.exitCode() != 0) {
        return Result;
    }
    Result.PandocMs = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    QFile File(Html);
    if (!File.open(QIODevice::ReadOnly)) {
        return Result;
    }
    const QString Text = QString::fromUtf8(File.readAll());
    QTextEdit Bare;
    Bare.resize(1280, 800);
    Bare.show();
    QApplication::processEvents();
    Clock.restart();
    Bare.setHtml(Text);
    Bare.viewport()->repaint();
    Result.SetHtmlMs = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    Clock.restart();
    Bare.viewport()->repaint();
    Result.PaintMs = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    return Result;
}

// How much Value grew per doubling of the paragraphs since the last size measured under
// Key in this process (0 for the first size).
double growth_per_doubling(const std::string& Key, int Paragraphs, double Value) {
    static std::map<std::string, std::pair<int, double>> Last;
    const auto [LastParagraphs, LastValue] = Last[Key];
    Last[Key] = {Paragraphs, Value};
    if (LastParagraphs <= 0 || LastParagraphs >= Paragraphs || LastValue <= 0 || Value <= 0) {
        return 0.0;
    }
    return std::pow(Value / LastValue, 1.0 / std::log2(double(Paragraphs) / double(LastParagraphs)));
}

// What held the GUI thread from FromNs to ToNs, summed by receiver and event over the turns
// recorded: "2100 ms ImportGenerationController in ImportRun MetaCall (12); ...", the six
// largest sums.
std::string busiest_text(const TimedApplication& App, qint64 FromNs, qint64 ToNs) {
    std::map<QString, std::pair<qint64, int>> Sums;
    for (const LongTurn& Turn : App.between(FromNs, ToNs)) {
        auto& [Ms, Count] = Sums[Turn.What];
        Ms += Turn.Ms;
        ++Count;
    }
    std::vector<std::pair<QString, std::pair<qint64, int>>> Sorted(Sums.begin(), Sums.end());
    std::sort(Sorted.begin(), Sorted.end(),
              [](const auto& Left, const auto& Right) { return Left.second.first > Right.second.first; });
    QStringList Parts;
    for (size_t Index = 0; Index < std::min<size_t>(6, Sorted.size()); ++Index) {
        Parts << QStringLiteral("%1 ms %2 (%3)")
                     .arg(Sorted[Index].second.first)
                     .arg(Sorted[Index].first)
                     .arg(Sorted[Index].second.second);
    }
    return Parts.join(QStringLiteral("; ")).toStdString();
}

// LAND_AI_OFF lands with the model switched off: the sections are marked waiting and the
// plan stored, no run starts, and the road ends once every write has landed.
enum class Road { LAND, LAND_AND_WRITE, REFUSE, LAND_OR_REFUSE, LAND_AI_OFF };

// The longest turn a landing's end may hold the window.
constexpr double LANDING_END_GOAL_MS = 50;

// The landing of the file at Path (Paragraphs long), then its writing, or its refusal.
void land_word_file(benchmark::State& State, const QString& Path, int Paragraphs, bool IsHeaded, Road Kind) {
    ReadyModel Model;
    if (!Model.is_ready()) {
        State.SkipWithError("the stand-in model is not ready");
        return;
    }
    if (Kind == Road::LAND_AI_OFF) {
        // In the model's home, whose settings the screen reads (the home goes with the model).
        switch_ai_drafting(false);
    }
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    // A warning box is the refusal of a file that may land or be refused.
    bool IsWarned = false;
    Handlers.Exec = [&IsWarned](QDialog& Dialog) {
        if (const auto* Box = qobject_cast<const QMessageBox*>(&Dialog); Box && Box->icon() == QMessageBox::Warning) {
            IsWarned = true;
        }
        return int(QMessageBox::Ok);
    };
    const ScopedDialogHandlers Answered(Handlers);
    TimedApplication& App = *TimedApplication::instance();

    double LandingStretchMs = 0;
    double LandingWholeMs = 0;
    double WritingStretchMs = 0;
    double WritingWholeMs = 0;
    int Sections = 0;
    std::string Turns;
    for (auto _ : State) {
        State.PauseTiming();
        auto Screen = shown_maker();
        ImportController& Import = ImportProbe::controller(*Screen);
        const ImportLanding& Landing = ImportProbe::landing(Import);
        ProposalEditor* Editor = maker_editor(Screen.get());
        OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
        // The landing's own save is the first to end after its last turn.
        int SavesAfterLanding = 0;
        const QMetaObject::Connection Counted = QObject::connect(&Open, &OpenProposal::Saved, [&] {
            if (!Landing.is_unfinished() && Open.import_plan()) {
                ++SavesAfterLanding;
            }
        });
        QElapsedTimer Clock;
        const auto IsOverdue = [&Clock] { return Clock.elapsed() > ROAD_LIMIT_MS; };
        // What the program and its screen hold before the import, and the peak from here.
        State.counters["rss_before_mb"] = process_mb("VmRSS");
        reset_peak_memory();
        State.ResumeTiming();

        double ReadMs = -1;
        qint64 ReadEndNs = 0;
        // Turns from 5 ms, so that the stretch's parts are named; from the milliseconds of
        // TALLOWMERE_BENCH_TURNS_FROM_MS when it is set (0.1 names every piece of a short stretch).
        const double NamedFromMs = qEnvironmentVariable("TALLOWMERE_BENCH_TURNS_FROM_MS").toDouble();
        App.start_recording(NamedFromMs > 0 ? NamedFromMs : 5);
        std::optional<StretchWindow> Window(App);
        Clock.start();
        const std::optional<qint64> Landed = run_measuring_gui_stretch_ns(
            [&] {
                // The click's own turn: the file is chosen and its reading started.
                QElapsedTimer Click;
                Click.start();
                const bool IsStarted = Import.import_existing_proposal();
                State.counters["click_ms"] = static_cast<double>(Click.nsecsElapsed()) / 1e6;
                return IsStarted;
            },
            [&] {
                if (IsOverdue()) {
                    return true;
                }
                if (Kind == Road::REFUSE) {
                    return !ImportProbe::is_reading(Import) && !Open.record();
                }
                // A refusal ends every road: one that was to land reports it.
                if (IsWarned && !ImportProbe::is_reading(Import) && !Open.record()) {
                    return true;
                }
                // When the reading thread's result was taken: the rest is the landing's turns.
                if (ReadMs < 0 && !ImportProbe::reader(Import).has_read()) {
                    ReadMs = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
                    ReadEndNs = App.now_ns();
                    // The reading thread's peak, and what its result holds as the landing starts.
                    State.counters["read_peak_rss_mb"] = process_mb("VmHWM");
                    State.counters["read_rss_mb"] = process_mb("VmRSS");
                }
                // A donor's form is landed for the writer to answer: no writing run follows it.
                const ImportGenerationController* Run = ImportProbe::import_generation(Import);
                if (Kind == Road::LAND_AI_OFF) {
                    return !ImportProbe::is_reading(Import) && !Landing.is_unfinished() && SavesAfterLanding > 0 &&
                           !ProposalMakerProbe::saving(Screen.get()).has_pending_write();
                }
                const bool IsRunStarted =
                    Kind == Road::LAND_OR_REFUSE || (Run && (!Run->active_ids().isEmpty() || !Run->is_running()));
                return IsRunStarted && !ImportProbe::is_reading(Import) && !Landing.is_unfinished() &&
                       SavesAfterLanding > 0;
            });
        LandingWholeMs = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        // The landing's peak, and what the landed import holds once it is saved.
        State.counters["landed_peak_rss_mb"] = process_mb("VmHWM");
        State.counters["landed_rss_mb"] = process_mb("VmRSS");
        QObject::disconnect(Counted);
        if (!Landed || IsOverdue()) {
            State.SkipWithError(!Landed ? "Import did not start" : "the landing did not end");
            break;
        }
        LandingStretchMs = static_cast<double>(*Landed) / 1e6;
        State.counters["read_ms"] = ReadMs;
        Turns = "landing: " + App.longest_text(TURNS_SHOWN) + " | landing's longest stretch " + Window->text() +
                " | busiest after the read: " + busiest_text(App, ReadEndNs, App.now_ns());
        Window.reset();

        if (Kind == Road::LAND_AND_WRITE) {
            App.start_recording(30);
            Clock.start();
            const std::optional<qint64> Written = run_measuring_gui_stretch(
                [] { return true; },
                [&] {
                    const QPointer<ImportProgressOverlay>& Overlay = ImportProbe::progress(Import);
                    return IsOverdue() ||
                           (!ImportProbe::is_import_writing(Import) && !ImportProbe::is_import_checking(Import) &&
                            (!Overlay || !Overlay->isVisible()));
                });
            WritingWholeMs = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
            if (IsOverdue()) {
                State.SkipWithError("the writing did not end");
                break;
            }
            WritingStretchMs = static_cast<double>(Written.value_or(0));
            Turns += " | writing: " + App.longest_text(TURNS_SHOWN);
        }
        App.stop_recording();

        State.PauseTiming();
        State.counters["refused"] = Open.import_plan() ? 0 : 1;
        if (Kind != Road::LAND_OR_REFUSE && static_cast<bool>(Open.import_plan()) == (Kind == Road::REFUSE)) {
            State.SkipWithError(Kind == Road::REFUSE ? "the file was not refused" : "the file did not land");
            break;
        }
        State.counters["blocks"] = Editor->document()->blockCount();
        // One recomputation of the review markers over the landed document, and one paint of
        // their chips, as after every written section and every scroll.
        if (ReviewMarkerPainter* Markers = ImportProbe::review_markers(Import)) {
            QElapsedTimer Turn;
            Turn.start();
            Markers->repaint_now();
            State.counters["markers_repaint_ms"] = static_cast<double>(Turn.nsecsElapsed()) / 1e6;
            Turn.restart();
            Markers->overlay()->repaint();
            State.counters["chips_paint_ms"] = static_cast<double>(Turn.nsecsElapsed()) / 1e6;
            State.counters["marked"] = static_cast<double>(Markers->chips().size());
        }
        Sections = Open.import_plan() ? static_cast<int>(Open.import_plan()->Items.size()) : 0;
        // The run let go of, timed on the GUI thread (its unwritten sections marked waiting and
        // the plan's store left to the save's worker: the proposal stays open); the peak is read
        // once every store has ended.
        QElapsedTimer Retiring;
        Retiring.start();
        ImportProbe::retire_import_generation(Import);
        State.counters["run_retired_ms"] = static_cast<double>(Retiring.nsecsElapsed()) / 1e6;
        if (!wait_until([&] { return ImportProbe::retired_import_generations(Import).isEmpty(); }, WAIT_MS)) {
            State.SkipWithError("the run's threads did not end");
            break;
        }
        // The window's longest event while the plan's store ends on the worker (the record
        // takes its text back on the GUI thread at its end), named with the longest beside it.
        Autosave& Saving = ProposalMakerProbe::saving(Screen.get());
        App.start_recording(1);
        while (Saving.has_pending_write()) {
            QCoreApplication::processEvents();
        }
        App.stop_recording();
        const std::vector<LongTurn> WhileStored = App.longest(1);
        State.counters["plan_store_longest_event_ms"] =
            WhileStored.empty() ? 0.0 : static_cast<double>(WhileStored.front().Ms);
        Turns += " | while the plan is stored: " + App.longest_text(3);
        Saving.wait_for_pending_writes();
        // The second after it, when the pauses after the run's last edits have run out (the
        // cover's settling, the Contents' numbers, the section list).
        App.start_recording(1);
        run_event_loop_until(nullptr, AFTER_STORE_MS);
        App.stop_recording();
        const std::vector<LongTurn> AfterStore = App.longest(1);
        State.counters["after_store_longest_event_ms"] =
            AfterStore.empty() ? 0.0 : static_cast<double>(AfterStore.front().Ms);
        Turns += " | the second after: " + App.longest_text(3);
        State.counters["peak_rss_mb"] = process_mb("VmHWM");
        close_maker_screen(Screen);
        State.ResumeTiming();
    }
    const std::string Key = (IsHeaded ? "headed_" : "plain_");
    State.counters["landing_stretch_ms"] = LandingStretchMs;
    State.counters["landing_whole_ms"] = LandingWholeMs;
    State.counters["load_avg"] = load_average();
    if (Kind == Road::LAND_AI_OFF) {
        // From the click to the stored plan, the end's turns among them.
        State.counters["goal_ms"] = LANDING_END_GOAL_MS;
        if (LandingStretchMs > LANDING_END_GOAL_MS) {
            State.SkipWithError(("a turn of the landing held the window past its goal: " + Turns).c_str());
            return;
        }
    }
    if (Kind == Road::LAND || Kind == Road::LAND_AND_WRITE) {
        State.counters["landing_stretch_growth"] =
            growth_per_doubling(Key + "landing_stretch", Paragraphs, LandingStretchMs);
        State.counters["landing_whole_growth"] = growth_per_doubling(Key + "landing_whole", Paragraphs, LandingWholeMs);
        State.counters["sections"] = Sections;
        const Peers Peer = peers_of(Path);
        State.counters["peer_pandoc_ms"] = Peer.PandocMs;
        State.counters["peer_sethtml_ms"] = Peer.SetHtmlMs;
        State.counters["peer_paint_ms"] = Peer.PaintMs;
        State.counters["peer_load_avg"] = load_average();
    }
    if (Kind == Road::LAND_AND_WRITE) {
        State.counters["writing_stretch_ms"] = WritingStretchMs;
        State.counters["writing_whole_ms"] = WritingWholeMs;
        State.counters["writing_stretch_growth"] =
            growth_per_doubling(Key + "writing_stretch", Paragraphs, WritingStretchMs);
        State.counters["writing_whole_growth"] = growth_per_doubling(Key + "writing_whole", Paragraphs, WritingWholeMs);
        State.counters["writing_ms_per_section"] = Sections > 0 ? WritingWholeMs / Sections : 0.0;
    }
    State.SetLabel(Turns);
}

void land_long_word_file(benchmark::State& State, int Paragraphs, bool IsHeaded, Road Kind) {
    land_word_file(State, long_word_file(Paragraphs, IsHeaded), Paragraphs, IsHeaded, Kind);
}

// One-sentence paragraphs without headings, up to the most an import takes.
void BM_LandLongWordFile(benchmark::State& State) {
    land_long_word_file(State, static_cast<int>(State.range(0)), false, Road::LAND);
}
// The sizes of TALLOWMERE_BENCH_LANDING_SIZES too ("22500,30000"), besides the fixed ones, for a
// memory figure between them.
void with_chosen_sizes(benchmark::internal::Benchmark* Bench) {
    const char* Sizes = std::getenv("TALLOWMERE_BENCH_LANDING_SIZES");
    for (const QByteArray& Size : QByteArray(Sizes != nullptr ? Sizes : "").split(',')) {
        bool IsNumber = false;
        const int Paragraphs = Size.trimmed().toInt(&IsNumber);
        if (IsNumber && Paragraphs > 0 && Paragraphs != 5000 && Paragraphs != 20000 &&
            Paragraphs != static_cast<int>(MAX_IMPORT_BLOCKS)) {
            Bench->Arg(Paragraphs);
        }
    }
}
BENCHMARK(BM_LandLongWordFile)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(static_cast<int>(MAX_IMPORT_BLOCKS))
    ->Apply(with_chosen_sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A heading every twelve paragraphs: landed and written up to 5,000 paragraphs, landed
// beyond; only landed at every size when TALLOWMERE_BENCH_LANDING_ONLY is set (the landing's
// figures again, without the minutes of writing).
void BM_LandHeadedWordFile(benchmark::State& State) {
    const int Paragraphs = static_cast<int>(State.range(0));
    const bool IsWritten = Paragraphs <= 5000 && !qEnvironmentVariableIsSet("TALLOWMERE_BENCH_LANDING_ONLY");
    land_long_word_file(State, Paragraphs, true, IsWritten ? Road::LAND_AND_WRITE : Road::LAND);
}
BENCHMARK(BM_LandHeadedWordFile)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Apply(with_chosen_sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The headed file landed with the model switched off, as a writer without AI lands it: the
// landing's longest turn, its end and the plan's store among them, against a goal of 50 ms.
void BM_LandHeadedWordFileWithAiOff(benchmark::State& State) {
    land_long_word_file(State, static_cast<int>(State.range(0)), true, Road::LAND_AI_OFF);
}
BENCHMARK(BM_LandHeadedWordFileWithAiOff)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The landing of Word files as pandoc makes them from Markdown (paragraphs of ordinary
// sentences, a heading every twelve or none), from the click to the landed document saved.
void BM_LandPandocWordFile(benchmark::State& State) {
    const int Paragraphs = static_cast<int>(State.range(0));
    const bool IsHeaded = State.range(1) != 0;
    const QString Path = pandoc_word_file(Paragraphs, IsHeaded);
    if (Path.isEmpty()) {
        State.SkipWithError("pandoc could not make the Word file");
        return;
    }
    land_word_file(State, Path, Paragraphs, IsHeaded, Road::LAND);
}
BENCHMARK(BM_LandPandocWordFile)
    ->ArgNames({"paragraphs", "headed"})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same Word files saved again by LibreOffice, from the click to the landed document saved.
void BM_LandLibreOfficeWordFile(benchmark::State& State) {
    const int Paragraphs = static_cast<int>(State.range(0));
    const bool IsHeaded = State.range(1) != 0;
    const QString Path = libreoffice_word_file(Paragraphs, IsHeaded);
    if (Path.isEmpty()) {
        State.SkipWithError("LibreOffice could not save the Word file");
        return;
    }
    land_word_file(State, Path, Paragraphs, IsHeaded, Road::LAND);
}
BENCHMARK(BM_LandLibreOfficeWordFile)
    ->ArgNames({"paragraphs", "headed"})
    ->Args({20000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The reading thread's work alone for the headed file, on this thread: the file read,
// analysed, prepared and built into the editor's document, as the Import command's thread
// does it. For a profile of the reading without the screen's turns around it.
void BM_ReadHeadedWordFile(benchmark::State& State) {
    const QString Path = long_word_file(static_cast<int>(State.range(0)), true);
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    ImportReadRequest Request;
    Request.FilePath = Path;
    Request.Context = make_import_context(Profile, std::nullopt, std::nullopt);
    Request.Today = QDate(2026, 3, 4);
    Request.DocumentFont = page_view_font(Proposal());
    qsizetype Blocks = 0;
    for (auto _ : State) {
        const std::shared_ptr<ImportReadResult> Result = read_and_prepare_import(Request);
        Blocks = Result->Document ? Result->Document->blockCount() : 0;
        benchmark::DoNotOptimize(Result);
    }
    State.counters["blocks"] = static_cast<double>(Blocks);
    State.counters["load_avg"] = load_average();
}
BENCHMARK(BM_ReadHeadedWordFile)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A donor's form of one table of Rows questions: landed while its cells are within the
// block limit, refused past it ("refused" 1), from the click to the landing or the refusal.
void BM_LandQuestionTable(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    land_word_file(State, question_table_file(Rows), Rows, false, Road::LAND_OR_REFUSE);
}
BENCHMARK(BM_LandQuestionTable)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefuseWordFilePastTheBlockLimit(benchmark::State& State) {
    land_long_word_file(State, static_cast<int>(MAX_IMPORT_BLOCKS) + 1, false, Road::REFUSE);
}
BENCHMARK(BM_RefuseWordFilePastTheBlockLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<TimedApplication>(Argc, Argv, BenchHome::Private);
}
