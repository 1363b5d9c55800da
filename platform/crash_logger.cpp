/*
 * Writes two kinds of failure to files in the data folder's logs folder: C++ errors as formatted
 * entries in crash.log, and fatal signals as raw stack dumps in segfault.log. The log_exception()
 * overloads meet in append_entry(), which opens the log anew for each entry under a lock and gives
 * up silently on failure. The signal path cannot allocate or lock, so install_segfault_handler()
 * prepares its descriptor, unwinder and stack beforehand. The two paths meet when an uncaught
 * error reaches on_terminate(), which logs it and then aborts, raising SIGABRT for the fault
 * handler if that is installed.
 */
#include "platform/crash_logger.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "platform/app_paths.h"
#include "platform/error_names.h"
#include "utils/app_error.h"
#include "utils/clock.h"

namespace {

std::mutex LOG_MUTEX;
// Guards PRESENTER while it is stored or copied, not while it runs.
std::mutex PRESENTER_MUTEX;
UnhandledErrorPresenter PRESENTER;

// The open segfault.log, or -1. Written by the fault handler only through write().
volatile int SEGFAULT_FD = -1;
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int MAX_DUMP_FRAMES = 128;

// __cxa_demangle() allocates its result with malloc, hence std::free as the deleter. A name it
// cannot decode, such as a plain C symbol, comes back unchanged.
QString demangle(const char* Name) {
    int Status = 0;
    std::unique_ptr<char, void (*)(void*)> Demangled(abi::__cxa_demangle(Name, nullptr, nullptr, &Status), std::free);
    return QString::fromUtf8(Status == 0 && Demangled ? Demangled.get() : Name);
}

// std::exception is polymorphic, so typeid gives the class that was thrown, not the base it was
// caught as.
QString type_name(const std::exception& Error) {
    return demangle(typeid(Error).name());
}

// "module(symbol+0x1f) [0x...]" from backtrace_symbols, as "  at symbol+0x1f (module)".
QString frame_line(const char* Symbol) {
    const QString Text = QString::fromUtf8(Symbol);
    const qsizetype Open = Text.indexOf(QLatin1Char('('));
    const qsizetype Close = Text.indexOf(QLatin1Char(')'), Open + 1);
    if (Open < 0 || Close < 0) {
        return QStringLiteral("  at ") + Text;
    }
    const QString Module = Text.left(Open);
    QString Function = Text.mid(Open + 1, Close - Open - 1);
    const qsizetype Plus = Function.indexOf(QLatin1Char('+'));
    const QString Name = Plus >= 0 ? Function.left(Plus) : Function;
    const QString Offset = Plus >= 0 ? Function.mid(Plus) : QString();
    if (Name.isEmpty()) {
        // No exported name: the module and the address inside it still find the line.
        return QStringLiteral("  at %1%2 (%3)").arg(QStringLiteral("??"), Offset, Module);
    }
    // "app(_Z3foov+0x1f) [0x...]" gives "  at foo()+0x1f (app)". The offset is split off first
    // because the demangler accepts the bare symbol alone.
    return QStringLiteral("  at %1%2 (%3)").arg(demangle(Name.toUtf8().constData()), Offset, Module);
}

// The frames an error of the program's own classes recorded, outermost first.
QStringList frame_lines(const std::exception& Error) {
    const auto* Own = dynamic_cast<const AppError*>(&Error);
    if (Own == nullptr || Own->stack_frames().empty()) {
        return {};
    }
    const std::vector<void*>& Frames = Own->stack_frames();
    // backtrace_symbols() returns one malloc block that holds both the array and its strings, so a
    // single free releases everything and the lines must be copied out before then.
    std::unique_ptr<char*, void (*)(void*)> Symbols(backtrace_symbols(Frames.data(), static_cast<int>(Frames.size())),
                                                    std::free);
    if (!Symbols) {
        return {};
    }
    QStringList Lines{QStringLiteral("Traceback (most recent call last):")};
    // The frames are stored innermost first; walking them backwards puts the failing call last,
    // next to the error message.
    for (int Index = static_cast<int>(Frames.size()) - 1; Index >= 0; --Index) {
        Lines << frame_line(Symbols.get()[Index]);
    }
    return Lines;
}

// Recurses into nested errors, so the root cause is printed first and the caught error last. The
// depth limit bounds a long chain: depths 0 to 15 unwrap their cause and depth 16 does not, which
// gives at most 17 errors, with the deepest causes dropped.
QStringList trace_lines(const std::exception& Error, int Depth = 0) {
    QStringList Lines;
    // The error this one was raised from comes first, as it happened first.
    if (Depth < 16) {
        try {
            std::rethrow_if_nested(Error);
        } catch (const std::exception& Cause) {
            Lines << trace_lines(Cause, Depth + 1) << QString()
                  << QStringLiteral("The above error was the direct cause of the following error:") << QString();
        } catch (...) {
            Lines << QStringLiteral("Unknown error") << QString()
                  << QStringLiteral("The above error was the direct cause of the following error:") << QString();
        }
    }
    Lines << frame_lines(Error);
    const QString Message = QString::fromUtf8(Error.what());
    const QString Type = type_name(Error);
    Lines << (Message.isEmpty() ? Type : Type + QStringLiteral(": ") + Message);
    return Lines;
}

// The lock covers folder creation as well as the write. A folder or file that cannot be opened
// loses the entry without a sign to the caller.
void append_entry(const QString& Context, const QString& Body) {
    try {
        const QString Path = crash_log_file();
        const std::lock_guard<std::mutex> Lock(LOG_MUTEX);
        create_private_data_dir();
        if (!QDir().mkpath(QFileInfo(Path).absolutePath())) {
            return;
        }
        QFile File(Path);
        if (!File.open(QIODevice::Append | QIODevice::WriteOnly)) {
            return;
        }
        const QString Stamp = local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // One write per entry, so entries from several threads never interleave.
        const QString Entry = QStringLiteral("[%1] %2\n%3\n\n").arg(Stamp, Context, Body);
        File.write(Entry.toUtf8());
    } catch (...) {
        // Logging must never become the error.
    }
}

// write() may take only part of the text, so the loop continues from where it stopped. An error or
// a zero result ends it, since a fault handler has nobody to report to.
void write_text(int Fd, const char* Text) {
    size_t Left = std::strlen(Text);
    while (Left > 0) {
        const ssize_t Done = ::write(Fd, Text, Left);
        if (Done <= 0) {
            return;
        }
        Text += Done;
        Left -= static_cast<size_t>(Done);
    }
}

// Returns string literals, so the handler needs no allocation or formatting.
const char* signal_title(int Signal) {
    switch (Signal) {
        case SIGSEGV:
            return "Fatal error: segmentation fault (SIGSEGV)\n";
        case SIGBUS:
            return "Fatal error: bus error (SIGBUS)\n";
        case SIGFPE:
            return "Fatal error: floating-point exception (SIGFPE)\n";
        case SIGILL:
            return "Fatal error: illegal instruction (SIGILL)\n";
        case SIGABRT:
            return "Fatal error: abort (SIGABRT)\n";
        default:
            return "Fatal error: signal\n";
    }
}

// Runs on the faulting thread: only async-signal-safe calls on the descriptor opened at
// install time (backtrace() was warmed up then, so it loads nothing now).
void on_fatal_signal(int Signal) {
    const int Fd = SEGFAULT_FD;
    if (Fd >= 0) {
        write_text(Fd, signal_title(Signal));
        write_text(Fd, "\nCurrent thread (most recent call first):\n");
        void* Frames[MAX_DUMP_FRAMES];
        // The frames go into a fixed array on the handler's stack, and backtrace_symbols_fd()
        // writes straight to the descriptor, whereas backtrace_symbols() would call malloc, which
        // may be the very thing that crashed. Deeper stacks lose their outermost frames.
        const int Count = backtrace(Frames, MAX_DUMP_FRAMES);
        backtrace_symbols_fd(Frames, Count, Fd);
        write_text(Fd, "\n");
    }
    // The handler was installed with SA_RESETHAND: the default action ends the process
    // as it would have ended without us, core dump and system report included.
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

[[noreturn]] void on_terminate() {
    // There is no current exception when std::terminate is called directly, for example by
    // destroying a thread that is still joinable.
    if (const std::exception_ptr Current = std::current_exception()) {
        log_exception(QStringLiteral("Unhandled exception"), Current);
    } else {
        log_exception(QStringLiteral("Unhandled exception"), QStringLiteral("std::terminate called without an error"));
    }
    std::abort();
}

}  // namespace

QString crash_log_file() {
    return QDir(data_dir_path()).filePath(QStringLiteral("logs/crash.log"));
}

QString segfault_log_file() {
    return QDir(data_dir_path()).filePath(QStringLiteral("logs/segfault.log"));
}

void log_exception(const QString& Context, const std::exception& Error) {
    QStringList Lines;
    try {
        Lines = trace_lines(Error);
    } catch (...) {
        // Building the trace can itself fail, for instance for lack of memory; the entry then
        // keeps the bare message without type or frames.
        Lines = {QString::fromUtf8(Error.what())};
    }
    append_entry(Context, Lines.join(QLatin1Char('\n')));
}

void log_exception(const QString& Context, const QString& Description) {
    append_entry(Context, Description);
}

// An exception_ptr can be examined only by rethrowing it. A null one writes no entry.
void log_exception(const QString& Context, const std::exception_ptr& Error) {
    if (!Error) {
        return;
    }
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& Caught) {
        log_exception(Context, Caught);
    } catch (...) {
        log_exception(Context, QStringLiteral("Unknown error"));
    }
}

void install_segfault_handler() {
    if (SEGFAULT_FD >= 0) {
        return;
    }
    int Fd = -1;
    try {
        const QString Path = segfault_log_file();
        create_private_data_dir();
        if (!QDir().mkpath(QFileInfo(Path).absolutePath())) {
            return;
        }
        // Appending keeps the dumps of earlier sessions, close-on-exec keeps the descriptor out of
        // programs started from here, and 0600 limits a newly created file to its owner.
        Fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (Fd < 0) {
            return;
        }
        const QByteArray Banner = QStringLiteral("\n===== session started %1 =====\n")
                                      .arg(local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                      .toUtf8();
        // A banner written only in part counts as failure too: the descriptor is closed and
        // SEGFAULT_FD stays -1.
        if (::write(Fd, Banner.constData(), static_cast<size_t>(Banner.size())) != Banner.size()) {
            ::close(Fd);
            return;
        }
    } catch (...) {
        if (Fd >= 0) {
            ::close(Fd);
        }
        return;
    }
    // backtrace() loads its unwinder on first use, which is not safe inside a handler.
    void* Warmup[2];
    backtrace(Warmup, 2);
    // Set before the handlers are installed, because on_fatal_signal() writes nothing while this
    // is -1. The descriptor is never closed after this point.
    SEGFAULT_FD = Fd;

    // A stack overflow leaves no stack for the handler: it runs on one of its own.
    static char ALTERNATE_STACK[64 * 1024];
    // The array is static because the system keeps using it after this function returns.
    // sigaltstack() applies to the calling thread alone.
    stack_t Alternate{};
    Alternate.ss_sp = ALTERNATE_STACK;
    Alternate.ss_size = sizeof(ALTERNATE_STACK);
    sigaltstack(&Alternate, nullptr);

    struct sigaction Action {};
    Action.sa_handler = &on_fatal_signal;
    sigemptyset(&Action.sa_mask);
    // SA_RESETHAND also means that a second fault of the same kind inside the handler ends the
    // process instead of looping; SA_ONSTACK selects the stack registered above.
    Action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int Signal : FATAL_SIGNALS) {
        sigaction(Signal, &Action, nullptr);
    }
}

QString unexpected_error_text(const QString& Message) {
    // Both values go in through one arg() call, so a "%2" inside the path or the message is not
    // taken for a placeholder.
    return QStringLiteral(
               "Something went wrong and has been logged to:\n%1\n\nYou can email this file for support.\n\n%2")
        .arg(crash_log_file(), Message);
}

void set_unhandled_error_presenter(UnhandledErrorPresenter Presenter) {
    const std::lock_guard<std::mutex> Lock(PRESENTER_MUTEX);
    PRESENTER = std::move(Presenter);
}

void install_global_excepthook() {
    std::set_terminate(&on_terminate);
}

void handle_unhandled_exception(const std::exception_ptr& Error) noexcept {
    // Logged before anything is shown, so the entry exists even if the presenter fails.
    log_exception(QStringLiteral("Unhandled exception"), Error);
    try {
        // Stays empty for a null pointer or for an error that is not a std::exception; the
        // presenter is still called then.
        QString Message;
        try {
            if (Error) {
                std::rethrow_exception(Error);
            }
        } catch (const std::exception& Caught) {
            Message = QString::fromUtf8(Caught.what());
        } catch (...) {
        }
        UnhandledErrorPresenter Presenter;
        {
            const std::lock_guard<std::mutex> Lock(PRESENTER_MUTEX);
            // Copied so that the call happens outside the lock: a presenter that led back here or
            // replaced itself would otherwise deadlock on this non-recursive mutex.
            Presenter = PRESENTER;
        }
        if (Presenter) {
            Presenter(Message);
        } else {
            const QByteArray Text = (unexpected_error_text(Message) + QLatin1Char('\n')).toUtf8();
            std::fwrite(Text.constData(), 1, static_cast<size_t>(Text.size()), stderr);
            std::fflush(stderr);
        }
    } catch (...) {
        // Showing the error must not become a second one; the log entry stands.
    }
}

QString error_class_name(const std::exception& Error) {
    const QString Name = type_name(Error);
    const qsizetype TemplateStart = Name.indexOf(QLatin1Char('<'));
    // The search for "::" runs backwards from the first "<", so qualifiers inside template
    // arguments are ignored: "app::Foo<ns::Bar>" has "<" at 8 and "::" at 3, giving
    // "Foo<ns::Bar>". Without a template, -1 starts the search at the end.
    const qsizetype Separator = Name.lastIndexOf(QStringLiteral("::"), TemplateStart < 0 ? -1 : TemplateStart);
    return Separator < 0 ? Name : Name.mid(Separator + 2);
}
