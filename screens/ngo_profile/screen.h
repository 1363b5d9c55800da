#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "models/ngo_profile.h"
#include "platform/unsaved_work.h"
#include "screens/ngo_profile/dialog_base.h"
#include "storage/repositories/ngo_profile_repository.h"

class AppContext;
class ProfileCard;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class QScrollArea;
class ResponsiveCardGrid;

namespace profile_screen {

// Between chips of a row and between its rows.
inline constexpr int CHIP_SPACING_PX = 4;
// The text of a card's edit action.
extern const QString EDIT_ACTION_TEXT;

// A new parentless widget wrapping one chip label of Kind per value, in order (margin 0,
// 4 px between chips and rows); empty for no values. Chips show their text as typed.
QWidget* _chips_row(const QStringList& Values, const QString& Kind = QStringLiteral("default"));

// How the completeness ring draws a percentage: the clockwise sweep from 12 o'clock in
// sixteenths of a degree, and the colour of the band it falls in.
struct RingArc {
    int SpanSixteenths = 0;
    QString Colour;
};
// Percent is clamped to 0..100 first.
RingArc ring_arc_for(int Percent);

}  // namespace profile_screen

// The profile's completeness as a 60 x 60 gauge: a track, a progress arc clockwise from
// 12 o'clock and the percentage in the middle.
class CompletenessRingWidget : public QWidget {
    Q_OBJECT

public:
    explicit CompletenessRingWidget(QWidget* Parent = nullptr);

    // Stores Percent clamped to 0..100 and asks for a repaint, also when it is unchanged.
    void set_percent(int Percent);
    int percent() const { return _percent; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    int _percent = 0;
};

// The organisation profile as fourteen cards, each a summary of one part of the profile
// with an Edit action. Mission and Vision & Values are written on the card itself; every
// other card opens its modal dialog, whose accepted values are applied to the profile,
// which is then saved once and read back. The cards are never changed in place: after
// every change the whole grid is built again from the profile.
//
// Text typed into an open Mission or Vision & Values editor survives rebuilds of the grid
// and goes into the profile with the next save of it, whichever card saves. GUI thread
// only; store failures are not caught here.
class NGOProfileScreen : public QWidget, public SavesPendingWork {
    Q_OBJECT
    friend class NGOProfileScreenProbe;

public:
    // On the configured database. Reads (or first stores) the default organisation's
    // profile; a store failure propagates and no screen is built.
    explicit NGOProfileScreen(QWidget* Parent = nullptr);
    explicit NGOProfileScreen(NGOProfileRepository Repository, QWidget* Parent = nullptr);

    // Stores the trimmed text of an open Mission or Vision & Values editor that differs
    // from the profile, in one save. Leaves the editors as they are; a store failure
    // propagates with the text kept in the profile.
    QStringList save_pending_changes() override;

private:
    const NGOProfile& profile() const { return _profile; }

    // The card toolbar, built once with the screen.
    QPushButton* _collapse_all_button = nullptr;
    QPushButton* _unfilled_only_button = nullptr;
    QPushButton* _expand_unfilled_button = nullptr;
    QLabel* _card_count_label = nullptr;

    // Opens the unfilled cards and folds the filled ones, hidden cards included.
    void expand_unfilled_only();

    // The cards the grid holds, in grid order.
    QList<ProfileCard*> _profile_cards() const;
    // Those of them the unfilled-only filter lets through; folded cards count as shown.
    QList<ProfileCard*> _shown_cards() const;

    // The identity header, emptied and built again from the profile.
    void _rebuild_header();
    // The logo decoded at its shown size, or the seedling when there is none to show.
    QWidget* _build_logo_widget();

    // The card toolbar: its buttons wrap onto more rows in a narrow window.
    QWidget* _build_card_toolbar();
    void _on_collapse_all_clicked();
    void _on_unfilled_only_toggled(bool IsChecked);
    void _apply_card_filter();
    void _sync_card_toolbar();

    // The profile as the proposal's "About the Organization" section, with a Copy button.
    void _on_preview_clicked();
    // Deletes the whole profile once its name is typed, then shows a fresh empty one.
    void _on_delete_profile_clicked();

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
    // cancelled dialog changes nothing. After a Save the keys go back to the Edit of the
    // card titled CardTitle.
    void _open_dialog_card(const ProfileDialogFactory& Factory, const QString& CardTitle = QString());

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
    // Lays the page out now and scrolls it as little as needed to show Widget whole.
    void _scroll_into_view(QWidget* Widget);
    // Gives the keyboard focus to the card's header action of that text, once its card has
    // been built again (the button that had it went with the old card).
    void _focus_card_action(const QString& CardTitle, const QString& ActionText);
    // The open editors' text, trimmed, into the profile; whether a field changed.
    bool _take_open_editor_texts();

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
    bool _is_showing_unfilled_only = false;

    QScrollArea* _page_scroll = nullptr;
    // Where a rebuild left the page, kept until the new cards have grown tall enough to
    // scroll back there.
    std::optional<int> _pending_scroll_value;
    QVBoxLayout* _scroll_layout = nullptr;
    QFrame* _header_frame = nullptr;
    QVBoxLayout* _header_layout = nullptr;
    ResponsiveCardGrid* _cards_container = nullptr;
    QLabel* _cards_empty_label = nullptr;
};

// Registers the profile screen as "NGOProfile", on the context's database.
void register_ngo_profile_screen(const AppContext& Context);
