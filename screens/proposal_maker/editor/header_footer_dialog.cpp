/*
 * Builds a small form from a proposal's header text, footer text and page-number switch, and hands
 * the edited values back through three read-back methods. The constructor fills the controls, then
 * records what those same methods return as the starting point. The unsaved-changes check later
 * calls them again and compares, so the starting point and the result are always measured in the
 * same trimmed form. Save and Cancel only end the dialog as accepted or rejected; neither stores
 * anything.
 */
#include "screens/proposal_maker/editor/header_footer_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "screens/proposal_maker/maker_constants.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/kit/widgets_common.h"

const QString HEADER_PLACEHOLDER = QStringLiteral("e.g. {title} \u2014 {donor}");
const QString FOOTER_PLACEHOLDER = QStringLiteral("e.g. Velmora Foundation \u00B7 Confidential");

HeaderFooterDialog::HeaderFooterDialog(const Proposal& proposal, QWidget* parent) : ChangesGuardedDialog(parent) {
    setWindowTitle(QStringLiteral("\U0001F4D1 Header & Footer"));
    setMinimumWidth(460);
    auto* Layout = new QVBoxLayout(this);

    const QString NoteStyle = QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                              QString::number(FONTS["small"]) + QStringLiteral("px;");
    // Widgets here are created without a parent; adding them to the dialog's layout makes the
    // dialog their owner, so they are deleted with it.
    auto* HintLabel = new QLabel(
        QStringLiteral("Printed on every page of the exported proposal. Leave a field empty to print nothing there."));
    HintLabel->setWordWrap(true);
    HintLabel->setStyleSheet(NoteStyle);
    Layout->addWidget(HintLabel);

    // The text goes in before the limit, so a longer stored text opens cut to the limit.
    auto* HeaderLabel = new QLabel(QStringLiteral("Header text"));
    Layout->addWidget(HeaderLabel);
    _header_input = new QLineEdit(proposal.HeaderText);
    _header_input->setObjectName(QStringLiteral("HeaderTextInput"));
    _header_input->setMaxLength(MAX_HEADER_FOOTER_CHARS);
    _header_input->setPlaceholderText(HEADER_PLACEHOLDER);
    Layout->addWidget(label_field(HeaderLabel, _header_input));

    auto* FooterLabel = new QLabel(QStringLiteral("Footer text"));
    Layout->addWidget(FooterLabel);
    _footer_input = new QLineEdit(proposal.FooterText);
    _footer_input->setObjectName(QStringLiteral("FooterTextInput"));
    _footer_input->setMaxLength(MAX_HEADER_FOOTER_CHARS);
    _footer_input->setPlaceholderText(FOOTER_PLACEHOLDER);
    Layout->addWidget(label_field(FooterLabel, _footer_input));

    _page_numbers_checkbox = new QCheckBox(QStringLiteral("Show page numbers (\"Page 2 of 9\") in the footer"));
    _page_numbers_checkbox->setObjectName(QStringLiteral("PageNumbersCheckbox"));
    _page_numbers_checkbox->setChecked(proposal.ShowPageNumbers);
    Layout->addWidget(_page_numbers_checkbox);

    QStringList Tokens;
    // The hint is built from the token table, so an entry added there shows up here with no change
    // to the dialog.
    for (const auto& [Token, Label] : HEADER_FOOTER_TOKENS) {
        Tokens.append(Token + QStringLiteral(" = ") + Label);
    }
    auto* TokenLabel = new QLabel(QStringLiteral("Tokens: ") + Tokens.join(QStringLiteral(" \u00B7 ")));
    TokenLabel->setWordWrap(true);
    TokenLabel->setStyleSheet(NoteStyle);
    Layout->addWidget(TokenLabel);

    auto* ButtonRow = new QHBoxLayout;
    ButtonRow->addStretch(1);
    QPushButton* CancelButton = make_button(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ButtonRow->addWidget(CancelButton);
    QPushButton* SaveButton = make_button(QStringLiteral("Save"), QStringLiteral("primary"));
    // Return in a field saves; otherwise the dialog would make Cancel, the first button,
    // its default and Return would throw the typed text away.
    SaveButton->setDefault(true);
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);
    ButtonRow->addWidget(SaveButton);
    Layout->addLayout(ButtonRow);
    // This must come after the controls are filled and limited. The starting point is taken from
    // the fields, not from the proposal: a stored header of 250 characters opens with 200, and
    // comparing against the stored text would report a change before anything was typed.
    _shown_header = header_text();
    _shown_footer = footer_text();
    _shown_page_numbers = show_page_numbers();
}

bool HeaderFooterDialog::has_unsaved_changes() const {
    // Compares values, not edits: typing a word and deleting it again, or adding a space at the
    // end, does not count as a change.
    return header_text() != _shown_header || footer_text() != _shown_footer ||
           show_page_numbers() != _shown_page_numbers;
}

QString HeaderFooterDialog::header_text() const {
    // A field holding only spaces reads back as empty, the same as one left blank.
    return trim_unicode(_header_input->text());
}

QString HeaderFooterDialog::footer_text() const {
    return trim_unicode(_footer_input->text());
}

bool HeaderFooterDialog::show_page_numbers() const {
    return _page_numbers_checkbox->isChecked();
}
