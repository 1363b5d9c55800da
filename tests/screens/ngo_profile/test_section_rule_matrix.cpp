/*
 * Checks the widgets that edit AI writing preferences: the shared pane pieces, the two-box rows
 * and the matrix of rules per proposal section. Preferences go in through a constructor, the tests
 * act on the cells through row_of and pick, and to_model gives back what would be stored. For the
 * matrix that means the rules differing from the defaults, with foreign values dropped or clamped.
 * The matrix's rows must stand in the order of RULE_SECTIONS, so list and widget have to change
 * together.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "screens/ngo_profile/pane_kit.h"
#include "screens/ngo_profile/preference_rows.h"
#include "screens/ngo_profile/section_rule_matrix.h"
#include "widgets/choice_field.h"

namespace {

// The order counts as well as the names: row_of derives a grid row from the position here, and
// EveryCellReportsItsChange derives its first signal index from it.
const QStringList RULE_SECTIONS = {"Cover Letter",      "Executive Summary",
                                   "Project Overview",  "Problem Statement",
                                   "General Objective", "Specific Objectives",
                                   "Beneficiaries",     "Methodology",
                                   "Timeline",          "Budget",
                                   "Risk Analysis",     "M&E",
                                   "Sustainability",    "Conclusion",
                                   "Annexures"};

// The matrix's controls of one row, found through its grid: shape, minimum words, tone, creativity.
struct RuleRow {
    ChoiceField* Shape;
    QSpinBox* MinWords;
    ChoiceField* Tone;
    ChoiceField* Creativity;
};

RuleRow row_of(SectionRuleMatrix& Matrix, const QString& Section) {
    auto* Grid = qobject_cast<QGridLayout*>(Matrix.layout());
    // Section rows start at grid row 1, so Budget at index 9 sits in row 10. A name missing from
    // the list would give index -1 and row 0, outside the section rows.
    const int Row = static_cast<int>(RULE_SECTIONS.indexOf(Section)) + 1;
    auto Cell = [&](int Column) { return Grid->itemAtPosition(Row, Column)->widget(); };
    EXPECT_EQ(qobject_cast<QLabel*>(Cell(0))->text(), Section);
    return {qobject_cast<ChoiceField*>(Cell(1)), qobject_cast<QSpinBox*>(Cell(2)), qobject_cast<ChoiceField*>(Cell(3)),
            qobject_cast<ChoiceField*>(Cell(4))};
}

// Picks the option the user reads as Label in a dropdown, as a person would.
void pick(ChoiceField* Field, const QString& Label) {
    // A ChoiceField need not be a dropdown, as is_capsule shows in the pane kit test, so the box
    // is checked before use. A failed ASSERT leaves this helper, not the calling test.
    QComboBox* Box = Field->combo_box();
    ASSERT_NE(Box, nullptr);
    const int Index = Box->findText(Label);
    ASSERT_GE(Index, 0) << Label.toStdString();
    Box->setCurrentIndex(Index);
}

AIWritingPreferences with_rules(const QList<SectionRule>& Rules) {
    AIWritingPreferences Preferences;
    Preferences.SectionRules = Rules;
    return Preferences;
}

}  // namespace

TEST(PaneKit, BuildsTheSharedPieces) {
    EXPECT_EQ(dialog_base::_section_names_for_rules(), RULE_SECTIONS);

    std::unique_ptr<QSpinBox> Clamped(dialog_base::_spin(0, 2000, 2500));
    EXPECT_EQ(Clamped->value(), 2000);
    // The fourth argument is the step and the fifth the text shown in place of the minimum;
    // without that text, 0 reads as a plain 0.
    std::unique_ptr<QSpinBox> Special(dialog_base::_spin(0, 2000, 0, 10, QStringLiteral("(default)")));
    EXPECT_EQ(Special->text(), QStringLiteral("(default)"));
    EXPECT_EQ(Special->singleStep(), 10);
    std::unique_ptr<QSpinBox> Plain(dialog_base::_spin(0, 2000, 0));
    EXPECT_EQ(Plain->text(), QStringLiteral("0"));

    // Few options still give a dropdown; an unknown current value selects the inherit option.
    std::unique_ptr<ChoiceField> Combo(dialog_base::_combo(AI_LIST_MARKERS, QStringLiteral("Formal"), "(default)"));
    ASSERT_FALSE(Combo->is_capsule());
    EXPECT_EQ(Combo->currentData(), QString());
    EXPECT_EQ(Combo->itemText(2), QStringLiteral("\u2022  bullet"));

    auto [Scroll, Fields] = dialog_base::_pane(QStringLiteral("Voice"), QString());
    // No parent is passed to _pane, so the test takes the scroll area over and deletes it at the
    // end.
    std::unique_ptr<QScrollArea> Owner(Scroll);
    EXPECT_TRUE(Scroll->widgetResizable());
    EXPECT_EQ(Fields->count(), 1);  // the heading only: an empty description adds no caption

    std::unique_ptr<QWidget> Row(dialog_base::_row({new QLabel, new QLabel}));
    auto* RowLayout = qobject_cast<QBoxLayout*>(Row->layout());
    EXPECT_EQ(RowLayout->direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(RowLayout->stretch(1), 1);  // the fields share the width equally
    std::unique_ptr<QWidget> Stacked(dialog_base::_stacked({new QLabel, new QLabel}));
    EXPECT_EQ(qobject_cast<QBoxLayout*>(Stacked->layout())->direction(), QBoxLayout::TopToBottom);

    std::unique_ptr<QLabel> Note(dialog_base::_locked_note(QStringLiteral("Dignity first.")));
    EXPECT_EQ(Note->text(), QStringLiteral("\U0001F512 Dignity first."));
}

TEST(PreferenceRows, ReturnTrimmedTextsOfBothBoxes) {
    GlossaryRowWidget Glossary(GlossaryEntry{});
    // An empty entry comes back empty: the placeholder is a hint in the box and must not leak into
    // the model.
    EXPECT_EQ(Glossary.to_model(), GlossaryEntry{});
    EXPECT_EQ(Glossary.findChild<QLineEdit*>(QStringLiteral("AcronymInput"))->placeholderText(), QStringLiteral("FLN"));
    QTest::keyClicks(Glossary.findChild<QLineEdit*>(QStringLiteral("AcronymInput")), QStringLiteral("  FLN "));
    QTest::keyClicks(Glossary.findChild<QLineEdit*>(QStringLiteral("ExpansionInput")),
                     QStringLiteral(" Foundational Literacy and Numeracy  "));
    EXPECT_EQ(Glossary.to_model(), (GlossaryEntry{"FLN", "Foundational Literacy and Numeracy"}));

    BannedTermRowWidget Banned(BannedTerm{QStringLiteral("beneficiaries"), QString()});
    EXPECT_EQ(Banned.findChild<QLineEdit*>(QStringLiteral("PhraseInput"))->placeholderText().size(), 15);
    EXPECT_EQ(Banned.to_model(), (BannedTerm{"beneficiaries", ""}));

    ProgrammeRowWidget Programme(FlagshipProgramme{QStringLiteral(" Camps "), QStringLiteral("Pune")});
    EXPECT_EQ(Programme.to_model(), (FlagshipProgramme{"Camps", "Pune"}));

    ProofPointRowWidget Point(ProofPoint{QStringLiteral("children enrolled"), QStringLiteral("12,400")});
    EXPECT_EQ(Point.to_model(), (ProofPoint{"children enrolled", "12,400"}));
    Point.findChild<QLineEdit*>(QStringLiteral("FigureInput"))->setText(QStringLiteral("13,000"));
    EXPECT_EQ(Point.to_model().Figure, QStringLiteral("13,000"));
}

TEST(SectionRuleMatrix, AnUntouchedMatrixStoresNothing) {
    SectionRuleMatrix Matrix{AIWritingPreferences{}};
    EXPECT_TRUE(Matrix.to_model().isEmpty());
    // Fifteen sections with four controls each make 60 signals.
    EXPECT_EQ(Matrix.change_signals().size(), 60);
    const RuleRow Row = row_of(Matrix, QStringLiteral("Annexures"));
    EXPECT_EQ(Row.Shape->combo_box()->currentText(), QStringLiteral("(default)"));
    // Zero is the spin box's minimum and reads as the default text, so 0 words means that no
    // minimum is set.
    EXPECT_EQ(Row.MinWords->text(), QStringLiteral("(default)"));
}

TEST(SectionRuleMatrix, StoresOnlyTheRowsTheUserChanged) {
    SectionRuleMatrix Matrix{AIWritingPreferences{}};
    pick(row_of(Matrix, QStringLiteral("Budget")).Shape, QStringLiteral("List"));
    row_of(Matrix, QStringLiteral("Timeline")).MinWords->setValue(300);
    // Budget was changed first, yet Timeline leads: the rules come out in the order of the rows.
    // Untouched cells are stored as an empty text or 0.
    EXPECT_EQ(Matrix.to_model(), (QList<SectionRule>{{"Timeline", "", 300, "", ""}, {"Budget", "List", 0, "", ""}}));

    // Back to "(default)" in every cell: the row's rule is gone.
    pick(row_of(Matrix, QStringLiteral("Budget")).Shape, QStringLiteral("(default)"));
    EXPECT_EQ(Matrix.to_model(), (QList<SectionRule>{{"Timeline", "", 300, "", ""}}));
}

TEST(SectionRuleMatrix, StoredValuesAreShownWithinWhatItOffers) {
    struct Case {
        SectionRule Stored;
        QList<SectionRule> Expected;
    };
    // Values the matrix does not offer are dropped cell by cell. Table goes while Simple in the
    // same rule stays, 2500 becomes 2000, and -5 becomes 0, the default. A rule left with no set
    // cell disappears, as in the first and fourth cases.
    const QList<Case> Cases = {
        {{"Methodology", "Table", 0, "Angry", "Wild"}, {}},
        {{"Methodology", "Table", 0, "Simple", ""}, {{"Methodology", "", 0, "Simple", ""}}},
        {{"Methodology", "", 2500, "", ""}, {{"Methodology", "", 2000, "", ""}}},
        {{"Methodology", "", -5, "", ""}, {}},
        {{"Methodology", "Prose", 120, "Academic", "High"}, {{"Methodology", "Prose", 120, "Academic", "High"}}},
    };
    for (const Case& Each : Cases) {
        SectionRuleMatrix Matrix{with_rules({Each.Stored})};
        EXPECT_EQ(Matrix.to_model(), Each.Expected) << Each.Stored.Shape.toStdString() << Each.Stored.MinWords;
    }
}

TEST(SectionRuleMatrix, EveryCellReportsItsChange) {
    SectionRuleMatrix Matrix{AIWritingPreferences{}};
    const QList<ChangeSignal> Signals = Matrix.change_signals();
    const RuleRow Row = row_of(Matrix, QStringLiteral("M&E"));
    // Signals come row by row, four to a row: M&E has index 11, so its signals are 44 to 47.
    const int First = static_cast<int>(RULE_SECTIONS.indexOf(QStringLiteral("M&E"))) * 4;
    QList<std::shared_ptr<QSignalSpy>> Spies;
    for (int Index = First; Index < First + 4; ++Index) {
        // QSignalSpy cannot be copied, so the list holds shared pointers. The spies must be in
        // place before the edits below, or they would miss them.
        Spies.append(std::make_shared<QSignalSpy>(Signals[Index].Sender, Signals[Index].Signal));
    }
    pick(Row.Shape, QStringLiteral("Prose"));
    Row.MinWords->stepUp();
    pick(Row.Tone, QStringLiteral("Formal"));
    pick(Row.Creativity, QStringLiteral("Low"));
    for (const auto& Spy : Spies) {
        EXPECT_EQ(Spy->count(), 1);
    }
    EXPECT_EQ(Row.MinWords->value(), 10);
}

TEST(SectionRuleMatrix, KeepsTheStoredRulesItDoesNotShow) {
    // Objectives is none of the matrix's section names, which have General Objective and Specific
    // Objectives, so to_model cannot return it.
    const SectionRule Objectives{"Objectives", "List", 0, "", ""};
    const SectionRule Budget{"Budget", "Prose", 0, "", ""};
    const SectionRule SecondBudget{"Budget", "List", 400, "", ""};
    const SectionRule Blank{"Timeline", "", 0, "", ""};
    const QList<SectionRule> Stored = {Objectives, Budget, SecondBudget, Blank};
    SectionRuleMatrix Matrix{with_rules(Stored)};
    // Adds a rule the stored list does not have. In the result the matrix's rules come first, in
    // row order, and the one it cannot show goes last, although Objectives was stored first.
    pick(row_of(Matrix, QStringLiteral("Conclusion")).Tone, QStringLiteral("Simple"));
    // The first rule for a shown name is the one read; the repeat and the blank rule go.
    EXPECT_EQ(section_rules_to_store(Matrix.to_model(), Stored),
              (QList<SectionRule>{Budget, {"Conclusion", "", 0, "Simple", ""}, Objectives}));
}
