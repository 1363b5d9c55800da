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
#include <QVBoxLayout>
#include <exception>

#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "screens/proposal_maker/answers/answers_controller.h"
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_controller.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/chrome/header_bar.h"
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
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
#include "screens/proposal_maker/open_proposal.h"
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
#include "widgets/teardown.h"

// ---- Construction ---------------------------------------------------------------------

ProposalMakerScreen::ProposalMakerScreen(QWidget* parent) : ProposalMakerScreen(AppContext::for_program(), parent) {}

ProposalMakerScreen::ProposalMakerScreen(const AppContext& Context, QWidget* parent)
    : ProposalMakerScreenBase(parent), _services(Context) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _open = new OpenProposal(this);
    _parts.Services = &_services;
    _parts.Open = _open;
    _parts.Screen = this;
    _parts.Editor = new ProposalEditor;
    // The maker opens with the whole sheet width in view, also on a laptop screen.
    _parts.Editor->set_zoom_follows_pane(true);
    _document = std::make_unique<MakerDocument>(_services, *_open, *_parts.Editor, *this);

    // The features that later work fills come first: the right panel shows their tabs.
    MakerCommands& Roles = *this;
    _set_budget(std::make_unique<BudgetController>(*_document, Roles, Roles, Roles));
    _set_answers(std::make_unique<AnswersController>(*_document, Roles, Roles));
    if (QFileInfo::exists(_services.Templates.path())) {
        _set_templates(std::make_unique<TemplatesController>(*_document, Roles, Roles, Roles, Roles, Roles));
    } else {
        _set_templates(std::make_unique<NullTemplates>());
    }
    _set_import(std::make_unique<ImportController>(*_document, Roles, Roles, Roles, Roles, Roles, Roles, Roles));
    _set_page_layout(std::make_unique<PageLayout>(*_document, static_cast<MakerPages&>(*this)));

    _build_ui();
    _make_parts();
    _connect_parts();
    _apply_feature_commands();

    if (auto* Application = QCoreApplication::instance()) {
        connect(Application, &QCoreApplication::aboutToQuit, this, &ProposalMakerScreen::_on_app_about_to_quit);
    }
    _parts.Choosers->refresh_grant_call_combo(std::nullopt, true);
    _parts.Choosers->refresh_ngo_profile_combo();
    _parts.Lifecycle->refresh_open_proposal_combo(std::nullopt, true);
    _parts.Lifecycle->show_empty_state();
}

ProposalMakerScreen::~ProposalMakerScreen() {
    _parts.IsClosing = true;
    _document->set_closing();
    _parts.Selection->release_selection_worker();
    // The widgets outlive the stores and the open document while QWidget takes them down:
    // a field losing focus, or a splitter resized on the way down, must then reach no part
    // (nothing is saved through a store already gone, no setting is written).
    QList<QObject*> Receivers;
    for (QObject* Child : children()) {
        if (!Child->isWidgetType()) {
            Receivers.append(Child);
        }
    }
    release_descendant_connections(this, Receivers);
}

// The rows of the screen: the chrome (header bar, ribbon), the body (the empty state or the
// editor with the right panel, and the rail beside them) and the status band.
void ProposalMakerScreen::_build_ui() {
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
    _parts.Header = new HeaderBar(*_document);
    ChromeLayout->addWidget(_parts.Header);
    _parts.Fonts = new FontGroup(*_document, this);
    _parts.Format = new FormatCommands(*_document, *this, this);
    _parts.RibbonBar =
        new Ribbon(*_document, *this, *_parts.Format, _parts.Fonts->family_combo(), _parts.Fonts->size_combo());
    ChromeLayout->addWidget(_parts.RibbonBar);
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

    _parts.Empty = new EmptyState(*_document, *this);
    BodyLayout->addWidget(_parts.Empty, 0);
    _parts.Panel = new RightPanel(*_document, this, _parts.Budget->tab_page(), _parts.Answers->tab_page());
    BodyLayout->addWidget(_parts.Panel->editor_splitter(), 1);
    _parts.Panel->editor_splitter()->hide();
    BodyRow->addWidget(_parts.Panel->rail_column(), 0);

    _parts.Status = new StatusBand(*_document, *this, this);
    OuterLayout->addWidget(_parts.Status, 0);
}

// The parts without a place in the layout, in the order they need each other.
void ProposalMakerScreen::_make_parts() {
    _parts.Visuals = new VisualEditing(*_document, *this, *this, this);
    _parts.InsertPage =
        new InsertPageCommand(*_document, *this, *this, *this, *this, _parts.RibbonBar->insert_page_button(), this);
    _parts.Sections = new SectionsController(*_document, *this, *this, *this, *this, *this, *this, *this,
                                             _parts.Panel->sections_panel(), this);
    _parts.DonorReqs = new DonorReqsController(*_document, *this, _parts.Panel->donor_reqs_panel(),
                                               _parts.Status->donor_reqs_warning_label(), this);
    _parts.Panel->restore_right_panel_state();

    _parts.Generation =
        new GenerationController(*_document, *this, *this, *this, *this, *this, _parts.Panel->sections_panel(), this);
    _parts.Selection = new SelectionActions(*_document, *this, *this, *this, *this, *this, this);
    _parts.Labels =
        new AiLabels(*_document, *this, *this, *this, *this, *this, _parts.RibbonBar->clear_ai_labels_button(),
                     _parts.RibbonBar->ai_polish_all_button(), this);
    _parts.Pages = new PageSetup(*_document, *this, *this, this, this);
    _parts.Export =
        new ExportCommand(*_document, *this, *this, *this, *this, *this, _parts.RibbonBar->export_button(), this);
    _parts.Preview = new PreviewCommand(*_document, *this, this);
    _parts.Saving = new Autosave(*_document, *this, *this, this);
    _parts.Choosers = new Pickers(*_document, *this, *this, *this, *this, _parts.Header->grant_call_combo(),
                                  _parts.Header->ngo_profile_combo(), this);
    _parts.Theme = new ThemeCommand(*_document, *this, *this, *this, this);
    _parts.Versions = new VersionCommands(*_document, *this, *this, *this, *this, *this, *this, *this, this);
    _parts.Lifecycle = new ProposalLifecycle(*_document, *this, *this, *this, *this, *this, *this, *this, *this,
                                             _parts.Header->title_input(), _parts.Header->open_proposal_combo(),
                                             _parts.Header->new_blank_button(), this);
}

void ProposalMakerScreen::_on_app_about_to_quit() {
    // Sections of an import still being written wait for the model when the program starts
    // again; they are marked so before the pending work is stored.
    _parts.Import->leave_open_document();
    _parts.IsClosing = true;
    _document->set_closing();
}

// ---- Hand-offs --------------------------------------------------------------------------

bool ProposalMakerScreen::open_blank_proposal() {
    return _parts.Lifecycle->open_blank_proposal();
}

bool ProposalMakerScreen::open_saved_proposal(int ProposalId) {
    return _parts.Lifecycle->open_saved_proposal(ProposalId);
}

bool ProposalMakerScreen::open_new_from_grant_call(int GrantCallId) {
    return _parts.Lifecycle->open_new_from_grant_call(GrantCallId);
}

void ProposalMakerScreen::close_after_reset() {
    _parts.Lifecycle->close_after_reset();
}

bool ProposalMakerScreen::is_importing() const {
    return _parts.Import->state().is_importing();
}

QStringList ProposalMakerScreen::save_pending_changes() {
    return _parts.Saving->save_pending_changes();
}

void ProposalMakerScreen::import_existing_proposal() {
    _parts.Import->import_existing_proposal();
}

void ProposalMakerScreen::open_template_picker() {
    _parts.Templates->open_template_picker();
}

bool ProposalMakerScreen::is_right_panel_collapsed() const {
    return _parts.Panel->is_right_panel_collapsed();
}

void ProposalMakerScreen::collapse_right_panel(bool IsRemembered) {
    _parts.Panel->collapse_right_panel(IsRemembered);
}

void ProposalMakerScreen::expand_right_panel(std::optional<int> TabIndex) {
    _parts.Panel->expand_right_panel(TabIndex);
}

void ProposalMakerScreen::toggle_right_panel() {
    _parts.Panel->toggle_right_panel();
}

std::pair<int, int> ProposalMakerScreen::default_split_sizes(int Total) const {
    return _parts.Panel->default_split_sizes(Total);
}

const std::optional<Proposal>& ProposalMakerScreen::current_proposal() const {
    return _open->record();
}

// ---- Resize and show ------------------------------------------------------------------

void ProposalMakerScreen::resizeEvent(QResizeEvent* Event) {
    ProposalMakerScreenBase::resizeEvent(Event);
    if (_parts.Panel) {
        _parts.Panel->on_screen_resized();
    }
}

void ProposalMakerScreen::showEvent(QShowEvent* Event) {
    ProposalMakerScreenBase::showEvent(Event);
    if (!Event->spontaneous()) {
        _parts.Panel->schedule_default_split();
    }
    // The check may start the model server: nothing of it runs for a screen never shown,
    // nor while the writer has the AI switched off.
    if (!_has_started_ai_status_check && _services.Config.use_slm) {
        _has_started_ai_status_check = true;
        _start_ai_status_check();
    } else if (!_services.Config.use_slm) {
        // Nothing is being checked: the chip says the AI is off, not "Checking AI…".
        _parts.RibbonBar->refresh_ai_status_chip();
    }
    _open_most_recent();
}

void ProposalMakerScreen::_open_most_recent() {
    if (_has_auto_opened || _open->is_open()) {
        return;
    }
    _has_auto_opened = true;
    QList<Proposal> Rows;
    try {
        Rows = _services.Proposals.list_all();
    } catch (const std::exception&) {
        return;
    }
    if (Rows.isEmpty() || !Rows.first().Id) {
        return;
    }
    const std::optional<Proposal> MostRecent = _services.Proposals.get_by_id(*Rows.first().Id);
    if (!MostRecent) {
        return;
    }
    const std::optional<GrantCall> GrantCallModel = _parts.Lifecycle->load_grant_call(MostRecent->GrantCallId);
    _parts.Lifecycle->open_proposal(*MostRecent, GrantCallModel, false);
}

// ---- Registration ---------------------------------------------------------------------

void register_proposal_maker_screen(const AppContext& Context) {
    register_screen(QStringLiteral("ProposalMaker"),
                    [Context] { return std::unique_ptr<QWidget>(new ProposalMakerScreen(Context)); });
}
