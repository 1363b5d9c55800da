#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <array>
#include <atomic>
#include <memory>

#include "platform/thread_keeper.h"
#include "screens/funder_finder/screen.h"
#include "services/funders/fund_page_error.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/funder_finder_stand_ins.h"
#include "tests/support/temp_home.h"
#include "widgets/motion.h"

// Blocking calls that the test lets go one by one: call N waits until release(N).
class NumberedGate {
public:
    int enter() {
        const int Index = _entered++;
        _gates.at(static_cast<size_t>(Index)).acquire();
        return Index;
    }
    void release(int Index) { _gates.at(static_cast<size_t>(Index)).release(); }
    int entered() const { return _entered.load(); }

private:
    std::array<QSemaphore, 8> _gates;
    std::atomic<int> _entered{0};
};

// A Funders screen on the temporary home's database, with its caches in "cache" there,
// the catalogue above, the Settings region India chosen by the user and the offline
// stand-ins; a test replaces what it needs before make_screen.
class FunderFinderTest : public TempHomeTest {
public:
    void SetUp() override {
        TempHomeTest::SetUp();
        MotionFactory::set_reduced_motion(true);
        Opened = std::make_shared<QStringList>();
        Options = offline_funder_finder_options(Opened);
        Options.CacheDir = cache_dir();
        Options.Catalog = india_catalog();
        Options.SettingsReader = [this] { return Region; };
    }

    void TearDown() override {
        Screen.reset();
        // Workers the test released finish before the home goes.
        EXPECT_TRUE(QTest::qWaitFor([] { return kept_thread_count() == 0; }, 10000));
        TempHomeTest::TearDown();
    }

    QString cache_dir() const { return QDir(home()).filePath(QStringLiteral("cache")); }

    FunderFinderScreen& make_screen() {
        Screen = std::make_unique<FunderFinderScreen>(nullptr, Options);
        Screen->resize(1000, 700);
        return *Screen;
    }

    // Shown as the main window shows it, so the first refresh has run.
    FunderFinderScreen& show_screen() {
        make_screen().show();
        return *Screen;
    }

    void save_profile_country(const QString& Country, const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) {
        NGOProfile Profile;
        Profile.OrganizationId = OrganizationId;
        Profile.NGOName = QStringLiteral("Asha Trust");
        Profile.Country = Country;
        NGOProfileRepository().save(Profile);
    }

    // The fund ids of the cards on screen, top to bottom.
    QStringList card_ids() const {
        QStringList Ids;
        for (int Index = 0; Index < Screen->_list_layout->count(); ++Index) {
            if (QWidget* Card = Screen->_list_layout->itemAt(Index)->widget()) {
                for (QPushButton* Button : Card->findChildren<QPushButton*>()) {
                    if (Button->property("FunderAction").toString() == QStringLiteral("intake")) {
                        Ids.append(Button->property("FunderId").toString());
                    }
                }
            }
        }
        return Ids;
    }

    QPushButton* card_button(const QString& FundId, const QString& Action) const {
        for (QPushButton* Button : Screen->_list_host->findChildren<QPushButton*>()) {
            if (Button->property("FunderId").toString() == FundId &&
                Button->property("FunderAction").toString() == Action && Button->parent() != nullptr) {
                return Button;
            }
        }
        return nullptr;
    }

    std::pair<QString, QString> Region{QStringLiteral("IN"), QStringLiteral("user")};
    FunderFinderOptions Options;
    std::shared_ptr<QStringList> Opened;
    std::unique_ptr<FunderFinderScreen> Screen;
};
