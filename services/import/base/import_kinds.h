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

// Each kind with the label shown where the user sees or chooses the scenario.
extern const QList<std::pair<QString, QString>> SCENARIO_LABELS;
// Each kind as it reads inside a sentence.
extern const QList<std::pair<QString, QString>> SCENARIO_SHORT_LABELS;
