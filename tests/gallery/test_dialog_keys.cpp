// Enter and Escape in every dialog that holds typed changes, built as the gallery builds it:
// after something is typed, Escape, Cancel and the window's close each ask first with Cancel
// as the default answer, and the dialog stays as it was until Discard is chosen; Enter in a
// field that adds an item adds it and leaves the dialog open, and Save takes what is still
// typed in such a field.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <memory>
#include <string>

#include "screens/ngo_profile/dialog_base.h"
#include "tests/gallery/sheet_walk.h"
#include "utils/json_text.h"
#include "widgets/changes_dialog.h"
#include "widgets/chip_field.h"
#include "widgets/dialogs.h"

namespace {

// The field a person types into first: the one holding the caret, else the first line or
// text field of the dialog.
QWidget* first_typing_field(QDialog& Dialog) {
    QWidget* Focused = QApplication::focusWidget();
    if (Focused != nullptr && Dialog.isAncestorOf(Focused) &&
        (qobject_cast<QLineEdit*>(Focused) != nullptr || qobject_cast<QPlainTextEdit*>(Focused) != nullptr ||
         qobject_cast<QTextEdit*>(Focused) != nullptr)) {
        return Focused;
    }
    for (QWidget* Each : Dialog.findChildren<QWidget*>()) {
        auto* Line = qobject_cast<QLineEdit*>(Each);
        auto* Plain = qobject_cast<QPlainTextEdit*>(Each);
        auto* Rich = qobject_cast<QTextEdit*>(Each);
        if ((Line != nullptr && !Line->isReadOnly()) || (Plain != nullptr && !Plain->isReadOnly()) ||
            (Rich != nullptr && !Rich->isReadOnly())) {
            if (Each->isVisible() && Each->isEnabled()) {
                return Each;
            }
        }
    }
    return nullptr;
}

QAbstractButton* cancel_button(QDialog& Dialog) {
    for (QAbstractButton* Button : Dialog.findChildren<QAbstractButton*>()) {
        if (Button->isVisible() && Button->text().remove(u'&').endsWith(QStringLiteral("Cancel"))) {
            return Button;
        }
    }
    return nullptr;
}

// Every message box is answered with the answer of the moment; what each asked is kept.
struct AskedBox {
    QString Title;
    QMessageBox::StandardButton DefaultButton = QMessageBox::NoButton;
};

class DialogKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Box) {
            auto* Message = qobject_cast<QMessageBox*>(&Box);
            AskedBox Asked{Box.windowTitle(), QMessageBox::NoButton};
            if (Message != nullptr && Message->defaultButton() != nullptr) {
                Asked.DefaultButton = Message->standardButton(Message->defaultButton());
            }
            _asked.append(Asked);
            return static_cast<int>(_answer);
        };
        _handlers = std::make_unique<ScopedDialogHandlers>(Handlers);
    }
    void TearDown() override { _handlers.reset(); }

    QList<AskedBox> _asked;
    QMessageBox::StandardButton _answer = QMessageBox::Cancel;
    std::unique_ptr<ScopedDialogHandlers> _handlers;
};

struct TypedDialogCase {
    std::string Sheet;
    // What is typed into the first field: text the field takes. A dialog without a field to
    // type into has its first box ticked the other way instead.
    QString Typed;
};

void PrintTo(const TypedDialogCase& Case, std::ostream* Out) {
    *Out << Case.Sheet;
}

class TypedChangesDialogs : public DialogKeysTest, public ::testing::WithParamInterface<TypedDialogCase> {};

}  // namespace

TEST_P(TypedChangesDialogs, EscapeCancelAndCloseAskBeforeDroppingWhatWasTyped) {
    std::unique_ptr<QWidget> Sheet = gallery::shown_sheet(GetParam().Sheet);
    ASSERT_TRUE(Sheet);
    auto* Dialog = qobject_cast<QDialog*>(Sheet.get());
    ASSERT_NE(Dialog, nullptr);
    QWidget* Field = first_typing_field(*Dialog);
    if (Field != nullptr) {
        Field->setFocus();
        QTest::keyClicks(Field, GetParam().Typed);
    } else {
        // A dialog of choices only: its first box is ticked the other way, with the keyboard.
        QCheckBox* Box = nullptr;
        for (QCheckBox* Each : Dialog->findChildren<QCheckBox*>()) {
            Box = Box == nullptr && Each->isVisible() && Each->isEnabled() ? Each : Box;
        }
        ASSERT_NE(Box, nullptr) << "nothing to change";
        Box->setFocus();
        QTest::keyClick(Box, Qt::Key_Space);
        Field = Box;
    }
    QApplication::processEvents();

    // Each way out asks, Cancel first, and keeps the dialog and the typing.
    _answer = QMessageBox::Cancel;
    QTest::keyClick(Field, Qt::Key_Escape);
    if (QAbstractButton* Cancel = cancel_button(*Dialog)) {
        QTest::mouseClick(Cancel, Qt::LeftButton);
    }
    Dialog->close();
    ASSERT_FALSE(_asked.isEmpty()) << "dropped what was typed without asking";
    for (const AskedBox& Asked : _asked) {
        EXPECT_EQ(Asked.Title, DISCARD_CHANGES_TITLE);
        EXPECT_EQ(Asked.DefaultButton, QMessageBox::Cancel);
    }
    EXPECT_GE(_asked.size(), 2);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), 0);

    // Discard closes it, unsaved.
    _answer = QMessageBox::Discard;
    QTest::keyClick(Field, Qt::Key_Escape);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TypedChangesDialogs,
    ::testing::Values(TypedDialogCase{"profile-team-dialog", QStringLiteral(" Jr")},
                      TypedDialogCase{"profile-financials-dialog", QStringLiteral("9")},
                      TypedDialogCase{"profile-impact-dialog", QStringLiteral(" more")},
                      TypedDialogCase{"profile-gallery-dialog", QStringLiteral(" caption")},
                      TypedDialogCase{"profile-cover-page-dialog", QStringLiteral(" trust")},
                      TypedDialogCase{"profile-history-dialog", QStringLiteral(" since 1998")},
                      TypedDialogCase{"profile-recognition-dialog", QStringLiteral(" award")},
                      TypedDialogCase{"profile-focus-sdgs-dialog", QStringLiteral("Girls' hostels")},
                      TypedDialogCase{"profile-legal-dialog-india", QStringLiteral("7")},
                      TypedDialogCase{"profile-legal-dialog-neutral", QStringLiteral("7")},
                      TypedDialogCase{"profile-contact-dialog", QStringLiteral(" Trust")},
                      TypedDialogCase{"profile-geography-dialog", QStringLiteral("Nabarangpur")},
                      TypedDialogCase{"profile-paste-villages-dialog", QStringLiteral(", Mathalput")},
                      TypedDialogCase{"ai-preferences-facts", QStringLiteral(" since 2004")},
                      TypedDialogCase{"budget_editor", QStringLiteral("750000")},
                      TypedDialogCase{"header_footer_dialog", QStringLiteral(" draft")},
                      TypedDialogCase{"visual_editor_chart", QStringLiteral(" by year")}),
    [](const ::testing::TestParamInfo<TypedDialogCase>& Info) {
        std::string Name = Info.param.Sheet;
        for (char& Char : Name) {
            if (!std::isalnum(static_cast<unsigned char>(Char))) {
                Char = '_';
            }
        }
        return Name;
    });

TEST_F(DialogKeysTest, NothingTypedClosesAtOnce) {
    for (const std::string Name : {"profile-geography-dialog", "budget_editor", "header_footer_dialog",
                                   "visual_editor_chart", "profile-team-dialog"}) {
        std::unique_ptr<QWidget> Sheet = gallery::shown_sheet(Name);
        auto* Dialog = qobject_cast<QDialog*>(Sheet.get());
        ASSERT_NE(Dialog, nullptr) << Name;
        QTest::keyClick(Dialog, Qt::Key_Escape);
        EXPECT_TRUE(_asked.isEmpty()) << Name;
        EXPECT_FALSE(Dialog->isVisible()) << Name;
    }
}

// Enter in the district box adds the district and saves nothing; a district left typed
// there is added by Save.
TEST_F(DialogKeysTest, EnterInAnItemFieldAddsTheItemAndSaveTakesWhatIsTyped) {
    std::unique_ptr<QWidget> Sheet = gallery::shown_sheet("profile-geography-dialog");
    auto* Dialog = qobject_cast<ProfileEditDialog*>(Sheet.get());
    ASSERT_NE(Dialog, nullptr);
    QList<EnterAddsItem*> Adders = Dialog->findChildren<EnterAddsItem*>();
    ASSERT_EQ(Adders.size(), 1);
    auto* DistrictBox = qobject_cast<QComboBox*>(Adders.first()->parent());
    ASSERT_NE(DistrictBox, nullptr);
    const auto districts = [Dialog] {
        const ProfileValues Values = Dialog->get_values();
        for (const auto& [Name, Value] : Values.pairs()) {
            if (Name == QStringLiteral("Districts")) {
                QStringList Texts;
                for (const JsonValue& Each : Value.items()) {
                    Texts.append(Each.to_string());
                }
                return Texts;
            }
        }
        return QStringList();
    };
    EXPECT_TRUE(DistrictBox->currentText().isEmpty()) << "a district offered as if chosen";

    DistrictBox->setFocus();
    QTest::keyClicks(DistrictBox, QStringLiteral("Nabarangpur"));
    QTest::keyClick(DistrictBox, Qt::Key_Return);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), 0);
    EXPECT_TRUE(districts().contains(QStringLiteral("Nabarangpur")));
    EXPECT_TRUE(DistrictBox->currentText().isEmpty());

    QTest::keyClicks(DistrictBox, QStringLiteral("Malkangiri"));
    auto* Save = Dialog->findChild<QPushButton*>(QStringLiteral("CardSaveButton"));
    ASSERT_NE(Save, nullptr);
    QTest::mouseClick(Save, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(districts(), (QStringList{QStringLiteral("Koraput"), QStringLiteral("Rayagada"),
                                        QStringLiteral("Nabarangpur"), QStringLiteral("Malkangiri")}));
}
