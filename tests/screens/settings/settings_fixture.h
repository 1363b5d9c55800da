#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/ai/ai_model_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/settings/screen.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/settings_screen_probe.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/searchable_combo_box.h"

// The screen's cards and the controls of their current bodies, found by object name as a
// person finds them on screen; null while the current body has none.
template <class Widget>
Widget* settings_control(const QWidget& Screen, const char* Name) {
    return Screen.findChild<Widget*>(QString::fromLatin1(Name));
}
inline ProfileCard* ai_card(const QWidget& Screen) {
    return settings_control<ProfileCard>(Screen, "AiCard");
}
inline ProfileCard* font_card(const QWidget& Screen) {
    return settings_control<ProfileCard>(Screen, "FontCard");
}
inline ProfileCard* region_card(const QWidget& Screen) {
    return settings_control<ProfileCard>(Screen, "RegionCard");
}
inline ProfileCard* about_card(const QWidget& Screen) {
    return settings_control<ProfileCard>(Screen, "AboutCard");
}
inline ProfileCard* about_us_card(const QWidget& Screen) {
    return settings_control<ProfileCard>(Screen, "AboutUsCard");
}
inline QWidget* cards_container(const QWidget& Screen) {
    return settings_control<QWidget>(Screen, "CardsContainer");
}
inline QCheckBox* ai_enable_checkbox(const QWidget& Screen) {
    return settings_control<QCheckBox>(Screen, "AiEnableCheckbox");
}
inline ChoiceField* model_choice_field(const QWidget& Screen) {
    return settings_control<ChoiceField>(Screen, "ModelChoiceField");
}
inline QLabel* ai_status_label(const QWidget& Screen) {
    return settings_control<QLabel>(Screen, "AiStatusLabel");
}
inline QProgressBar* ai_progress_bar(const QWidget& Screen) {
    return settings_control<QProgressBar>(Screen, "AiProgressBar");
}
inline QLabel* ai_detail_block(const QWidget& Screen) {
    return settings_control<QLabel>(Screen, "AiDetailBlock");
}
inline QPushButton* remove_model_button(const QWidget& Screen) {
    return settings_control<QPushButton>(Screen, "RemoveModelButton");
}
inline ChoiceField* font_size_combo(const QWidget& Screen) {
    return settings_control<ChoiceField>(Screen, "FontSizeCombo");
}
inline QComboBox* font_style_combo(const QWidget& Screen) {
    return settings_control<QComboBox>(Screen, "FontStyleCombo");
}
inline SearchableComboBox* currency_combo(const QWidget& Screen) {
    return settings_control<SearchableComboBox>(Screen, "CurrencyCombo");
}
inline QLabel* region_source_label(const QWidget& Screen) {
    return settings_control<QLabel>(Screen, "RegionSourceLabel");
}
inline ChoiceField* symbol_position_combo(const QWidget& Screen) {
    return settings_control<ChoiceField>(Screen, "SymbolPositionCombo");
}
inline QSpinBox* decimals_spin(const QWidget& Screen) {
    return settings_control<QSpinBox>(Screen, "DecimalsSpin");
}
inline QCheckBox* show_code_checkbox(const QWidget& Screen) {
    return settings_control<QCheckBox>(Screen, "ShowCodeCheckbox");
}
inline ChoiceField* number_format_combo(const QWidget& Screen) {
    return settings_control<ChoiceField>(Screen, "NumberFormatCombo");
}
inline ChoiceField* date_format_combo(const QWidget& Screen) {
    return settings_control<ChoiceField>(Screen, "DateFormatCombo");
}
inline ChoiceField* paper_size_combo(const QWidget& Screen) {
    return settings_control<ChoiceField>(Screen, "PaperSizeCombo");
}
inline ChoiceField* measurement_unit_combo(const QWidget& Screen) {
    return settings_control<ChoiceField>(Screen, "MeasurementUnitCombo");
}
inline QComboBox* fiscal_year_combo(const QWidget& Screen) {
    return settings_control<QComboBox>(Screen, "FiscalYearCombo");
}
inline QLabel* region_preview_label(const QWidget& Screen) {
    return settings_control<QLabel>(Screen, "RegionPreviewLabel");
}
// The cards in the order the wrapping flow lays them out.
inline QLayout* cards_flow_layout(const QWidget& Screen) {
    return cards_container(Screen)->layout();
}

// A settings screen on a temporary home: its own locale service, and a manager of its own
// on the larger model against a stand-in model server that has it (a healthy computer
// with 16 GB), until a test arranges otherwise before the screen is made. Every question
// box is answered with answer() and recorded.
class SettingsScreenTest : public AiRuntimeTest {
protected:
    struct Question {
        QString Title;
        QString Text;
    };

    void SetUp() override {
        AiRuntimeTest::SetUp();
        Server.set_models({QString::fromLatin1(MODEL_TAG_LARGE)});
        use_server(Server);
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Dialog) {
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                Asked.append({Box->windowTitle(), Box->text()});
            }
            return static_cast<int>(Answer);
        };
        _dialogs = std::make_unique<ScopedDialogHandlers>(Handlers);
        Locale = std::make_unique<LocaleService>();
    }

    void TearDown() override {
        close_screen();
        if (_manager) {
            _manager->shutdown();
            _manager.reset();
        }
        Locale.reset();
        _dialogs.reset();
        AiRuntimeTest::TearDown();
    }

    AiModelManager& manager() {
        if (!_manager) {
            _manager = std::make_unique<AiModelManager>(QString::fromLatin1(MODEL_TAG_LARGE));
        }
        return *_manager;
    }

    // Builds the screen and shows it, as the window does when the writer opens it; by default
    // waits until the check started by the showing has ended.
    SettingsScreen* make_screen(bool WaitForCheck = true) {
        _screen = std::make_unique<SettingsScreen>(*Locale, manager());
        _screen->resize(1280, 800);
        _screen->show();
        if (WaitForCheck) {
            EXPECT_TRUE(wait_for_check());
        }
        return _screen.get();
    }

    // Waits for the running check and the card rebuilt after it.
    bool wait_for_check() {
        return wait_until(
            [this] {
                return (SettingsScreenProbe::readiness_thread(*_screen) == nullptr ||
                        !SettingsScreenProbe::readiness_thread(*_screen)->isRunning()) &&
                       SettingsScreenProbe::ai_busy_text(*_screen).isEmpty() &&
                       manager().state() != AiModelState::NOT_CHECKED &&
                       status_text() != AI_STATE_MESSAGES().value(AiModelState::NOT_CHECKED);
            },
            30000);
    }

    // Lets the screen's workers end before it goes, as the program's keeper would.
    void close_screen() {
        if (!_screen) {
            return;
        }
        wait_until(
            [this] {
                const QThread* Check = SettingsScreenProbe::readiness_thread(*_screen);
                const QThread* Removal = SettingsScreenProbe::remove_model_thread(*_screen);
                return (Check == nullptr || !Check->isRunning()) && (Removal == nullptr || !Removal->isRunning());
            },
            30000);
        _screen.reset();
    }

    // Destroys the screen at once, whatever its workers are doing.
    void destroy_screen() { _screen.reset(); }
    SettingsScreen* screen() const { return _screen.get(); }

    QString status_text() const;
    // The texts of the AI card's push buttons, left to right.
    QStringList ai_buttons() const;
    QPushButton* ai_button(const QString& Text) const;
    // The push buttons of any card, by text.
    static QPushButton* card_button(const ProfileCard* Card, const QString& Text);

public:
    ModelServerStub Server;
    std::unique_ptr<LocaleService> Locale;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    QList<Question> Asked;

private:
    std::unique_ptr<ScopedDialogHandlers> _dialogs;
    std::unique_ptr<AiModelManager> _manager;
    std::unique_ptr<SettingsScreen> _screen;
};
