// The card shown while no proposal is open, with the three ways to begin one.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/look/font_manager.h"
#include "core/look/theme.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/kit/widgets_common.h"

// Builds the whole empty-state card from the outside in: a transparent frame that centres the
// card, then a title, a line of help text and a row of three buttons. Each button is styled and
// given its icon, then connected to a slot of the screen and stored in a member so that other code
// can reach it. The start button is the only one left enabled. The frame is returned without a
// parent, so the caller has to place it in a layout or otherwise own it.
QFrame* ProposalMakerScreen::_build_empty_state() {
    auto* Frame = new QFrame;
    Frame->setObjectName(QStringLiteral("ProposalEmptyState"));
    // The object name in the selector keeps these rules on this one frame. A bare rule would
    // cascade into the card, labels and buttons inside it.
    Frame->setStyleSheet(QStringLiteral("QFrame#ProposalEmptyState{background:transparent; border:none;}"));
    auto* OuterLayout = new QVBoxLayout(Frame);
    OuterLayout->setAlignment(Qt::AlignCenter);

    auto* Card = new QFrame;
    Card->setObjectName(QStringLiteral("ProposalEmptyCard"));
    // The colours are copied into the string here, so a later change to COLORS does not show on
    // the card until a sheet is set again.
    Card->setStyleSheet(QStringLiteral("QFrame#ProposalEmptyCard{background:") + COLORS["surface"] +
                        QStringLiteral("; border:1px solid ") + COLORS["border"] + QStringLiteral("; border-radius:") +
                        QString::number(CARD_RADIUS_PX) + QStringLiteral("px;}"));
    OuterLayout->addWidget(Card, 0, Qt::AlignCenter);

    auto* Layout = new QVBoxLayout(Card);
    Layout->setContentsMargins(40, 32, 40, 32);
    Layout->setSpacing(8);

    auto* TitleLabel = new QLabel(QStringLiteral("No proposal open"));
    TitleLabel->setAlignment(Qt::AlignCenter);
    TitleLabel->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral("; font-size:") +
                              QString::number(FONTS["large"]) + QStringLiteral("px; font-weight:") +
                              QString::number(STRONG_WEIGHT) +
                              QStringLiteral("; background:transparent; border:none;"));
    Layout->addWidget(TitleLabel);

    auto* TextLabel = new QLabel(QStringLiteral(
        "Open a saved proposal, or start a blank one, from a template,\nor from a document you already have."));
    TextLabel->setAlignment(Qt::AlignCenter);
    TextLabel->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral("; font-size:") +
                             QString::number(FONTS["medium"]) +
                             QStringLiteral("px; background:transparent; border:none;"));
    Layout->addWidget(TextLabel);

    auto* ButtonRow = new QWidget;
    auto* ButtonLayout = new QHBoxLayout(ButtonRow);
    // The 8 px top margin adds to the 8 px spacing of the card's layout, so the buttons stand 16
    // px below the text.
    ButtonLayout->setContentsMargins(0, 8, 0, 0);
    ButtonLayout->setSpacing(8);

    QPushButton* StartButton = make_button(QStringLiteral("New blank proposal"), QStringLiteral("primary"));
    // setStyleSheet replaces the whole sheet, so the weight rule is appended to what make_button
    // set instead of being set alone.
    StartButton->setStyleSheet(StartButton->styleSheet() + QStringLiteral("QPushButton{font-weight:") +
                               QString::number(STRONG_WEIGHT) + QStringLiteral(";}"));
    screen_style::_add_leading_icon(StartButton, QStringLiteral("plus"), QStringLiteral("on_accent"));
    connect(StartButton, &QPushButton::clicked, this, &ProposalMakerScreen::open_blank_proposal);
    ButtonLayout->addWidget(StartButton);
    empty_state_start_button = StartButton;

    // Shared by the two secondary buttons, where it replaces the sheet from make_button. The
    // padding rule comes last so that it wins over an earlier one of equal weight.
    const QString OutlinedSheet =
        screen_style::_ribbon_text_stylesheet(false, true) + QStringLiteral("QPushButton{padding:6px 14px;}");

    empty_state_templates_button = make_button(QStringLiteral("Start from a template"), QStringLiteral("secondary"));
    empty_state_templates_button->setToolTip(TEMPLATES_BUTTON_TOOLTIP);
    empty_state_templates_button->setStyleSheet(OutlinedSheet);
    screen_style::_add_leading_icon(empty_state_templates_button, QStringLiteral("layout-template"));
    // Connected even though the button is disabled further down: a disabled button sends no
    // clicks, so enabling it is enough to make it work.
    connect(empty_state_templates_button, &QPushButton::clicked, this, &ProposalMakerScreen::open_template_picker);
    ButtonLayout->addWidget(empty_state_templates_button);

    empty_state_import_button = make_button(QStringLiteral("Import a proposal"), QStringLiteral("secondary"));
    empty_state_import_button->setToolTip(IMPORT_BUTTON_TOOLTIP);
    empty_state_import_button->setStyleSheet(OutlinedSheet);
    screen_style::_add_leading_icon(empty_state_import_button, QStringLiteral("upload"), QStringLiteral("text"));
    connect(empty_state_import_button, &QPushButton::clicked, this, &ProposalMakerScreen::import_existing_proposal);
    ButtonLayout->addWidget(empty_state_import_button);

    // Not built yet: standing in place, not clickable.
    empty_state_templates_button->setEnabled(false);
    empty_state_import_button->setEnabled(false);

    // Adding the row to the card's layout also gives it its parent; until here nothing owned it or
    // its buttons.
    Layout->addWidget(ButtonRow, 0, Qt::AlignCenter);
    return Frame;
}
