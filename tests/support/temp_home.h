#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class HeldPort;

// Points HOME, the XDG folders and the per-user settings store at a fresh temporary
// folder for as long as it lives, and puts the environment back afterwards. Also forgets
// the one-time data folder move, so every test starts like a new process.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const;
    // <home>/Tallowmere_Data (not created).
    QString data_dir() const;
    // Sets an environment variable until this object goes; an empty optional unsets it.
    void set_env(const char* Name, const std::optional<QByteArray>& Value);

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QMap<QByteArray, std::optional<QByteArray>> _saved;
};

// Base fixture: each test gets its own TemporaryHome, and the local model server's address is a
// loopback port that refuses every connection, so a model server another program left running
// on the default port is never taken for this test's.
class TempHomeTest : public ::testing::Test {
protected:
    TempHomeTest();
    ~TempHomeTest() override;
    void SetUp() override;
    void TearDown() override;
    QString home() const { return _home->path(); }
    TemporaryHome& temp_home() { return *_home; }

private:
    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<HeldPort> _model_port;
};

// Moves HOME to a folder nested so deep that the data folder's path is DataDirLength
// characters long, and returns the new data folder (not created). Near the system's
// path length limit this lets a test have files that open but cannot be renamed to a
// longer name, whoever runs the test (root included).
QString move_home_deep(TemporaryHome& Home, int DataDirLength);

// Writes bytes to a file, creating its folder. Fails the test on error.
void write_test_file(const QString& Path, const QByteArray& Bytes);
QByteArray read_test_file(const QString& Path);
