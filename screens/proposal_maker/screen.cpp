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
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"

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

    _import_finish_timer = new QTimer(this);
    _import_finish_timer->setSingleShot(true);
    connect(_import_finish_timer, &QTimer::timeout, this, &ProposalMakerScreen::_finish_import_generation);
    _import_check_watchdog = new QTimer(this);
    _import_check_watchdog->setSingleShot(true);
    connect(_import_check_watchdog, &QTimer::timeout, this, &ProposalMakerScreen::_on_import_check_overdue);
    _import_resume_timer = new QTimer(this);
    _import_resume_timer->setSingleShot(true);
    connect(_import_resume_timer, &QTimer::timeout, this, [this] { _resume_import_if_model_ready(); });

    _import_visuals_timer = new QTimer(this);
    _import_visuals_timer->setSingleShot(true);
    connect(_import_visuals_timer, &QTimer::timeout, this, &ProposalMakerScreen::_insert_pending_import_visuals);

    if (auto* Application = QCoreApplication::instance()) {
        connect(Application, &QCoreApplication::aboutToQuit, this, &ProposalMakerScreen::_on_app_about_to_quit);
    }
    _has_auto_opened = false;

    _build_ui();
    _parts.Editor = editor;
    _connect_signals();
    _connect_font_controls();
    _connect_writing_aid_signals();
    _refresh_grant_call_combo(std::nullopt, true);
    _refresh_ngo_profile_combo();
    _refresh_open_proposal_combo(std::nullopt, true);
    _show_empty_state();
}

const std::optional<Proposal>& ProposalMakerScreen::current_proposal() const {
    return _open->record();
}

ProposalMakerScreen::~ProposalMakerScreen() {
    _is_closing = true;
    _release_selection_worker();
    // The widgets outlive the stores and the open document while QWidget takes them down:
    // a field losing focus then must not save through a store already gone.
    const QList<QObject*> Descendants = findChildren<QObject*>();
    for (QObject* Descendant : Descendants) {
        QObject::disconnect(Descendant, nullptr, this, nullptr);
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
    header_bar = _build_header_bar();
    ChromeLayout->addWidget(header_bar);
    ribbon = _build_ribbon();
    ChromeLayout->addWidget(ribbon);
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

    empty_state_widget = _build_empty_state();
    _body_layout->addWidget(empty_state_widget, 0);
    // Panel
    editor = new ProposalEditor;
    _parts.Editor = editor;
    _parts.Panel = new RightPanel(_parts, editor, this, this);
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
    OuterLayout->addWidget(_build_status_bar(), 0);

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
    const std::optional<GrantCall> GrantCallModel = _load_grant_call(MostRecent->GrantCallId);
    _open_proposal(*MostRecent, GrantCallModel, false);
}

// ---- Registration ---------------------------------------------------------------------

void register_proposal_maker_screen(const AppContext& Context) {
    register_screen(QStringLiteral("ProposalMaker"),
                    [Context] { return std::unique_ptr<QWidget>(new ProposalMakerScreen(Context)); });
}
