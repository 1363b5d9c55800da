#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "models/ngo_profile.h"
#include "screens/ngo_profile/dialog_base.h"
#include "screens/ngo_profile/section_rule_matrix.h"
#include "services/ai/ai_budgets.h"

class ChipField;
class ChoiceField;
class DynamicRowsTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QTimer;
class QVBoxLayout;

// The editor of the organisation's writing preferences, which every model request uses:
// eight panes behind a left rail, each scrolling by itself, and a live preview of what the
// model would be given (organisation block against its allowance, system and user prompts,
// request body). The preview only composes text; nothing here contacts the model server.
// Every change restarts one short countdown and only its end recomputes the preview, so a
// burst of typing costs one refresh. The dialog never writes to the profile it was given;
// once accepted, get_values() hands back a new record drafted from the controls. GUI thread.

inline constexpr int RAIL_EXPANDED_WIDTH = 150;
// A rail this wide or narrower shows icons only.
inline constexpr int RAIL_COLLAPSED_WIDTH = 46;
// Dialog width below which the rail collapses.
inline constexpr int RAIL_COLLAPSE_WIDTH = 900;
inline constexpr int PREVIEW_DEBOUNCE_MS = 250;
// Preview section when none is chosen.
extern const QString DEFAULT_PREVIEW_SECTION;

// One pane of the dialog: its rail row (icon and label) and its page heading.
struct PreferencesPane {
    QString Key;
    QString Icon;
    QString RailLabel;
    QString Title;
    QString Description;
};

// What the footer's meter says about the organisation block.
struct TokenMeter {
    QString Text;
    bool IsWithinBudget = true;
};

// The meter line for a compiled organisation block of CompiledTokens against Budget; a
// block exactly at its allowance is within it.
TokenMeter token_meter(int CompiledTokens, const PromptBudget& Budget, int FullPromptTokens,
                       const QStringList& Trimmed);
// The line under the preview tabs: what was left out, or that everything fitted.
QString trim_report(const QStringList& Trimmed);

class AIPreferencesDialog : public ProfileEditDialog {
    Q_OBJECT

public:
    explicit AIPreferencesDialog(const NGOProfile& Profile, QWidget* Parent = nullptr);

    // The first failing check of the bounds and the seed, in a fixed order.
    QString validate() const override;
    // "AIPreferences": a new record drafted from the controls.
    ProfileValues get_values() const override;

signals:
    // After every refresh of the preview.
    void PreviewRefreshed();

protected:
    // Below RAIL_COLLAPSE_WIDTH the rail shrinks to its icons; the row texts follow at the
    // next refresh.
    void resizeEvent(QResizeEvent* Event) override;

private:
    friend class AiPreferencesDialogProbe;

    // The eight panes in display order.
    static const QList<PreferencesPane>& _panes();

    // A new record from the state of the controls; rows whose deciding text is blank are
    // left out, the two fields no control edits are carried over from the profile.
    AIWritingPreferences _draft_preferences() const;
    // Recomputes the meter, the voice line, the rail notes and the preview tabs.
    void _refresh_preview();
    // The chat request body a first draft of SectionName would send with Preferences, the
    // prompts replaced by pointers to the preview's tabs; reads nothing of the dialog.
    static QString _request_json(const AIWritingPreferences& Preferences, const QString& SectionName);
    // Short notes beside the rail labels, for the panes where a count tells something.
    static QMap<QString, QString> _rail_annotations(const AIWritingPreferences& Preferences);
    // Every change that must refresh the preview.
    QList<ChangeSignal> _change_signals() const;

    using PaneFiller = std::function<void(QVBoxLayout*)>;

    QVBoxLayout* _add_pane(const QString& Key, const PaneFiller& BuildFields, bool AddStretch = true);
    void _build_voice_pane(const AIWritingPreferences& Preferences);
    // The two currency styles with an amount in the organisation's money.
    QStringList _currency_styles() const;
    void _build_language_pane(const AIWritingPreferences& Preferences);
    void _build_structure_pane(const AIWritingPreferences& Preferences);
    void _build_vocabulary_pane(const AIWritingPreferences& Preferences);
    void _build_facts_pane(const AIWritingPreferences& Preferences);
    void _build_guardrails_pane(const AIWritingPreferences& Preferences);
    void _build_model_pane(const AIWritingPreferences& Preferences);
    void _build_preview_pane();
    void _relabel_rail(const AIWritingPreferences& Preferences);

    // The profile as it was given; only read.
    NGOProfile _profile;
    QTimer* _preview_timer = nullptr;

    QListWidget* _rail = nullptr;
    QStackedWidget* _stack = nullptr;
    QLabel* _token_meter_label = nullptr;
    QPushButton* _cancel_button = nullptr;
    QPushButton* _save_button = nullptr;

    // Voice
    ChoiceField* _reader_choice = nullptr;
    ChoiceField* _tone_choice = nullptr;
    ChoiceField* _claim_strength_choice = nullptr;
    ChoiceField* _narrative_voice_choice = nullptr;
    ChoiceField* _sentence_length_choice = nullptr;
    ChoiceField* _jargon_choice = nullptr;
    QLabel* _voice_effect_label = nullptr;
    // Language
    QLineEdit* _language_input = nullptr;
    ChoiceField* _english_variant_choice = nullptr;
    ChoiceField* _spelling_choice = nullptr;
    ChoiceField* _number_format_choice = nullptr;
    ChoiceField* _date_format_choice = nullptr;
    ChoiceField* _currency_style_choice = nullptr;
    // Structure
    QSpinBox* _min_words_spin = nullptr;
    QSpinBox* _target_words_spin = nullptr;
    QSpinBox* _min_paragraphs_spin = nullptr;
    QSpinBox* _max_paragraphs_spin = nullptr;
    QSpinBox* _min_sentences_spin = nullptr;
    QSpinBox* _max_sentences_spin = nullptr;
    ChoiceField* _list_marker_choice = nullptr;
    QCheckBox* _heading_echo_checkbox = nullptr;
    SectionRuleMatrix* _section_rule_matrix = nullptr;
    // Vocabulary
    ChipField* _preferred_terms_chip_field = nullptr;
    DynamicRowsTable* _banned_terms_table = nullptr;
    QPushButton* _add_banned_term_button = nullptr;
    DynamicRowsTable* _glossary_table = nullptr;
    QPushButton* _add_glossary_button = nullptr;
    // Facts
    DynamicRowsTable* _programmes_table = nullptr;
    QPushButton* _add_programme_button = nullptr;
    DynamicRowsTable* _proof_points_table = nullptr;
    QPushButton* _add_proof_point_button = nullptr;
    ChipField* _approved_figures_chip_field = nullptr;
    ChipField* _nameable_partners_chip_field = nullptr;
    ChipField* _do_not_mention_chip_field = nullptr;
    QPlainTextEdit* _extra_facts_edit = nullptr;
    QPlainTextEdit* _style_exemplar_edit = nullptr;
    // Guardrails
    QCheckBox* _dignity_checkbox = nullptr;
    QCheckBox* _child_health_checkbox = nullptr;
    // Model
    ChoiceField* _creativity_choice = nullptr;
    ChoiceField* _on_failure_choice = nullptr;
    QSpinBox* _token_budget_spin = nullptr;
    QCheckBox* _lock_seed_checkbox = nullptr;
    QSpinBox* _seed_spin = nullptr;
    // Preview
    QTabWidget* _preview_tabs = nullptr;
    QTextEdit* _system_prompt_preview = nullptr;
    QComboBox* _preview_section_combo = nullptr;
    QTextEdit* _user_prompt_preview = nullptr;
    QTextEdit* _request_json_preview = nullptr;
    QLabel* _trim_report_label = nullptr;
};
