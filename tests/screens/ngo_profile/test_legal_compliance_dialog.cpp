/*
 * Checks the certificate rows and the legal dialog built from them, reaching their inner widgets
 * through IdentityDialogsProbe. The row tests hand one LegalCertificate to a row, change its
 * widgets, and read back both the status label and the certificate from to_model(). The dialog
 * tests set a territory first, build the dialog from a profile, and compare the list that
 * applied() returns with the stored one. Expiry dates are offsets from TODAY, so the day counts in
 * the expected texts follow from the offsets.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLayout>

#include "screens/ngo_profile/identity_dialogs.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/identity_dialogs_probe.h"
#include "tests/support/profile_fixture.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/optional_date_edit.h"

namespace {

// Asks the probe for the type, because a row may show it in a fixed label or in an input box. Row
// order is kept, so comparing the result also checks the order.
QStringList types_of(const QList<CertificateRowWidget*>& Rows) {
    QStringList Types;
    for (const CertificateRowWidget* Row : Rows) {
        Types.append(IdentityDialogsProbe::cert_type(*Row));
    }
    return Types;
}

// Takes CertType as it is, without trimming, so blanks left around a saved type make the
// comparison fail.
QStringList types_of(const QList<LegalCertificate>& Certificates) {
    QStringList Types;
    for (const LegalCertificate& Certificate : Certificates) {
        Types.append(Certificate.CertType);
    }
    return Types;
}

}  // namespace

class CertificateRowTest : public ProfileDialogTest {};

// The cases stand on both sides of each limit: yesterday is expired, today still has 0 days left,
// day 60 warns and day 61 is ok.
TEST_F(CertificateRowTest, TheStatusFollowsTheCertificateRule) {
    struct Case {
        const char* Name;
        QString Number;
        bool IsPermanent;
        std::optional<QDate> Expiry;
        QString Status;
        QString Colour;
    };
    const QString Danger = PALETTE["danger"];
    const QString Warn = PALETTE["warn"];
    const QString Ok = PALETTE["ok"];
    // The table also fixes which rule wins. A blank number outweighs a date 90 days ahead and
    // permanence alike, and permanence outweighs a date that has already passed.
    const QList<Case> Cases = {
        {"no number", "", false, TODAY.addDays(90), "\u2716 not added", Danger},
        {"blank number, permanent", "   ", true, std::nullopt, "\u2716 not added", Danger},
        {"undated", "AB1", false, std::nullopt, "\u2714 ok", Ok},
        {"yesterday", "AB1", false, TODAY.addDays(-1), "\u26a0 expired", Danger},
        {"today", "AB1", false, TODAY, "\u26a0 0d left", Warn},
        {"in 60 days", "AB1", false, TODAY.addDays(60), "\u26a0 60d left", Warn},
        {"in 61 days", "AB1", false, TODAY.addDays(61), "\u2714 ok", Ok},
        {"permanent, dated yesterday", "AB1", true, TODAY.addDays(-1), "\u2714 ok", Ok},
    };
    for (const Case& Each : Cases) {
        LegalCertificate Certificate =
            legal_certificate(QStringLiteral("12A"), Each.Number, Each.Expiry, Each.IsPermanent);
        // Nothing is edited after construction, so the status read below is the one the row has
        // from the start.
        const CertificateRowWidget Row(Certificate);
        EXPECT_EQ(IdentityDialogsProbe::status_label(Row)->text(), Each.Status) << Each.Name;
        EXPECT_TRUE(IdentityDialogsProbe::status_label(Row)->styleSheet().contains(Each.Colour)) << Each.Name;
        EXPECT_EQ(IdentityDialogsProbe::expiry_date_edit(Row)->isEnabled(), !Each.IsPermanent) << Each.Name;
        const LegalCertificate Model = Row.to_model();
        // The number comes back trimmed: three blanks typed in become an empty string in the
        // model.
        EXPECT_EQ(Model.Number, Each.Number.trimmed()) << Each.Name;
        // A permanent certificate gives up its date in the model, so the one dated yesterday
        // returns nullopt.
        EXPECT_EQ(Model.ExpiryDate, Each.IsPermanent ? std::nullopt : Each.Expiry) << Each.Name;
    }
}

// The steps build on each other, so their order matters. Each edit has to reach the status label
// at once, without a save in between.
TEST_F(CertificateRowTest, EditingRecomputesTheStatusAndPermanenceHidesTheDate) {
    CertificateRowWidget Row(legal_certificate(QStringLiteral("80G"), QString(), TODAY.addDays(10)));
    EXPECT_EQ(IdentityDialogsProbe::status_label(Row)->text(), QStringLiteral("\u2716 not added"));
    IdentityDialogsProbe::number_input(Row)->setText(QStringLiteral("80G/22"));
    EXPECT_EQ(IdentityDialogsProbe::status_label(Row)->text(), QStringLiteral("\u26a0 10d left"));
    IdentityDialogsProbe::permanent_checkbox(Row)->setChecked(true);
    EXPECT_FALSE(IdentityDialogsProbe::expiry_date_edit(Row)->isEnabled());
    EXPECT_EQ(IdentityDialogsProbe::status_label(Row)->text(), QStringLiteral("\u2714 ok"));
    EXPECT_EQ(Row.to_model().ExpiryDate, std::nullopt);
    // The row must keep the date while its box is disabled. Dropping it when the box was ticked
    // would lose the 10 days here.
    IdentityDialogsProbe::permanent_checkbox(Row)->setChecked(false);
    EXPECT_EQ(Row.to_model().ExpiryDate, TODAY.addDays(10)) << "the date comes back";
    // With a number but no date the row reads ok, the same result as the undated case above.
    IdentityDialogsProbe::expiry_date_edit(Row)->clear_date();
    EXPECT_EQ(IdentityDialogsProbe::status_label(Row)->text(), QStringLiteral("\u2714 ok"));
    EXPECT_EQ(Row.to_model().ExpiryDate, std::nullopt);
}

// With false as the last argument the row has an editable type, so the probe's type label and type
// input are the same widget. The type is trimmed before it goes into the picker's title.
TEST_F(CertificateRowTest, TheFilePickerKeepsOnlyThePathAndACancelKeepsTheFirst) {
    LegalCertificate Certificate(QStringLiteral("  Trust deed "));
    CertificateRowWidget Row(Certificate, nullptr, false);
    EXPECT_EQ(IdentityDialogsProbe::cert_type(Row), QStringLiteral("Trust deed"));
    EXPECT_EQ(IdentityDialogsProbe::type_label(Row), IdentityDialogsProbe::type_input(Row));
    EXPECT_EQ(IdentityDialogsProbe::file_button(Row)->text(), CertificateRowWidget::UPLOAD_TEXT);

    // Set before the click, because the click is what asks for a file. _pickers records the title
    // and filter of the request.
    _picked_file = QStringLiteral("/home/asha/docs/deed.pdf");
    QTest::mouseClick(IdentityDialogsProbe::file_button(Row), Qt::LeftButton);
    ASSERT_EQ(_pickers.size(), 1);
    EXPECT_EQ(_pickers.first(), std::make_pair(QStringLiteral("Upload Trust deed"), dialog_base::DOCUMENT_FILE_FILTER));
    EXPECT_EQ(IdentityDialogsProbe::file_path(Row), _picked_file);
    EXPECT_EQ(IdentityDialogsProbe::file_button(Row)->text(), CertificateRowWidget::REPLACE_TEXT);

    // An empty path plays the part of a cancelled picker. The first path and the replace text must
    // both survive it.
    _picked_file.clear();
    QTest::mouseClick(IdentityDialogsProbe::file_button(Row), Qt::LeftButton);
    EXPECT_EQ(Row.to_model().FilePath, QStringLiteral("/home/asha/docs/deed.pdf"));
    EXPECT_EQ(IdentityDialogsProbe::file_button(Row)->text(), CertificateRowWidget::REPLACE_TEXT);
}

class LegalComplianceDialogTest : public ProfileDialogTest {};

TEST_F(LegalComplianceDialogTest, IndiaWithNothingStoredSavesFiveUndatedCertificatesWithPanPermanent) {
    // Set before the dialog is built, so that the constructor already finds the territory whose
    // rows it should offer.
    use_territory(QStringLiteral("IN"));
    const NGOProfile Profile;
    LegalComplianceDialog Dialog(Profile);
    EXPECT_GE(Dialog.minimumWidth(), 640);
    EXPECT_EQ(IdentityDialogsProbe::add_registration_button(Dialog), nullptr);
    EXPECT_EQ(types_of(IdentityDialogsProbe::rows(Dialog)), QStringList({"PAN", "12A", "80G", "CSR-1", "FCRA"}));
    for (const CertificateRowWidget* Row : IdentityDialogsProbe::rows(Dialog)) {
        EXPECT_EQ(IdentityDialogsProbe::type_input(*Row), nullptr);
        EXPECT_EQ(IdentityDialogsProbe::status_label(*Row)->text(), QStringLiteral("\u2716 not added"));
        EXPECT_EQ(IdentityDialogsProbe::expiry_date_edit(*Row)->date(), std::nullopt) << "no date is invented";
    }

    // The five rows are saved even though they are blank, unlike the untyped row of a neutral
    // territory further down.
    const QList<LegalCertificate> Saved = applied(Profile, Dialog).LegalCertificates;
    ASSERT_EQ(types_of(Saved), QStringList({"PAN", "12A", "80G", "CSR-1", "FCRA"}));
    for (const LegalCertificate& Certificate : Saved) {
        // One comparison covers both directions: PAN has to be permanent and the other four must
        // not be.
        EXPECT_EQ(Certificate.IsPermanent, Certificate.CertType == QStringLiteral("PAN"));
        EXPECT_EQ(Certificate.ExpiryDate, std::nullopt);
        EXPECT_TRUE(Certificate.Number.isEmpty());
    }
}

TEST_F(LegalComplianceDialogTest, IndiaShowsTheLastStoredOfEachTypeAndKeepsForeignTypesAfterTheRows) {
    use_territory(QStringLiteral("IN"));
    NGOProfile Profile;
    LegalCertificate Foreign = legal_certificate(QStringLiteral("501(c)(3)"), QStringLiteral("EIN-9"));
    Foreign.FilePath = QStringLiteral("/docs/irs.pdf");
    // Two 80G entries with a foreign one between them. The later 80G fills the row and is the one
    // saved, so OLD is gone from the result.
    Profile.LegalCertificates = {
        legal_certificate(QStringLiteral("80G"), QStringLiteral("OLD"), TODAY.addDays(-400)),
        Foreign,
        legal_certificate(QStringLiteral("80G"), QStringLiteral("80G/22"), TODAY.addDays(30)),
    };
    LegalComplianceDialog Dialog(Profile);
    // Index 2 is 80G in the preset order PAN, 12A, 80G, CSR-1, FCRA.
    const CertificateRowWidget* Row80G = IdentityDialogsProbe::rows(Dialog).at(2);
    EXPECT_EQ(IdentityDialogsProbe::number_input(*Row80G)->text(), QStringLiteral("80G/22"));
    EXPECT_EQ(IdentityDialogsProbe::status_label(*Row80G)->text(), QStringLiteral("\u26a0 30d left"));
    EXPECT_TRUE(IdentityDialogsProbe::permanent_checkbox(*IdentityDialogsProbe::rows(Dialog).at(0))->isChecked())
        << "a blank PAN starts permanent";

    const QList<LegalCertificate> Saved = applied(Profile, Dialog).LegalCertificates;
    EXPECT_EQ(types_of(Saved), QStringList({"PAN", "12A", "80G", "CSR-1", "FCRA", "501(c)(3)"}));
    EXPECT_EQ(Saved.at(2).Number, QStringLiteral("80G/22"));
    // Compares the whole certificate, so its number and file path have to come through unchanged
    // although no row shows it.
    EXPECT_EQ(Saved.last(), Foreign);
}

TEST_F(LegalComplianceDialogTest, ANeutralTerritoryNamesItsRowsAndAddsThemAboveTheButton) {
    use_territory(QString());
    NGOProfile Empty;
    LegalComplianceDialog Blank(Empty);
    // Stops the test here if the count is wrong, since first() below needs a row to return.
    ASSERT_EQ(IdentityDialogsProbe::rows(Blank).size(), 1);
    ASSERT_NE(IdentityDialogsProbe::type_input(*IdentityDialogsProbe::rows(Blank).first()), nullptr);
    EXPECT_EQ(IdentityDialogsProbe::type_input(*IdentityDialogsProbe::rows(Blank).first())->placeholderText(),
              QStringLiteral("Registration"));
    ASSERT_NE(IdentityDialogsProbe::add_registration_button(Blank), nullptr);
    EXPECT_EQ(IdentityDialogsProbe::add_registration_button(Blank)->text(), QStringLiteral("\uFF0B registration"));
    EXPECT_TRUE(applied(Empty, Blank).LegalCertificates.isEmpty()) << "a row without a type is not saved";

    NGOProfile Profile;
    // The two Charity entries stay separate rows here, whereas the India rows keep one entry per
    // type.
    Profile.LegalCertificates = {legal_certificate(QStringLiteral("Charity"), QStringLiteral("1")),
                                 legal_certificate(QStringLiteral("Charity"), QStringLiteral("2")),
                                 legal_certificate(QStringLiteral("Tax"), QStringLiteral("3"))};
    LegalComplianceDialog Dialog(Profile);
    Dialog.show();
    EXPECT_EQ(types_of(IdentityDialogsProbe::rows(Dialog)), QStringList({"Charity", "Charity", "Tax"}));
    QTest::mouseClick(IdentityDialogsProbe::add_registration_button(Dialog), Qt::LeftButton);
    ASSERT_EQ(IdentityDialogsProbe::rows(Dialog).size(), 4);
    QLayout* Form = Dialog.findChild<QWidget*>(QStringLiteral("CardForm"))->layout();
    // Places are measured from the button, so widgets higher up in the form do not affect the
    // checks.
    const int ButtonIndex = Form->indexOf(IdentityDialogsProbe::add_registration_button(Dialog));
    EXPECT_EQ(Form->indexOf(IdentityDialogsProbe::rows(Dialog).last()), ButtonIndex - 1);
    EXPECT_EQ(Form->indexOf(Dialog.findChild<QLabel*>(QStringLiteral("LegalHint"))), ButtonIndex + 1)
        << "the hint follows the button";
    // Two "Charity" rows and a blank one: each type box says its row, the added one too.
    for (int Index = 0; Index < 4; ++Index) {
        const QLineEdit* Type = IdentityDialogsProbe::type_input(*IdentityDialogsProbe::rows(Dialog).at(Index));
        EXPECT_EQ(Type->accessibleName(), QStringLiteral("Certificate type"));
        // Row numbers start at 1 while Index starts at 0. The description is what tells two
        // Charity boxes apart.
        EXPECT_EQ(Type->accessibleDescription(), QStringLiteral("Row ") + QString::number(Index + 1));
    }

    IdentityDialogsProbe::type_input(*IdentityDialogsProbe::rows(Dialog).last())
        ->setText(QStringLiteral("  Trust deed  "));
    // Four rows, one now without a type, leave three to save. The added row has no number, yet its
    // type is enough to keep it.
    IdentityDialogsProbe::type_input(*IdentityDialogsProbe::rows(Dialog).at(2))->clear();
    const QList<LegalCertificate> Saved = applied(Profile, Dialog).LegalCertificates;
    EXPECT_EQ(types_of(Saved), QStringList({"Charity", "Charity", "Trust deed"}));
    EXPECT_TRUE(Saved.last().Number.isEmpty());
}

// The hint names the same 60 days that the row cases test, so a change of that limit has to change
// this text too.
TEST_F(LegalComplianceDialogTest, TheTextsPromiseOnlyWhatTheProgramDoes) {
    // The braces keep this from being read as the declaration of a function.
    LegalComplianceDialog Dialog{NGOProfile()};
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("\u2696 Edit: Legal & Compliance"));
    EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("UsedInLabel"))->text(),
              QStringLiteral("\u2728 used in: Annexure page (Insert page \u2192 Annexure page), Call Intake "
                             "eligibility checks"));
    EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("LegalHint"))->text(),
              QStringLiteral("Files stay where you keep them; only their location is saved \u00b7 certificates "
                             "expiring within 60 days are flagged on this profile and the Dashboard \u00b7 the "
                             "Annexure page lists every certificate that has a file."));
}
