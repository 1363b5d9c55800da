// Bytes as the stored snapshot of a version (the ContentCompressed column of
// proposal_versions): unpacked directly, and read back through the proposal store as the
// version history reads it (the list without snapshots, one version with its snapshot, the
// list with every snapshot). A snapshot that cannot be used is the store's own refusal, the
// same on both roads; nothing may crash, hang or unpack past the store's limit, and a text
// read once packs and unpacks to itself.

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "storage/repositories/proposal_repository.h"
#include "storage/repositories/store_support.h"
#include "utils/sqlite_db.h"

namespace {

// One store for the run, with one proposal and one version of it, in a private home: the
// store's log never reaches the real one.
struct Store {
    QTemporaryDir Home;
    bool IsHomeSet = qputenv("HOME", Home.path().toUtf8());
    QTemporaryDir Folder;
    QString Path = QDir(Folder.path()).filePath(QStringLiteral("proposals.db"));
    std::optional<ProposalRepository> Proposals;
    qint64 ProposalId = 0;
    qint64 VersionId = 0;
    Store() {
        Proposals.emplace(Path);
        Proposal Record;
        Record.Title = QStringLiteral("Wells for schools");
        Record.ContentHtml = QStringLiteral("<p>Clean water</p>");
        ProposalId = Proposals->save(Record);
        Record.Id = ProposalId;
        VersionId = *Proposals
                         ->create_version(Record, QStringLiteral("Before import"), VERSION_TRIGGER_MANUAL,
                                          QStringLiteral("Asha"), true, false, 2)
                         .Id;
    }
};

void check_read(const QString& Html) {
    if (Html.toUtf8().size() > MAX_SNAPSHOT_BYTES || decompress_snapshot(compress_snapshot(Html)) != Html) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static Store Stored;
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    std::optional<QString> Unpacked;
    try {
        Unpacked = decompress_snapshot(Bytes);
        check_read(*Unpacked);
    } catch (const UnreadableRowError&) {
        // Refused: not one whole zlib stream, past the limit, or not UTF-8.
    }
    // Through the store as well when the first byte could begin a zlib stream (every
    // stream the store writes begins with 0x78), and one input in four else.
    if (Size == 0 || Data[0] % 4 != 0) {
        return 0;
    }
    try {
        SqliteConnection Connection = open_store_connection(Stored.Path);
        Connection.execute(QStringLiteral("UPDATE proposal_versions SET ContentCompressed = ? WHERE Id = ?"),
                           {Bytes, Stored.VersionId});
    } catch (const AppError&) {
        return 0;
    }
    // The history's list never reads the snapshot.
    if (Stored.Proposals->list_version_summaries(Stored.ProposalId).size() != 1) {
        std::abort();
    }
    std::optional<QString> Read;
    try {
        const std::optional<ProposalVersion> Version = Stored.Proposals->get_version(Stored.VersionId);
        if (!Version) {
            std::abort();
        }
        Read = Version->ContentHtml;
    } catch (const UnreadableRowError&) {
        // The same refusal, naming the version.
    }
    if (Read != Unpacked) {
        std::abort();
    }
    // The full list reads the same text (a refused one it would leave out and log, which
    // would only fill the log here).
    if (Read) {
        const QList<ProposalVersion> Versions = Stored.Proposals->list_versions(Stored.ProposalId);
        if (Versions.size() != 1 || Versions.first().ContentHtml != *Read) {
            std::abort();
        }
    }
    return 0;
}
