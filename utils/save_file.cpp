/*
 * Completes QSaveFile writes and works out the permissions for shared files. write_and_commit
 * checks the byte count and hands over to flush_and_commit, which replaces the target only after a
 * successful flush. Both take a file that is already open, and after either returns, the file is
 * finished and takes no more writes.
 */
#include "utils/save_file.h"

#include <QFile>
#include <QSaveFile>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

bool flush_and_commit(QSaveFile& File) {
    if (!File.flush()) {
        File.cancelWriting();
        File.commit();  // drops the temporary file now; reports the cancel
        return false;
    }
    return File.commit();
}

bool write_and_commit(QSaveFile& File, const QByteArray& Bytes) {
    // A failed write returns -1 and a partial one a smaller count, so one comparison catches both.
    if (File.write(Bytes) != Bytes.size()) {
        File.cancelWriting();
        // After cancelWriting(), commit() discards the temporary file and leaves the target
        // untouched.
        File.commit();
        return false;
    }
    return flush_and_commit(File);
}

namespace {

#ifdef Q_OS_UNIX
// The process's umask. Linux shows it in /proc without changing it; elsewhere it is read
// by setting it and putting it back at once.
mode_t current_umask() {
    QFile Status(QStringLiteral("/proc/self/status"));
    if (Status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& Line : Status.readAll().split('\n')) {
            if (Line.startsWith("Umask:")) {
                bool Parsed = false;
                // The mask is printed in octal, hence base 8: "0022" gives 18, which is 022.
                const uint Mask = Line.mid(6).trimmed().toUInt(&Parsed, 8);
                if (Parsed) {
                    return static_cast<mode_t>(Mask);
                }
            }
        }
    }
    const mode_t Mask = ::umask(022);
    ::umask(Mask);
    return Mask;
}
#endif

}  // namespace

QFileDevice::Permissions shared_file_permissions() {
    QFileDevice::Permissions Permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
#ifdef Q_OS_UNIX
    const mode_t Mask = current_umask();
    const std::pair<mode_t, QFileDevice::Permission> Bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner},  {S_IWUSR, QFileDevice::WriteOwner}, {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup}, {S_IROTH, QFileDevice::ReadOther},  {S_IWOTH, QFileDevice::WriteOther},
    };
    // A bit set in the mask takes its permission away: 022 removes write for group and others,
    // leaving 0644. Outside Unix all six permissions stay.
    for (const auto& [Bit, Permission] : Bits) {
        if ((Mask & Bit) != 0) {
            Permissions &= ~QFileDevice::Permissions(Permission);
        }
    }
#endif
    return Permissions;
}
