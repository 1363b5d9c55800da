// Gallery sheets: the writing preferences dialog over a profile that filled every list, on
// four of its panes, and in a window too narrow for the rail's labels.
#include <QApplication>
#include <QListWidget>
#include <memory>

#include "screens/ngo_profile/ai_preferences_dialog.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/ai_preferences_dialog_probe.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/writing_preferences_fixture.h"

namespace {

NGOProfile preferences_profile() {
    NGOProfile Profile = complete_ngo_profile();
    Profile.AIPreferences = filled_writing_preferences();
    return Profile;
}

// The dialog opened at Width × 660 on the pane Key, its preview refreshed for that width.
std::function<std::unique_ptr<QWidget>()> sheet_on(const QString& Key, int Width = 980) {
    return [Key, Width] {
        auto Dialog = gallery::opened(std::make_unique<AIPreferencesDialog>(preferences_profile()));
        const auto& Panes = AiPreferencesDialogProbe::panes();
        for (int Row = 0; Row < Panes.size(); ++Row) {
            if (Panes[Row].Key == Key) {
                AiPreferencesDialogProbe::rail(*Dialog)->setCurrentRow(Row);
            }
        }
        Dialog->resize(Width, 660);
        QApplication::processEvents();
        // What the countdown that the resize started would show once it ends.
        AiPreferencesDialogProbe::refresh_preview(*Dialog);
        return std::unique_ptr<QWidget>(std::move(Dialog));
    };
}

}  // namespace

void gallery::add_ai_preferences_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"ai-preferences-voice", sheet_on("voice"), QSize(980, 660)},
                                    {"ai-preferences-structure", sheet_on("structure"), QSize(980, 660)},
                                    {"ai-preferences-facts", sheet_on("facts"), QSize(980, 660)},
                                    {"ai-preferences-preview", sheet_on("preview"), QSize(980, 660)},
                                    {"ai-preferences-narrow", sheet_on("facts", 899), QSize(899, 660)},
                                });
}
