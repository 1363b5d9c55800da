// The Funders screen's sheets.

#include <QLineEdit>

#include "screens/funder_finder/reset_dialog.h"
#include "tests/gallery/gallery_sheet.h"

namespace gallery {

void add_funder_finder_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"start_fresh_dialog",
                      [] {
                          ResetPlan Plan;
                          Plan.ProposalCount = 2;
                          Plan.DraftCallIds = {4};
                          Plan.SavedFileCount = 7;
                          auto Dialog = opened(std::make_unique<StartFreshDialog>(Plan));
                          Dialog->ConfirmInput->setText(QStringLiteral("Reset"));
                          return std::unique_ptr<QWidget>(std::move(Dialog));
                      },
                      QSize()});
}

}  // namespace gallery
