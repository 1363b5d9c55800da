#include "screens/ngo_profile/section_rule_matrix.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/ngo_profile/pane_kit.h"
#include "widgets/accessibility.h"
#include "widgets/choice_field.h"
#include "widgets/kit/widgets_common.h"

namespace {

const QString INHERIT_LABEL = QStringLiteral("(default)");
constexpr int MAX_MIN_WORDS = 2000;
constexpr int MIN_WORDS_STEP = 10;
constexpr int HORIZONTAL_SPACING = 8;
constexpr int VERTICAL_SPACING = 4;
constexpr int STRETCH_COLUMN = 5;

}  // namespace

SectionRuleMatrix::SectionRuleMatrix(const AIWritingPreferences& Preferences, QWidget* Parent) : QWidget(Parent) {
    auto* Grid = new QGridLayout(this);
    Grid->setContentsMargins(0, 0, 0, 0);
    Grid->setHorizontalSpacing(HORIZONTAL_SPACING);
    Grid->setVerticalSpacing(VERTICAL_SPACING);

    const QString HeadingStyle =
        QStringLiteral("color:%1; font-size:%2px; font-weight:600;").arg(PALETTE["muted"]).arg(FONTS["small"]);
    const QStringList Headings = {QStringLiteral("Section"), QStringLiteral("Shape"), QStringLiteral("Min words"),
                                  QStringLiteral("Tone"), QStringLiteral("Creativity")};
    for (int Column = 0; Column < Headings.size(); ++Column) {
        auto* Heading = new QLabel(Headings[Column]);
        Heading->setStyleSheet(HeadingStyle);
        Grid->addWidget(Heading, 0, Column);
    }

    const QString NameStyle = QStringLiteral("font-size:%1px;").arg(FONTS["small"]);
    int RowIndex = 1;
    for (const QString& Name : dialog_base::_section_names_for_rules()) {
        const SectionRule Rule = Preferences.rule_for(Name);
        auto* NameLabel = new QLabel(Name);
        NameLabel->setStyleSheet(NameStyle);
        ChoiceField* Shape = dialog_base::_combo(AI_SECTION_SHAPES, Rule.Shape, INHERIT_LABEL);
        QSpinBox* MinWords = dialog_base::_spin(0, MAX_MIN_WORDS, Rule.MinWords, MIN_WORDS_STEP, INHERIT_LABEL);
        ChoiceField* Tone = dialog_base::_combo(AI_TONES, Rule.Tone, INHERIT_LABEL);
        ChoiceField* Creativity = dialog_base::_combo(AI_CREATIVITY_LEVELS, Rule.Creativity, INHERIT_LABEL);
        // Each box is said with its column and its section: the grid holds one per cell.
        const QString Section = strip_decoration(Name);
        const QList<QPair<QWidget*, QString>> Cells{
            qMakePair(static_cast<QWidget*>(Shape->combo_box()), Headings[1]),
            qMakePair(static_cast<QWidget*>(MinWords), Headings[2]),
            qMakePair(static_cast<QWidget*>(Tone->combo_box()), Headings[3]),
            qMakePair(static_cast<QWidget*>(Creativity->combo_box()), Headings[4])};
        for (const auto& [Box, Column] : Cells) {
            if (Box != nullptr) {
                name_control(Box, Column + QStringLiteral(" for ") + Section);
            }
        }
        Grid->addWidget(NameLabel, RowIndex, 0);
        Grid->addWidget(Shape, RowIndex, 1);
        Grid->addWidget(MinWords, RowIndex, 2);
        Grid->addWidget(Tone, RowIndex, 3);
        Grid->addWidget(Creativity, RowIndex, 4);
        _rows.append(Row{Name, Shape, MinWords, Tone, Creativity});
        ++RowIndex;
    }
    Grid->setColumnStretch(STRETCH_COLUMN, 1);
}

QList<SectionRule> SectionRuleMatrix::to_model() const {
    QList<SectionRule> Rules;
    for (const auto& [Name, Shape, MinWords, Tone, Creativity] : _rows) {
        SectionRule Rule{Name, Shape->currentData(), MinWords->value(), Tone->currentData(), Creativity->currentData()};
        if (!Rule.Shape.isEmpty() || Rule.MinWords != 0 || !Rule.Tone.isEmpty() || !Rule.Creativity.isEmpty()) {
            Rules.append(Rule);
        }
    }
    return Rules;
}

QList<ChangeSignal> SectionRuleMatrix::change_signals() const {
    QList<ChangeSignal> Signals;
    for (const auto& [Name, Shape, MinWords, Tone, Creativity] : _rows) {
        Signals.append({Shape, SIGNAL(Changed())});
        Signals.append({MinWords, SIGNAL(valueChanged(int))});
        Signals.append({Tone, SIGNAL(Changed())});
        Signals.append({Creativity, SIGNAL(Changed())});
    }
    return Signals;
}

QList<SectionRule> section_rules_to_store(const QList<SectionRule>& MatrixRules, const QList<SectionRule>& Stored) {
    const QStringList Shown = dialog_base::_section_names_for_rules();
    QList<SectionRule> Rules = MatrixRules;
    for (const SectionRule& Rule : Stored) {
        if (!Shown.contains(Rule.SectionName)) {
            Rules.append(Rule);
        }
    }
    return Rules;
}
