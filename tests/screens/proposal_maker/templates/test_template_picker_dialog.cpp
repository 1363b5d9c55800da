/*
 * Drives the template picker dialog with simulated clicks and keystrokes, then compares its list,
 * labels, buttons and result with expected values. A catalogue written under the test's home
 * directory is loaded by a repository, which is handed to the dialog, with or without a plan
 * callback that stands for an open proposal. That callback decides which buttons are offered and
 * whether the structure text tells kept sections from added ones. Helpers find rows by template id
 * and read rich text as rendered, so a check can name a template instead of a position. Row clicks
 * need the dialog shown first, because their positions come from the laid-out list.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <functional>

#include "screens/proposal_maker/templates/template_picker_dialog.h"
#include "tests/support/temp_home.h"
#include "widgets/feedback.h"

using namespace template_picker;

namespace {

// Four templates in catalogue order: #007 best practice with markup characters and odd
// visuals, #012 a funder's numbered form, #100 five plain sections, #045 a funder's format
// with nothing filled in and an address that is no web page.
const QByteArray FIXTURE_CATALOGUE = R"json({
  "CheckedOn": "2026-12-07",
  "Categories": [
    {"Key": "A", "Label": "Grant proposals", "Description": "Any funder"},
    {"Key": "B", "Label": "Funder forms"}
  ],
  "Templates": [
    {"Id": "theory", "Number": 7, "Name": "Theory of Change", "Category": "A", "Kind": "best_practice",
     "Funder": "", "Length": "10 pages", "Tip": "", "SourceUrl": "", "Theme": "Modern Blue",
     "Sections": [
       {"Heading": "Problem <root> & need", "Guidance": "Who & how <b>many</b>", "Visuals": ["kpi", "art_band"]},
       {"Heading": "Approach", "Guidance": "", "Visuals": ["art_cover", "sparkline"]},
       {"Heading": "Budget", "Guidance": "Costs", "Visuals": ["donut"]}]},
    {"Id": "unicef-form", "Number": 12, "Name": "UNICEF Form", "Category": "B", "Kind": "funder",
     "Funder": "UNICEF", "Length": "8 pages", "Tip": "Answer every question.",
     "SourceUrl": "https://example.org/form?a=1&b=2", "Theme": "Classic",
     "Sections": [
       {"Heading": "Summary", "Number": "A1", "Guidance": "One page"},
       {"Heading": "Context", "Number": ""},
       {"Heading": "Budget", "Number": "B2", "Visuals": ["funding"]}]},
    {"Id": "five", "Number": 100, "Name": "Five Sections", "Category": "A", "Kind": "best_practice",
     "Funder": "Open Society", "Length": "5 pages", "Theme": "Classic",
     "Sections": [{"Heading": "Summary"}, {"Heading": "Context"}, {"Heading": "Goals"}, {"Heading": "Methods"},
                  {"Heading": "Budget"}]},
    {"Id": "bare", "Number": 45, "Name": "Bare Form", "Category": "B", "Kind": "funder",
     "SourceUrl": "javascript:alert(1)"}
  ]
})json";

// What the open proposal holds of each fixture template.
ApplyPlan fake_plan(const ProposalTemplate& Template) {
    // Keys are section positions counted from 1, and true means the open proposal already has that
    // section.
    if (Template.Id == QStringLiteral("theory")) {
        return {{1, true}, {2, false}};  // the third has no entry
    }
    if (Template.Id == QStringLiteral("five")) {
        // Three true and two false entries give the counts in the apply summary: "keeps your 3
        // matching section(s) as written and adds 2".
        return {{1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
    }
    ApplyPlan Plan;
    // Counting starts at 1 to match the plan's keys. A template without sections never enters the
    // loop and gets an empty plan, as "bare" does.
    for (int Index = 1; Index <= Template.Sections.size(); ++Index) {
        Plan.insert(Index, false);
    }
    return Plan;
}

// Rich text as a person reads it, one line per text line.
QStringList shown_lines(const QString& Html) {
    // Parsing the HTML drops tags and turns entities back into characters, so "&lt;root&gt;" is
    // compared as "<root>". toPlainText() also turns non-breaking spaces into ordinary ones and
    // block ends into newlines, which is why indented lines can be expected with plain blanks.
    QTextDocument Document;
    Document.setHtml(Html);
    return Document.toPlainText().split(QLatin1Char('\n'));
}

// The texts come in the order findChildren() walks the object tree, which need not be the order on
// screen. The mode test compares the whole list, so a change in how the buttons are parented can
// fail it.
QStringList button_texts(const QDialog& Dialog) {
    QStringList Texts;
    for (const QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        Texts << Button->text();
    }
    return Texts;
}

// Matches the whole text, so a reworded label is reported by name. The failure is recorded without
// ending the test, since a fatal assertion cannot be used in a function that returns a value; the
// caller still receives null.
QPushButton* button(const QDialog& Dialog, const QString& Text) {
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        if (Button->text() == Text) {
            return Button;
        }
    }
    ADD_FAILURE() << "no button " << Text.toStdString();
    return nullptr;
}

// Reads the id stored on the row, not its text, so the result gives both which templates are
// listed and in what order.
QStringList listed_ids(const TemplatePickerDialog& Dialog) {
    QStringList Ids;
    for (int Row = 0; Row < Dialog.template_list()->count(); ++Row) {
        Ids << Dialog.template_list()->item(Row)->data(TEMPLATE_ID_ROLE).toString();
    }
    return Ids;
}

// Positions in listed_ids() equal list rows, so the index found there can be passed straight to
// item(). The item belongs to the list widget: look it up again after a filter change instead of
// keeping the pointer.
QListWidgetItem* row_of(const TemplatePickerDialog& Dialog, const QString& Id) {
    const qsizetype Row = listed_ids(Dialog).indexOf(Id);
    return Row < 0 ? nullptr : Dialog.template_list()->item(static_cast<int>(Row));
}

// The point is in viewport coordinates, as visualItemRect() gives them. For an id that is not
// listed a failure is recorded and an empty point returned, which QTest takes as the middle of the
// widget, so a click still lands somewhere.
QPoint centre_of(const TemplatePickerDialog& Dialog, const QString& Id) {
    QListWidgetItem* Item = row_of(Dialog, Id);
    EXPECT_NE(Item, nullptr) << Id.toStdString();
    return Item == nullptr ? QPoint() : Dialog.template_list()->visualItemRect(Item).center();
}

// Clicks the template's row, as a person picks a template.
void click_row(TemplatePickerDialog& Dialog, const QString& Id) {
    // The event goes to the viewport because that is the widget a list receives its mouse input
    // on, and the point is relative to it. Nothing is scrolled here, so the row has to lie in the
    // visible part already.
    QTest::mouseClick(Dialog.template_list()->viewport(), Qt::LeftButton, {}, centre_of(Dialog, Id));
}

// keyClicks() adds to what the field holds, so the old search is cleared first. The field
// therefore passes through an empty text and every prefix: "goals" arrives as "", "g", "go" and so
// on, and a template kept or dropped on the way affects which one is shown at the end.
void type_search(TemplatePickerDialog& Dialog, const QString& Text) {
    Dialog.search_field()->clear();
    QTest::keyClicks(Dialog.search_field(), Text);
}

// Picks the sentence out by its first word, since the banner may hold other labels. It reads the
// text whether or not the banner is on screen, so it also works on a dialog that was never shown;
// an empty string means no label starts that way.
QString banner_text(const TemplatePickerDialog& Dialog) {
    for (const QLabel* Label : Dialog.verify_banner()->findChildren<QLabel*>()) {
        if (Label->text().startsWith(QStringLiteral("Follows"))) {
            return Label->text();
        }
    }
    return {};
}

// Starts with the full stop that ends the sentence before it, so it is joined directly to the
// date. With an empty date the expected text reads "as checked on . Funders change".
const QString VERIFY_TAIL = QStringLiteral(
    ". Funders change their forms between calls \u2014 compare the headings with the call you are answering.");

// Gives each test catalogues below the directory that home() returns. A test that needs several
// different catalogues has to pass a different name for each.
class TemplatePicker : public TempHomeTest {
protected:
    // A catalogue file of its own per test and name: the store keeps what it read per path.
    QString write_catalogue(const QByteArray& Bytes, const QString& Name = QStringLiteral("catalogue.json")) {
        const QString Path = home() + QStringLiteral("/templates/") + Name;
        write_test_file(Path, Bytes);
        return Path;
    }
    // Loops call this again and again within one test. The same bytes go to the same path each
    // time, so a catalogue the store has kept for that path still matches the file.
    ProposalTemplateRepository fixture() { return ProposalTemplateRepository(write_catalogue(FIXTURE_CATALOGUE)); }
};

}  // namespace

TEST_F(TemplatePicker, ShippedCatalogueListsEveryTemplateAndTypingNarrowsIt) {
    // The braces matter: with round brackets this line would declare a function instead of
    // creating a dialog.
    TemplatePickerDialog Dialog{ProposalTemplateRepository()};
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Templates"));
    // Its least size, as far as the screen holds it.
    EXPECT_EQ(Dialog.minimumSize(),
              QSize(MIN_DIALOG_WIDTH, MIN_DIALOG_HEIGHT).boundedTo(Dialog.screen()->availableGeometry().size()));
    EXPECT_EQ(Dialog.count_label()->text(), QStringLiteral("100 of 100 templates"));
    // Fatal, unlike the checks around it, because the rest of the test reasons from a full list of
    // 100 rows.
    ASSERT_EQ(Dialog.template_list()->count(), 100);
    EXPECT_EQ(Dialog.template_list()->currentRow(), 0);
    // The first row is already chosen by the constructor, without a click, and its number is
    // padded to three digits.
    EXPECT_TRUE(Dialog.name_label()->text().startsWith(QStringLiteral("#001 \u00B7 ")))
        << Dialog.name_label()->text().toStdString();
    EXPECT_TRUE(Dialog.use_button()->isEnabled());

    QTest::keyClicks(Dialog.search_field(), QStringLiteral("UN"));
    // The exact number depends on the shipped data, so it is only bounded on both sides here and
    // then used to check that the count label agrees with the list.
    const int Narrowed = Dialog.template_list()->count();
    EXPECT_GT(Narrowed, 0);
    EXPECT_LT(Narrowed, 100);
    EXPECT_EQ(Dialog.count_label()->text(), QString::number(Narrowed) + QStringLiteral(" of 100 templates"));
    EXPECT_EQ(Dialog.template_list()->currentRow(), 0);
    // The dialog is never shown in this test, so isVisible() would be false whatever the label's
    // state. isVisibleTo() asks whether the label would appear if the dialog did.
    EXPECT_FALSE(Dialog.empty_label()->isVisibleTo(&Dialog));
}

TEST_F(TemplatePicker, FiltersReloadTheListAndKeepTheShownTemplateWhileListed) {
    TemplatePickerDialog Dialog(fixture());
    Dialog.show();
    // Two categories from the catalogue plus the "All categories" entry at index 0, so index 1
    // below is the first category.
    EXPECT_EQ(Dialog.category_filter()->count(), 3);
    // The fixture holds four templates, yet the second number is 100: the total in this label is
    // not a count of the loaded catalogue.
    EXPECT_EQ(Dialog.count_label()->text(), QStringLiteral("4 of 100 templates"));
    EXPECT_EQ(listed_ids(Dialog), (QStringList{"theory", "unicef-form", "five", "bare"}));
    EXPECT_EQ(Dialog.template_list()->item(0)->text(), QStringLiteral("#007  Theory of Change\nBest practice"));
    EXPECT_EQ(Dialog.template_list()->item(2)->text(),
              QStringLiteral("#100  Five Sections\nBest practice \u00B7 Open Society"));

    click_row(Dialog, QStringLiteral("five"));
    EXPECT_EQ(Dialog.name_label()->text(), QStringLiteral("#100 \u00B7 Five Sections"));

    // The category keeps "five" listed, so it stays the one shown.
    Dialog.category_filter()->setCurrentIndex(1);
    EXPECT_EQ(listed_ids(Dialog), (QStringList{"theory", "five"}));
    // Compared by item because the row changes: "five" moves from row 2 to row 1 once
    // "unicef-form" is filtered out. Keeping the row number instead of the template would show the
    // wrong one.
    EXPECT_EQ(Dialog.template_list()->currentItem(), row_of(Dialog, QStringLiteral("five")));
    EXPECT_EQ(Dialog.name_label()->text(), QStringLiteral("#100 \u00B7 Five Sections"));

    // Nothing left: the pane is cleared and no action can run.
    QTest::mouseClick(Dialog.funder_only_check(), Qt::LeftButton);
    // Both templates of the chosen category are of kind best_practice, so adding the funder filter
    // leaves nothing.
    EXPECT_EQ(Dialog.count_label()->text(), QStringLiteral("0 of 100 templates"));
    EXPECT_TRUE(Dialog.empty_label()->isVisible());
    EXPECT_EQ(Dialog.empty_label()->text(), EMPTY_LIST_TEXT);
    EXPECT_EQ(Dialog.name_label()->text(), QString());
    EXPECT_EQ(Dialog.structure_label()->text(), QString());
    EXPECT_FALSE(Dialog.verify_banner()->isVisible());
    EXPECT_FALSE(Dialog.use_button()->isEnabled());
    QTest::keyClick(Dialog.search_field(), Qt::Key_Return);
    // A fixed point near the top left, where a first row would be, since there is no row whose
    // centre could be looked up. The dialog still being visible afterwards shows that neither this
    // nor the Return key accepted it.
    QTest::mouseDClick(Dialog.template_list()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Dialog.selected_template_id(), QString());

    // Back to two rows: nothing was shown to keep, so the first is shown.
    QTest::mouseClick(Dialog.funder_only_check(), Qt::LeftButton);
    EXPECT_EQ(Dialog.template_list()->currentRow(), 0);
    EXPECT_EQ(Dialog.name_label()->text(), QStringLiteral("#007 \u00B7 Theory of Change"));
    EXPECT_TRUE(Dialog.use_button()->isEnabled());
    EXPECT_FALSE(Dialog.empty_label()->isVisible());

    // Surrounding blanks change nothing; a search that drops the shown one shows the first.
    type_search(Dialog, QStringLiteral("  budget "));
    // Neither name contains "budget"; both templates match through a section heading.
    // "unicef-form" has that heading too but stays out, because the first category is still
    // selected.
    EXPECT_EQ(listed_ids(Dialog), (QStringList{"theory", "five"}));
    EXPECT_EQ(Dialog.name_label()->text(), QStringLiteral("#007 \u00B7 Theory of Change"));
    type_search(Dialog, QStringLiteral("goals"));
    EXPECT_EQ(listed_ids(Dialog), (QStringList{"five"}));
    EXPECT_EQ(Dialog.name_label()->text(), QStringLiteral("#100 \u00B7 Five Sections"));
    // The next match belongs to the second category, so the category filter has to be opened up
    // before searching for it.
    Dialog.category_filter()->setCurrentIndex(0);
    type_search(Dialog, QStringLiteral("unicef"));
    EXPECT_EQ(listed_ids(Dialog), (QStringList{"unicef-form"}));
}

TEST_F(TemplatePicker, DetailPaneDescribesTheShownTemplate) {
    const struct {
        const char* Id;
        QString Name;
        QString Meta;
        QString Banner;  // empty: hidden
        QString Tip;     // empty: hidden
        QString Source;
    } Cases[] = {
        {"theory", QStringLiteral("#007 \u00B7 Theory of Change"),
         QStringLiteral("Best practice \u00B7 10 pages \u00B7 opens in the Modern Blue theme"), QString(), QString(),
         QString()},
        {"unicef-form", QStringLiteral("#012 \u00B7 UNICEF Form"),
         QStringLiteral("Funder's format \u00B7 UNICEF \u00B7 8 pages \u00B7 opens in the Classic theme"),
         QStringLiteral("Follows the form published by UNICEF, as checked on 7 Dec 2026") + VERIFY_TAIL,
         QStringLiteral("Answer every question."),
         QStringLiteral("<a href=\"https://example.org/form?a=1&amp;b=2\">Open the funder's source form \u2197</a>")},
        // Empty fields leave no separator behind; an address that is no web page gets no link.
        {"bare", QStringLiteral("#045 \u00B7 Bare Form"), QStringLiteral("Funder's format \u00B7 opens in the  theme"),
         QStringLiteral("Follows the form published by , as checked on 7 Dec 2026") + VERIFY_TAIL, QString(),
         QString()},
    };
    TemplatePickerDialog Dialog(fixture());
    Dialog.show();
    // One dialog serves all cases, so their order matters: "bare" follows "unicef-form" and would
    // reveal a tip or link left over from it.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Id);
        click_row(Dialog, QString::fromLatin1(Case.Id));
        EXPECT_EQ(Dialog.name_label()->text(), Case.Name);
        EXPECT_EQ(Dialog.meta_label()->text(), Case.Meta);
        EXPECT_EQ(Dialog.verify_banner()->isVisible(), !Case.Banner.isEmpty());
        if (!Case.Banner.isEmpty()) {
            EXPECT_EQ(banner_text(Dialog), Case.Banner);
        }
        EXPECT_EQ(Dialog.tip_label()->isVisible(), !Case.Tip.isEmpty());
        // Checked even where the label is hidden, so an old text may not linger behind an
        // invisible label.
        EXPECT_EQ(Dialog.tip_label()->text(), Case.Tip);
        // This is the raw rich text, not the rendered one, so the "&" between the address
        // parameters has to appear as "&amp;".
        EXPECT_EQ(Dialog.source_label()->text(), Case.Source);
        // No plan callback was given, so there is nothing to say about applying.
        EXPECT_EQ(Dialog.apply_summary_label()->text(), QString());
    }
}

TEST_F(TemplatePicker, CheckedOnDateIsWrittenInEnglishWithoutLeadingZero) {
    // A text that is not a real date in the dashed form is shown as stored: 2026-02-30 does not
    // exist and 20261207 has no dashes, so both come through unchanged, while 2026-03-01 becomes
    // "1 Mar 2026".
    const struct {
        const char* Stored;
        const char* Shown;
    } Cases[] = {
        {"2026-12-07", "7 Dec 2026"},       {"2026-03-01", "1 Mar 2026"}, {"2026-10-17", "17 Oct 2026"}, {"", ""},
        {"December 2026", "December 2026"}, {"2026-02-30", "2026-02-30"}, {"20261207", "20261207"},
    };
    // The machine's language does not change the month names.
    const QLocale Before;
    // German abbreviates March, October and December differently, so month names taken from the
    // default locale would fail these cases.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    int Number = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Stored);
        const QByteArray Catalogue = QByteArrayLiteral("{\"CheckedOn\": \"") + Case.Stored +
                                     QByteArrayLiteral(
                                         "\", \"Templates\": [{\"Id\": \"f\", \"Number\": 1, \"Name\": "
                                         "\"F\", \"Category\": \"\", \"Kind\": \"funder\", \"Funder\": "
                                         "\"EU\"}]}");
        // Each case gets its own file, dated_1.json to dated_7.json. Under a shared name the
        // catalogue kept from the first case would be used again, and its date would appear in the
        // later ones.
        TemplatePickerDialog Dialog(
            ProposalTemplateRepository(write_catalogue(Catalogue, QStringLiteral("dated_%1.json").arg(++Number))));
        EXPECT_EQ(Dialog.category_filter()->count(), 1);  // no categories: "All categories" only
        // The dialog is not shown and no row is clicked: the sole template is selected on
        // construction, which is enough to fill the banner.
        EXPECT_EQ(banner_text(Dialog), QStringLiteral("Follows the form published by EU, as checked on ") +
                                           QString::fromLatin1(Case.Shown) + VERIFY_TAIL);
    }
    // The default locale is process-wide, so without this later tests in the same run would format
    // in German. Failed EXPECT checks do not leave the function, so the line is still reached
    // after them.
    QLocale::setDefault(Before);
}

TEST_F(TemplatePicker, StructureListsEverySectionWithItsNumberAndVisuals) {
    const ProposalTemplateRepository Repository = fixture();
    // An unknown id gives an empty list, so the comparison fails instead of an empty optional
    // being dereferenced. No plan and an empty plan are different inputs: std::nullopt gives the
    // plain structure, while ApplyPlan{} still brings the apply note.
    const auto Lines = [&](const char* Id, const std::optional<ApplyPlan>& Present) {
        const std::optional<ProposalTemplate> Template = Repository.get_by_id(QString::fromLatin1(Id));
        return Template ? shown_lines(TemplatePickerDialog::structure_html(*Template, Present)) : QStringList();
    };
    const QString Cover = QStringLiteral("Cover page \u2014 abstract art, title, funder, amount (no header or footer)");
    const QString Contents = QStringLiteral("Contents \u2014 every section with its page number");
    const QString Footer = QStringLiteral("Header and footer on every page after the cover.");
    const QString Added = QStringLiteral("\uFF0B will be added \u00B7 ");

    // Markup characters stay characters; the band is left out and a key without a glyph or
    // a label shows the diamond and the key.
    EXPECT_EQ(
        Lines("theory", std::nullopt),
        (QStringList{Cover, Contents, QStringLiteral("1. Problem <root> & need \u2014 Who & how <b>many</b>"),
                     QStringLiteral("   \u25A6 Key figures"), QStringLiteral("2. Approach"),
                     QStringLiteral("   \u25C6 Cover art \u00B7 \u25C6 sparkline"),
                     QStringLiteral("3. Budget \u2014 Costs"), QStringLiteral("   \u25D4 Budget breakdown"), Footer}));
    // The funder's own numbers, and none where the form gives none.
    EXPECT_EQ(Lines("unicef-form", std::nullopt),
              (QStringList{Cover, Contents, QStringLiteral("A1 Summary \u2014 One page"),
                           QStringLiteral("Context"),  // no number: only a blank, which is not drawn
                           QStringLiteral("B2 Budget"), QStringLiteral("   \u25AE Funding history"), Footer}));
    // A kept section loses its visuals; a section the plan does not name will be added.
    EXPECT_EQ(
        Lines("theory", ApplyPlan{{1, true}, {2, false}}),
        (QStringList{
            APPLY_NOTE, QString(), Cover + QStringLiteral(" \u00B7 added only if your proposal has no cover"), Contents,
            QStringLiteral("\u2713 in your proposal \u2014 kept as written \u00B7 1. Problem <root> & "
                           "need \u2014 Who & how <b>many</b>"),
            Added + QStringLiteral("2. Approach"), QStringLiteral("   \u25C6 Cover art \u00B7 \u25C6 sparkline"),
            Added + QStringLiteral("3. Budget \u2014 Costs"), QStringLiteral("   \u25D4 Budget breakdown"), Footer}));
    // No sections and an empty plan: the note and the fixed lines.
    EXPECT_EQ(
        Lines("bare", ApplyPlan{}),
        (QStringList{APPLY_NOTE, QString(), Cover + QStringLiteral(" \u00B7 added only if your proposal has no cover"),
                     Contents, Footer}));
}

TEST_F(TemplatePicker, BothModesOfferTheirButtonsAndTheApplyModeShowsThePlan) {
    QStringList PlannedIds;
    // Captures the list by reference, so the copy stored in the case table below still appends to
    // this one PlannedIds.
    const PlanForCurrent Plan = [&](const ProposalTemplate& Template) {
        PlannedIds << Template.Id;
        return fake_plan(Template);
    };
    const struct {
        const char* Name;
        // Empty means no proposal is open; the checks below use its truth value to choose what to
        // expect.
        PlanForCurrent Plan;
        QStringList Buttons;
        QString FiveSummary;
        QString BareSummary;
    } Cases[] = {
        {"nothing open", {}, {QStringLiteral("Cancel"), USE_BUTTON_LABEL}, QString(), QString()},
        {"a proposal open",
         Plan,
         {QStringLiteral("Cancel"), NEW_PROPOSAL_LABEL, APPLY_LABEL},
         QStringLiteral("Applying keeps your 3 matching section(s) as written and adds 2. One Ctrl+Z takes it back."),
         // A template of no sections keeps and adds nothing, and says nothing of it.
         QString()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Cleared before the dialog is built, because the constructor already shows "theory" and
        // asks for its plan. Clearing later would lose that first id.
        PlannedIds.clear();
        TemplatePickerDialog Dialog(fixture(), nullptr, Case.Plan);
        Dialog.show();
        EXPECT_EQ(button_texts(Dialog), Case.Buttons);
        // The button for a new proposal exists only in the apply mode, so new_button() has to be
        // checked or known to be set before use.
        EXPECT_EQ(Dialog.new_button() != nullptr, bool(Case.Plan));
        EXPECT_TRUE(Dialog.use_button()->isDefault());

        click_row(Dialog, QStringLiteral("five"));
        EXPECT_EQ(Dialog.apply_summary_label()->text(), Case.FiveSummary);
        const QStringList Structure = shown_lines(Dialog.structure_label()->text());
        EXPECT_EQ(Structure.first() == APPLY_NOTE, bool(Case.Plan));
        // fake_plan() marks sections 1 to 3 of "five" as present, which gives three such lines;
        // without a plan no section is marked.
        EXPECT_EQ(Structure.filter(QStringLiteral("kept as written")).size(), Case.Plan ? 3 : 0);
        click_row(Dialog, QStringLiteral("bare"));
        // With a plan, the summary written for "five" has to disappear again when a template
        // without sections is shown.
        EXPECT_EQ(Dialog.apply_summary_label()->text(), Case.BareSummary);
        if (Case.Plan) {
            // Asked once per template shown, for the template shown.
            EXPECT_EQ(PlannedIds, (QStringList{"theory", "five", "bare"}));
        }
    }
}

TEST_F(TemplatePicker, EachActionHandsBackTheShownTemplateAndItsAction) {
    // The ways a person can end the dialog. NewProposal may only be paired with an open proposal,
    // since its button is null otherwise.
    enum class Step { Primary, NewProposal, ReturnKey, DoubleClickRow, Cancel, EscapeKey };
    const struct {
        const char* Name;
        bool IsProposalOpen;
        Step Action;
        int Code;
        // Empty when the dialog is rejected, although a row was selected: a cancelled dialog hands
        // back no template.
        const char* Id;
        // A rejected dialog also reports ACTION_NEW, even with a proposal open, so the action
        // alone does not say that anything was chosen. The result code or the id has to be read
        // first.
        QString ExpectedAction;
    } Cases[] = {
        {"use", false, Step::Primary, QDialog::Accepted, "unicef-form", ACTION_NEW},
        {"return, nothing open", false, Step::ReturnKey, QDialog::Accepted, "unicef-form", ACTION_NEW},
        {"double-click, nothing open", false, Step::DoubleClickRow, QDialog::Accepted, "five", ACTION_NEW},
        {"cancel, nothing open", false, Step::Cancel, QDialog::Rejected, "", ACTION_NEW},
        {"escape", false, Step::EscapeKey, QDialog::Rejected, "", ACTION_NEW},
        {"apply", true, Step::Primary, QDialog::Accepted, "unicef-form", ACTION_APPLY},
        {"start new", true, Step::NewProposal, QDialog::Accepted, "unicef-form", ACTION_NEW},
        {"return, open", true, Step::ReturnKey, QDialog::Accepted, "unicef-form", ACTION_APPLY},
        {"double-click, open", true, Step::DoubleClickRow, QDialog::Accepted, "five", ACTION_APPLY},
        {"cancel, open", true, Step::Cancel, QDialog::Rejected, "", ACTION_NEW},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TemplatePickerDialog Dialog(fixture(), nullptr, Case.IsProposalOpen ? PlanForCurrent(fake_plan) : nullptr);
        Dialog.show();
        click_row(Dialog, QStringLiteral("unicef-form"));
        // Created after the row click and before the action, so it records just what the action
        // causes.
        QSignalSpy Finished(&Dialog, &QDialog::finished);
        switch (Case.Action) {
            case Step::Primary:
                QTest::mouseClick(Dialog.use_button(), Qt::LeftButton);
                break;
            case Step::NewProposal:
                QTest::mouseClick(Dialog.new_button(), Qt::LeftButton);
                break;
            case Step::ReturnKey:
                // Sent to the search field because that is where a person is typing; Return has to
                // trigger the primary action without the focus being moved first.
                QTest::keyClick(Dialog.search_field(), Qt::Key_Return);
                break;
            case Step::DoubleClickRow:
                // Selection starts on "unicef-form", so the double-click cases expect "five": the
                // row under the pointer has to win over the one selected before.
                QTest::mouseClick(Dialog.template_list()->viewport(), Qt::LeftButton, {},
                                  centre_of(Dialog, QStringLiteral("five")));
                QTest::mouseDClick(Dialog.template_list()->viewport(), Qt::LeftButton, {},
                                   centre_of(Dialog, QStringLiteral("five")));
                break;
            case Step::Cancel:
                QTest::mouseClick(button(Dialog, QStringLiteral("Cancel")), Qt::LeftButton);
                break;
            case Step::EscapeKey:
                QTest::keyClick(Dialog.search_field(), Qt::Key_Escape);
                break;
        }
        EXPECT_GE(Finished.size(), 1);
        EXPECT_EQ(Dialog.result(), Case.Code);
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.selected_template_id(), QString::fromLatin1(Case.Id));
        EXPECT_EQ(Dialog.selected_action(), Case.ExpectedAction);
    }
}

TEST_F(TemplatePicker, UnreadableCatalogueLeavesTheConstructor) {
    // Separates two failures: a file that is absent or not valid JSON, and valid JSON whose entry
    // lacks a required field. The last case has a number, name and kind, so the absent id is what
    // it tests.
    const struct {
        const char* Name;
        std::optional<QByteArray> Bytes;  // none: no file at all
        bool IsFormatError;
    } Cases[] = {
        {"missing", std::nullopt, false},
        {"not json", QByteArray("{\"Templates\": ["), false},
        {"entry without an id", QByteArray(R"({"Templates": [{"Number": 1, "Name": "N", "Kind": "funder"}]})"), true},
    };
    int Number = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Name = QStringLiteral("broken_%1.json").arg(++Number);
        // For the missing case nothing is written, so the path names a file that does not exist.
        const QString Path = Case.Bytes ? write_catalogue(*Case.Bytes, Name) : home() + QStringLiteral("/") + Name;
        // Building is wrapped in a lambda so that the whole construction, repository included,
        // runs inside EXPECT_THROW. The braces are needed here too: round brackets would declare a
        // function with a parameter called Path, and nothing would be built or thrown.
        const auto Build = [&] { TemplatePickerDialog Dialog{ProposalTemplateRepository(Path)}; };
        if (Case.IsFormatError) {
            EXPECT_THROW(Build(), TemplateFormatError);
        } else {
            // EXPECT_THROW also accepts types derived from the one named.
            EXPECT_THROW(Build(), TemplateCatalogueError);
        }
    }
}
