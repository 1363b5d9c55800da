#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <utility>

#include "models/ngo_profile_values.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "screens/ngo_profile/dialog_base.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/temp_home.h"
#include "widgets/chip_field.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

// The profile dialogs' tests: a fresh home, the clock pinned on TODAY, a territory of the
// test's choosing held in memory, and message boxes answered and recorded.
class ProfileDialogTest : public TempHomeTest {
protected:
    inline static const QDate TODAY{2026, 3, 5};

    void SetUp() override {
        TempHomeTest::SetUp();
        _clock = std::make_unique<PinnedClock>(QDateTime(TODAY, QTime(10, 0)));
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Dialog) {
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                _messages.append({Box->windowTitle(), Box->text()});
                return static_cast<int>(QMessageBox::Ok);
            }
            return _answer_dialog ? _answer_dialog(Dialog) : static_cast<int>(QDialog::Rejected);
        };
        Handlers.OpenFile = [this](QWidget*, const QString& Caption, const QString&, const QString& Filter) {
            _pickers.append({Caption, Filter});
            return _picked_file;
        };
        Handlers.OpenFiles = [this](QWidget*, const QString& Caption, const QString&, const QString& Filter) {
            _pickers.append({Caption, Filter});
            return _picked_files;
        };
        _handlers = std::make_unique<ScopedDialogHandlers>(Handlers);
    }

    void TearDown() override {
        _handlers.reset();
        LocaleService::instance().reload();
        _clock.reset();
        TempHomeTest::TearDown();
    }

    // "IN", or "" for the neutral profile.
    static void use_territory(const QString& Code) {
        auto Config = std::make_shared<AppConfig>(AppConfig::load());
        Config->currency_territory = Code;
        LocaleService::instance().reload(Config);
    }

    static NGOProfile applied(NGOProfile Profile, const ProfileEditDialog& Dialog) {
        apply_profile_values(Profile, Dialog.get_values());
        return Profile;
    }

    // Types Text into the chip field's input and presses Enter, as a person adds a chip.
    static void add_chip_by_typing(ChipField* Field, const QString& Text) {
        auto* Input = Field->findChild<QLineEdit*>();
        Input->setText(Text);
        QTest::keyClick(Input, Qt::Key_Return);
    }

    // Clicks the chip that shows Text, which removes it.
    static void click_chip(ChipField* Field, const QString& Text) {
        for (QPushButton* Chip : Field->findChildren<QPushButton*>()) {
            if (Chip->property(CHIP_TEXT_PROPERTY).toString() == Text) {
                QTest::mouseClick(Chip, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no chip " << Text.toStdString();
    }

    // Clicks the ✕ of the table's row at Index, as a person removes it.
    static void remove_row(DynamicRowsTable* Table, int Index) {
        QWidget* Container = Table->row_widgets().at(Index)->parentWidget();
        for (QPushButton* Button : Container->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            if (Button->text() == QStringLiteral("\u2715")) {
                QTest::mouseClick(Button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no remove button";
    }

    // Title and text of each message box shown, in order.
    QList<std::pair<QString, QString>> _messages;
    // Caption and filter of each file picker opened; each answers _picked_file.
    QList<std::pair<QString, QString>> _pickers;
    QString _picked_file;
    // What each multi-file picker answers.
    QStringList _picked_files;
    // Answers dialogs other than message boxes (rejected without one).
    std::function<int(QDialog&)> _answer_dialog;

private:
    std::unique_ptr<PinnedClock> _clock;
    std::unique_ptr<ScopedDialogHandlers> _handlers;
};
