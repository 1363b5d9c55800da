#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "services/dashboard/dashboard_metrics.h"
#include "views/screen_contracts.h"

class AppContext;
class CompletenessCard;
class ComplianceCard;
class FlowLayout;
class HeroCard;
class OrganizationTile;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QShowEvent;
class QVBoxLayout;
class RecentProposalsCard;

inline constexpr int CONTENT_MARGIN = 16;
inline constexpr int CONTENT_SPACING = 12;
inline constexpr int HERO_STRETCH = 2;
inline constexpr int STRIP_STRETCH = 1;

// The landing screen: a header with a one-line summary and Refresh, the organisation
// tiles, the hero (calls closing soonest, or proposals to continue) beside the profile
// and documents cards, and the recent proposals.
//
// One refresh is one gather: a fresh metrics builder gives the tiles and one record for
// the organisation in scope, and every card and the summary are fed from that record.
// It runs on the GUI thread at the end of construction, on Refresh, on a click on another
// tile, on every show once a first refresh has completed, and when the window asks after
// a workspace reset. refresh() catches nothing: a store error reaches its caller, and the
// cards not yet fed keep what they showed. The screen never navigates; it emits what the
// user asked to open. The scope lives in memory and starts at the default organisation.
class DashboardScreen : public DashboardScreenBase {
    Q_OBJECT
    friend class DashboardScreenProbe;

public:
    // On DbPath, or on the configured database when empty. Runs the first refresh.
    explicit DashboardScreen(QWidget* Parent = nullptr, const QString& DbPath = QString());

    void refresh() override;
    QString current_organization_id() const override { return _organization_id; }

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

    // Set only once a refresh has run to its end.
    bool _has_refreshed = false;

private:
    // The record of the last gather; none before the first.
    const std::optional<DashboardMetrics>& metrics() const { return _metrics; }
    // The tiles now in the strip, in strip order.
    QList<OrganizationTile*> organization_tiles() const;

    // HERO_RESUME or HERO_DEADLINES from config.json, read afresh on every call.
    static QString hero_kind();
    // "<name> · <n> open calls · <CUR> <amount> requested", at most two currencies.
    static QString _subtitle_for(const DashboardMetrics& Metrics);

    void _on_organization_selected(const QString& OrganizationId);
    void _on_hero_row_activated(const QString& RowKind, int RowId);

    QLabel* _title_label = nullptr;
    QLabel* _subtitle_label = nullptr;
    QPushButton* _refresh_button = nullptr;
    QWidget* _tile_strip = nullptr;
    FlowLayout* _tile_layout = nullptr;
    HeroCard* _hero_card = nullptr;
    CompletenessCard* _completeness_card = nullptr;
    ComplianceCard* _compliance_card = nullptr;
    RecentProposalsCard* _recent_proposals_card = nullptr;

    void _build_ui();
    QHBoxLayout* _build_header();
    QWidget* _build_tile_strip();
    QHBoxLayout* _build_hero_and_strip();
    // The hero and the two small cards side by side where the width holds them, else the
    // small cards under the hero at full width, so a narrow window never scrolls sideways.
    void _fit_hero_row();
    void _render(const DashboardMetrics& Metrics);
    void _render_tiles(const QList<OrganizationSummary>& Tiles);

    QString _db_path;
    QString _organization_id;
    std::optional<DashboardMetrics> _metrics;
    QVBoxLayout* _content_layout = nullptr;
    QScrollArea* _scroll = nullptr;
    QHBoxLayout* _hero_row = nullptr;
    QWidget* _hero_host = nullptr;
    QWidget* _strip_host = nullptr;
};

// Registers the screen under "Dashboard", on Context's database.
void register_dashboard_screen(const AppContext& Context);
