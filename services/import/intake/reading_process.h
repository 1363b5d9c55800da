#pragma once

// Files from outside (proposals, templates, donors' forms, calls) are read in a process of
// their own: the program started again with READING_PROCESS_OPTION, under limits of address
// space and processor time, bound to the program so that it never outlives it, and watched
// by a clock. A file made to hold a reader (or a damaged one) then costs that process, which
// is killed, never the window or the program's memory, and Cancel kills it at once.
//
// The parent sends one request as JSON on the child's standard input: the kind of reading,
// the file and what that reading needs; the child answers with the reading's JSON, or with
// the error it raised, on its standard output, and ends. A crash, a limit or a kill is told
// in a sentence naming the file, and nothing of the reading is kept.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "services/import/base/proposal_import_records.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

// The option that starts the program as a reading process.
extern const QString READING_PROCESS_OPTION;

// The reading process ended without a reading: it crashed, reached a limit, or was killed.
// The message names the file and says what happened; nothing was read.
class OutsideReadingError : public ProposalImportError {
public:
    using ProposalImportError::ProposalImportError;
};

// One kind of reading, run in the child: reads Request's file and gives the reading's JSON,
// or throws. Registered under its kind at the program's start (register_outside_readings),
// before run_as_reading_process.
using OutsideReading = std::function<JsonValue(const JsonValue& Request)>;
void register_outside_reading(const QString& Kind, OutsideReading Reading);

// Readies a reading process started ahead (start_reader_ahead) while it waits for its
// request: what a process makes once, at its first reading (patterns and tables, its worker
// threads, the pages of its code), is made then, not in the reading the writer waits for.
// Registered at the program's start beside the readings; a warm-up that throws is let be.
void register_reading_warm_up(std::function<void()> WarmUp);

// The kind of the grant call document's text (extract_text): a request {"file": path}, a
// reading {"text": ...}. Registered by register_call_text_reading.
extern const QString CALL_TEXT_READING;
void register_call_text_reading();
// extract_text of FilePath, read in a reading process when readings go to one; throws as
// extract_text does, or OutsideReadingError.
QString read_call_document_text(const QString& FilePath);

// In main, before anything else: when the arguments hold READING_PROCESS_OPTION, runs this
// process as a reading child (one request in, one answer out) and returns its exit status;
// none otherwise.
std::optional<int> run_as_reading_process(int Argc, char** Argv);

// The program a reading starts as its child: the program sets its own path at start, a test
// the program's; empty (as in tests by default, and on Windows always) reads in the
// calling process.
void set_reading_program(const QString& Path);
QString reading_program();
// Whether readings go to a child process.
bool is_reading_apart();

// The bounds one reading runs under: address space, processor seconds and the clock.
struct ReadingBounds {
    qint64 AddressSpaceBytes = 0;
    int CpuSeconds = 0;
    double WallSeconds = 0.0;
};
// Far above any real document: 1.5 GB of address space, and a time that grows with the
// file's size, with room for a converter where the file may need one (old Word, RTF).
ReadingBounds reading_bounds_for(const QString& FilePath);
// Tests set the bounds of every reading; none puts the file's own back.
void set_reading_bounds_for_tests(std::optional<ReadingBounds> Bounds);

// What a reading in the child leaves behind besides its JSON: the folder its working files
// (a converted copy of the file, say) lie in, which goes with the last copy of the handle.
struct OutsideReadingResult {
    JsonValue Reading;
    WorkFolderHold Folder;
    // The largest resident memory the child reached.
    qint64 PeakResidentBytes = 0;
};

// Reads FilePath with the reading of Kind in a child process and gives its JSON. Request
// is what the reading needs; "file" is added to it. ShouldStop is asked while the child
// runs: true kills it at once and throws ReadInterrupted. The errors the reading raised in
// the child are thrown again here as their own class (ProposalImportError and its
// UnsupportedProposalFormatError, ImportGateError, UnsupportedDocumentError,
// DocumentRefusedError, ReadInterrupted; any other as AppError with its message); a child
// that crashed, reached a limit or was killed throws OutsideReadingError. Any thread but
// the GUI thread: it waits for the child.
OutsideReadingResult read_outside_file(const QString& Kind, const QString& FilePath, JsonValue Request,
                                       const std::function<bool()>& ShouldStop = {});

// The largest resident memory the latest reading process reached, whatever its ending (0
// before any): for the figures of a reading that told no reading.
qint64 latest_reading_peak_bytes();

// Starts a reading process ahead of the next reading (as a file chooser opens), so that the
// reading finds its process started and waiting for its request: one reading takes it, the
// next starts its own unless another was started ahead. Does nothing when readings stay in
// the program, when one is already waiting, or off the GUI thread (the process is bound to
// the thread that starts it).
void start_reader_ahead();
// Whether a reading process started ahead waits for its reading.
bool is_reader_waiting_ahead();
// Ends a reading process started ahead that no reading took.
void drop_reader_ahead();

// The sentences of a reading that ended without one, naming the file.
QString reading_memory_text(const QString& FilePath);
QString reading_time_text(const QString& FilePath);
QString reading_crash_text(const QString& FilePath);
QString reading_killed_text(const QString& FilePath);

// Removes what readings of earlier runs left in the temporary folder (a converted copy of a
// user's file, "tm_doc_" folders): those of a program no longer running, and any other not
// touched for an hour. The program calls it at start.
void clean_stale_reading_folders();
