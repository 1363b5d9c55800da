/*
 * Checks how GeographyDialog adapts to the territory and how state, districts and the aspirational
 * flag depend on one another. The state text decides which districts are offered, adding a
 * district makes a chip and may tick the flag's box, and applied() shows what would be saved. Each
 * test calls use_territory() before it makes the dialog, because captions and the default country
 * are expected from the start. Villages can also be pasted as a list, where _answer_dialog plays
 * the user in the dialog that opens.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>

#include "screens/ngo_profile/identity_dialogs.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/identity_dialogs_probe.h"

namespace {

QStringList combo_items(const QComboBox* Box) {
    QStringList Items;
    for (int Index = 0; Index < Box->count(); ++Index) {
        Items.append(Box->itemText(Index));
    }
    return Items;
}

// Takes the text of every label in the dialog, captions or not, so tests ask whether a text is
// contained and do not rely on position.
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
    // Types the name instead of selecting it, so a district that is not offered can be added too.
    void add_district(GeographyDialog& Dialog, const QString& Name) {
        IdentityDialogsProbe::district_combo(Dialog)->setEditText(Name);
        QTest::mouseClick(IdentityDialogsProbe::add_district_button(Dialog), Qt::LeftButton);
    }
};

TEST_F(GeographyDialogTest, IndiaCascadesFromStateToDistrictsAndTicksTheAspirationalBox) {
    use_territory(QStringLiteral("IN"));
    NGOProfile Profile;
    Profile.State = QStringLiteral("Bihar");
    // The repeated name is deliberate: the chips below hold "Gaya" once, so duplicates already
    // stored are dropped.
    Profile.Districts = {QStringLiteral("Gaya"), QStringLiteral("Gaya")};
    GeographyDialog Dialog(Profile);
    Dialog.show();
    EXPECT_EQ(IdentityDialogsProbe::country_input(Dialog)->text(), QStringLiteral("India"))
        << "a blank country takes the territory's";
    EXPECT_EQ(IdentityDialogsProbe::state_combo(Dialog)->currentText(), QStringLiteral("Bihar"));
    EXPECT_EQ(IdentityDialogsProbe::state_combo(Dialog)->count(), 16);
    EXPECT_EQ(combo_items(IdentityDialogsProbe::district_combo(Dialog)).size(), 10);
    EXPECT_EQ(combo_items(IdentityDialogsProbe::district_combo(Dialog)).first(), QStringLiteral("Patna"));
    EXPECT_EQ(IdentityDialogsProbe::add_district_button(Dialog)->text(), QStringLiteral("\uFF0B district"));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Districts operated in")));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Villages / towns covered")));
    EXPECT_TRUE(IdentityDialogsProbe::aspirational_checkbox(Dialog)->isVisible());
    EXPECT_EQ(IdentityDialogsProbe::aspirational_checkbox(Dialog)->text(),
              QStringLiteral("Aspirational District \u2014 auto-highlighted when a donor prefers them"));

    add_district(Dialog, QStringLiteral("Gaya"));
    EXPECT_FALSE(IdentityDialogsProbe::aspirational_checkbox(Dialog)->isChecked()) << "Gaya is not designated";
    // The blanks must be trimmed before the lookup, which is exact; otherwise " Araria " would
    // neither tick the box nor become the chip "Araria".
    add_district(Dialog, QStringLiteral(" Araria "));
    EXPECT_TRUE(IdentityDialogsProbe::aspirational_checkbox(Dialog)->isChecked());
    IdentityDialogsProbe::aspirational_checkbox(Dialog)->setChecked(false);
    // The chip exists already and the list does not grow, yet the box is ticked again. Unticking
    // by hand therefore lasts only until a designated district is next added.
    add_district(Dialog, QStringLiteral("Araria"));
    EXPECT_TRUE(IdentityDialogsProbe::aspirational_checkbox(Dialog)->isChecked())
        << "adding it again ticks the box again";
    EXPECT_EQ(IdentityDialogsProbe::districts_chip_field(Dialog)->values(), QStringList({"Gaya", "Araria"}));

    // Another state replaces the offered districts; the chips stay.
    IdentityDialogsProbe::state_combo(Dialog)->setCurrentText(QStringLiteral("Kerala"));
    EXPECT_EQ(combo_items(IdentityDialogsProbe::district_combo(Dialog)).first(), QStringLiteral("Thiruvananthapuram"));
    IdentityDialogsProbe::state_combo(Dialog)->setEditText(QStringLiteral("  Kerala "));
    EXPECT_EQ(combo_items(IdentityDialogsProbe::district_combo(Dialog)).size(), 10) << "the state is looked up trimmed";

    const NGOProfile Saved = applied(Profile, Dialog);
    // The box still reads "  Kerala ", so the state is trimmed on saving as well as for the
    // lookup.
    EXPECT_EQ(Saved.State, QStringLiteral("Kerala"));
    EXPECT_EQ(Saved.Country, QStringLiteral("India"));
    EXPECT_EQ(Saved.Districts, QStringList({"Gaya", "Araria"}));
    // The flag survives the change of state, just as the chips do.
    EXPECT_TRUE(Saved.IsAspirationalDistrict);
}

TEST_F(GeographyDialogTest, IndiaWithoutAStoredStateStartsBlankAndAnUnlistedStateOffersNoDistricts) {
    use_territory(QStringLiteral("IN"));
    const NGOProfile Blank;
    GeographyDialog Dialog(Blank);
    // An editable combo with entries could easily start on its first one, which would save a state
    // that nobody picked.
    EXPECT_EQ(IdentityDialogsProbe::state_combo(Dialog)->currentText(), QString());
    EXPECT_EQ(IdentityDialogsProbe::district_combo(Dialog)->count(), 0);
    EXPECT_EQ(applied(Blank, Dialog).State, QString()) << "no state the user did not choose";

    NGOProfile Profile;
    // A state outside the table is kept as it is stored. It offers no districts, but they can
    // still be typed.
    Profile.State = QStringLiteral("Goa");
    GeographyDialog Unlisted(Profile);
    Unlisted.show();
    EXPECT_EQ(IdentityDialogsProbe::state_combo(Unlisted)->currentText(), QStringLiteral("Goa"));
    EXPECT_EQ(IdentityDialogsProbe::district_combo(Unlisted)->count(), 0);
    add_district(Unlisted, QStringLiteral("North Goa"));
    EXPECT_EQ(IdentityDialogsProbe::districts_chip_field(Unlisted)->values(), QStringList{"North Goa"});
}

TEST_F(GeographyDialogTest, ANeutralTerritorySpeaksOfRegionsAndKeepsThePriorityFlagHidden) {
    // An empty territory gives the neutral wording, no default country and no list of states.
    use_territory(QString());
    NGOProfile Profile;
    Profile.IsAspirationalDistrict = false;
    GeographyDialog Dialog(Profile);
    Dialog.show();
    EXPECT_EQ(IdentityDialogsProbe::country_input(Dialog)->text(), QString());
    EXPECT_EQ(IdentityDialogsProbe::state_combo(Dialog)->count(), 0);
    EXPECT_EQ(IdentityDialogsProbe::add_district_button(Dialog)->text(), QStringLiteral("\uFF0B area"));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Region")));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Areas operated in")));
    EXPECT_TRUE(captions(Dialog).contains(QStringLiteral("Localities / towns covered")));
    EXPECT_FALSE(IdentityDialogsProbe::aspirational_checkbox(Dialog)->isVisible());
    // indexOf() gives -1 for a widget the layout does not hold, so the box is left out of the form
    // and not merely hidden in it.
    EXPECT_EQ(Dialog.findChild<QWidget*>(QStringLiteral("CardForm"))
                  ->layout()
                  ->indexOf(IdentityDialogsProbe::aspirational_checkbox(Dialog)),
              -1);
    EXPECT_FALSE(applied(Profile, Dialog).IsAspirationalDistrict);

    // A region typed that happens to be a state of the table offers its districts.
    IdentityDialogsProbe::state_combo(Dialog)->setEditText(QStringLiteral("Chhattisgarh"));
    EXPECT_EQ(IdentityDialogsProbe::district_combo(Dialog)->count(), 10);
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
    // Runs when the paste dialog is shown, and the result it returns decides whether the text is
    // used. Pasted is captured by reference, so the text assigned after this point is what gets
    // typed in.
    _answer_dialog = [&Pasted](QDialog& Shown) {
        auto* Paste = qobject_cast<PasteListDialog*>(&Shown);
        EXPECT_NE(Paste, nullptr);
        EXPECT_EQ(Paste->windowTitle(), QStringLiteral("Paste Village List"));
        IdentityDialogsProbe::text_edit(*Paste)->setPlainText(Pasted);
        IdentityDialogsProbe::ok_button(*Paste)->click();
        return Paste->result();
    };

    Pasted = QStringLiteral(
        "Sonpur,Rampur\n\n  Rampur , Sonpur \n"
        ";Ghat\tpur\r\nA\u000bB\u000cC\u001cD\u001dE\u001eF\u0085G\u2028H\u2029I\rJ");
    QTest::mouseClick(IdentityDialogsProbe::paste_villages_button(Dialog), Qt::LeftButton);
    // "Rampur" was stored and stays first, and "Sonpur" is added once though it occurs twice.
    // Blank lines add nothing and names are trimmed. Semicolon and tab do not separate, so
    // ";Ghat\tpur" stays one name.
    EXPECT_EQ(IdentityDialogsProbe::villages_chip_field(Dialog)->values(),
              QStringList({"Rampur", "Sonpur", ";Ghat\tpur", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));

    // Cancelled: nothing changes.
    _answer_dialog = [](QDialog& Shown) {
        IdentityDialogsProbe::text_edit(*qobject_cast<PasteListDialog*>(&Shown))
            ->setPlainText(QStringLiteral("Nowhere"));
        // The text has been entered, but the rejected result alone must keep it from being added.
        return static_cast<int>(QDialog::Rejected);
    };
    QTest::mouseClick(IdentityDialogsProbe::paste_villages_button(Dialog), Qt::LeftButton);
    EXPECT_FALSE(IdentityDialogsProbe::villages_chip_field(Dialog)->values().contains(QStringLiteral("Nowhere")));
}
