/*
 * Builds a frame with one centred card and wires two of its buttons. The constructor creates every
 * widget once; afterwards only visibility and the reading line's text change. A click on the new
 * blank button goes to the navigation, and the keyboard moves to the maker's view only if that
 * call reports success. The reading line and its Cancel button start hidden, and show_reading and
 * end_reading switch them as a pair. Cancel is passed on as a signal, so whoever listens to it
 * stops the reading and calls end_reading.
 */
#include "screens/proposal_maker/chrome/empty_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/chrome/chrome_style.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "widgets/kit/widgets_common.h"

// Both references are kept for the life of the widget and used on a later click, so the context
// and the navigation must outlive it.
EmptyState::EmptyState(MakerContext& Document, MakerNavigation& Navigation, QWidget* Parent)
    : QFrame(Parent), _document(Document), _navigation(Navigation) {
    setObjectName(QStringLiteral("ProposalEmptyState"));
    // The rule names this one object. A plain QFrame rule would also reach the card and the labels
    // inside, since a style sheet applies to children and QLabel is itself a QFrame.
    setStyleSheet(QStringLiteral("QFrame#ProposalEmptyState{background:transparent; border:none;}"));
    auto* OuterLayout = new QVBoxLayout(this);
    OuterLayout->setAlignment(Qt::AlignCenter);

    // Created without a parent: adding it to the outer layout makes this frame its owner. The
    // widgets below come into the card's ownership the same way.
    auto* Card = new QFrame;
    Card->setObjectName(QStringLiteral("ProposalEmptyCard"));
    Card->setStyleSheet(QStringLiteral("QFrame#ProposalEmptyCard{background:") + COLORS["surface"] +
                        QStringLiteral("; border:1px solid ") + COLORS["border"] + QStringLiteral("; border-radius:") +
                        QString::number(CARD_RADIUS_PX) + QStringLiteral("px;}"));
    // With a stretch of 0 and a centre alignment the card keeps its own preferred size instead of
    // filling the frame.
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
    ButtonLayout->setContentsMargins(0, 8, 0, 0);
    ButtonLayout->setSpacing(8);

    QPushButton* StartButton = make_button(QStringLiteral("New blank proposal"), QStringLiteral("primary"));
    StartButton->setObjectName(QStringLiteral("EmptyStateNewBlankButton"));
    // setStyleSheet replaces the whole sheet, so the weight rule is appended to what the button
    // already carries; setting it alone would drop the earlier look.
    StartButton->setStyleSheet(StartButton->styleSheet() + QStringLiteral("QPushButton{font-weight:") +
                               QString::number(STRONG_WEIGHT) + QStringLiteral(";}"));
    screen_style::_add_leading_icon(StartButton, QStringLiteral("plus"), QStringLiteral("on_accent"));
    connect(StartButton, &QPushButton::clicked, this, &EmptyState::_on_new_blank_clicked);
    ButtonLayout->addWidget(StartButton);
    _new_blank_button = StartButton;

    // One sheet serves the templates, import and Cancel buttons, so they stay alike. Unlike the
    // primary button's rule, it replaces whatever sheet make_button left on them.
    const QString OutlinedSheet =
        screen_style::_ribbon_text_stylesheet(false, true) + QStringLiteral("QPushButton{padding:6px 14px;}");

    _templates_button = make_button(QStringLiteral("Start from a template"), QStringLiteral("secondary"));
    _templates_button->setObjectName(QStringLiteral("EmptyStateTemplatesButton"));
    _templates_button->setToolTip(TEMPLATES_BUTTON_TOOLTIP);
    _templates_button->setStyleSheet(OutlinedSheet);
    screen_style::_add_leading_icon(_templates_button, QStringLiteral("layout-template"));
    ButtonLayout->addWidget(_templates_button);

    _import_button = make_button(QStringLiteral("Import a proposal"), QStringLiteral("secondary"));
    _import_button->setObjectName(QStringLiteral("EmptyStateImportButton"));
    _import_button->setToolTip(IMPORT_BUTTON_TOOLTIP);
    _import_button->setStyleSheet(OutlinedSheet);
    screen_style::_add_leading_icon(_import_button, QStringLiteral("upload"), QStringLiteral("text"));
    ButtonLayout->addWidget(_import_button);

    // Not built yet: standing in place, not clickable.
    _templates_button->setEnabled(false);
    _import_button->setEnabled(false);

    Layout->addWidget(ButtonRow, 0, Qt::AlignCenter);

    // The line copies the sheet of the text above, so the two match. Hidden explicitly, it stays
    // hidden when the card is shown, and the layout reserves no room for it until show_reading.
    _reading_label = new QLabel;
    _reading_label->setAlignment(Qt::AlignCenter);
    _reading_label->setStyleSheet(TextLabel->styleSheet());
    _reading_label->hide();
    Layout->addWidget(_reading_label);
    _reading_cancel_button = make_button(QStringLiteral("Cancel"), QStringLiteral("secondary"));
    _reading_cancel_button->setObjectName(QStringLiteral("EmptyStateImportCancelButton"));
    _reading_cancel_button->setToolTip(QStringLiteral("Stop reading this file; nothing is imported."));
    _reading_cancel_button->setStyleSheet(OutlinedSheet);
    _reading_cancel_button->hide();
    // Signal to signal: the click changes nothing on the card itself. The line and the button stay
    // until end_reading is called.
    connect(_reading_cancel_button, &QPushButton::clicked, this, &EmptyState::CancelRequested);
    Layout->addWidget(_reading_cancel_button, 0, Qt::AlignCenter);
}

// With "offer.txt" the line reads "Reading offer.txt…". A second call before end_reading just
// replaces the name.
void EmptyState::show_reading(const QString& FileName) {
    _reading_label->setText(QStringLiteral("Reading ") + FileName + QStringLiteral("\u2026"));
    _reading_label->show();
    _reading_cancel_button->show();
}

// The old text stays in the hidden label, as show_reading sets it anew before showing it. A call
// when nothing is being read changes nothing.
void EmptyState::end_reading() {
    _reading_label->hide();
    _reading_cancel_button->hide();
}

void EmptyState::_on_new_blank_clicked() {
    // The button had the keyboard focus and goes away with the card: the writer's next
    // keys belong in the new page.
    if (_navigation.open_blank_proposal()) {
        _document.View.focus_view();
    }
}
