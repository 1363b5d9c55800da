// A call pasted into the form, as the grant writer does it: the fields it fills, the
// checklist verdicts for the organisation's profile, and the focus areas that a draft's
// prompt then carries to the model.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "platform/locale/locale_service.h"
#include "screens/grant_call_intake/grant_call_intake.h"
#include "screens/grant_call_intake/requirement_card.h"
#include "services/ai/ai_text_provider.h"
#include "services/eligibility/eligibility_check.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/screens/grant_call_intake/grant_call_form_fixture.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/sample_call_texts.h"
#include "utils/call_dates.h"
#include "widgets/card_grid.h"
#include "widgets/chip_field.h"
#include "widgets/dialogs.h"

namespace {

const QStringList LETTERHEAD_FOCUS_AREAS = {
    "Water point repair (repair, rainwater harvesting, filtration)", "Water quality testing in schools",
    "Hygiene education for pupils (handwashing, menstrual hygiene)", "Community water committees"};

class GrantCallWalkthroughTest : public GrantCallFormFixture<AiProviderTest> {
protected:
    void SetUp() override {
        GrantCallFormFixture::SetUp();
        NGOProfile Profile = sample_ngo_profile();
        Profile.OrganizationId = DEFAULT_ORGANIZATION_ID;
        Profile.EstablishedYear = QStringLiteral("2015");
        Profile.AuditReports = {{QStringLiteral("2023-24"), QString()}, {QStringLiteral("2024-25"), QString()}};
        LegalCertificate Twelve(QStringLiteral("12A"));
        Twelve.Number = QStringLiteral("AAATG1234");
        Twelve.IsPermanent = true;
        Profile.LegalCertificates = {Twelve};
        Profile.FcraAccountNumber.clear();
        NGOProfileRepository(_repository->db_path()).save(Profile);
        make_form(true);
    }

    // Pastes Text through the form's own dialog, as the writer does.
    void paste(const QString& Text) {
        ScopedDialogHandlers Scope({.Exec = [Text](QDialog& Dialog) {
            if (auto* Editor = Dialog.findChild<QTextEdit*>()) {
                Editor->setPlainText(Text);
                return static_cast<int>(QDialog::Accepted);
            }
            return static_cast<int>(QDialog::Rejected);
        }});
        paste_button(*_form)->click();
        // The fields are extracted on a worker; the form is filled when it is done.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !GrantCallFormProbe::is_reading_file(*_form); }, 60000));
    }

    // Every message the model server was sent, one after another.
    QString prompts_sent() {
        QStringList Prompts;
        for (const JsonValue& Body : chat_bodies()) {
            for (const JsonValue& Message : Body.value("messages").items()) {
                Prompts << Message.value("content").to_string();
            }
        }
        return Prompts.join(u'\n');
    }
};

}  // namespace

TEST_F(GrantCallWalkthroughTest, APastedCallFillsTheFormJudgesItsChecklistAndReachesTheDraftPrompt) {
    paste(QString::fromUtf8(LETTERHEAD_CALL));
    EXPECT_EQ(title_input(*_form)->text(), "Clean Water for Schools Grant Call 2027");
    EXPECT_EQ(donor_combo(*_form)->currentText(), "Greenfield Water Foundation");
    EXPECT_EQ(focus_areas_chip_field(*_form)->values(), LETTERHEAD_FOCUS_AREAS);
    EXPECT_TRUE(description_text_edit(*_form)->toPlainText().startsWith(u"The Greenfield Water Foundation invites"));

    // One card per requirement, filed and judged against the profile: registered since 2015,
    // no FCRA account or 80G, two audit reports for the three years asked, the proposal's
    // contents left to the writer, and the deadline still ahead or passed.
    const QString DeadlineStatus = QDate::currentDate() <= QDate(2027, 3, 31) ? STATUS_MET : STATUS_NOT_MET;
    const QStringList Expected = {"Eligibility " + STATUS_MET,   "Eligibility " + STATUS_NOT_MET,
                                  "Documents " + STATUS_NOT_MET, "Documents " + STATUS_NOT_MET,
                                  "Documents " + STATUS_UNKNOWN, "Deadline " + DeadlineStatus};
    const auto Seen = [this] {
        QStringList Out;
        for (QWidget* Each : checklist_card_grid(*_form)->cards()) {
            const auto* Card = qobject_cast<RequirementCard*>(Each);
            Out << (Card != nullptr ? Card->content().Category + u' ' + Card->status() : QStringLiteral("?"));
        }
        return Out.join(u'|').toStdString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(Seen(), Expected.join(u'|').toStdString(), 5000);

    // Saved, the call's focus areas go whole into the draft's prompt.
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_SAVED, false));
    const GrantCall Stored = *_repository->get_by_id(*_form->grant_call_id());
    EXPECT_EQ(Stored.FocusAreas, LETTERHEAD_FOCUS_AREAS);
    Server.queue_replies("POST", "/api/chat",
                         {ModelServerStub::chat(QStringLiteral("Hi.")),
                          ModelServerStub::chat(QStringLiteral(
                              "Safe water reaches every school we serve. Pupils learn to keep it clean."))});
    const NGOProfile Profile =
        *NGOProfileRepository(_repository->db_path()).get_by_organization(DEFAULT_ORGANIZATION_ID);
    QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
    run_off_gui_thread([&] { Provider.generate_section(QStringLiteral("Executive Summary"), Profile, Stored); });
    const QString Joined = prompts_sent();
    EXPECT_TRUE(Joined.contains(QStringLiteral("focus areas: ") + LETTERHEAD_FOCUS_AREAS.join(u", ")))
        << Joined.toStdString();
    EXPECT_FALSE(Joined.contains(u"(repair,\n")) << Joined.toStdString();
}

// A writer in Uganda pastes a call in pounds: the ceiling stays £20,000 from the form to the
// draft's prompt, never an amount in shillings.
TEST_F(GrantCallWalkthroughTest, ACallInPoundsPastedInUgandaReachesThePromptInPounds) {
    LocaleService::instance().choose_region(QStringLiteral("UG"), QStringLiteral("UGX"), QStringLiteral("user"));
    GrantCallFormProbe::reset_form(*_form);
    paste(pasted_text(UK_FOUNDATION_CALL));
    EXPECT_TRUE(GrantCallFormProbe::currency_banner(*_form)->isVisible());
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_SAVED, false));
    const GrantCall Stored = *_repository->get_by_id(*_form->grant_call_id());
    EXPECT_EQ(Stored.MaxFundingAmount, 20000.0);
    EXPECT_EQ(Stored.MaxFundingCurrency, QStringLiteral("GBP"));
    EXPECT_EQ(Stored.Deadline, QDate(2027, 5, 14));
    Server.queue_replies("POST", "/api/chat",
                         {ModelServerStub::chat(QStringLiteral("Hi.")),
                          ModelServerStub::chat(QStringLiteral("Peer support reaches every village we serve."))});
    const NGOProfile Profile =
        *NGOProfileRepository(_repository->db_path()).get_by_organization(DEFAULT_ORGANIZATION_ID);
    QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
    run_off_gui_thread([&] { Provider.generate_section(QStringLiteral("Executive Summary"), Profile, Stored); });
    const QString Joined = prompts_sent();
    EXPECT_TRUE(Joined.contains(u"\u00a320,000")) << Joined.toStdString();
    EXPECT_FALSE(Joined.contains(u"UGX")) << Joined.toStdString();
    LocaleService::instance().choose_region(QStringLiteral("US"), QStringLiteral("USD"), QStringLiteral("user"));
}

// A rolling call, a two-stage call and a Spanish call pasted and saved: each stores the
// deadline a writer would, and the rolling call's draft prompt names none.
TEST_F(GrantCallWalkthroughTest, RollingTwoStageAndSpanishCallsArePastedSavedAndDrafted) {
    const struct {
        const char* Name;
        QString Text;
        std::optional<QDate> Deadline;
        const char* Currency;
    } Calls[] = {
        {"rolling", QString::fromUtf8(ROLLING_CALL), std::nullopt, "GBP"},
        {"two stages", pasted_text(TWO_STAGE_CALL), QDate(2027, 5, 14), "EUR"},
        {"Spanish", pasted_text(SPANISH_CALL), QDate(2027, 4, 30), "COP"},
    };
    std::optional<GrantCall> Rolling;
    for (const auto& Call : Calls) {
        SCOPED_TRACE(Call.Name);
        GrantCallFormProbe::reset_form(*_form);
        paste(Call.Text);
        EXPECT_EQ(deadline_date_edit(*_form)->date(), Call.Deadline);
        ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_SAVED, false));
        const GrantCall Stored = *_repository->get_by_id(*_form->grant_call_id());
        EXPECT_EQ(Stored.Deadline, Call.Deadline);
        EXPECT_EQ(Stored.MaxFundingCurrency, QString::fromLatin1(Call.Currency));
        // A deadline card with a date of its own counts down to that date; none to the page's.
        GrantCallFormProbe::refresh_checklist(*_form);
        for (QWidget* Each : checklist_card_grid(*_form)->cards()) {
            const auto* Card = qobject_cast<RequirementCard*>(Each);
            if (Card == nullptr || Card->content().Category != u"Deadline") {
                continue;
            }
            const RequirementCardContent Content = Card->content();
            EXPECT_FALSE(Content.Reason.contains(u"03 Feb")) << Content.Text.toStdString();
            if (const QList<QDate> Own = bare_dates(Content.Text); !Own.isEmpty()) {
                EXPECT_TRUE(Content.Reason.contains(QLocale::c().toString(Own.front(), QStringLiteral("dd MMM yyyy"))))
                    << Content.Text.toStdString() << " / " << Content.Reason.toStdString();
            }
        }
        if (!Call.Deadline) {
            Rolling = Stored;
        }
    }
    ASSERT_TRUE(Rolling);
    Server.queue_replies("POST", "/api/chat",
                         {ModelServerStub::chat(QStringLiteral("Hi.")),
                          ModelServerStub::chat(QStringLiteral("Our groups meet every week."))});
    const NGOProfile Profile =
        *NGOProfileRepository(_repository->db_path()).get_by_organization(DEFAULT_ORGANIZATION_ID);
    QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
    run_off_gui_thread([&] { Provider.generate_section(QStringLiteral("Executive Summary"), Profile, *Rolling); });
    EXPECT_FALSE(prompts_sent().contains(u"2027-02-03")) << prompts_sent().toStdString();
}

// The deadline's time and zone and the smallest grant, read from the call, stand beside the
// deadline's day and the ceiling, are saved with them and come back when the call is opened;
// the next call that names none clears them.
TEST_F(GrantCallWalkthroughTest, TheDeadlinesTimeAndTheSmallestGrantStandBesideTheirFieldsAndAreSaved) {
    paste(pasted_text(EU_CHAPTERS_CALL));
    auto* Time = call_form_control<QLineEdit>(*_form, "deadlineTimeInput");
    auto* Minimum = call_form_control<CurrencyInput>(*_form, "minFundingInput");
    ASSERT_NE(Time, nullptr);
    ASSERT_NE(Minimum, nullptr);
    EXPECT_EQ(deadline_date_edit(*_form)->date(), QDate(2027, 4, 15));
    EXPECT_EQ(Time->text(), QStringLiteral("17:00 Brussels time"));
    EXPECT_EQ(Minimum->amount(), 300000.0);
    EXPECT_EQ(max_funding_input(*_form)->amount(), 750000.0);
    EXPECT_TRUE(call_form_control<QLabel>(*_form, "minFundingLabel")->text().startsWith(u"Min funding (EUR)"));
    ASSERT_TRUE(_form->save(GRANT_CALL_STATUS_SAVED, false));
    const GrantCall Stored = *_repository->get_by_id(*_form->grant_call_id());
    EXPECT_EQ(Stored.DeadlineTime, QStringLiteral("17:00 Brussels time"));
    EXPECT_EQ(Stored.MinFundingAmount, 300000.0);
    EXPECT_EQ(Stored.MaxFundingCurrency, QStringLiteral("EUR"));

    paste(pasted_text(TWO_STAGE_CALL));
    EXPECT_EQ(Time->text(), QString());
    EXPECT_EQ(Minimum->amount(), std::nullopt);
    GrantCallFormProbe::reset_form(*_form);
    _form->load(Stored);
    EXPECT_EQ(Time->text(), QStringLiteral("17:00 Brussels time"));
    EXPECT_EQ(Minimum->amount(), 300000.0);
}
