#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "screens/ngo_profile/identity_dialogs.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"

namespace {

QStringList combo_items(const QComboBox* Box) {
    QStringList Items;
    for (int Index = 0; Index < Box->count(); ++Index) {
        Items.append(Box->itemText(Index));
    }
    return Items;
}

QStringList captions(const QDialog& Dialog) {
    QStringList Texts;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>()) {
        Texts.append(Label->text());
    }
    return Texts;
}

}  // namespace

class GeographyDialogTest : public ProfileDialogTest {
protected:
    void add_district(GeographyDialog& Dialog, const QString& Name) {
        Dialog.district_combo->setEditText(Name);
        QTest::mouseClick(Dialog.add_district_button, Qt::LeftButton);
    }
};

TEST_F(GeographyDialogTest, IndiaCascadesFromStateToDistrictsAndTicksTheAspirationalBox) {
    use_territory(QStringLiteral("IN"));
    NGOProfile Profile;
    Profile.State = QStringLiteral("Bihar");
    Profile.Districts = {QStringLiteral("Gaya"), QStringLiteral("Gaya")};
    GeographyDialog Dialog(Profile);
    Dialog.show();
    EXPECT_EQ(Dialog.country_input->text(), QStringLiteral("India")) << "a blank country takes the territory's";
    EXPECT_EQ(Dialog.state_combo->currentText(), QStringLiteral("Bihar"));
    EXPECT_EQ(Dialog.state_combo->count(), 16);
    EXPECT_EQ(combo_items(Dialog.district_combo).size(), 10);
    EXPECT_EQ(combo_items(Dialog.district_combo).first(), QStringLiteral("Patna"));
    EXPECT_EQ(Dialog.add_district_button->text(), QStringLiteral("\uFF0B district"));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Districts operated in")));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Villages / towns covered")));
    EXPECT_TRUE(Dialog.aspirational_checkbox->isVisible());
    EXPECT_EQ(Dialog.aspirational_checkbox->text(),
              QStringLiteral("Aspirational District \u2014 auto-highlighted when a donor prefers them"));

    add_district(Dialog, QStringLiteral("Gaya"));
    EXPECT_FALSE(Dialog.aspirational_checkbox->isChecked()) << "Gaya is not designated";
    add_district(Dialog, QStringLiteral(" Araria "));
    EXPECT_TRUE(Dialog.aspirational_checkbox->isChecked());
    Dialog.aspirational_checkbox->setChecked(false);
    add_district(Dialog, QStringLiteral("Araria"));
    EXPECT_TRUE(Dialog.aspirational_checkbox->isChecked()) << "adding it again ticks the box again";
    EXPECT_EQ(Dialog.districts_chip_field->values(), QStringList({"Gaya", "Araria"}));

    // Another state replaces the offered districts; the chips stay.
    Dialog.state_combo->setCurrentText(QStringLiteral("Kerala"));
    EXPECT_EQ(combo_items(Dialog.district_combo).first(), QStringLiteral("Thiruvananthapuram"));
    Dialog.state_combo->setEditText(QStringLiteral("  Kerala "));
    EXPECT_EQ(combo_items(Dialog.district_combo).size(), 10) << "the state is looked up trimmed";

    const NGOProfile Saved = applied(Profile, Dialog);
    EXPECT_EQ(Saved.State, QStringLiteral("Kerala"));
    EXPECT_EQ(Saved.Country, QStringLiteral("India"));
    EXPECT_EQ(Saved.Districts, QStringList({"Gaya", "Araria"}));
    EXPECT_TRUE(Saved.IsAspirationalDistrict);
}

TEST_F(GeographyDialogTest, IndiaWithoutAStoredStateStartsBlankAndAnUnlistedStateOffersNoDistricts) {
    use_territory(QStringLiteral("IN"));
    const NGOProfile Blank;
    GeographyDialog Dialog(Blank);
    EXPECT_EQ(Dialog.state_combo->currentText(), QString());
    EXPECT_EQ(Dialog.district_combo->count(), 0);
    EXPECT_EQ(applied(Blank, Dialog).State, QString()) << "no state the user did not choose";

    NGOProfile Profile;
    Profile.State = QStringLiteral("Goa");
    GeographyDialog Unlisted(Profile);
    Unlisted.show();
    EXPECT_EQ(Unlisted.state_combo->currentText(), QStringLiteral("Goa"));
    EXPECT_EQ(Unlisted.district_combo->count(), 0);
    add_district(Unlisted, QStringLiteral("North Goa"));
    EXPECT_EQ(Unlisted.districts_chip_field->values(), QStringList{"North Goa"});
}

TEST_F(GeographyDialogTest, ANeutralTerritorySpeaksOfRegionsAndKeepsThePriorityFlagHidden) {
    use_territory(QString());
    NGOProfile Profile;
    Profile.IsAspirationalDistrict = false;
    GeographyDialog Dialog(Profile);
    Dialog.show();
    EXPECT_EQ(Dialog.country_input->text(), QString());
    EXPECT_EQ(Dialog.state_combo->count(), 0);
    EXPECT_EQ(Dialog.add_district_button->text(), QStringLiteral("\uFF0B area"));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Region")));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Areas operated in")));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Localitys / towns covered")));
    EXPECT_FALSE(Dialog.aspirational_checkbox->isVisible());
    EXPECT_EQ(Dialog.form_layout->indexOf(Dialog.aspirational_checkbox), -1);
    EXPECT_FALSE(applied(Profile, Dialog).IsAspirationalDistrict);

    // A region typed that happens to be a state of the table offers its districts.
    Dialog.state_combo->setEditText(QStringLiteral("Chhattisgarh"));
    EXPECT_EQ(Dialog.district_combo->count(), 10);
    add_district(Dialog, QStringLiteral("Bastar"));
    const NGOProfile Saved = applied(Profile, Dialog);
    EXPECT_TRUE(Saved.IsAspirationalDistrict) << "the hidden box still carries the flag";
    EXPECT_EQ(Saved.Country, QString());
}

TEST_F(GeographyDialogTest, APastedListAddsEachNewNameOnceAtEveryLineBreakAndComma) {
    use_territory(QStringLiteral("IN"));
    NGOProfile Profile;
    Profile.Villages = {QStringLiteral("Rampur")};
    GeographyDialog Dialog(Profile);
    Dialog.show();
    QString Pasted;
    _answer_dialog = [&Pasted](QDialog& Shown) {
        auto* Paste = qobject_cast<PasteListDialog*>(&Shown);
        EXPECT_NE(Paste, nullptr);
        EXPECT_EQ(Paste->windowTitle(), QStringLiteral("Paste Village List"));
        Paste->text_edit->setPlainText(Pasted);
        Paste->ok_button->click();
        return Paste->result();
    };

    Pasted = QStringLiteral(
        "Sonpur,Rampur\n\n  Rampur , Sonpur \n"
        ";Ghat\tpur\r\nA\u000bB\u000cC\u001cD\u001dE\u001eF\u0085G\u2028H\u2029I\rJ");
    QTest::mouseClick(Dialog.paste_villages_button, Qt::LeftButton);
    EXPECT_EQ(Dialog.villages_chip_field->values(),
              QStringList({"Rampur", "Sonpur", ";Ghat\tpur", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));

    // Cancelled: nothing changes.
    _answer_dialog = [](QDialog& Shown) {
        qobject_cast<PasteListDialog*>(&Shown)->text_edit->setPlainText(QStringLiteral("Nowhere"));
        return static_cast<int>(QDialog::Rejected);
    };
    QTest::mouseClick(Dialog.paste_villages_button, Qt::LeftButton);
    EXPECT_FALSE(Dialog.villages_chip_field->values().contains(QStringLiteral("Nowhere")));
}
