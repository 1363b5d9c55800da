// Gallery sheets: the settings screen with the writing assistant ready, not installed and
// downloading, the screen at a narrow width, and the question a currency change asks.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "platform/ai/ai_model_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/settings/screen.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/settings_screen_probe.h"
#include "widgets/dialogs.h"
#include "widgets/searchable_combo_box.h"

namespace {

// The settings screen on an AI runtime of its own: a stand-in model server holding Models
// (or no model server at all), on a healthy computer with 16 GB. The screen goes first,
// then the runtime, so no late report reaches a screen being taken apart.
class SettingsSheet : public QWidget {
public:
    SettingsSheet(const QStringList& Models, bool HasOllama)
        : _old_path(qgetenv("PATH")), _old_host(qgetenv("OLLAMA_HOST")) {
        HostProbes Probes;
        Probes.TotalRamMb = [] { return std::optional<qint64>(16384); };
        Probes.AvailableRamMb = [] { return std::optional<qint64>(8000); };
        Probes.FreeDiskBytes = [](const QString&) { return std::optional<qint64>(qint64(20) * 1024 * 1024 * 1024); };
        Probes.ProbeHost = [](const QString&, int) { return HostProbeResult{true, QString()}; };
        set_host_probes_for_tests(Probes);
        if (HasOllama) {
            _server.set_models(Models);
            ModelServerStub::Reply Pull = ModelServerStub::stream({});
            Pull.IsHeld = true;
            _server.set_reply("POST", "/api/pull", Pull);
            qputenv("OLLAMA_HOST", _server.host_value());
        } else {
            qputenv("PATH", "/nonexistent-folder");
            qputenv("OLLAMA_HOST", _silent.host_value());
        }
        _manager = std::make_unique<AiModelManager>(QString::fromLatin1(MODEL_TAG_LARGE));
        // The check the screen runs when it is first shown, made here so that the sheet
        // shows its outcome.
        _manager->ensure_ready();
        auto* Layout = new QVBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        _screen = new SettingsScreen(LocaleService::instance(), *_manager);
        Layout->addWidget(_screen);
        static_cast<void>(QTest::qWaitFor(
            [this] {
                return SettingsScreenProbe::readiness_thread(*_screen) == nullptr ||
                       !SettingsScreenProbe::readiness_thread(*_screen)->isRunning();
            },
            30000));
        QApplication::processEvents();
    }

    ~SettingsSheet() override {
        delete _screen;
        _manager->shutdown();
        _manager.reset();
        set_host_probes_for_tests({});
        qputenv("PATH", _old_path);
        qputenv("OLLAMA_HOST", _old_host);
    }

    SettingsScreen* screen() const { return _screen; }
    AiModelManager& manager() const { return *_manager; }

private:
    QByteArray _old_path;
    QByteArray _old_host;
    ModelServerStub _server;
    HeldPort _silent;  // where no model server answers
    std::unique_ptr<AiModelManager> _manager;
    SettingsScreen* _screen = nullptr;
};

std::unique_ptr<QWidget> settings_sheet() {
    return std::make_unique<SettingsSheet>(QStringList{QString::fromLatin1(MODEL_TAG_LARGE)}, true);
}

std::unique_ptr<QWidget> settings_ai_problem_sheet() {
    return std::make_unique<SettingsSheet>(QStringList(), false);
}

// A third of the way through the download, as the model server reports it.
std::unique_ptr<QWidget> settings_downloading_sheet() {
    auto Sheet = std::make_unique<SettingsSheet>(QStringList(), true);
    Sheet->manager().start_download();
    SettingsScreenProbe::on_ai_download_progress(*Sheet->screen(), 31, 312.4, 986.6,
                                                 QStringLiteral("pulling model layers"));
    return Sheet;
}

// The question of a change from US dollars to Indian rupees, as the screen asks it.
std::unique_ptr<QWidget> settings_change_currency_sheet() {
    SettingsSheet Sheet(QStringList(), false);
    std::unique_ptr<QMessageBox> Question;
    DialogHandlers Handlers;
    Handlers.Exec = [&Question](QDialog& Dialog) {
        if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            Question =
                std::make_unique<QMessageBox>(Box->icon(), Box->windowTitle(), Box->text(), Box->standardButtons());
        }
        return static_cast<int>(QMessageBox::No);
    };
    {
        const ScopedDialogHandlers Answering(Handlers);
        Sheet.screen()
            ->findChild<SearchableComboBox*>(QStringLiteral("CurrencyCombo"))
            ->set_current_value(QStringList{QStringLiteral("IN"), QStringLiteral("INR")});
    }
    return opened(std::move(Question));
}

}  // namespace

void gallery::add_settings_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"settings", settings_sheet, QSize(1280, 800)});
    Sheets.push_back({"settings_ai_problem", settings_ai_problem_sheet, QSize(1280, 800)});
    Sheets.push_back({"settings_downloading", settings_downloading_sheet, QSize(1280, 800)});
    Sheets.push_back({"settings_narrow", settings_sheet, QSize(900, 800)});
    Sheets.push_back({"settings_change_currency", settings_change_currency_sheet, QSize()});
}
