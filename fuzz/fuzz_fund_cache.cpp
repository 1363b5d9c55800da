// Bytes as the funder caches on disk: the saved open-fund list and one fund's saved call
// page, read as the Funder Finder reads them at start. A file that cannot be used gives
// nothing; nothing may crash or hang.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "storage/repositories/fund_call_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static QTemporaryDir Folder;
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    const FundCallCache Pages(Folder.path());
    for (const QString& Name : {FEED_FILE_NAME, QFileInfo(Pages.path_for(QStringLiteral("fund-1"))).fileName()}) {
        QFile File(QDir(Folder.path()).filePath(Name));
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        File.write(Bytes);
    }
    FundFeedCache(Folder.path()).load();
    Pages.load(QStringLiteral("fund-1"));
    return 0;
}
