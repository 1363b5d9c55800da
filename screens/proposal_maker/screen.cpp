// The proposal maker's object: it makes its parts in order, lays them out (the chrome rows,
// the body with the empty state or the editor and its panel, the status band) and hands the
// main window's requests to the parts that answer them.
#include "screens/proposal_maker/screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/answers/answers_controller.h"
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_controller.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/find_bar.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/chrome/header_bar.h"
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/generation/ai_labels.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/generation/selection_actions.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/export_command.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_roles.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/contents_follower.h"
#include "screens/proposal_maker/page_layout/insert_page_command.h"
#include "screens/proposal_maker/page_layout/page_layout.h"
#include "screens/proposal_maker/page_layout/preview_command.h"
#include "screens/proposal_maker/page_layout/theme_command.h"
#include "screens/proposal_maker/page_layout/visual_editing.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "screens/proposal_maker/templates/templates_feature.h"
#include "screens/proposal_maker/versions/version_commands.h"
#include "storage/context/app_context.h"

// ---- Construction ---------------------------------------------------------------------

ProposalMakerScreen::ProposalMakerScreen(QWidget* parent) : ProposalMakerScreen(AppContext::for_program(), parent) {}

ProposalMakerScreen::ProposalMakerScreen(const AppContext& Context, QWidget* parent)
    : ProposalMakerScreenBase(parent), _services(Context) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _open = new OpenProposal(this);
    _part_owner = std::make_unique<QObject>(this);
    _view = EditorView::for_open_proposal(*_open);
    // The roles come before the parts that are given them, and are bound to them once made.
    _roles = std::make_unique<MakerRoles>();
    _document = std::make_unique<MakerContext>(_services, *_open, *_view, *this);

    // The features that later work fills come first: the right panel shows their tabs.
    MakerRoles& Roles = *_roles;
    _set_budget(std::make_unique<BudgetController>(*_document, Roles, Roles));
    _set_answers(std::make_unique<AnswersController>(*_document, Roles));
    if (QFileInfo::exists(_services.Templates.path())) {
        _set_templates(std::make_unique<TemplatesController>(*_document, Roles, Roles, Roles));
    } else {
        _set_templates(std::make_unique<NullTemplates>());
    }
    _set_import(std::make_unique<ImportController>(*_document, *_view, Roles, Roles, Roles, Roles, Roles));
    _set_page_layout(std::make_unique<PageLayout>(*_document, static_cast<MakerPages&>(Roles)));

    _build_ui();
    _make_parts();
    _bind_roles();
    _connect_parts();
    _apply_feature_commands();

    if (auto* Application = QCoreApplication::instance()) {
        connect(Application, &QCoreApplication::aboutToQuit, this, &ProposalMakerScreen::_on_app_about_to_quit);
    }
    _pickers->refresh_grant_call_combo(std::nullopt, true);
    _pickers->refresh_ngo_profile_combo();
    _lifecycle->refresh_open_proposal_combo(std::nullopt, true);
    _lifecycle->show_empty_state();
    _ribbon->refresh_polish_button_tooltip();
}

// The parts go with their owner, the last member, before the stores and the open document
// and before QWidget takes the widgets down: a field losing its focus, or a splitter resized
// on the way down, then reaches no part.
ProposalMakerScreen::~ProposalMakerScreen() {
    _document->set_closing();
    _selection->release_selection_worker();
    // The open proposal, and its text with it, goes before the widgets: the editor lets go of
    // the text first, telling no one.
    _view->release_text();
}

// The rows of the screen: the chrome (header bar, ribbon), the body (the empty state or the
// editor with the right panel, and the rail beside them) and the status band.
void ProposalMakerScreen::_build_ui() {
    QObject* const Parts = _part_owner.get();
    MakerRoles& Roles = *_roles;
    setObjectName(QStringLiteral("ProposalMakerScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ProposalMakerScreen{background:") + COLORS["window"] + QStringLiteral(";}"));

    auto* OuterLayout = new QVBoxLayout(this);
    OuterLayout->setContentsMargins(0, 0, 0, 0);
    OuterLayout->setSpacing(0);

    auto* Chrome = new QWidget;
    Chrome->setObjectName(QStringLiteral("ProposalChrome"));
    Chrome->setAttribute(Qt::WA_StyledBackground, true);
    Chrome->setStyleSheet(QStringLiteral("QWidget#ProposalChrome{background:") + COLORS["border"] +
                          QStringLiteral(";}"));
    auto* ChromeLayout = new QVBoxLayout(Chrome);
    ChromeLayout->setContentsMargins(0, 0, 0, CHROME_ROW_GAP_PX);
    ChromeLayout->setSpacing(CHROME_ROW_GAP_PX);
    _header = new HeaderBar(*_document);
    ChromeLayout->addWidget(_header);
    _fonts = new FontGroup(*_document, Parts);
    _format = new FormatCommands(*_document, *_view, Parts);
    _ribbon = new Ribbon(*_document, Roles, *_format, _fonts->family_combo(), _fonts->size_combo());
    ChromeLayout->addWidget(_ribbon);
    _find_bar = new FindBar(_view->text_view());
    ChromeLayout->addWidget(_find_bar);
    // The text edit scrolls to a match as its one column has it; the page view then shows it
    // on its sheet, once that scroll is done.
    connect(_find_bar, &FindBar::MatchSelected, &_view->editor(), &ProposalEditor::ensure_caret_visible,
            Qt::QueuedConnection);
    OuterLayout->addWidget(Chrome, 0);

    auto* Body = new QWidget;
    auto* BodyRow = new QHBoxLayout(Body);
    BodyRow->setContentsMargins(0, 0, 0, 0);
    BodyRow->setSpacing(0);
    OuterLayout->addWidget(Body, 1);

    auto* BodyContent = new QWidget;
    auto* BodyLayout = new QVBoxLayout(BodyContent);
    BodyLayout->setContentsMargins(0, 0, 0, 0);
    BodyRow->addWidget(BodyContent, 1);

    _empty = new EmptyState(*_document, Roles);
    BodyLayout->addWidget(_empty, 0);
    // The Budget and Answers pages are made when their tab first shows.
    _panel = new RightPanel(
        *_document, _view->widget(), Parts, [this] { return _budget->tab_page(); },
        [this] { return _answers->tab_page(); });
    BodyLayout->addWidget(_panel->editor_splitter(), 1);
    _panel->editor_splitter()->hide();
    BodyRow->addWidget(_panel->rail_column(), 0);

    _status_band = new StatusBand(*_document, this);
    OuterLayout->addWidget(_status_band, 0);
}

// The parts without a place in the layout, in the order they need each other.
void ProposalMakerScreen::_make_parts() {
    QObject* const Parts = _part_owner.get();
    MakerRoles& Roles = *_roles;
    _visuals = new VisualEditing(*_document, Roles, Parts);
    // Whichever Contents page the proposal holds follows every change that moves the pages.
    _contents = new ContentsFollower(*_document, Parts);
    // A long import's landing and writing change the document in many turns; a numbering
    // between them would read the whole document again each time.
    _contents->hold_while([this] { return _roles->is_importing(); });
    // Each numbers only a Contents page of its own kind; whichever feature is in place is asked.
    connect(_contents, &ContentsFollower::NumbersDue, this, [this] {
        _roles->refresh_template_contents();
        _roles->refresh_import_contents();
    });
    _insert_page = new InsertPageCommand(*_document, Roles, Roles, *_contents, _ribbon->insert_page_button(), Parts);
    _sections = new SectionsController(*_document, Roles, Roles, Roles, Roles, Roles, _panel->sections_panel(), Parts);
    _donor_reqs = new DonorReqsController(*_document, Roles, _panel->donor_reqs_panel(),
                                          _status_band->donor_reqs_warning_label(), Parts);
    _panel->restore_right_panel_state();

    _generation = new GenerationController(*_document, *_view, Roles, Roles, Roles, Roles, Roles,
                                           _panel->sections_panel(), Parts);
    _selection = new SelectionActions(*_document, Roles, Roles, Parts);
    _labels = new AiLabels(*_document, Roles, Roles, _ribbon->clear_ai_labels_button(), _ribbon->ai_polish_all_button(),
                           Parts);
    _pages = new PageSetup(*_document, *_view, Roles, this, Parts);
    _export =
        new ExportCommand(*_document, Roles, Roles, Roles, Roles, Roles, *_donor_reqs, _ribbon->export_button(), Parts);
    _preview = new PreviewCommand(*_document, Parts);
    _autosave = new Autosave(*_document, Parts);
    _pickers = new Pickers(*_document, Roles, _header->grant_call_combo(), _header->ngo_profile_combo(), Parts);
    _theme = new ThemeCommand(*_document, *_view, Roles, Parts);
    _versions = new VersionCommands(*_document, Roles, Roles, Roles, Parts);
    _lifecycle = new ProposalLifecycle(*_document, *_view, Roles, Roles, Roles, Roles, Roles, Roles, Roles,
                                       _header->title_input(), _header->open_proposal_combo(),
                                       _header->new_blank_button(), Parts);
    _lifecycle->guard_page_input(_view->widget());
}

void ProposalMakerScreen::_bind_roles() {
    MakerParts Parts;
    Parts.Band = _status_band;
    Parts.Saver = _autosave;
    Parts.Pages = _pages;
    Parts.Visuals = _visuals;
    Parts.Format = _format;
    Parts.Lifecycle = _lifecycle;
    Parts.Choosers = _pickers;
    Parts.Generation = _generation;
    Parts.Tools = _ribbon;
    Parts.Panel = _panel;
    Parts.Empty = _empty;
    Parts.DonorReqs = _donor_reqs;
    Parts.Fonts = _fonts;
    Parts.Budget = _budget;
    Parts.Templates = _templates;
    Parts.Import = _import;
    Parts.Layout = _layout;
    _roles->bind(Parts);
}

void ProposalMakerScreen::_on_app_about_to_quit() {
    // Sections of an import still being written wait for the model when the program starts
    // again; they are marked so before the pending work is stored.
    _import->leave_open_document();
    _document->set_closing();
}

// ---- Hand-offs --------------------------------------------------------------------------

bool ProposalMakerScreen::open_blank_proposal() {
    return _lifecycle->open_blank_proposal();
}

bool ProposalMakerScreen::open_saved_proposal(int ProposalId) {
    return _lifecycle->open_saved_proposal(ProposalId);
}

bool ProposalMakerScreen::open_new_from_grant_call(int GrantCallId) {
    return _lifecycle->open_new_from_grant_call(GrantCallId);
}

void ProposalMakerScreen::close_after_reset() {
    _lifecycle->close_after_reset();
}

bool ProposalMakerScreen::is_importing() const {
    return _roles->is_importing();
}

QStringList ProposalMakerScreen::save_pending_changes() {
    return _autosave->save_pending_changes();
}

void ProposalMakerScreen::import_existing_proposal() {
    _import->import_existing_proposal();
}

void ProposalMakerScreen::open_template_picker() {
    _templates->open_template_picker();
}

bool ProposalMakerScreen::is_right_panel_collapsed() const {
    return _panel->is_right_panel_collapsed();
}

void ProposalMakerScreen::collapse_right_panel(bool IsRemembered) {
    _panel->collapse_right_panel(IsRemembered);
}

void ProposalMakerScreen::expand_right_panel(std::optional<int> TabIndex) {
    _panel->expand_right_panel(TabIndex);
}

void ProposalMakerScreen::toggle_right_panel() {
    _panel->toggle_right_panel();
}

std::pair<int, int> ProposalMakerScreen::default_split_sizes(int Total) const {
    return _panel->default_split_sizes(Total);
}

const std::optional<Proposal>& ProposalMakerScreen::current_proposal() const {
    return _open->record();
}

// ---- Resize and show ------------------------------------------------------------------

void ProposalMakerScreen::resizeEvent(QResizeEvent* Event) {
    ProposalMakerScreenBase::resizeEvent(Event);
    if (_panel) {
        _panel->on_screen_resized();
    }
}

void ProposalMakerScreen::showEvent(QShowEvent* Event) {
    ProposalMakerScreenBase::showEvent(Event);
    if (!Event->spontaneous()) {
        _panel->schedule_default_split();
    }
    // The check may start the model server: nothing of it runs for a screen never shown,
    // nor while the writer has the AI switched off.
    if (!_has_started_ai_status_check && _services.is_ai_on()) {
        _has_started_ai_status_check = true;
        _start_ai_status_check();
    } else if (!_services.is_ai_on()) {
        // Nothing is being checked: the chip says the AI is off, not "Checking AI…".
        _ribbon->refresh_ai_status_chip();
    }
    // The most recent proposal is looked up in a turn after the show: reading the stored
    // list, and a long proposal's length, takes a while once long imports are stored, and the
    // window is shown first. A timer, not a queued call: the event loop paints and takes the
    // writer's input before it.
    if (!_has_auto_opened) {
        auto* AutoOpen = new QTimer(this);
        AutoOpen->setSingleShot(true);
        connect(AutoOpen, &QTimer::timeout, this, [this, AutoOpen] {
            AutoOpen->deleteLater();
            _open_most_recent();
        });
        AutoOpen->start(0);
    }
}

void ProposalMakerScreen::_open_most_recent() {
    // A proposal handed over since the show (still being read, or opened) is kept.
    if (_has_auto_opened || _open->is_open() || _lifecycle->is_opening()) {
        return;
    }
    _has_auto_opened = true;
    QList<ProposalTitle> Rows;
    try {
        // The ids alone, newest first: no proposal's text is read to pick one.
        Rows = _services.Proposals.list_titles();
    } catch (const std::exception&) {
        return;
    }
    // The newest one that can be read: a row that cannot be is passed over, as the list of
    // whole records passed over it.
    for (const ProposalTitle& Row : Rows) {
        try {
            if (_lifecycle->open_long_from_store(Row.Id)) {
                return;
            }
            const std::optional<Proposal> MostRecent = _services.Proposals.get_by_id(Row.Id);
            if (!MostRecent) {
                return;
            }
            _lifecycle->open_stored_proposal(*MostRecent, _lifecycle->load_grant_call(MostRecent->GrantCallId));
            return;
        } catch (const UnreadableRowError& Error) {
            log_exception(QStringLiteral("Skipped proposal %1 while opening the most recent").arg(Row.Id), Error);
        }
    }
}

// ---- Registration ---------------------------------------------------------------------

void register_proposal_maker_screen(const AppContext& Context) {
    register_screen(QStringLiteral("ProposalMaker"),
                    [Context] { return std::unique_ptr<QWidget>(new ProposalMakerScreen(Context)); });
}
