#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "screens/dashboard/screen.h"

// What tests see of the dashboard that a person cannot: the record of its last gather,
// its cards and header parts as it holds them, and the steps its tiles and hero rows run
// (a scope chosen, a row opened) run directly.
class DashboardScreenProbe {
public:
    static QString subtitle_for(const DashboardMetrics& Metrics) { return DashboardScreen::_subtitle_for(Metrics); }
    static void on_organization_selected(DashboardScreen& Screen, const QString& OrganizationId) {
        Screen._on_organization_selected(OrganizationId);
    }
    static void on_hero_row_activated(DashboardScreen& Screen, const QString& RowKind, int RowId) {
        Screen._on_hero_row_activated(RowKind, RowId);
    }
    static QLabel* title_label(const DashboardScreen& Screen) { return Screen._title_label; }
    static QLabel* subtitle_label(const DashboardScreen& Screen) { return Screen._subtitle_label; }
    static QPushButton* refresh_button(const DashboardScreen& Screen) { return Screen._refresh_button; }
    static QWidget* tile_strip(const DashboardScreen& Screen) { return Screen._tile_strip; }
    static HeroCard* hero_card(const DashboardScreen& Screen) { return Screen._hero_card; }
    static CompletenessCard* completeness_card(const DashboardScreen& Screen) { return Screen._completeness_card; }
    static ComplianceCard* compliance_card(const DashboardScreen& Screen) { return Screen._compliance_card; }
    static RecentProposalsCard* recent_proposals_card(const DashboardScreen& Screen) {
        return Screen._recent_proposals_card;
    }
    static const std::optional<DashboardMetrics>& metrics(const DashboardScreen& Screen) { return Screen.metrics(); }
    static QList<OrganizationTile*> organization_tiles(const DashboardScreen& Screen) {
        return Screen.organization_tiles();
    }
    static QString hero_kind() { return DashboardScreen::hero_kind(); }
};
