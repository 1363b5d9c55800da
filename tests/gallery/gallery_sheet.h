#pragma once

#include <QApplication>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ProposalMakerScreen;
class QWidget;
struct Proposal;

namespace gallery {

struct GallerySheet {
    std::string Name;
    std::function<std::unique_ptr<QWidget>()> Build;
    // Screens render at 1280 × 800, dialogs and kits at their own size (an empty size).
    QSize Size;
};

// A small laptop's screen: what the maker, the Dashboard and the profile must fit.
inline const QSize SMALL_SCREEN_SIZE(1366, 768);

// Every sheet, each area's in the order its file lists them.
const std::vector<GallerySheet>& gallery_sheets();
// A sheet's name as a test's name: letters and digits kept, every other character '_'.
std::string sheet_test_name(const GallerySheet& Sheet);

// One function per area appends that area's sheets; gallery_sheets() calls each in turn.
void add_widgets_sheets(std::vector<GallerySheet>& Sheets);
void add_auth_sheets(std::vector<GallerySheet>& Sheets);
void add_main_window_sheets(std::vector<GallerySheet>& Sheets);
void add_startup_sheets(std::vector<GallerySheet>& Sheets);
void add_proposal_maker_sheets(std::vector<GallerySheet>& Sheets);
void add_exports_sheets(std::vector<GallerySheet>& Sheets);
void add_visuals_sheets(std::vector<GallerySheet>& Sheets);
void add_templates_sheets(std::vector<GallerySheet>& Sheets);
void add_insert_page_sheets(std::vector<GallerySheet>& Sheets);
void add_preview_sheets(std::vector<GallerySheet>& Sheets);
void add_theme_sheets(std::vector<GallerySheet>& Sheets);
void add_budget_sheets(std::vector<GallerySheet>& Sheets);
void add_budget_editor_sheets(std::vector<GallerySheet>& Sheets);
void add_version_sheets(std::vector<GallerySheet>& Sheets);
void add_ngo_profile_sheets(std::vector<GallerySheet>& Sheets);
void add_record_dialog_sheets(std::vector<GallerySheet>& Sheets);
void add_profile_cards_sheets(std::vector<GallerySheet>& Sheets);
void add_answers_sheets(std::vector<GallerySheet>& Sheets);
void add_settings_sheets(std::vector<GallerySheet>& Sheets);
void add_ai_preferences_sheets(std::vector<GallerySheet>& Sheets);
void add_grant_call_intake_sheets(std::vector<GallerySheet>& Sheets);
void add_stock_controls_sheets(std::vector<GallerySheet>& Sheets);
void add_dashboard_sheets(std::vector<GallerySheet>& Sheets);
void add_funder_finder_sheets(std::vector<GallerySheet>& Sheets);
void add_ngo_profile_screen_sheets(std::vector<GallerySheet>& Sheets);
void add_import_display_sheets(std::vector<GallerySheet>& Sheets);
void add_import_run_sheets(std::vector<GallerySheet>& Sheets);
void add_import_review_sheets(std::vector<GallerySheet>& Sheets);
void add_import_command_sheets(std::vector<GallerySheet>& Sheets);

// The proposal maker shown at 1280 x 800 once its AI status is known, nothing open.
std::unique_ptr<ProposalMakerScreen> shown_maker_screen();
// The proposal maker at 1280 x 800 on Record, stored first, once its AI status is known.
std::unique_ptr<ProposalMakerScreen> maker_screen_on(const Proposal& Record);

// A dialog opened as the program opens it (at its own size) and then used: what it shows
// afterwards is what a person sees, not what a fresh layout would give.
template <class Dialog>
std::unique_ptr<Dialog> opened(std::unique_ptr<Dialog> Window) {
    Window->show();
    QApplication::setActiveWindow(Window.get());
    QApplication::processEvents();
    return Window;
}

}  // namespace gallery

using gallery::GallerySheet;
using gallery::opened;
