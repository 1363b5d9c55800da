/*
 * Checks what the profile edit dialogs share: the frame with its Save and Cancel buttons, the
 * passing of values between dialog and profile by field name, and the choice field. CheckedDialog
 * stands in for a real dialog where only the frame matters, since the test decides whether it
 * validates. For the real dialogs, get_values() yields a ProfileValues that apply_profile_values()
 * writes into a profile, and both the names and the values are compared.
 */
#include <QLabel>
#include <QRadioButton>

#include "screens/ngo_profile/dialogs.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/start_size.h"
#include "utils/dataclass_json.h"
#include "widgets/choice_field.h"

namespace {

// A card dialog whose complaint the test sets.
class CheckedDialog : public BaseCardDialog {
public:
    explicit CheckedDialog(const QString& UsedInText) : BaseCardDialog(QStringLiteral("Edit: Test"), UsedInText) {}
    // An empty string means the entries are fine, and other text is shown to the user and keeps
    // the dialog open. Counting the calls lets a test tell that Save validated and that Cancel did
    // not.
    QString validate() const override {
        ++ValidateCalls;
        return Complaint;
    }
    ProfileValues get_values() const override { return {}; }

    QString Complaint;
    // Mutable because validate() is const and still has to count.
    mutable int ValidateCalls = 0;
};

// Gives null when the dialog has no such label, which is how a test sees that the line was left
// out.
QLabel* used_in_label(const QDialog& Dialog) {
    return Dialog.findChild<QLabel*>(QStringLiteral("UsedInLabel"));
}

}  // namespace

class DialogBaseTest : public ProfileDialogTest {};

TEST_F(DialogBaseTest, AMessageKeepsTheDialogOpenUntilValidationPasses) {
    CheckedDialog Dialog(QStringLiteral("Proposal cover page"));
    Dialog.show();
    Dialog.Complaint = QStringLiteral("Enter the organization name.");
    QTest::mouseClick(Dialog.findChild<QPushButton*>(QStringLiteral("CardSaveButton")), Qt::LeftButton);
    ASSERT_EQ(_messages.size(), 1);
    EXPECT_EQ(_messages.first(), std::make_pair(QStringLiteral("Check your entries"), Dialog.Complaint));
    EXPECT_TRUE(Dialog.isVisible());
    // Rejected is also the result of a QDialog that nobody has closed yet, so it is the visibility
    // check that shows the dialog is still open.
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);

    Dialog.Complaint.clear();
    QTest::mouseClick(Dialog.findChild<QPushButton*>(QStringLiteral("CardSaveButton")), Qt::LeftButton);
    // One call for each click on Save. The message count stays at one, so the second click raised
    // no new message.
    EXPECT_EQ(Dialog.ValidateCalls, 2);
    EXPECT_EQ(_messages.size(), 1);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}

TEST_F(DialogBaseTest, TheFrameShowsTitleUsedInLineAndButtonsAndNoUsedInLineForEmptyText) {
    CheckedDialog WithText(QStringLiteral("Proposal cover page"));
    EXPECT_EQ(WithText.windowTitle(), QStringLiteral("Edit: Test"));
    ASSERT_NE(used_in_label(WithText), nullptr);
    EXPECT_EQ(used_in_label(WithText)->text(), QStringLiteral("\u2728 used in: Proposal cover page"));
    EXPECT_EQ(WithText.findChild<QPushButton*>(QStringLiteral("CardCancelButton"))->text(),
              QStringLiteral("\u2716 Cancel"));
    EXPECT_EQ(WithText.findChild<QPushButton*>(QStringLiteral("CardSaveButton"))->text(),
              QStringLiteral("\U0001F4BE Save"));
    EXPECT_EQ(WithText.minimumWidth(), 520);
    expect_start_size(WithText, QSize(560, 640));

    // The braces keep this from being read as a function declaration. With an empty text the label
    // is not created at all, rather than shown blank.
    CheckedDialog Without{QString()};
    EXPECT_EQ(used_in_label(Without), nullptr);
    QTest::mouseClick(Without.findChild<QPushButton*>(QStringLiteral("CardCancelButton")), Qt::LeftButton);
    EXPECT_EQ(Without.result(), QDialog::Rejected);
    EXPECT_EQ(Without.ValidateCalls, 0);
}

TEST_F(DialogBaseTest, EachDialogsValuesNameProfileFieldsAndApplyThroughTheFieldTable) {
    // Must come before the dialogs are made, because GeographyDialog fills a blank country from
    // the territory when it opens.
    use_territory(QStringLiteral("IN"));
    NGOProfile Source = complete_ngo_profile();
    Source.Country = QStringLiteral("India");  // a blank one would open as the territory's
    struct Case {
        ProfileDialogFactory Factory;
        QStringList Names;
    };
    const QList<Case> Cases = {
        {profile_dialog_factory<FocusSdgsDialog>(), {"FocusAreas", "Sdgs"}},
        {profile_dialog_factory<LegalComplianceDialog>(), {"LegalCertificates"}},
        {profile_dialog_factory<ContactIdentityDialog>(),
         {"NGOName", "Tagline", "EstablishedYear", "Address", "Email", "Phone", "Website", "LogoPath",
          "RegistrationNumber", "RegistrationDate", "RegistrationType"}},
        {profile_dialog_factory<GeographyDialog>(),
         {"State", "Districts", "Villages", "Country", "IsAspirationalDistrict"}},
    };
    for (const Case& Each : Cases) {
        // Made without a parent, so the unique_ptr is the sole owner and deletes the dialog after
        // each case.
        const std::unique_ptr<ProfileEditDialog> Dialog = Each.Factory(Source, nullptr);
        const ProfileValues Values = Dialog->get_values();
        // The order of the names is compared too, so reordering the fields in a get_values() fails
        // here.
        EXPECT_EQ(Values.names(), Each.Names) << Dialog->windowTitle().toStdString();

        // Applied to a blank profile, every value lands in its own field.
        NGOProfile Target;
        apply_profile_values(Target, Values);
        ProfileValues ReadBack;
        for (const QString& Name : Each.Names) {
            ReadBack.add(Target, Name);
        }
        EXPECT_EQ(ReadBack.pairs(), Values.pairs()) << Dialog->windowTitle().toStdString();
    }
    // A dialog opened on a complete profile and saved as it stands changes nothing.
    NGOProfile Unchanged = Source;
    // FocusSdgsDialog ticks the goals its focus areas match as it opens, so this holds only while
    // the fixture profile already lists those goals. Comparing the JSON text covers the profile's
    // serialized fields in one step.
    apply_profile_values(Unchanged, ContactIdentityDialog(Source).get_values());
    apply_profile_values(Unchanged, GeographyDialog(Source).get_values());
    apply_profile_values(Unchanged, FocusSdgsDialog(Source).get_values());
    EXPECT_EQ(to_json_text(Unchanged).toStdString(), to_json_text(Source).toStdString());
}

TEST_F(DialogBaseTest, AnUnknownFieldNameIsRefused) {
    NGOProfile Source;
    Source.NGOName = QStringLiteral("Asha");
    // Names are matched with their case: "NgoName" throws, where "NGOName" below is accepted.
    EXPECT_THROW(ProfileValues().add(Source, QStringLiteral("NgoName")), ProfileFieldError);

    ProfileValues Values;
    Values.add(Source, QStringLiteral("NGOName"));
    NGOProfile Target;
    apply_profile_values(Target, Values);
    EXPECT_EQ(Target.NGOName, QStringLiteral("Asha"));
}

TEST_F(DialogBaseTest, ChoiceShowsListMarkersByNameAndFallsBackToTheFirstOption) {
    // _choice() returns a plain pointer without a parent here, so the test takes ownership.
    std::unique_ptr<ChoiceField> Markers(dialog_base::_choice(AI_LIST_MARKERS, QStringLiteral("1. ")));
    EXPECT_EQ(Markers->currentText(), QStringLiteral("1. "));
    QStringList Shown;
    for (QRadioButton* Segment : Markers->buttons()) {
        Shown.append(Segment->text());
    }
    // The buttons show a label such as "1.  numbered", while currentText() keeps giving the stored
    // marker "1. ", trailing blank included. Saving must use the latter.
    EXPECT_EQ(Shown, QStringList({"-  dash", "\u2022  bullet", "1.  numbered"}));

    // "Company" is not in the list, so the first option is selected instead of none.
    std::unique_ptr<ChoiceField> Types(dialog_base::_choice(REGISTRATION_TYPES, QStringLiteral("Company")));
    EXPECT_EQ(Types->currentText(), QStringLiteral("Trust"));
}
