#pragma once

#include <QLabel>
#include <QString>
#include <QThread>
#include <QVariant>

#include "platform/ai/ai_model_manager.h"
#include "platform/config.h"
#include "screens/settings/screen.h"

// What tests see of the settings screen that a person cannot: the held settings record,
// the workers it started and the busy line they set, the slots of the writing assistant's
// card run directly (as the manager's reports and the card's buttons run them), and the
// diagnosis block built for a given diagnosis. The controls themselves are found by
// object name.
class SettingsScreenProbe {
public:
    static const AppConfig& config(const SettingsScreen& Screen) { return *Screen._config; }
    static QThread* readiness_thread(const SettingsScreen& Screen) { return Screen._ai_readiness_thread; }
    static QThread* remove_model_thread(const SettingsScreen& Screen) { return Screen._ai_remove_model_thread; }
    static QString ai_busy_text(const SettingsScreen& Screen) { return Screen._ai_busy_text; }

    // A row of the About card: "Label: Value", the value escaped.
    static QLabel* info_label(const QString& Label, const QString& Value) {
        return SettingsScreen::_info_label(Label, Value);
    }
    static QLabel* ai_detail_label(const SettingsScreen& Screen, const AiDiagnosis& Diagnosis) {
        return Screen._ai_detail_label(Diagnosis);
    }
    static void refresh_ai_card(SettingsScreen& Screen) { Screen._refresh_ai_card(); }
    static void on_ai_retry_clicked(SettingsScreen& Screen) { Screen._on_ai_retry_clicked(); }
    static void on_remove_model_clicked(SettingsScreen& Screen) { Screen._on_remove_model_clicked(); }
    static void on_ai_download_progress(SettingsScreen& Screen, int Percent, double MbDone, double MbTotal,
                                        const QString& Phase) {
        Screen._on_ai_download_progress(Percent, MbDone, MbTotal, Phase);
    }
    static void on_currency_changed(SettingsScreen& Screen, const QVariant& NewValue) {
        Screen._on_currency_changed(NewValue);
    }
};
