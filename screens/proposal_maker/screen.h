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

class AiTextProvider;
class AppContext;
class SelectionRewriteCall;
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
// screen_page_setup.cpp and screen_import.cpp the rest; screen_feature_hooks.cpp lists
// what the lifecycle calls of features still to come). GUI thread only.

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
    bool is_right_panel_collapsed() const { return _is_right_panel_collapsed; }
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

    // ---- Import state (the import itself is not built yet) ----
    QList<QObject*> _retired_import_generations;
    QTimer* _import_finish_timer = nullptr;
    bool _is_resuming_import = false;
    QTimer* _import_check_watchdog = nullptr;
    QTimer* _import_resume_timer = nullptr;

    // ---- Document state ----
    OpenProposal* _open = nullptr;
    bool _is_right_panel_collapsed = false;
    QMap<int, QString> _tab_state_labels;
    QSet<qint64> _regenerate_warned_proposal_ids;
    bool _is_closing = false;
    QPointer<QThread> _selection_rewrite_worker;
    std::shared_ptr<SelectionRewriteCall> _selection_rewrite_call;
    // The selection a running selection action will replace: a cursor that follows the
    // edits made meanwhile, and the proposal it belongs to.
    struct SelectionRewriteRange {
        QTextCursor Cursor;
        std::optional<qint64> ProposalId;
    };
    std::optional<SelectionRewriteRange> _selection_rewrite_range;
    QString _selection_rewrite_source;
    QPointer<QThread> _import_worker;
    int _import_recheck_round = 0;
    QSet<quint64> _import_source_hashes;
    QMap<QString, int> _import_retries;
    QStringList _pending_import_visuals;
    QTimer* _import_visuals_timer = nullptr;
    bool _has_auto_opened = false;
    bool _is_default_split_pending = false;

    // ---- Open proposal lifecycle ----
    OriginHintMap _origin_hints;
    QMap<QString, QString> _generation_badges;
    QPointer<GenerationQueueController> _generation_queue;

    // ---- Widgets ----
    QWidget* chrome_container = nullptr;
    QWidget* body_stack = nullptr;
    QVBoxLayout* _body_layout = nullptr;
    QFrame* empty_state_widget = nullptr;  // moved: EmptyState
    QSplitter* editor_splitter = nullptr;
    RightPanelRail* right_panel_rail = nullptr;
    QWidget* right_rail_column = nullptr;
    QPushButton* expand_panel_button = nullptr;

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
    QWidget* editor_area = nullptr;
    QPushButton* collapse_panel_button = nullptr;
    QWidget* collapse_row = nullptr;
    QTabWidget* right_tabs = nullptr;
    SectionsPanel* sections_panel = nullptr;
    DonorReqsPanel* donor_reqs_panel = nullptr;
    QWidget* budget_panel = nullptr;
    QWidget* answer_panel = nullptr;
    int donor_reqs_tab_index = -1;
    int budget_tab_index = -1;
    int answers_tab_index = -1;
    QFrame* right_panel_frame = nullptr;
    SplitterHandleGestures* _splitter_gestures = nullptr;
    int _right_panel_strip_width = 0;
    int _right_panel_drag_floor = 0;

    // Ribbon.
    QWidget* _ribbon_tools_container = nullptr;
    QFrame* ribbon = nullptr;
    QComboBox* font_family_combo = nullptr;
    QComboBox* font_size_combo = nullptr;
    QPushButton* bold_button = nullptr;
    QPushButton* italic_button = nullptr;
    QPushButton* underline_button = nullptr;
    QPushButton* insert_page_button = nullptr;
    QLabel* ai_status_chip = nullptr;
    QPushButton* ai_polish_all_button = nullptr;
    QPushButton* clear_ai_labels_button = nullptr;
    QPushButton* header_footer_button = nullptr;
    QPushButton* theme_button = nullptr;
    QPushButton* preview_button = nullptr;
    QPushButton* save_version_button = nullptr;
    QPushButton* history_button = nullptr;
    QPushButton* export_button = nullptr;

    // Status band.
    QLabel* autosave_label = nullptr;
    QLabel* word_count_label = nullptr;
    QLabel* tone_label = nullptr;
    QPushButton* ghost_toggle_button = nullptr;
    QLabel* ai_action_label = nullptr;
    QTimer* _ai_action_label_timer = nullptr;
    QLabel* donor_reqs_warning_label = nullptr;
    QSlider* zoom_slider = nullptr;
    QPushButton* zoom_reset_button = nullptr;
    QTimer* _autosave_label_timer = nullptr;

    // Timers of the signal wiring.
    QTimer* _default_split_timer = nullptr;
    QTimer* _contents_refresh_timer = nullptr;
    QTimer* _autosave_timer = nullptr;
    QTimer* _forced_autosave_timer = nullptr;
    QTimer* _tone_timer = nullptr;
    QTimer* _panel_refresh_timer = nullptr;

    // The running readiness check of the AI runtime.
    QPointer<QThread> _ai_check_worker;
    // Whether the first show has started the readiness check.
    bool _has_started_ai_status_check = false;

    // ---- Construction and frame (screen.cpp) ----
    void _build_ui();
    bool _is_alive() const;
    void _on_app_about_to_quit();

    // ---- Builders ----
    QSplitter* _build_editor_splitter();

    // ---- Ribbon and AI chip (screen_ribbon.cpp) ----
    QFrame* _build_ribbon();
    void _style_ai_status_chip(const QString& Text, bool IsReady);
    QString _ai_status_text() const;
    void _refresh_ai_status_chip();

    // ---- Ribbon commands (screen_format_commands.cpp) ----
    void _toggle_char_format(const QString& Kind);
    // Copies a picture into the data folder's imported_images and returns the copy's path.
    QString _keep_picture_copy(const QString& Path) const;
    void _apply_heading(int Level);
    void _set_alignment(Qt::Alignment Alignment);
    void _apply_list(QTextListFormat::Style Style);
    void _on_insert_image_clicked();
    void _on_insert_table_clicked();
    void _on_save_version_clicked();

    // ---- Font group (screen_font_controls.cpp) ----
    // The point size the size box last showed from the caret; none while mixed.
    std::optional<double> _shown_point_size;
    // Runs the font group's refresh 60 ms after the last request.
    QTimer* _format_state_timer = nullptr;
    std::pair<QComboBox*, QComboBox*> _build_font_controls();
    // Makes the refresh timer and follows the editor's caret; after _connect_signals.
    void _connect_font_controls();
    void _schedule_format_controls_refresh();
    void _refresh_format_controls();
    void _merge_char_format_into_selection(const QTextCharFormat& Format);
    void _apply_point_size_to_selection(double Size);
    void _on_font_family_chosen(int Index);
    void _on_font_size_entered();

    // ---- Status band and zoom (screen_status.cpp) ----
    QFrame* _build_status_bar();
    QHBoxLayout* _build_zoom_control();
    void _on_zoom_slider_changed(int Percent);
    void _on_editor_zoom_changed(int Percent);
    void _step_zoom(int Delta);
    void zoom_in();
    void zoom_out();
    void reset_zoom();
    void _on_ghost_toggle_clicked();
    void _show_ai_action_message(const QString& Message, int HoldMs = AI_ACTION_MESSAGE_MS);
    void _clear_ai_action_label();
    void _refresh_status_bar();

    // ---- Right panel (screen_right_panel.cpp) ----
    // The one way a right-panel tab gets a new label: the strip shows the name (with a
    // dot when it needs attention), the rail the full label.
    void _set_tab_label(int Index, const QString& Label);
    QStringList _tab_labels() const;
    int _measure_right_panel_strip();
    int _measure_compressed_right_panel_strip();
    void _restore_right_panel_state();
    void _apply_right_panel_mode();
    void _on_rail_tab_activated(int TabIndex);
    void _on_right_tab_changed(int TabIndex);
    void _on_splitter_moved();
    void _apply_right_panel_floor();
    void _apply_tab_elide(std::optional<int> Width = std::nullopt);
    void _schedule_default_split();
    void _apply_default_split();
    int _right_panel_comfortable_width() const;
    int _default_right_panel_width() const;
    int _right_panel_floor() const;
    int _panel_width() const;
    // A stored or default width (any value the settings store gives) between the floor
    // and what the editor's minimum leaves.
    int _clamped_panel_width(const QVariant& Width) const;

    // ---- Wiring and opening proposals (screen_lifecycle.cpp) ----
    void _connect_signals();
    // Connects the Budget and Answers tabs to their handlers by signal name: a tab that
    // does not offer a signal (yet) is left out.
    void _connect_panel_signals();
    void _bind_shortcuts();
    void _refresh_open_proposal_combo(std::optional<qint64> SelectId = std::nullopt, bool DefaultToFirst = false);
    void _start_ai_status_check();
    void _on_ai_status_checked();
    void _show_empty_state();
    void _show_editor();
    // Every way of opening ends here; the proposal being left is stored first.
    bool _open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel, bool IsNew);
    void _on_title_edited();
    bool _retitle_template_cover(const QString& OldTitle, const QString& NewTitle);
    void _on_open_proposal_selected(int Index);
    std::optional<GrantCall> _load_grant_call(std::optional<qint64> GrantCallId) const;

    // ---- Saving and versions (screen_autosave.cpp) ----
    void _on_editor_text_changed();
    // Saves the open proposal now and updates the save age (the Save shortcut and every
    // change of the record call it).
    void _perform_autosave();
    // The timers' save: writes only what changed since the last successful save.
    void _autosave_if_changed();
    // Stores an edit that is not saved yet; called before another proposal is read.
    void _flush_pending_save();
    bool _has_unsaved_changes() const;
    // The editor's text into the record, then the record into the store.
    void _ensure_proposal_saved();
    void _refresh_autosave_label();
    // Saves, then stores a snapshot of exactly the text on screen. Store errors propagate.
    void _create_version(const QString& Label, const QString& Trigger, bool IsManual = false, bool IsPinned = false);

    // ---- Grant call and organisation pickers (screen_pickers.cpp) ----
    void _refresh_grant_call_combo(std::optional<qint64> SelectId = std::nullopt, bool DefaultToFirst = false);
    void _refresh_ngo_profile_combo(const QString& SelectOrganizationId = QString());
    void _on_grant_call_selected(int Index);
    void _on_ngo_profile_selected(int Index);
    // Reads the organisation profile and the linked grant call afresh before an AI request.
    void _refresh_ai_context();
    // True when the organisation has a name; otherwise says so in a warning.
    bool _require_ngo_profile();

    // ---- Status band refresh (screen_status.cpp) ----
    void _refresh_tone_label();
    QString _section_body_text(const QString& SectionName) const;
    void _schedule_panel_refresh();
    void _perform_panel_refresh();
    void _on_cursor_moved();

    // ---- Features the lifecycle calls that other work fills (screen_feature_hooks.cpp) ----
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
    // How many Contents cells changed (0 until templates fill it).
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
    void _on_budget_template_open(const QVariant& TemplateId);
    void _on_budget_total_edited(double Total);
    void _on_insert_budget_clicked();
    void _on_answer_insert_requested(int SnippetId);
    void _on_answer_edit_requested(int SnippetId);
    void _on_answer_manage_requested();
    void _on_answer_search_changed(const QString& SearchText);
    void _on_selection_action_requested(const QString& ActionKey);
    void _on_visual_edit_requested(int Position, const QString& VisualId);
    void _on_export_menu();

public:
    // ---- Page set-up (screen_page_setup.cpp) ----
    void _apply_document_margins_from_proposal();
    const Proposal* _header_footer_proposal() const;
    void _on_header_footer_clicked();
    // True with a proposal open; otherwise says so in a message box.
    bool _require_open_proposal();

    // ---- First pages (screen_first_pages.cpp) ----
    // The text area of one printed page: A4 less the proposal's margins and its header and
    // footer strips, in layout px; none without an open proposal.
    std::optional<QSizeF> _page_content_size() const;
    // Settles the cover and the Contents page of the open document. Made inside a caller's
    // open edit block (a section move), its changes undo with the caller's in one step.
    FirstPagesResult _settle_first_pages_in_edit_block();

    // ---- Import (screen_import.cpp): nothing waits until the import is built ----
    void _on_ai_state_changed_for_import(const QString& State);
    bool _resume_import_if_model_ready(bool IsAfterCheck = false);
    void _finish_import_generation();
    void _on_import_check_overdue();
    void _insert_pending_import_visuals();

    // ---- Sections of the open document (screen_sections.cpp) ----
    // (The live section list, the caret's section, the checklist repaint and adoption are
    // declared with the lifecycle's calls above.)
    static int _heading_level_for(const QString& Name);
    QSet<QString> _draggable_section_names(const QList<SectionStatus>& Sections) const;
    // Runs inside the move's edit block after the sections moved; an error leaves it.
    void _after_section_moved_in_edit_block();
    ContentsRowKey _import_contents_row_key() const;
    void _reorder_import_plan_to_document();

    // ---- Checklist actions (screen_sections.cpp) ----
    void _focus_heading(int HeadingStartPosition);
    void _flash_heading_highlight(int HeadingStartPosition);
    // Inserts SectionName's heading (and one empty paragraph) where the caret says; then
    // settles the first pages, repaints, focuses the heading and saves.
    void _insert_section_at_caret(const QString& SectionName, const QList<SectionStatus>& Sections, int Level);

    // ---- Generation hand-off (screen_generation.cpp) ----
    // Makes the text provider of a new batch; empty for the provider factory.
    TextProviderMaker _generation_provider_maker;
    bool _confirm_regenerate_if_needed(bool HasExistingText);
    void _start_generation_queue(const QStringList& SectionNames);
    QString _build_generated_section_extras(const QString& SectionName);
    void _on_queue_section_inserted(const QString& SectionName);
    void _on_queue_warming_up();
    void _on_queue_progress_changed(int CurrentIndex, int Total, const QString& SectionName);
    void _on_queue_section_completed(const QString& SectionName);
    void _on_queue_section_regenerated(const QString& SectionName);
    void _on_queue_section_failed(const QString& SectionName);
    void _on_queue_finished();
    // Marks the proposal the editor shows as gone: later deliveries of a running batch
    // are dropped. Called when another proposal is opened and after a reset.
    void _leave_open_document();

    // ---- Donor requirements and budget (screen_budget.cpp) ----
    // Runs the budget editor on Working; the accepted budget, or none when cancelled.
    std::function<std::optional<ProposalBudget>(const ProposalBudget& Working, const QList<BudgetTemplate>& Templates,
                                                int Decimals)>
        _budget_editor_runner;
    int _currency_decimals() const;
    void _save_budget();
    void _open_budget_template(std::optional<qint64> TemplateId, bool IsKeepCurrent = false);
    bool _is_template_already_applied(std::optional<qint64> TemplateId) const;
    void _open_budget_editor(const ProposalBudget& Working, const std::optional<BudgetTemplate>& AppliedTemplate);

    // ---- Calls into parts of the program that fill them later (screen_stand_ins.cpp) ----
    // Each is a screen method without effect until its feature is built.
    void _settle_first_pages(bool IsAnnounced = false);
    bool _refill_template_contents();
    void _save_import_plan();
    bool _new_section_starts_page(int Position) const;
    QString _template_section_hint(const QString& SectionName) const;
    QString _section_visuals_html(const QString& SectionName) const;
    int _update_budget_visuals();
    QList<QVariantMap> _evaluate_budget_caps(const QList<QVariantMap>& Compliance) const;
    QString _budget_table_html() const;
    void _show_budget_panel(const QList<BudgetTemplate>& Templates, const QString& SelectedName);
    QString _budget_tab_label() const;

    // ---- Writing aids: selection actions (screen_selection_actions.cpp) ----
    // The selection actions' text source, made on the worker thread (the factory's
    // readiness check may wait for the model server); tests put their own here.
    std::function<std::unique_ptr<AiTextProvider>()> _create_text_provider;
    // Whether the local model writes right now, answered without waiting; it picks the
    // working message.
    std::function<bool()> _is_model_in_use;
    void _connect_writing_aid_signals();
    void _on_selection_rewrite_finished(const QString& ActionKey, const QString& NewText);
    static QString _action_label(const QString& ActionKey);
    static QString _shorten_text(const QString& Text);
    // Hands a running selection worker to the thread keeper (the screen is going away).
    void _release_selection_worker();

    // ---- Writing aids: AI labels and AI Polish All (screen_ai_labels.cpp) ----
    void _on_clear_ai_labels_clicked();
    void _undo_if_alive();
    void _on_ai_polish_all_clicked();

    // ---- Writing aids: export menu (screen_export_menu.cpp; _on_export_menu is a slot) ----
    void _on_export_format_selected(const QString& FormatKey);

    // ---- Hooks of the import, chart and answer work (screen_writing_aid_hooks.cpp) ----
    // Until their own work lands these do the least the writing aids need.
    virtual bool _is_section_order_locked() const;
    bool _is_imported_proposal() const;
    // Whether the import side can write an imported proposal again; until it can, AI Polish
    // All gives every proposal the wording pass.
    bool _can_regenerate_imports() const;
    void _regenerate_all_import_sections();
    void _regenerate_imported_proposal();
    int _refresh_import_contents();
    virtual void _open_import_report();
    // Saving the selection as a reusable answer (the answer library's own work).
    void _on_save_snippet_requested();
    virtual int _count_sample_visuals() const;
};

// The number question of "Insert Table": Label ("Rows:" or "Columns:"), 1 to Maximum,
// starting at 3.
class QInputDialog;
std::unique_ptr<QInputDialog> make_table_size_dialog(QWidget* Parent, const QString& Label, int Maximum);

// Registers the proposal maker under "ProposalMaker", built with Context.
void register_proposal_maker_screen(const AppContext& Context);
