/*
 * Turns small text records into editable rows and back. A row's constructor copies the record's
 * strings into line edits, and to_model() reads whatever the boxes hold when it is called; the
 * record itself is not kept, so the boxes are the row's only editing state. Subclass constructors
 * fill the shared layout in call order, left to right. is_blank() and to_model() are independent:
 * a blank row still converts, so the caller has to ask before using the result.
 */
#include "screens/ngo_profile/preference_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "utils/text_utils.h"
#include "widgets/accessibility.h"

namespace {

constexpr int ACRONYM_WIDTH = 90;
constexpr int FIGURE_WIDTH = 120;

QString trimmed_text(const QLineEdit* Box) {
    return Box->text().trimmed();
}

// Blankness is judged through trim_unicode, while the text handed out goes through
// QString::trimmed; a change to one helper does not carry over to the other.
bool is_blank_box(const QLineEdit* Box) {
    return trim_unicode(Box->text()).isEmpty();
}

}  // namespace

// The layout is installed on the row before a subclass constructor's body runs, so add_box and
// add_sign can rely on it there.
TextPairRow::TextPairRow(QWidget* Parent) : QWidget(Parent), _layout(new QHBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
}

QLineEdit* TextPairRow::add_box(const QString& Name, const QString& Text, const QString& Placeholder, int Stretch,
                                int FixedWidth) {
    auto* Box = new QLineEdit(Text);
    Box->setObjectName(Name);
    Box->setPlaceholderText(Placeholder);
    // 0 stands for no fixed width; passed on to setFixedWidth it would collapse the box.
    if (FixedWidth > 0) {
        Box->setFixedWidth(FixedWidth);
    }
    // Box has no parent until this call, which makes the row its owner; the pointer returned is
    // valid only as long as the row's box exists.
    _layout->addWidget(Box, Stretch);
    return Box;
}

void TextPairRow::add_sign(const QString& Sign) {
    _layout->addWidget(new QLabel(Sign));
}

BannedTermRowWidget::BannedTermRowWidget(const BannedTerm& Banned, QWidget* Parent) : TextPairRow(Parent) {
    _phrase_input = add_box(QStringLiteral("PhraseInput"), Banned.Phrase, QStringLiteral("\"beneficiaries\""), 1);
    add_sign(QStringLiteral("\u2192"));
    _replacement_input = add_box(QStringLiteral("ReplacementInput"), Banned.Replacement,
                                 QStringLiteral("replace with \"participants\" (optional)"), 1);
}

// The record is filled by position and both values are text, so reordering the struct's fields
// would swap them without a compile error. The other rows' to_model() depend on field order in the
// same way.
BannedTerm BannedTermRowWidget::to_model() const {
    return BannedTerm{trimmed_text(_phrase_input), trimmed_text(_replacement_input)};
}

// A phrase without a replacement is not blank, but a replacement without a phrase is.
bool BannedTermRowWidget::is_blank() const {
    return is_blank_box(_phrase_input);
}

GlossaryRowWidget::GlossaryRowWidget(const GlossaryEntry& Entry, QWidget* Parent) : TextPairRow(Parent) {
    _acronym_input = add_box(QStringLiteral("AcronymInput"), Entry.Acronym, QStringLiteral("FLN"), 0, ACRONYM_WIDTH);
    add_sign(QStringLiteral("="));
    _expansion_input = add_box(QStringLiteral("ExpansionInput"), Entry.Expansion,
                               QStringLiteral("Foundational Literacy and Numeracy"), 1);
}

GlossaryEntry GlossaryRowWidget::to_model() const {
    return GlossaryEntry{trimmed_text(_acronym_input), trimmed_text(_expansion_input)};
}

// Both halves are needed: "FLN" with an empty expansion counts as blank.
bool GlossaryRowWidget::is_blank() const {
    return is_blank_box(_acronym_input) || is_blank_box(_expansion_input);
}

ProgrammeRowWidget::ProgrammeRowWidget(const FlagshipProgramme& Programme, QWidget* Parent) : TextPairRow(Parent) {
    _name_input =
        add_box(QStringLiteral("ProgrammeNameInput"), Programme.Name, QStringLiteral("Remedial Learning Centres"), 1);
    // Stretch 2 against the name's 1: of 300 pixels shared by the boxes, about 200 go to the
    // description.
    _description_input = add_box(QStringLiteral("ProgrammeDescriptionInput"), Programme.Description,
                                 QStringLiteral("one line: what it does, where"), 2);
}

FlagshipProgramme ProgrammeRowWidget::to_model() const {
    return FlagshipProgramme{trimmed_text(_name_input), trimmed_text(_description_input)};
}

bool ProgrammeRowWidget::is_blank() const {
    return is_blank_box(_name_input);
}

ProofPointRowWidget::ProofPointRowWidget(const ProofPoint& Point, QWidget* Parent) : TextPairRow(Parent) {
    _claim_input =
        add_box(QStringLiteral("ClaimInput"), Point.Claim, QStringLiteral("children enrolled since 2016"), 1);
    _figure_input = add_box(QStringLiteral("FigureInput"), Point.Figure, QStringLiteral("12,400"), 0, FIGURE_WIDTH);
    name_control(_figure_input, QStringLiteral("Figure"), QStringLiteral("Example: 12,400"));
}

// The figure stays text and is not parsed, so " 12,400 " comes back as "12,400" with its comma.
ProofPoint ProofPointRowWidget::to_model() const {
    return ProofPoint{trimmed_text(_claim_input), trimmed_text(_figure_input)};
}

// A claim with an empty figure is not blank and converts to a record whose figure is empty.
bool ProofPointRowWidget::is_blank() const {
    return is_blank_box(_claim_input);
}
