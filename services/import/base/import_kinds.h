#pragma once

// The three things an imported file can be, and how the user sees them named. Kept apart
// from the template wording so that screens can name the scenario without its patterns.

#include <QList>
#include <QString>
#include <utility>

// What an imported file is; the values travel in the import plan and the stored proposal.
inline const QString KIND_PROPOSAL = QStringLiteral("proposal");  // another organisation's proposal
inline const QString KIND_TEMPLATE = QStringLiteral("template");  // a donor's template to fill in
inline const QString KIND_OUTLINE = QStringLiteral("outline");    // section headings only

// Each kind with the label shown where the user sees or chooses the scenario.
inline const QList<std::pair<QString, QString>> SCENARIO_LABELS = {
    {KIND_PROPOSAL, QStringLiteral("An existing proposal \u2014 rewrite it for my organisation")},
    {KIND_TEMPLATE, QStringLiteral("A donor's proposal template \u2014 fill it in")},
    {KIND_OUTLINE, QStringLiteral("Section headings only \u2014 write the complete proposal")},
};
// Each kind as it reads inside a sentence.
inline const QList<std::pair<QString, QString>> SCENARIO_SHORT_LABELS = {
    {KIND_PROPOSAL, QStringLiteral("an existing proposal")},
    {KIND_TEMPLATE, QStringLiteral("a donor's template")},
    {KIND_OUTLINE, QStringLiteral("a headings-only outline")},
};
