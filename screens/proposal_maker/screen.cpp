// The proposal maker's object, its construction order, the frame into which the chrome
// rows and the body go, and what it does when shown and resized.
#include "screens/proposal_maker/screen.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/context/app_context.h"
#include "core/locale/locale_service.h"
#include "core/look/theme.h"
#include "core/registry/screen_factory.h"
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_controller.h"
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
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/export_command.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/templates/templates_feature.h"
#include "widgets/accessibility.h"
#include "widgets/panel_toggle_icons.h"

// ---- Construction ---------------------------------------------------------------------

ProposalMakerScreen::ProposalMakerScreen(QWidget* parent) : ProposalMakerScreen(AppContext::for_program(), parent) {}

ProposalMakerScreen::ProposalMakerScreen(const AppContext& Context, QWidget* parent)
    : ProposalMakerScreenBase(parent), _services(Context) {
    _open = new OpenProposal(this);
    _parts.Services = &_services;
    _parts.Open = _open;
    _parts.Screen = this;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(_services.AiRuntime, &AiModelManager::StateChanged, this,
            &ProposalMakerScreen::_on_ai_state_changed_for_import);

    _import_resume_timer = new QTimer(this);
    _import_resume_timer->setSingleShot(true);
    connect(_import_resume_timer, &QTimer::timeout, this, [this] { _resume_import_if_model_ready(); });

    // Budget, Answers, Templates, Import: made before the right panel, which shows their tabs.
    _set_budget(std::make_unique<BudgetController>(_parts));
    _set_answers(std::make_unique<NullAnswers>());
    _set_templates(std::make_unique<NullTemplates>());
    _set_import(std::make_unique<NullImport>(*_open));

    if (auto* Application = QCoreApplication::instance()) {
        connect(Application, &QCoreApplication::aboutToQuit, this, &ProposalMakerScreen::_on_app_about_to_quit);
    }
    _has_auto_opened = false;

    _build_ui();
    _parts.Editor = editor;
    // Features: their commands as they say.
    _apply_feature_commands();
    // Generation, Selection, Labels
    _parts.Generation = new GenerationController(_parts, this);
    _parts.Selection = new SelectionActions(_parts, this);
    _parts.Labels = new AiLabels(_parts, clear_ai_labels_button, ai_polish_all_button, this);
    // Pages, Export
    _parts.Pages = new PageSetup(_parts, this, this);
    _parts.Export = new ExportCommand(_parts, this, this);
    // Saving, Choosers, Lifecycle
    _parts.Saving = new Autosave(_parts, this);
    _autosave_timer = _parts.Saving->autosave_timer();
    _parts.Choosers = new Pickers(_parts, grant_call_combo, ngo_profile_combo, this);
    _parts.Lifecycle = new ProposalLifecycle(_parts, title_input, open_proposal_combo, new_blank_button, this);
    connect(_open, &OpenProposal::Opened, this, &ProposalMakerScreen::ProposalOpened);
    _connect_signals();
    // Ribbon: the font group follows the caret; the format keys; Tab's way through the chrome
    _parts.Fonts->_connect_font_controls();
    _parts.Format->_bind_shortcuts();
    _parts.RibbonBar->_set_chrome_tab_order();
    _connect_writing_aid_signals();
    _parts.Choosers->_refresh_grant_call_combo(std::nullopt, true);
    _parts.Choosers->_refresh_ngo_profile_combo();
    _parts.Lifecycle->_refresh_open_proposal_combo(std::nullopt, true);
    _parts.Lifecycle->_show_empty_state();
}

const std::optional<Proposal>& ProposalMakerScreen::current_proposal() const {
    return _open->record();
}

ProposalMakerScreen::~ProposalMakerScreen() {
    _is_closing = true;
    _parts.Selection->_release_selection_worker();
    // The widgets outlive the stores and the open document while QWidget takes them down:
    // a field losing focus then must not save through a store already gone.
    const QList<QObject*> Descendants = findChildren<QObject*>();
    const QObject* LifecycleParts[] = {_parts.Saving, _parts.Choosers, _parts.Lifecycle};
    for (QObject* Descendant : Descendants) {
        QObject::disconnect(Descendant, nullptr, this, nullptr);
        for (const QObject* Part : LifecycleParts) {
            QObject::disconnect(Descendant, nullptr, Part, nullptr);
        }
    }
    // Panel: nor do the panel's parts answer widgets going down (no settings are written).
    for (QObject* Part : std::initializer_list<QObject*>{_parts.Panel, _parts.Sections, _parts.DonorReqs}) {
        for (QObject* Descendant : Descendants) {
            if (Part && Descendant != Part) {
                QObject::disconnect(Descendant, nullptr, Part, nullptr);
            }
        }
    }
}

void ProposalMakerScreen::_build_ui() {
    setObjectName(QStringLiteral("ProposalMakerScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ProposalMakerScreen{background:") + COLORS["window"] + QStringLiteral(";}"));

    auto* OuterLayout = new QVBoxLayout(this);
    OuterLayout->setContentsMargins(0, 0, 0, 0);
    OuterLayout->setSpacing(0);

    chrome_container = new QWidget;
    chrome_container->setObjectName(QStringLiteral("ProposalChrome"));
    chrome_container->setAttribute(Qt::WA_StyledBackground, true);
    chrome_container->setStyleSheet(QStringLiteral("QWidget#ProposalChrome{background:") + COLORS["border"] +
                                    QStringLiteral(";}"));
    auto* ChromeLayout = new QVBoxLayout(chrome_container);
    ChromeLayout->setContentsMargins(0, 0, 0, CHROME_ROW_GAP_PX);
    ChromeLayout->setSpacing(CHROME_ROW_GAP_PX);
    // HeaderBar
    auto* Header = new HeaderBar(_parts);
    _parts.Header = Header;
    header_bar = Header;
    title_input = Header->title_input();
    grant_call_combo = Header->grant_call_combo();
    ngo_profile_combo = Header->ngo_profile_combo();
    open_proposal_combo = Header->open_proposal_combo();
    new_blank_button = Header->new_blank_button();
    import_button = Header->import_button();
    templates_button = Header->templates_button();
    ChromeLayout->addWidget(header_bar);
    // Ribbon, with its font group and format commands
    _parts.Fonts = new FontGroup(_parts, this);
    _parts.Format = new FormatCommands(_parts, this);
    _parts.RibbonBar = new Ribbon(_parts);
    ai_polish_all_button = _parts.RibbonBar->ai_polish_all_button();
    clear_ai_labels_button = _parts.RibbonBar->clear_ai_labels_button();
    export_button = _parts.RibbonBar->export_button();
    ChromeLayout->addWidget(_parts.RibbonBar);
    OuterLayout->addWidget(chrome_container, 0);

    body_stack = new QWidget;
    auto* BodyRow = new QHBoxLayout(body_stack);
    BodyRow->setContentsMargins(0, 0, 0, 0);
    BodyRow->setSpacing(0);
    OuterLayout->addWidget(body_stack, 1);

    auto* BodyContent = new QWidget;
    _body_layout = new QVBoxLayout(BodyContent);
    _body_layout->setContentsMargins(0, 0, 0, 0);
    BodyRow->addWidget(BodyContent, 1);

    // EmptyState
    _parts.Empty = new EmptyState(_parts);
    empty_state_widget = _parts.Empty;
    _body_layout->addWidget(empty_state_widget, 0);
    // Panel
    editor = new ProposalEditor;
    _parts.Editor = editor;
    _parts.Panel = new RightPanel(_parts, editor, this, this, _parts.Budget->tab_page(), _parts.Answers->tab_page());
    editor_splitter = _parts.Panel->editor_splitter();
    editor_area = _parts.Panel->editor_area();
    right_panel_frame = _parts.Panel->frame();
    collapse_panel_button = _parts.Panel->collapse_button();
    right_tabs = _parts.Panel->tabs();
    sections_panel = _parts.Panel->sections_panel();
    donor_reqs_panel = _parts.Panel->donor_reqs_panel();
    budget_panel = _parts.Panel->budget_page();
    answer_panel = _parts.Panel->answer_page();
    donor_reqs_tab_index = _parts.Panel->donor_reqs_tab_index();
    budget_tab_index = _parts.Panel->budget_tab_index();
    answers_tab_index = _parts.Panel->answers_tab_index();
    right_panel_rail = _parts.Panel->rail();
    right_rail_column = _parts.Panel->rail_column();
    expand_panel_button = _parts.Panel->expand_button();
    _body_layout->addWidget(editor_splitter, 1);
    editor_splitter->hide();
    BodyRow->addWidget(right_rail_column, 0);
    // Status
    _parts.Status = new StatusBand(_parts, editor, this);
    autosave_label = _parts.Status->autosave_label();
    ai_action_label = _parts.Status->ai_action_label();
    donor_reqs_warning_label = _parts.Status->donor_reqs_warning_label();
    OuterLayout->addWidget(_parts.Status, 0);

    // Sections and Donor Reqs
    _parts.Sections = new SectionsController(_parts, sections_panel, this);
    _panel_refresh_timer = _parts.Sections->refresh_timer();
    _parts.DonorReqs = new DonorReqsController(_parts, donor_reqs_panel, this);

    _parts.Panel->_restore_right_panel_state();
}

bool ProposalMakerScreen::_is_alive() const {
    return !_is_closing;
}

void ProposalMakerScreen::_on_app_about_to_quit() {
    _is_closing = true;
}

// ---- Resize and show ------------------------------------------------------------------

void ProposalMakerScreen::resizeEvent(QResizeEvent* Event) {
    ProposalMakerScreenBase::resizeEvent(Event);
    if (_parts.Panel) {
        _parts.Panel->_on_screen_resized();
    }
}

void ProposalMakerScreen::showEvent(QShowEvent* Event) {
    ProposalMakerScreenBase::showEvent(Event);
    if (!Event->spontaneous()) {
        _schedule_default_split();
    }
    // The check may start the model server: nothing of it runs for a screen never shown.
    if (!_has_started_ai_status_check) {
        _has_started_ai_status_check = true;
        _start_ai_status_check();
    }
    if (_has_auto_opened || _open->record()) {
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
    const std::optional<GrantCall> GrantCallModel = _parts.Lifecycle->_load_grant_call(MostRecent->GrantCallId);
    _parts.Lifecycle->_open_proposal(*MostRecent, GrantCallModel, false);
}

// ---- Registration ---------------------------------------------------------------------

void register_proposal_maker_screen(const AppContext& Context) {
    register_screen(QStringLiteral("ProposalMaker"),
                    [Context] { return std::unique_ptr<QWidget>(new ProposalMakerScreen(Context)); });
}
