// The maker's Import and Call Intake read outside files in a process of their own: the
// program started again (TALLOWMERE_EXECUTABLE), under limits and a watchdog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include <signal.h>
#include <utime.h>

#include "platform/child_process.h"
#include "screens/grant_call_intake/call_file_text.h"
#include "screens/grant_call_intake/form.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_read_transfer.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/reading_process.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/child_processes.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/hostile_files.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"
#include "utils/interruption.h"

namespace {

// Generous beside what the shapes below take when they are bounded: the case asserts that
// the reading ended and told, not how soon.
constexpr double TEST_WATCHDOG_SECONDS = 30.0;

class ImportReadingProcessTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        set_reading_program(QStringLiteral(TALLOWMERE_EXECUTABLE));
        set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 120, TEST_WATCHDOG_SECONDS});
    }
    void TearDown() override {
        drop_reader_ahead();
        set_reading_bounds_for_tests(std::nullopt);
        set_reading_program(QString());
        TempHomeTest::TearDown();
    }

    ImportReadRequest request_for(const QString& Path) const {
        ImportReadRequest Request;
        Request.FilePath = Path;
        Request.Today = QDate(2026, 5, 4);
        Request.Context = make_import_context(complete_ngo_profile(), std::nullopt, std::nullopt);
        return Request;
    }

    QString path(const QString& Name) const { return _files.filePath(Name); }
    QString write(const QString& Name, const QByteArray& Bytes) const {
        write_test_file(path(Name), Bytes);
        return path(Name);
    }

    QTemporaryDir _files;
};

// The message of what Read threw, or none when it read.
std::optional<QString> failure_of(const std::function<void()>& Read) {
    try {
        Read();
    } catch (const AppError& Error) {
        return Error.message();
    }
    return std::nullopt;
}

// A filled proposal, the fifty-page one and the same file read as a donor's template read
// the same in the reading process as on the calling thread: the plan, the built document,
// its slots, the import kept as the version and what the landing needs of the analysis.
TEST_F(ImportReadingProcessTest, ANormalFileReadsTheSameInAndOutOfTheProcess) {
    const QString Short =
        import_fixtures::write_docx(import_fixtures::other_organisation_proposal(), path(QStringLiteral("short.docx")));
    const QString Long =
        import_fixtures::write_docx(import_fixtures::fifty_page_proposal(), path(QStringLiteral("long.docx")));
    const QString Pdf =
        import_fixtures::write_pdf(import_fixtures::other_organisation_proposal(), path(QStringLiteral("short.pdf")));
    // An RTF file goes through its converter (LibreOffice where installed), which the reading
    // process starts under its own limits.
    const QString Rtf = write(QStringLiteral("short.rtf"),
                              "{\\rtf1\\ansi Water for all villages of the valley.\\par Wells and pumps are kept "
                              "by the villages themselves.\\par}");
    for (const auto& [File, Kind] :
         {std::pair{Short, QString()}, std::pair{Long, QString()}, std::pair{Short, KIND_TEMPLATE},
          std::pair{Pdf, QString()}, std::pair{Rtf, QString()}}) {
        SCOPED_TRACE(File.toStdString() + " " + Kind.toStdString());
        ImportReadRequest Request = request_for(File);
        Request.ForcedKind = Kind;
        const std::shared_ptr<ImportReadResult> Here = read_and_prepare_import(Request);
        const std::shared_ptr<ImportReadResult> Apart = read_and_prepare_import_apart(Request);
        EXPECT_EQ(Apart->Kind, Here->Kind);
        EXPECT_EQ(Apart->Title, Here->Title);
        EXPECT_EQ(Apart->Prepared->Build.Html, Here->Prepared->Build.Html);
        EXPECT_EQ(Apart->Prepared->Plan.Items, Here->Prepared->Plan.Items);
        EXPECT_EQ(Apart->Prepared->Plan.Notes, Here->Prepared->Plan.Notes);
        EXPECT_EQ(Apart->PackedOutline, Here->PackedOutline);
        EXPECT_EQ(*Apart->OutlineNodes, *Here->OutlineNodes);
        EXPECT_EQ(Apart->Slots, Here->Slots);
        EXPECT_EQ(Apart->ReadWarnings, Here->ReadWarnings);
        EXPECT_EQ(Apart->ImportWordCount, Here->ImportWordCount);
        EXPECT_EQ(Apart->Analysis->Imported.ContentHtml, Here->Analysis->Imported.ContentHtml);
        EXPECT_EQ(Apart->Analysis->Outline.ForeignNames, Here->Analysis->Outline.ForeignNames);
        EXPECT_EQ(Apart->Analysis->Outline.SourceShingleHashes, Here->Analysis->Outline.SourceShingleHashes);
        EXPECT_EQ(Apart->Prepared->Requirements.size(), Here->Prepared->Requirements.size());
        // The plan as stored, but for the private copy of the file each reading made.
        const auto without_copy = [](QString Json) {
            static const QRegularExpression COPY(QStringLiteral("\"source_copy\": \"[^\"]*\""));
            return Json.replace(COPY, QString());
        };
        EXPECT_EQ(without_copy(Apart->PlanJson), without_copy(Here->PlanJson));
    }
}

// Call Intake's reading of a call document is the same through the process.
TEST_F(ImportReadingProcessTest, ACallDocumentReadsTheSameInAndOutOfTheProcess) {
    const QString Short =
        import_fixtures::write_docx(import_fixtures::other_organisation_proposal(), path(QStringLiteral("call.docx")));
    EXPECT_EQ(read_call_document_text(Short), extract_text(Short));
    const QString Odd = write(QStringLiteral("call.odt"), "not read");
    const auto Refusal = [&Odd](const std::function<QString(const QString&)>& Read) {
        try {
            Read(Odd);
        } catch (const UnsupportedDocumentError& Error) {
            return Error.message();
        }
        return QString();
    };
    EXPECT_FALSE(Refusal(&extract_text).isEmpty());
    EXPECT_EQ(Refusal(&read_call_document_text), Refusal(&extract_text));
}

// The errors the reading raises in the process reach the maker as their own class, with
// their own words.
TEST_F(ImportReadingProcessTest, TheReadersOwnRefusalsComeBackAsTheyAre) {
    const QString Empty = write_word_fixture(WordFixture{}, path(QStringLiteral("empty.docx")));
    const QString Unknown = write(QStringLiteral("notes.xyz"), "plain words");
    for (const QString& File : {Empty, Unknown}) {
        SCOPED_TRACE(File.toStdString());
        const std::optional<QString> Here = failure_of([&] { read_and_prepare_import(request_for(File)); });
        std::optional<QString> Apart;
        try {
            read_and_prepare_import_apart(request_for(File));
        } catch (const ProposalImportError& Error) {
            Apart = Error.message();
        } catch (const ImportGateError& Error) {
            Apart = Error.message();
        }
        ASSERT_TRUE(Here.has_value());
        EXPECT_EQ(Apart, Here);
    }
}

// What a hostile file becomes, through the maker's Import and Call Intake: each shape, made
// here, ends within the watchdog with its reader's memory bounded, and a file that is not
// read is told in a sentence; nothing is kept of it. (The time each takes, the memory and the
// window's longest wait meanwhile are bench_reading_process's figures.)
TEST_F(ImportReadingProcessTest, EveryHostileShapeEndsWithinTheWatchdogAndIsTold) {
    QDir Generated(path(QStringLiteral("generated")));
    ASSERT_TRUE(QDir().mkpath(Generated.path()));
    for (const auto& [Name, Make] : hostile_files()) {
        SCOPED_TRACE(Name.toStdString());
        const QString File = Generated.filePath(Name);
        const QByteArray Bytes = Make(File);
        write_test_file(File, Bytes);
        // Through the maker's Import and through Call Intake.
        for (const auto& Read : {std::function<void()>([&] { read_and_prepare_import_apart(request_for(File)); }),
                                 std::function<void()>([&] { read_call_file_apart(File); })}) {
            QElapsedTimer Clock;
            Clock.start();
            const std::optional<QString> Told = failure_of(Read);
            // Ended by the watchdog at the latest (with room for a loaded machine).
            EXPECT_LT(Clock.elapsed(), qint64(TEST_WATCHDOG_SECONDS * 1000) + 30000);
            if (Told) {
                EXPECT_FALSE(Told->trimmed().isEmpty());
            }
            // Its reader stayed far below its address space, and below what the program and
            // its reader may hold together.
            EXPECT_GT(latest_reading_peak_bytes(), 0);
            EXPECT_LT(latest_reading_peak_bytes(), 600LL * 1024 * 1024);
        }
    }
}

// A reading process that crashes, is killed or answers nonsense is told in a sentence that
// names the file; a stop kills it at once. Stand-ins for the program are small scripts.
TEST_F(ImportReadingProcessTest, AReadingThatEndsWithoutAnAnswerIsToldByName) {
    const QString File = import_fixtures::write_docx(import_fixtures::other_organisation_proposal(),
                                                     path(QStringLiteral("Kestrel proposal.docx")));
    const auto stand_in = [this](const QString& Name, const QByteArray& Script) {
        const QString Path = write(Name, "#!/bin/sh\n" + Script + "\n");
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return Path;
    };
    const struct {
        const char* Script;
        QString Expected;
    } Cases[] = {
        {"kill -SEGV $$", reading_crash_text(File)},
        {"kill -KILL $$", reading_killed_text(File)},
        {"echo not an answer", reading_crash_text(File)},
        {"sleep 600", reading_time_text(File)},
        {"while :; do :; done", reading_time_text(File)},
        {"cat >/dev/null; printf '{\"error\": {\"kind\": \"memory\", \"message\": \"\"}}'", reading_memory_text(File)},
        // An answer past any reading's size is not taken in.
        {"cat >/dev/null; printf '{\"reading\": \"'; head -c 70000000 /dev/zero | tr '\\0' a; printf '\"}'",
         reading_crash_text(File)},
    };
    int Index = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Script);
        set_reading_program(stand_in(QStringLiteral("reader%1.sh").arg(Index++), Case.Script));
        // A short clock and processor limit: the two endless scripts end by them.
        set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 1, 3.0});
        std::optional<QString> Told;
        try {
            read_and_prepare_import_apart(request_for(File));
        } catch (const OutsideReadingError& Error) {
            Told = Error.message();
        }
        EXPECT_EQ(Told, Case.Expected);
        EXPECT_TRUE(Told && Told->contains(QStringLiteral("\u201CKestrel proposal.docx\u201D")));
    }
    // Cancel: the stop is asked once the child runs; it is killed and the read is stopped.
    set_reading_program(stand_in(QStringLiteral("slow.sh"), "sleep 600"));
    set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 600, 600.0});
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_THROW(read_and_prepare_import_apart(request_for(File), [&Clock] { return Clock.elapsed() > 200; }),
                 ReadInterrupted);
    EXPECT_LT(Clock.elapsed(), 60000);
}

// A reading process started ahead, as the file chooser opens, is taken by one reading, which
// reads as the program does; the next starts its own. Taken, it runs under the same watch: a
// process that never answers is ended by the watchdog, and a Cancel ends it at once.
TEST_F(ImportReadingProcessTest, AReaderStartedAheadServesOneReadingUnderTheSameWatch) {
    const QString File =
        import_fixtures::write_docx(import_fixtures::other_organisation_proposal(), path(QStringLiteral("short.docx")));
    start_reader_ahead();
    ASSERT_TRUE(is_reader_waiting_ahead());
    const std::shared_ptr<ImportReadResult> Here = read_and_prepare_import(request_for(File));
    const std::shared_ptr<ImportReadResult> Apart = read_and_prepare_import_apart(request_for(File));
    EXPECT_FALSE(is_reader_waiting_ahead());
    EXPECT_EQ(Apart->Prepared->Build.Html, Here->Prepared->Build.Html);
    EXPECT_EQ(Apart->Prepared->Plan.Items, Here->Prepared->Plan.Items);
    EXPECT_EQ(Apart->ImportWordCount, Here->ImportWordCount);
    // Started again ahead, it serves a call document too.
    start_reader_ahead();
    EXPECT_EQ(read_call_document_text(File), extract_text(File));
    EXPECT_FALSE(is_reader_waiting_ahead());

    const QString Silent = write(QStringLiteral("silent.sh"), "#!/bin/sh\nsleep 600\n");
    QFile::setPermissions(Silent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set_reading_program(Silent);
    set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 600, 2.0});
    start_reader_ahead();
    ASSERT_TRUE(is_reader_waiting_ahead());
    // Waiting ahead is no part of the reading's time.
    QThread::msleep(2500);
    EXPECT_EQ(failure_of([&] { read_and_prepare_import_apart(request_for(File)); }), reading_time_text(File));
    set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 600, 600.0});
    start_reader_ahead();
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_THROW(read_and_prepare_import_apart(request_for(File), [&Clock] { return Clock.elapsed() > 200; }),
                 ReadInterrupted);
    EXPECT_LT(Clock.elapsed(), 60000);
    EXPECT_FALSE(is_reader_waiting_ahead());
}

// What readings of a killed run left in the temporary folder goes at the next start: the
// folders of a program no longer running and old ones of no known program; the folders of a
// running program, recent ones and others' stay.
TEST_F(ImportReadingProcessTest, LeftOverReadingFoldersAreCleanedAtStart) {
    const QString Temporary = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(Temporary));
    temp_home().set_env("TMPDIR", Temporary.toUtf8());
    // A process id that no program has any more: a child that has ended.
    const qint64 Ended = spawn_in_new_session(QStringLiteral("true"), {}, {});
    ASSERT_TRUE(wait_for_child(Ended, 30));
    const QString Mine = QString::number(QCoreApplication::applicationPid());
    const struct {
        QString Name;
        bool IsOld;
        bool IsKept;
    } Cases[] = {
        {QStringLiteral("tm_doc_%1-aB3dE9").arg(Ended), false, false},
        {QStringLiteral("tm_doc_%1-aB3dE9").arg(Mine), true, true},
        {QStringLiteral("tm_doc_Xy12Zq"), false, true},
        {QStringLiteral("tm_doc_Xy12Zr"), true, false},
        {QStringLiteral("other_Xy12Zr"), true, true},
    };
    for (const auto& Case : Cases) {
        const QString Folder = QDir(Temporary).filePath(Case.Name);
        write_test_file(QDir(Folder).filePath(QStringLiteral("converted.docx")), "copy");
        if (Case.IsOld) {
            const qint64 Then = QDateTime::currentSecsSinceEpoch() - 2 * 3600;
            const utimbuf Times{static_cast<time_t>(Then), static_cast<time_t>(Then)};
            ASSERT_EQ(::utime(QFile::encodeName(Folder).constData(), &Times), 0);
        }
    }
    clean_stale_reading_folders();
    for (const auto& Case : Cases) {
        EXPECT_EQ(QFileInfo::exists(QDir(Temporary).filePath(Case.Name)), Case.IsKept) << Case.Name.toStdString();
    }
    // A reading's own folder is private to the user.
    const QString File =
        import_fixtures::write_docx(import_fixtures::other_organisation_proposal(), path(QStringLiteral("a.docx")));
    const OutsideReadingResult Read = read_outside_file(CALL_TEXT_READING, File, JsonValue::object());
    const auto* Held = static_cast<const QTemporaryDir*>(Read.Folder.Folder.get());
    ASSERT_NE(Held, nullptr);
    EXPECT_EQ(QFileInfo(Held->path()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther |
                   QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

// The maker's Import with the reading in its own process.
class ImportReaderCancelTest : public ImportScreenTest {
protected:
    void SetUp() override {
        ImportScreenTest::SetUp();
        set_reading_program(QStringLiteral(TALLOWMERE_EXECUTABLE));
    }
    void TearDown() override {
        drop_reader_ahead();
        ImportScreenTest::TearDown();
        set_reading_bounds_for_tests(std::nullopt);
        set_reading_program(QString());
    }
};

// Cancel on the reading overlay while the reader reads a hostile file, through the shown
// maker's Import: the overlay closes at once, the reader (and whatever it started) is gone
// soon after, the read's thread ends, and nothing is kept or told but the stop. The last file
// is cancelled while the reader's converter runs (a stand-in for LibreOffice that never
// finishes, and starts a helper of its own). (How soon is bench_reading_process's figure.)
TEST_F(ImportReaderCancelTest, CancelEndsTheReaderOfAHostileFile) {
    const QString Bin = _files.filePath(QStringLiteral("bin"));
    const QString Pids = _files.filePath(QStringLiteral("converter.pids"));
    write_stalling_converter(Bin, Pids);
    QList<HostileFile> Files;
    for (const HostileFile& Shape : hostile_files()) {
        if (QStringList{QStringLiteral("attributes.docx"), QStringLiteral("shapes.rtf"), QStringLiteral("type3.pdf")}
                .contains(Shape.Name)) {
            Files.append(Shape);
        }
    }
    Files.append({QStringLiteral("old call.doc"), [](const QString&) {
                      return QByteArray("{\\rtf1\\ansi Summary of the project\\par Our work in the valley\\par}");
                  }});
    ASSERT_EQ(Files.size(), 4);

    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    Maker->show();
    for (const auto& [Name, Make] : Files) {
        SCOPED_TRACE(Name.toStdString());
        const bool IsConverted = Name.endsWith(QStringLiteral(".doc"));
        if (IsConverted) {
            temp_home().set_env("PATH", (Bin + QStringLiteral(":/usr/bin:/bin")).toUtf8());
        }
        _chosen = _files.filePath(Name);
        write_test_file(_chosen, Make(_chosen));
        ASSERT_TRUE(Import.import_existing_proposal());
        if (IsConverted) {
            ASSERT_TRUE(wait_until([&] { return QFileInfo::exists(Pids); }, 30000));
        } else {
            // The reader the file chooser started is taken by the read, which hands it the
            // file; waited for without turning the event loop, so the read's end cannot come
            // first.
            QElapsedTimer Taken;
            Taken.start();
            while (is_reader_waiting_ahead() && Taken.elapsed() < 30000) {
                QThread::msleep(1);
            }
        }
        const QList<qint64> Readers = running_descendants();
        ASSERT_GE(Readers.size(), IsConverted ? 3 : 1);

        QPushButton* Cancel = ImportProbe::progress(Import)->cancel_button();
        ASSERT_TRUE(Cancel && !Cancel->isHidden());
        Cancel->click();
        EXPECT_FALSE(ImportProbe::is_reading(Import));
        EXPECT_EQ(ImportProbe::progress(Import)->phase(), ImportProgressOverlay::PHASE_IDLE);
        EXPECT_TRUE(ProposalMakerProbe::header(*Maker).import_button()->isEnabled());
        EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(),
                  QStringLiteral("Stopped reading ") + Name + QStringLiteral(" \u2014 nothing was imported."));
        for (const qint64 Pid : Readers) {
            EXPECT_TRUE(wait_until([Pid] { return is_process_gone(Pid); }, 30000)) << "process " << Pid << " runs on";
        }
        if (IsConverted) {
            // The converter's helper left the reader's tree: it is found by its own number.
            for (const QByteArray& Pid : read_test_file(Pids).trimmed().split(' ')) {
                EXPECT_TRUE(wait_until([&Pid] { return is_process_gone(Pid.toLongLong()); }, 30000))
                    << "process " << Pid.toStdString() << " runs on";
            }
        }
        EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 30000)) << "the read ran on after Cancel";
        EXPECT_TRUE(running_descendants().isEmpty());
        EXPECT_TRUE(_boxes.isEmpty());
        EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
    }
}

// The reading processes, frozen once the reader started ahead has been handed the file (as a
// reader caught in a shape it cannot leave, deaf to any request to stop); waited for without
// turning the event loop, so the read's end cannot come first.
QList<qint64> frozen_readers() {
    QElapsedTimer Taken;
    Taken.start();
    while (is_reader_waiting_ahead() && Taken.elapsed() < 30000) {
        QThread::msleep(1);
    }
    const QList<qint64> Readers = running_descendants();
    for (const qint64 Pid : Readers) {
        ::kill(static_cast<pid_t>(Pid), SIGSTOP);
    }
    return Readers;
}

// Cancel on the reading overlay during a long reading whose reader is frozen once it has the
// file (as a reader caught in a shape it cannot leave, deaf to any request to stop): nothing
// but Cancel can end it, and Cancel does, with what it started; the window is told at once.
TEST_F(ImportReaderCancelTest, CancelEndsAReaderThatCannotEndByItself) {
    WordFixture Long;
    for (int Index = 0; Index < 20000; ++Index) {
        Long.Body += word_paragraph(
            QStringLiteral("Sentence %1 tells what the mentors did in the villages this year.").arg(Index).toUtf8());
    }
    _chosen = write_word_fixture(Long, _files.filePath(QStringLiteral("long report.docx")));
    // No watchdog or processor limit comes before the waits below: only Cancel can end it.
    set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 600, 600.0});
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    Maker->show();
    ASSERT_TRUE(Import.import_existing_proposal());
    const QList<qint64> Readers = frozen_readers();
    ASSERT_FALSE(Readers.isEmpty());

    ImportProbe::progress(Import)->cancel_button()->click();
    EXPECT_FALSE(ImportProbe::is_reading(Import));
    EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(),
              QStringLiteral("Stopped reading long report.docx \u2014 nothing was imported."));
    for (const qint64 Pid : Readers) {
        EXPECT_TRUE(wait_until([Pid] { return is_process_gone(Pid); }, 30000)) << "process " << Pid << " runs on";
    }
    EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 30000)) << "the read ran on after Cancel";
    EXPECT_TRUE(running_descendants().isEmpty());
    EXPECT_TRUE(_boxes.isEmpty());
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
}

// Call Intake's "Cancel reading" while the call's reader is frozen once it has the file:
// the form is free at once and told, the reader and the read's thread end, and nothing of
// the file comes into the form afterwards.
TEST_F(ImportReaderCancelTest, CallIntakesCancelEndsAReaderThatCannotEndByItself) {
    WordFixture Long;
    for (int Index = 0; Index < 20000; ++Index) {
        Long.Body +=
            word_paragraph(QStringLiteral("Deadline: 15 March 2026. Sentence %1 of the call.").arg(Index).toUtf8());
    }
    const QString Call = write_word_fixture(Long, _files.filePath(QStringLiteral("long call.docx")));
    set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 600, 600.0});
    GrantCallRepository Calls;
    GrantCallForm Form(Calls);
    Form.resize(1280, 800);
    Form.show();
    const QString StatusBefore = import_status_label(Form)->text();
    QList<QString> Boxes;
    const ScopedDialogHandlers Dialogs(
        {.Exec =
             [&Boxes](QDialog& Dialog) {
                 Boxes.append(Dialog.windowTitle());
                 return static_cast<int>(QMessageBox::Ok);
             },
         .OpenFile = [Call](QWidget*, const QString&, const QString&, const QString&) { return Call; }});
    QPushButton* Cancel = call_form_control<QPushButton>(Form, "cancelReadingButton");
    ASSERT_NE(Cancel, nullptr);
    EXPECT_TRUE(Cancel->isHidden());
    import_file_button(Form)->click();
    ASSERT_TRUE(GrantCallFormProbe::is_reading_file(Form));
    const QList<qint64> Readers = frozen_readers();
    ASSERT_FALSE(Readers.isEmpty());
    // In the import button's place.
    ASSERT_TRUE(Cancel->isVisible());
    EXPECT_TRUE(import_file_button(Form)->isHidden());

    Cancel->click();
    EXPECT_FALSE(GrantCallFormProbe::is_reading_file(Form));
    EXPECT_TRUE(Cancel->isHidden());
    EXPECT_TRUE(import_file_button(Form)->isVisible() && import_file_button(Form)->isEnabled());
    EXPECT_EQ(import_status_label(Form)->text(),
              QStringLiteral("Stopped reading long call.docx \u2014 the form is as it was."));
    for (const qint64 Pid : Readers) {
        EXPECT_TRUE(wait_until([Pid] { return is_process_gone(Pid); }, 30000)) << "process " << Pid << " runs on";
    }
    EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 30000)) << "the read ran on after Cancel";
    EXPECT_TRUE(running_descendants().isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_TRUE(title_input(Form)->text().isEmpty());
    EXPECT_EQ(deadline_date_edit(Form)->date(), std::nullopt);
    EXPECT_NE(StatusBefore, import_status_label(Form)->text());
}

}  // namespace
