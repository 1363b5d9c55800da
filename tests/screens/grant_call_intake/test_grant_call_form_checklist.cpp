/*
 * Drives a GrantCallForm through its widgets and checks what it derives from them: the requirement
 * checklist, the suggested goals, the currency banner and the donor list. Requirements typed into
 * the key points editor become cards, chip counts and a summary line, and saving writes them into
 * the call's checklist. That refresh runs after a debounce, so a test either polls with a timeout
 * or calls the refresh through GrantCallFormProbe. Loading a stored call instead gives its result
 * at once and leaves the form clean, which the tests on the dirty state build on.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "platform/locale/locale_service.h"
#include "screens/grant_call_intake/grant_call_intake.h"
#include "screens/grant_call_intake/requirement_card.h"
#include "services/eligibility/eligibility_check.h"
#include "services/profile/sdg_mapping.h"
#include "tests/screens/grant_call_intake/grant_call_form_fixture.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/requirement_card_probe.h"
#include "tests/support/temp_home.h"
#include "widgets/card_grid.h"
#include "widgets/currency_input.h"
#include "widgets/feedback.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"

namespace {

// The amount's label as it names the currency, without the mark of a filled field.
QString currency_label_text(const QWidget& Form) {
    QString Text = max_funding_label(Form)->text();
    // The mark is cut only when it ends the text, so a label without it comes back unchanged. The
    // text is a local copy; the label itself keeps its mark.
    if (Text.endsWith(AUTOFILL_LABEL_MARK)) {
        Text.chop(AUTOFILL_LABEL_MARK.size());
    }
    return Text;
}

// One point of each verdict, with the profile below: established in 2010, no Darpan id.
const QString MET_LINE = QStringLiteral("NGO must be at least 5 years old");
// Counted from 2010, five years end in 2015 and ninety in 2100, so this verdict and the one above
// hold for a run date in between.
const QString NOT_MET_LINE = QStringLiteral("NGO must be at least 90 years old");
const QString OPEN_LINE = QStringLiteral("Registered on NGO Darpan");
// Falls in the Budget category while the three lines above fall in Eligibility. Nothing in the
// profile settles it, so it counts as "to check" together with the Darpan line.
const QString BUDGET_LINE = QStringLiteral("Budget breakdown in the given format");

// Has to suggest goal 6 and must not suggest goal 16: the goals test adds 16 with a click, which
// would remove it if it were already chosen.
const QString WATER_TEXT =
    QStringLiteral("Safe drinking water and sanitation for rural households, with hygiene in schools.");

// Gives the tests a form whose organisation has a known profile. The helpers look cards up afresh
// on each call, because a refresh or a filter may replace the cards in the grid; a card pointer
// held across a refresh may be out of date.
class GrantCallFormChecklistTest : public GrantCallFormFixture<TempHomeTest> {
protected:
    void SetUp() override {
        GrantCallFormFixture::SetUp();
        NGOProfile Profile;
        Profile.NGOName = QStringLiteral("Test NGO");
        Profile.EstablishedYear = QStringLiteral("2010");
        // The profile goes into the same database as the calls, and before make_form, so that the
        // form's first verdicts already know the year 2010.
        NGOProfileRepository(_repository->db_path()).save(Profile);
        make_form(true);
    }

    // Types the requirements and waits until the checklist holds one item per line.
    void set_requirements(const QStringList& Lines) {
        // Setting the text only starts the debounce; the count on the "All" chip shows that the
        // refresh has run. When the new text has as many lines as the old one, the count is right
        // from the start and the wait ends at once, so such a caller has to wait for something
        // else that changes, such as the summary.
        key_points_text_edit(*_form)->setPlainText(Lines.join(u'\n'));
        QTRY_COMPARE_WITH_TIMEOUT(GrantCallFormProbe::filter_buttons(*_form).value("All")->text(),
                                  QStringLiteral("All (%1)").arg(Lines.size()), 5000);
    }
    // Stores a call with these requirements and loads it: the form starts clean.
    void load_requirements(const QStringList& Lines) {
        GrantCall Call;
        Call.Title = QStringLiteral("Stored call");
        Call.KeyPoints = Lines.join(u'\n');
        // The id from the save is needed to read the row back: the form loads what the repository
        // returns, not the object filled in here.
        Call.Id = _repository->save(Call);
        _form->load(*_repository->get_by_id(*Call.Id));
        // A failed ASSERT leaves this helper but not the test that called it; the test then runs
        // on with whatever was loaded.
        ASSERT_EQ(cards().size(), Lines.size());
        ASSERT_FALSE(_form->is_dirty());
    }
    QList<RequirementCard*> cards() const {
        QList<RequirementCard*> Out;
        // Lists what the grid shows now, so an active filter shortens the result. With "All"
        // checked the cards stand in line order, which lets tests address a line by its index.
        for (QWidget* Card : checklist_card_grid(*_form)->cards()) {
            Out << qobject_cast<RequirementCard*>(Card);
        }
        return Out;
    }
    // Compares the exact text, so two spellings of one key are told apart, and of two equal lines
    // the first one's card is returned. The result is null while no card shows the text, which a
    // test can poll on.
    RequirementCard* card_for(const QString& Text) const {
        for (RequirementCard* Card : cards()) {
            if (RequirementCardProbe::text_label(*Card)->text() == Text) {
                return Card;
            }
        }
        return nullptr;
    }
    QStringList chip_texts() const {
        QStringList Out;
        // The buttons are looked up by key; the fixed list here sets the order in which the texts
        // are compared.
        for (const QString& Key : QStringList{"All", "Eligibility", "Budget", "Deadline", "Documents"}) {
            Out << GrantCallFormProbe::filter_buttons(*_form).value(Key)->text();
        }
        return Out;
    }
    // Builds the summary label's full text from three counts: summary(1, 1, 2) reads 1 met, 1 not
    // met, 2 to check. A confirmed point counts under met, so the three numbers add up to the
    // number of lines.
    static QString summary(int Met, int NotMet, int ToCheck) {
        return QStringLiteral("\u2714 %1 met   \u00b7   \u2716 %2 not met   \u00b7   ? %3 to check")
            .arg(Met)
            .arg(NotMet)
            .arg(ToCheck);
    }
    // Finds the chip by its SdgLabel property, not by the text it draws. A click toggles the goal,
    // so the same call adds a missing goal and removes a chosen one. An unknown label fails the
    // test without stopping it.
    void click_goal(const QString& Label) {
        for (QPushButton* Chip : sdg_picker(*_form)->findChildren<QPushButton*>()) {
            if (Chip->property("SdgLabel").toString() == Label) {
                Chip->click();
                return;
            }
        }
        ADD_FAILURE() << "no chip for " << Label.toStdString();
    }
    // Joins the texts of the banner's labels, so a test can search for a sentence without knowing
    // which label holds it.
    QString banner_text() const {
        QStringList Texts;
        for (QLabel* Label : GrantCallFormProbe::currency_banner(*_form)->findChildren<QLabel*>()) {
            Texts << Label->text();
        }
        return Texts.join(u'|');
    }
};

}  // namespace

TEST_F(GrantCallFormChecklistTest, EachLineIsJudgedCountedAndFiltered) {
    // Empty or blank lines only: nothing to judge.
    for (const QString& Text : {QString(), QStringLiteral("  \n\t\n")}) {
        key_points_text_edit(*_form)->setPlainText(Text);
        // Called directly instead of waited for: the chips may show 0 before the text is set, so
        // polling for 0 would not prove that a refresh ran.
        GrantCallFormProbe::refresh_checklist(*_form);
        EXPECT_EQ(chip_texts(),
                  (QStringList{"All (0)", "Eligibility (0)", "Budget (0)", "Deadline (0)", "Documents (0)"}));
        EXPECT_TRUE(cards().isEmpty());
        // isHidden() asks for the widget's own hidden flag, so the answer does not depend on
        // whether its parents are on screen.
        EXPECT_FALSE(checklist_empty_label(*_form)->isHidden());
        EXPECT_TRUE(checklist_summary_label(*_form)->isHidden());
    }

    set_requirements({MET_LINE, NOT_MET_LINE, OPEN_LINE, BUDGET_LINE});
    EXPECT_EQ(chip_texts(), (QStringList{"All (4)", "Eligibility (3)", "Budget (1)", "Deadline (0)", "Documents (0)"}));
    // The checked chip is drawn bold: its new text still fits, padding included, in bold.
    for (QPushButton* Chip : GrantCallFormProbe::filter_buttons(*_form)) {
        EXPECT_GE(Chip->minimumWidth(), Chip->sizeHint().width() + bold_width_delta(Chip->text(), Chip->font()))
            << Chip->text().toStdString();
    }
    ASSERT_EQ(cards().size(), 4);
    EXPECT_EQ(card_for(MET_LINE)->status(), STATUS_MET);
    EXPECT_EQ(card_for(NOT_MET_LINE)->status(), STATUS_NOT_MET);
    EXPECT_EQ(card_for(OPEN_LINE)->status(), STATUS_UNKNOWN);
    EXPECT_EQ(card_for(OPEN_LINE)->key(), checklist_key(OPEN_LINE));
    EXPECT_TRUE(checklist_empty_label(*_form)->isHidden());
    // The Darpan line and the budget line are the two to check; with one met and one not met that
    // makes the four lines.
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(1, 1, 2));

    // A filter no point matches: no card, yet no "empty" box, and the summary counts all.
    GrantCallFormProbe::filter_buttons(*_form).value("Deadline")->click();
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_TRUE(checklist_empty_label(*_form)->isHidden());
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(1, 1, 2));
    // The second filter replaces the first instead of narrowing it: "Deadline" had no card,
    // "Budget" now shows its one.
    GrantCallFormProbe::filter_buttons(*_form).value("Budget")->click();
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(RequirementCardProbe::text_label(*cards().at(0))->text(), BUDGET_LINE);

    // Only the deadline and the profile judge a point: the title changes nothing.
    GrantCallFormProbe::filter_buttons(*_form).value("All")->click();
    title_input(*_form)->setText(QStringLiteral("A different title"));
    GrantCallFormProbe::refresh_checklist(*_form);
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(1, 1, 2));

    // The stored checklist carries each verdict.
    title_input(*_form)->setText(QStringLiteral("Judged call"));
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    const GrantCall Stored = *_repository->get_by_id(*_form->grant_call_id());
    ASSERT_EQ(Stored.Checklist.size(), 4);
    // Stored items keep the order of the lines, so index 1 is the 90-year line and index 3 the
    // budget line.
    EXPECT_EQ(checklist_item_text(Stored.Checklist.at(1)), NOT_MET_LINE);
    EXPECT_EQ(checklist_item_status(Stored.Checklist.at(1)), STATUS_NOT_MET);
    EXPECT_FALSE(checklist_item_reason(Stored.Checklist.at(1)).isEmpty());
    EXPECT_EQ(checklist_item_category(Stored.Checklist.at(3)), "Budget");
}

TEST_F(GrantCallFormChecklistTest, ConfirmationsFollowTheLineAcrossRebuildsAndSaving) {
    load_requirements({OPEN_LINE, MET_LINE});
    RequirementCardProbe::confirm_checkbox(*card_for(OPEN_LINE))->click();
    // The 5-year line was met by the profile and the tick adds the Darpan line: 1 + 1 = 2 met,
    // with nothing left to check.
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(2, 0, 0));
    EXPECT_TRUE(_form->is_dirty());

    // Another line edited, then the confirmed one in case and spacing only: still ticked.
    for (const QStringList& Lines :
         {QStringList{OPEN_LINE, NOT_MET_LINE}, QStringList{"  registered ON   ngo darpan ", NOT_MET_LINE}}) {
        set_requirements(Lines + QStringList{BUDGET_LINE});
        // The ticked Darpan line is met, the 90-year line is not, and the added budget line is to
        // check. The 5-year line is gone from the text and no longer counts.
        QTRY_COMPARE_WITH_TIMEOUT(checklist_summary_label(*_form)->text(), summary(1, 1, 1), 5000);
        EXPECT_TRUE(cards().at(0)->is_confirmed());
    }

    // Saved and loaded again: the tick comes back from the stored checklist.
    title_input(*_form)->setText(QStringLiteral("Darpan call"));
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_DRAFT, false));
    // A second form on the same repository has no memory of the click, so the tick it shows can
    // only come from the stored row.
    GrantCallForm Reloaded(*_repository);
    Reloaded.load(*_repository->get_by_id(*_form->grant_call_id()));
    EXPECT_EQ(checklist_summary_label(Reloaded)->text(), summary(1, 1, 1));
    EXPECT_FALSE(Reloaded.is_dirty());

    // Other words: the confirmation no longer applies.
    set_requirements({"Registered on NGO Darpan portal", NOT_MET_LINE, BUDGET_LINE});
    // The text had three lines before and has three now, so the count says nothing about the
    // refresh; the changed summary does. The added word "portal" gives the line another key, which
    // moves it from met back to to check.
    QTRY_COMPARE_WITH_TIMEOUT(checklist_summary_label(*_form)->text(), summary(0, 1, 2), 5000);
    EXPECT_FALSE(cards().at(0)->is_confirmed());
}

TEST_F(GrantCallFormChecklistTest, AnEditRebuildsOnlyTheCardsOfTheLinesThatChanged) {
    load_requirements({OPEN_LINE, MET_LINE, OPEN_LINE});
    const QList<RequirementCard*> Before = cards();

    // As many lines as before: wait for the edited one.
    key_points_text_edit(*_form)->setPlainText(QStringList{OPEN_LINE, NOT_MET_LINE, OPEN_LINE}.join(u'\n'));
    // card_for returns null until the refresh has built the card of the edited line, so this polls
    // for the refresh itself.
    QTRY_VERIFY_WITH_TIMEOUT(card_for(NOT_MET_LINE) != nullptr, 5000);
    const QList<RequirementCard*> After = cards();
    ASSERT_EQ(After.size(), 3);
    // Compared as sets because the two equal lines may swap their cards. If both places held the
    // same card, the left set would have one element against two and the check would fail.
    EXPECT_EQ(QSet<RequirementCard*>({After[0], After[2]}), QSet<RequirementCard*>({Before[0], Before[2]}))
        << "both unchanged lines keep a card of their own";
    EXPECT_FALSE(Before.contains(After[1]));
    EXPECT_EQ(RequirementCardProbe::text_label(*After[1])->text(), NOT_MET_LINE);
    EXPECT_EQ(After[1]->status(), STATUS_NOT_MET);

    // A kept card still reports its tick, once, and takes both lines of its key along.
    RequirementCardProbe::confirm_checkbox(*After[2])->click();
    // Both Darpan lines share one key, so a single click moves two lines from to check to met; the
    // 90-year line stays not met.
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(2, 1, 0));
    EXPECT_TRUE(_form->is_dirty());
    // The other line's card shows the tick from the next rendering: it is built anew then.
    GrantCallFormProbe::refresh_checklist(*_form);
    EXPECT_TRUE(cards().at(0)->is_confirmed());
    EXPECT_TRUE(cards().at(2)->is_confirmed());
}

TEST_F(GrantCallFormChecklistTest, TwoLinesOfOneKeyAreConfirmedTogether) {
    // The upper-case line has another text but the same key: card_for can tell the two cards apart
    // while a confirmation covers both.
    load_requirements({OPEN_LINE, OPEN_LINE.toUpper(), BUDGET_LINE});
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(0, 0, 3));
    RequirementCardProbe::confirm_checkbox(*card_for(OPEN_LINE))->click();
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(2, 0, 1));
    EXPECT_TRUE(_form->is_dirty());
    // The other card shows its tick from the next rendering.
    EXPECT_FALSE(card_for(OPEN_LINE.toUpper())->is_confirmed());
    GrantCallFormProbe::refresh_checklist(*_form);
    EXPECT_TRUE(card_for(OPEN_LINE.toUpper())->is_confirmed());
    // The card is looked up again because the refresh may have replaced it. Unticking takes back
    // both lines and makes the form clean again, so is_dirty() reflects the difference from the
    // loaded call and not the mere fact of a click.
    RequirementCardProbe::confirm_checkbox(*card_for(OPEN_LINE))->click();
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(0, 0, 3));
    EXPECT_FALSE(_form->is_dirty());
}

TEST_F(GrantCallFormChecklistTest, AProfileFilledMeanwhileCountsWhenTheFormShowsAgain) {
    load_requirements({OPEN_LINE});
    EXPECT_EQ(card_for(OPEN_LINE)->status(), STATUS_UNKNOWN);
    // Writes through a separate repository object on the same database, so the form is not told of
    // the new id. SetUp saved a profile, which is why the result below can be dereferenced.
    NGOProfileRepository Profiles(_repository->db_path());
    NGOProfile Profile = *Profiles.get_by_organization();
    Profile.DarpanId = QStringLiteral("MH/2017/0123456");
    Profiles.save(Profile);

    // Showing the form again is what makes it judge the point anew. A verdict that changes with
    // the profile is not an edit, so the form has to stay clean.
    _form->hide();
    _form->show();
    EXPECT_EQ(card_for(OPEN_LINE)->status(), STATUS_MET);
    EXPECT_EQ(checklist_summary_label(*_form)->text(), summary(1, 0, 0));
    EXPECT_FALSE(_form->is_dirty());
}

TEST_F(GrantCallFormChecklistTest, KeystrokesInQuickSuccessionGiveOneRefresh) {
    // The suggestion writes the picker once per refresh: its signal counts the refreshes.
    QSignalSpy Refreshes(sdg_picker(*_form), &SdgPickerWidget::ValuesChanged);
    key_points_text_edit(*_form)->setFocus();
    QElapsedTimer Clock;
    // Counts the pauses long enough for the debounce to run out between two keys. Each one may
    // rightly cause one more refresh: without a pause the limit below is 1, with two it is 3.
    int LongGaps = 0;
    for (const char Key : {'w', 'a', 't', 'e'}) {
        if (Clock.isValid() && Clock.elapsed() >= KEY_POINTS_DEBOUNCE_MS) {
            ++LongGaps;  // a loaded machine stalled between two keys
        }
        QTest::keyClick(key_points_text_edit(*_form), Key);
        Clock.start();
        // The wait runs the event loop, so a debounce timer that the next key failed to restart
        // would get its chance to fire and be counted.
        QTest::qWait(50);
    }
    QTRY_VERIFY_WITH_TIMEOUT(Refreshes.count() >= 1, 5000);
    // The first refresh alone proves little; three more debounce periods give a surplus one the
    // time to show up.
    QTest::qWait(KEY_POINTS_DEBOUNCE_MS * 3);
    EXPECT_LE(Refreshes.count(), 1 + LongGaps);
    EXPECT_EQ(chip_texts().at(0), "All (1)");
}

TEST_F(GrantCallFormChecklistTest, GoalsFollowTheTextUntilThePersonPicksThem) {
    // The status label tells three states apart: nothing found, suggested from the text, and
    // chosen by the person. The last one also holds for an empty choice, as the test shows further
    // down.
    const QString NONE_FOUND = QStringLiteral("No SDG found in the call's text yet. Click the goals it falls under.");
    const QString SUGGESTED =
        QStringLiteral("Suggested from the description and requirements. Click a goal to add or remove it.");
    const QString CHOSEN = QStringLiteral("Chosen by you. Click a goal to add or remove it.");
    EXPECT_TRUE(sdg_picker(*_form)->values().isEmpty());
    EXPECT_EQ(sdg_status_label(*_form)->text(), NONE_FOUND);
    EXPECT_TRUE(sdg_group_label(*_form)->isHidden());
    EXPECT_TRUE(sdg_resuggest_button(*_form)->isHidden());

    description_text_edit(*_form)->setPlainText(WATER_TEXT);
    const QStringList Suggested = suggest_sdgs(WATER_TEXT + "\n\n");
    // Makes sure the suggestion is not empty: an empty list would equal the still empty picker,
    // and the wait below would pass before any refresh.
    ASSERT_TRUE(Suggested.contains("6 Clean Water & Sanitation"));
    QTRY_COMPARE_WITH_TIMEOUT(sdg_picker(*_form)->values(), Suggested, 5000);
    EXPECT_EQ(sdg_status_label(*_form)->text(), SUGGESTED);
    EXPECT_FALSE(sdg_group_label(*_form)->isHidden());

    // One click makes the choice the person's; typing no longer changes it.
    ASSERT_FALSE(Suggested.contains("16 Peace, Justice & Strong Institutions"));
    click_goal("16 Peace, Justice & Strong Institutions");
    EXPECT_EQ(sdg_status_label(*_form)->text(), CHOSEN);
    EXPECT_FALSE(sdg_resuggest_button(*_form)->isHidden());
    EXPECT_TRUE(_form->is_dirty());
    const QStringList Chosen = sdg_picker(*_form)->values();
    EXPECT_EQ(Chosen, Suggested + QStringList{"16 Peace, Justice & Strong Institutions"});
    description_text_edit(*_form)->setPlainText(QStringLiteral("Solar energy for clinics."));
    // Runs the suggestion directly, because waiting cannot show that nothing changes. The new text
    // no longer speaks of water, yet the chosen goals must stay.
    GrantCallFormProbe::refresh_sdg_suggestion(*_form);
    EXPECT_EQ(sdg_picker(*_form)->values(), Chosen);

    // The group line: UN order, one short label each, full labels in the tooltip.
    sdg_picker(*_form)->set_values({"6 Clean Water & Sanitation", "4 Quality Education"});
    EXPECT_EQ(sdg_group_label(*_form)->text(), "SDG 4: People \u00b7 SDG 6: Planet");
    EXPECT_EQ(sdg_group_label(*_form)->toolTip(), "4 Quality Education\n6 Clean Water & Sanitation");
    for (const QString& Label : sdg_picker(*_form)->values()) {
        click_goal(Label);
    }
    // Each goal was clicked away, but an empty selection made by hand is still a choice, so the
    // label does not fall back to "No SDG found".
    EXPECT_EQ(sdg_status_label(*_form)->text(), CHOSEN);
    EXPECT_TRUE(sdg_group_label(*_form)->isHidden());

    // "Suggest again" takes the current text's suggestion at once; none clears the choice.
    sdg_resuggest_button(*_form)->click();
    EXPECT_EQ(sdg_picker(*_form)->values(), suggest_sdgs(GrantCallFormProbe::sdg_source_text(*_form)));
    EXPECT_TRUE(sdg_resuggest_button(*_form)->isHidden());
    description_text_edit(*_form)->setPlainText(QStringLiteral("xyz"));
    // The click before has hidden the button, so it is shown again and its handler called
    // directly. "xyz" suggests no goal, so the picker ends empty and the choice counts as given
    // up.
    sdg_resuggest_button(*_form)->setVisible(true);
    GrantCallFormProbe::on_sdg_resuggest_clicked(*_form);
    EXPECT_TRUE(sdg_picker(*_form)->values().isEmpty());
    EXPECT_EQ(sdg_status_label(*_form)->text(), NONE_FOUND);
}

TEST_F(GrantCallFormChecklistTest, LoadingKeepsOrSuggestsGoalsWithoutDirtying) {
    GrantCall Manual;
    Manual.Title = QStringLiteral("Manual");
    Manual.Description = WATER_TEXT;
    Manual.Sdgs = {"16 Peace, Justice & Strong Institutions"};
    Manual.IsSdgSelectionManual = true;
    Manual.Id = _repository->save(Manual);
    _form->load(*_repository->get_by_id(*Manual.Id));
    // Leaves time for a suggestion started by the load. The water text would suggest goal 6 while
    // goal 16 is stored, so an overwritten choice would show in the picker.
    QTest::qWait(KEY_POINTS_DEBOUNCE_MS * 3);
    EXPECT_EQ(sdg_picker(*_form)->values(), Manual.Sdgs);
    EXPECT_FALSE(sdg_resuggest_button(*_form)->isHidden());
    EXPECT_FALSE(_form->is_dirty());

    GrantCall Unpicked = Manual;
    // The copy still carries the id of the first call; without it the save gives the copy an id of
    // its own.
    Unpicked.Id.reset();
    Unpicked.Sdgs.clear();
    Unpicked.IsSdgSelectionManual = false;
    Unpicked.Id = _repository->save(Unpicked);
    _form->load(*_repository->get_by_id(*Unpicked.Id));
    EXPECT_EQ(sdg_picker(*_form)->values(), suggest_sdgs(GrantCallFormProbe::sdg_source_text(*_form)));
    EXPECT_FALSE(sdg_picker(*_form)->values().isEmpty());
    EXPECT_TRUE(sdg_resuggest_button(*_form)->isHidden());
    EXPECT_FALSE(_form->has_unsaved_changes());
}

TEST_F(GrantCallFormChecklistTest, TheBannerFollowsTheConfiguredCurrency) {
    // One instance serves the whole process, so the test sets the currency it starts from instead
    // of relying on what ran before.
    LocaleService& Locale = LocaleService::instance();
    Locale.set_currency(QStringLiteral("IN"), QStringLiteral("INR"));
    GrantCall Call;
    Call.Title = QStringLiteral("Euro call");
    Call.MaxFunding = QStringLiteral("EUR 50,000");
    Call.MaxFundingAmount = 50000;
    Call.MaxFundingCurrency = QStringLiteral("EUR");
    _form->load(Call);
    EXPECT_FALSE(GrantCallFormProbe::currency_banner(*_form)->isHidden());
    EXPECT_TRUE(
        banner_text().contains("This call's funding ceiling was entered in EUR; the app is set to INR. "
                               "Amounts are shown, not converted."));

    Locale.set_currency(QStringLiteral("DE"), QStringLiteral("EUR"));
    // The form is not loaded again: the open form has to follow the change of currency by itself.
    // The call's EUR now equals the configured one, so the banner goes, and the amount stays
    // 50000.
    EXPECT_TRUE(GrantCallFormProbe::currency_banner(*_form)->isHidden());
    EXPECT_EQ(currency_label_text(*_form), "Max funding (EUR)");
    EXPECT_EQ(max_funding_input(*_form)->amount(), 50000.0);
    Locale.set_currency(QStringLiteral("IN"), QStringLiteral("INR"));
    EXPECT_FALSE(GrantCallFormProbe::currency_banner(*_form)->isHidden());

    // No currency of its own: the configured one, no banner.
    Call.MaxFundingCurrency.clear();
    // The funding text still reads "EUR 50,000"; the empty currency field alone decides that there
    // is nothing to warn about.
    _form->load(Call);
    EXPECT_TRUE(GrantCallFormProbe::currency_banner(*_form)->isHidden());
    Locale.set_currency(QStringLiteral("US"), QStringLiteral("USD"));
}

TEST_F(GrantCallFormChecklistTest, DonorsOfSavedCallsAreOfferedAndTypingIsKept) {
    for (const QString& Donor :
         QStringList{"Water Futures Foundation", "Water Futures Foundation", "", "Acme Trust", "acme trust"}) {
        GrantCall Call;
        Call.Title = QStringLiteral("Call");
        Call.DonorName = Donor;
        _repository->save(Call);
    }
    donor_combo(*_form)->setCurrentText(QStringLiteral("Not saved yet"));
    // Taken after the donor was typed and before the refresh, so the comparison at the end shows
    // just what the refresh did.
    const bool WasDirty = _form->has_unsaved_changes();
    QSignalSpy Changes(donor_combo(*_form), &QComboBox::currentTextChanged);
    _form->refresh_donor_suggestions();
    QStringList Items;
    for (int Index = 0; Index < donor_combo(*_form)->count(); ++Index) {
        Items << donor_combo(*_form)->itemText(Index);
    }
    // Five saved calls give three entries: the repeated donor appears once and the empty one not
    // at all. Case counts both for equality and for order, with capitals before small letters, so
    // "acme trust" comes last.
    EXPECT_EQ(Items, (QStringList{"Acme Trust", "Water Futures Foundation", "acme trust"}));
    EXPECT_EQ(donor_combo(*_form)->currentText(), "Not saved yet");
    EXPECT_TRUE(Changes.isEmpty());
    EXPECT_EQ(_form->is_dirty(), WasDirty);
}
