// Gallery sheets: the organisation profile's edit dialogs and the village paste box.
#include <QComboBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QWidget>
#include <memory>

#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "screens/ngo_profile/dialogs.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/identity_dialogs_probe.h"
#include "tests/support/profile_fixture.h"
#include "utils/clock.h"

namespace {

// The territory for one sheet, held in memory; the saved settings come back when the
// sheet goes.
template <class Dialog>
std::unique_ptr<Dialog> in_territory(const QString& Code, const std::function<std::unique_ptr<Dialog>()>& Build) {
    // The change is made on a freshly loaded copy of the settings and handed straight to the
    // locale service; nothing here saves it. The reload comes before Build, so a dialog that reads
    // the territory while it is being constructed already finds Code.
    auto Config = std::make_shared<AppConfig>(AppConfig::load());
    Config->currency_territory = Code;
    LocaleService::instance().reload(Config);
    std::unique_ptr<Dialog> Window = Build();
    // The territory holds for the whole process, not for one window: when one of these dialogs is
    // destroyed, the saved settings return for any other still alive. The lambda captures nothing,
    // so it can run after this function has returned.
    QObject::connect(Window.get(), &QObject::destroyed, [] { LocaleService::instance().reload(); });
    return opened(std::move(Window));
}

// Starts from the complete fixture and spoils it in chosen places, so the dialogs have uneven data
// to show. The fixed indexes need at least four certificates in the fixture and six entries in
// ALL_SDGS.
NGOProfile sample_profile() {
    NGOProfile Profile = complete_ngo_profile();
    Profile.FocusAreas.append(QStringLiteral("Clean water for schools"));
    // Removes by value: the sixth entry of ALL_SDGS goes wherever it stands in the profile's own
    // list.
    Profile.Sdgs.removeAll(ALL_SDGS.at(5));
    // Counted from today, so the certificate has 20 days left on whichever day the sheet is built;
    // a fixed date would drift into the past.
    Profile.LegalCertificates[1].ExpiryDate = local_today().addDays(20);
    Profile.LegalCertificates[3].Number.clear();
    return Profile;
}

std::unique_ptr<QWidget> build_focus_sheet() {
    // The dialog type is spelled out because it cannot be deduced from a lambda passed as a
    // std::function.
    return in_territory<FocusSdgsDialog>(QStringLiteral("IN"),
                                         [] { return std::make_unique<FocusSdgsDialog>(sample_profile()); });
}

std::unique_ptr<QWidget> build_legal_india_sheet() {
    return in_territory<LegalComplianceDialog>(
        QStringLiteral("IN"), [] { return std::make_unique<LegalComplianceDialog>(sample_profile()); });
}

// Built from a blank profile instead of sample_profile, so the two certificates below are the only
// ones it holds. One is permanent and carries a file path; the other has just a name and a number.
std::unique_ptr<QWidget> build_legal_neutral_sheet() {
    return in_territory<LegalComplianceDialog>(QStringLiteral("US"), [] {
        NGOProfile Profile;
        LegalCertificate Charity(QStringLiteral("501(c)(3)"));
        Charity.Number = QStringLiteral("EIN 12-3456789");
        Charity.IsPermanent = true;
        Charity.FilePath = QStringLiteral("/home/asha/Documents/irs-letter.pdf");
        LegalCertificate State(QStringLiteral("State charity licence"));
        State.Number = QStringLiteral("CH-20931");
        Profile.LegalCertificates = {Charity, State};
        return std::make_unique<LegalComplianceDialog>(Profile);
    });
}

std::unique_ptr<QWidget> build_contact_sheet() {
    return in_territory<ContactIdentityDialog>(QStringLiteral("IN"), [] {
        NGOProfile Profile = sample_profile();
        // Emptied after the fixture has been copied, so the dialog opens on a profile without a
        // registration date.
        Profile.RegistrationDate.reset();
        return std::make_unique<ContactIdentityDialog>(Profile);
    });
}

std::unique_ptr<QWidget> build_geography_sheet() {
    return in_territory<GeographyDialog>(QStringLiteral("IN"), [] {
        NGOProfile Profile = sample_profile();
        Profile.State = QStringLiteral("Odisha");
        Profile.Districts = {QStringLiteral("Koraput"), QStringLiteral("Rayagada")};
        Profile.Villages = {QStringLiteral("Kakiriguma"), QStringLiteral("Lamtaput"), QStringLiteral("Boipariguda")};
        Profile.IsAspirationalDistrict = true;
        return std::make_unique<GeographyDialog>(Profile);
    });
}

// Needs no territory, so it bypasses in_territory. The text mixes both separators: four names over
// three lines, the first two parted by a comma and the others by line breaks.
std::unique_ptr<QWidget> build_paste_villages_sheet() {
    auto Dialog = std::make_unique<PasteListDialog>();
    IdentityDialogsProbe::text_edit(*Dialog)->setPlainText(
        QStringLiteral("Kakiriguma, Lamtaput\nBoipariguda\nDasmantpur"));
    return opened(std::move(Dialog));
}

}  // namespace

// Stores function pointers only; a dialog is built, and its territory switched, when the gallery
// calls the entry.
void gallery::add_ngo_profile_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"profile-focus-sdgs-dialog", &build_focus_sheet, QSize(560, 640)},
                                    {"profile-legal-dialog-india", &build_legal_india_sheet, QSize(640, 640)},
                                    {"profile-legal-dialog-neutral", &build_legal_neutral_sheet, QSize(640, 640)},
                                    {"profile-contact-dialog", &build_contact_sheet, QSize(560, 640)},
                                    {"profile-geography-dialog", &build_geography_sheet, QSize(560, 640)},
                                    {"profile-paste-villages-dialog", &build_paste_villages_sheet, QSize(360, 300)},
                                });
}
