#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "platform/crash_logger.h"
#include "platform/fernet.h"
#include "services/local/secure_storage.h"
#include "tests/support/temp_home.h"

namespace {

using SecureStorageKeyTest = TempHomeTest;

QStringList key_files(const QString& DataDir) {
    return QDir(DataDir).entryList({QStringLiteral("storage.key*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

int mode_of(const QString& Path) {
    struct stat Info {};
    return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? static_cast<int>(Info.st_mode & 0777) : -1;
}

// Constructs a store in a child process that is killed with SIGKILL when key creation
// reaches Step, as a crash or power cut would stop it there.
void kill_key_writer_at(const QString& Step) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        SecureStorage::set_key_step_hook_for_tests([Step](const QString& Reached) {
            if (Reached == Step) {
                ::kill(::getpid(), SIGKILL);
            }
        });
        try {
            SecureStorage Store;
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(4);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << "the writer ended with status " << Status;
}

}  // namespace

TEST_F(SecureStorageKeyTest, AKillWhileTheFirstKeyIsWrittenLeavesNoKeyOrAWholeOne) {
    const struct {
        const char* Step;
        bool KeyLeft;
    } Cases[] = {{"written", false}, {"named", true}};
    for (const auto& Case : Cases) {
        TemporaryHome CaseHome;
        const QString DataDir = CaseHome.data_dir();
        kill_key_writer_at(QString::fromLatin1(Case.Step));
        const QString KeyPath = DataDir + QStringLiteral("/storage.key");
        ASSERT_EQ(QFileInfo::exists(KeyPath), Case.KeyLeft) << Case.Step;
        const QByteArray Left = Case.KeyLeft ? read_test_file(KeyPath) : QByteArray();
        if (Case.KeyLeft) {
            EXPECT_TRUE(fernet_key_is_valid(Left)) << "a named key is always whole";
        }

        // The next start has a usable key, the one left behind when there was one.
        SecureStorage Store;
        Store.add_sensitive_field(QStringLiteral("donor_iban"), QStringLiteral("DE89"));
        EXPECT_EQ(SecureStorage().get_sensitive_field(QStringLiteral("donor_iban")), QStringLiteral("DE89"))
            << Case.Step;
        const QByteArray Key = read_test_file(KeyPath);
        EXPECT_TRUE(fernet_key_is_valid(Key)) << Case.Step;
        if (Case.KeyLeft) {
            EXPECT_EQ(Key, Left) << "a whole key is never replaced";
        }
        EXPECT_EQ(mode_of(KeyPath), 0600) << Case.Step;
        EXPECT_EQ(key_files(DataDir), QStringList{QStringLiteral("storage.key")}) << "no half-made key stays";
    }
}

TEST_F(SecureStorageKeyTest, AKeyCutShortWithNoDataBehindItIsMadeAgain) {
    // What an older version left when it was killed between creating the key file and
    // writing it: from then on nothing could be saved.
    const QString DataDir = temp_home().data_dir();
    for (const QByteArray& Broken : {QByteArray(), QByteArray("cw_0x689RpI-jtRR7oE8h_eQ"), QByteArray(44, '\0')}) {
        TemporaryHome CaseHome;
        const QString CaseDir = CaseHome.data_dir();
        write_test_file(CaseDir + QStringLiteral("/storage.key"), Broken);

        SecureStorage Store;
        EXPECT_TRUE(fernet_key_is_valid(read_test_file(Store.key_file())));
        EXPECT_EQ(mode_of(Store.key_file()), 0600);
        Store.add_sensitive_field(QStringLiteral("machine_id"), QStringLiteral("abc"));
        EXPECT_EQ(SecureStorage().get_sensitive_field(QStringLiteral("machine_id")), QStringLiteral("abc"));
        // The unusable file is kept aside, never overwritten, and the change is logged
        // without any key in it.
        const QStringList Aside = QDir(CaseDir).entryList({QStringLiteral("storage.key.unusable-*")}, QDir::Files);
        ASSERT_EQ(Aside.size(), 1);
        EXPECT_EQ(read_test_file(CaseDir + QLatin1Char('/') + Aside.first()), Broken);
        const QByteArray Log = read_test_file(crash_log_file());
        EXPECT_TRUE(Log.contains("no usable key"));
        EXPECT_FALSE(Log.contains(read_test_file(Store.key_file())));
    }

    // With a data file beside it the key file stays exactly as it is: nothing is saved
    // over data that a key might still open.
    SecureStorage().add_sensitive_field(QStringLiteral("donor_iban"), QStringLiteral("DE89"));
    const QByteArray Token = read_test_file(DataDir + QStringLiteral("/secure_data.enc"));
    write_test_file(DataDir + QStringLiteral("/storage.key"), QByteArray());
    SecureStorage Store;
    EXPECT_EQ(read_test_file(Store.key_file()), QByteArray());
    EXPECT_THROW(Store.add_sensitive_field(QStringLiteral("api_key"), QStringLiteral("v")), SecureStorageError);
    EXPECT_EQ(read_test_file(DataDir + QStringLiteral("/secure_data.enc")), Token);
}
