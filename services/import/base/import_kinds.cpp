/*
 * Defines the strings that identify what an imported document is, and two lists that pair each
 * kind with its wording on screen.
 */
#include "services/import/base/import_kinds.h"

const QString KIND_TEMPLATE = QStringLiteral("template");
const QString KIND_OUTLINE = QStringLiteral("outline");
const QString READ_AS_OWN = QStringLiteral("own_proposal");
const QString READ_AS_OWN_LABEL = QStringLiteral("My organisation's own proposal: keep it as written");
// The list copies the kind strings as it is initialised, so they must stay defined above it;
// READ_AS_OWN is no kind and has no row.
const QList<std::pair<QString, QString>> SCENARIO_LABELS = {
    {KIND_PROPOSAL, QStringLiteral("An existing proposal \u2014 rewrite it for my organisation")},
    {KIND_TEMPLATE, QStringLiteral("A donor's proposal template \u2014 fill it in")},
    {KIND_OUTLINE, QStringLiteral("Section headings only \u2014 write the complete proposal")},
};
const QList<std::pair<QString, QString>> SCENARIO_SHORT_LABELS = {
    {KIND_PROPOSAL, QStringLiteral("an existing proposal")},
    {KIND_TEMPLATE, QStringLiteral("a donor's template")},
    {KIND_OUTLINE, QStringLiteral("a headings-only outline")},
};
