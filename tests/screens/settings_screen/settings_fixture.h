#pragma once

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/ai/ai_model_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/settings_screen/screen.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/model_server_stub.h"
#include "widgets/dialogs.h"
#include "widgets/kit/widgets_common.h"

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
                return (_screen->readiness_thread() == nullptr || !_screen->readiness_thread()->isRunning()) &&
                       _screen->ai_busy_text().isEmpty() && manager().state() != AiModelState::NOT_CHECKED &&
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
                const QThread* Check = _screen->readiness_thread();
                const QThread* Removal = _screen->remove_model_thread();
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
