/*
 * Checks how ProposalRepository keeps the versions of a proposal: compressed snapshots, numbering,
 * pruning, pinning, restoring and the refusal of snapshots it cannot read, and then the word count
 * that goes with a version. The fixture prepares a database, saves one proposal and keeps its id,
 * and the tests add versions to it through the store. Where they need damage or raw values, they
 * reach the same database with SQL behind the store's back. Each fixture test runs once per kind
 * of database, while the word count tests need none.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>
#include <QElapsedTimer>
#include <functional>

#include "storage/repositories/proposal_repository.h"
#include "tests/storage/migrations/head_schema.h"
#include "tests/storage/repositories/store_database.h"
#include "tests/support/page_html.h"
#include "tests/support/temp_home.h"

namespace {

// The part of a version that numbering, pruning and deletion decide on. Ids, times and texts are
// left out so that whole histories can be written down as expected lists.
struct Shape {
    int Number;
    bool IsManual;
    bool IsPinned;
    bool operator==(const Shape&) const = default;
};

// Lets googletest print a readable failure: {2, false, true} appears as "2p" and {1, true, false}
// as "1m". It must stay in the namespace of Shape, or the lookup by argument type would not find
// it.
std::ostream& operator<<(std::ostream& Out, const Shape& Version) {
    return Out << Version.Number << (Version.IsManual ? "m" : "") << (Version.IsPinned ? "p" : "");
}

QByteArray zlib_of(const QByteArray& Bytes) {
    // Size goes in as the room available, the worst case for this input, and comes back from
    // compress2 as the length really used, to which the buffer is then cut. The level matters too,
    // because a test compares these bytes with the stored ones.
    uLongf Size = compressBound(static_cast<uLong>(Bytes.size()));
    QByteArray Out(static_cast<qsizetype>(Size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Bytes.constData()),
              static_cast<uLong>(Bytes.size()), Z_DEFAULT_COMPRESSION);
    Out.resize(static_cast<qsizetype>(Size));
    return Out;
}

// One zlib stream of Count copies of Byte, made a megabyte at a time.
QByteArray zlib_of_repeated(char Byte, qsizetype Count) {
    const QByteArray Piece(1024 * 1024, Byte);
    z_stream Stream{};
    deflateInit(&Stream, Z_DEFAULT_COMPRESSION);
    QByteArray Out;
    char Chunk[64 * 1024];
    // The same piece is fed again and again, so the input is never held whole. For 2.5 MB the
    // rounds take 1, 1 and 0.5 MB, and the last one finishes the stream. Letting Left be 0 makes a
    // Count of 0 yield a valid stream of no bytes.
    for (qsizetype Left = Count; Left >= 0; Left -= Piece.size()) {
        const qsizetype Take = std::min(Left, Piece.size());
        // The cast is needed because zlib declares its input pointer without const by default;
        // deflate only reads from it.
        Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Piece.constData()));
        Stream.avail_in = static_cast<uInt>(Take);
        const int Flush = Left <= Piece.size() ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled chunk means that more output may be waiting inside zlib, so deflate
        // is called until it leaves room. Stopping earlier would lose part of the stream.
        do {
            Stream.next_out = reinterpret_cast<Bytef*>(Chunk);
            Stream.avail_out = sizeof Chunk;
            deflate(&Stream, Flush);
            Out.append(Chunk, static_cast<qsizetype>(sizeof Chunk - Stream.avail_out));
        } while (Stream.avail_out == 0);
        if (Flush == Z_FINISH) {
            break;
        }
    }
    deflateEnd(&Stream);
    return Out;
}

// The most memory this process has held at once, in MB.
qint64 peak_memory_mb() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    // Linux gives this figure in kilobytes. It is a high-water mark that never falls, so a test
    // has to compare two readings instead of using one.
    return Usage.ru_maxrss / 1024;
}

}  // namespace

class ProposalVersions : public TempHomeTest, public ::testing::WithParamInterface<DatabaseKind> {
protected:
    // The order matters: the base class provides home(), the database must be prepared there
    // before the store opens it, and the id returned by save() must go into _saved, because a
    // proposal without one cannot have versions.
    void SetUp() override {
        TempHomeTest::SetUp();
        _path = prepare_database(home(), GetParam());
        _store.emplace(_path);
        _saved.Title = QStringLiteral("Wells");
        _saved.ContentHtml = QStringLiteral("<p>first text</p>");
        _saved.Id = _store->save(_saved);
    }

    // A null Html means the saved text, while an empty but non-null one, such as
    // QStringLiteral(""), is stored as an empty snapshot; hence the test with isNull(). Only a
    // copy of the proposal is changed, and its row in the database keeps the first text. The
    // restore test relies on that.
    ProposalVersion add(bool IsManual = false, bool IsPinned = false, const QString& Html = QString()) {
        Proposal Record = _saved;
        if (!Html.isNull()) {
            Record.ContentHtml = Html;
        }
        return _store->create_version(Record, QStringLiteral("label"),
                                      IsManual ? VERSION_TRIGGER_MANUAL : VERSION_TRIGGER_AUTO_POLISH,
                                      QStringLiteral("Asha"), IsManual, IsPinned);
    }

    // Gives -1 if no listed version has the number. That includes a version with an unreadable
    // snapshot, since list_versions() leaves those out.
    qint64 version_id(int Number) const {
        for (const ProposalVersion& Version : _store->list_versions(*_saved.Id)) {
            if (Version.VersionNumber == Number) {
                return *Version.Id;
            }
        }
        return -1;
    }

    // The store lists the newest version first; prepending turns that round, so expected lists
    // read in ascending order.
    QList<Shape> shapes() const {
        QList<Shape> Out;
        for (const ProposalVersion& Version : _store->list_versions(*_saved.Id)) {
            Out.prepend({Version.VersionNumber, Version.IsManual, Version.IsPinned});
        }
        return Out;
    }

    QString _path;
    // Optional because the path it needs is known only once SetUp() has run.
    std::optional<ProposalRepository> _store;
    Proposal _saved;
};

TEST_P(ProposalVersions, StoresACompressedSnapshotAndReadsEveryFieldBack) {
    // Chosen to show that the text survives unchanged, including accents and a U+FEFF in its
    // midst. It has four words: "Résumé", "one", "two" and "three". The end of the heading and the
    // no-break space separate words, and the U+FEFF adds none.
    const QString Html = QStringLiteral("<h1>R\u00e9sum\u00e9</h1><p>\ufeffone two&nbsp;three</p>");
    const ProposalVersion Created = _store->create_version(
        [&] {
            Proposal P = _saved;
            P.ContentHtml = Html;
            return P;
        }(),
        QStringLiteral("Before polish"), VERSION_TRIGGER_AUTO_POLISH, QStringLiteral("Asha"), false, true);
    ASSERT_TRUE(Created.Id);
    EXPECT_EQ(Created.ProposalId, *_saved.Id);
    EXPECT_EQ(Created.VersionNumber, 1);
    EXPECT_EQ(Created.Label, QStringLiteral("Before polish"));
    EXPECT_EQ(Created.CreatedBy, QStringLiteral("Asha"));
    EXPECT_EQ(Created.Trigger, VERSION_TRIGGER_AUTO_POLISH);
    EXPECT_EQ(Created.ContentHtml, Html);
    EXPECT_EQ(Created.WordCount, 4);
    EXPECT_TRUE(Created.IsPinned);
    EXPECT_FALSE(Created.IsManual);
    // The record returned on creation must equal the stored one in full, so a caller need not read
    // it again.
    EXPECT_EQ(_store->get_version(*Created.Id), Created);
    EXPECT_EQ(_store->list_versions(*_saved.Id), QList<ProposalVersion>{Created});

    const QByteArray Blob =
        scalar_sql(_path, QStringLiteral("SELECT ContentCompressed FROM proposal_versions")).toByteArray();
    // A zlib stream made at the default level starts with these two bytes. The full comparison
    // below also fixes the encoding as UTF-8 and the compression level.
    EXPECT_TRUE(Blob.startsWith("\x78\x9c"));
    EXPECT_EQ(Blob, zlib_of(Html.toUtf8()));

    const ProposalVersion Empty = add(false, false, QStringLiteral(""));
    EXPECT_EQ(Empty.WordCount, 0);
    EXPECT_EQ(_store->get_version(*Empty.Id)->ContentHtml, QString());
    // An empty text is stored as a proper zlib stream of no bytes, not as an empty blob, so it can
    // be unpacked like the others.
    EXPECT_EQ(
        scalar_sql(_path, QStringLiteral("SELECT ContentCompressed FROM proposal_versions WHERE Id=?"), {*Empty.Id})
            .toByteArray(),
        zlib_of(QByteArray()));

    // Both columns may be NULL in a row, and they must read back as empty text instead of making
    // the version unreadable.
    execute_sql(_path, QStringLiteral("UPDATE proposal_versions SET Label=NULL, CreatedBy=NULL"));
    const ProposalVersion Bare = *_store->get_version(*Created.Id);
    EXPECT_TRUE(Bare.Label.isEmpty() && Bare.CreatedBy.isEmpty());

    // An unknown id is no error: reading gives nothing and listing gives an empty list.
    EXPECT_FALSE(_store->get_version(987654));
    EXPECT_TRUE(_store->list_versions(987654).isEmpty());
}

TEST_P(ProposalVersions, SummariesListEveryVersionAsStoredButItsSnapshot) {
    add(true, false, QStringLiteral("<p>first words</p>"));
    add(false, true, QStringLiteral("<p>second</p>"));
    // A snapshot that no longer inflates does not stop the list that never reads it.
    add(true, false, QStringLiteral("<p>third</p>"));
    execute_sql(_path, QStringLiteral("UPDATE proposal_versions SET ContentCompressed=? WHERE VersionNumber=3"),
                {QByteArray("not zlib")});
    // Version 3 is left out here because its snapshot cannot be unpacked, which leaves 2 and 1.
    // With their text cleared they must equal the summaries in every other field, word count
    // included.
    QList<ProposalVersion> Expected = _store->list_versions(*_saved.Id);
    ASSERT_EQ(Expected.size(), 2);
    for (ProposalVersion& Version : Expected) {
        Version.ContentHtml.clear();
    }
    const QList<ProposalVersion> Summaries = _store->list_version_summaries(*_saved.Id);
    ASSERT_EQ(Summaries.size(), 3);
    EXPECT_EQ(Summaries.at(0).VersionNumber, 3);
    // Skips version 3, the newest and therefore first summary, which the expected list lacks.
    EXPECT_EQ(Summaries.mid(1), Expected);
    EXPECT_TRUE(_store->list_version_summaries(987654).isEmpty());
}

TEST_P(ProposalVersions, RefusesAProposalThatWasNeverSaved) {
    Proposal Unsaved = _saved;
    Unsaved.Id.reset();
    try {
        _store->create_version(Unsaved, QStringLiteral("x"), VERSION_TRIGGER_MANUAL, QStringLiteral("Asha"), true);
        FAIL() << "an unsaved proposal has no versions";
    } catch (const ProposalStoreError& Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("Cannot version an unsaved proposal."));
    }
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT COUNT(*) FROM proposal_versions")).toInt(), 0);
}

TEST_P(ProposalVersions, NumbersPerProposalAndReusesOnlyTheHighestNumber) {
    Proposal Other = _saved;
    // Without an id, save() stores a second proposal instead of updating the first.
    Other.Id = _store->save([&] {
        Proposal P = _saved;
        P.Id.reset();
        return P;
    }());
    for (int I = 0; I < 3; ++I) {
        _store->create_version(Other, QStringLiteral("o"), VERSION_TRIGGER_MANUAL, QStringLiteral("x"), true);
    }
    EXPECT_EQ(add(true).VersionNumber, 1) << "other proposals' numbers play no part";
    const ProposalVersion Second = add(true);
    const ProposalVersion Third = add(true);
    // The next number is one above the highest still present. With 1, 2 and 3 stored, deleting 3
    // makes the next one 3 again; deleting 2 then leaves 3 as the highest, so the next is 4 and
    // the history reads 1, 3, 4.
    _store->delete_version(*Third.Id);
    EXPECT_EQ(add(true).VersionNumber, 3) << "the highest number is given again";
    _store->delete_version(*Second.Id);
    EXPECT_EQ(add(true).VersionNumber, 4) << "a gap below the highest number stays";
    EXPECT_EQ(shapes(), (QList<Shape>{{1, true, false}, {3, true, false}, {4, true, false}}));
}

TEST_P(ProposalVersions, PrunesOnlyTheOldestAutomaticVersions) {
    const int Max = MAX_AUTO_VERSIONS_PER_PROPOSAL;
    // Version 1 manual, 2 pinned, then automatic ones.
    add(true);
    add(false, true);
    // With a limit of 20 these are versions 3 to 22. The manual version 1 and the pinned version 2
    // do not count towards the limit.
    for (int I = 0; I < Max; ++I) {
        add();
    }
    QList<Shape> Expected{{1, true, false}, {2, false, true}};
    for (int N = 3; N < 3 + Max; ++N) {
        Expected.append({N, false, false});
    }
    EXPECT_EQ(shapes(), Expected) << "exactly the limit of automatic versions: nothing pruned";

    add(true);
    Expected.append({Max + 3, true, false});
    EXPECT_EQ(shapes(), Expected) << "a manual version prunes nothing at the limit";

    add();
    // Index 2 holds version 3, the oldest one that is neither manual nor pinned; the two before it
    // are protected by their flags.
    Expected.removeAt(2);
    Expected.append({Max + 4, false, false});
    EXPECT_EQ(shapes(), Expected) << "the next automatic version pushes out the oldest automatic one";

    // Unpinning version 2 makes it automatic again: 21 stay until the next creation removes two.
    _store->set_pinned(version_id(2), false);
    // Unpinning alone removes nothing; pruning happens when a version is created.
    EXPECT_EQ(shapes().size(), Expected.size());
    // With a limit of 20 the automatic versions are now 2, 4 to 22 and 24, which makes 21. Adding
    // 25 makes 22, so the two oldest, 2 and 4, have to go. What stays is 5 to 22, 24 and 25.
    add();
    QList<int> Automatic;
    for (const Shape& Version : shapes()) {
        if (!Version.IsManual && !Version.IsPinned) {
            Automatic.append(Version.Number);
        }
    }
    ASSERT_EQ(Automatic.size(), Max);
    EXPECT_EQ(Automatic.first(), 5) << "versions 2 and 4 went";
    EXPECT_EQ(Automatic.last(), Max + 5);
    EXPECT_EQ(shapes().first(), (Shape{1, true, false}));
}

TEST_P(ProposalVersions, DeletesOnlyManualVersions) {
    const ProposalVersion Automatic = add();
    const ProposalVersion PinnedAutomatic = add(false, true);
    const ProposalVersion PinnedManual = add(true, true);
    // Whether a version may be deleted depends on its manual flag alone. A pin neither permits it
    // for an automatic version nor prevents it for a manual one, as the deletion after the loop
    // shows.
    for (const ProposalVersion& Refused : {Automatic, PinnedAutomatic}) {
        try {
            _store->delete_version(*Refused.Id);
            FAIL() << "an automatic version was deleted";
        } catch (const VersionNotDeletableError& Error) {
            EXPECT_EQ(Error.message(), QStringLiteral("Only manual versions can be deleted."));
        }
    }
    _store->delete_version(*PinnedManual.Id);
    // Deleting an unknown id does nothing and raises nothing.
    _store->delete_version(99999);
    EXPECT_EQ(shapes(), (QList<Shape>{{1, false, false}, {2, false, true}}));
}

TEST_P(ProposalVersions, RenamesAndPinsWithoutTouchingTheSnapshot) {
    const ProposalVersion Version = add();
    // The surrounding blanks are deliberate: a label is stored as given, without trimming.
    _store->rename_version(*Version.Id, QStringLiteral("  Board draft  "));
    _store->set_pinned(*Version.Id, true);
    // Comparing whole records shows that neither call changed the text, the number or the creation
    // time along the way.
    ProposalVersion Expected = Version;
    Expected.Label = QStringLiteral("  Board draft  ");
    Expected.IsPinned = true;
    EXPECT_EQ(*_store->get_version(*Version.Id), Expected);
    _store->rename_version(*Version.Id, QString());
    EXPECT_EQ(_store->get_version(*Version.Id)->Label, QString());
    // Renaming or pinning an unknown id passes without an error.
    _store->rename_version(5555, QStringLiteral("nobody"));
    _store->set_pinned(5555, true);
}

TEST_P(ProposalVersions, RestoreTakesTheSafetySnapshotFirstThenTheRestoredVersion) {
    // Odd numbers become automatic versions and even ones manual, each with its own text, so that
    // the restored one can be recognised.
    for (int N = 1; N <= 7; ++N) {
        add(N % 2 == 0, false, QStringLiteral("<p>text of %1</p>").arg(N));
    }
    // The list runs 7, 6, 5, 4, 3 and so on, so index 4 is version 3.
    const qint64 Third = *_store->list_versions(*_saved.Id).at(4).Id;
    // An old time makes sure that the time set by the restore differs, even if the whole test runs
    // within one second.
    execute_sql(_path, QStringLiteral("UPDATE proposals SET UpdatedAt='2001-01-01T00:00:00'"));
    const Proposal Before = *_store->get_by_id(*_saved.Id);

    const Proposal Restored = _store->restore_version(*_saved.Id, Third, QStringLiteral("Ravi"));
    // The returned record still carries the old UpdatedAt. Only the stored row has the new time,
    // which is why the row is compared separately below.
    Proposal Expected = Before;
    Expected.ContentHtml = QStringLiteral("<p>text of 3</p>");
    EXPECT_EQ(Restored, Expected) << "the returned record is the one handed to save";

    const Proposal Stored = *_store->get_by_id(*_saved.Id);
    EXPECT_EQ(Stored.ContentHtml, QStringLiteral("<p>text of 3</p>"));
    EXPECT_NE(Stored.UpdatedAt, Before.UpdatedAt);
    Proposal Unchanged = Stored;
    Unchanged.UpdatedAt = Before.UpdatedAt;
    EXPECT_EQ(Unchanged, Expected);

    const QList<ProposalVersion> Versions = _store->list_versions(*_saved.Id);
    ASSERT_EQ(Versions.size(), 9);
    const ProposalVersion& Restoring = Versions.at(0);
    const ProposalVersion& Safety = Versions.at(1);
    EXPECT_EQ(Safety.VersionNumber, 8);
    EXPECT_EQ(Safety.Label, QStringLiteral("Before restore (safety snapshot)"));
    EXPECT_EQ(Safety.Trigger, QStringLiteral("auto-before-restore"));
    // This is the first text from SetUp() and not that of version 7, because add() creates
    // versions without saving the proposal. The snapshot has to come from the proposal's current
    // row.
    EXPECT_EQ(Safety.ContentHtml, Before.ContentHtml) << "the safety snapshot holds the text before the restore";
    EXPECT_EQ(Restoring.VersionNumber, 9);
    EXPECT_EQ(Restoring.Label, QStringLiteral("Restored from v3"));
    EXPECT_EQ(Restoring.Trigger, QStringLiteral("restored"));
    EXPECT_EQ(Restoring.ContentHtml, QStringLiteral("<p>text of 3</p>"));
    for (const ProposalVersion* Version : {&Safety, &Restoring}) {
        EXPECT_EQ(Version->CreatedBy, QStringLiteral("Ravi"));
        EXPECT_FALSE(Version->IsManual || Version->IsPinned);
    }
    EXPECT_LT(*Safety.Id, *Restoring.Id);
}

TEST_P(ProposalVersions, RestoresTheOldestVersionEvenWhenItsSafetySnapshotPrunesIt) {
    for (int N = 1; N <= MAX_AUTO_VERSIONS_PER_PROPOSAL; ++N) {
        add(false, false, QStringLiteral("<p>auto %1</p>").arg(N));
    }
    const ProposalVersion Oldest = _store->list_versions(*_saved.Id).last();
    ASSERT_EQ(Oldest.VersionNumber, 1);
    // The history is at its limit, so the safety snapshot pushes out version 1, the very one being
    // restored. Its text and number must therefore be read before that snapshot is created;
    // otherwise there would be nothing left to restore.
    const Proposal Restored = _store->restore_version(*_saved.Id, *Oldest.Id, QStringLiteral("Ravi"));
    EXPECT_EQ(Restored.ContentHtml, QStringLiteral("<p>auto 1</p>"));
    EXPECT_EQ(_store->get_by_id(*_saved.Id)->ContentHtml, QStringLiteral("<p>auto 1</p>"));
    EXPECT_FALSE(_store->get_version(*Oldest.Id));
    EXPECT_EQ(_store->list_versions(*_saved.Id).at(0).Label, QStringLiteral("Restored from v1"));
}

TEST_P(ProposalVersions, RestoreRefusesMissingAndForeignVersionsWithoutWriting) {
    const ProposalVersion Own = add();
    Proposal Other = _saved;
    Other.Id.reset();
    Other.ContentHtml = QStringLiteral("<p>someone else's text</p>");
    Other.Id = _store->save(Other);
    const ProposalVersion Foreign =
        _store->create_version(Other, QStringLiteral("o"), VERSION_TRIGGER_MANUAL, QStringLiteral("x"), true);
    // A dump of the database shows any write at all, not just an added version.
    const QStringList Before = database_dump(_path);

    // Each row has just one thing wrong: the missing proposal comes with an existing version and
    // the missing version with an existing proposal.
    const struct {
        const char* Name;
        qint64 ProposalId;
        qint64 VersionId;
        const char* Message;
    } Cases[] = {
        {"missing proposal", 777, *Own.Id, "Proposal or version not found."},
        {"missing version", *_saved.Id, 777, "Proposal or version not found."},
        {"another proposal's version", *_saved.Id, *Foreign.Id, "The version belongs to another proposal."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            _store->restore_version(Case.ProposalId, Case.VersionId, QStringLiteral("Ravi"));
            ADD_FAILURE() << "the restore went ahead";
        } catch (const ProposalStoreError& Error) {
            EXPECT_EQ(Error.message(), QString::fromLatin1(Case.Message));
        }
        // The checks have to come before the safety snapshot, or a refused restore would leave an
        // extra version behind.
        EXPECT_EQ(database_dump(_path), Before);
    }
}

TEST_P(ProposalVersions, ListSkipsAnUnreadableSnapshotAndLogsIt) {
    const QByteArray Valid = zlib_of("<p>ok</p>");
    // A zlib stream is a header of two bytes, the deflated data and a checksum of four. Dropping 2
    // bytes in front and 6 in all leaves the bare data, and cutting 3 from the end damages only
    // the checksum, so that the text is complete but the stream is not. The last blob unpacks
    // correctly and fails only when its bytes are decoded.
    const struct {
        const char* Name;
        QByteArray Blob;
    } Cases[] = {
        {"not zlib at all", QByteArray("<p>plain</p>")},
        {"raw deflate without the zlib header", Valid.mid(2, Valid.size() - 6)},
        {"truncated stream", Valid.left(Valid.size() - 3)},
        {"stream followed by other bytes", Valid + QByteArray("xyz")},
        {"text that is not UTF-8", zlib_of(QByteArray("caf\xe9", 4))},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Rows and log are cleared for each case, so that the message found below must come from
        // the present one.
        execute_sql(_path, QStringLiteral("DELETE FROM proposal_versions"));
        QFile::remove(crash_log_file());
        const ProposalVersion Good = add(true, false, QStringLiteral("<p>ok</p>"));
        const ProposalVersion Broken = add(true);
        execute_sql(_path, QStringLiteral("UPDATE proposal_versions SET ContentCompressed=? WHERE Id=?"),
                    {Case.Blob, *Broken.Id});

        EXPECT_EQ(_store->list_versions(*_saved.Id), QList<ProposalVersion>{Good});
        EXPECT_TRUE(crash_log_text().contains(QStringLiteral("Skipped version %1").arg(*Broken.Id)))
            << crash_log_text().toStdString();
        // Listing skips a broken version to keep the others usable, but asking for that version by
        // id has to raise an error.
        EXPECT_THROW(_store->get_version(*Broken.Id), UnreadableRowError);
    }
}

// A copied folder may hold a small snapshot that unpacks to far more than any document the
// program keeps. It is refused by name while it is unpacked, costing neither the memory nor
// the time of its whole text, and the rest of the history stays usable.
TEST_P(ProposalVersions, ASnapshotLargerThanTheProgramWritesIsRefusedByNameWithoutBeingHeld) {
    const ProposalVersion Good = add(true, false, QStringLiteral("<p>ok</p>"));
    Proposal Record = _saved;
    const ProposalVersion Huge = _store->create_version(Record, QStringLiteral("Before import"), VERSION_TRIGGER_MANUAL,
                                                        QStringLiteral("Asha"), true);
    // One byte over the limit is the smallest size that must be refused. A run of a single letter
    // compresses extremely well, which keeps the blob small.
    const QByteArray Blob = zlib_of_repeated('a', MAX_SNAPSHOT_BYTES + 1);
    ASSERT_LT(Blob.size(), 1024 * 1024) << "a small blob in the row";
    execute_sql(_path, QStringLiteral("UPDATE proposal_versions SET ContentCompressed=? WHERE Id=?"), {Blob, *Huge.Id});
    const QStringList Before = database_dump(_path);
    // Taken only after the blob is built and the dump made, so their cost is already part of the
    // mark and does not count against the reads below.
    const qint64 MemoryBefore = peak_memory_mb();
    QElapsedTimer Clock;
    Clock.start();

    // Works because summaries never unpack a snapshot.
    EXPECT_EQ(_store->list_version_summaries(*_saved.Id).size(), 2) << "the history still lists it";
    EXPECT_EQ(_store->list_versions(*_saved.Id), QList<ProposalVersion>{Good});
    EXPECT_TRUE(crash_log_text().contains(QStringLiteral("Skipped version %1").arg(*Huge.Id)));
    // Reading and restoring must both fail with the same message, so restore_version() has to meet
    // the error before it writes anything.
    for (const auto& Read : std::initializer_list<std::function<void()>>{
             [&] { _store->get_version(*Huge.Id); },
             [&] { _store->restore_version(*_saved.Id, *Huge.Id, QStringLiteral("Asha")); }}) {
        try {
            Read();
            ADD_FAILURE() << "the snapshot was read";
        } catch (const UnreadableRowError& Error) {
            // The message names number, label and creation time so that a user can find the
            // version. The time is shown with a blank for the T, for example 2001-01-01 00:00:00;
            // it is replaced in a copy, as Huge is const.
            EXPECT_EQ(Error.message(),
                      QStringLiteral("Version 2 \u201CBefore import\u201D of %1 cannot be opened. The version "
                                     "snapshot unpacks to more than 256 MB, more than this program ever stores for "
                                     "a version, so it was not written by this program. The other versions are not "
                                     "affected.")
                          .arg(QString(Huge.CreatedAt).replace(u'T', u' ')));
        }
    }
    EXPECT_EQ(database_dump(_path), Before) << "the refused restore wrote nothing";
    EXPECT_LT(Clock.elapsed(), 15000);
    // The limit given in the message is 256 MB, so holding the unpacked text even once would
    // exceed this bound.
    EXPECT_LT(peak_memory_mb() - MemoryBefore, 200) << "the text was not held";

    EXPECT_EQ(_store->get_version(*Good.Id)->ContentHtml, QStringLiteral("<p>ok</p>"));
    _store->delete_version(*Huge.Id);
    ProposalVersion GoodSummary = Good;
    GoodSummary.ContentHtml.clear();
    EXPECT_EQ(_store->list_version_summaries(*_saved.Id), QList<ProposalVersion>{GoodSummary})
        << "an unreadable manual version can be deleted";

    // The store never writes what it would refuse: three UTF-8 bytes a character, one past.
    Record.ContentHtml = QString(MAX_SNAPSHOT_BYTES / 3 + 1, QChar(0x4E16));
    // The limit counts bytes, not characters. Dividing by 3 and adding 1 always ends one to three
    // bytes past it: a limit of 10 would give 4 characters and 12 bytes. The length in characters
    // is only about a third of the limit, so a check on that would let the text through.
    EXPECT_THROW(_store->create_version(Record, QStringLiteral("Too big"), VERSION_TRIGGER_MANUAL,
                                        QStringLiteral("Asha"), true, false, 0),
                 ProposalStoreError);
    EXPECT_EQ(_store->list_version_summaries(*_saved.Id).size(), 1);
}

// The last argument names the runs after the kind of database. Googletest requires such names to
// be unique and to consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, ProposalVersions,
                         ::testing::Values(DatabaseKind::ChainHead, DatabaseKind::StoreCreated),
                         [](const auto& Info) { return std::string(database_kind_name(Info.param)); });

TEST(HtmlWordCount, CountsTheWordsOfTheDocumentsPlainText) {
    // A word is whatever stands between white space in the plain text, so the lone "&" in "Wells &
    // pumps" counts as one. No-break and em spaces separate words like ordinary ones.
    const struct {
        const char* Html;
        int Words;
    } Cases[] = {
        {"", 0},
        {"<p></p>", 0},
        {"<p>   </p>", 0},
        {"<p>one two</p><p>three</p>", 3},
        {"<p>one</p><p>two</p>", 2},  // blocks break words without any space in the source
        {"<ul><li>a</li><li>b</li></ul>", 2},
        {"<table><tr><td>x</td><td>y</td></tr></table>", 2},
        {"<p>line<br>break</p>", 2},
        {"<p>bold<b>ly</b> said</p>", 2},  // inline markup joins letters
        {"<p>a&nbsp;b&#x2003;c</p>", 3},
        {"<p>Wells &amp; pumps</p>", 3},
        {"<html><head><title>Not counted</title><style>p { color: red }</style></head><body>x</body></html>", 1},
        {"plain text without markup", 4},
        {"<p>\u0928\u092e\u0938\u094d\u0924\u0947 \u4e16\u754c</p>", 2},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Html);
        EXPECT_EQ(html_word_count(QString::fromUtf8(Case.Html)), Case.Words);
    }
}

// A long body is read a run of blocks at a time: every shape counts as the whole document
// does, wherever the runs end.
TEST(HtmlWordCount, ALongBodyReadInSlicesCountsAsTheWholeDocument) {
    // These shapes hold places where a careless cut would change the count: nested lists and
    // tables, a ">" or "</p>" inside an attribute, and paragraphs inside a comment or a style
    // sheet.
    const char* Shapes[] = {
        "<p>one two</p><p>three</p>",
        "<p>bold<b>ly</b> said</p><p>x</p>",
        "<ul><li>a</li><li>b <ul><li>c</li></ul></li></ul><ol><li>d</li></ol>",
        "<table><tr><td>x</td><td><table><tr><td>y z</td></tr></table></td></tr></table><p>after</p>",
        "<p>line<br>break<br/>again</p><hr><p>rule</p>",
        "<p>a<span title=\"x > y\">b</span>c</p>",
        "<p title='a </p> b'>quoted</p>",
        "<!-- <p>not counted</p> --><p>counted</p>",
        "<p>unclosed<p>paragraphs<div>and a div</div>",
        "text at the top level<p>and a block</p>more top-level text",
        "<blockquote><p>q</p></blockquote><div><p>in</p> a div</div>",
        "<style>p { color: red } </p></style><p>styled</p>",
        "<h1>Heading</h1><h2>Sub</h2><p>Wells &amp; pumps&nbsp;here</p>",
        "<p>\u0928\u092e\u0938\u094d\u0924\u0947 \u4e16\u754c</p>",
    };
    for (const char* Shape : Shapes) {
        SCOPED_TRACE(Shape);
        QString Body;
        // Forty copies make the body much longer than the largest slice of 300. The numbered
        // paragraph after each adds one word, so a run lost or read twice changes the total.
        for (int I = 0; I < 40; ++I) {
            Body += QString::fromUtf8(Shape) + QStringLiteral("<p>%1</p>").arg(I);
        }
        // And as the page writes itself, with margins of its own (its blocks in one root table).
        const QString Written = page_html_with_margins(Body);
        // Without that root table the third form would not test the case it is there for.
        ASSERT_TRUE(Written.contains(QStringLiteral("-qt-table-type: root")));
        for (const QString& Html :
             {Body,
              QStringLiteral("<html><head><title>Not counted</title><style>p { margin: 0 }</style></head>"
                             "<body style=\"font-size: 12pt\">") +
                  Body + QStringLiteral("</body></html>"),
              Written}) {
            // A slice longer than the text leaves the document in one piece, which gives the count
            // the sliced readings are compared with.
            const int Whole = html_word_count(Html, Html.size() + 1);
            // A slice of 1 asks for a cut at the earliest chance, 40 cuts at about the length of a
            // single shape, and 300 takes in several copies.
            for (const qsizetype Slice : {1, 40, 300}) {
                EXPECT_EQ(html_word_count(Html, Slice), Whole) << "slices of " << Slice;
            }
            // Read in runs indeed, but where the top level never closes (the page's own writing
            // always closes it).
            const bool IsClosed = Html == Written || !QString::fromUtf8(Shape).contains(QStringLiteral("unclosed"));
            // Guards against a test that passes because nothing was cut: a closed body must give
            // more than one run. With an unclosed paragraph at the top level there must be just
            // one, so the body is read whole.
            EXPECT_EQ(html_count_slices(Html, 300).size() > 1, IsClosed);
        }
    }
}
