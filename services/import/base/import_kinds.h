#pragma once

// The three things an imported file can be, and how the user sees them named. Kept apart
// from the template wording so that screens can name the scenario without its patterns.

#include <QList>
#include <QString>
#include <utility>

// What an imported file is; the values travel in the import plan and the stored proposal.
inline const QString KIND_PROPOSAL = QStringLiteral("proposal");  // another organisation's proposal
extern const QString KIND_TEMPLATE;                               // a donor's template to fill in
extern const QString KIND_OUTLINE;                                // section headings only

// The writer's choice, on a second reading, to have a filled proposal kept as written: read as
// KIND_PROPOSAL, the writer's own whoever it names; never stored as a kind.
extern const QString READ_AS_OWN;
extern const QString READ_AS_OWN_LABEL;

// Each kind with the label shown where the user sees or chooses the scenario.
extern const QList<std::pair<QString, QString>> SCENARIO_LABELS;
// Each kind as it reads inside a sentence.
extern const QList<std::pair<QString, QString>> SCENARIO_SHORT_LABELS;
