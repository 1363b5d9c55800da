#include "utils/save_file.h"

#include <QSaveFile>

bool flush_and_commit(QSaveFile& File) {
    if (!File.flush()) {
        File.cancelWriting();
        File.commit();  // drops the temporary file now; reports the cancel
        return false;
    }
    return File.commit();
}

bool write_and_commit(QSaveFile& File, const QByteArray& Bytes) {
    if (File.write(Bytes) != Bytes.size()) {
        File.cancelWriting();
        File.commit();
        return false;
    }
    return flush_and_commit(File);
}
