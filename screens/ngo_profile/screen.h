#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "models/ngo_profile.h"
#include "repositories/ngo_profile_repository.h"
#include "screens/ngo_profile/dialog_base.h"

class ProfileCard;
class QTextEdit;
class QVBoxLayout;
class ResponsiveCardGrid;

namespace profile_screen {

// Between chips of a row and between its rows.
inline constexpr int CHIP_SPACING_PX = 4;

// A new parentless widget wrapping one chip label of Kind per value, in order (margin 0,
// 4 px between chips and rows); empty for no values. Chips show their text as typed.
QWidget* _chips_row(const QStringList& Values, const QString& Kind = QStringLiteral("default"));

}  // namespace profile_screen

// The organisation profile as fourteen cards, each a summary of one part of the profile
// with an Edit action. Mission and Vision & Values are written on the card itself; every
// other card opens its modal dialog, whose accepted values are applied to the profile,
// which is then saved once and read back. The cards are never changed in place: after
// every change the whole grid is built again from the profile.
//
// Text typed into an open Mission or Vision & Values editor survives rebuilds of the grid
// and goes into the profile with the next save of it, whichever card saves. GUI thread
// only; store failures are not caught here.
class NGOProfileScreen : public QWidget {
    Q_OBJECT

public:
    // On the configured database. Reads (or first stores) the default organisation's
    // profile; a store failure propagates and no screen is built.
    explicit NGOProfileScreen(QWidget* Parent = nullptr);
    explicit NGOProfileScreen(NGOProfileRepository Repository, QWidget* Parent = nullptr);

    const NGOProfile& profile() const { return _profile; }

    // The cards the grid holds, in grid order.
    QList<ProfileCard*> _profile_cards() const;

    // Builds every card again from the profile, keeping the remembered collapse states.
    void _rebuild_cards();
    // Saves the profile (with the trimmed text of any open in-place editor), reads it
    // back, ends in-place editing and rebuilds the screen. On a store failure nothing but
    // the profile in memory has changed, and the error propagates.
    void _persist_and_refresh();
    void _refresh();
    // Forgets the text held for the in-place editors, as when the profile they belong to
    // goes away.
    void _drop_held_texts();

    void _on_card_collapsed_changed(const QString& Key, bool IsCollapsed);
    // A link-style "✏️ Edit" in the card's header that opens the factory's dialog on the
    // profile the screen holds at the moment of the click.
    void _add_dialog_edit_button(ProfileCard* Card, const ProfileDialogFactory& Factory);
    // Runs the dialog modally; accepted values are applied in order and saved once, a
    // cancelled dialog changes nothing.
    void _open_dialog_card(const ProfileDialogFactory& Factory);

    // The card builders, in grid order. Each reads the profile when called and returns a
    // new card.
    ProfileCard* _build_mission_card();
    ProfileCard* _build_vision_card();
    ProfileCard* _build_focus_sdgs_card();
    ProfileCard* _build_legal_card();
    ProfileCard* _build_geography_card();
    ProfileCard* _build_team_card();
    ProfileCard* _build_financials_card();
    ProfileCard* _build_impact_card();
    ProfileCard* _build_cover_page_card();
    ProfileCard* _build_history_card();
    ProfileCard* _build_recognition_card();
    ProfileCard* _build_ai_preferences_card();
    ProfileCard* _build_gallery_card();
    ProfileCard* _build_contact_card();

private:
    // What the two in-place cards differ in.
    struct InPlaceCard {
        QString Title;
        QString NGOProfile::*Field;
        bool NGOProfileScreen::*IsEditing;
        QPointer<QTextEdit> NGOProfileScreen::*Editor;
        std::optional<QString> NGOProfileScreen::*HeldText;
        QString FooterText;
        bool HasPolish;
    };
    ProfileCard* _build_in_place_card(const InPlaceCard& Spec);
    // The open editors' text, trimmed, into the profile.
    void _take_open_editor_texts();

    void _build_ui();

    NGOProfileRepository _repository;
    QString _organization_id = DEFAULT_ORGANIZATION_ID;
    NGOProfile _profile;

    bool _is_editing_mission = false;
    bool _is_editing_vision = false;
    // The editor each in-place card built last; empty once it is destroyed.
    QPointer<QTextEdit> _mission_editor;
    QPointer<QTextEdit> _vision_editor;
    // What was typed into an open editor, kept across rebuilds of the grid; none until
    // the first keystroke, and again once the card's editing ends or the profile is saved.
    std::optional<QString> _held_mission_text;
    std::optional<QString> _held_vision_text;
    QSet<QString> _collapsed_card_keys;

    QVBoxLayout* _scroll_layout = nullptr;
    ResponsiveCardGrid* _cards_container = nullptr;
};
