/*
 * Lays out the scrolling profile page, runs the card dialogs and carries their edits into the
 * store. The constructor loads the profile, builds the fixed frame once and fills it through
 * _refresh, which _persist_and_refresh calls again after a save. A dialog edit goes from the Edit
 * button to _open_dialog_card, into _profile, through the repository and back, and then onto
 * rebuilt cards. Text from the two in-place editors joins _profile through
 * _take_open_editor_texts, both on that path and in save_pending_changes, which leaves the page
 * alone.
 */
#include "screens/ngo_profile/screen.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizePolicy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "desktop/look/font_manager.h"
#include "desktop/registry/screen_factory.h"
#include "models/ngo_profile_values.h"
#include "services/profile/ngo_profile_completeness.h"
#include "storage/context/app_context.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/wrap_flow_layout.h"

namespace profile_screen {

// Serves both as the button's text and as the text _focus_card_action looks for after a save, so
// the two have to stay the same string.
const QString EDIT_ACTION_TEXT = QStringLiteral("\u270F\uFE0F Edit");

}  // namespace profile_screen

namespace {

constexpr int PAGE_MARGIN_PX = 16;
constexpr int PAGE_SPACING_PX = 12;
constexpr int HEADER_MARGIN_PX = 14;
constexpr int HEADER_SPACING_PX = 10;

}  // namespace

NGOProfileScreen::NGOProfileScreen(QWidget* Parent) : NGOProfileScreen(NGOProfileRepository(), Parent) {}

NGOProfileScreen::NGOProfileScreen(NGOProfileRepository Repository, QWidget* Parent)
    : QWidget(Parent), _repository(std::move(Repository)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _profile = _repository.get_or_create(_organization_id);
    _build_ui();
    // Comes last because it fills the header layout and the card grid that _build_ui creates.
    _refresh();
}

void NGOProfileScreen::_build_ui() {
    auto* Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(PAGE_MARGIN_PX, PAGE_MARGIN_PX, PAGE_MARGIN_PX, PAGE_MARGIN_PX);
    auto* Scroll = new QScrollArea;
    _page_scroll = Scroll;
    // A rebuilt page starts short and grows as its cards are laid out, and a scroll bar cuts a
    // value down to its current maximum. With 900 pending, a maximum of 400 is let pass and one of
    // 1200 scrolls to 900. The exchange empties the pending value first, so later growth does not
    // pull the page back there.
    connect(Scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int Maximum) {
        if (_pending_scroll_value && Maximum >= *_pending_scroll_value) {
            _page_scroll->verticalScrollBar()->setValue(*std::exchange(_pending_scroll_value, std::nullopt));
        }
    });
    // Lets the content follow the viewport's width, which the card grid needs to rearrange itself
    // when the window is resized.
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    auto* Content = new QWidget;
    _scroll_layout = new QVBoxLayout(Content);
    _scroll_layout->setSpacing(PAGE_SPACING_PX);

    _header_frame = new QFrame;
    // Named in the selector, so the box does not pass its border on to the labels inside.
    _header_frame->setObjectName(QStringLiteral("profileHeader"));
    _header_frame->setStyleSheet(QStringLiteral("QFrame#profileHeader{background-color:") + PALETTE["panel"] +
                                 QStringLiteral("; border:1px solid ") + PALETTE["border"] +
                                 QStringLiteral("; border-radius:8px;}"));
    _header_layout = new QVBoxLayout(_header_frame);
    _header_layout->setContentsMargins(HEADER_MARGIN_PX, HEADER_MARGIN_PX, HEADER_MARGIN_PX, HEADER_MARGIN_PX);
    _header_layout->setSpacing(HEADER_SPACING_PX);

    _cards_container = new ResponsiveCardGrid;
    _cards_empty_label = new QLabel(QStringLiteral("Every card is filled in. Nothing left to complete."));
    _cards_empty_label->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                                      QString::number(FONTS["medium"]) + QStringLiteral("px;"));
    _cards_empty_label->hide();

    _scroll_layout->addWidget(_header_frame);
    _scroll_layout->addWidget(_build_card_toolbar());
    _scroll_layout->addWidget(_cards_empty_label);
    _scroll_layout->addWidget(_cards_container, 1);
    _scroll_layout->addStretch(1);
    Scroll->setWidget(Content);
    Outer->addWidget(Scroll);
}

void NGOProfileScreen::_refresh() {
    _rebuild_header();
    _rebuild_cards();
}

// The click handler keeps its own copies of the factory and the title, because the references
// passed in may not outlive this call.
void NGOProfileScreen::_add_dialog_edit_button(ProfileCard* Card, const ProfileDialogFactory& Factory) {
    QPushButton* EditButton = make_button(profile_screen::EDIT_ACTION_TEXT, QStringLiteral("link"));
    // Qt takes a single & in a control's text as a shortcut mark, so it is doubled: "A & B"
    // becomes "A && B". The replacement edits in place and therefore works on a copy of the key.
    name_control(EditButton,
                 QStringLiteral("Edit ") + strip_decoration(QString(Card->key()).replace(u'&', QStringLiteral("&&"))));
    // The button holds the factory only, never a profile: the dialog opens on the profile
    // the screen holds when it is clicked.
    connect(EditButton, &QPushButton::clicked, this,
            [this, Factory, Title = Card->key()] { _open_dialog_card(Factory, Title); });
    Card->set_header_actions({EditButton});
}

void NGOProfileScreen::_open_dialog_card(const ProfileDialogFactory& Factory, const QString& CardTitle) {
    // The pointer destroys the dialog when this function returns, on cancel as well, instead of
    // leaving it to its parent screen.
    std::unique_ptr<ProfileEditDialog> Dialog = Factory(_profile, this);
    if (exec_dialog(*Dialog) != QDialog::Accepted) {
        return;
    }
    apply_profile_values(_profile, Dialog->get_values());
    // The saved card stays where the person left it, the keys on its Edit again.
    _persist_and_refresh();
    _focus_card_action(CardTitle, profile_screen::EDIT_ACTION_TEXT);
}

bool NGOProfileScreen::_take_open_editor_texts() {
    const auto Take = [](bool IsEditing, const QPointer<QTextEdit>& Editor, const std::optional<QString>& HeldText,
                         QString& Field) {
        if (!IsEditing) {
            return false;
        }
        QString Text;
        // A live editor wins over the held text, which stands in when the editor's widget has been
        // destroyed. With neither there is nothing to take, and the field keeps its value.
        if (Editor) {
            Text = trim_unicode(Editor->toPlainText());
        } else if (HeldText) {
            Text = trim_unicode(*HeldText);
        } else {
            return false;
        }
        // Compared after trimming, so "Clean water " against a stored "Clean water" counts as
        // unchanged, while clearing the editor counts as a change to empty text.
        if (Text == Field) {
            return false;
        }
        Field = Text;
        return true;
    };
    // Both calls are made before the results are combined: inside the || itself, a changed mission
    // would skip the vision text.
    const bool IsMissionChanged = Take(_is_editing_mission, _mission_editor, _held_mission_text, _profile.Mission);
    const bool IsVisionChanged = Take(_is_editing_vision, _vision_editor, _held_vision_text, _profile.VisionValues);
    return IsMissionChanged || IsVisionChanged;
}

void NGOProfileScreen::_persist_and_refresh() {
    // Typed text in the other in-place card goes into this save rather than being
    // thrown away when its editor closes.
    _take_open_editor_texts();
    _repository.save(_profile);
    std::optional<NGOProfile> Stored = _repository.get_by_organization(_organization_id);
    // Falls back to a stored or new default profile when the read finds none, so _profile is
    // always usable.
    _profile = Stored ? std::move(*Stored) : _repository.get_or_create(_organization_id);
    // Reached only once the save and the read have succeeded, so an exception leaves the editors
    // open with their text. Editing has to end before _refresh, which builds the cards from this
    // state.
    _is_editing_mission = false;
    _is_editing_vision = false;
    _drop_held_texts();
    _refresh();
}

void NGOProfileScreen::_drop_held_texts() {
    _held_mission_text.reset();
    _held_vision_text.reset();
}

QStringList NGOProfileScreen::save_pending_changes() {
    // Nothing is shown or rebuilt: the editors stay open with their text.
    if (_take_open_editor_texts()) {
        _repository.save(_profile);
    }
    return {};
}

// The context is captured by value, so the factory does not depend on the caller's object. The
// database path is looked up each time a screen is made.
void register_ngo_profile_screen(const AppContext& Context) {
    register_screen(QStringLiteral("NGOProfile"), [Context] {
        return std::unique_ptr<QWidget>(new NGOProfileScreen(NGOProfileRepository(Context.stores().db_path())));
    });
}
