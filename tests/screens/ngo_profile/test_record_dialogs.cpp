/*
 * Drives seven editing dialogs for an organisation's profile (team, history, recognition,
 * financials, impact, gallery and cover page) through their own widgets and checks the values they
 * hand back. A typical test builds an NGOProfile, opens a dialog on it, reaches the inner widgets
 * through RecordDialogsProbe, types, clicks or removes rows, and compares applied(Profile, Dialog)
 * with an expected result. File choices come from the fixture's _picked_file and _picked_files,
 * and the calls are recorded in _pickers and _messages, so an answer has to be set before the
 * click that uses it. Several tests also check that the profile handed in stays unchanged.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QUrl>

#include "screens/ngo_profile/record_dialogs.h"
#include "services/ai/proposal_ai.h"
#include "services/profile/ngo_profile_ai.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/record_dialogs_probe.h"
#include "widgets/choice_field.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Gives the table's rows as their concrete type, in table order. The list is a snapshot: call it
// again after adding a row, when constLast() is the new one. qobject_cast yields null for a row of
// another type and the callers dereference without checking, so RowWidget has to match the table.
template <class RowWidget>
QList<RowWidget*> rows_of(const DynamicRowsTable* Table) {
    QList<RowWidget*> Rows;
    for (QWidget* Widget : Table->row_widgets()) {
        Rows.append(qobject_cast<RowWidget*>(Widget));
    }
    return Rows;
}

// Fills TeamMember by position, so the argument order has to match the struct's field order.
// Leaving out Photo gives a null QString, which compares equal to an empty one, so expected
// members without a photo still match saved ones.
TeamMember member(const QString& Name, const QString& Role, const QString& Type, const QString& Bio,
                  const QString& Photo = QString()) {
    return TeamMember{Name, Role, Type, Bio, Photo};
}

}  // namespace

// Adds nothing to the shared fixture; a type of its own gives these tests their own suite name, as
// with the other empty fixtures below.
class TeamDialogTest : public ProfileDialogTest {};

// Three stored rows, minus one removed, plus four added of which only the named one survives, give
// three saved members. A photo and a type alone do not keep a row, and the kept name and bio lose
// their outer blanks.
TEST_F(TeamDialogTest, RowsAsTypedBecomeTheMemberList) {
    NGOProfile Profile;
    Profile.TeamMembers = {member("Asha", "Director", "Staff", "Founder", "/photos/asha.jpg"),
                           member("Ravi", "Treasurer", "Guardian", ""), member("Gone", "", "Board", "")};
    TeamDialog Dialog(Profile);
    // An ASSERT, because the rows are indexed just below and a shorter list would crash the test
    // instead of failing it.
    ASSERT_EQ(RecordDialogsProbe::rows_table(Dialog)->row_widgets().size(), 3);
    auto Rows = rows_of<TeamMemberRowWidget>(RecordDialogsProbe::rows_table(Dialog));
    EXPECT_EQ(RecordDialogsProbe::photo_button(*Rows[0])->text(), TeamMemberRowWidget::PHOTO_SET_TEXT);
    EXPECT_EQ(RecordDialogsProbe::photo_button(*Rows[1])->text(), TeamMemberRowWidget::PHOTO_TEXT);
    // A type that is neither option opens as Staff.
    EXPECT_EQ(RecordDialogsProbe::type_combo(*Rows[1])->currentText(), QStringLiteral("Staff"));

    // Removing the last row leaves the pointers in Rows[0] and Rows[1] usable for the edits that
    // follow; Rows[2] must not be touched after this.
    remove_row(RecordDialogsProbe::rows_table(Dialog), 2);
    // The stored type was "Guardian" and opened as Staff, so finding "Board" in the result shows
    // that the box's current choice is what gets saved.
    RecordDialogsProbe::type_combo(*Rows[1])->setCurrentText(QStringLiteral("Board"));
    RecordDialogsProbe::bio_input(*Rows[1])->setText(QStringLiteral("  Keeps the books.  "));

    // Added rows: blank ones, one of spaces, one with only a photo and a type, and a kept one.
    struct Typed {
        QString Name, Role, Bio, Photo;
    };
    const QList<Typed> Added = {
        {"", "", "", ""}, {"   ", " ", "\t", ""}, {"", "", "", "/photos/nobody.png"}, {"  Meena ", "", "", ""}};
    for (const Typed& Each : Added) {
        QTest::mouseClick(RecordDialogsProbe::add_member_button(Dialog), Qt::LeftButton);
        // Fetched again on each pass, since the click has just appended a row that an earlier list
        // would not hold.
        auto* Row = rows_of<TeamMemberRowWidget>(RecordDialogsProbe::rows_table(Dialog)).constLast();
        EXPECT_EQ(RecordDialogsProbe::type_combo(*Row)->currentText(), QStringLiteral("Staff"));
        RecordDialogsProbe::name_input(*Row)->setText(Each.Name);
        RecordDialogsProbe::role_input(*Row)->setText(Each.Role);
        RecordDialogsProbe::bio_input(*Row)->setText(Each.Bio);
        // Assigns through the reference the probe returns, so no picker opens and the row gets its
        // path directly.
        RecordDialogsProbe::photo_path(*Row) = Each.Photo;
    }

    const NGOProfile Saved = applied(Profile, Dialog);
    const QList<TeamMember> Expected = {member("Asha", "Director", "Staff", "Founder", "/photos/asha.jpg"),
                                        member("Ravi", "Treasurer", "Board", "Keeps the books."),
                                        member("Meena", "", "Staff", "")};
    EXPECT_EQ(Saved.TeamMembers, Expected);
    // The names list which profile fields the dialog writes. A dialog that also returned other
    // fields could overwrite values it never showed, and this check would catch it.
    EXPECT_EQ(Dialog.get_values().names(), QStringList{QStringLiteral("TeamMembers")});
    // Nothing reached the profile handed in.
    EXPECT_EQ(Profile.TeamMembers.size(), 3);
}

TEST_F(TeamDialogTest, PhotoPickerKeepsOrReplacesThePath) {
    NGOProfile Profile;
    Profile.TeamMembers = {member("Asha", "", "Staff", "", "/photos/old.jpg")};
    TeamDialog Dialog(Profile);
    auto* Row = rows_of<TeamMemberRowWidget>(RecordDialogsProbe::rows_table(Dialog)).constFirst();

    // An empty path is what a cancelled picker gives back. The old photo has to survive it, and
    // the button must go on showing that a photo is set.
    _picked_file = QString();
    QTest::mouseClick(RecordDialogsProbe::photo_button(*Row), Qt::LeftButton);
    EXPECT_EQ(RecordDialogsProbe::photo_path(*Row), QStringLiteral("/photos/old.jpg"));
    EXPECT_EQ(RecordDialogsProbe::photo_button(*Row)->text(), TeamMemberRowWidget::PHOTO_SET_TEXT);

    // A relative path with a space and an upper-case suffix, to show that the row stores the
    // picked path exactly as given.
    _picked_file = QStringLiteral("relative/new photo.PNG");
    QTest::mouseClick(RecordDialogsProbe::photo_button(*Row), Qt::LeftButton);
    EXPECT_EQ(Row->to_model().PhotoPath, _picked_file);
    // The cancelled picker counts too, hence two entries. The ASSERT guards the indexing on the
    // next line.
    ASSERT_EQ(_pickers.size(), 2);
    EXPECT_EQ(_pickers[0], std::make_pair(QStringLiteral("Select Photo"), dialog_base::IMAGE_FILE_FILTER));

    // A new row starts without a photo and gains one from the picker.
    QTest::mouseClick(RecordDialogsProbe::add_member_button(Dialog), Qt::LeftButton);
    auto* Added = rows_of<TeamMemberRowWidget>(RecordDialogsProbe::rows_table(Dialog)).constLast();
    EXPECT_EQ(RecordDialogsProbe::photo_button(*Added)->text(), TeamMemberRowWidget::PHOTO_TEXT);
    // _picked_file still holds the path set earlier, so this click succeeds without a new answer.
    QTest::mouseClick(RecordDialogsProbe::photo_button(*Added), Qt::LeftButton);
    EXPECT_EQ(RecordDialogsProbe::photo_button(*Added)->text(), TeamMemberRowWidget::PHOTO_SET_TEXT);
}

TEST_F(TeamDialogTest, RemovingEveryRowSavesAnEmptyListAndCancelKeepsTheProfile) {
    NGOProfile Profile;
    Profile.TeamMembers = {member("Asha", "", "Staff", ""), member("Ravi", "", "Board", "")};
    TeamDialog Dialog(Profile);
    remove_row(RecordDialogsProbe::rows_table(Dialog), 0);
    // Index 0 again, because the second member moved up when the first was removed.
    remove_row(RecordDialogsProbe::rows_table(Dialog), 0);
    EXPECT_TRUE(applied(Profile, Dialog).TeamMembers.isEmpty());

    // The values were read above without closing the dialog, so it can still be cancelled here.
    // The button is found by object name, which has to stay in step with the dialog's card.
    QTest::mouseClick(Dialog.findChild<QPushButton*>(QStringLiteral("CardCancelButton")), Qt::LeftButton);
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Profile.TeamMembers.size(), 2);
}

class HistoryApproachDialogTest : public ProfileDialogTest {};

// A milestone is kept when its trimmed year is not empty, whatever the achievement: "No year" and
// the row with spaces for a year go, while " 2021 " stays with an empty text. The year is free
// text, so "mid-2022" passes, and rows keep their table order: 2020 stays ahead of 2010.
TEST_F(HistoryApproachDialogTest, TextsAreTrimmedAndMilestonesNeedAYear) {
    NGOProfile Profile;
    Profile.FoundingStory = QStringLiteral("Started in a village.");
    Profile.Milestones = {{"2020", "Second district"}, {"2010", "Founded"}, {"2015", "Dropped by \u2715"}};
    HistoryApproachDialog Dialog(Profile);
    EXPECT_EQ(RecordDialogsProbe::founding_story_edit(Dialog)->toPlainText(), Profile.FoundingStory);
    EXPECT_TRUE(RecordDialogsProbe::approach_edit(Dialog)->toPlainText().isEmpty());

    remove_row(RecordDialogsProbe::milestones_table(Dialog), 2);
    // Blanks and line breaks at both ends are to go, while the break between the two sentences has
    // to stay.
    RecordDialogsProbe::founding_story_edit(Dialog)->setPlainText(
        QStringLiteral("\n  Started in a village.\nThen grew.  \n\n"));
    RecordDialogsProbe::approach_edit(Dialog)->setPlainText(QStringLiteral("   Community first.  "));
    const QList<Milestone> Typed = {
        {"", "No year"}, {"   ", "Spaces for a year"}, {" 2021 ", ""}, {"mid-2022", "  Third district "}};
    for (const Milestone& Each : Typed) {
        QTest::mouseClick(RecordDialogsProbe::add_milestone_button(Dialog), Qt::LeftButton);
        auto* Row = rows_of<MilestoneRowWidget>(RecordDialogsProbe::milestones_table(Dialog)).constLast();
        RecordDialogsProbe::year_input(*Row)->setText(Each.Year);
        RecordDialogsProbe::achievement_input(*Row)->setText(Each.Achievement);
    }

    // The dialog always reports all three of its fields here, in this order, so a cleared text is
    // written as empty and does not leave the stored one standing.
    EXPECT_EQ(Dialog.get_values().names(), (QStringList{"FoundingStory", "Milestones", "ApproachDescription"}));
    const NGOProfile Saved = applied(Profile, Dialog);
    EXPECT_EQ(Saved.FoundingStory, QStringLiteral("Started in a village.\nThen grew."));
    EXPECT_EQ(Saved.ApproachDescription, QStringLiteral("Community first."));
    const QList<Milestone> Expected = {
        {"2020", "Second district"}, {"2010", "Founded"}, {"2021", ""}, {"mid-2022", "Third district"}};
    EXPECT_EQ(Saved.Milestones, Expected);
    EXPECT_EQ(Profile.Milestones.size(), 3);
}

// Starts from stored values on purpose: had the profile been blank, a dialog that skipped cleared
// fields would pass as well.
TEST_F(HistoryApproachDialogTest, AnEmptyHistorySavesEmpty) {
    NGOProfile Profile;
    Profile.FoundingStory = QStringLiteral("Kept until saved");
    Profile.Milestones = {{"2010", "Founded"}};
    HistoryApproachDialog Dialog(Profile);
    RecordDialogsProbe::founding_story_edit(Dialog)->clear();
    remove_row(RecordDialogsProbe::milestones_table(Dialog), 0);
    const NGOProfile Saved = applied(Profile, Dialog);
    EXPECT_TRUE(Saved.FoundingStory.isEmpty());
    EXPECT_TRUE(Saved.Milestones.isEmpty());
    EXPECT_TRUE(Saved.ApproachDescription.isEmpty());
}

class RecognitionDialogTest : public ProfileDialogTest {};

// Clicking a chip takes it out and a typed one joins at the end, so the two stored accreditations
// become the second stored one followed by "ISO 9001". Awards are left untouched to show that they
// come through unchanged.
TEST_F(RecognitionDialogTest, TheIdIsTrimmedAndChipsKeepTheirOrder) {
    NGOProfile Profile;
    Profile.DarpanId = QStringLiteral("OR/2019/0234567");
    Profile.Accreditations = {"GuideStar Gold", "Credibility Alliance"};
    Profile.Awards = {"State award 2019"};
    RecognitionDialog Dialog(Profile);

    // The ID has no format check: text unlike the stored pattern is accepted, and only the outer
    // blanks are cut.
    RecordDialogsProbe::darpan_id_input(Dialog)->setText(QStringLiteral("  not/the usual form  "));
    click_chip(RecordDialogsProbe::accreditations_chip_field(Dialog), QStringLiteral("GuideStar Gold"));
    add_chip_by_typing(RecordDialogsProbe::accreditations_chip_field(Dialog), QStringLiteral("ISO 9001"));
    add_chip_by_typing(RecordDialogsProbe::partnerships_chip_field(Dialog), QStringLiteral("District health office"));

    EXPECT_EQ(Dialog.get_values().names(), (QStringList{"DarpanId", "Accreditations", "Awards", "Partnerships"}));
    const NGOProfile Saved = applied(Profile, Dialog);
    EXPECT_EQ(Saved.DarpanId, QStringLiteral("not/the usual form"));
    EXPECT_EQ(Saved.Accreditations, (QStringList{"Credibility Alliance", "ISO 9001"}));
    EXPECT_EQ(Saved.Awards, QStringList{"State award 2019"});
    EXPECT_EQ(Saved.Partnerships, QStringList{"District health office"});

    // Opening on a blank profile and applying at once must not bring in any default text or chips.
    const NGOProfile Blank = applied(NGOProfile(), RecognitionDialog(NGOProfile()));
    EXPECT_TRUE(Blank.DarpanId.isEmpty());
    EXPECT_TRUE(Blank.Accreditations.isEmpty() && Blank.Awards.isEmpty() && Blank.Partnerships.isEmpty());
}

class FinancialsDialogTest : public ProfileDialogTest {};

// India's own fields (the IFSC, the FCRA account, the Darpan ID and a rupee example) follow the
// organisation's country, its stated one first and the region's otherwise; hidden, what was
// stored stays as it was.
TEST_F(FinancialsDialogTest, IndiasOwnFieldsFollowTheOrganisationsCountry) {
    // Territory is the region from the settings and Country is what the profile states. An empty
    // Country leaves the decision to the region; the last two cases set the two against each
    // other, and the stated country wins both times.
    struct Case {
        const char* Name;
        QString Territory;
        QString Country;
        bool IsIndian;
    };
    const Case Cases[] = {
        {"a region of India", QStringLiteral("IN"), QString(), true},
        {"a region of Kenya", QStringLiteral("KE"), QString(), false},
        {"Kenya stated in an Indian region", QStringLiteral("IN"), QStringLiteral("Kenya"), false},
        {"India stated in a Brazilian region", QStringLiteral("BR"), QStringLiteral("India"), true},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // Works on a freshly loaded configuration and changes only the region and currency.
        // LocaleService is shared by the whole process, so it is reloaded in each pass before the
        // dialogs are built.
        auto Config = std::make_shared<AppConfig>(AppConfig::load());
        Config->currency_territory = Each.Territory;
        // The currency is derived from the territory: IN gives INR, KE gives KES and everything
        // else falls through to BRL, which fits only the Brazilian case. A case for another region
        // needs a branch of its own here.
        Config->currency_code = Each.Territory == QStringLiteral("IN")   ? QStringLiteral("INR")
                                : Each.Territory == QStringLiteral("KE") ? QStringLiteral("KES")
                                                                         : QStringLiteral("BRL");
        LocaleService::instance().reload(Config);
        NGOProfile Profile;
        Profile.Country = Each.Country;
        Profile.BankIfsc = QStringLiteral("SBIN0001234");
        Profile.FcraAccountNumber = QStringLiteral("40001234");
        Profile.DarpanId = QStringLiteral("OR/2019/0234567");
        FinancialsDialog Financials(Profile);
        // A child widget reports isVisible() as false until its window is shown. Without this call
        // the Indian cases would fail and the others would pass without proving anything.
        Financials.show();
        EXPECT_EQ(RecordDialogsProbe::bank_ifsc_input(Financials)->isVisible(), Each.IsIndian);
        EXPECT_EQ(RecordDialogsProbe::fcra_account_input(Financials)->isVisible(), Each.IsIndian);
        // The example amount is in the region's money: rupees only in an Indian region.
        EXPECT_EQ(RecordDialogsProbe::budget_input(Financials)->placeholderText().contains(QChar(0x20B9)),
                  Each.Territory == QStringLiteral("IN"))
            << RecordDialogsProbe::budget_input(Financials)->placeholderText().toStdString();
        RecognitionDialog Recognition(Profile);
        Recognition.show();
        EXPECT_EQ(RecordDialogsProbe::darpan_id_input(Recognition)->isVisible(), Each.IsIndian);
        // The two dialogs are applied one after the other, the second on the first one's result,
        // so the checks below cover both. In the cases where the fields are hidden, this shows
        // that hiding them does not blank the stored values.
        const NGOProfile Saved = applied(applied(Profile, Financials), Recognition);
        EXPECT_EQ(Saved.BankIfsc, Profile.BankIfsc);
        EXPECT_EQ(Saved.FcraAccountNumber, Profile.FcraAccountNumber);
        EXPECT_EQ(Saved.DarpanId, Profile.DarpanId);
    }
}

TEST_F(FinancialsDialogTest, TheIfscCodeIsBlankOrElevenCharacters) {
    struct Case {
        const char* Name;
        QString Typed;
        bool Passes;
        QString Stored;
    };
    // The length is taken after trimming and has to be 0 or 11. "  sbin-001234 " trims to 4
    // letters, a hyphen and 6 digits, 11 in all, so it passes and is stored in lower case with its
    // hyphen: neither the letters nor the pattern are checked or changed.
    const QList<Case> Cases = {
        {"blank", "", true, ""},
        {"spaces only", "   ", true, ""},
        {"10 characters", "SBIN000123", false, ""},
        {"11 with blanks around", "  sbin-001234 ", true, "sbin-001234"},
        {"12 characters", "SBIN00012345", false, ""},
    };
    use_territory(QStringLiteral("IN"));  // where an IFSC is asked for
    for (const Case& Each : Cases) {
        // The messages pile up in the fixture, so they are cleared to let each case count only its
        // own.
        _messages.clear();
        FinancialsDialog Dialog(NGOProfile{});
        RecordDialogsProbe::bank_ifsc_input(Dialog)->setText(Each.Typed);
        // The budget is plain text as well: it is trimmed, but its currency sign and digit
        // grouping are kept.
        RecordDialogsProbe::budget_input(Dialog)->setText(QStringLiteral("  \u20B9 86,00,000 "));
        // Clicks the real Save button, because the check shows its outcome in the dialog's result
        // and in the message.
        QTest::mouseClick(Dialog.findChild<QPushButton*>(QStringLiteral("CardSaveButton")), Qt::LeftButton);
        // A dialog that was never accepted also has a result other than Accepted, so for refused
        // codes the message checked below is what proves that the save was stopped.
        EXPECT_EQ(Dialog.result() == QDialog::Accepted, Each.Passes) << Each.Name;
        if (Each.Passes) {
            EXPECT_TRUE(_messages.isEmpty()) << Each.Name;
            const NGOProfile Saved = applied(NGOProfile{}, Dialog);
            EXPECT_EQ(Saved.BankIfsc, Each.Stored) << Each.Name;
            EXPECT_EQ(Saved.AnnualBudget, QStringLiteral("\u20B9 86,00,000")) << Each.Name;
        } else {
            ASSERT_EQ(_messages.size(), 1) << Each.Name;
            EXPECT_EQ(_messages[0], std::make_pair(dialog_base::CHECK_ENTRIES_TITLE, FinancialsDialog::IFSC_MESSAGE));
            // The dialog keeps what was typed.
            EXPECT_EQ(RecordDialogsProbe::bank_ifsc_input(Dialog)->text(), Each.Typed) << Each.Name;
        }
    }
}

// An audit report needs a year. A grant needs a year or a donor: an amount and a theme alone are
// dropped, while a lone " 2023 " or " UNICEF " keeps its row. Amounts stay text, so "two lakh" is
// stored as typed.
TEST_F(FinancialsDialogTest, RowsAsTypedBecomeReportsAndGrants) {
    NGOProfile Profile;
    Profile.AuditReports = {{"FY 22-23", "/docs/audit 22.pdf"}, {"FY 23-24", ""}};
    Profile.FundingHistory = {{"2021", "Tata Trusts", "5,00,000", "Health"}, {"2020", "Removed", "", ""}};
    FinancialsDialog Dialog(Profile);
    auto Audits = rows_of<AuditReportRowWidget>(RecordDialogsProbe::audit_rows_table(Dialog));
    EXPECT_EQ(RecordDialogsProbe::file_button(*Audits[0])->text(), AuditReportRowWidget::FILE_SET_TEXT);
    EXPECT_EQ(RecordDialogsProbe::file_button(*Audits[1])->text(), AuditReportRowWidget::UPLOAD_TEXT);
    // Stays set for the rest of the test, so the row added without a year gets this same file.
    _picked_file = QStringLiteral("/docs/audit 24.PDF");
    QTest::mouseClick(RecordDialogsProbe::file_button(*Audits[1]), Qt::LeftButton);
    EXPECT_EQ(_pickers.constLast(),
              std::make_pair(QStringLiteral("Select Audit Report"), dialog_base::DOCUMENT_FILE_FILTER));

    // A picked file without a year is dropped with its row.
    QTest::mouseClick(RecordDialogsProbe::add_audit_button(Dialog), Qt::LeftButton);
    auto* NoYear = rows_of<AuditReportRowWidget>(RecordDialogsProbe::audit_rows_table(Dialog)).constLast();
    QTest::mouseClick(RecordDialogsProbe::file_button(*NoYear), Qt::LeftButton);
    RecordDialogsProbe::fy_input(*NoYear)->setText(QStringLiteral("  "));

    // Takes out the second grant, so the first one stays ahead of the rows added below.
    remove_row(RecordDialogsProbe::funding_rows_table(Dialog), 1);
    const QList<FundingHistoryEntry> Typed = {
        {"", "", "1,00,000", "Water"}, {" 2023 ", "", "", ""}, {"", " UNICEF ", "  two lakh  ", ""}, {"", "", "", ""}};
    for (const FundingHistoryEntry& Each : Typed) {
        QTest::mouseClick(RecordDialogsProbe::add_funding_button(Dialog), Qt::LeftButton);
        auto* Row = rows_of<FundingHistoryRowWidget>(RecordDialogsProbe::funding_rows_table(Dialog)).constLast();
        RecordDialogsProbe::year_input(*Row)->setText(Each.Year);
        RecordDialogsProbe::donor_input(*Row)->setText(Each.Donor);
        RecordDialogsProbe::amount_input(*Row)->setText(Each.Amount);
        RecordDialogsProbe::theme_input(*Row)->setText(Each.Theme);
    }

    const NGOProfile Saved = applied(Profile, Dialog);
    const QList<AuditReport> ExpectedAudits = {{"FY 22-23", "/docs/audit 22.pdf"}, {"FY 23-24", "/docs/audit 24.PDF"}};
    EXPECT_EQ(Saved.AuditReports, ExpectedAudits);
    const QList<FundingHistoryEntry> ExpectedGrants = {
        {"2021", "Tata Trusts", "5,00,000", "Health"}, {"2023", "", "", ""}, {"", "UNICEF", "two lakh", ""}};
    EXPECT_EQ(Saved.FundingHistory, ExpectedGrants);
    EXPECT_EQ(Profile.FundingHistory.size(), 2);
}

class ImpactStoriesDialogTest : public ProfileDialogTest {};

// A metric needs a label and a story needs a title; both are judged after trimming. The value, the
// story text and the photo may each be empty, so "Villages" without a number and "Empty" without a
// text are saved, while a story with text and photo but a blank title is not.
TEST_F(ImpactStoriesDialogTest, RowsAsTypedBecomeMetricsAndStories) {
    NGOProfile Profile;
    Profile.ImpactMetrics = {{"Children reached", "4,200"}, {"Removed", "1"}};
    Profile.SuccessStories = {{"Meena's school", "She walked 5 km.", "/photos/meena.jpg"}};
    ImpactStoriesDialog Dialog(Profile);
    auto* Stored = rows_of<SuccessStoryRowWidget>(RecordDialogsProbe::stories_table(Dialog)).constFirst();
    // Story rows show the same photo button texts as team rows, which is why the constants come
    // from TeamMemberRowWidget.
    EXPECT_EQ(RecordDialogsProbe::photo_button(*Stored)->text(), TeamMemberRowWidget::PHOTO_SET_TEXT);

    remove_row(RecordDialogsProbe::metrics_table(Dialog), 1);
    const QList<ImpactMetric> TypedMetrics = {{"", "900"}, {"  ", "12"}, {" Villages ", ""}};
    for (const ImpactMetric& Each : TypedMetrics) {
        QTest::mouseClick(RecordDialogsProbe::add_metric_button(Dialog), Qt::LeftButton);
        auto* Row = rows_of<ImpactMetricRowWidget>(RecordDialogsProbe::metrics_table(Dialog)).constLast();
        RecordDialogsProbe::label_input(*Row)->setText(Each.Label);
        RecordDialogsProbe::value_input(*Row)->setText(Each.Value);
    }
    // The second story has blank lines around and inside its text. The outer ones are trimmed, and
    // the one between the sentences has to survive as the paragraph break.
    const QList<SuccessStory> TypedStories = {{" ", "A story without a title.", "/photos/x.png"},
                                              {" Water ", "\n\n  First line.\n\nSecond line.  \n", ""},
                                              {"Empty", "", ""}};
    for (const SuccessStory& Each : TypedStories) {
        QTest::mouseClick(RecordDialogsProbe::add_story_button(Dialog), Qt::LeftButton);
        auto* Row = rows_of<SuccessStoryRowWidget>(RecordDialogsProbe::stories_table(Dialog)).constLast();
        EXPECT_EQ(RecordDialogsProbe::photo_button(*Row)->text(), TeamMemberRowWidget::PHOTO_TEXT);
        RecordDialogsProbe::title_input(*Row)->setText(Each.Title);
        RecordDialogsProbe::story_text_edit(*Row)->setPlainText(Each.Story);
        RecordDialogsProbe::photo_path(*Row) = Each.PhotoPath;
    }

    EXPECT_EQ(Dialog.get_values().names(), (QStringList{"ImpactMetrics", "SuccessStories"}));
    const NGOProfile Saved = applied(Profile, Dialog);
    const QList<ImpactMetric> ExpectedMetrics = {{"Children reached", "4,200"}, {"Villages", ""}};
    EXPECT_EQ(Saved.ImpactMetrics, ExpectedMetrics);
    const QList<SuccessStory> ExpectedStories = {{"Meena's school", "She walked 5 km.", "/photos/meena.jpg"},
                                                 {"Water", "First line.\n\nSecond line.", ""},
                                                 {"Empty", "", ""}};
    EXPECT_EQ(Saved.SuccessStories, ExpectedStories);
}

// The target is 150 words and the limit 150 × 1.5 = 225. Exactly 225 is still muted and 226 is the
// first count to warn, so the comparison is strictly greater.
TEST_F(ImpactStoriesDialogTest, TheWordCountWarnsAboveOneAndAHalfTimesTheTarget) {
    // Joins with a space and a line break, so the count must treat a run of whitespace as one gap;
    // splitting at each blank would count too many. A Count of 0 gives an empty text.
    const auto words = [](int Count) { return QStringList(Count, QStringLiteral("word")).join(QStringLiteral(" \n")); };
    struct Case {
        int Words;
        const char* Colour;
    };
    // The row stands alone, without a dialog. The braces matter: with round brackets, C++ would
    // read this line as the declaration of a function.
    SuccessStoryRowWidget Row{SuccessStory()};
    for (const Case& Each : {Case{0, "muted"}, Case{225, "muted"}, Case{226, "warn"}}) {
        // The label is read straight after this, so the count has to be updated on the text change
        // itself and not by a later timer.
        RecordDialogsProbe::story_text_edit(Row)->setPlainText(words(Each.Words));
        EXPECT_EQ(RecordDialogsProbe::word_count_label(Row)->text(),
                  QStringLiteral("%1 words (target ~150)").arg(Each.Words));
        EXPECT_TRUE(RecordDialogsProbe::word_count_label(Row)->styleSheet().contains(PALETTE[Each.Colour]))
            << Each.Words;
    }
}

// The profile asks for "beneficiaries" to be replaced by "participants", but the row's polish
// button must not apply that. It tidies only what polish_wording does without preferences.
TEST_F(ImpactStoriesDialogTest, PolishTidiesWithoutTheWritingPreferences) {
    NGOProfile Profile;
    Profile.AIPreferences.BannedTerms = {{"beneficiaries", "participants"}};
    Profile.SuccessStories = {{"Story", "we   reached 300 beneficiaries in the district this year!!", ""}};
    ImpactStoriesDialog Dialog(Profile);
    auto* Row = rows_of<SuccessStoryRowWidget>(RecordDialogsProbe::stories_table(Dialog)).constFirst();
    const QString Before = RecordDialogsProbe::story_text_edit(*Row)->toPlainText();
    QTest::mouseClick(RecordDialogsProbe::polish_button(*Row), Qt::LeftButton);
    const QString After = RecordDialogsProbe::story_text_edit(*Row)->toPlainText();
    EXPECT_EQ(After, polish_wording(Before));
    // Guards the comparison above, which would also hold if neither the button nor polish_wording
    // changed anything.
    EXPECT_NE(After, Before);
    EXPECT_TRUE(After.contains(QStringLiteral("beneficiaries")));
    // The label has to describe the polished text, so it is compared with a count taken from
    // After.
    EXPECT_TRUE(
        RecordDialogsProbe::word_count_label(*Row)->text().startsWith(QString::number(word_count(After)) + " words"));

    // Polishing an empty story must leave it empty and not put any text in.
    SuccessStoryRowWidget Empty{SuccessStory()};
    QTest::mouseClick(RecordDialogsProbe::polish_button(Empty), Qt::LeftButton);
    EXPECT_TRUE(RecordDialogsProbe::story_text_edit(Empty)->toPlainText().isEmpty());
}

// Adds what the gallery tests need: real picture files in the fixture's home folder, drops sent by
// hand as events, and the saved paths read back through applied.
class GalleryDialogTest : public ProfileDialogTest {
protected:
    // A picture drawn here, Width × Height, left half red and right half blue.
    QString picture(const QString& Name, int Width, int Height) const {
        QImage Image(Width, Height, QImage::Format_RGB32);
        Image.fill(Qt::red);
        for (int Y = 0; Y < Height; ++Y) {
            // Blue starts at Width / 2: in a 300-wide picture, columns 0 to 149 are red and 150 to
            // 299 blue.
            for (int X = Width / 2; X < Width; ++X) {
                Image.setPixel(X, Y, qRgb(0, 0, 255));
            }
        }
        const QString Path = QDir(home()).filePath(Name);
        // The format is named outright, so writing does not depend on the suffix or its case. This
        // is EXPECT and not ASSERT because ASSERT returns without a value, which a function
        // returning a QString does not allow.
        EXPECT_TRUE(Image.save(Path, "PNG"));
        return Path;
    }

    // Sends the enter event and then the drop, as a real drag would. The events only point to
    // Data, so it has to outlive both. When the ASSERT fails, it leaves this helper but not the
    // calling test, whose own checks then fail for want of rows.
    static void drop_urls(GalleryDialog& Dialog, const QList<QUrl>& Urls) {
        QMimeData Data;
        Data.setUrls(Urls);
        QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Dialog, &Enter);
        ASSERT_TRUE(Enter.isAccepted());
        QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Dialog, &Drop);
    }

    // Reads the rows through a blank profile, so the result holds only what the dialog itself
    // contributes.
    static QStringList paths_of(const GalleryDialog& Dialog) {
        QStringList Paths;
        for (const GalleryPhoto& Photo : applied(NGOProfile(), Dialog).GalleryPhotos) {
            Paths.append(Photo.FilePath);
        }
        return Paths;
    }
};

TEST_F(GalleryDialogTest, PickedFilesAreAddedByTheirSuffixInAnyCase) {
    GalleryDialog Dialog(NGOProfile{});
    // Seven paths go in and four come out: .JPG twice, .Jpeg and .png pass, while .gif, .WEBP and
    // .heic are left out.
    _picked_files = {"/p/a.JPG", "/p/b.Jpeg", "/p/c.png", "/p/d.gif", "/p/e.WEBP", "/p/f.heic", "/p/a.JPG"};
    QTest::mouseClick(RecordDialogsProbe::add_photos_button(Dialog), Qt::LeftButton);
    EXPECT_EQ(_pickers.constLast(), std::make_pair(QStringLiteral("Select Photos"), dialog_base::IMAGE_FILE_FILTER));
    // The same file twice gives two rows; nothing is said about the skipped ones.
    EXPECT_EQ(paths_of(Dialog), (QStringList{"/p/a.JPG", "/p/b.Jpeg", "/p/c.png", "/p/a.JPG"}));
    EXPECT_TRUE(_messages.isEmpty());
    const GalleryPhoto First = applied(NGOProfile(), Dialog).GalleryPhotos.constFirst();
    // A newly added photo starts outside the gallery page; it has to be marked as eligible by
    // hand.
    EXPECT_FALSE(First.IsGalleryPageEligible);
    // A missing file keeps its row with the placeholder.
    EXPECT_EQ(RecordDialogsProbe::thumbnail_label(
                  *rows_of<GalleryPhotoRowWidget>(RecordDialogsProbe::photos_table(Dialog)).constFirst())
                  ->text(),
              GalleryPhotoRowWidget::PLACEHOLDER_TEXT);
}

TEST_F(GalleryDialogTest, ADropAddsPicturesAndCountsTheRestOnce) {
    GalleryDialog Dialog(NGOProfile{});
    const QString Wide = picture("wide.png", 300, 100);
    const QString Tall = picture("tall.PNG", 60, 200);
    // Of the four addresses, the two local pictures are added. The PDF is skipped for its type and
    // the web address because it is not a local file, although it ends in .jpg. That makes the 2
    // in the message.
    drop_urls(Dialog, {QUrl::fromLocalFile(Wide), QUrl::fromLocalFile(QDir(home()).filePath("report.pdf")),
                       QUrl(QStringLiteral("https://example.org/photo.jpg")), QUrl::fromLocalFile(Tall)});
    EXPECT_EQ(paths_of(Dialog), (QStringList{Wide, Tall}));
    // One message covers all skipped files, however many there are.
    ASSERT_EQ(_messages.size(), 1);
    EXPECT_EQ(_messages[0].first, QStringLiteral("Unsupported Files"));
    EXPECT_EQ(_messages[0].second, QStringLiteral("Skipped 2 file(s) \u2014 only PNG/JPG images are supported."));

    // Thumbnails cover 44 × 44 with the middle of the picture: a wide picture split red and
    // blue shows both halves, a tall one fills the square.
    for (GalleryPhotoRowWidget* Row : rows_of<GalleryPhotoRowWidget>(RecordDialogsProbe::photos_table(Dialog))) {
        const QPixmap Shown = RecordDialogsProbe::thumbnail_label(*Row)->pixmap();
        ASSERT_FALSE(Shown.isNull());
        // Compares the size in device-independent units, since on a dense display the pixmap
        // itself holds more pixels than 44 × 44.
        EXPECT_EQ(Shown.deviceIndependentSize().toSize(), QSize(44, 44));
    }
    // Scaled to a height of 44, the 300 × 100 picture is 132 wide, and its middle 44 columns run
    // from 44 to 87. The colour edge falls at 66, so the thumbnail is red on the left half and
    // blue on the right. A crop from the left edge would be red throughout.
    const QImage WideThumb = RecordDialogsProbe::thumbnail_label(
                                 *rows_of<GalleryPhotoRowWidget>(RecordDialogsProbe::photos_table(Dialog)).constFirst())
                                 ->pixmap()
                                 .toImage();
    EXPECT_EQ(QColor(WideThumb.pixel(2, 22)), QColor(Qt::red));
    // Counts back from the image's real width. At a pixel ratio of 2 the width is 88 and the
    // sample sits at 85; a fixed 41 would then fall in the red half.
    EXPECT_EQ(QColor(WideThumb.pixel(WideThumb.width() - 3, 22)), QColor(Qt::blue));

    // Plain text cannot be dropped.
    QMimeData Text;
    Text.setText(QStringLiteral("hello"));
    QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Text, Qt::LeftButton, Qt::NoModifier);
    // Starts the event off as refused, so that only an explicit accept by the dialog could turn
    // the check below.
    Enter.ignore();
    QCoreApplication::sendEvent(&Dialog, &Enter);
    EXPECT_FALSE(Enter.isAccepted());
}

TEST_F(GalleryDialogTest, RowsAsTypedBecomeThePhotosAndCancelKeepsThem) {
    NGOProfile Profile;
    // The first photo's eligible mark is never touched in this test, so finding it still true in
    // the result shows that the row carries it through.
    Profile.GalleryPhotos = {{"/p/one.jpg", "Well", "WASH", true}, {"/p/two.jpg", "Gone", "", false}};
    GalleryDialog Dialog(Profile);
    auto Rows = rows_of<GalleryPhotoRowWidget>(RecordDialogsProbe::photos_table(Dialog));
    // A caption of spaces is saved as empty, and the photo keeps its row: captions are optional,
    // unlike names or titles in the other dialogs.
    RecordDialogsProbe::caption_input(*Rows[0])->setText(QStringLiteral("   "));
    RecordDialogsProbe::project_tag_input(*Rows[0])->setText(QStringLiteral(" WASH 2024 "));
    remove_row(RecordDialogsProbe::photos_table(Dialog), 1);
    const QList<GalleryPhoto> Expected = {{"/p/one.jpg", "", "WASH 2024", true}};
    EXPECT_EQ(applied(Profile, Dialog).GalleryPhotos, Expected);
    QTest::mouseClick(Dialog.findChild<QPushButton*>(QStringLiteral("CardCancelButton")), Qt::LeftButton);
    EXPECT_EQ(Profile.GalleryPhotos.size(), 2);
}

class CoverPageDialogTest : public ProfileDialogTest {};

TEST_F(CoverPageDialogTest, OpensOnTheStoredCoverOrItsDefaults) {
    const CoverPageDialog Fresh(NGOProfile{});
    EXPECT_EQ(RecordDialogsProbe::current_cover_page_config(Fresh), CoverPageConfig());
    EXPECT_EQ(RecordDialogsProbe::cover_photo_button(Fresh)->text(), QStringLiteral("\uFF0B Select cover photo\u2026"));
    // With no gallery photos there is nothing to offer, so the box does not exist at all and code
    // that uses it has to allow for null.
    EXPECT_EQ(RecordDialogsProbe::from_gallery_combo(Fresh), nullptr);
    // The miniature's year is today's, not a fixed one.
    EXPECT_EQ(RecordDialogsProbe::preview_meta_label(Fresh)->text(),
              QStringLiteral("2026 Proposal\nsubmitted to Donor"));

    NGOProfile Profile;
    // A layout the dialog does not offer: it falls back to "Classic Centered" when applied, while
    // the date, logo and photo settings stored beside it stay as they were.
    Profile.CoverPage.Layout = QStringLiteral("Diagonal");
    Profile.CoverPage.ShowDate = true;
    Profile.CoverPage.ShowLogo = false;
    Profile.CoverPage.CoverPhotoPath = QStringLiteral("/photos/field day.jpg");
    const CoverPageDialog Dialog(Profile);
    CoverPageConfig Expected = Profile.CoverPage;
    Expected.Layout = QStringLiteral("Classic Centered");
    EXPECT_EQ(applied(Profile, Dialog).CoverPage, Expected);
    // The button shows only the file's name, without its folder.
    EXPECT_EQ(RecordDialogsProbe::cover_photo_button(Dialog)->text(),
              QStringLiteral("\U0001F5BC field day.jpg \u00B7 Replace\u2026"));

    // The miniature's year moves on with the calendar.
    const PinnedClock Later(QDateTime(QDate(2031, 1, 2), QTime(9, 0)));
    EXPECT_EQ(RecordDialogsProbe::preview_meta_label(CoverPageDialog(NGOProfile{}))->text(),
              QStringLiteral("2031 Proposal\nsubmitted to Donor"));
}

TEST_F(CoverPageDialogTest, TheCoverPhotoComesFromAFileOrTheGallery) {
    NGOProfile Profile;
    Profile.GalleryPhotos = {{"/photos/well.jpg", "New well", "", false}, {"/photos/school/class.png", "", "", true}};
    CoverPageDialog Dialog(Profile);
    ASSERT_NE(RecordDialogsProbe::from_gallery_combo(Dialog), nullptr);
    QStringList Entries;
    // The first entry is only a prompt, so the photo at position n in the profile sits at n + 1 in
    // the box. A photo is listed by its caption, or by its file name when it has none: the second
    // one appears as "class.png".
    for (int Index = 0; Index < RecordDialogsProbe::from_gallery_combo(Dialog)->count(); ++Index) {
        Entries.append(RecordDialogsProbe::from_gallery_combo(Dialog)->itemText(Index));
    }
    EXPECT_EQ(Entries, (QStringList{"From Gallery\u2026", "New well", "class.png"}));

    // Index 2 is the second gallery photo. The choice is made from code, so the dialog has to
    // respond to the index changing and not just to a user's activation of the box.
    RecordDialogsProbe::from_gallery_combo(Dialog)->setCurrentIndex(2);
    EXPECT_EQ(RecordDialogsProbe::cover_photo_path(Dialog), QStringLiteral("/photos/school/class.png"));
    EXPECT_EQ(RecordDialogsProbe::cover_photo_button(Dialog)->text(),
              QStringLiteral("\U0001F5BC class.png \u00B7 Replace\u2026"));
    // Going back to the prompt must not clear the chosen photo, and neither must the cancelled
    // picker that follows; the one check after both covers the two.
    RecordDialogsProbe::from_gallery_combo(Dialog)->setCurrentIndex(0);
    _picked_file = QString();
    QTest::mouseClick(RecordDialogsProbe::cover_photo_button(Dialog), Qt::LeftButton);
    EXPECT_EQ(RecordDialogsProbe::cover_photo_path(Dialog), QStringLiteral("/photos/school/class.png"));

    _picked_file = QStringLiteral("/mine/cover.jpeg");
    QTest::mouseClick(RecordDialogsProbe::cover_photo_button(Dialog), Qt::LeftButton);
    EXPECT_EQ(_pickers.constLast(),
              std::make_pair(QStringLiteral("Select Cover Photo"), dialog_base::IMAGE_FILE_FILTER));
    EXPECT_EQ(applied(Profile, Dialog).CoverPage.CoverPhotoPath, _picked_file);
    EXPECT_TRUE(Profile.CoverPage.CoverPhotoPath.isEmpty());
}

TEST_F(CoverPageDialogTest, TheMiniatureFollowsTheBoxes) {
    NGOProfile Profile;
    Profile.Tagline = QStringLiteral("Water for every village");
    CoverPageDialog Dialog(Profile);
    // The visibility checks below mean something only once the dialog is shown.
    Dialog.show();
    EXPECT_EQ(RecordDialogsProbe::preview_name_label(Dialog)->text(), QStringLiteral("Organization name"));
    EXPECT_EQ(RecordDialogsProbe::preview_tagline_label(Dialog)->text(), Profile.Tagline);
    struct Case {
        const char* Field;
        QLabel* Label;
    };
    for (const Case& Each : {Case{"ShowNgoName", RecordDialogsProbe::preview_name_label(Dialog)},
                             Case{"ShowTagline", RecordDialogsProbe::preview_tagline_label(Dialog)},
                             Case{"ShowCoverPhoto", RecordDialogsProbe::preview_photo_label(Dialog)}}) {
        // value() gives null for a key it does not know and Box is used unchecked, so the field
        // names in the cases have to match the dialog's keys exactly.
        QCheckBox* Box = RecordDialogsProbe::element_checkboxes(Dialog).value(QString::fromLatin1(Each.Field));
        // Off comes first and on second, so the label is seen to change both ways, and each case
        // leaves its box ticked for the next.
        Box->setChecked(false);
        EXPECT_FALSE(Each.Label->isVisible()) << Each.Field;
        Box->setChecked(true);
        EXPECT_TRUE(Each.Label->isVisible()) << Each.Field;
    }
}

TEST_F(CoverPageDialogTest, ThePreviewShowsProfileTextLiterallyAndChangesNothing) {
    NGOProfile Profile;
    // The angle brackets and the ampersand would be read as markup if they reached the preview
    // unescaped: <Seva> would be taken for a tag and vanish from the plain text.
    Profile.NGOName = QStringLiteral("Jal <Seva> & Co");
    CoverPageDialog Dialog(Profile);
    RecordDialogsProbe::element_checkboxes(Dialog).value(QStringLiteral("ShowDonorName"))->setChecked(false);
    const CoverPageConfig Before = RecordDialogsProbe::current_cover_page_config(Dialog);
    QString Shown;
    QString Title;
    // Takes the user's place when the preview opens: it copies what is needed and returns a result
    // to close it. It has to be set before the click, and the texts are copied out because they
    // are checked only after the preview has been answered.
    _answer_dialog = [&](QDialog& Preview) {
        Title = Preview.windowTitle();
        // If the preview holds no text browser, Shown stays empty and the checks below fail
        // without a crash.
        if (auto* View = Preview.findChild<QTextBrowser*>()) {
            Shown = View->toPlainText();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    QTest::mouseClick(RecordDialogsProbe::preview_button(Dialog), Qt::LeftButton);
    EXPECT_EQ(Title, QStringLiteral("\U0001F441 Preview \u00B7 Proposal Cover Page"));
    EXPECT_TRUE(Shown.contains(QStringLiteral("Jal <Seva> & Co"))) << Shown.toStdString();
    EXPECT_TRUE(Shown.contains(CoverPageDialog::PREVIEW_TITLE));
    // The donor box was unticked but never saved, so the missing donor shows that the preview
    // follows the dialog's current boxes and not the stored cover.
    EXPECT_FALSE(Shown.contains(CoverPageDialog::PREVIEW_DONOR));
    EXPECT_EQ(RecordDialogsProbe::current_cover_page_config(Dialog), Before);
    EXPECT_EQ(Profile.CoverPage, CoverPageConfig());
}
