#pragma once

#include <QPointer>
#include <QThread>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "models/proposal.h"
#include "platform/unsaved_work.h"
#include "screens/proposal_maker/maker_services.h"
#include "views/screen_contracts.h"

class AiLabels;
class AnswersFeature;
class AppContext;
class Autosave;
class BudgetFeature;
class DonorReqsController;
class EditorView;
class EmptyState;
class ExportCommand;
class FontGroup;
class FormatCommands;
class GenerationController;
class HeaderBar;
class ImportFeature;
class ContentsFollower;
class InsertPageCommand;
class MakerContext;
class MakerRoles;
class OpenProposal;
class PageLayoutFeature;
class PageSetup;
class Pickers;
class PreviewCommand;
class ProposalLifecycle;
class FindBar;
class Ribbon;
class RightPanel;
class SectionsController;
class SelectionActions;
class StatusBand;
class TemplatesFeature;
class ThemeCommand;
class VersionCommands;
class VisualEditing;

// The proposal maker screen: one proposal at a time on printed sheets, a header bar with
// the title and the grant call, profile and saved-proposal choosers above it, the right
// panel's tabs beside it, or a card that offers ways to begin while nothing is open.
//
// The screen composes its parts and lays them out (screen.cpp); each part owns its widgets,
// timers and behaviour. Every part works on the open document (MakerContext: the open
// proposal, its view, the stores; maker_context.h) and is given the few roles it asks of
// the others (one header each in roles/), which one object the screen owns answers
// (MakerRoles, maker_roles.cpp); no part knows another:
//   chrome/      header bar, empty state, ribbon, font group, format commands, status band
//   editor/      the page-view editor, made and owned behind the page view (EditorView,
//                which parts reach as MakerView, roles/maker_view.h), and the page set-up
//   panel/       right panel and rail, Sections, Donor Reqs
//   generation/  section drafting, selection actions, AI labels and AI Polish All
//   lifecycle/   opening and switching proposals, autosave, the choosers, the export command
//   page_layout/ the first pages' settling, Insert page, the preview, themes, and the
//                visuals: editing one in place, the budget charts, the sample count
//   versions/    Save version, the version history, comparing and restoring versions
// and the features that later work fills, each a small interface whose null object stands in
// until then: budget/, answers/, templates/, import/, page_layout/. The screen alone holds
// the features (screen_features.cpp puts one in place of another); a part asks a feature for
// its work through a role, or the screen wires the part's signal to it.
// The wiring between the parts is in screen_wiring.cpp.
// GUI thread only.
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
    // The import and the template picker, as their features offer them.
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

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    friend class ProposalMakerProbe;

    // ---- Construction (screen.cpp) ----
    void _build_ui();
    void _make_parts();
    void _on_app_about_to_quit();
    // The newest proposal opens on the first show when nothing is open yet.
    void _open_most_recent();

    // ---- Wiring between the parts (screen_wiring.cpp) ----
    void _connect_parts();
    void _bind_shortcuts();
    void _start_ai_status_check();
    void _on_ai_status_checked();
    // AI drafting switched on or off in Settings.
    void _on_settings_changed();
    void _on_ai_state_changed_for_import(const QString& State);

    // ---- Features that arrive later (screen_features.cpp) ----
    // Each takes the place of the one before: its tab page goes into the right panel where
    // the old one was, its signals are connected and its commands follow it.
    void _set_budget(std::unique_ptr<BudgetFeature> Feature);
    void _set_answers(std::unique_ptr<AnswersFeature> Feature);
    void _set_templates(std::unique_ptr<TemplatesFeature> Feature);
    void _set_import(std::unique_ptr<ImportFeature> Feature);
    void _set_page_layout(std::unique_ptr<PageLayoutFeature> Feature);
    void _replace_tab_page(int Index, QWidget* Page);
    // Enables the commands of the features that are there; the others stay disabled with
    // their tooltip.
    void _apply_feature_commands();

    // Points the roles at the parts and features in place now.
    void _bind_roles();

    MakerServices _services;
    OpenProposal* _open = nullptr;
    // The page view of the open proposal's text, as the view roles (the editor made and owned
    // behind them). Made before the parts and gone after them.
    std::unique_ptr<EditorView> _view;
    // The open document, its view and services, as every part is given them.
    std::unique_ptr<MakerContext> _document;
    // What the parts ask of each other, answered by the part that holds each. Made before the
    // parts and gone after them.
    std::unique_ptr<MakerRoles> _roles;

    // The parts, as the screen made them. Each is answered for through the roles; none knows
    // another. Null until made.
    HeaderBar* _header = nullptr;
    Ribbon* _ribbon = nullptr;
    FindBar* _find_bar = nullptr;
    FontGroup* _fonts = nullptr;
    FormatCommands* _format = nullptr;
    StatusBand* _status_band = nullptr;
    EmptyState* _empty = nullptr;
    PageSetup* _pages = nullptr;
    RightPanel* _panel = nullptr;
    SectionsController* _sections = nullptr;
    DonorReqsController* _donor_reqs = nullptr;
    GenerationController* _generation = nullptr;
    SelectionActions* _selection = nullptr;
    AiLabels* _labels = nullptr;
    Autosave* _autosave = nullptr;
    Pickers* _pickers = nullptr;
    ProposalLifecycle* _lifecycle = nullptr;
    ExportCommand* _export = nullptr;
    VisualEditing* _visuals = nullptr;
    InsertPageCommand* _insert_page = nullptr;
    ContentsFollower* _contents = nullptr;
    PreviewCommand* _preview = nullptr;
    ThemeCommand* _theme = nullptr;
    VersionCommands* _versions = nullptr;
    BudgetFeature* _budget = nullptr;
    AnswersFeature* _answers = nullptr;
    TemplatesFeature* _templates = nullptr;
    ImportFeature* _import = nullptr;
    PageLayoutFeature* _layout = nullptr;
    // The parent of every part that is not a widget (a child of the screen). Declared last so
    // that it goes first: the parts, and their connections with them, are gone before the
    // document and the stores they work on, and before the widgets come down.
    std::unique_ptr<QObject> _part_owner;
    // Whether the first show has had its chance to open the newest proposal.
    bool _has_auto_opened = false;
    // The running readiness check of the AI runtime, and whether the first show started it.
    QPointer<QThread> _ai_check_worker;
    bool _has_started_ai_status_check = false;
    bool _was_ai_on = false;
};

// Registers the proposal maker under "ProposalMaker", built with Context.
void register_proposal_maker_screen(const AppContext& Context);
