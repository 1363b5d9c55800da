/*
 * Follows how FocusSdgsDialog turns typed focus areas into ticked goals, and how it respects a
 * goal the user has unticked. Three views have to agree after each step: the picker holds the
 * ticked goals, a chip stands for a goal that is both ticked and matched, and the hint names goals
 * that are matched but were unticked by hand. The long test keeps one dialog open throughout, so
 * each step builds on the ticks and focus areas left by those before it.
 */
#include <QLabel>

#include "screens/ngo_profile/identity_dialogs.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/identity_dialogs_probe.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Goals are numbered from 1 and the list from 0: goal(6) is ALL_SDGS.at(5). Number must lie within
// the list, as at() does not accept other positions.
QString goal(int Number) {
    return ALL_SDGS.at(Number - 1);
}

QStringList chip_codes(const FocusSdgsDialog& Dialog) {
    QStringList Codes;
    for (SdgReasonChip* Chip : IdentityDialogsProbe::suggestion_chips(Dialog)) {
        Codes.append(Chip->code_label->text());
    }
    return Codes;
}

// Toggles the goal, so a second call undoes the first. The button is found by its SdgLabel
// property and not by its caption, and a goal that is not found fails the test instead of passing
// unnoticed.
void click_goal(const FocusSdgsDialog& Dialog, int Number) {
    for (QPushButton* Chip : IdentityDialogsProbe::sdg_picker(Dialog)->findChildren<QPushButton*>()) {
        if (Chip->property("SdgLabel").toString() == goal(Number)) {
            QTest::mouseClick(Chip, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no goal " << Number;
}

}  // namespace

class FocusSdgsDialogTest : public ProfileDialogTest {};

TEST_F(FocusSdgsDialogTest, MatchedGoalsAreTickedOnceAndAnUntickedGoalStaysUnticked) {
    NGOProfile Profile;
    // Goal 5 is saved without any focus area behind it, so it starts ticked but has no chip.
    Profile.Sdgs = {goal(5)};
    FocusSdgsDialog Dialog(Profile);
    Dialog.show();
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("\U0001F3AF Edit: Focus & SDGs"));
    EXPECT_TRUE(chip_codes(Dialog).isEmpty()) << "a goal no focus area matches has no chip";
    EXPECT_EQ(IdentityDialogsProbe::suggestion_hint(Dialog), FocusSdgsDialog::EMPTY_HINT);

    // Nothing matches: nothing is ticked.
    add_chip_by_typing(IdentityDialogsProbe::focus_chip_field(Dialog), QStringLiteral("Choir music"));
    EXPECT_EQ(IdentityDialogsProbe::sdg_picker(Dialog)->values(), QStringList{goal(5)});
    EXPECT_EQ(IdentityDialogsProbe::suggestion_hint(Dialog), FocusSdgsDialog::EMPTY_HINT);

    // A match ticks its goal, with a chip and no hint.
    add_chip_by_typing(IdentityDialogsProbe::focus_chip_field(Dialog), QStringLiteral("Clean water"));
    EXPECT_EQ(IdentityDialogsProbe::sdg_picker(Dialog)->values(), QStringList({goal(5), goal(6)}));
    EXPECT_EQ(chip_codes(Dialog), QStringList{"SDG 6"});
    EXPECT_EQ(IdentityDialogsProbe::suggestion_hint(Dialog), QString());
    EXPECT_FALSE(IdentityDialogsProbe::is_suggestion_hint_shown(Dialog));

    // Unticked by hand it stays unticked, named in the hint.
    click_goal(Dialog, 6);
    // "Clean water" is still a focus area here, so goal 6 remains matched; only the tick and the
    // chip are gone.
    EXPECT_EQ(IdentityDialogsProbe::sdg_picker(Dialog)->values(), QStringList{goal(5)});
    EXPECT_TRUE(chip_codes(Dialog).isEmpty());
    EXPECT_EQ(IdentityDialogsProbe::suggestion_hint(Dialog),
              QStringLiteral("Also matched, but unticked by you: SDG 6."));
    EXPECT_TRUE(IdentityDialogsProbe::is_suggestion_hint_shown(Dialog));

    // A saved goal unticked is never ticked again while open; a new match is.
    click_goal(Dialog, 5);
    // This area matches goals 3 and 5. Goal 3 is new and gets ticked, while goal 5 was just
    // unticked by hand and so only joins goal 6 in the hint.
    add_chip_by_typing(IdentityDialogsProbe::focus_chip_field(Dialog), QStringLiteral("Girls' health"));
    EXPECT_EQ(IdentityDialogsProbe::sdg_picker(Dialog)->values(), QStringList{goal(3)});
    EXPECT_EQ(chip_codes(Dialog), QStringList{"SDG 3"});
    EXPECT_EQ(IdentityDialogsProbe::suggestion_hint(Dialog),
              QStringLiteral("Also matched, but unticked by you: SDG 5, SDG 6."));
    EXPECT_TRUE(IdentityDialogsProbe::suggestion_chips(Dialog).first()->reason_text().contains(
        QStringLiteral("Girls' health")));

    // Ticked again by hand: its chip is back and its code leaves the hint.
    click_goal(Dialog, 6);
    EXPECT_EQ(chip_codes(Dialog), QStringList({"SDG 3", "SDG 6"}));
    EXPECT_EQ(IdentityDialogsProbe::suggestion_hint(Dialog),
              QStringLiteral("Also matched, but unticked by you: SDG 5."));

    // Removing the only focus area that matched a goal keeps the goal ticked, without a chip.
    click_chip(IdentityDialogsProbe::focus_chip_field(Dialog), QStringLiteral("Clean water"));
    // The goal outlives its reason: a removed focus area takes the chip away but never a tick.
    EXPECT_EQ(IdentityDialogsProbe::sdg_picker(Dialog)->values(), QStringList({goal(3), goal(6)}));
    EXPECT_EQ(chip_codes(Dialog), QStringList{"SDG 3"});

    // A goal ticked and unticked by hand before any match was never offered: a match ticks it.
    click_goal(Dialog, 4);
    // Ticked by hand with no match, goal 4 gets no chip.
    EXPECT_EQ(chip_codes(Dialog), QStringList{"SDG 3"});
    click_goal(Dialog, 4);
    // Unlike goal 5, which was ticked when the dialog opened, goal 4 had only the user's own tick.
    // Taking that back does not block a later match.
    add_chip_by_typing(IdentityDialogsProbe::focus_chip_field(Dialog), QStringLiteral("School"));
    EXPECT_EQ(chip_codes(Dialog), QStringList({"SDG 3", "SDG 4"}));

    const NGOProfile Saved = applied(Profile, Dialog);
    EXPECT_EQ(Saved.FocusAreas, QStringList({"Choir music", "Girls' health", "School"}));
    // The ticks were made in the order 3, 6, 4, so this shows that the saved order does not follow
    // the clicks.
    EXPECT_EQ(Saved.Sdgs, QStringList({goal(3), goal(4), goal(6)})) << "in goal order";
}

TEST_F(FocusSdgsDialogTest, OpeningTicksWhatTheSavedFocusAreasMatchAndANewProfileSavesEmptyLists) {
    NGOProfile Profile;
    Profile.FocusAreas = {QStringLiteral("Clean water")};
    // Matching runs on opening as well: the profile has no goals, yet saving without a click adds
    // goal 6.
    FocusSdgsDialog Dialog(Profile);
    EXPECT_EQ(IdentityDialogsProbe::sdg_picker(Dialog)->values(), QStringList{goal(6)});
    EXPECT_EQ(chip_codes(Dialog), QStringList{"SDG 6"});
    EXPECT_EQ(applied(Profile, Dialog).Sdgs, QStringList{goal(6)});

    const NGOProfile Empty;
    const NGOProfile Saved = applied(Empty, FocusSdgsDialog(Empty));
    EXPECT_TRUE(Saved.FocusAreas.isEmpty());
    EXPECT_TRUE(Saved.Sdgs.isEmpty());
}
