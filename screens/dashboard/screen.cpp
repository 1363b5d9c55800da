/*
 * Builds the dashboard's widget tree once, then refills it from a fresh gather on each refresh. A
 * refresh settles which organisation is in scope, redraws the tiles, builds one metrics record for
 * that scope, hands its parts to the cards and finally re-fits the hero row to the new content. A
 * tile press changes the scope and refreshes, while presses inside the cards are only passed on as
 * the screen's own signals. The widget pointers set during construction are used unchecked
 * afterwards, so building has to come before the first refresh.
 */
#include "screens/dashboard/screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "models/organization_id.h"
#include "platform/config.h"
#include "screens/dashboard/cards.h"
#include "storage/context/app_context.h"
#include "utils/counted_noun.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/widgets_common.h"

// The widgets must exist before the first refresh writes into them. A store error in that refresh
// leaves the constructor, so no half-filled screen is handed out.
DashboardScreen::DashboardScreen(QWidget* Parent, const QString& DbPath)
    : DashboardScreenBase(Parent), _db_path(DbPath), _organization_id(DEFAULT_ORGANIZATION_ID) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _build_ui();
    refresh();
}

void DashboardScreen::_build_ui() {
    auto* Outer = new QVBoxLayout(this);
    Outer->setContentsMargins(0, 0, 0, 0);
    auto* Scroll = new QScrollArea();
    _scroll = Scroll;
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setStyleSheet(QStringLiteral("QScrollArea{background:") + COLORS["window"] +
                          QStringLiteral(";border:none;}"));
    Outer->addWidget(Scroll);
    auto* Content = new QWidget();
    // A rule without a selector also reaches the descendants, so child widgets take the window
    // colour unless their own style says otherwise.
    Content->setStyleSheet(QStringLiteral("background:") + COLORS["window"] + QStringLiteral(";"));
    Scroll->setWidget(Content);
    _content_layout = new QVBoxLayout(Content);
    _content_layout->setContentsMargins(CONTENT_MARGIN, CONTENT_MARGIN, CONTENT_MARGIN, CONTENT_MARGIN);
    _content_layout->setSpacing(CONTENT_SPACING);
    _content_layout->addLayout(_build_header());
    _content_layout->addWidget(_build_tile_strip());
    _content_layout->addLayout(_build_hero_and_strip());
    _recent_proposals_card = new RecentProposalsCard();
    connect(_recent_proposals_card, &RecentProposalsCard::ProposalActivated, this,
            &DashboardScreen::OpenProposalRequested);
    connect(_recent_proposals_card, &RecentProposalsCard::OpenLibraryRequested, this,
            &DashboardScreen::OpenNewProposalRequested);
    _content_layout->addWidget(_recent_proposals_card);
    // Takes up the spare height, so on a tall window the blocks stay at the top instead of being
    // spread apart.
    _content_layout->addStretch(1);
}

QHBoxLayout* DashboardScreen::_build_header() {
    auto* Header = new QHBoxLayout();
    Header->setSpacing(10);
    auto* TitleColumn = new QVBoxLayout();
    TitleColumn->setSpacing(0);
    _title_label = make_label(QStringLiteral("Dashboard"), QStringLiteral("large"), true);
    _subtitle_label = make_label(QString(), QStringLiteral("small"), false, QStringLiteral("text_muted"));
    TitleColumn->addWidget(_title_label);
    TitleColumn->addWidget(_subtitle_label);
    Header->addLayout(TitleColumn, 1);
    _refresh_button = make_button(QStringLiteral("Refresh"), QStringLiteral("secondary"));
    _refresh_button->setCursor(Qt::PointingHandCursor);
    _refresh_button->setFont(FontManager::create_font(QStringLiteral("small"), true));
    _refresh_button->setToolTip(QStringLiteral("Re-read proposals, calls and documents from disk"));
    connect(_refresh_button, &QPushButton::clicked, this, &DashboardScreen::refresh);
    Header->addWidget(_refresh_button, 0, Qt::AlignTop);
    return Header;
}

// The strip starts hidden and is shown by _render_tiles once there is at least one tile, so an
// empty strip takes no room in the column.
QWidget* DashboardScreen::_build_tile_strip() {
    _tile_strip = new QWidget();
    _tile_layout = new FlowLayout(_tile_strip);
    apply_flow_size_policy(_tile_strip);
    _tile_strip->hide();
    return _tile_strip;
}

QHBoxLayout* DashboardScreen::_build_hero_and_strip() {
    auto* Row = new QHBoxLayout();
    _hero_row = Row;
    Row->setSpacing(CONTENT_SPACING);
    _hero_card = new HeroCard();
    connect(_hero_card, &HeroCard::RowActivated, this, &DashboardScreen::_on_hero_row_activated);
    auto* HeroHost = new QWidget();
    _hero_host = HeroHost;
    auto* HeroLayout = new QVBoxLayout(HeroHost);
    HeroLayout->setContentsMargins(0, 0, 0, 0);
    HeroLayout->addWidget(_hero_card);
    // The row is as tall as its taller side; this stretch absorbs the difference so that the hero
    // is not pulled to the height of the strip.
    HeroLayout->addStretch(1);
    Row->addWidget(HeroHost, HERO_STRETCH);
    auto* StripHost = new QWidget();
    _strip_host = StripHost;
    StripHost->setMinimumWidth(STRIP_MIN_WIDTH);
    // The cap wins over the 2:1 stretch on wide windows: in a row 1200 wide, 1188 is left after
    // the spacing and a third would be 396, but the strip stops at 360 and the hero gets 828.
    StripHost->setMaximumWidth(STRIP_MAX_WIDTH);
    auto* StripLayout = new QVBoxLayout(StripHost);
    StripLayout->setContentsMargins(0, 0, 0, 0);
    StripLayout->setSpacing(CONTENT_SPACING);
    _completeness_card = new CompletenessCard();
    connect(_completeness_card, &CompletenessCard::OpenProfileRequested, this,
            &DashboardScreen::OpenNgoProfileRequested);
    _compliance_card = new ComplianceCard();
    connect(_compliance_card, &ComplianceCard::OpenDocumentsRequested, this, &DashboardScreen::OpenNgoProfileRequested);
    StripLayout->addWidget(_completeness_card);
    StripLayout->addWidget(_compliance_card);
    StripLayout->addStretch(1);
    Row->addWidget(StripHost, STRIP_STRETCH);
    return Row;
}

// Case and surrounding blanks in the setting don't matter; a value outside HERO_CHOICES falls back
// to the deadlines.
QString DashboardScreen::hero_kind() {
    const QString Choice = AppConfig::load().dashboard_hero.value().trimmed().toLower();
    return HERO_CHOICES.contains(Choice) ? Choice : HERO_DEADLINES;
}

void DashboardScreen::refresh() {
    const DashboardMetricsBuilder Builder(_db_path);
    const QList<OrganizationSummary> Tiles = Builder.organization_choices();
    const bool IsScopeShown = std::any_of(Tiles.begin(), Tiles.end(), [this](const OrganizationSummary& Tile) {
        return Tile.OrganizationId == _organization_id;
    });
    // With tiles A and B and scope C, the scope moves to A. With no tiles it is kept, and the
    // record is still built for it. This has to be settled before the tiles are drawn, since they
    // mark the selected one by comparing with the scope.
    if (!Tiles.isEmpty() && !IsScopeShown) {
        _organization_id = Tiles.first().OrganizationId;
    }
    _render_tiles(Tiles);
    _metrics = Builder.build(_organization_id);
    _render(*_metrics);
    // The fit depends on the cards' minimum widths, which new rows can change, so it runs after
    // the feed and not only on resize.
    _fit_hero_row();
    _has_refreshed = true;
}

void DashboardScreen::_render(const DashboardMetrics& Metrics) {
    _subtitle_label->setText(_subtitle_for(Metrics));
    if (hero_kind() == HERO_RESUME) {
        _hero_card->show_proposals(Metrics.RecentProposals);
    } else {
        _hero_card->show_deadlines(Metrics.Deadlines);
    }
    _completeness_card->set_completeness(Metrics.Completeness);
    _compliance_card->set_rows(Metrics.Compliance);
    _recent_proposals_card->set_rows(Metrics.RecentProposals);
}

QString DashboardScreen::_subtitle_for(const DashboardMetrics& Metrics) {
    QStringList Parts{Metrics.OrganizationName};
    const qsizetype OpenCalls = Metrics.Deadlines.size();
    Parts.append(counted_noun(OpenCalls, QStringLiteral("open call"), QStringLiteral("open calls")));
    for (qsizetype Index = 0; Index < qMin<qsizetype>(2, Metrics.Pipeline.size()); ++Index) {
        const PipelineTotal& Total = Metrics.Pipeline.at(Index);
        Parts.append(amount_with_code_text(Total.Amount, Total.CurrencyCode) + QStringLiteral(" requested"));
    }
    // An empty organisation name would otherwise leave a separator at the start of the line.
    Parts.removeAll(QString());
    return Parts.join(QStringLiteral(" \u00B7 "));
}

void DashboardScreen::_render_tiles(const QList<OrganizationSummary>& Tiles) {
    clear_layout(_tile_layout);
    if (Tiles.isEmpty()) {
        _tile_strip->hide();
        return;
    }
    for (const OrganizationSummary& Summary : Tiles) {
        auto* Tile = new OrganizationTile(Summary, Summary.OrganizationId == _organization_id);
        connect(Tile, &OrganizationTile::Clicked, this, &DashboardScreen::_on_organization_selected);
        _tile_layout->addWidget(Tile);
    }
    _tile_strip->show();
}

void DashboardScreen::_on_organization_selected(const QString& OrganizationId) {
    if (OrganizationId == _organization_id) {
        return;
    }
    // The scope changes before the gather, so it stays on the new organisation even if refresh()
    // throws. Pressing the selected tile returns above and re-reads nothing.
    _organization_id = OrganizationId;
    refresh();
}

// The two kinds carry ids from different sets, so the kind picks the signal; any other kind is
// ignored.
void DashboardScreen::_on_hero_row_activated(const QString& RowKind, int RowId) {
    if (RowKind == QStringLiteral("call")) {
        emit OpenGrantCallRequested(RowId);
    } else if (RowKind == QStringLiteral("proposal")) {
        emit OpenProposalRequested(RowId);
    }
}

void DashboardScreen::showEvent(QShowEvent* Event) {
    DashboardScreenBase::showEvent(Event);
    if (_has_refreshed) {
        refresh();
    }
}

void DashboardScreen::resizeEvent(QResizeEvent* Event) {
    DashboardScreenBase::resizeEvent(Event);
    _fit_hero_row();
}

void DashboardScreen::_fit_hero_row() {
    const auto least_width = [](const QWidget* Host) {
        // The size hint comes from the host's layout and leaves out a minimum set on the host
        // itself, such as the strip's 260, so the larger of the two counts.
        return std::max(Host->minimumWidth(), Host->minimumSizeHint().width());
    };
    const int Available = _scroll->viewport()->width() - 2 * CONTENT_MARGIN;
    // With a hero needing 400 and a strip needing 260, the row needs 672, so the viewport must be
    // at least 704 wide once both 16 margins are added.
    const bool IsSideBySide = least_width(_hero_host) + CONTENT_SPACING + least_width(_strip_host) <= Available;
    const QBoxLayout::Direction Direction = IsSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_hero_row->direction() != Direction) {
        _hero_row->setDirection(Direction);
        // The cap belongs to the side-by-side form only; kept when stacked, it would hold the
        // small cards at 360 under a full-width hero. It changes together with the direction,
        // which starts left to right with the cap already set.
        _strip_host->setMaximumWidth(IsSideBySide ? STRIP_MAX_WIDTH : QWIDGETSIZE_MAX);
    }
}

QList<OrganizationTile*> DashboardScreen::organization_tiles() const {
    return _tile_strip->findChildren<OrganizationTile*>(Qt::FindDirectChildrenOnly);
}

void register_dashboard_screen(const AppContext& Context) {
    // The factory holds its own copy of the context, so it doesn't depend on the caller's
    // reference, and the database path is read when a screen is created, not at registration.
    register_screen(QStringLiteral("Dashboard"), [Context] {
        return std::unique_ptr<QWidget>(new DashboardScreen(nullptr, Context.stores().db_path()));
    });
}
