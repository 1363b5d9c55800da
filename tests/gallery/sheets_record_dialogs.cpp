// Gallery sheets: the profile dialogs for the organisation's record, rows filled, and the
// full preview of the cover.
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <memory>

#include "screens/ngo_profile/record_dialogs.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/record_dialogs_probe.h"

namespace {

// A landscape-like picture drawn here, kept for the run of the gallery.
QString drawn_photo(const QString& Name, QSize Size, const QColor& Sky, const QColor& Ground) {
    static QTemporaryDir Folder;
    QImage Image(Size, QImage::Format_RGB32);
    QPainter Painter(&Image);
    QLinearGradient Gradient(0, 0, 0, Size.height());
    Gradient.setColorAt(0, Sky.lighter(130));
    Gradient.setColorAt(0.6, Sky);
    Gradient.setColorAt(0.61, Ground);
    Gradient.setColorAt(1, Ground.darker(140));
    Painter.fillRect(Image.rect(), Gradient);
    Painter.setBrush(QColor("#f4d35e"));
    Painter.setPen(Qt::NoPen);
    Painter.drawEllipse(QPoint(Size.width() * 3 / 4, Size.height() / 4), Size.height() / 8, Size.height() / 8);
    Painter.end();
    const QString Path = QDir(Folder.path()).filePath(Name);
    Image.save(Path, "JPG");
    return Path;
}

NGOProfile record_profile() {
    NGOProfile Profile = complete_ngo_profile();
    Profile.Tagline = QStringLiteral("Every girl in school");
    Profile.TeamMembers = {
        {"Asha Patil", "Director", "Staff", "Founded the evening classes in 2009.", "/profiles/asha/asha.jpg"},
        {"Ravi Kulkarni", "Treasurer", "Board", "Chartered accountant, Pune.", ""},
        {"Meena Joshi", "Field officer", "Staff", "", ""},
    };
    Profile.BankAccountNumber = QStringLiteral("50100234567890");
    Profile.BankIfsc = QStringLiteral("HDFC0001234");
    Profile.AnnualBudget = QStringLiteral("\u20B9 45,00,000");
    Profile.FundingHistory = {{"2023", "Tata Trusts", "12,00,000", "Girls' education"},
                              {"2021", "District collector", "3,50,000", "School toilets"}};
    Profile.SuccessStories.append(
        {QStringLiteral("A library in Velhe"),
         QStringLiteral("The village library opened in June with 400 books donated by parents. "
                        "Forty children now borrow a book every week."),
         QStringLiteral("/profiles/asha/library.jpg")});
    Profile.GalleryPhotos = {
        {drawn_photo("class.jpg", QSize(800, 600), QColor("#6fa8dc"), QColor("#6aa84f")), "A class in Velhe", "Schools",
         true},
        {drawn_photo("well.jpg", QSize(600, 900), QColor("#9fc5e8"), QColor("#b45f06")), "", "Water", false},
        {QStringLiteral("/profiles/asha/missing.jpg"), "Sports day", "Schools", true},
    };
    Profile.ApproachDescription = QStringLiteral("We work through school committees and mothers' groups.");
    Profile.Accreditations = {"GuideStar India Gold", "Credibility Alliance"};
    Profile.Awards = {"State award for girls' education 2019"};
    Profile.Partnerships = {"Zilla Parishad Pune", "Pratham"};
    Profile.CoverPage.CoverPhotoPath = Profile.GalleryPhotos.constFirst().FilePath;
    return Profile;
}

template <class Dialog>
std::function<std::unique_ptr<QWidget>()> sheet_of() {
    return [] { return gallery::opened(std::make_unique<Dialog>(record_profile())); };
}

std::unique_ptr<QWidget> build_cover_preview_sheet() {
    const CoverPageDialog Cover(record_profile());
    auto Preview = std::make_unique<QDialog>();
    Preview->setWindowTitle(QStringLiteral("\U0001F441 Preview \u00B7 Proposal Cover Page"));
    auto* Layout = new QVBoxLayout(Preview.get());
    auto* View = new QTextBrowser;
    View->setAccessibleName(QStringLiteral("Cover page preview"));
    View->setHtml(RecordDialogsProbe::preview_html(Cover));
    Layout->addWidget(View);
    Preview->resize(520, 680);
    return gallery::opened(std::move(Preview));
}

}  // namespace

void gallery::add_record_dialog_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"profile-team-dialog", sheet_of<TeamDialog>(), QSize(620, 640)},
                                    {"profile-financials-dialog", sheet_of<FinancialsDialog>(), QSize(620, 640)},
                                    {"profile-impact-dialog", sheet_of<ImpactStoriesDialog>(), QSize(600, 640)},
                                    {"profile-gallery-dialog", sheet_of<GalleryDialog>(), QSize(560, 640)},
                                    {"profile-cover-page-dialog", sheet_of<CoverPageDialog>(), QSize(640, 640)},
                                    {"profile-cover-page-preview", &build_cover_preview_sheet, QSize(520, 680)},
                                    {"profile-history-dialog", sheet_of<HistoryApproachDialog>(), QSize(560, 640)},
                                    {"profile-recognition-dialog", sheet_of<RecognitionDialog>(), QSize(560, 640)},
                                });
}
