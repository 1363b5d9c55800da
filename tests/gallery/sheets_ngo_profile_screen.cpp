// Gallery sheets: the profile screen for a new organisation and for a full profile with
// its logo, an expiry warning and folded cards; the preview and the deletion dialog.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <memory>

#include "screens/ngo_profile/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "tests/support/profile_fixture.h"
#include "utils/clock.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Used both for laying out the screen in screen_on and for the list entries below, so the two stay
// equal.
const QSize SCREEN_SIZE(1280, 800);

// Made on the first call and removed at program exit. The logo and the databases lie here, so they
// outlast every screen that was opened on them.
QTemporaryDir& sheet_folder() {
    static QTemporaryDir Folder;
    return Folder;
}

// A round green mark on white, as an organisation's logo might look.
QString written_logo() {
    const QString Path = QDir(sheet_folder().path()).filePath(QStringLiteral("logo.png"));
    QImage Logo(240, 160, QImage::Format_RGB32);
    Logo.fill(Qt::white);
    QPainter Painter(&Logo);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(QColor(0x2e, 0x7d, 0x32));
    Painter.setPen(Qt::NoPen);
    // Centred on the 240 x 160 image with radius 60, the circle spans 60 to 180 across and 20 to
    // 140 down, so it stays clear of every edge.
    Painter.drawEllipse(QPoint(120, 80), 60, 60);
    // Painting is finished before the image is written to disk.
    Painter.end();
    Logo.save(Path);
    return Path;
}

// The complete fixture with a logo and an expiry 20 days from today, whatever the day. The Darpan
// id and the gallery photos are emptied, so the screen also has gaps to show.
NGOProfile filled_profile() {
    NGOProfile Profile = complete_ngo_profile();
    Profile.LogoPath = written_logo();
    Profile.EstablishedYear = QStringLiteral("2009");
    Profile.ProposalsGeneratedCount = 7;
    Profile.LegalCertificates[1].ExpiryDate = local_today().addDays(20);
    Profile.DarpanId.clear();
    Profile.GalleryPhotos.clear();
    return Profile;
}

// Opens the screen on its own database file in the sheet folder. Callers keep new and filled
// profiles under different file names, since a profile saved by one sheet would still be there for
// the next one using that file.
std::unique_ptr<NGOProfileScreen> screen_on(const NGOProfile& Profile, const QString& DbName) {
    NGOProfileRepository Store(QDir(sheet_folder().path()).filePath(DbName));
    // A profile without a name stands for a new organisation: nothing is saved, and the screen
    // starts from an untouched store.
    if (!Profile.NGOName.isEmpty()) {
        Store.save(Profile);
    }
    auto Screen = std::make_unique<NGOProfileScreen>(Store);
    Screen->resize(SCREEN_SIZE);
    Screen->show();
    QApplication::processEvents();
    return Screen;
}

std::unique_ptr<QWidget> empty_sheet() {
    return screen_on(NGOProfile(), QStringLiteral("empty.db"));
}

std::unique_ptr<QWidget> filled_sheet() {
    auto Screen = screen_on(filled_profile(), QStringLiteral("filled.db"));
    for (ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*Screen)) {
        if (Card->key() == QStringLiteral("Vision & Values") || Card->key() == QStringLiteral("Focus & SDGs")) {
            Card->set_collapsed(true);
        }
    }
    // Lets the folded cards settle into their new layout before the screen is handed over.
    QApplication::processEvents();
    return Screen;
}

// The dialog the screen opens, caught as it runs and kept as a picture of itself.
std::unique_ptr<QWidget> dialog_picture(const std::function<void(NGOProfileScreen&)>& Open,
                                        const std::function<void(QDialog&)>& Use) {
    auto Screen = screen_on(filled_profile(), QStringLiteral("dialogs.db"));
    QPixmap Picture;
    DialogHandlers Handlers;
    // Stands in for running a dialog: shows it, lets Use act on it, takes the picture and answers
    // Rejected, so the screen sees a cancelled dialog. Events are processed before and after Use,
    // so that it acts on a laid-out dialog and the grab includes its effect.
    Handlers.Exec = [&](QDialog& Dialog) {
        Dialog.show();
        QApplication::processEvents();
        Use(Dialog);
        QApplication::processEvents();
        Picture = Dialog.grab();
        return static_cast<int>(QDialog::Rejected);
    };
    {
        // The handlers apply only inside this block, while Open runs. Open therefore has to run
        // its dialog before returning; otherwise Picture stays null and the label is empty.
        const ScopedDialogHandlers Scoped(Handlers);
        Open(*Screen);
    }
    auto Label = std::make_unique<QLabel>();
    Label->setPixmap(Picture);
    Label->resize(Picture.size());
    return Label;
}

std::unique_ptr<QWidget> preview_sheet() {
    return dialog_picture([](NGOProfileScreen& Screen) { NGOProfileScreenProbe::on_preview_clicked(Screen); },
                          [](QDialog& Dialog) {
                              for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
                                  // Matched by ending, so anything put before the words, such as
                                  // an icon character, does not matter.
                                  if (Button->text().endsWith(QStringLiteral("Copy formatted"))) {
                                      Button->click();
                                  }
                              }
                          });
}

std::unique_ptr<QWidget> delete_sheet() {
    return dialog_picture(
        [](NGOProfileScreen& Screen) { NGOProfileScreenProbe::on_delete_profile_clicked(Screen); },
        [](QDialog& Dialog) { Dialog.findChild<QLineEdit*>()->setText(QStringLiteral("Asha Trust")); });
}

}  // namespace

void gallery::add_ngo_profile_screen_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"ngo_profile_empty", &empty_sheet, SCREEN_SIZE});
    Sheets.push_back({"ngo_profile_filled", &filled_sheet, SCREEN_SIZE});
    // Same builder as the entry above, called again for its own screen; only the requested size
    // differs.
    Sheets.push_back({"ngo_profile_filled_1366x768", &filled_sheet, SMALL_SCREEN_SIZE});
    Sheets.push_back({"profile_preview", &preview_sheet, QSize()});
    Sheets.push_back({"profile_delete", &delete_sheet, QSize()});
}
