// The header bar: the proposal's title and its grant call and profile choosers on the
// left, the saved-proposal chooser and the commands that start a proposal flush right,
// wrapping to a second row on a narrow window.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/look/font_manager.h"
#include "core/look/theme.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/accessibility.h"
#include "widgets/elided_combo_box.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Makes a chooser whose width stays between the caller's minimum and the shared maximum. It has no
// parent until it is put into a toolbar group.
QComboBox* header_combo(int MinimumWidth) {
    auto* Combo = new ElidedComboBox;
    Combo->setMinimumWidth(MinimumWidth);
    // Sizes the box by its minimum contents length instead of its longest item, so a long title in
    // the list cannot stretch the header.
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo->setMaximumWidth(HEADER_COMBO_MAX_WIDTH);
    return screen_style::_compact(Combo, HEADER_CONTROL_HEIGHT_PX);
}

// Gives the header commands one look, with the sheet from make_button replaced by the ribbon's.
// The height is left to the caller, which passes each button through _compact.
QPushButton* header_command(const QString& Label, const QString& ToolTip, const QString& Glyph) {
    QPushButton* Button = make_button(Label, QStringLiteral("ghost"));
    Button->setToolTip(ToolTip);
    Button->setStyleSheet(screen_style::_ribbon_text_stylesheet(false, true));
    screen_style::_add_leading_icon(Button, Glyph);
    return Button;
}

}  // namespace

// Fills two groups and adds each to the flow layout as one item, so a narrow window moves a whole
// group to the next row and never splits it. The controls are kept in members for use elsewhere,
// and the frame is returned without a parent for the caller to place.
QFrame* ProposalMakerScreen::_build_header_bar() {
    auto* Frame = new QFrame;
    Frame->setObjectName(QStringLiteral("ProposalHeaderBar"));
    Frame->setStyleSheet(
        screen_style::_command_strip_stylesheet(QStringLiteral("ProposalHeaderBar"), COLORS["accent_soft"]));
    auto* Layout =
        new FlowLayout(Frame, QMargins(8, CHROME_BAR_VERTICAL_MARGIN_PX, 8, CHROME_BAR_VERTICAL_MARGIN_PX), 8, 4, true);
    apply_flow_size_policy(Frame);

    title_input = new QLineEdit;
    title_input->setPlaceholderText(QStringLiteral("Proposal title"));
    title_input->setObjectName(QStringLiteral("ProposalTitleField"));
    // A style sheet height covers the content without the border, so the 1 px border above and
    // below is taken off first. With a control height of 28, the content gets 26 and the field
    // comes out at 28 again.
    const QString TitleContentPx = QString::number(HEADER_CONTROL_HEIGHT_PX - 2);
    // The border is there but transparent at rest, so the text does not shift when hover or focus
    // colours it. The focus rule has to stay after the hover rule: both weigh the same, and the
    // later one wins when the field is focused under the pointer.
    title_input->setStyleSheet(
        QStringLiteral("QLineEdit#ProposalTitleField{border:1px solid transparent; background:transparent; "
                       "border-radius:") +
        QString::number(BUTTON_RADIUS_PX) + QStringLiteral("px; padding:0px 6px; font-weight:") +
        QString::number(STRONG_WEIGHT) + QStringLiteral("; color:") + COLORS["text"] + QStringLiteral("; font-size:") +
        QString::number(FONTS["medium"]) + QStringLiteral("px; min-height:") + TitleContentPx +
        QStringLiteral("px; max-height:") + TitleContentPx +
        QStringLiteral("px;}QLineEdit#ProposalTitleField:hover{background:") + COLORS["surface_alt"] +
        QStringLiteral("; border-color:") + COLORS["border"] +
        QStringLiteral(";}QLineEdit#ProposalTitleField:focus{border-color:") + COLORS["focus_ring"] +
        QStringLiteral("; background:") + COLORS["surface"] + QStringLiteral(";}"));
    // The title may grow to 340 px but never shrinks below 200, so it stays readable beside the
    // choosers.
    title_input->setMaximumWidth(340);
    title_input->setMinimumWidth(200);
    screen_style::_compact(title_input, HEADER_CONTROL_HEIGHT_PX);

    grant_call_combo = header_combo(180);
    grant_call_combo->setToolTip(QStringLiteral("Link this proposal to a saved grant call"));
    ngo_profile_combo = header_combo(160);
    ngo_profile_combo->setToolTip(QStringLiteral("Profile used for generation and export"));

    // The three minimum widths add up to 200 + 180 + 160 = 540 px before any gaps, which is the
    // least room this group needs on a row.
    header_identity_group = screen_style::_compact(
        build_toolbar_group({title_input, grant_call_combo, ngo_profile_combo}, 8, false), HEADER_CONTROL_HEIGHT_PX);
    Layout->addWidget(header_identity_group);

    auto* OpenLabel = new QLabel(QStringLiteral("Open:"));
    OpenLabel->setStyleSheet(screen_style::_muted_label_stylesheet());

    open_proposal_combo = header_combo(200);
    // As the first item in an empty chooser, the placeholder becomes the current one. Index 0
    // therefore stands for no choice, and code that reads the selection must not take it for a
    // saved proposal.
    open_proposal_combo->addItem(OPEN_PROPOSAL_PLACEHOLDER);

    new_blank_button =
        header_command(QStringLiteral("New blank"), QStringLiteral("Start a blank proposal"), QStringLiteral("plus"));
    screen_style::_compact(new_blank_button, HEADER_CONTROL_HEIGHT_PX);

    import_button = header_command(IMPORT_BUTTON_LABEL, IMPORT_BUTTON_TOOLTIP, QStringLiteral("upload"));
    name_control(import_button, QStringLiteral("Import an existing proposal document"));
    // The slot is the same one the empty state's import button uses, so both ways in behave alike.
    // The connection has no effect on clicks while the button is disabled.
    connect(import_button, &QPushButton::clicked, this, &ProposalMakerScreen::import_existing_proposal);
    screen_style::_compact(import_button, HEADER_CONTROL_HEIGHT_PX);

    templates_button =
        header_command(TEMPLATES_BUTTON_LABEL, TEMPLATES_BUTTON_TOOLTIP, QStringLiteral("layout-template"));
    name_control(templates_button, QStringLiteral("Start from a template"), TEMPLATES_BUTTON_TOOLTIP);
    connect(templates_button, &QPushButton::clicked, this, &ProposalMakerScreen::open_template_picker);
    screen_style::_compact(templates_button, HEADER_CONTROL_HEIGHT_PX);

    // The template picker and the import come with their own work; until then their
    // commands stand in place but cannot be clicked.
    import_button->setEnabled(false);
    templates_button->setEnabled(false);

    // The order in this list sets the order on screen, not the order in which the buttons were
    // made: templates stands before import here.
    header_open_group = screen_style::_compact(
        build_toolbar_group({OpenLabel, open_proposal_combo, new_blank_button, templates_button, import_button}, 8,
                            false),
        HEADER_CONTROL_HEIGHT_PX);
    Layout->addWidget(header_open_group);
    return Frame;
}
