// Bytes as the JSON a database column holds, read back through the store that wrote it:
// a grant call's lists (focus areas, required documents, checklist, goals), the
// organisation's profile and a proposal's own section names. The first byte chooses the
// column; the rest is its text. A column that cannot be used gives the store's own error or
// an empty value; nothing may crash or hang, and a record read once is saved and read again.

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <iterator>

#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "storage/repositories/store_support.h"
#include "utils/sqlite_db.h"

namespace {

struct Column {
    const char* Table;
    const char* Name;
};

const Column COLUMNS[] = {
    {"grant_calls", "FocusAreas"}, {"grant_calls", "RequiredDocuments"}, {"grant_calls", "Checklist"},
    {"grant_calls", "Sdgs"},       {"ngo_profiles", "DataJson"},         {"proposals", "CustomSectionNames"},
};

// One store for the run, its three records made once.
struct Stores {
    QTemporaryDir Folder;
    QString Path = QDir(Folder.path()).filePath(QStringLiteral("proposals.db"));
    qint64 CallId = 0;
    qint64 ProposalId = 0;
    Stores() {
        GrantCall Call;
        Call.Title = QStringLiteral("Clean water");
        CallId = GrantCallRepository(Path).save(Call);
        NGOProfileRepository(Path).get_or_create();
        Proposal Record;
        Record.Title = QStringLiteral("Wells for schools");
        ProposalId = ProposalRepository(Path).save(Record);
    }
};

void read_back(const Stores& Store, const Column& Chosen) {
    const QString Table = QString::fromLatin1(Chosen.Table);
    if (Table == u"grant_calls") {
        const GrantCallRepository Calls(Store.Path);
        if (const std::optional<GrantCall> Call = Calls.get_by_id(Store.CallId)) {
            Calls.save(*Call);
            if (!Calls.get_by_id(Store.CallId)) {
                std::abort();
            }
        }
    } else if (Table == u"ngo_profiles") {
        const NGOProfileRepository Profiles(Store.Path);
        if (const std::optional<NGOProfile> Profile = Profiles.get_by_organization()) {
            Profiles.save(*Profile);
            if (!Profiles.get_by_organization()) {
                std::abort();
            }
        }
    } else {
        const ProposalRepository Proposals(Store.Path);
        if (const std::optional<Proposal> Record = Proposals.get_by_id(Store.ProposalId)) {
            Proposals.save(*Record);
            if (!Proposals.get_by_id(Store.ProposalId)) {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static Stores Store;
    if (Size == 0) {
        return 0;
    }
    const Column& Chosen = COLUMNS[Data[0] % std::size(COLUMNS)];
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data) + 1, static_cast<qsizetype>(Size - 1));
    try {
        SqliteConnection Connection = open_store_connection(Store.Path);
        Connection.execute(
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(QLatin1String(Chosen.Table), QLatin1String(Chosen.Name)),
            {Text});
    } catch (const AppError&) {
        return 0;
    }
    try {
        read_back(Store, Chosen);
    } catch (const AppError&) {
        // A column the store reads as damaged.
    }
    // The next input starts from readable records again.
    try {
        SqliteConnection Connection = open_store_connection(Store.Path);
        Connection.execute(
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(QLatin1String(Chosen.Table), QLatin1String(Chosen.Name)),
            {Chosen.Table == QByteArray("ngo_profiles") ? QStringLiteral("{}") : QStringLiteral("[]")});
    } catch (const AppError&) {
    }
    return 0;
}
