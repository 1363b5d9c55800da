// Gallery sheets: the grant call editor blank, after a call's text was pasted, with the
// fields it filled outlined, and judged against a profile; the requirement cards' looks.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "desktop/look/theme.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "screens/grant_call_intake/grant_call_intake.h"
#include "screens/grant_call_intake/requirement_card.h"
#include "services/eligibility/eligibility_check.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/requirement_card_probe.h"
#include "widgets/card_grid.h"
#include "widgets/dialogs.h"

namespace {

// Adjacent literals join without a break, so only a written \n ends a line: the programme
// paragraph spans two literals but is one line. The text mixes labelled lines, prose and bullets,
// and its focus areas are parted by both a semicolon and a comma.
const QString PASTED_CALL = QStringLiteral(
    "Grant Call Title: Clean Water for Rural Districts 2026\n"
    "Donor: Example Water Trust\n"
    "Focus Areas: WASH; Health, Livelihoods\n"
    "Deadline: 15 March 2026\n"
    "Maximum grant: USD 250,000 per organisation.\n\n"
    "The programme supports community-led water projects in rural districts and works with local groups to keep "
    "the systems running for years after the grant ends.\n\n"
    "- Applicants must be registered under 12A and 80G\n"
    "- Audited accounts for the last 3 years\n"
    "- Attach the PAN card and the trust deed\n");

// Nothing is loaded into the form, so it shows the state its constructor leaves it in.
std::unique_ptr<QWidget> blank_form_sheet() {
    return std::make_unique<GrantCallForm>(GrantCallRepository());
}

// Goes the way a user would: the paste button is clicked, a handler answers the dialog with the
// text, and the form is returned after its worker has read it.
std::unique_ptr<QWidget> pasted_form_sheet() {
    auto Form = std::make_unique<GrantCallForm>(GrantCallRepository());
    // The handler has to be in place before the click, as it answers in place of a person. It
    // finds the text box by type alone, so the dialog's first QTextEdit gets the text.
    const ScopedDialogHandlers Paste({.Exec = [](QDialog& Dialog) {
        Dialog.findChild<QTextEdit*>()->setPlainText(PASTED_CALL);
        return static_cast<int>(QDialog::Accepted);
    }});
    paste_button(*Form)->click();
    // The pasted text is read on a worker: the sheet shows the form once its fields are in.
    if (!QTest::qWaitFor([&Form] { return !GrantCallFormProbe::is_reading_file(*Form); }, 60000)) {
        qWarning("The pasted call was not read within a minute");
    }
    return Form;
}

// A call in euros under an app set to dollars, judged against a profile established in
// 2010 with a valid 12A certificate; one open point confirmed.
std::unique_ptr<QWidget> judged_form_sheet() {
    // The profile is saved before the form is made and loaded, because the call's points are
    // judged against it.
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Example Water Trust");
    // The year decides the age point of the call below: founded in 2010, the organisation is 16 in
    // 2026, short of the 25 years asked for, and reaches them in 2035.
    Profile.EstablishedYear = QStringLiteral("2010");
    Profile.LegalCertificates = {
        legal_certificate(QStringLiteral("12A"), QStringLiteral("AAATE1234F"), std::nullopt, true)};
    NGOProfileRepository().save(Profile);

    GrantCall Call;
    Call.Title = QStringLiteral("Clean Water for Rural Districts 2026");
    Call.DonorName = QStringLiteral("Example Water Trust");
    // The ceiling is held three times, as text, number and currency code; the three have to agree
    // when one is changed.
    Call.MaxFunding = QStringLiteral("EUR 250,000");
    Call.MaxFundingAmount = 250000;
    Call.MaxFundingCurrency = QStringLiteral("EUR");
    Call.Description = QStringLiteral(
        "Safe drinking water and sanitation for rural households, with hygiene lessons in primary schools.");
    // Each line is one point, five in all. The literals break in mid-sentence, so "Registered on
    // NGO " and "Darpan" form a single point.
    Call.KeyPoints = QStringLiteral(
        "Applicants must be registered under 12A\nNGO must be at least 25 years old\nRegistered on NGO "
        "Darpan\nBudget breakdown in the given format\nAttach the trust deed");
    auto Form = std::make_unique<GrantCallForm>(GrantCallRepository());
    // Loading comes before the loop, which goes through the cards that the checklist holds for
    // this call.
    Form->load(Call);
    for (QWidget* Card : checklist_card_grid(*Form)->cards()) {
        auto* Requirement = qobject_cast<RequirementCard*>(Card);
        // The card is picked by a word of its text, so rewording the Darpan point above would
        // leave no box ticked. A click is used because it emits clicked() as a user's press does,
        // which setChecked() would not.
        if (RequirementCardProbe::text_label(*Requirement)->text().contains(QStringLiteral("Darpan"))) {
            RequirementCardProbe::confirm_checkbox(*Requirement)->click();
        }
    }
    return Form;
}

// A call offering INR 25 lakh, stored by an older version as a dollar text, opened while
// the program is set to India (India's grouping) or still to the United States (the
// ceiling stays in rupees, with the banner that nothing is converted).
std::unique_ptr<QWidget> rupee_ceiling_form(bool IsIndia) {
    // The loaded settings are changed in memory only. With IsIndia false they stay as they were
    // loaded.
    auto Region = std::make_shared<AppConfig>(AppConfig::load());
    if (IsIndia) {
        Region->currency_territory = QStringLiteral("IN");
        Region->currency_code = QStringLiteral("INR");
        Region->number_format = QStringLiteral("INDIAN");
        Region->date_format = QStringLiteral("DMY");
    }
    // The locale service is one shared instance, so this changes the region for the whole program
    // and not just for this form. It comes before the form is built and loaded, so that the
    // amounts are written for the new region; the handler on destroyed() below undoes it.
    LocaleService::instance().reload(Region);
    GrantCall Call;
    Call.Title = QStringLiteral("Rural Schools Fund 2027");
    Call.DonorName = QStringLiteral("Example Education Trust");
    // The text carries a dollar sign while the currency says INR. The number is 25 lakh, 25 x
    // 100,000 = 2,500,000, which Indian grouping writes as 25,00,000.
    Call.MaxFunding = QStringLiteral("$2,500,000.00");
    Call.MaxFundingAmount = 2500000.0;
    Call.MaxFundingCurrency = QStringLiteral("INR");
    Call.Deadline = QDate(2027, 3, 15);
    Call.Description = QStringLiteral("Learning centres for girls in rural districts, run with village committees.");
    auto Form = std::make_unique<GrantCallForm>(GrantCallRepository());
    Form->load(Call);
    // The saved settings come back when the sheet goes.
    QObject::connect(Form.get(), &QObject::destroyed, [] { LocaleService::instance().reload(); });
    return Form;
}

std::unique_ptr<QWidget> rupee_ceiling_india_sheet() {
    return rupee_ceiling_form(true);
}

std::unique_ptr<QWidget> rupee_ceiling_dollar_app_sheet() {
    return rupee_ceiling_form(false);
}

// The same form scrolled to its end: the group line of the goals and the judged checklist.
std::unique_ptr<QWidget> judged_checklist_sheet() {
    // The judged form is built afresh here, so a change to that sheet's profile or call shows in
    // this one too.
    std::unique_ptr<QWidget> Form = judged_form_sheet();
    // The scroll range depends on the size and on a finished layout, so the form is sized, shown
    // and given its events before the bar is read. The size is the one this sheet is registered
    // with; another one would move the end of the page.
    Form->resize(1280, 800);
    Form->show();
    QApplication::processEvents();
    QScrollBar* Bar = Form->findChild<QScrollArea*>()->verticalScrollBar();
    Bar->setValue(Bar->maximum());
    return Form;
}

// The five looks of a requirement card, one above the other.
std::unique_ptr<QWidget> requirement_cards_sheet() {
    auto Sheet = std::make_unique<QWidget>();
    Sheet->setObjectName(QStringLiteral("requirementCardsSheet"));
    // The selector names this one widget, so the window colour is not passed on to the cards
    // inside it.
    Sheet->setStyleSheet(QStringLiteral("#requirementCardsSheet{background:%1;}").arg(COLORS["window"]));
    auto* Layout = new QVBoxLayout(Sheet.get());
    const struct {
        QString Text;
        QString Category;
        QString Status;
        QString Reason;
        bool IsConfirmed;
        QStringList Goals;
    } Looks[] = {
        {"Applicants must be registered under 12A", "Eligibility", STATUS_MET, "12A on file and valid.", false, {}},
        {"NGO must be at least 25 years old",
         "Eligibility",
         STATUS_NOT_MET,
         "Needs 25 years \u2014 your organisation is 16 years old (established 2010).",
         false,
         {}},
        {"Safe drinking water for 40 villages",
         "Eligibility",
         STATUS_UNKNOWN,
         UNKNOWN_REASON,
         false,
         {"6 Clean Water & Sanitation", "3 Good Health & Well-being"}},
        {"Registered on NGO Darpan", "Eligibility", STATUS_UNKNOWN, UNKNOWN_REASON, true, {}},
        {"Budget breakdown in the given format", "Budget", QStringLiteral("pending"), UNKNOWN_REASON, false, {}},
    };
    // Nothing is judged here: status and reason go to the card as written in the table, so the "16
    // years old" of the second look does not change with the date.
    for (const auto& Look : Looks) {
        Layout->addWidget(new RequirementCard(checklist_key(Look.Text), Look.Text, Look.Category,
                                              CATEGORY_COLORS[Look.Category], CATEGORY_BULLETS.value(Look.Category),
                                              Look.Status, Look.Reason, Look.IsConfirmed, Look.Goals));
    }
    // The height is taken after the cards are added, since the size hint grows with them; the
    // width is fixed.
    Sheet->resize(560, Sheet->sizeHint().height());
    return Sheet;
}

// The Call Intake strip: three stored calls, the second edited and not saved.
std::unique_ptr<QWidget> call_intake_sheet() {
    // The calls are stored first and the screen is then built on the same repository, so it finds
    // them when it opens.
    const GrantCallRepository Repository;
    for (const QString& Title : {QStringLiteral("Clean Water for Rural Districts 2026"),
                                 QStringLiteral("Girls' Education & Skills"), QStringLiteral("Solar for Clinics")}) {
        GrantCall Call;
        Call.Title = Title;
        Call.DonorName = QStringLiteral("Example Water Trust");
        Call.Description = QStringLiteral("Safe drinking water and sanitation for rural households.");
        Call.KeyPoints = QStringLiteral("Applicants must be registered under 12A\nRegistered on NGO Darpan");
        Repository.save(Call);
    }
    auto Screen = std::make_unique<GrantCallIntakeScreen>(nullptr, DEFAULT_ORGANIZATION_ID, Repository);
    // Tabs count from 0, so 1 is the second. With three calls, the middle one is second whether
    // they are listed in the order saved or in reverse.
    Screen->tab_widget()->setCurrentIndex(1);
    // The probe returns the form of the current tab, which is why the tab is chosen first. The new
    // title is only typed in, and no save follows.
    title_input(*GrantCallFormProbe::current_form(*Screen))->setText(QStringLiteral("Girls' Education & Skills 2027"));
    return Screen;
}

// Enough tabs to scroll: "+ New call" sits at the right end.
std::unique_ptr<QWidget> call_intake_overflow_sheet() {
    const GrantCallRepository Repository;
    // Runs from 1 to 14 inclusive; a title is all these calls need to fill the strip.
    for (int Index = 1; Index <= 14; ++Index) {
        GrantCall Call;
        Call.Title = QStringLiteral("Community Water Call %1").arg(Index);
        Repository.save(Call);
    }
    return std::make_unique<GrantCallIntakeScreen>(nullptr, DEFAULT_ORGANIZATION_ID, Repository);
}

// The question before a tab with unsaved edits closes, copied as it was asked.
std::unique_ptr<QWidget> call_intake_close_prompt_sheet() {
    // The screen is a local and ends with this function, so the prompt it raises cannot be
    // returned itself. Its looks are copied into a box of our own while it is being asked.
    GrantCallIntakeScreen Screen(nullptr, DEFAULT_ORGANIZATION_ID, GrantCallRepository());
    // A new form alone has nothing to lose; the title typed next gives it the unsaved edit that
    // brings up the question.
    GrantCallFormProbe::add_blank_call(Screen);
    title_input(*GrantCallFormProbe::current_form(Screen))
        ->setText(QStringLiteral("Clean Water for Rural Districts 2026"));
    std::unique_ptr<QMessageBox> Copy;
    // Copy is captured by reference and filled while the dialog is being answered, as the dialog
    // may not outlast that call.
    const ScopedDialogHandlers Capture({.Exec = [&Copy](QDialog& Dialog) {
        auto* Box = qobject_cast<QMessageBox*>(&Dialog);
        Copy = std::make_unique<QMessageBox>();
        Copy->setIcon(Box->icon());
        Copy->setWindowTitle(Box->windowTitle());
        Copy->setText(Box->text());
        Copy->setInformativeText(Box->informativeText());
        for (QAbstractButton* Button : Box->buttons()) {
            // Each button is added with its role, by which QMessageBox arranges its buttons, and
            // the default is found by comparing with the original box's own button.
            QPushButton* Added = Copy->addButton(Button->text(), Box->buttonRole(Button));
            if (Button == Box->defaultButton()) {
                Copy->setDefaultButton(Added);
            }
        }
        return 0;  // "Keep editing"
    }});
    // The question is asked and answered inside this call, so the copy is complete when it
    // returns.
    GrantCallFormProbe::on_tab_close_requested(Screen, Screen.tab_widget()->currentIndex());
    return opened(std::move(Copy));
}

}  // namespace

// Only the builder functions are stored here; no form or screen is made until one is called. The
// two entries with an empty QSize() name no size of their own.
void gallery::add_grant_call_intake_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"grant_call_form", blank_form_sheet, QSize(1280, 800)});
    Sheets.push_back({"grant_call_form_pasted", pasted_form_sheet, QSize(1280, 800)});
    Sheets.push_back({"grant_call_form_judged", judged_form_sheet, QSize(1280, 800)});
    Sheets.push_back({"grant_call_form_checklist", judged_checklist_sheet, QSize(1280, 800)});
    Sheets.push_back({"grant_call_form_inr_ceiling", rupee_ceiling_india_sheet, QSize(1280, 800)});
    Sheets.push_back({"grant_call_form_inr_ceiling_usd_app", rupee_ceiling_dollar_app_sheet, QSize(1280, 800)});
    Sheets.push_back({"requirement_cards", requirement_cards_sheet, QSize()});
    Sheets.push_back({"call_intake", call_intake_sheet, QSize(1280, 800)});
    Sheets.push_back({"call_intake_overflow", call_intake_overflow_sheet, QSize(1280, 800)});
    Sheets.push_back({"call_intake_close_prompt", call_intake_close_prompt_sheet, QSize()});
}
