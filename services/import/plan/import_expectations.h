#pragma once

// What the check of a written import expects of each section, read from the import's plan.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "services/quality/import_output_check.h"
#include "utils/json_text.h"

struct ImportPlan;

// One expectation per plan row, in plan order. Requirements maps a source id to the
// section's donor requirement as its JSON map (a Requirement record passes its to_json());
// only its "limit" entry ({"unit", "max"}) is read. Slots maps a source id to the
// section's answer slots in the document; only whether there is one counts. Throws
// OutputCheckError when a limit's "max" is no whole number.
QList<SectionExpectation> expectations_from_plan(const ImportPlan& Plan,
                                                 const QHash<QString, JsonValue>& Requirements = {},
                                                 const QHash<QString, QStringList>& Slots = {});
