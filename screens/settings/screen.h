#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ai/ai_model_manager.h"
#include "views/screen_contracts.h"

class AppConfig;
class AppContext;
class ChoiceField;
class LocaleService;
class ProfileCard;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QSpinBox;
class SearchableComboBox;
class WrapFlowLayout;

// The narrowest any card of the settings screen may be.
inline constexpr int SETTINGS_CARD_MIN_WIDTH = 360;

// The paper choice, shown but not taken: every page is laid out and printed on A4.
extern const QString PAPER_SIZE_UNAVAILABLE_TOOLTIP;
extern const QString PAPER_SIZE_NOTE;
extern const QString MEASUREMENT_UNIT_NOTE;

// The data folder's path, taken at the first call of the run and then fixed. Creates nothing.
const QString& APP_DATA_DIR();

// The status line of each runtime state; "{size}" and "{model}" are filled in when the
// card is built.
const QMap<AiModelState, QString>& AI_STATE_MESSAGES();
// The status line while AI-assisted writing is unticked: nothing is checked or started.
extern const QString AI_OFF_STATUS;

// "4 GB", "5.5 GB": total memory in GB rounded down to one decimal, so a computer below
// the larger model's floor never reads as having enough; "less than 6 GB" when unknown.
QString ram_amount_text(std::optional<qint64> TotalRamMb);
// "312 / 987 MB (31%) — phase", the phase alone, or "Starting…" before any size is known.
QString download_progress_label(int Percent, double MbDone, double MbTotal, const QString& Phase);

// One blocking call of the AI runtime on a thread of its own; knows nothing but the
// manager. Finished follows QThread::finished, so its receiver already sees the worker as
// stopped. What the call throws is recorded, never passed on: the manager reports its
// problems as states.
class AiManagerCallThread : public QThread {
    Q_OBJECT
public:
    AiManagerCallThread(AiModelManager* Manager, std::function<void(AiModelManager&)> Call, QString What,
                        QObject* Parent);

signals:
    void Finished();

protected:
    void run() override;

private:
    AiModelManager* _manager;
    std::function<void(AiModelManager&)> _call;
    QString _what;
};

// Runs the runtime's readiness check once.
class AiReadinessCheckThread : public AiManagerCallThread {
    Q_OBJECT
public:
    explicit AiReadinessCheckThread(AiModelManager* Manager, QObject* Parent = nullptr);
};

// Removes the model in use; the manager then checks readiness again.
class AiRemoveModelThread : public AiManagerCallThread {
    Q_OBJECT
public:
    explicit AiRemoveModelThread(AiModelManager* Manager, QObject* Parent = nullptr);
};

// One download progress report, kept to be shown again on a rebuilt card.
struct AiProgressReport {
    int Percent = 0;
    double MbDone = 0.0;
    double MbTotal = 0.0;
    QString Phase;
};

// The "Settings" page: five cards in a wrapping flow (the writing assistant, font, region
// and currency, about and data, about us). Every change is saved the moment it is made,
// so there is nothing pending to save on close.
//
// The screen holds one settings record for its life and shares it with the locale
// service, so amounts and dates everywhere follow a change made here; every write goes
// through the service's lock. Building the screen starts one readiness check of the AI
// runtime; every show rebuilds the card bodies and starts nothing. Workers are given only
// the manager and report back on the GUI thread; a running worker outlives the screen in
// the process-wide thread keeper. GUI thread only.
class SettingsScreen : public SettingsScreenBase {
    Q_OBJECT
public:
    SettingsScreen(LocaleService& Locale, AiModelManager& AiRuntime, QWidget* Parent = nullptr);
    ~SettingsScreen() override;

    // Rebuilds every card body from the held record and the manager; reads no file.
    void refresh() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    friend class SettingsScreenProbe;

    void _build_ui();
    // Applies Change to the held record under the locale service's lock and saves it;
    // a save error reaches the caller.
    void _change_config(const std::function<void(AppConfig&)>& Change);
    // The configured model choice, "auto" when the record holds none.
    QString _configured_model_choice() const;

    void _refresh_ai_card();
    void _add_remove_model_button(const std::function<QPushButton*(const QString&, const QString&)>& Add);
    void _refresh_font_card();
    void _refresh_region_card();
    void _refresh_about_card();
    void _refresh_about_us_card();

    // ---- the writing assistant
    void _start_ai_readiness_check();
    void _on_ai_state_changed(const QString& StateValue);
    void _on_ai_download_progress(int Percent, double MbDone, double MbTotal, const QString& Phase);
    void _apply_ai_progress(int Percent, double MbDone, double MbTotal, const QString& Phase);
    QLabel* _ai_detail_label(const AiDiagnosis& Diagnosis) const;
    QWidget* _build_model_choice_row();
    void _on_enable_ai_toggled(bool IsChecked);
    void _on_ai_retry_clicked();
    void _on_download_model_clicked();
    void _on_copy_ai_details_clicked();
    void _on_remove_model_clicked();
    void _on_model_choice_changed();
    void _on_ai_readiness_finished();

    // ---- font
    void _on_font_size_changed();
    void _on_font_style_changed(int Index);

    // ---- region and currency
    void _refresh_currency_examples();
    void _update_region_preview();
    void _refresh_region_source_note();
    void _on_currency_changed(const QVariant& NewValue);
    void _on_currency_format_field_changed();
    void _on_number_format_changed();
    void _on_date_format_changed();
    void _on_paper_size_changed();
    void _on_measurement_unit_changed();
    void _on_fiscal_year_changed(int Index);

    // ---- about
    static QLabel* _info_label(const QString& Label, const QString& Value);
    static QLabel* _link_label(const QString& Label, const QString& Href, const QString& Text,
                               const QString& AccessibleName);
    void _on_open_data_folder_clicked();
    void _on_rerun_permission_wizard_clicked();

    // The cards and the widgets of their current bodies, replaced on every rebuild.
    ProfileCard* _ai_card = nullptr;
    ProfileCard* _font_card = nullptr;
    ProfileCard* _region_card = nullptr;
    ProfileCard* _about_card = nullptr;
    ProfileCard* _about_us_card = nullptr;
    QWidget* _cards_container = nullptr;
    WrapFlowLayout* _cards_flow_layout = nullptr;

    QCheckBox* _ai_enable_checkbox = nullptr;
    ChoiceField* _model_choice_field = nullptr;
    QLabel* _ai_status_label = nullptr;
    QProgressBar* _ai_progress_bar = nullptr;
    QLabel* _ai_detail_block = nullptr;
    QPushButton* _remove_model_button = nullptr;

    ChoiceField* _font_size_combo = nullptr;
    QComboBox* _font_style_combo = nullptr;

    SearchableComboBox* _currency_combo = nullptr;
    QLabel* _region_source_label = nullptr;
    ChoiceField* _symbol_position_combo = nullptr;
    QSpinBox* _decimals_spin = nullptr;
    QCheckBox* _show_code_checkbox = nullptr;
    ChoiceField* _number_format_combo = nullptr;
    ChoiceField* _date_format_combo = nullptr;
    ChoiceField* _paper_size_combo = nullptr;
    ChoiceField* _measurement_unit_combo = nullptr;
    QComboBox* _fiscal_year_combo = nullptr;
    QLabel* _region_preview_label = nullptr;

    AiModelManager* _ai_manager;
    LocaleService* _locale_service;
    // The record the cards show and change. Written only under the locale service's lock.
    std::shared_ptr<AppConfig> _config;
    // The last readiness check and removal started, while they exist.
    QPointer<AiReadinessCheckThread> _ai_readiness_thread;
    QPointer<AiRemoveModelThread> _ai_remove_model_thread;
    QString _ai_busy_text;
    bool _ai_download_after_check = false;
    std::optional<AiProgressReport> _ai_progress;
};

// Registers the screen under "Settings", with Context's locale service and AI runtime.
void register_settings_screen(const AppContext& Context);
