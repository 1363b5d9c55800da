#include "screens/ngo_profile/screen.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "models/ngo_profile_values.h"
#include "services/profile/ngo_profile_completeness.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/wrap_flow_layout.h"

namespace {

constexpr int PAGE_MARGIN_PX = 16;
constexpr int PAGE_SPACING_PX = 12;

}  // namespace

QWidget* profile_screen::_chips_row(const QStringList& Values, const QString& Kind) {
    auto* Row = new QWidget;
    auto* Flow = new WrapFlowLayout(Row, 0, profile_screen::CHIP_SPACING_PX);
    for (const QString& Value : Values) {
        QLabel* Chip = make_chip_label(Value, Kind);
        Chip->setTextFormat(Qt::PlainText);
        Flow->addWidget(Chip);
    }
    return Row;
}

NGOProfileScreen::NGOProfileScreen(QWidget* Parent) : NGOProfileScreen(NGOProfileRepository(), Parent) {}

NGOProfileScreen::NGOProfileScreen(NGOProfileRepository Repository, QWidget* Parent)
    : QWidget(Parent), _repository(std::move(Repository)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _profile = _repository.get_or_create(_organization_id);
    _build_ui();
    _refresh();
}

void NGOProfileScreen::_build_ui() {
    auto* Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(PAGE_MARGIN_PX, PAGE_MARGIN_PX, PAGE_MARGIN_PX, PAGE_MARGIN_PX);
    auto* Scroll = new QScrollArea;
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    auto* Content = new QWidget;
    _scroll_layout = new QVBoxLayout(Content);
    _scroll_layout->setSpacing(PAGE_SPACING_PX);
    _cards_container = new ResponsiveCardGrid;
    _scroll_layout->addWidget(_cards_container, 1);
    _scroll_layout->addStretch(1);
    Scroll->setWidget(Content);
    Outer->addWidget(Scroll);
}

QList<ProfileCard*> NGOProfileScreen::_profile_cards() const {
    QList<ProfileCard*> Cards;
    for (QWidget* Widget : _cards_container->cards()) {
        if (auto* Card = qobject_cast<ProfileCard*>(Widget)) {
            Cards.append(Card);
        }
    }
    return Cards;
}

void NGOProfileScreen::_refresh() {
    _rebuild_cards();
}

void NGOProfileScreen::_rebuild_cards() {
    using Builder = ProfileCard* (NGOProfileScreen::*)();
    struct CardEntry {
        Builder Build;
        QString CompletenessKey;  // empty: the card takes no part in the score
    };
    const QList<CardEntry> Entries = {
        {&NGOProfileScreen::_build_mission_card, CARD_MISSION},
        {&NGOProfileScreen::_build_vision_card, CARD_VISION},
        {&NGOProfileScreen::_build_focus_sdgs_card, CARD_FOCUS},
        {&NGOProfileScreen::_build_legal_card, CARD_LEGAL},
        {&NGOProfileScreen::_build_geography_card, CARD_GEOGRAPHY},
        {&NGOProfileScreen::_build_team_card, CARD_TEAM},
        {&NGOProfileScreen::_build_financials_card, CARD_FINANCIALS},
        {&NGOProfileScreen::_build_impact_card, CARD_IMPACT},
        {&NGOProfileScreen::_build_cover_page_card, QString()},
        {&NGOProfileScreen::_build_history_card, CARD_HISTORY},
        {&NGOProfileScreen::_build_recognition_card, CARD_RECOGNITION},
        {&NGOProfileScreen::_build_ai_preferences_card, QString()},
        {&NGOProfileScreen::_build_gallery_card, CARD_GALLERY},
        {&NGOProfileScreen::_build_contact_card, CARD_CONTACT},
    };
    const CompletenessResult Completeness = compute_completeness(_profile);
    QList<QWidget*> Cards;
    for (const CardEntry& Entry : Entries) {
        ProfileCard* Card = (this->*Entry.Build)();
        Card->setMinimumWidth(CARD_MIN_WIDTH);
        if (!Entry.CompletenessKey.isEmpty()) {
            Card->set_completeness_gain(Completeness.gain_for(Entry.CompletenessKey),
                                        Completeness.missing_for(Entry.CompletenessKey));
        }
        Card->set_collapsed(_collapsed_card_keys.contains(Card->key()));
        // Connected only now, so that restoring a state never edits the remembered keys.
        connect(Card, &ProfileCard::CollapsedChanged, this, &NGOProfileScreen::_on_card_collapsed_changed);
        Cards.append(Card);
    }
    _cards_container->set_cards(Cards);
}

void NGOProfileScreen::_on_card_collapsed_changed(const QString& Key, bool IsCollapsed) {
    if (IsCollapsed) {
        _collapsed_card_keys.insert(Key);
    } else {
        _collapsed_card_keys.remove(Key);
    }
}

void NGOProfileScreen::_add_dialog_edit_button(ProfileCard* Card, const ProfileDialogFactory& Factory) {
    QPushButton* EditButton = make_button(QStringLiteral("\u270F\uFE0F Edit"), QStringLiteral("link"));
    // The button holds the factory only, never a profile: the dialog opens on the profile
    // the screen holds when it is clicked.
    connect(EditButton, &QPushButton::clicked, this, [this, Factory] { _open_dialog_card(Factory); });
    Card->set_header_actions({EditButton});
}

void NGOProfileScreen::_open_dialog_card(const ProfileDialogFactory& Factory) {
    std::unique_ptr<ProfileEditDialog> Dialog = Factory(_profile, this);
    if (exec_dialog(*Dialog) != QDialog::Accepted) {
        return;
    }
    apply_profile_values(_profile, Dialog->get_values());
    _persist_and_refresh();
}

void NGOProfileScreen::_take_open_editor_texts() {
    const auto Take = [](bool IsEditing, const QPointer<QTextEdit>& Editor, const std::optional<QString>& HeldText,
                         QString& Field) {
        if (!IsEditing) {
            return;
        }
        if (Editor) {
            Field = trim_unicode(Editor->toPlainText());
        } else if (HeldText) {
            Field = trim_unicode(*HeldText);
        }
    };
    Take(_is_editing_mission, _mission_editor, _held_mission_text, _profile.Mission);
    Take(_is_editing_vision, _vision_editor, _held_vision_text, _profile.VisionValues);
}

void NGOProfileScreen::_persist_and_refresh() {
    // Typed text in the other in-place card goes into this save rather than being
    // thrown away when its editor closes.
    _take_open_editor_texts();
    _repository.save(_profile);
    std::optional<NGOProfile> Stored = _repository.get_by_organization(_organization_id);
    _profile = Stored ? std::move(*Stored) : _repository.get_or_create(_organization_id);
    _is_editing_mission = false;
    _is_editing_vision = false;
    _drop_held_texts();
    _refresh();
}

void NGOProfileScreen::_drop_held_texts() {
    _held_mission_text.reset();
    _held_vision_text.reset();
}
