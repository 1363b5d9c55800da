// Gallery sheet: the profile screen's fourteen cards for a new profile and for a full one,
// side by side, the full one with its Mission open for editing.
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "screens/ngo_profile/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "tests/support/profile_fixture.h"
#include "utils/clock.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Tall enough for every card of the two-column grid without scrolling.
constexpr int SHEET_HEIGHT = 1260;

// Every card has content, but with deliberate gaps: the fourth certificate loses its number and
// the third team member the bio. The fixture must hold at least that many of each.
NGOProfile full_profile() {
    NGOProfile Profile = every_card_filled_profile();
    Profile.LegalCertificates[1].ExpiryDate = local_today().addDays(20);
    Profile.LegalCertificates[3].Number.clear();
    Profile.Villages = {QStringLiteral("Velhe"), QStringLiteral("Khed"), QStringLiteral("Mulshi")};
    Profile.IsAspirationalDistrict = true;
    Profile.TeamMembers[2].Bio.clear();
    Profile.EstablishedYear = QStringLiteral("2009");
    Profile.ProposalsGeneratedCount = 7;
    return Profile;
}

std::unique_ptr<QWidget> build_profile_cards_sheet() {
    // The territory is switched in memory before either screen is constructed, and the saved
    // settings come back when the sheet is destroyed.
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->currency_territory = QStringLiteral("IN");
    LocaleService::instance().reload(Config);

    // Static, so the empty screen's database folder is still there after this function returns.
    static QTemporaryDir EmptyFolder;
    // The full profile goes to the default store and the empty screen gets a file of its own;
    // sharing one store would fill both halves.
    NGOProfileRepository FullStore;
    FullStore.save(full_profile());

    auto Sheet = std::make_unique<QWidget>();
    QObject::connect(Sheet.get(), &QObject::destroyed, [] { LocaleService::instance().reload(); });
    auto* Layout = new QHBoxLayout(Sheet.get());
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    auto* EmptyScreen = new NGOProfileScreen(NGOProfileRepository(QDir(EmptyFolder.path()).filePath("empty.db")));
    auto* FullScreen = new NGOProfileScreen(FullStore);
    // Adding the screens to the layout makes them children of the sheet, which then deletes them.
    Layout->addWidget(EmptyScreen);
    Layout->addWidget(FullScreen);
    // With no margins or spacing, 2560 leaves 1280 for each of the two screens.
    Sheet->resize(2560, SHEET_HEIGHT);
    Sheet->show();
    QApplication::processEvents();

    // Relies on Mission being the first card in the list.
    ProfileCard* Mission = NGOProfileScreenProbe::profile_cards(*FullScreen).constFirst();
    for (QPushButton* Button : Mission->findChildren<QPushButton*>()) {
        if (Button->text().endsWith(QStringLiteral("Edit"))) {
            QTest::mouseClick(Button, Qt::LeftButton);
            // Stops at the first match, because the click may change the card's buttons while the
            // list still holds the old pointers.
            break;
        }
    }
    QApplication::processEvents();
    // The card is looked up again after the click instead of reusing Mission, so this holds even
    // if editing rebuilt the cards. Without an editor the typing is skipped.
    if (auto* Editor = NGOProfileScreenProbe::profile_cards(*FullScreen).constFirst()->findChild<QTextEdit*>()) {
        // The caret goes to the end, so the typed sentence, with its leading space, continues the
        // existing text.
        Editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(Editor, QStringLiteral(" Next we open three more libraries"));
    }
    QApplication::processEvents();
    return Sheet;
}

}  // namespace

void gallery::add_profile_cards_sheets(std::vector<GallerySheet>& Sheets) {
    // SHEET_HEIGHT is also the height used while building, so the requested size matches the
    // layout already made.
    Sheets.push_back({"profile-cards", &build_profile_cards_sheet, QSize(2560, SHEET_HEIGHT)});
}
