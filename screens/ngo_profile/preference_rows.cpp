#include "screens/ngo_profile/preference_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int ACRONYM_WIDTH = 90;
constexpr int FIGURE_WIDTH = 120;

QString trimmed_text(const QLineEdit* Box) {
    return Box->text().trimmed();
}

}  // namespace

TextPairRow::TextPairRow(QWidget* Parent) : QWidget(Parent), _layout(new QHBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
}

QLineEdit* TextPairRow::_add_box(const QString& Text, const QString& Placeholder, int Stretch, int FixedWidth) {
    auto* Box = new QLineEdit(Text);
    Box->setPlaceholderText(Placeholder);
    if (FixedWidth > 0) {
        Box->setFixedWidth(FixedWidth);
    }
    _layout->addWidget(Box, Stretch);
    return Box;
}

void TextPairRow::_add_sign(const QString& Sign) {
    _layout->addWidget(new QLabel(Sign));
}

BannedTermRowWidget::BannedTermRowWidget(const BannedTerm& Banned, QWidget* Parent) : TextPairRow(Parent) {
    phrase_input = _add_box(Banned.Phrase, QStringLiteral("\"beneficiaries\""), 1);
    _add_sign(QStringLiteral("\u2192"));
    replacement_input = _add_box(Banned.Replacement, QStringLiteral("replace with \"participants\" (optional)"), 1);
}

BannedTerm BannedTermRowWidget::to_model() const {
    return BannedTerm{trimmed_text(phrase_input), trimmed_text(replacement_input)};
}

GlossaryRowWidget::GlossaryRowWidget(const GlossaryEntry& Entry, QWidget* Parent) : TextPairRow(Parent) {
    acronym_input = _add_box(Entry.Acronym, QStringLiteral("FLN"), 0, ACRONYM_WIDTH);
    _add_sign(QStringLiteral("="));
    expansion_input = _add_box(Entry.Expansion, QStringLiteral("Foundational Literacy and Numeracy"), 1);
}

GlossaryEntry GlossaryRowWidget::to_model() const {
    return GlossaryEntry{trimmed_text(acronym_input), trimmed_text(expansion_input)};
}

ProgrammeRowWidget::ProgrammeRowWidget(const FlagshipProgramme& Programme, QWidget* Parent) : TextPairRow(Parent) {
    name_input = _add_box(Programme.Name, QStringLiteral("Remedial Learning Centres"), 1);
    description_input = _add_box(Programme.Description, QStringLiteral("one line: what it does, where"), 2);
}

FlagshipProgramme ProgrammeRowWidget::to_model() const {
    return FlagshipProgramme{trimmed_text(name_input), trimmed_text(description_input)};
}

ProofPointRowWidget::ProofPointRowWidget(const ProofPoint& Point, QWidget* Parent) : TextPairRow(Parent) {
    claim_input = _add_box(Point.Claim, QStringLiteral("children enrolled since 2016"), 1);
    figure_input = _add_box(Point.Figure, QStringLiteral("12,400"), 0, FIGURE_WIDTH);
}

ProofPoint ProofPointRowWidget::to_model() const {
    return ProofPoint{trimmed_text(claim_input), trimmed_text(figure_input)};
}
