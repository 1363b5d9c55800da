/*
 * Drives a ContactIdentityDialog as a user would and checks what it refuses, what it saves and how
 * it takes a logo. Private widgets are reached through IdentityDialogsProbe, and applied() gives
 * the profile that results from putting a dialog's values onto a given one. Message boxes and file
 * picks end up in state of the fixture: _messages collects title and text pairs, _pickers records
 * the pick requests, and _picked_file is the path the next pick yields. That state outlives a
 * single dialog, so a test that opens several clears _messages in between.
 */
#include <QImage>
#include <QTemporaryDir>

#include "screens/ngo_profile/identity_dialogs.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/identity_dialogs_probe.h"
#include "tests/support/temp_home.h"
#include "widgets/choice_field.h"
#include "widgets/optional_date_edit.h"

class ContactIdentityDialogTest : public ProfileDialogTest {};

TEST_F(ContactIdentityDialogTest, TheNameRuleComesBeforeTheEmailRule) {
    struct Case {
        const char* Name;
        QString NgoName;
        QString Email;
        QString Message;
    };
    // The e-mail is judged by little more than its @: "asha.org" is refused, while "asha@" passes.
    // An e-mail of blanks counts as none and passes too. In the first row both entries are bad,
    // and the name's message must win.
    const QList<Case> Cases = {
        {"blank name and bad e-mail", "   ", "nobody", ContactIdentityDialog::NAME_MESSAGE},
        {"bad e-mail", "Asha", "asha.org", ContactIdentityDialog::EMAIL_MESSAGE},
        {"e-mail of blanks", "Asha", "   ", QString()},
        {"ends with @", "Asha", "asha@", QString()},
        {"good", "Asha", "info@asha.org", QString()},
    };
    for (const Case& Each : Cases) {
        // Each case gets a new dialog, so no text carries over. The braces matter: with
        // parentheses around NGOProfile() this line would declare a function.
        ContactIdentityDialog Dialog{NGOProfile()};
        IdentityDialogsProbe::ngo_name_input(Dialog)->setText(Each.NgoName);
        IdentityDialogsProbe::email_input(Dialog)->setText(Each.Email);
        EXPECT_EQ(Dialog.validate(), Each.Message) << Each.Name;
    }
    EXPECT_EQ(ContactIdentityDialog::EMAIL_MESSAGE, QStringLiteral("Enter an email address like name@example.org."));

    ContactIdentityDialog Dialog{NGOProfile()};
    Dialog.show();
    QTest::mouseClick(Dialog.findChild<QPushButton*>(QStringLiteral("CardSaveButton")), Qt::LeftButton);
    // ASSERT rather than EXPECT, because first() must not be called on an empty list.
    ASSERT_EQ(_messages.size(), 1);
    EXPECT_EQ(_messages.first(), std::make_pair(dialog_base::CHECK_ENTRIES_TITLE, ContactIdentityDialog::NAME_MESSAGE));
    EXPECT_TRUE(Dialog.isVisible());
}

TEST_F(ContactIdentityDialogTest, ValuesAreTrimmedAndNoDateIsSavedWhileNoneIsSet) {
    NGOProfile Profile;
    // "Company" is not one of the offered types, so the combo falls back to "Trust", and saving
    // then writes "Trust" over the stored value.
    Profile.RegistrationType = QStringLiteral("Company");
    ContactIdentityDialog Dialog(Profile);
    EXPECT_EQ(IdentityDialogsProbe::registration_date_edit(Dialog)->date(), std::nullopt);
    EXPECT_EQ(IdentityDialogsProbe::registration_type_combo(Dialog)->currentText(), QStringLiteral("Trust"));
    IdentityDialogsProbe::ngo_name_input(Dialog)->setText(QStringLiteral("  Asha Trust "));
    IdentityDialogsProbe::established_year_input(Dialog)->setText(QStringLiteral(" around 1998 "));
    IdentityDialogsProbe::email_input(Dialog)->setText(QStringLiteral("   "));

    NGOProfile Saved = applied(Profile, Dialog);
    EXPECT_EQ(Saved.NGOName, QStringLiteral("Asha Trust"));
    EXPECT_EQ(Saved.EstablishedYear, QStringLiteral("around 1998"));
    EXPECT_EQ(Saved.Email, QString());
    EXPECT_EQ(Saved.RegistrationDate, std::nullopt);
    EXPECT_EQ(Saved.RegistrationType, QStringLiteral("Trust"));

    Profile.RegistrationDate = QDate(2011, 7, 1);
    Profile.RegistrationType = QStringLiteral("Section 8 Company");
    ContactIdentityDialog Dated(Profile);
    EXPECT_EQ(IdentityDialogsProbe::registration_type_combo(Dated)->currentText(), QStringLiteral("Section 8 Company"));
    // Applied to a blank profile, so the date can only have come from the dialog.
    EXPECT_EQ(applied(NGOProfile(), Dated).RegistrationDate, QDate(2011, 7, 1));
    IdentityDialogsProbe::registration_date_edit(Dated)->clear_date();
    // Profile still holds 1 July 2011 here, so an empty date has to overwrite a set one and not be
    // skipped.
    EXPECT_EQ(applied(Profile, Dated).RegistrationDate, std::nullopt) << "a cleared date is saved as none";
}

TEST_F(ContactIdentityDialogTest, ALogoFarFromSquareWarnsButIsTakenAndCancelKeepsNothing) {
    QTemporaryDir Folder;
    // Writes a real PNG of the given size and returns its path. The size is part of the name, so
    // the button's caption can be checked for each case.
    const auto logo = [&Folder](int Width, int Height) {
        const QString Path = Folder.filePath(QStringLiteral("logo_%1x%2.png").arg(Width).arg(Height));
        QImage Picture(Width, Height, QImage::Format_RGB32);
        Picture.fill(Qt::white);
        EXPECT_TRUE(Picture.save(Path));
        return Path;
    };
    struct Case {
        int Width;
        int Height;
        bool Warns;
    };
    // The measure is width over height, with a different limit on each side: 169/200 = 0.845 warns
    // and 170/200 = 0.85 does not, while 115/100 = 1.15 passes and 200/170, about 1.18, warns.
    // Shorter over longer side would not do, as 170x200 and 200x170 would then be treated alike.
    for (const Case& Each : QList<Case>{{169, 200, true}, {170, 200, false}, {115, 100, false}, {200, 170, true}}) {
        _messages.clear();
        ContactIdentityDialog Dialog{NGOProfile()};
        Dialog.show();
        // Has to be set before the click, which asks for the file at once.
        _picked_file = logo(Each.Width, Each.Height);
        QTest::mouseClick(IdentityDialogsProbe::logo_button(Dialog), Qt::LeftButton);
        EXPECT_EQ(_messages.size(), Each.Warns ? 1 : 0) << Each.Width << "x" << Each.Height;
        if (Each.Warns && !_messages.isEmpty()) {
            EXPECT_EQ(_messages.first(), std::make_pair(ContactIdentityDialog::LOGO_NOT_SQUARE_TITLE,
                                                        ContactIdentityDialog::LOGO_NOT_SQUARE_TEXT));
        }
        // Checked for the warned sizes as well: the warning informs and does not reject the file.
        EXPECT_EQ(IdentityDialogsProbe::logo_path(Dialog), _picked_file);
        EXPECT_EQ(IdentityDialogsProbe::logo_button(Dialog)->text(),
                  QStringLiteral("\U0001F331 logo_%1x%2.png \u00b7 Replace\u2026").arg(Each.Width).arg(Each.Height));
    }
    EXPECT_EQ(_pickers.last(), std::make_pair(QStringLiteral("Select Logo"), dialog_base::IMAGE_FILE_FILTER));

    // Not an image: taken silently. A cancelled pick changes nothing.
    _messages.clear();
    NGOProfile Profile;
    Profile.LogoPath = QStringLiteral("/brand/old.png");
    ContactIdentityDialog Dialog(Profile);
    Dialog.show();
    EXPECT_EQ(IdentityDialogsProbe::logo_button(Dialog)->text(),
              QStringLiteral("\U0001F331 old.png \u00b7 Replace\u2026"));
    // The name ends in .png but the content is text, so it is the failure to read a picture that
    // skips the shape check, not the extension.
    _picked_file = Folder.filePath(QStringLiteral("notes.png"));
    write_test_file(_picked_file, "not a picture");
    QTest::mouseClick(IdentityDialogsProbe::logo_button(Dialog), Qt::LeftButton);
    EXPECT_TRUE(_messages.isEmpty());
    EXPECT_EQ(IdentityDialogsProbe::logo_path(Dialog), _picked_file);
    // An empty path stands for a cancelled pick. The logo must stay at notes.png, the last file
    // taken, and not go back to old.png.
    _picked_file.clear();
    QTest::mouseClick(IdentityDialogsProbe::logo_button(Dialog), Qt::LeftButton);
    EXPECT_EQ(IdentityDialogsProbe::logo_path(Dialog), Folder.filePath(QStringLiteral("notes.png")));
    // The temporary dialog lives until the whole comparison is done, so its button still exists
    // when the text is read.
    EXPECT_EQ(IdentityDialogsProbe::logo_button(ContactIdentityDialog(NGOProfile()))->text(),
              QStringLiteral("\uFF0B Upload logo\u2026"));
}
