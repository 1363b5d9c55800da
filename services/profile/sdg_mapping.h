#pragma once

#include <QMap>
#include <QString>

// The UN Sustainable Development Goals as the program names them: by goal labels such as
// "4 Quality Education" (the goal number, one blank, the title). Pure functions; any text
// is accepted as a label.

// The UN's "five Ps" grouping of the goals by goal number; other numbers have no group.
const QMap<int, QString>& SDG_GROUP_BY_GOAL();

namespace sdg_mapping {

// The goal number of a label: the digits before its first blank (after trimming, trailing
// dots removed), 0 when there are none.
int _goal_number(const QString& Label);

}  // namespace sdg_mapping

// "People", "Planet", "Prosperity", "Peace" or "Partnership"; the empty text for a label
// whose number has no group.
QString sdg_group_for(const QString& Label);
