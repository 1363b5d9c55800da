#include "core/crash_logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "core/app_paths.h"
#include "utils/app_error.h"

namespace {

std::mutex LOG_MUTEX;

QString type_name(const std::exception& Error) {
    const char* Mangled = typeid(Error).name();
    int Status = 0;
    std::unique_ptr<char, void (*)(void*)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status),
                                                     std::free);
    return QString::fromUtf8(Status == 0 && Demangled ? Demangled.get() : Mangled);
}

void append_entry(const QString& Context, const QString& Body) {
    try {
        const QString Path = crash_log_file();
        const std::lock_guard<std::mutex> Lock(LOG_MUTEX);
        if (!QDir().mkpath(QFileInfo(Path).absolutePath())) {
            return;
        }
        QFile File(Path);
        if (!File.open(QIODevice::Append | QIODevice::WriteOnly)) {
            return;
        }
        const QString Stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // One write per entry, so entries from several threads never interleave.
        const QString Entry = QStringLiteral("[%1] %2\n%3\n\n").arg(Stamp, Context, Body);
        File.write(Entry.toUtf8());
    } catch (...) {
        // Logging must never become the error.
    }
}

} // namespace

QString crash_log_file() { return QDir(data_dir_path()).filePath(QStringLiteral("logs/crash.log")); }

void log_exception(const QString& Context, const std::exception& Error) {
    const QString Message = QString::fromUtf8(Error.what());
    const QString Type = type_name(Error);
    append_entry(Context, Message.isEmpty() ? Type : Type + QStringLiteral(": ") + Message);
}

void log_exception(const QString& Context, const QString& Description) { append_entry(Context, Description); }
