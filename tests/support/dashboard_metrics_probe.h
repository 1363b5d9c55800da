#pragma once

#include "services/dashboard/dashboard_metrics.h"

// The dashboard builder's private steps that tests check on their own: the portfolio's
// average, one profile's compliance rows and the aggregate tile.
class DashboardMetricsProbe {
public:
    static CompletenessSummary summarise_portfolio(QList<std::pair<int, QString>> Scores) {
        return DashboardMetricsBuilder::_summarise_portfolio(std::move(Scores));
    }
    static QList<ComplianceRow> build_compliance(const DashboardMetricsBuilder& Builder,
                                                 const std::optional<NGOProfile>& Profile) {
        return Builder._build_compliance(Profile);
    }
    static OrganizationSummary build_aggregate_tile(const QList<OrganizationSummary>& Tiles) {
        return DashboardMetricsBuilder::_build_aggregate_tile(Tiles);
    }
};
