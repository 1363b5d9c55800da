#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "screens/dashboard/cards.h"

// What tests see of the dashboard's cards that a person reads off the screen: their
// labels, row layouts, link buttons and what an organisation tile was built for.
class DashboardCardsProbe {
public:
    static QPushButton* action_button(const Card& Surface) { return Surface._action_button; }

    static QLabel* eyebrow(const HeroCard& Hero) { return Hero._eyebrow; }
    static QLabel* title(const HeroCard& Hero) { return Hero._title; }
    static QVBoxLayout* rows_host(const HeroCard& Hero) { return Hero._rows_host; }

    static CompletenessRing* ring(const CompletenessCard& Profile) { return Profile._ring; }
    static QLabel* missing(const CompletenessCard& Profile) { return Profile._missing; }

    static QVBoxLayout* rows(const ComplianceCard& Compliance) { return Compliance._rows; }
    static QVBoxLayout* rows(const RecentProposalsCard& Recent) { return Recent._rows; }

    static QString organization_id(const OrganizationTile& Tile) { return Tile._organization_id; }
    static bool is_selected(const OrganizationTile& Tile) { return Tile._is_selected; }
    static QLabel* name_label(const OrganizationTile& Tile) { return Tile._name_label; }
};
