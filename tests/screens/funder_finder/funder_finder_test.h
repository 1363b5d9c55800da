#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <array>
#include <atomic>
#include <memory>

#include "platform/thread_keeper.h"
#include "screens/funder_finder/reset_dialog.h"
#include "screens/funder_finder/screen.h"
#include "services/funders/fund_page_error.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/funder_finder_probe.h"
#include "tests/support/funder_finder_stand_ins.h"
#include "tests/support/temp_home.h"
#include "widgets/motion.h"

// The screen's controls, found by object name as a person finds them on screen.
template <class Widget>
Widget* named_child(const QWidget& Parent, const char* Name) {
    auto* Found = Parent.findChild<Widget*>(QString::fromLatin1(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}
inline QLabel* status_label(const QWidget& Screen) {
    return named_child<QLabel>(Screen, "FundStatus");
}
inline QString status_text(const QWidget& Screen) {
    return status_label(Screen)->text();
}
inline QPushButton* open_profile_button(const QWidget& Screen) {
    return named_child<QPushButton>(Screen, "OpenProfileButton");
}
inline QPushButton* open_settings_button(const QWidget& Screen) {
    return named_child<QPushButton>(Screen, "OpenSettingsButton");
}
inline QPushButton* find_again_button(const QWidget& Screen) {
    return named_child<QPushButton>(Screen, "FindAgainButton");
}
inline QPushButton* start_fresh_button(const QWidget& Screen) {
    return named_child<QPushButton>(Screen, "StartFreshButton");
}
inline QFrame* list_header(const QWidget& Screen) {
    return named_child<QFrame>(Screen, "FundListHeader");
}
inline QLineEdit* filter_input(const QWidget& Screen) {
    return named_child<QLineEdit>(Screen, "FundFilter");
}
inline QComboBox* sort_combo(const QWidget& Screen) {
    return named_child<QComboBox>(Screen, "FundSort");
}
inline QLabel* count_label(const QWidget& Screen) {
    return named_child<QLabel>(Screen, "FundCount");
}
// The list of fund cards: the cards (or a message) top to bottom, then a stretch.
inline QWidget* list_host(const QWidget& Screen) {
    return named_child<QWidget>(Screen, "FundList");
}
inline QLayout* list_layout(const QWidget& Screen) {
    return list_host(Screen)->layout();
}

// The Start fresh dialog's confirm input and delete button.
inline QLineEdit* confirm_input(const QWidget& Dialog) {
    return named_child<QLineEdit>(Dialog, "StartFreshConfirm");
}
inline QPushButton* delete_button(const QWidget& Dialog) {
    return named_child<QPushButton>(Dialog, "StartFreshDelete");
}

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
        for (int Index = 0; Index < list_layout(*Screen)->count(); ++Index) {
            if (QWidget* Card = list_layout(*Screen)->itemAt(Index)->widget()) {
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
        for (QPushButton* Button : list_host(*Screen)->findChildren<QPushButton*>()) {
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
