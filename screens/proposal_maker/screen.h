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
#include "screens/proposal_maker/generation/generation_queue.h"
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
// show and resize; screen_header.cpp, screen_empty_state.cpp, screen_editor_splitter.cpp,
// screen_right_panel.cpp, screen_lifecycle.cpp, screen_autosave.cpp, screen_pickers.cpp,
// screen_page_setup.cpp and screen_import.cpp the rest; screen_feature_hooks.cpp lists
// what the lifecycle calls of features still to come). GUI thread only.

// ---- Timings (milliseconds) -----------------------------------------------------------
inline constexpr int AUTOSAVE_DEBOUNCE_MS = 800;
inline constexpr int FORCED_AUTOSAVE_INTERVAL_MS = 12000;
inline constexpr int AUTOSAVE_LABEL_REFRESH_MS = 5000;
inline constexpr int TONE_DEBOUNCE_MS = 900;
inline constexpr int PANEL_REFRESH_DEBOUNCE_MS = 120;
inline constexpr int CONTENTS_REFRESH_DELAY_MS = 400;
inline constexpr int FORMAT_STATE_DEBOUNCE_MS = 60;
inline constexpr int AI_ACTION_MESSAGE_MS = 5000;

// ---- Chrome metrics (pixels) ----------------------------------------------------------
inline constexpr int CHROME_ROW_GAP_PX = 1;
inline constexpr int CHROME_BAR_VERTICAL_MARGIN_PX = 3;
inline constexpr int HEADER_CONTROL_HEIGHT_PX = 26;
inline constexpr int HEADER_COMBO_MAX_WIDTH = 240;
inline constexpr int RIBBON_BUTTON_HEIGHT_PX = 26;
inline constexpr int RIBBON_ICON_BUTTON_HEIGHT_PX = 26;
inline constexpr int RIBBON_FONT_FAMILY_WIDTH_PX = 130;
inline constexpr int RIBBON_FONT_SIZE_WIDTH_PX = 56;
inline constexpr int ZOOM_SLIDER_WIDTH_PX = 110;
inline constexpr int ZOOM_LABEL_MIN_WIDTH_PX = 48;
inline constexpr int CARD_RADIUS_PX = 12;
inline constexpr int TOOL_RADIUS_PX = RADIUS_INNER;
inline constexpr int BUTTON_RADIUS_PX = RADIUS_CONTROL;
inline constexpr int CHIP_RADIUS_PX = RADIUS_INNER;
inline constexpr int LABEL_WEIGHT = 500;
inline constexpr int STRONG_WEIGHT = 600;

// ---- Right panel ----------------------------------------------------------------------
inline constexpr int EDITOR_PANE_MIN_WIDTH = 640;
inline constexpr int RIGHT_PANEL_MIN_WIDTH = 380;
inline constexpr int RIGHT_PANEL_DEFAULT_WIDTH = 420;
inline constexpr int RIGHT_PANEL_DRAG_MIN_WIDTH = 100;
inline constexpr int RIGHT_PANEL_SHARE_PERCENT = 30;
inline constexpr int RIGHT_PANEL_TOGGLE_BUTTON_PX = 32;
inline constexpr int RIGHT_PANEL_TOGGLE_ICON_PX = 24;
inline constexpr int RIGHT_RAIL_TOGGLE_ICON_PX = 22;
extern const QString RIGHT_PANEL_COLLAPSED_SETTINGS_KEY;
extern const QString RIGHT_PANEL_WIDTH_SETTINGS_KEY;
extern const QString RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY;
extern const QString SECTIONS_TAB_LABEL;
extern const QString DONOR_REQS_TAB_LABEL;
extern const QString ANSWERS_TAB_LABEL;
// The Budget tab's label while the proposal has no budget.
extern const QString TAB_LABEL_EMPTY;
extern const QString TAB_ATTENTION_DOT;

// ---- Texts ----------------------------------------------------------------------------
extern const QString TEMPLATES_BUTTON_LABEL;
extern const QString TEMPLATES_BUTTON_TOOLTIP;
extern const QString IMPORT_BUTTON_LABEL;
extern const QString IMPORT_BUTTON_TOOLTIP;
extern const QString CLEAR_AI_LABELS_LABEL;
extern const QString CLEAR_AI_LABELS_TOOLTIP;
extern const QString POLISH_TOOLTIP_WORDING;
extern const QString POLISH_TOOLTIP_REGENERATE;
extern const QString NO_GRANT_CALL_TITLE;
extern const QString CREATED_BY;
extern const QString BUDGET_SECTION_NAME;
extern const QString WAITING_FOR_MODEL_REASON;

// Texts of the header's choosers and of a new proposal.
extern const QString NO_GRANT_CALL_ITEM;
extern const QString OPEN_PROPOSAL_PLACEHOLDER;
extern const QString PROFILE_INCOMPLETE_ITEM;
extern const QString GRANT_CALL_ITEM_PREFIX;
extern const QString UNTITLED_PROPOSAL_TITLE;

// Chip text of the AI status by runtime state; "{model}" takes the public model name.
extern const std::array<std::pair<AiModelState, QString>, 9> AI_STATUS_TEXT;

// The widest texts the status band's autosave label can show: before the first save, then
// the widest of each age form (59 s, 59 min, 23 h, over a day).
extern const std::array<QString, 5> AUTOSAVE_LABEL_SAMPLES;
// "Saved · <age> · offline"; the age shows at most two digits per unit (59 s, 59 min, 23 h)
// and a negative age (a clock set back) reads "just now".
QString autosave_label_text(double SecondsAgo);

// A side-panel tab label split into its name, whether it needs attention and its state:
// "Donor Reqs (5/7)" gives "Donor Reqs", true, "5 of 7 met"; "Budget ⚠" gives "Budget",
// true, "does not add up".
struct TabStateLabel {
    QString Name;
    bool NeedsAttention = false;
    QString State;
    bool operator==(const TabStateLabel&) const = default;
};
TabStateLabel split_tab_state_label(const QString& Label);

extern const std::array<QString, 1> WORD_COUNT_LABEL_SAMPLES;

// ---- Chrome style helpers (screen_style.cpp) ------------------------------------------

namespace screen_style {

// Fixes the widget's height and returns the same widget; nothing else changes.
template <class WidgetType>
WidgetType* _compact(WidgetType* Widget, int Height) {
    Widget->setFixedHeight(Height);
    return Widget;
}
// A flat bar frame addressed by its object name: square corners, no border (or a 1 px top
// rule), background Background or the "surface" colour.
QString _command_strip_stylesheet(const QString& ObjectName, const QString& Background = QString(),
                                  bool HasTopRule = false);
QString _ribbon_icon_stylesheet();
QString _ribbon_text_stylesheet(bool IsAccent = false, bool IsOutlined = false);
// A 14 px outline glyph before the label, heavier while the pointer is over the button.
void _add_leading_icon(QPushButton* Button, const QString& Glyph, const QString& Token = QStringLiteral("text"));
QString _status_chip_stylesheet(const QString& Background, const QString& Border, const QString& TextColor);
QString _muted_label_stylesheet();
QString _side_tabs_stylesheet();

}  // namespace screen_style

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

    // ---- Import state (the import itself is not built yet) ----
    QList<QObject*> _retired_import_generations;
    QTimer* _import_finish_timer = nullptr;
    bool _is_resuming_import = false;
    QTimer* _import_check_watchdog = nullptr;
    QTimer* _import_resume_timer = nullptr;

    // ---- Document state ----
    OpenProposal* _open = nullptr;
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

    // ---- Open proposal lifecycle ----
    OriginHintMap _origin_hints;
    QMap<QString, QString> _generation_badges;
    QPointer<GenerationQueueController> _generation_queue;

    // ---- Widgets ----
    QWidget* chrome_container = nullptr;
    QWidget* body_stack = nullptr;
    QVBoxLayout* _body_layout = nullptr;
    QFrame* empty_state_widget = nullptr;
    QSplitter* editor_splitter = nullptr;        // moved: RightPanel
    RightPanelRail* right_panel_rail = nullptr;  // moved: RightPanel
    QWidget* right_rail_column = nullptr;        // moved: RightPanel
    QPushButton* expand_panel_button = nullptr;  // moved: RightPanel

    // Header bar.
    QFrame* header_bar = nullptr;
    QLineEdit* title_input = nullptr;
    QComboBox* grant_call_combo = nullptr;
    QComboBox* ngo_profile_combo = nullptr;
    QWidget* header_identity_group = nullptr;
    QComboBox* open_proposal_combo = nullptr;
    QPushButton* new_blank_button = nullptr;
    QPushButton* import_button = nullptr;
    QPushButton* templates_button = nullptr;
    QWidget* header_open_group = nullptr;

    // Empty state.
    QPushButton* empty_state_start_button = nullptr;
    QPushButton* empty_state_templates_button = nullptr;
    QPushButton* empty_state_import_button = nullptr;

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
    QTimer* _contents_refresh_timer = nullptr;
    QTimer* _autosave_timer = nullptr;
    QTimer* _forced_autosave_timer = nullptr;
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
    QFrame* _build_header_bar();
    QFrame* _build_empty_state();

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

    // ---- Right panel (screen_right_panel.cpp: forwarders to RightPanel) ----
    void _set_tab_label(int Index, const QString& Label);
    void _apply_right_panel_mode();
    void _on_splitter_moved();
    void _schedule_default_split();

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
