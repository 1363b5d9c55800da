// The Funders screen's sheets: an organisation in India with the shipped calls and a saved
// listing, the screen before any country is known, and the Start fresh dialog.

#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

#include "screens/funder_finder/reset_dialog.h"
#include "screens/funder_finder/screen.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/funder_finder_stand_ins.h"
#include "tests/support/temp_home.h"

namespace gallery {

namespace {

// Calls a public listing offered this month, saved for offline use.
QList<FundCall> saved_listing() {
    // Dates are counted from the day of the run, so the rows stay recently listed and still open
    // whenever the sheet is drawn. On 1 March 2026 the first row, 3 days back and 40 ahead, is
    // listed on 2026-02-26 and closes on 2026-04-10.
    const QDate Today = QDate::currentDate();
    const struct {
        const char* Id;
        const char* Name;
        const char* Funder;
        const char* Kind;
        int ListedDaysAgo;
        int DeadlineInDays;
        const char* Url;
    } Rows[] = {
        {"feed-girls-stem", "Girls in STEM Scholarships Programme", "Bharat Learning Foundation", "grant", 3, 40,
         "https://calls.example.org/girls-in-stem-scholarships-2026/"},
        {"feed-clean-water", "Clean Water for Rural Schools", "Rivers & Wells Trust", "grant", 6, 25,
         "https://calls.example.org/clean-water-rural-schools"},
        {"feed-climate-startups", "Climate Adaptation Startup Challenge", "Monsoon Ventures", "startup", 12, 70,
         "https://www.climate-challenge.example.net/"},
    };
    QList<FundCall> Funds;
    for (const auto& Row : Rows) {
        FundCall Fund;
        Fund.Id = QString::fromUtf8(Row.Id);
        Fund.FundName = QString::fromUtf8(Row.Name);
        Fund.FunderName = QString::fromUtf8(Row.Funder);
        Fund.Kind = QString::fromUtf8(Row.Kind);
        Fund.DetailUrl = QString::fromUtf8(Row.Url);
        // Country, summary and source are the same for each row, so they are set here and have no
        // column in the table.
        Fund.EligibleCountries = {QStringLiteral("IN")};
        Fund.Summary = QStringLiteral("Open to registered non-profits working in India.");
        // The table counts days back as a positive number, hence the minus sign; the date is kept
        // as ISO text, year first.
        Fund.ListedOn = Today.addDays(-Row.ListedDaysAgo).toString(Qt::ISODate);
        Fund.Deadline = Today.addDays(Row.DeadlineInDays).toString(Qt::ISODate);
        Fund.SourceName = QStringLiteral("Open Calls Weekly");
        Funds.append(Fund);
    }
    return Funds;
}

// The screen on a home of its own; with a country, the organisation is in India, one listed
// call is already in Call Intake and the listing was saved an hour ago.
class FundersSheet : public QWidget {
public:
    // Everything the screen is to show is stored before the screen is built on the last line.
    // Without a country no profile, listing or call is saved at all.
    explicit FundersSheet(bool HasCountry) {
        // One path serves both the screen's options and the cache written below. If the two
        // differed, the screen would not look where the listing was saved.
        const QString CacheDir = QDir(_home.path()).filePath(QStringLiteral("fund_calls"));
        FunderFinderOptions Options = offline_funder_finder_options();
        Options.CacheDir = CacheDir;
        if (HasCountry) {
            NGOProfile Profile;
            Profile.NGOName = QStringLiteral("Asha Trust");
            Profile.Country = QStringLiteral("India");
            NGOProfileRepository().save(Profile);
            FundFeedCache(CacheDir).save(saved_listing(), QDateTime::currentDateTime().addSecs(-3600));
            GrantCall Added;
            // Title and donor repeat the name and funder of the second row of the listing, which
            // makes this the listed call that is already added. Change them together.
            Added.Title = QStringLiteral("Clean Water for Rural Schools");
            Added.DonorName = QStringLiteral("Rivers & Wells Trust");
            GrantCallRepository().save(Added);
        } else {
            // An empty first value stands for a country that is not known; this reader replaces
            // the one that came with the offline options.
            Options.SettingsReader = [] { return std::pair(QString(), QStringLiteral("user")); };
        }
        auto* Layout = new QVBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        // The screen is made without a parent; adding it to this widget's layout hands it over to
        // the sheet.
        Layout->addWidget(new FunderFinderScreen(nullptr, Options));
    }

private:
    // A member is constructed before the constructor's body runs, so its path can be used there,
    // and it stays after the constructor returns.
    TemporaryHome _home;
};

}  // namespace

void add_funder_finder_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"funders", [] { return std::make_unique<FundersSheet>(true); }, QSize(1280, 800)});
    Sheets.push_back({"funders_no_country", [] { return std::make_unique<FundersSheet>(false); }, QSize(1280, 800)});
    Sheets.push_back(
        {"start_fresh_dialog",
         [] {
             ResetPlan Plan;
             Plan.ProposalCount = 2;
             Plan.DraftCallIds = {4};
             Plan.SavedFileCount = 7;
             auto Dialog = opened(std::make_unique<StartFreshDialog>(Plan));
             // The field is found by its object name, which has to stay the same as in the dialog:
             // findChild gives null for a name it doesn't find.
             Dialog->findChild<QLineEdit*>(QStringLiteral("StartFreshConfirm"))->setText(QStringLiteral("Reset"));
             return std::unique_ptr<QWidget>(std::move(Dialog));
         },
         QSize()});
}

}  // namespace gallery
