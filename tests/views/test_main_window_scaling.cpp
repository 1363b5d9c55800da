// The main window on a small or scaled screen: with a proposal open in the maker it asks for
// no more room than a 1920x1080 display gives at 200 % (960x540 logical pixels), at the
// normal and at the "Large" text size.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "desktop/look/font_manager.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/organization_id.h"
#include "models/proposal.h"
#include "platform/app_paths.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/main_window_fixture.h"
#include "views/navigation_table.h"
#include "views/screen_contracts.h"

namespace {

class ScalingTest : public MainWindowFixture {
protected:
    void TearDown() override {
        write_test_file(QDir(data_dir_path()).filePath(QStringLiteral("config.json")), "{}");
        FontManager::reload();
        QApplication::setFont(FontManager::create_default_font());
        MainWindowFixture::TearDown();
    }

    void use_text_size(const char* Tier) {
        write_test_file(QDir(data_dir_path()).filePath(QStringLiteral("config.json")),
                        QByteArray(R"({"base_font_tier": ")") + Tier + "\"}");
        FontManager::reload();
        QApplication::setFont(FontManager::create_default_font());
    }
};

// What holds a window's minimum up: each part's own minimum, largest first.
QStringList tall_parts(QWidget& Root, bool IsWidth, int Bound) {
    QStringList Parts;
    for (QWidget* Each : Root.findChildren<QWidget*>()) {
        if (!Each->isVisible()) {
            continue;
        }
        const QSize Needed = Each->minimumSizeHint().expandedTo(Each->minimumSize());
        const int Extent = IsWidth ? Needed.width() : Needed.height();
        if (Extent > Bound) {
            Parts.append(QStringLiteral("%1 %2 %3")
                             .arg(Extent)
                             .arg(QString::fromLatin1(Each->metaObject()->className()), Each->objectName()));
        }
    }
    return Parts;
}

}  // namespace

TEST_F(ScalingTest, WithAProposalOpenTheWindowsMinimumFitsA1920By1080DisplayAt200Percent) {
    const QSize Screen(960, 540);
    for (const char* Tier : {"medium", "large"}) {
        SCOPED_TRACE(Tier);
        use_text_size(Tier);
        Proposal Record;
        Record.Title = QStringLiteral("Clean water for Kibera, with a title long enough to ask for room");
        Record.ContentHtml = QStringLiteral("<h1>Summary</h1><p>Boreholes for four schools.</p>");
        const qint64 Id = ProposalRepository().save(Record);
        auto Window = make_window();
        auto* Dashboard =
            qobject_cast<DashboardScreenBase*>(MainWindowProbe::built_screen(*Window, DASHBOARD_PAGE_INDEX));
        ASSERT_NE(Dashboard, nullptr);
        emit Dashboard->OpenProposalRequested(static_cast<int>(Id));
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->layout()->activate();
        const QSize Minimum = Window->minimumSizeHint().expandedTo(Window->minimumSize());
        EXPECT_LE(Minimum.width(), Screen.width())
            << tall_parts(*Window, true, Screen.width() / 3).join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(Minimum.height(), Screen.height())
            << tall_parts(*Window, false, Screen.height() / 4).join(QLatin1Char('\n')).toStdString();
        // A screen once visited and now hidden asks for no room of its own.
        for (int Page = 0; Page < content_stack(*Window)->count(); ++Page) {
            content_stack(*Window)->setCurrentIndex(Page);
            QApplication::processEvents();
        }
        content_stack(*Window)->setCurrentIndex(PROPOSAL_MAKER_PAGE_INDEX);
        QApplication::processEvents();
        Window->layout()->activate();
        const QSize Visited = Window->minimumSizeHint().expandedTo(Window->minimumSize());
        EXPECT_LE(Visited.width(), Screen.width()) << "after every screen was shown";
        EXPECT_LE(Visited.height(), Screen.height()) << "after every screen was shown";
        // On that screen each row of the maker shows all it holds: none is cut by its neighbours.
        Window->resize(Screen);
        QApplication::processEvents();
        for (const char* Row : {"ProposalHeaderBar", "ProposalRibbon", "ProposalStatusBar"}) {
            auto* Part = Window->findChild<QWidget*>(QString::fromLatin1(Row));
            ASSERT_NE(Part, nullptr) << Row;
            EXPECT_GE(Part->width(), Part->minimumSizeHint().width()) << Row;
        }
        // However many rows the ribbon's groups take at that width, none is cut: every tool
        // lies inside the ribbon, and the ribbon inside the window.
        auto* Ribbon = Window->findChild<QWidget*>(QStringLiteral("ProposalRibbon"));
        const QRect RibbonRect(Ribbon->mapTo(Window.get(), QPoint(0, 0)), Ribbon->size());
        EXPECT_LE(RibbonRect.bottom(), Window->height());
        for (QPushButton* Tool : Ribbon->findChildren<QPushButton*>()) {
            if (Tool->isVisibleTo(Ribbon)) {
                const int Bottom = Tool->mapTo(Ribbon, QPoint(0, Tool->height() - 1)).y();
                EXPECT_LT(Bottom, Ribbon->height()) << Tool->objectName().toStdString();
            }
        }
        // With room to spare the heading bar keeps its designed height.
        Window->resize(1280, 800);
        QApplication::processEvents();
        EXPECT_EQ(named<QWidget>(*Window, "widgetTopSearchPanel")->height(), 64);
        Window->close();
    }
}

// The Dashboard beside the rail on a 1920x1080 display at 200 % (960x540 logical pixels):
// its cards share the width there, at the normal and at the "Large" text size, with no
// sideways scrolling and no room asked beyond the display.
TEST_F(ScalingTest, TheDashboardFitsBesideTheRailAt200Percent) {
    // Two organisations (so the tiles show), a call with a deadline and a proposal of each.
    for (const auto& [Id, Name] : {std::pair{DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation")},
                                   std::pair{QStringLiteral("org-river"), QStringLiteral("River Trust Kenya")}}) {
        NGOProfile Profile;
        Profile.OrganizationId = Id;
        Profile.NGOName = Name;
        NGOProfileRepository().save(Profile);
        GrantCall Call;
        Call.Title = QStringLiteral("Rural Water Fund 2027: school sanitation and hygiene");
        Call.DonorName = QStringLiteral("Rural Water Fund");
        Call.OrganizationId = Id;
        Call.Deadline = QDate::currentDate().addDays(12);
        Proposal Record;
        Record.Title = QStringLiteral("Clean water for Kibera, with a title long enough to ask for room");
        Record.OrganizationId = Id;
        Record.GrantCallId = GrantCallRepository().save(Call);
        ProposalRepository().save(Record);
    }
    for (const char* Tier : {"medium", "large"}) {
        SCOPED_TRACE(Tier);
        use_text_size(Tier);
        auto Window = make_window();
        content_stack(*Window)->setCurrentIndex(DASHBOARD_PAGE_INDEX);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->resize(960, 540);
        QApplication::processEvents();
        Window->layout()->activate();
        const QSize Minimum = Window->minimumSizeHint().expandedTo(Window->minimumSize());
        EXPECT_LE(Minimum.width(), 960) << tall_parts(*Window, true, 300).join(QLatin1Char('\n')).toStdString();
        QWidget* Dashboard = MainWindowProbe::built_screen(*Window, DASHBOARD_PAGE_INDEX);
        auto* Scroll = Dashboard->findChild<QScrollArea*>();
        ASSERT_NE(Scroll, nullptr);
        // Laid out at the new width, the cards take no more than the viewport's width.
        const bool IsLaidOut =
            QTest::qWaitFor([Scroll] { return Scroll->widget()->width() <= Scroll->viewport()->width(); }, 5000);
        EXPECT_TRUE(IsLaidOut);
        EXPECT_LE(Scroll->widget()->width(), Scroll->viewport()->width())
            << tall_parts(*Scroll->widget(), true, 250).join(QLatin1Char('\n')).toStdString();
        Window->close();
    }
}
