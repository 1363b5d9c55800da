#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// Offline geography of the profile's geography dialog: sixteen Indian states with ten of
// their districts each (a representative subset, not the census list) and the districts
// designated aspirational. Compiled in and never changed; any thread may read.

// States in table order with their districts in the order the dialog offers them.
// Look a state up with districts_of_state; a name outside the table has no districts.
const QList<std::pair<QString, QStringList>>& STATE_DISTRICTS();
// The districts of exactly StateName (case-sensitive, no trimming), or an empty list.
QStringList districts_of_state(const QString& StateName);
// The sixteen state names in ascending character order.
const QStringList& ALL_STATES();
// The 88 designated districts, every one of them a district of the table.
const QSet<QString>& ASPIRATIONAL_DISTRICTS();
// Exact membership: letter case and blanks count, and the state plays no part.
bool is_aspirational_district(const QString& DistrictName);
