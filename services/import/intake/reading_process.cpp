#include "services/import/intake/reading_process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>

#include "platform/child_process.h"
#include "services/import/base/import_file_kind.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/doc/import_file_types.h"
#include "services/import/intake/import_pipeline.h"
#include "utils/constants.h"
#include "utils/interruption.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

const QString READING_PROCESS_OPTION = QStringLiteral("--read-outside-file");
const QString CALL_TEXT_READING = QStringLiteral("call_text");

namespace {
// Beside READING_PROCESS_OPTION: the process is started ahead of its request, and warms up.
const QString READING_AHEAD_OPTION = QStringLiteral("--ahead");
}  // namespace

namespace {

// Far above what a real document takes to read, and below what the program and its child
// may hold together.
constexpr qint64 READING_ADDRESS_SPACE_BYTES = 1536LL * 1024 * 1024;
// The clock of a reading: a base, and more for each megabyte of the file.
constexpr double READING_BASE_SECONDS = 20.0;
constexpr double READING_SECONDS_PER_MB = 6.0;
constexpr double READING_MOST_SECONDS = 900.0;
// A reading's private folder in the temporary folder: the prefix, the program's process id,
// a dash and a random part.
const QString READING_FOLDER_PREFIX = QStringLiteral("tm_doc_");
// A working folder of no known program that is older than this is left over.
constexpr qint64 LEFT_OVER_SECONDS = 3600;
// The most a request or an answer may be (a built document's HTML with its pictures).
constexpr qint64 MOST_REQUEST_BYTES = 64LL * 1024 * 1024;

QMutex READINGS_LOCK;
QHash<QString, OutsideReading>& readings() {
    static QHash<QString, OutsideReading> Registered;
    return Registered;
}

QList<std::function<void()>>& warm_ups() {
    static QList<std::function<void()>> Registered;
    return Registered;
}

QMutex PROGRAM_LOCK;
QString& program_path() {
    static QString Path;
    return Path;
}

// A reading process started ahead, waiting for its request, with the working folder it was
// given and what it was started with.
struct ReaderAhead {
    StartedReadingChild Child;
    std::shared_ptr<QTemporaryDir> Folder;
    QString Program;
    qint64 AddressSpaceBytes = 0;
};
QMutex AHEAD_LOCK;
std::optional<ReaderAhead>& reader_ahead() {
    static std::optional<ReaderAhead> Waiting;
    return Waiting;
}

std::atomic<qint64> LATEST_PEAK_BYTES{0};

QMutex BOUNDS_LOCK;
std::optional<ReadingBounds>& bounds_for_tests() {
    static std::optional<ReadingBounds> Bounds;
    return Bounds;
}

QString quoted_name(const QString& FilePath) {
    return QStringLiteral("\u201C") + QFileInfo(FilePath).fileName() + QStringLiteral("\u201D");
}

// The error kinds an answer carries, and the class each is thrown as again.
const QString KIND_IMPORT = QStringLiteral("import");
const QString KIND_UNSUPPORTED_FORMAT = QStringLiteral("unsupported_format");
const QString KIND_GATE = QStringLiteral("gate");
const QString KIND_UNSUPPORTED_DOCUMENT = QStringLiteral("unsupported_document");
const QString KIND_REFUSED = QStringLiteral("refused");
const QString KIND_INTERRUPTED = QStringLiteral("interrupted");
const QString KIND_MEMORY = QStringLiteral("memory");
const QString KIND_ERROR = QStringLiteral("error");

JsonValue error_answer(const QString& Kind, const QString& Message) {
    JsonValue Error = JsonValue::object();
    Error.insert(QStringLiteral("kind"), Kind);
    Error.insert(QStringLiteral("message"), Message);
    JsonValue Answer = JsonValue::object();
    Answer.insert(QStringLiteral("error"), Error);
    return Answer;
}

// The answer to one request, whatever the reading raised.
JsonValue answer_to(const QByteArray& RequestText) {
    try {
        const JsonValue Envelope = parse_json_utf8(RequestText);
        const QString Kind = Envelope.value(QStringLiteral("kind")).to_string();
        OutsideReading Reading;
        {
            const QMutexLocker Locked(&READINGS_LOCK);
            Reading = readings().value(Kind);
        }
        if (!Reading) {
            return error_answer(KIND_ERROR,
                                QStringLiteral("no reading of the kind \u201C") + Kind + QStringLiteral("\u201D"));
        }
#ifndef Q_OS_WIN
        // A process started ahead of its file runs under the longest limit of processor time
        // until it learns the file's own.
        if (const int Seconds = static_cast<int>(Envelope.value(QStringLiteral("cpu_seconds")).to_int()); Seconds > 0) {
            rlimit Limit{};
            if (::getrlimit(RLIMIT_CPU, &Limit) == 0 &&
                (Limit.rlim_cur == RLIM_INFINITY || static_cast<rlim_t>(Seconds) < Limit.rlim_cur)) {
                Limit.rlim_cur = static_cast<rlim_t>(Seconds);
                Limit.rlim_max = std::max(Limit.rlim_cur, std::min(Limit.rlim_max, Limit.rlim_cur + 5));
                ::setrlimit(RLIMIT_CPU, &Limit);
            }
        }
#endif
        JsonValue Answer = JsonValue::object();
        Answer.insert(QStringLiteral("reading"), Reading(Envelope.value(QStringLiteral("request"))));
        return Answer;
    } catch (const UnsupportedProposalFormatError& Error) {
        return error_answer(KIND_UNSUPPORTED_FORMAT, Error.message());
    } catch (const ProposalImportError& Error) {
        return error_answer(KIND_IMPORT, Error.message());
    } catch (const ImportGateError& Error) {
        return error_answer(KIND_GATE, Error.message());
    } catch (const UnsupportedDocumentError& Error) {
        return error_answer(KIND_UNSUPPORTED_DOCUMENT, Error.message());
    } catch (const DocumentRefusedError& Error) {
        return error_answer(KIND_REFUSED, Error.message());
    } catch (const ReadInterrupted& Error) {
        return error_answer(KIND_INTERRUPTED, Error.message());
    } catch (const std::bad_alloc&) {
        return error_answer(KIND_MEMORY, QString());
    } catch (const AppError& Error) {
        return error_answer(KIND_ERROR, Error.message());
    } catch (const std::exception& Error) {
        return error_answer(KIND_ERROR, QString::fromUtf8(Error.what()));
    } catch (...) {
        return error_answer(KIND_ERROR, QString());
    }
}

// Throws the error an answer carries as its own class again.
[[noreturn]] void throw_answered_error(const JsonValue& Error, const QString& FilePath) {
    const QString Kind = Error.value(QStringLiteral("kind")).to_string();
    const QString Message = Error.value(QStringLiteral("message")).to_string();
    if (Kind == KIND_UNSUPPORTED_FORMAT) {
        throw UnsupportedProposalFormatError(Message);
    }
    if (Kind == KIND_IMPORT) {
        throw ProposalImportError(Message);
    }
    if (Kind == KIND_GATE) {
        throw ImportGateError(Message);
    }
    if (Kind == KIND_UNSUPPORTED_DOCUMENT) {
        throw UnsupportedDocumentError(Message);
    }
    if (Kind == KIND_REFUSED) {
        throw DocumentRefusedError(Message);
    }
    if (Kind == KIND_INTERRUPTED) {
        throw ReadInterrupted(Message);
    }
    if (Kind == KIND_MEMORY) {
        throw OutsideReadingError(reading_memory_text(FilePath));
    }
    throw AppError(Message);
}

// The answer's field of the largest resident memory the reading process reached.
const QString PEAK_BYTES_KEY = QStringLiteral("peak_bytes");

#ifndef Q_OS_WIN

// The largest resident memory this process, or a command it started and waited for, reached.
qint64 peak_resident_bytes() {
    rusage Own{};
    rusage Commands{};
    ::getrusage(RUSAGE_SELF, &Own);
    ::getrusage(RUSAGE_CHILDREN, &Commands);
    return static_cast<qint64>(std::max(Own.ru_maxrss, Commands.ru_maxrss)) * 1024;
}

// The whole of standard input, up to MOST_REQUEST_BYTES.
QByteArray read_standard_input() {
    QByteArray Text;
    char Buffer[65536];
    while (Text.size() <= MOST_REQUEST_BYTES) {
        const ssize_t Count = ::read(STDIN_FILENO, Buffer, sizeof(Buffer));
        if (Count > 0) {
            Text.append(Buffer, Count);
        } else if (Count == 0 || errno != EINTR) {
            break;
        }
    }
    return Text;
}

bool write_all(int Fd, const QByteArray& Text) {
    qsizetype Sent = 0;
    while (Sent < Text.size()) {
        const ssize_t Count = ::write(Fd, Text.constData() + Sent, static_cast<size_t>(Text.size() - Sent));
        if (Count > 0) {
            Sent += Count;
        } else if (Count < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

#endif

}  // namespace

void register_outside_reading(const QString& Kind, OutsideReading Reading) {
    const QMutexLocker Locked(&READINGS_LOCK);
    readings().insert(Kind, std::move(Reading));
}

void register_reading_warm_up(std::function<void()> WarmUp) {
    const QMutexLocker Locked(&READINGS_LOCK);
    warm_ups().append(std::move(WarmUp));
}

QString read_call_document_text(const QString& FilePath) {
    if (!is_reading_apart()) {
        return extract_text(FilePath);
    }
    return read_outside_file(CALL_TEXT_READING, FilePath, JsonValue::object())
        .Reading.value(QStringLiteral("text"))
        .to_string();
}

void register_call_text_reading() {
    register_outside_reading(CALL_TEXT_READING, [](const JsonValue& Request) {
        JsonValue Reading = JsonValue::object();
        Reading.insert(QStringLiteral("text"), extract_text(Request.value(QStringLiteral("file")).to_string()));
        return Reading;
    });
}

std::optional<int> run_as_reading_process(int Argc, char** Argv) {
    bool IsAsked = false;
    bool IsAhead = false;
    for (int Index = 1; Index < Argc; ++Index) {
        const QString Argument = QString::fromLocal8Bit(Argv[Index]);
        IsAsked = IsAsked || Argument == READING_PROCESS_OPTION;
        IsAhead = IsAhead || Argument == READING_AHEAD_OPTION;
    }
    if (!IsAsked) {
        return std::nullopt;
    }
#ifdef Q_OS_WIN
    return 2;
#else
    bind_to_parent_process();
    // The answer has a descriptor of its own: whatever a library prints goes nowhere.
    const int AnswerFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int Null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (AnswerFd < 0 || Null < 0 || ::dup2(Null, STDOUT_FILENO) < 0) {
        return 3;
    }
    // Folders under the program folder and the settings' names are found as in the program.
    QCoreApplication::setOrganizationName(QString::fromLatin1(ORGANIZATION_NAME));
    QCoreApplication::setApplicationName(QString::fromLatin1(APPLICATION_NAME));
    QCoreApplication App(Argc, Argv);
    if (IsAhead) {
        QList<std::function<void()>> WarmUps;
        {
            const QMutexLocker Locked(&READINGS_LOCK);
            WarmUps = warm_ups();
        }
        for (const std::function<void()>& WarmUp : WarmUps) {
            try {
                WarmUp();
            } catch (...) {
                // Only time is lost: the reading makes what the warm-up did not.
            }
        }
    }
    JsonValue Answered = answer_to(read_standard_input());
    // The parent takes a whole answer without waiting for this process's exit, which tells
    // the memory it took: the answer tells it.
    Answered.insert(PEAK_BYTES_KEY, peak_resident_bytes());
    const QByteArray Answer = write_json(Answered, JsonStyle::Plan).toUtf8();
    const bool IsWritten = write_all(AnswerFd, Answer);
    // The answer is whole: the parent need not wait for this process's memory to be let go.
    ::close(AnswerFd);
    // Nothing is torn down: the working files the reading made (a converted copy) lie in
    // the parent's folder, which the parent removes when it is done with them.
    ::_exit(IsWritten ? 0 : 4);
#endif
}

void set_reading_program(const QString& Path) {
    const QMutexLocker Locked(&PROGRAM_LOCK);
#ifdef Q_OS_WIN
    // Windows sets no limits on a child: the reading stays in the program's own threads.
    Q_UNUSED(Path);
    program_path().clear();
#else
    program_path() = Path;
#endif
}

QString reading_program() {
    const QMutexLocker Locked(&PROGRAM_LOCK);
    return program_path();
}

bool is_reading_apart() {
    return !reading_program().isEmpty();
}

ReadingBounds reading_bounds_for(const QString& FilePath) {
    {
        const QMutexLocker Locked(&BOUNDS_LOCK);
        if (bounds_for_tests()) {
            return *bounds_for_tests();
        }
    }
    const double Megabytes = double(QFileInfo(FilePath).size()) / (1024.0 * 1024.0);
    double Seconds = READING_BASE_SECONDS + READING_SECONDS_PER_MB * Megabytes;
    const QString Kind = detect_file_kind(FilePath);
    if (Kind == KIND_DOC || Kind == KIND_RTF) {
        // A converter may run its whole time, and the built-in reading after it.
        Seconds += 2.0 * CONVERTER_TIMEOUT_S;
    }
    Seconds = std::min(Seconds, READING_MOST_SECONDS);
    // Its threads together may use the processor longer than the clock runs.
    return ReadingBounds{READING_ADDRESS_SPACE_BYTES, static_cast<int>(2.0 * Seconds) + 10, Seconds};
}

void set_reading_bounds_for_tests(std::optional<ReadingBounds> Bounds) {
    const QMutexLocker Locked(&BOUNDS_LOCK);
    bounds_for_tests() = Bounds;
}

QString reading_memory_text(const QString& FilePath) {
    return quoted_name(FilePath) +
           QStringLiteral(
               " took more memory than a document of its size should; it may be damaged or made to harm "
               "programs. Nothing was read from it.");
}

QString reading_time_text(const QString& FilePath) {
    return quoted_name(FilePath) +
           QStringLiteral(
               " took longer to read than a document of its size should; it may be damaged or made to "
               "harm programs. Nothing was read from it.");
}

QString reading_crash_text(const QString& FilePath) {
    return QStringLiteral("The reader stopped on ") + quoted_name(FilePath) +
           QStringLiteral(": the file may be damaged or made to harm programs. Nothing was read from it.");
}

QString reading_killed_text(const QString& FilePath) {
    return QStringLiteral("The reading of ") + quoted_name(FilePath) +
           QStringLiteral(" was ended from outside the program before it finished. Nothing was read from it.");
}

void clean_stale_reading_folders() {
    const QDir Temporary(QDir::tempPath());
    const QDateTime Now = QDateTime::currentDateTime();
    const QFileInfoList Found =
        Temporary.entryInfoList({READING_FOLDER_PREFIX + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& Folder : Found) {
        if (!Folder.isDir() || Folder.isSymLink()) {
            continue;
        }
#ifndef Q_OS_WIN
        // Only this user's own: another's is not ours to remove.
        if (Folder.ownerId() != ::getuid()) {
            continue;
        }
#endif
        const QString Rest = Folder.fileName().mid(READING_FOLDER_PREFIX.size());
        const qsizetype Dash = Rest.indexOf(u'-');
        bool IsNumber = false;
        const qint64 Owner = Dash > 0 ? Rest.left(Dash).toLongLong(&IsNumber) : 0;
        bool IsLeftOver = false;
        if (IsNumber && Owner > 0) {
#ifndef Q_OS_WIN
            // The folder of a program still running is its own; any other is left over.
            IsLeftOver = Owner != QCoreApplication::applicationPid() && ::kill(static_cast<pid_t>(Owner), 0) != 0 &&
                         errno == ESRCH;
#endif
        } else {
            IsLeftOver = Folder.lastModified().secsTo(Now) > LEFT_OVER_SECONDS;
        }
        if (IsLeftOver) {
            QDir(Folder.absoluteFilePath()).removeRecursively();
        }
    }
}

namespace {

// The child's working files lie in a private folder of the parent's, which outlives the
// child (and is cleaned at the next start should the program be killed).
std::shared_ptr<QTemporaryDir> make_reading_folder() {
    auto Folder = std::make_shared<QTemporaryDir>(QDir(QDir::tempPath())
                                                      .filePath(READING_FOLDER_PREFIX +
                                                                QString::number(QCoreApplication::applicationPid()) +
                                                                QStringLiteral("-XXXXXX")));
    if (!Folder->isValid()) {
        throw AppError(QStringLiteral("Could not make a working folder: %1").arg(Folder->errorString()));
    }
    return Folder;
}

// The child's answer as JSON; none (a null value) for text that is not JSON.
JsonValue answer_of(const QByteArray& Output) {
    try {
        return parse_json_utf8(Output);
    } catch (const JsonParseError&) {
        return JsonValue();
    }
}

ChildLimits limits_of(const ReadingBounds& Bounds, const QTemporaryDir& Folder) {
    ChildLimits Limits;
    Limits.AddressSpaceBytes = Bounds.AddressSpaceBytes;
    // A converter the child starts takes the room it needs, under its own watch.
    Limits.AddressSpaceCeilingBytes = std::max(Bounds.AddressSpaceBytes, CONVERTER_ADDRESS_SPACE_BYTES);
    Limits.CpuSeconds = Bounds.CpuSeconds;
    Limits.WallSeconds = Bounds.WallSeconds;
    // The child is outside input too: an answer past what any reading gives is not taken in.
    Limits.MostOutputBytes = MOST_REQUEST_BYTES;
    Limits.Environment.insert(QStringLiteral("TMPDIR"), Folder.path());
    return Limits;
}

// The bounds a process started ahead of its file runs under until it learns the file's:
// the address space every reading has, and the longest time any file may take.
ReadingBounds bounds_ahead() {
    {
        const QMutexLocker Locked(&BOUNDS_LOCK);
        if (bounds_for_tests()) {
            return *bounds_for_tests();
        }
    }
    return ReadingBounds{READING_ADDRESS_SPACE_BYTES, static_cast<int>(2.0 * READING_MOST_SECONDS) + 10,
                         READING_MOST_SECONDS};
}

// The process started ahead when it suits a reading under Bounds by Program, else none (one
// that does not suit goes).
std::optional<ReaderAhead> take_reader_ahead(const QString& Program, const ReadingBounds& Bounds) {
    const QMutexLocker Locked(&AHEAD_LOCK);
    std::optional<ReaderAhead> Taken = std::exchange(reader_ahead(), std::nullopt);
    if (Taken && (Taken->Program != Program || Taken->AddressSpaceBytes != Bounds.AddressSpaceBytes ||
                  !Taken->Child.is_waiting())) {
        Taken.reset();
    }
    return Taken;
}

}  // namespace

void start_reader_ahead() {
#ifndef Q_OS_WIN
    const QString Program = reading_program();
    if (Program.isEmpty() || QCoreApplication::instance() == nullptr ||
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return;
    }
    const QMutexLocker Locked(&AHEAD_LOCK);
    if (reader_ahead() && reader_ahead()->Program == Program && reader_ahead()->Child.is_waiting()) {
        return;
    }
    reader_ahead().reset();
    try {
        ReaderAhead Ahead;
        Ahead.Folder = make_reading_folder();
        const ReadingBounds Bounds = bounds_ahead();
        Ahead.Child = start_reading_child(Program, {READING_PROCESS_OPTION, READING_AHEAD_OPTION},
                                          limits_of(Bounds, *Ahead.Folder));
        Ahead.Program = Program;
        Ahead.AddressSpaceBytes = Bounds.AddressSpaceBytes;
        reader_ahead() = std::move(Ahead);
    } catch (const AppError&) {
        // The reading then starts its own process, and says so if it cannot.
    }
#endif
}

bool is_reader_waiting_ahead() {
    const QMutexLocker Locked(&AHEAD_LOCK);
    return reader_ahead() && reader_ahead()->Child.is_waiting();
}

qint64 latest_reading_peak_bytes() {
    return LATEST_PEAK_BYTES.load();
}

void drop_reader_ahead() {
    const QMutexLocker Locked(&AHEAD_LOCK);
    reader_ahead().reset();
}

OutsideReadingResult read_outside_file(const QString& Kind, const QString& FilePath, JsonValue Request,
                                       const std::function<bool()>& ShouldStop) {
    const QString Program = reading_program();
    const ReadingBounds Bounds = reading_bounds_for(FilePath);
    std::optional<ReaderAhead> Ahead = take_reader_ahead(Program, Bounds);
    std::shared_ptr<QTemporaryDir> Folder = Ahead ? Ahead->Folder : make_reading_folder();
    Request.insert(QStringLiteral("file"), FilePath);
    JsonValue Envelope = JsonValue::object();
    Envelope.insert(QStringLiteral("kind"), Kind);
    Envelope.insert(QStringLiteral("request"), Request);
    Envelope.insert(QStringLiteral("cpu_seconds"), Bounds.CpuSeconds);
    ChildLimits Limits = limits_of(Bounds, *Folder);
    Limits.ShouldStop = ShouldStop;
    // The answer is read while the child's process goes; what it means waits for its ending.
    std::optional<JsonValue> Answer;
    Limits.OutputEnded = [&Answer](const QByteArray& Output) { Answer = answer_of(Output); };
    // A whole answer is all the reading wants of its process: its exit (the teardown of all
    // the memory it read with) is not waited for.
    Limits.IsAnswered = [&Answer] {
        return Answer && Answer->is_object() &&
               (Answer->find(QStringLiteral("reading")) != nullptr || Answer->find(QStringLiteral("error")) != nullptr);
    };
    ChildExchange Done;
    try {
        const QByteArray Input = write_json(Envelope, JsonStyle::Plan).toUtf8();
        Done = Ahead ? exchange_with_started_child(std::move(Ahead->Child), Input, Limits)
                     : exchange_with_child(Program, {READING_PROCESS_OPTION}, Input, Limits);
    } catch (const ChildProcessError& Error) {
        throw OutsideReadingError(quoted_name(FilePath) +
                                  QStringLiteral(" could not be read: the program could not start its reader (") +
                                  Error.message() + QStringLiteral(")."));
    }
    LATEST_PEAK_BYTES.store(Done.PeakResidentBytes);
    switch (Done.Ending) {
        case ChildEnding::Stopped:
            throw ReadInterrupted(QStringLiteral("The read was stopped."));
        case ChildEnding::TimedOut:
            throw OutsideReadingError(reading_time_text(FilePath));
        case ChildEnding::Signalled:
#ifndef Q_OS_WIN
            if (Done.Signal == SIGXCPU) {
                throw OutsideReadingError(reading_time_text(FilePath));
            }
            if (Done.Signal == SIGKILL || Done.Signal == SIGTERM || Done.Signal == SIGHUP || Done.Signal == SIGINT) {
                throw OutsideReadingError(reading_killed_text(FilePath));
            }
#endif
            throw OutsideReadingError(reading_crash_text(FilePath));
        case ChildEnding::TooMuchOutput:
            throw OutsideReadingError(reading_crash_text(FilePath));
        case ChildEnding::Exited:
        case ChildEnding::Answered:
            break;
    }
    if (!Answer) {
        Answer = answer_of(Done.Output);
    }
    if ((Done.Ending != ChildEnding::Answered && Done.ExitCode != 0) || !Answer->is_object()) {
        throw OutsideReadingError(reading_crash_text(FilePath));
    }
    const qint64 PeakBytes = std::max(Done.PeakResidentBytes, Answer->value(PEAK_BYTES_KEY).to_int());
    LATEST_PEAK_BYTES.store(PeakBytes);
    if (const JsonValue* Error = Answer->find(QStringLiteral("error"))) {
        throw_answered_error(*Error, FilePath);
    }
    OutsideReadingResult Result;
    Result.Reading = Answer->value(QStringLiteral("reading"));
    Result.Folder.Folder = std::move(Folder);
    Result.PeakResidentBytes = PeakBytes;
    return Result;
}
