/*
 * Sets up the Funders page and handles the events that make it list funds again. The constructor
 * fills each dependency the options leave out and builds the widgets, but the rows wait for the
 * first show event. Showing the page, changing the organisation and "Find again" all lead to
 * _refresh, and the last two first drop the work in flight so that old results cannot land. On
 * destruction the workers still held are cut off from the screen and handed to the thread keeper.
 * Registration ties a new screen to the context's database and locale service.
 */
#include "screens/funder_finder/screen.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "platform/app_paths.h"
#include "platform/locale/locale_service.h"
#include "platform/locale/region_detect.h"
#include "platform/thread_keeper.h"
#include "storage/context/app_context.h"
#include "storage/repositories/budget_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "utils/text_utils.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Start fresh over the program's own stores.
class WorkspaceStartFresh : public StartFreshService {
public:
    explicit WorkspaceStartFresh(std::shared_ptr<WorkspaceResetStores> Stores) : _reset(std::move(Stores)) {}
    // Plan and run both go to the one WorkspaceReset held here, so counting and deleting work over
    // the same stores.
    ResetPlan plan(const QString& OrganizationId, const QStringList& FundNames) override {
        return _reset.plan(OrganizationId, FundNames);
    }
    ResetResult run(const ResetPlan& Plan) override { return _reset.run(Plan); }

private:
    WorkspaceReset _reset;
};

// A folder given in the options wins, even an empty string, since only the presence of the
// optional is tested. Otherwise the folder sits beside the database: "/data/app/main.db" gives
// "/data/app/fund_calls". Without a database path it goes into the data folder.
QString cache_folder(const FunderFinderOptions& Options) {
    if (Options.CacheDir) {
        return *Options.CacheDir;
    }
    const QString Base =
        Options.DbPath.isEmpty() ? data_dir_path() : QFileInfo(Options.DbPath).absoluteDir().absolutePath();
    return QDir(Base).filePath(QStringLiteral("fund_calls"));
}

// The constructor and set_organization both pass ids through here, so an empty id and the default
// id compare as the same organisation and switching between them does nothing.
QString organization_or_default(const QString& OrganizationId) {
    return OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
}

}  // namespace

// The function options are tested for being callable, but FetchPage and FeedSources for being
// present. An empty fetcher or an empty list that was given is therefore kept, and turns that
// reading off instead of bringing back the default. Both caches use the same folder.
FunderFinderScreen::FunderFinderScreen(QWidget* Parent, FunderFinderOptions Options)
    : FunderFinderScreenBase(Parent),
      _profiles(Options.DbPath),
      _calls(Options.DbPath),
      _organization_id(organization_or_default(Options.OrganizationId)),
      _settings_reader(Options.SettingsReader ? Options.SettingsReader : &FunderFinderScreen::_read_live_settings),
      _open_url(Options.OpenUrl ? Options.OpenUrl : &funder_finder::_default_open_url),
      _catalog(Options.Catalog),
      _detect_territory(Options.DetectTerritory ? Options.DetectTerritory
                                                : TerritoryDetector([] { return detect_territory(); })),
      _fetch_page(Options.FetchPage ? *Options.FetchPage : PageFetcher(&fetch_page)),
      _feed_sources(Options.FeedSources ? *Options.FeedSources : default_feed_sources()),
      _cache(cache_folder(Options)),
      _feed_cache(cache_folder(Options)),
      _reset(Options.Reset),
      _confirm_reset(Options.ConfirmReset),
      _reset_preflight([] { return QString(); }) {
    setObjectName(QStringLiteral("FunderFinderScreen"));
    // A plain QWidget subclass paints a style sheet background only with this attribute. The rule
    // below selects by the object name set above, so renaming the object would lose the
    // background; the selector also keeps the rule off the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("#FunderFinderScreen{background:") + COLORS["window"] + QStringLiteral(";}"));
    // Runs in the body because the default reset is built from _calls and _cache, which have to be
    // constructed first.
    if (!_reset) {
        // Shares the screen's grant call store and call cache.
        _reset = std::make_shared<WorkspaceStartFresh>(std::make_shared<RepositoryWorkspaceResetStores>(
            ProposalRepository(Options.DbPath), _calls, BudgetRepository(Options.DbPath), _cache));
    }
    if (!_confirm_reset) {
        // The lambda holds a bare pointer to the screen, which is sound because the screen itself
        // owns the function.
        _confirm_reset = [this](const ResetPlan& Plan) { return _ask_to_reset(Plan); };
    }
    _build_ui();
}

FunderFinderScreen::~FunderFinderScreen() {
    // A running worker must outlive the screen: the keeper deletes it once it ends.
    for (QThread* Thread : std::as_const(_live_threads)) {
        // Cut first, so that no signal from a worker can reach a slot of a screen that is being
        // destroyed.
        Thread->disconnect(this);
        keep_thread_until_finished(Thread);
    }
}

// Creates the widgets from top to bottom: status line, actions, filter band, count and scrolling
// list. The handlers use these pointers unchecked, so this has to run once, before any event
// reaches the screen.
void FunderFinderScreen::_build_ui() {
    auto* Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(16, 16, 16, 16);
    Outer->setSpacing(8);

    _status_label = new QLabel(this);
    _status_label->setObjectName(QStringLiteral("FundStatus"));
    // Country, listing and fund names reach this line: never read as markup.
    _status_label->setTextFormat(Qt::PlainText);
    _status_label->setWordWrap(true);
    _status_label->setFont(FontManager::create_font(QStringLiteral("medium")));
    _status_label->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral(";"));
    _status_label->setAccessibleName(QStringLiteral("Fund match status"));
    Outer->addWidget(_status_label);

    auto* Actions = new QHBoxLayout();
    Actions->setSpacing(8);
    // Each call appends to the action row, so the order of the calls is the order on screen, and
    // the stretch added between them pushes the later buttons to the right. Text is the translated
    // caption, while Name is the untranslated accessible name.
    const auto add_button = [this, Actions](const QString& Text, const QString& Kind, const QString& Name,
                                            const QString& ObjectName) {
        QPushButton* Button = make_button(Text, Kind);
        Button->setParent(this);
        Button->setObjectName(ObjectName);
        Button->setAccessibleName(Name);
        Actions->addWidget(Button);
        return Button;
    };
    _open_profile_button = add_button(tr("Open Profile"), QStringLiteral("primary"), QStringLiteral("Open Profile"),
                                      QStringLiteral("OpenProfileButton"));
    connect(_open_profile_button, &QPushButton::clicked, this, [this] { emit OpenProfileRequested(); });
    _open_settings_button = add_button(tr("Open Settings"), QStringLiteral("secondary"),
                                       QStringLiteral("Open Settings"), QStringLiteral("OpenSettingsButton"));
    connect(_open_settings_button, &QPushButton::clicked, this, [this] { emit OpenSettingsRequested(); });
    Actions->addStretch(1);
    _find_again_button = add_button(tr("Find again"), QStringLiteral("ghost"), QStringLiteral("Find funds again"),
                                    QStringLiteral("FindAgainButton"));
    _find_again_button->setToolTip(tr("Read the open-funds list again"));
    connect(_find_again_button, &QPushButton::clicked, this, [this] { _find_again(); });
    _start_fresh_button = add_button(tr("Start fresh\u2026"), QStringLiteral("ghost"), QStringLiteral("Start fresh"),
                                     QStringLiteral("StartFreshButton"));
    _start_fresh_button->setToolTip(tr("Delete the proposals and the Funders data, after a backup"));
    // The lambda drops the optional result of _start_fresh, which a click has no use for.
    connect(_start_fresh_button, &QPushButton::clicked, this, [this] { _start_fresh(); });
    Outer->addLayout(Actions);

    _list_header = new QFrame(this);
    _list_header->setObjectName(QStringLiteral("FundListHeader"));
    _list_header->setAttribute(Qt::WA_StyledBackground, true);
    _list_header->setStyleSheet(accent_band_stylesheet(QStringLiteral("FundListHeader"), RADIUS_CONTROL));
    auto* Filters = new QHBoxLayout(_list_header);
    Filters->setContentsMargins(12, 8, 12, 8);
    Filters->setSpacing(8);
    _filter_input = new QLineEdit(_list_header);
    _filter_input->setObjectName(QStringLiteral("FundFilter"));
    _filter_input->setPlaceholderText(tr("Filter by fund, funder or topic"));
    _filter_input->setAccessibleName(QStringLiteral("Filter funds"));
    _filter_input->setClearButtonEnabled(true);
    Filters->addWidget(_filter_input, 1);
    _sort_label = new QLabel(tr("Sort"), _list_header);
    _sort_label->setFont(FontManager::create_font(QStringLiteral("small")));
    _sort_label->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral("; background:transparent;"));
    Filters->addWidget(_sort_label);
    _sort = new QComboBox(_list_header);
    _sort->setObjectName(QStringLiteral("FundSort"));
    // The second argument is the item's data, which identifies the order independently of the
    // translated caption and of the item's position.
    _sort->addItem(tr("All"), SORT_ALL);
    _sort->addItem(tr("Application opened"), SORT_OPENED);
    _sort->addItem(tr("Last date to apply"), SORT_DEADLINE);
    _sort->addItem(tr("Fund"), SORT_FUND);
    _sort->addItem(tr("Duration"), SORT_DURATION);
    _sort->setAccessibleName(QStringLiteral("Sort funds"));
    _sort_label->setBuddy(_sort);
    // Selected before the signal is connected: filling the box and choosing this item change the
    // index, and the handler would otherwise run while the count label and the list layout are
    // still null. Looking the item up by its data keeps the default right if the items are
    // reordered.
    _sort->setCurrentIndex(_sort->findData(SORT_OPENED));
    Filters->addWidget(_sort);
    // The filter only renders the rows again, so typing starts no lookup and no reading.
    connect(_filter_input, &QLineEdit::textChanged, this, [this] { _render_rows(); });
    connect(_sort, &QComboBox::currentIndexChanged, this, &FunderFinderScreen::_on_sort_changed);
    Outer->addWidget(_list_header);

    _count_label = new QLabel(this);
    _count_label->setObjectName(QStringLiteral("FundCount"));
    _count_label->setTextFormat(Qt::PlainText);
    _count_label->setFont(FontManager::create_font(QStringLiteral("small")));
    _count_label->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral(";"));
    Outer->addWidget(_count_label);

    auto* Scroll = new QScrollArea(this);
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setStyleSheet(QStringLiteral("QScrollArea{background:") + COLORS["window"] +
                          QStringLiteral(";border:none;}"));
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it. Its layout is installed before that call, as QScrollArea requires.
    _list_host = new QWidget();
    _list_host->setObjectName(QStringLiteral("FundList"));
    _list_host->setStyleSheet(QStringLiteral("background:") + COLORS["window"] + QStringLiteral(";"));
    _list_layout = new QVBoxLayout(_list_host);
    _list_layout->setContentsMargins(0, 8, 0, 0);
    _list_layout->setSpacing(0);
    // Takes up the spare height, so that a short list stays at the top instead of spreading over
    // the viewport.
    _list_layout->addStretch(1);
    Scroll->setWidget(_list_host);
    Outer->addWidget(Scroll, 1);
}

QString FunderFinderScreen::_status_text() const {
    return _status_label->text();
}

// Page reads are judged by _reading_threads, which loses an entry as each result arrives.
// _live_threads plays no part, so a worker that is merely still held does not make the screen
// busy.
bool FunderFinderScreen::_is_busy() const {
    return _is_detecting || _is_loading_feed || _is_scraping();
}

// An empty function is swapped for one that returns an empty string. The member can therefore
// always be called, where calling an empty std::function would throw.
void FunderFinderScreen::set_reset_preflight(ResetPreflight Preflight) {
    _reset_preflight = Preflight ? std::move(Preflight) : ResetPreflight([] { return QString(); });
}

void FunderFinderScreen::set_organization(const QString& OrganizationId) {
    const QString Id = organization_or_default(OrganizationId);
    if (Id == _organization_id) {
        return;
    }
    // The id changes before the refresh, which reads the profile country and lists the funds under
    // _organization_id.
    _organization_id = Id;
    // A call belongs to one organisation: nothing in flight may land on another.
    _invalidate_work();
    // Before the first build there is no list to replace; the coming show event refreshes under
    // the new id.
    if (_has_built) {
        _refresh();
    }
}

// Refreshes on every show, not just the first, so a profile or region changed on another page is
// picked up on return.
void FunderFinderScreen::showEvent(QShowEvent* Event) {
    FunderFinderScreenBase::showEvent(Event);
    _refresh();
}

// Resets the feed flags and drops the work in flight before refreshing, so a result begun before
// the click cannot land on top of the new run.
void FunderFinderScreen::_find_again() {
    _is_feed_forced = true;
    _has_tried_feed = false;
    _invalidate_work();
    _refresh();
}

std::pair<QString, QString> FunderFinderScreen::_read_live_settings() {
    const LocaleService& Locale = LocaleService::instance();
    const QString Territory = Locale.territory();
    return {Territory, Locale.region_source()};
}

// A missing profile and a blank country both give an empty string, so callers have one case to
// test. The profile is read from the repository on each call, never remembered here.
QString FunderFinderScreen::_profile_country() const {
    const std::optional<NGOProfile> Profile = _profiles.get_by_organization(_organization_id);
    if (!Profile) {
        return QString();
    }
    return trim_unicode(Profile->Country);
}

void register_funder_finder_screen(const AppContext& Context) {
    // The factory keeps its own copy of Context, since it runs after this function has returned.
    register_screen(QStringLiteral("FunderFinder"), [Context] {
        FunderFinderOptions Options;
        Options.DbPath = Context.stores().db_path();
        // The reader keeps this bare pointer and is called long after the factory returns, so the
        // locale service has to outlive each screen made here.
        LocaleService* Locale = &Context.locale();
        Options.SettingsReader = [Locale] { return std::pair(Locale->territory(), Locale->region_source()); };
        return std::unique_ptr<QWidget>(new FunderFinderScreen(nullptr, std::move(Options)));
    });
}
