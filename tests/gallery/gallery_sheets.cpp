/*
 * Gathers the areas' gallery sheets into one shared list and turns sheet names into test names.
 * Each area's function appends to the same vector, so call order is list order.
 */
#include "tests/gallery/gallery_sheet.h"

#include <cctype>

// Add a sheet: write the function that builds it in its area's sheets_<area>.cpp and list
// it in that file's add_<area>_sheets(). A new area gets its own file and a line here.
const std::vector<gallery::GallerySheet>& gallery::gallery_sheets() {
    // Filled on the first call and kept until the program ends, so references to the list and its
    // sheets stay valid. Builders are only stored here, not run.
    static const std::vector<GallerySheet> Sheets = [] {
        std::vector<GallerySheet> All;
        add_widgets_sheets(All);
        add_auth_sheets(All);
        add_main_window_sheets(All);
        add_startup_sheets(All);
        add_proposal_maker_sheets(All);
        add_exports_sheets(All);
        add_visuals_sheets(All);
        add_templates_sheets(All);
        add_insert_page_sheets(All);
        add_preview_sheets(All);
        add_theme_sheets(All);
        add_budget_sheets(All);
        add_budget_editor_sheets(All);
        add_version_sheets(All);
        add_ngo_profile_sheets(All);
        add_record_dialog_sheets(All);
        add_profile_cards_sheets(All);
        add_answers_sheets(All);
        add_settings_sheets(All);
        add_ai_preferences_sheets(All);
        add_grant_call_intake_sheets(All);
        add_stock_controls_sheets(All);
        add_dashboard_sheets(All);
        add_funder_finder_sheets(All);
        add_ngo_profile_screen_sheets(All);
        add_import_display_sheets(All);
        add_import_run_sheets(All);
        add_import_review_sheets(All);
        add_import_command_sheets(All);
        return All;
    }();
    return Sheets;
}

std::string gallery::sheet_test_name(const GallerySheet& Sheet) {
    std::string Name = Sheet.Name;
    for (char& Char : Name) {
        // The cast matters because isalnum is undefined for negative char values. For example,
        // ai-preferences-voice becomes ai_preferences_voice; names differing only in punctuation
        // would end up equal.
        if (!std::isalnum(static_cast<unsigned char>(Char))) {
            Char = '_';
        }
    }
    return Name;
}
