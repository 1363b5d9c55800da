#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextListFormat>
#include <QThread>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "config.h"
#include "core/ai/ai_model_manager.h"
#include "core/look/stylesheet.h"
#include "core/platform/unsaved_work.h"
#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "repositories/answer_repository.h"
#include "repositories/budget_repository.h"
#include "repositories/grant_call_repository.h"
#include "repositories/ngo_profile_repository.h"
#include "repositories/proposal_repository.h"
#include "repositories/proposal_template_repository.h"
#include "screens/proposal_maker/chrome/chrome_style.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_parts.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/right_panel_rail.h"
#include "services/document/contents_fit.h"
#include "services/document/proposal_sections.h"
#include "services/document/section_move.h"
#include "services/import/import_matcher.h"
#include "views/screen_contracts.h"

class AppContext;
class LocaleService;
class ProposalEditor;
class QComboBox;
class QFrame;
class QTextCharFormat;
class QHBoxLayout;
class QSlider;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class GenerationQueueController;

// The proposal maker screen: one proposal at a time on printed sheets, a header bar with
// the title and the grant call, profile and saved-proposal choosers above it, the right
// panel's tabs beside it, or a card that offers ways to begin while nothing is open.
// The screen's methods live in files by role (screen.cpp builds the frame and handles
// show and resize; chrome/ holds the header bar and the empty state; screen_editor_splitter.cpp,
// screen_right_panel.cpp, screen_lifecycle.cpp, screen_autosave.cpp, screen_pickers.cpp,
// screen_page_setup.cpp the rest; screen_features.cpp makes the features that arrive later,
// budget, answers, templates and import, and hands their calls on). GUI thread only.

// ---- Sections, generation, budget and the AI chip --------------------------------------

// The heading flash after a jump to a section.
inline constexpr int HEADING_FLASH_MS = 700;

extern const QString REGENERATE_TITLE;
extern const QString REGENERATE_TEXT;
extern const QString REGENERATE_DONT_ASK;
extern const QString SECTION_ORDER_LOCKED_TOAST;
extern const QString POLISH_NAME_REGENERATE;
extern const QString POLISH_NAME_WORDING;

// ---- The screen -----------------------------------------------------------------------

class ProposalMakerScreen : public ProposalMakerScreenBase, public SavesPendingWork {
    Q_OBJECT

public:
    // Takes its stores, locale service and AI runtime from Context. The readiness check of
    // the AI runtime waits for the screen's first show.
    explicit ProposalMakerScreen(const AppContext& Context, QWidget* parent = nullptr);
    // With the running program's context (AppContext::for_program()).
    explicit ProposalMakerScreen(QWidget* parent = nullptr);
    ~ProposalMakerScreen() override;

    // Hand-offs from the main window.
    bool open_new_from_grant_call(int GrantCallId) override;
    bool open_saved_proposal(int ProposalId) override;
    void close_after_reset() override;
    bool is_importing() const override;

    // Stores the open proposal with the editor's text; the readable name of the proposal
    // when it could not be stored.
    QStringList save_pending_changes() override;

    // Creates a proposal linked to the chosen grant call, stores it and opens it.
    bool open_blank_proposal();
    // Not built yet: its button is shown disabled.
    void import_existing_proposal();
    void open_template_picker();

    // Right panel.
    bool is_right_panel_collapsed() const;
    void collapse_right_panel(bool IsRemembered = true);
    void expand_right_panel(std::optional<int> TabIndex = std::nullopt);
    void toggle_right_panel();
    // [editor, panel] widths for a splitter Total pixels wide (handle excluded).
    std::pair<int, int> default_split_sizes(int Total) const;

    const std::optional<Proposal>& current_proposal() const;
    // The open document every part of the maker works on.
    const OpenProposal& open_proposal() const { return *_open; }

signals:
    void ProposalOpened();

private:
    friend class ProposalMakerProbe;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

public:
    // ---- Stores and services ----
    MakerServices _services;
    MakerParts _parts;

    // ---- Import: the resume of sections that wait for the AI model ----
    QTimer* _import_resume_timer = nullptr;

    // ---- Document state ----
    OpenProposal* _open = nullptr;
    bool _is_closing = false;
    bool _has_auto_opened = false;

    // ---- Open proposal lifecycle ----
    OriginHintMap _origin_hints;
    // moved: Generation (copies the controller keeps up to date for code not moved yet)
    QMap<QString, QString> _generation_badges;
    QPointer<GenerationQueueController> _generation_queue;

    // ---- Widgets ----
    QWidget* chrome_container = nullptr;
    QWidget* body_stack = nullptr;
    QVBoxLayout* _body_layout = nullptr;
    QFrame* empty_state_widget = nullptr;        // moved: EmptyState
    QSplitter* editor_splitter = nullptr;        // moved: RightPanel
    RightPanelRail* right_panel_rail = nullptr;  // moved: RightPanel
    QWidget* right_rail_column = nullptr;        // moved: RightPanel
    QPushButton* expand_panel_button = nullptr;  // moved: RightPanel

    // Header bar.
    QFrame* header_bar = nullptr;              // moved: HeaderBar
    QLineEdit* title_input = nullptr;          // moved: HeaderBar
    QComboBox* grant_call_combo = nullptr;     // moved: HeaderBar
    QComboBox* ngo_profile_combo = nullptr;    // moved: HeaderBar
    QComboBox* open_proposal_combo = nullptr;  // moved: HeaderBar
    QPushButton* new_blank_button = nullptr;   // moved: HeaderBar
    QPushButton* import_button = nullptr;      // moved: HeaderBar
    QPushButton* templates_button = nullptr;   // moved: HeaderBar

    // Editor splitter and right panel.
    ProposalEditor* editor = nullptr;
    QWidget* editor_area = nullptr;                // moved: RightPanel
    QPushButton* collapse_panel_button = nullptr;  // moved: RightPanel
    QTabWidget* right_tabs = nullptr;              // moved: RightPanel
    SectionsPanel* sections_panel = nullptr;       // moved: RightPanel
    DonorReqsPanel* donor_reqs_panel = nullptr;    // moved: RightPanel
    QWidget* budget_panel = nullptr;               // moved: RightPanel
    QWidget* answer_panel = nullptr;               // moved: RightPanel
    int donor_reqs_tab_index = -1;                 // moved: RightPanel
    int budget_tab_index = -1;                     // moved: RightPanel
    int answers_tab_index = -1;                    // moved: RightPanel
    QFrame* right_panel_frame = nullptr;           // moved: RightPanel

    // Ribbon.
    QPushButton* ai_polish_all_button = nullptr;    // moved: Ribbon
    QPushButton* clear_ai_labels_button = nullptr;  // moved: Ribbon
    QPushButton* export_button = nullptr;           // moved: Ribbon

    // Status band.
    QLabel* autosave_label = nullptr;            // moved: StatusBand
    QLabel* ai_action_label = nullptr;           // moved: StatusBand
    QLabel* donor_reqs_warning_label = nullptr;  // moved: StatusBand

    // Timers of the signal wiring.
    QTimer* _contents_refresh_timer = nullptr;
    QTimer* _autosave_timer = nullptr;  // moved: Autosave
    QTimer* _tone_timer = nullptr;
    QTimer* _panel_refresh_timer = nullptr;  // moved: SectionsController

    // The running readiness check of the AI runtime.
    QPointer<QThread> _ai_check_worker;
    // Whether the first show has started the readiness check.
    bool _has_started_ai_status_check = false;

    // ---- Construction and frame (screen.cpp) ----
    void _build_ui();
    bool _is_alive() const;
    void _on_app_about_to_quit();

    // ---- Builders ----

    // ---- Ribbon and AI chip (forwarders to Ribbon, screen_ribbon.cpp) ----
    void _style_ai_status_chip(const QString& Text, bool IsReady);
    void _refresh_ai_status_chip();

    // ---- Font group (forwarders to FontGroup, screen_font_controls.cpp) ----
    void _schedule_format_controls_refresh();
    void _refresh_format_controls();

    // ---- Status band (StatusBand; forwarders in screen_status.cpp) ----
    void _show_ai_action_message(const QString& Message, int HoldMs = AI_ACTION_MESSAGE_MS);
    void _refresh_status_bar();

    // ---- Right panel (screen_right_panel.cpp: forwarders to RightPanel) ----
    void _set_tab_label(int Index, const QString& Label);
    void _apply_right_panel_mode();
    void _on_splitter_moved();
    void _schedule_default_split();

    // ---- Wiring and opening proposals (screen_lifecycle.cpp) ----
    void _connect_signals();
    void _bind_shortcuts();
    void _start_ai_status_check();
    void _on_ai_status_checked();
    // Forwarders to ProposalLifecycle.
    void _show_editor();
    bool _open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel, bool IsNew);

    // ---- Saving and versions: forwarders to Autosave (screen_autosave.cpp) ----
    void _perform_autosave();
    bool _has_unsaved_changes() const;
    void _ensure_proposal_saved();
    void _refresh_autosave_label();
    void _create_version(const QString& Label, const QString& Trigger, bool IsManual = false, bool IsPinned = false);

    // ---- Grant call and organisation pickers: forwarders to Pickers (screen_pickers.cpp) ----
    void _refresh_ai_context();
    bool _require_ngo_profile();

    // ---- Status band refresh (screen_status.cpp) ----
    void _refresh_tone_label();
    void _schedule_panel_refresh();
    void _perform_panel_refresh();
    void _on_cursor_moved();

    // ---- What the lifecycle calls of the panel, the first pages and the features ----
    QList<SectionStatus> _current_sections() const;
    QString _current_section_name(const QList<SectionStatus>& Sections) const;
    void _refresh_sections_panel();
    bool _adopt_document_sections();
    void _load_budget();
    bool _budget_is_empty() const;
    void _refresh_donor_reqs_panel();
    void _refresh_budget_panel();
    void _refresh_polish_button_tooltip();
    void _refresh_answer_panel(const QString& SectionName = QString());
    void _tidy_first_pages();
    void _schedule_contents_refresh();
    // How many Contents cells changed.
    int _refresh_template_contents();
    void _retire_import_generation();
    void _stop_import_progress();
    QStringList _waiting_import_sections() const;
    bool _is_import_writing() const;
    void _ensure_review_markers();
    void _clear_review_markers();

public slots:
    // Handlers of the right panel's tabs, the editor's selection toolbar and charts, and
    // the export menu; connected by _connect_signals.
    void _on_generate_requested(const QStringList& SectionNames);
    void _on_custom_section_add_requested(const QString& SectionName);
    void _on_section_checkbox_clicked(const QString& SectionName);
    void _on_section_jump_requested(const QString& SectionName);
    void _on_section_remove_requested(const QString& SectionName);
    void _on_section_move_requested(const QString& SectionName, const QString& BeforeName);
    void _on_pause_requested();
    void _on_resume_requested();
    void _on_cancel_requested();
    void _on_selection_action_requested(const QString& ActionKey);
    void _on_visual_edit_requested(int Position, const QString& VisualId);
    void _on_export_menu();

public:
    // ---- Page set-up (PageSetup; forwarders in screen_page_setup.cpp) ----
    void _apply_document_margins_from_proposal();
    const Proposal* _header_footer_proposal() const;
    void _on_header_footer_clicked();
    // True with a proposal open; otherwise says so in a message box.
    bool _require_open_proposal();

    // ---- First pages (PageSetup; forwarder in screen_first_pages.cpp) ----
    // Settles the cover and the Contents page of the open document. Made inside a caller's
    // open edit block (a section move), its changes undo with the caller's in one step.
    FirstPagesResult _settle_first_pages_in_edit_block();

    // ---- Import (screen_features.cpp) ----
    // Starts the resume of waiting sections once the AI model is ready.
    void _on_ai_state_changed_for_import(const QString& State);
    bool _resume_import_if_model_ready(bool IsAfterCheck = false);

    // ---- Generation hand-off (screen_generation.cpp: forwarders to GenerationController) ----
    void _leave_open_document();

    // ---- Budget caps (screen_budget.cpp hands it to the budget feature) ----
    QList<QVariantMap> _evaluate_budget_caps(const QList<QVariantMap>& Compliance) const;

    // ---- Page layout after an action (screen_first_pages.cpp) ----
    void _settle_first_pages(bool IsAnnounced = false);
    bool _new_section_starts_page(int Position) const;

    // ---- Template and import calls (screen_features.cpp hands them to the features) ----
    bool _refill_template_contents();
    void _save_import_plan();
    QString _template_section_hint(const QString& SectionName) const;
    QString _section_visuals_html(const QString& SectionName) const;

    // ---- Writing aids (screen_selection_actions.cpp; the selection actions are SelectionActions,
    // the AI labels and AI Polish All AiLabels) ----
    void _connect_writing_aid_signals();

    // ---- What the writing aids ask of the import, charts and answers (screen_features.cpp) ----
    // Sections keep their order while Generate or an import writes (screen_sections.cpp).
    bool _is_section_order_locked() const;
    bool _is_imported_proposal() const;
    // Whether the import side can write an imported proposal again; until it can, AI Polish
    // All gives every proposal the wording pass.
    bool _can_regenerate_imports() const;
    void _regenerate_all_import_sections();
    void _regenerate_imported_proposal();
    int _refresh_import_contents();
    void _open_import_report();
    void _on_save_snippet_requested();
    int _count_sample_visuals() const;

    // ---- Features that arrive later (screen_features.cpp) ----
    // Each takes the place of the one before: its tab page goes into the right panel where
    // the old one stood, its signals are connected and its commands enabled as it says.
    void _set_budget(std::unique_ptr<BudgetFeature> Feature);
    void _set_answers(std::unique_ptr<AnswersFeature> Feature);
    void _set_templates(std::unique_ptr<TemplatesFeature> Feature);
    void _set_import(std::unique_ptr<ImportFeature> Feature);
    // Puts Page in place of the right panel's tab page at Index (none before the panel is built).
    void _replace_tab_page(int Index, QWidget* Page);
    void _apply_feature_commands();
};

// The number question of "Insert Table": Label ("Rows:" or "Columns:"), 1 to Maximum,
// starting at 3.
class QInputDialog;
std::unique_ptr<QInputDialog> make_table_size_dialog(QWidget* Parent, const QString& Label, int Maximum);

// Registers the proposal maker under "ProposalMaker", built with Context.
void register_proposal_maker_screen(const AppContext& Context);
