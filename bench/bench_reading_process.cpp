// The reading of an outside file in a process of its own, beside the reading in the program.
//
// BM_ReadFiftyPages: the fifty-page Word file read and prepared in the program (0, one read
// straight after another), in a reading process started for it (1), in one started ahead, as
// the Import's file chooser starts it (2; the writer's choice, 300 ms here, is not timed), and
// in the program after the same choice (3): a read that follows a pause finds the caches and
// the heap colder than one straight after the last, so 2 is set against 3. start_ahead_ms is
// what starting that process costs the GUI thread.
//
// BM_ReadLongFile/<file>/<road>: the same roads 3 and 2 on the long files (reading_file: about
// 300 pages; about 500 pages with photographs, as many as the reading keeps; the 20,000-paragraph
// file). Measured in three runs (ms, in the program / in a process started ahead, the load
// average beside): 300 pages 694 / 706 (load 20), 554 / 590 (5), 503 / 584 (3); 500 pages with
// photographs 2263 / 2429, 2201 / 2359, 2215 / 2280; 20,000 paragraphs 2518 / 2553, 2355 / 2197,
// 2286 / 2226; fifty pages (BM_ReadFiftyPages 3 / 2) 58.0 / 63.1 and 56.9 / 64.1 (load 3-7). The
// process costs 12-166 ms (+2 to +16 %), not a share that grows with the file: about half of
// it is the crossing (BM_TransferReading), the rest the reader's own read (BM_ReadingHalves: at
// 300 pages its read_ms is 94 ms over the program's, 42 ms of it the crossing); at 20,000
// paragraphs the reader's fresh heap makes up for it.
//
// BM_ReadingHalves/<road>/<file>: where the time of road 0 and road 2 goes, half by half.
//
// BM_TransferReading/<file>: the crossing alone. The answer is 0.4 MB at fifty pages, 8.4 MB at
// 300 pages, 15.8 MB at 500 pages with photographs (12 MB of it the pictures, which cross once:
// the built HTML names them, and the reading keeps at most 12 MB of them) and 11.8 MB at 20,000
// paragraphs, far under the answer's 64 MB bound; writing and reading it back take 2.3 to 5.3 ms
// per MB each (the short texts of many paragraphs cost the most).
//
// BM_HostileFile/<shape>/<road>: every hostile shape (tests/support/hostile_files.h) through
// the maker's Import (road 0: the shown maker, its file chosen, until it landed or was
// refused) and through Call Intake (road 1: the form's Import, until its status says how the
// reading ended), on a private home with the program's own bounds: told_ms, until the
// program said how it ended (the watchdog is 20 s + 6 s per MB, more for RTF and old Word);
// child_peak_mb, the reading process's largest resident memory (its address space is bound
// to 1.5 GB); program_peak_mb; and gui_stretch_ms, the longest the GUI thread went without
// turning its event loop meanwhile (goal: 100 ms). A figure, never a test's assertion: a
// loaded machine stretches it.
//
// BM_CancelHostileFile/<shape>/<after>: the attribute, shape-group and Type3 files through the
// maker's Import, Cancel pressed on the reading overlay <after> ms once the read has taken the
// reader: overlay_closed_ms, what the click took on the GUI thread (the overlay closes in
// it); reader_gone_ms, from the click until the reader and whatever it started are gone (goal:
// a second); read_ended_ms, until the read's thread has ended too; readers, the processes
// running at the click (0 when the reading ended first). BM_CancelLongReading/<file>/<after>:
// the same on the long files, at the start of their reading and half a second into it.
// BM_CancelCallReading/<shape>/<after> and BM_CancelLongCallReading/<file>/<after>: the same
// through Call Intake's "Cancel reading" (overlay_closed_ms is then what its click took).
// Measured (load 14-16): the reader gone 40-61 ms after the click, the read's thread ended
// within 64 ms, the overlay closed in under a millisecond.
// Through Call Intake (load 5.5-7.7): the reader gone 32-52 ms after the click, the read's
// thread ended within 63 ms, the click taking under a millisecond.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>

#include <sys/resource.h>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/machine_load.h"
#include "bench/shown_maker.h"
#include "platform/thread_keeper.h"
#include "screens/grant_call_intake/form.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/import_read_transfer.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/reading_process.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/child_processes.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/hostile_files.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/import_probe.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_screen.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/proposal_text.h"
#include "tests/support/word_fixture.h"
#include "widgets/dialogs.h"

namespace {

constexpr int CHOICE_MS = 300;
// Past the longest watchdog of these files, with room.
constexpr int ROAD_LIMIT_MS = 200000;

QTemporaryDir& files() {
    static QTemporaryDir Folder;
    return Folder;
}

const QString& fifty_page_docx() {
    static const QString Path = import_fixtures::write_docx(import_fixtures::fifty_page_proposal(),
                                                            files().filePath(QStringLiteral("fifty.docx")));
    return Path;
}

// A photograph as a phone's, made smaller as a writer's pictures are before they go into a
// proposal: a gradient under a grain of its own for each Seed, so that no two are alike.
QString photo_uri(int Seed) {
    QImage Image(1280, 853, QImage::Format_RGB32);
    QPainter Painter(&Image);
    QLinearGradient Gradient(0, 0, 1280, 853);
    Gradient.setColorAt(0, QColor::fromHsv((Seed * 37) % 360, 160, 200));
    Gradient.setColorAt(1, QColor::fromHsv((Seed * 37 + 120) % 360, 120, 90));
    Painter.fillRect(Image.rect(), Gradient);
    Painter.end();
    QRandomGenerator Grain(static_cast<quint32>(Seed) + 1);
    for (int Y = 0; Y < Image.height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < Image.width(); ++X) {
            const int Shift = Grain.bounded(-24, 25);
            Line[X] = qRgb(std::clamp(qRed(Line[X]) + Shift, 0, 255), std::clamp(qGreen(Line[X]) + Shift, 0, 255),
                           std::clamp(qBlue(Line[X]) + Shift, 0, 255));
        }
    }
    QBuffer Bytes;
    Bytes.open(QIODevice::WriteOnly);
    Image.save(&Bytes, "JPEG", 85);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(Bytes.data().toBase64());
}

// The five-page proposal grown by Repeats copies of its sections, with a photograph of its own
// before every PhotoEvery-th section heading.
QString photographed_long_html(int Repeats, int PhotoEvery) {
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    QString Html =
        proposal_fixture::long_proposal_html(proposal_fixture::five_page_proposal(DataDir).ContentHtml, Repeats);
    qsizetype At = Html.indexOf(QStringLiteral("<h1"), Html.indexOf(QStringLiteral("<h1")) + 1);
    for (int Count = 0; At >= 0; ++Count) {
        if (Count % PhotoEvery == PhotoEvery - 1) {
            const QString Picture = QStringLiteral("<p align=\"center\"><img src=\"") + photo_uri(Count) +
                                    QStringLiteral("\" width=\"480\" height=\"320\"></p>");
            Html.insert(At, Picture);
            At += Picture.size();
        }
        At = Html.indexOf(QStringLiteral("<h1"), At + 3);
    }
    return Html;
}

// The files read, written once per process: 0 the fifty-page proposal; 1 the five-page one grown
// to about 300 pages (72 copies of its sections, a small picture before every second heading);
// 2 about 500 pages (120 copies) with a photograph of its own before every eighth heading; 3
// the 20,000-paragraph Word file of the landing benchmarks (a heading before every twelfth).
const QString& reading_file(int Which) {
    static QMap<int, QString> Written;
    if (!Written.contains(Which)) {
        const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
        Proposal Record = proposal_fixture::five_page_proposal(DataDir);
        QString Path;
        if (Which == 0) {
            Path = fifty_page_docx();
        } else if (Which == 1) {
            Record.ContentHtml = proposal_fixture::numbered_long_html(DataDir, 72);
            Path = import_fixtures::write_docx(Record, files().filePath(QStringLiteral("three-hundred.docx")));
        } else if (Which == 2) {
            Record.ContentHtml = photographed_long_html(120, 8);
            Path = import_fixtures::write_docx(Record, files().filePath(QStringLiteral("five-hundred.docx")));
        } else {
            WordFixture Fixture = long_word_fixture(19999, true);
            Fixture.Body.prepend(word_paragraph("Written by the Kestrel Valley Water Trust."));
            Path = write_word_fixture(Fixture, files().filePath(QStringLiteral("headed20000.docx")));
        }
        Written.insert(Which, Path);
    }
    return Written[Which];
}

const char* const READING_FILE_NAMES[] = {"50 pages", "300 pages", "500 pages with photos", "20,000 paragraphs"};

ImportReadRequest request_for(const QString& Path) {
    ImportReadRequest Request;
    Request.FilePath = Path;
    Request.Today = QDate(2026, 5, 4);
    Request.Context = make_import_context(complete_ngo_profile(), std::nullopt, std::nullopt);
    return Request;
}

void BM_ReadFiftyPages(benchmark::State& State) {
    const int Road = static_cast<int>(State.range(0));
    const ImportReadRequest Request = request_for(fifty_page_docx());
    set_reading_program(Road == 0 || Road == 3 ? QString() : QStringLiteral(TALLOWMERE_EXECUTABLE));
    double StartAheadMs = 0;
    for (auto _ : State) {
        if (Road == 2) {
            State.PauseTiming();
            QElapsedTimer Start;
            Start.start();
            start_reader_ahead();
            StartAheadMs += static_cast<double>(Start.nsecsElapsed()) / 1e6;
            QThread::msleep(CHOICE_MS);
            State.ResumeTiming();
        } else if (Road == 3) {
            State.PauseTiming();
            QThread::msleep(CHOICE_MS);
            State.ResumeTiming();
        }
        const std::shared_ptr<ImportReadResult> Result =
            Road == 0 || Road == 3 ? read_and_prepare_import(Request) : read_and_prepare_import_apart(Request);
        benchmark::DoNotOptimize(Result.get());
    }
    drop_reader_ahead();
    set_reading_program(QString());
    if (Road == 2) {
        State.counters["start_ahead_ms"] = StartAheadMs / static_cast<double>(State.iterations());
    }
    State.counters["load_avg"] = load_average();
}
BENCHMARK(BM_ReadFiftyPages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// BM_ReadLongFile/<file>/<road>: the long files of reading_file (1-3) read and prepared as
// BM_ReadFiftyPages's roads 2 (a reading process started ahead) and 3 (in the program), each
// after the writer's choice; refused when the reading is refused, with its sentence.
void BM_ReadLongFile(benchmark::State& State) {
    const int Road = static_cast<int>(State.range(1));
    const ImportReadRequest Request = request_for(reading_file(static_cast<int>(State.range(0))));
    State.SetLabel(READING_FILE_NAMES[State.range(0)]);
    set_reading_program(Road == 3 ? QString() : QStringLiteral(TALLOWMERE_EXECUTABLE));
    qsizetype Blocks = 0;
    for (auto _ : State) {
        State.PauseTiming();
        if (Road == 2) {
            start_reader_ahead();
        }
        QThread::msleep(CHOICE_MS);
        State.ResumeTiming();
        try {
            const std::shared_ptr<ImportReadResult> Result =
                Road == 3 ? read_and_prepare_import(Request) : read_and_prepare_import_apart(Request);
            Blocks = Result->Document ? Result->Document->blockCount() : 0;
        } catch (const std::exception& Error) {
            State.SkipWithError(("refused: " + QString::fromUtf8(Error.what()).left(200).toStdString()).c_str());
            break;
        }
    }
    drop_reader_ahead();
    set_reading_program(QString());
    State.counters["blocks"] = static_cast<double>(Blocks);
    State.counters["child_peak_mb"] =
        Road == 2 ? static_cast<double>(latest_reading_peak_bytes()) / (1024.0 * 1024.0) : 0.0;
    State.counters["load_avg"] = load_average();
}
BENCHMARK(BM_ReadLongFile)
    ->ArgsProduct({{1, 2, 3}, {3, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Each half of BM_ReadFiftyPages's read on its own, after the writer's choice: in the program
// (0), and in a reading process started ahead (2). read_ms is the reading half (with the crossing
// and the records made again from it, road 2); finish_ms the program's half
// (finish_import_read), finish_cpu_ms the processor time of its thread, and finish_switched
// how often that thread was made to give way meanwhile: a thread that shares its processor
// shows a finish_ms well past its processor time.
void BM_ReadingHalves(benchmark::State& State) {
    const int Road = static_cast<int>(State.range(0));
    const ImportReadRequest Request = request_for(reading_file(static_cast<int>(State.range(1))));
    State.SetLabel(READING_FILE_NAMES[State.range(1)]);
    set_reading_program(Road == 0 ? QString() : QStringLiteral(TALLOWMERE_EXECUTABLE));
    const auto thread_ms = [](const rusage& Usage) {
        return static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) * 1e3 +
               static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e3;
    };
    double ReadMs = 0;
    double FinishMs = 0;
    double FinishCpuMs = 0;
    double Switched = 0;
    for (auto _ : State) {
        if (Road == 2) {
            start_reader_ahead();
        }
        QThread::msleep(CHOICE_MS);
        auto Result = std::make_shared<ImportReadResult>();
        Result->Request = Request;
        std::optional<QStringList> Paragraphs;
        QElapsedTimer Clock;
        Clock.start();
        if (Road == 0) {
            read_import_text(*Result, Paragraphs);
        } else {
            const OutsideReadingResult Read =
                read_outside_file(IMPORT_READING, Request.FilePath, import_request_to_json(Request));
            import_text_from_json(Read.Reading, *Result, Paragraphs);
        }
        ReadMs += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        rusage Before{};
        ::getrusage(RUSAGE_THREAD, &Before);
        Clock.restart();
        finish_import_read(*Result, Paragraphs);
        FinishMs += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        rusage After{};
        ::getrusage(RUSAGE_THREAD, &After);
        FinishCpuMs += thread_ms(After) - thread_ms(Before);
        Switched += static_cast<double>(After.ru_nivcsw - Before.ru_nivcsw);
    }
    drop_reader_ahead();
    set_reading_program(QString());
    const double Iterations = static_cast<double>(State.iterations());
    State.counters["read_ms"] = ReadMs / Iterations;
    State.counters["finish_ms"] = FinishMs / Iterations;
    State.counters["finish_cpu_ms"] = FinishCpuMs / Iterations;
    State.counters["finish_switched"] = Switched / Iterations;
    State.counters["load_avg"] = load_average();
}
BENCHMARK(BM_ReadingHalves)->ArgsProduct({{0, 2}, {0}})->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();
BENCHMARK(BM_ReadingHalves)
    ->ArgsProduct({{0, 2}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The reading's crossing alone, in this process: the file's reading (see reading_file) written
// as the reading process answers (write_ms) and read back as the program takes it (parse_ms,
// the records made again from it included); answer_kb its size, html_kb what the document's
// HTML (the read one and the built one) takes of it.
void BM_TransferReading(benchmark::State& State) {
    ImportReadResult Read;
    Read.Request = request_for(reading_file(static_cast<int>(State.range(0))));
    State.SetLabel(READING_FILE_NAMES[State.range(0)]);
    std::optional<QStringList> Paragraphs;
    read_import_text(Read, Paragraphs);
    qsizetype Size = 0;
    double WriteMs = 0;
    double ParseMs = 0;
    for (auto _ : State) {
        QElapsedTimer Clock;
        Clock.start();
        const QByteArray Answer = write_json(import_text_to_json(Read, Paragraphs), JsonStyle::Plan).toUtf8();
        WriteMs += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        Size = Answer.size();
        Clock.restart();
        ImportReadResult Back;
        std::optional<QStringList> BackParagraphs;
        import_text_from_json(parse_json_utf8(Answer), Back, BackParagraphs);
        ParseMs += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(Back.Prepared.get());
    }
    const double Iterations = static_cast<double>(State.iterations());
    State.counters["write_ms"] = WriteMs / Iterations;
    State.counters["parse_ms"] = ParseMs / Iterations;
    State.counters["answer_kb"] = static_cast<double>(Size) / 1024.0;
    State.counters["html_kb"] = static_cast<double>(Read.Analysis->Imported.ContentHtml.toUtf8().size() +
                                                    Read.Prepared->Build.Html.toUtf8().size()) /
                                1024.0;
    // What the pictures' data take of each HTML, and how many the reading kept.
    const auto picture_bytes = [](const QString& Html) {
        qsizetype Bytes = 0;
        for (qsizetype At = Html.indexOf(QStringLiteral("\"data:")); At >= 0;
             At = Html.indexOf(QStringLiteral("\"data:"), At + 1)) {
            const qsizetype End = Html.indexOf(u'"', At + 1);
            Bytes += (End < 0 ? Html.size() : End) - At;
        }
        return Bytes;
    };
    State.counters["read_picture_kb"] =
        static_cast<double>(picture_bytes(Read.Analysis->Imported.ContentHtml)) / 1024.0;
    State.counters["built_picture_kb"] = static_cast<double>(picture_bytes(Read.Prepared->Build.Html)) / 1024.0;
    State.counters["pictures"] = static_cast<double>(Read.Analysis->Imported.ImageCount);
    State.counters["load_avg"] = load_average();
}
BENCHMARK(BM_TransferReading)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The hostile file of that index, written once per process.
QString hostile_file(int Index) {
    static QMap<int, QString> Written;
    if (!Written.contains(Index)) {
        const HostileFile Shape = hostile_files().at(Index);
        const QString Path = files().filePath(Shape.Name);
        QFile File(Path);
        const QByteArray Bytes = Shape.Make(Path);
        if (File.open(QIODevice::WriteOnly)) {
            File.write(Bytes);
        }
        Written.insert(Index, Path);
    }
    return Written.value(Index);
}

// Answers every box (noting the warnings' and informations' texts) and chooses Path.
DialogHandlers answering(const QString& Path, QStringList& Told) {
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Exec = [&Told](QDialog& Dialog) {
        if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            Told.append(Box->text());
            return accept_message_box(*Box);
        }
        return int(QDialog::Rejected);
    };
    return Handlers;
}

// The maker's Import of Path: how long until it landed or was refused, and the GUI thread's
// longest stretch meanwhile; none when it did not end in time.
std::optional<std::pair<qint64, qint64>> import_in_maker(const QString& Path, QStringList& Told) {
    const ScopedDialogHandlers Answered(answering(Path, Told));
    auto Screen = shown_maker();
    ImportController& Import = ImportProbe::controller(*Screen);
    OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
    QElapsedTimer Clock;
    Clock.start();
    qint64 ToldMs = -1;
    const std::optional<qint64> Stretch =
        run_measuring_gui_stretch([&] { return Import.import_existing_proposal(); },
                                  [&] {
                                      if (Clock.elapsed() > ROAD_LIMIT_MS) {
                                          return true;
                                      }
                                      if (ImportProbe::is_reading(Import) || ImportProbe::reader(Import).has_read()) {
                                          return false;
                                      }
                                      if (ToldMs < 0 && (!Told.isEmpty() || Open.record())) {
                                          ToldMs = Clock.elapsed();
                                      }
                                      // A landing's own turns count: a little after it, the stretch is whole.
                                      return ToldMs >= 0 && Clock.elapsed() > ToldMs + 500;
                                  });
    close_maker_screen(Screen);
    if (!Stretch || ToldMs < 0) {
        return std::nullopt;
    }
    return std::pair{ToldMs, *Stretch};
}

// The calls' store of the bench's home, made at its first use.
GrantCallRepository& call_repository() {
    static std::optional<GrantCallRepository> Repository;
    if (!Repository) {
        Repository.emplace();
    }
    return *Repository;
}

// Call Intake's Import of Path into a fresh form: how long until its reading ended, and the
// GUI thread's longest stretch meanwhile.
std::optional<std::pair<qint64, qint64>> import_in_call_intake(const QString& Path, QStringList& Told) {
    const ScopedDialogHandlers Answered(answering(Path, Told));
    GrantCallForm Form(call_repository());
    Form.resize(1280, 800);
    Form.show();
    QApplication::processEvents();
    QElapsedTimer Clock;
    Clock.start();
    qint64 ToldMs = -1;
    const std::optional<qint64> Stretch = run_measuring_gui_stretch(
        [&] {
            GrantCallFormProbe::on_import_clicked(Form);
            return GrantCallFormProbe::is_reading_file(Form);
        },
        [&] {
            if (Clock.elapsed() > ROAD_LIMIT_MS) {
                return true;
            }
            if (GrantCallFormProbe::is_reading_file(Form)) {
                return false;
            }
            if (ToldMs < 0) {
                ToldMs = Clock.elapsed();
                Told.append(import_status_label(Form)->text());
            }
            return Clock.elapsed() > ToldMs + 500;
        });
    if (!Stretch || ToldMs < 0) {
        return std::nullopt;
    }
    return std::pair{ToldMs, *Stretch};
}

void BM_HostileFile(benchmark::State& State) {
    const int Index = static_cast<int>(State.range(0));
    const bool IsCallIntake = State.range(1) == 1;
    const QString Path = hostile_file(Index);
    set_reading_program(QStringLiteral(TALLOWMERE_EXECUTABLE));
    static bool IsProfileStored = false;
    if (!IsProfileStored) {
        NGOProfileRepository().save(complete_ngo_profile());
        IsProfileStored = true;
    }
    const std::string Shown =
        hostile_files().at(Index).Name.toStdString() + (IsCallIntake ? " / Call Intake" : " / Import");
    for (auto _ : State) {
        QStringList Told;
        reset_peak_memory();
        const std::optional<std::pair<qint64, qint64>> Figures =
            IsCallIntake ? import_in_call_intake(Path, Told) : import_in_maker(Path, Told);
        if (!Figures) {
            State.SkipWithError("the reading did not end in time");
            break;
        }
        State.counters["told_ms"] = static_cast<double>(Figures->first);
        State.counters["gui_stretch_ms"] = static_cast<double>(Figures->second);
        State.counters["child_peak_mb"] = static_cast<double>(latest_reading_peak_bytes()) / (1024.0 * 1024.0);
        State.counters["program_peak_mb"] = process_mb("VmHWM");
        State.SetLabel(Shown + ": " + Told.join(QStringLiteral(" | ")).left(160).toStdString());
    }
    set_reading_program(QString());
    State.counters["load_avg"] = load_average();
}
BENCHMARK(BM_HostileFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Cancel pressed AfterMs once the read of Path has taken the reader: on the maker's reading
// overlay, or on Call Intake's "Cancel reading"; the figures of BM_CancelHostileFile.
void cancel_reading(benchmark::State& State, const QString& Path, int AfterMs, bool IsCallIntake = false) {
    set_reading_program(QStringLiteral(TALLOWMERE_EXECUTABLE));
    NGOProfileRepository().save(complete_ngo_profile());
    // The sums of each figure over the iterations, and the most readers seen at a click.
    double ClosedMs = 0;
    double GoneMs = 0;
    double EndedMs = 0;
    qsizetype MostReaders = 0;
    for (auto _ : State) {
        QStringList Told;
        const ScopedDialogHandlers Answered(answering(Path, Told));
        std::unique_ptr<ProposalMakerScreen> Screen;
        std::unique_ptr<GrantCallForm> Form;
        QPushButton* Cancel = nullptr;
        if (IsCallIntake) {
            Form = std::make_unique<GrantCallForm>(call_repository());
            Form->resize(1280, 800);
            Form->show();
            QApplication::processEvents();
            GrantCallFormProbe::on_import_clicked(*Form);
            Cancel = call_form_control<QPushButton>(*Form, "cancelReadingButton");
            if (!GrantCallFormProbe::is_reading_file(*Form)) {
                State.SkipWithError("the reading did not start");
                break;
            }
        } else {
            Screen = shown_maker();
            ImportController& Import = ImportProbe::controller(*Screen);
            if (!Import.import_existing_proposal()) {
                State.SkipWithError("the import did not start");
                break;
            }
            Cancel = ImportProbe::progress(Import)->cancel_button();
        }
        // The event loop stands still meanwhile: the read cannot land before the click.
        QElapsedTimer Taken;
        Taken.start();
        while (is_reader_waiting_ahead() && Taken.elapsed() < ROAD_LIMIT_MS) {
            QThread::msleep(1);
        }
        QThread::msleep(static_cast<unsigned long>(AfterMs));
        const QList<qint64> Readers = running_descendants();
        QElapsedTimer Clock;
        Clock.start();
        Cancel->click();
        ClosedMs += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        const bool IsGone = wait_until(
            [&Readers] {
                return std::all_of(Readers.cbegin(), Readers.cend(), [](qint64 Pid) { return is_process_gone(Pid); });
            },
            ROAD_LIMIT_MS);
        GoneMs += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        const bool IsEnded = wait_until([] { return kept_thread_count() == 0; }, ROAD_LIMIT_MS);
        EndedMs += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        MostReaders = std::max(MostReaders, Readers.size());
        if (Screen) {
            close_maker_screen(Screen);
        }
        if (!IsGone || !IsEnded) {
            State.SkipWithError("the reading ran on after Cancel");
            break;
        }
    }
    set_reading_program(QString());
    const auto Runs = static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1));
    State.counters["overlay_closed_ms"] = ClosedMs / Runs;
    State.counters["reader_gone_ms"] = GoneMs / Runs;
    State.counters["read_ended_ms"] = EndedMs / Runs;
    State.counters["readers"] = static_cast<double>(MostReaders);
    State.counters["load_avg"] = load_average();
}
void BM_CancelHostileFile(benchmark::State& State) {
    const int Index = static_cast<int>(State.range(0));
    State.SetLabel(hostile_files().at(Index).Name.toStdString());
    cancel_reading(State, hostile_file(Index), static_cast<int>(State.range(1)));
}
BENCHMARK(BM_CancelHostileFile)->ArgsProduct({{0, 3, 5}, {0, 50, 100}})->Unit(benchmark::kMillisecond)->Iterations(3);

// BM_CancelCallReading/<shape>/<after>: the same through Call Intake's "Cancel reading".
void BM_CancelCallReading(benchmark::State& State) {
    const int Index = static_cast<int>(State.range(0));
    State.SetLabel(hostile_files().at(Index).Name.toStdString());
    cancel_reading(State, hostile_file(Index), static_cast<int>(State.range(1)), true);
}
BENCHMARK(BM_CancelCallReading)->ArgsProduct({{0, 3, 5}, {0, 100}})->Unit(benchmark::kMillisecond)->Iterations(3);

// BM_CancelLongReading/<file>/<after>: the same on a long file of reading_file (2 and 3), whose
// reading takes a second or two: Cancel at its start and in its middle.
void BM_CancelLongReading(benchmark::State& State) {
    const int Which = static_cast<int>(State.range(0));
    State.SetLabel(READING_FILE_NAMES[Which]);
    cancel_reading(State, reading_file(Which), static_cast<int>(State.range(1)));
}
BENCHMARK(BM_CancelLongReading)->ArgsProduct({{2, 3}, {0, 500}})->Unit(benchmark::kMillisecond)->Iterations(3);

// BM_CancelLongCallReading/<file>/<after>: the long files through Call Intake's "Cancel reading".
void BM_CancelLongCallReading(benchmark::State& State) {
    const int Which = static_cast<int>(State.range(0));
    State.SetLabel(READING_FILE_NAMES[Which]);
    cancel_reading(State, reading_file(Which), static_cast<int>(State.range(1)), true);
}
BENCHMARK(BM_CancelLongCallReading)->ArgsProduct({{2, 3}, {0, 500}})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
