#pragma once

#include <QList>

#include "screens/ngo_profile/screen.h"

// What tests see of the NGO profile screen that a person cannot: the profile it holds, its
// cards and card toolbar as it holds them, and its steps run directly (a save with the
// screen built again, a card's dialog opened, the preview, the delete, the unfilled-only
// fold).
class NGOProfileScreenProbe {
public:
    static const NGOProfile& profile(const NGOProfileScreen& Screen) { return Screen.profile(); }
    static void expand_unfilled_only(NGOProfileScreen& Screen) { Screen.expand_unfilled_only(); }
    static QList<ProfileCard*> profile_cards(const NGOProfileScreen& Screen) { return Screen._profile_cards(); }
    static QList<ProfileCard*> shown_cards(const NGOProfileScreen& Screen) { return Screen._shown_cards(); }
    static QPushButton* unfilled_only_button(const NGOProfileScreen& Screen) { return Screen._unfilled_only_button; }
    static QPushButton* collapse_all_button(const NGOProfileScreen& Screen) { return Screen._collapse_all_button; }
    static QPushButton* expand_unfilled_button(const NGOProfileScreen& Screen) {
        return Screen._expand_unfilled_button;
    }
    static QLabel* card_count_label(const NGOProfileScreen& Screen) { return Screen._card_count_label; }
    static void persist_and_refresh(NGOProfileScreen& Screen) { Screen._persist_and_refresh(); }
    static void on_delete_profile_clicked(NGOProfileScreen& Screen) { Screen._on_delete_profile_clicked(); }
    static void on_preview_clicked(NGOProfileScreen& Screen) { Screen._on_preview_clicked(); }
    static void open_dialog_card(NGOProfileScreen& Screen, const ProfileDialogFactory& Factory) {
        Screen._open_dialog_card(Factory);
    }
};
