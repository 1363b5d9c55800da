#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>

#include "platform/app_paths.h"
#include "tests/support/model_server_stub.h"

namespace {

std::optional<QByteArray> current_env(const char* Name) {
    const char* Value = std::getenv(Name);
    if (Value == nullptr) {
        return std::nullopt;
    }
    return QByteArray(Value);
}

void apply_env(const char* Name, const std::optional<QByteArray>& Value) {
    if (Value) {
        qputenv(Name, *Value);
    } else {
        qunsetenv(Name);
    }
}

}  // namespace

TemporaryHome::TemporaryHome() : _dir(std::make_unique<QTemporaryDir>()) {
    if (!_dir->isValid()) {
        throw std::runtime_error("could not create a temporary home folder");
    }
    const QString Root = _dir->path();
    QDir(Root).mkpath(QStringLiteral(".config"));
    QDir(Root).mkpath(QStringLiteral(".local/share"));
    QDir(Root).mkpath(QStringLiteral(".cache"));
    QDir(Root).mkpath(QStringLiteral(".local/state"));
    set_env("HOME", Root.toUtf8());
    set_env("XDG_CONFIG_HOME", (Root + QStringLiteral("/.config")).toUtf8());
    set_env("XDG_DATA_HOME", (Root + QStringLiteral("/.local/share")).toUtf8());
    set_env("XDG_CACHE_HOME", (Root + QStringLiteral("/.cache")).toUtf8());
    set_env("XDG_STATE_HOME", (Root + QStringLiteral("/.local/state")).toUtf8());
    // The per-session runtime folder, where copies of the program meet, is private too.
    QDir(Root).mkpath(QStringLiteral(".run"));
    QFile::setPermissions(Root + QStringLiteral("/.run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set_env("XDG_RUNTIME_DIR", (Root + QStringLiteral("/.run")).toUtf8());
    // Qt caches the settings folder on first use; point it here explicitly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Root + QStringLiteral("/.config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Root + QStringLiteral("/.config"));
    reset_legacy_migration_state_for_tests();
}

TemporaryHome::~TemporaryHome() {
    for (auto It = _saved.cbegin(); It != _saved.cend(); ++It) {
        apply_env(It.key().constData(), It.value());
    }
    reset_legacy_migration_state_for_tests();
    // Make the folder writable again so that removal succeeds after permission tests.
    QFile::setPermissions(_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString TemporaryHome::path() const {
    return _dir->path();
}

QString TemporaryHome::data_dir() const {
    return _dir->path() + QStringLiteral("/Tallowmere_Data");
}

void TemporaryHome::set_env(const char* Name, const std::optional<QByteArray>& Value) {
    if (!_saved.contains(QByteArray(Name))) {
        _saved.insert(QByteArray(Name), current_env(Name));
    }
    apply_env(Name, Value);
}

TempHomeTest::TempHomeTest() = default;
TempHomeTest::~TempHomeTest() = default;

void TempHomeTest::SetUp() {
    _home = std::make_unique<TemporaryHome>();
    _model_port = std::make_unique<HeldPort>();
    _home->set_env("OLLAMA_HOST", _model_port->host_value());
}

void TempHomeTest::TearDown() {
    _home.reset();
    _model_port.reset();
}

QString move_home_deep(TemporaryHome& Home, int DataDirLength) {
    const QString DataName = QStringLiteral("/Tallowmere_Data");
    QString Deep = Home.path();
    const int Wanted = DataDirLength - static_cast<int>(DataName.size());
    EXPECT_LT(Deep.size() + 2, Wanted);
    while (Deep.size() < Wanted) {
        // Components of at most 200 characters, well inside the limit on one name.
        const int Room = Wanted - static_cast<int>(Deep.size()) - 1;
        Deep += QLatin1Char('/') + QString(std::min(Room, 200), QLatin1Char('d'));
        if (Wanted - Deep.size() == 1) {  // no room for a separator and a name: lengthen this one
            Deep.chop(1);
            Deep += QStringLiteral("dd");
        }
    }
    EXPECT_TRUE(QDir().mkpath(Deep));
    Home.set_env("HOME", QFile::encodeName(Deep));
    return Deep + DataName;
}

void write_test_file(const QString& Path, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    ASSERT_EQ(File.write(Bytes), Bytes.size());
}

QByteArray read_test_file(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << Path.toStdString();
        return {};
    }
    return File.readAll();
}
