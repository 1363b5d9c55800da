// The profile screen's card list and the toolbar above it.
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "screens/ngo_profile/screen.h"
#include "services/profile/ngo_profile_completeness.h"
#include "widgets/flow_layout.h"
#include "widgets/focus_through_rebuild.h"
#include "widgets/kit/widgets_common.h"

namespace {

constexpr int TOOLBAR_SPACING_PX = 8;

bool is_any_expanded(const QList<ProfileCard*>& Cards) {
    return std::any_of(Cards.begin(), Cards.end(), [](const ProfileCard* Card) { return !Card->is_collapsed(); });
}

}  // namespace

QList<ProfileCard*> NGOProfileScreen::_profile_cards() const {
    QList<ProfileCard*> Cards;
    for (QWidget* Widget : _cards_container->cards()) {
        if (auto* Card = qobject_cast<ProfileCard*>(Widget)) {
            Cards.append(Card);
        }
    }
    return Cards;
}

QList<ProfileCard*> NGOProfileScreen::_shown_cards() const {
    QList<ProfileCard*> Cards;
    for (QWidget* Widget : _cards_container->visible_cards()) {
        if (auto* Card = qobject_cast<ProfileCard*>(Widget)) {
            Cards.append(Card);
        }
    }
    return Cards;
}

namespace {

// Room kept above and below a card scrolled into view.
constexpr int VIEW_MARGIN_PX = 12;

}  // namespace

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
    // The new cards take the old ones' place on the page: the page stays scrolled where the
    // person left it.
    const int Scrolled = _page_scroll != nullptr ? _page_scroll->verticalScrollBar()->value() : 0;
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
    {
        // A focus on a card that goes would hop from card to card as each goes, every stop
        // spoken by a screen reader: it leaves the cards at once, for what the caller focuses
        // next, or else for the same control on the new cards, or the page.
        const FocusKeptThroughRebuild Kept(_cards_container, _page_scroll);
        _cards_container->set_cards(Cards);
    }
    _apply_card_filter();
    if (_page_scroll != nullptr && _page_scroll->widget() != nullptr) {
        _page_scroll->widget()->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        _page_scroll->verticalScrollBar()->setValue(Scrolled);
        // Cards still growing to their height come back to the place once the page is tall
        // enough.
        _pending_scroll_value.reset();
        if (_page_scroll->verticalScrollBar()->value() < Scrolled) {
            _pending_scroll_value = Scrolled;
        }
    }
}

void NGOProfileScreen::_scroll_into_view(QWidget* Widget) {
    if (_page_scroll == nullptr || Widget == nullptr) {
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    _page_scroll->ensureWidgetVisible(Widget, 0, VIEW_MARGIN_PX);
}

void NGOProfileScreen::_focus_card_action(const QString& CardTitle, const QString& ActionText) {
    for (ProfileCard* Card : _profile_cards()) {
        if (Card->key() != CardTitle) {
            continue;
        }
        for (QPushButton* Button : Card->findChildren<QPushButton*>()) {
            if (Button->text() == ActionText) {
                Button->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
}

void NGOProfileScreen::_on_card_collapsed_changed(const QString& Key, bool IsCollapsed) {
    if (IsCollapsed) {
        _collapsed_card_keys.insert(Key);
    } else {
        _collapsed_card_keys.remove(Key);
    }
    _sync_card_toolbar();
}

QWidget* NGOProfileScreen::_build_card_toolbar() {
    auto* Bar = new QWidget;
    // The count stands at the right edge; in a narrow window the buttons go on more rows.
    auto* Row = new FlowLayout(Bar, QMargins(), TOOLBAR_SPACING_PX, TOOLBAR_SPACING_PX, true);
    apply_flow_size_policy(Bar);
    _collapse_all_button = make_button(QStringLiteral("Collapse all"), QStringLiteral("ghost"));
    connect(_collapse_all_button, &QPushButton::clicked, this, &NGOProfileScreen::_on_collapse_all_clicked);
    _unfilled_only_button = make_button(QStringLiteral("Show unfilled only"), QStringLiteral("ghost"));
    _unfilled_only_button->setCheckable(true);
    connect(_unfilled_only_button, &QPushButton::toggled, this, &NGOProfileScreen::_on_unfilled_only_toggled);
    _expand_unfilled_button = make_button(QStringLiteral("Expand unfilled only"), QStringLiteral("ghost"));
    connect(_expand_unfilled_button, &QPushButton::clicked, this, &NGOProfileScreen::expand_unfilled_only);
    _card_count_label = new QLabel;
    _card_count_label->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                                     QString::number(FONTS["small"]) + QStringLiteral("px;"));
    Row->addWidget(_collapse_all_button);
    Row->addWidget(_unfilled_only_button);
    Row->addWidget(_expand_unfilled_button);
    Row->addWidget(_card_count_label);
    return Bar;
}

void NGOProfileScreen::_on_collapse_all_clicked() {
    const bool IsCollapsing = is_any_expanded(_shown_cards());
    for (ProfileCard* Card : _shown_cards()) {
        Card->set_collapsed(IsCollapsing);
    }
    _sync_card_toolbar();
}

void NGOProfileScreen::expand_unfilled_only() {
    for (ProfileCard* Card : _profile_cards()) {
        Card->set_collapsed(Card->is_filled());
    }
    _sync_card_toolbar();
}

void NGOProfileScreen::_on_unfilled_only_toggled(bool IsChecked) {
    _is_showing_unfilled_only = IsChecked;
    _apply_card_filter();
}

void NGOProfileScreen::_apply_card_filter() {
    if (_is_showing_unfilled_only) {
        _cards_container->set_card_filter([](QWidget* Widget) {
            const auto* Card = qobject_cast<ProfileCard*>(Widget);
            return Card != nullptr && !Card->is_filled();
        });
    } else {
        _cards_container->set_card_filter({});
    }
    _cards_empty_label->setVisible(_is_showing_unfilled_only && _shown_cards().isEmpty());
    _sync_card_toolbar();
}

void NGOProfileScreen::_sync_card_toolbar() {
    if (_collapse_all_button == nullptr) {
        return;
    }
    const QList<ProfileCard*> Cards = _profile_cards();
    const QList<ProfileCard*> Shown = _shown_cards();
    const auto UnfilledCount =
        std::count_if(Cards.begin(), Cards.end(), [](const ProfileCard* Card) { return !Card->is_filled(); });
    const bool HasUnfilled = UnfilledCount > 0;

    _collapse_all_button->setText(is_any_expanded(Shown) ? QStringLiteral("Collapse all")
                                                         : QStringLiteral("Expand all"));
    _collapse_all_button->setAccessibleName(_collapse_all_button->text());
    _collapse_all_button->setEnabled(!Shown.isEmpty());

    {
        const QSignalBlocker Blocker(_unfilled_only_button);
        _unfilled_only_button->setChecked(_is_showing_unfilled_only);
    }
    _unfilled_only_button->setText(_is_showing_unfilled_only ? QStringLiteral("Show all cards")
                                                             : QStringLiteral("Show unfilled only"));
    _unfilled_only_button->setAccessibleName(_unfilled_only_button->text());
    _unfilled_only_button->setEnabled(HasUnfilled || _is_showing_unfilled_only);

    _expand_unfilled_button->setEnabled(HasUnfilled);

    _unfilled_only_button->setToolTip(HasUnfilled ? QStringLiteral("Hide the cards that are already filled in")
                                                  : QStringLiteral("Every card is filled in"));
    _expand_unfilled_button->setToolTip(
        HasUnfilled ? QStringLiteral("Open the cards still to fill in and fold the finished ones")
                    : QStringLiteral("Every card is filled in"));

    _card_count_label->setText(
        HasUnfilled ? QString::number(UnfilledCount) + QStringLiteral(" of ") + QString::number(Cards.size()) +
                          QStringLiteral(" cards still to fill in")
                    : QStringLiteral("All ") + QString::number(Cards.size()) + QStringLiteral(" cards filled in"));
}
