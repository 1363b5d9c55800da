/*
 * Tests where the program keeps its data, how a folder under the former name is taken over, the
 * lock on that folder, and the lookup of environment variables under two prefixes. Asking for the
 * data folder first tries the move and then creates what is missing, so the order decides whether
 * old data is found. The outcome of the move is remembered for the whole process, and a test that
 * wants to act as the next start must reset it. Each folder test works below a temporary home.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/app_paths.h"
#include "platform/dev_env.h"
#include "tests/support/temp_home.h"

// Both names lie directly in the home folder, so the move is a rename within one parent.
class DataFolder : public TempHomeTest {
protected:
    QString current() const { return home() + QStringLiteral("/Tallowmere_Data"); }
    QString legacy() const { return home() + QStringLiteral("/Cinderbrook_Data"); }
};

TEST_F(DataFolder, FreshInstallCreatesTheFolderOnlyWhenAsked) {
    EXPECT_EQ(data_dir_path(), current());
    EXPECT_FALSE(QFileInfo::exists(current()));  // composing a path creates nothing
    EXPECT_FALSE(migrate_legacy_data_dir().has_value());
    EXPECT_EQ(data_dir(), current());
    EXPECT_TRUE(QFileInfo(current()).isDir());
}

TEST_F(DataFolder, FormerFolderIsMovedOnceWithItsContent) {
    write_test_file(legacy() + QStringLiteral("/proposals.db"), "db-bytes");
    write_test_file(legacy() + QStringLiteral("/logs/crash.log"), "old log");

    // The result is the old path when something was moved, and nothing otherwise.
    const auto Moved = migrate_legacy_data_dir();
    ASSERT_TRUE(Moved.has_value());
    EXPECT_EQ(*Moved, legacy());
    EXPECT_FALSE(QFileInfo::exists(legacy()));
    EXPECT_EQ(read_test_file(current() + QStringLiteral("/proposals.db")), QByteArray("db-bytes"));
    EXPECT_EQ(read_test_file(current() + QStringLiteral("/logs/crash.log")), QByteArray("old log"));

    // Same process: the remembered answer, without touching the disk again.
    EXPECT_EQ(migrate_legacy_data_dir(), Moved);
    // Next start of the program: nothing left to move.
    reset_legacy_migration_state_for_tests();
    EXPECT_FALSE(migrate_legacy_data_dir().has_value());
}

// An existing current folder wins: the contents are not merged, and the former folder stays as it
// was.
TEST_F(DataFolder, BothFoldersPresentNothingMoves) {
    write_test_file(legacy() + QStringLiteral("/a.txt"), "legacy");
    write_test_file(current() + QStringLiteral("/b.txt"), "current");
    EXPECT_FALSE(migrate_legacy_data_dir().has_value());
    EXPECT_EQ(read_test_file(legacy() + QStringLiteral("/a.txt")), QByteArray("legacy"));
    EXPECT_FALSE(QFileInfo::exists(current() + QStringLiteral("/a.txt")));
}

TEST_F(DataFolder, LegacyPlainFileIsNotMoved) {
    write_test_file(legacy(), "not a folder");
    // data_dir tries the move before it creates the folder, so an empty new folder shows that the
    // plain file was passed over.
    EXPECT_EQ(data_dir(), current());
    EXPECT_TRUE(QFileInfo(legacy()).isFile());
    EXPECT_TRUE(QDir(current()).isEmpty());
}

TEST_F(DataFolder, PlainFileUnderTheCurrentNameFailsCreation) {
    write_test_file(current(), "in the way");
    EXPECT_THROW(data_dir(), DataDirError);
    // The flag is set even though creation failed: no second attempt in this process.
    EXPECT_FALSE(migrate_legacy_data_dir().has_value());
}

namespace {

// Makes a folder refuse renames inside it: read-only for a normal user, immutable for root
// (who may write anywhere). Returns false when neither can be arranged here.
bool lock_folder(const QString& Path, bool Locked) {
    const QByteArray Native = Path.toUtf8();
    // Renaming an entry needs write permission on the folder that holds it, which mode 0555 takes
    // away. Root is not bound by mode bits, hence the immutable flag for that case.
    if (geteuid() != 0) {
        return chmod(Native.constData(), Locked ? 0555 : 0755) == 0;
    }
    const int Fd = open(Native.constData(), O_RDONLY | O_DIRECTORY);
    if (Fd < 0) {
        return false;
    }
    int Flags = 0;
    // The present flags are read first so that only the immutable bit changes and the folder's
    // other attributes survive.
    bool Ok = ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    if (Ok) {
        Flags = Locked ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
        Ok = ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    }
    close(Fd);
    return Ok;
}

}  // namespace

TEST_F(DataFolder, RefusedRenameLeavesTheFormerFolderAndIsNotRetried) {
    write_test_file(legacy() + QStringLiteral("/proposals.db"), "x");
    // It is the home folder that gets locked, as the parent of both names; locking the former
    // folder itself would not prevent its rename.
    if (!lock_folder(home(), true)) {
        GTEST_SKIP() << "this file system cannot refuse a rename to us";
    }
    const auto Moved = migrate_legacy_data_dir();
    // Unlocked before any check, since data_dir has to create a folder here and the temporary home
    // must be removable afterwards.
    lock_folder(home(), false);
    EXPECT_FALSE(Moved.has_value());
    EXPECT_TRUE(QFileInfo(legacy()).isDir());
    EXPECT_EQ(data_dir(), current());  // no second attempt: an empty current folder
    EXPECT_TRUE(QFileInfo(legacy() + QStringLiteral("/proposals.db")).isFile());
    EXPECT_TRUE(QDir(current()).isEmpty());
}

TEST_F(DataFolder, SubfoldersAreCreatedWithTheirParents) {
    // Accepts one name or a list of nested names; with no argument it gives the data folder
    // itself.
    EXPECT_EQ(data_subdir(QStringLiteral("backups")), current() + QStringLiteral("/backups"));
    EXPECT_EQ(data_subdir(QStringList{QStringLiteral("a"), QStringLiteral("b")}), current() + QStringLiteral("/a/b"));
    EXPECT_TRUE(QFileInfo(current() + QStringLiteral("/a/b")).isDir());
    EXPECT_EQ(data_subdir(), current());
}

TEST_F(DataFolder, OneLockPerFolderWhichNoChildProcessKeeps) {
    // The lock is a temporary that ends with this statement, so it cannot get in the way of the
    // next one.
    EXPECT_EQ(DataDirLock(current()).state(), DataDirLock::State::Unavailable);  // no folder yet
    ASSERT_TRUE(create_private_data_dir());
    // Declared outside the block so that the child outlives First.
    QProcess Child;
    {
        const DataDirLock First(current());
        ASSERT_EQ(First.state(), DataDirLock::State::Taken);
        struct stat Info {};
        ASSERT_EQ(::stat(QFile::encodeName(current() + QStringLiteral("/tallowmere.lock")).constData(), &Info), 0);
        // The mask leaves only the permission bits: the lock file is readable and writable by its
        // owner alone.
        EXPECT_EQ(Info.st_mode & 0777, 0600u);
        // A second lock is refused even within the same process, so "elsewhere" also covers
        // another object in this program.
        EXPECT_EQ(DataDirLock(current()).state(), DataDirLock::State::HeldElsewhere);
        // A child started while the lock is held (a converter, the model server) gets no
        // share of it.
        Child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(Child.waitForStarted());
    }
    // First is gone but the child, sleeping for 30 s, still runs; if it had inherited the lock,
    // the state here would be HeldElsewhere.
    EXPECT_EQ(DataDirLock(current()).state(), DataDirLock::State::Taken);
    Child.kill();
    Child.waitForFinished();
}

TEST(ProgramFolder, ResourcesAreFoundIndependentlyOfTheWorkingFolder) {
    const QString Before = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    EXPECT_TRUE(QFileInfo(resources_dir()).isDir()) << resources_dir().toStdString();
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow. The check above uses EXPECT, which carries on after a failure, so this line is still
    // reached.
    QDir::setCurrent(Before);
}

class EnvLookup : public TempHomeTest {};

TEST_F(EnvLookup, CurrentPrefixThenFormerThenDefault) {
    const struct {
        const char* Current;  // nullptr: unset
        const char* Legacy;
        const char* Default;
        const char* Expected;
    } Cases[] = {
        {nullptr, "https://old.example/", "https://built.in", "https://old.example/"},
        {"", "https://old.example", "https://built.in", "https://old.example"},
        {"https://new.example", "https://old.example", "https://built.in", "https://new.example"},
        {nullptr, nullptr, "https://built.in", "https://built.in"},
        {nullptr, "", nullptr, ""},
        {"  ", "https://old.example", "", "  "},
    };
    for (const auto& Case : Cases) {
        temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL",
                            Case.Current ? std::optional<QByteArray>(Case.Current) : std::nullopt);
        temp_home().set_env("CINDERBROOK_SERVICE_BASE_URL",
                            Case.Legacy ? std::optional<QByteArray>(Case.Legacy) : std::nullopt);
        // A null Default selects the call without a default argument, so both forms are covered.
        const QString Result =
            Case.Default ? env_with_legacy(QStringLiteral("SERVICE_BASE_URL"), QString::fromUtf8(Case.Default))
                         : env_with_legacy(QStringLiteral("SERVICE_BASE_URL"));
        EXPECT_EQ(Result, QString::fromUtf8(Case.Expected));
    }
}
