// Gallery sheets: the landing screen on the seeded database, with every date counted from
// the day of the run: one organisation with its calls closing soon, the proposals to
// continue, all organisations together, and a fresh database.
#include <QVBoxLayout>

#include "platform/config.h"
#include "screens/dashboard/screen.h"
#include "services/dashboard/dashboard_metrics.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/dashboard_screen_probe.h"
#include "tests/support/dashboard_seed.h"
#include "tests/support/temp_home.h"

namespace {

// The screen on a home of its own, so the seed touches no other sheet's data.
class DashboardSheet : public QWidget {
public:
    DashboardSheet(bool IsSeeded, const QString& Hero, const QString& Scope) {
        if (IsSeeded) {
            seed_dashboard(QDate::currentDate());
        }
        AppConfig Config = AppConfig::load();
        Config.dashboard_hero = Hero;
        Config.save();
        auto* Layout = new QVBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        auto* Screen = new DashboardScreen();
        Layout->addWidget(Screen);
        DashboardScreenProbe::on_organization_selected(*Screen, Scope);
    }

private:
    TemporaryHome _home;
};

GallerySheet dashboard_sheet(const char* Name, bool IsSeeded, const QString& Hero, const QString& Scope,
                             QSize Size = QSize(1280, 800)) {
    return {Name, [=] { return std::make_unique<DashboardSheet>(IsSeeded, Hero, Scope); }, Size};
}

}  // namespace

void gallery::add_dashboard_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back(dashboard_sheet("dashboard", true, HERO_DEADLINES, DEFAULT_ORGANIZATION_ID));
    Sheets.push_back(dashboard_sheet("dashboard_resume", true, HERO_RESUME, DEFAULT_ORGANIZATION_ID));
    Sheets.push_back(dashboard_sheet("dashboard_all", true, HERO_DEADLINES, AGGREGATE_ORGANIZATION_ID));
    Sheets.push_back(dashboard_sheet("dashboard_empty", false, HERO_DEADLINES, DEFAULT_ORGANIZATION_ID));
    Sheets.push_back(
        dashboard_sheet("dashboard_1366x768", true, HERO_DEADLINES, DEFAULT_ORGANIZATION_ID, SMALL_SCREEN_SIZE));
}
