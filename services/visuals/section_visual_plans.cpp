/*
 * Chooses, from a section's heading alone, the banner text, tables and pictures that belong under
 * it. One table holds the plans of the standard sections by key; an ordered list maps phrases to
 * plans for headings worded freely. The lookup tries the table first and then the list, and hands
 * out pointers to constants that live as long as the program. The list is filled at start-up by
 * looking plans up in the table, so these definitions must keep their order.
 */
#include <QStringList>
#include <algorithm>

#include "models/proposal_template.h"
#include "models/section_keys.h"
#include "services/visuals/section_visuals.h"
#include "utils/heading_key.h"

using namespace section_visuals;

// Each entry reads icon, tagline, table keys, visual kinds. The keyword list below keeps pointers
// into this table, so it must be constructed before that list and stay unchanged afterwards.
const KindTable<SectionVisualPlan> SECTION_VISUAL_PLANS = {
    {QStringLiteral("executive summary"),
     {QStringLiteral("\U0001F4CC"), QStringLiteral("The proposal in one page"), {TABLE_AT_A_GLANCE}, {VISUAL_KPI}}},
    {QStringLiteral("project overview"),
     {QStringLiteral("\U0001F5C2\uFE0F"),
      QStringLiteral("What, where and for whom"),
      {TABLE_AT_A_GLANCE},
      {VISUAL_PHOTO}}},
    {QStringLiteral("problem statement"),
     {QStringLiteral("\u26A0\uFE0F"),
      QStringLiteral("The need this project answers"),
      {},
      {VISUAL_PICTOGRAM, VISUAL_BAR}}},
    {QStringLiteral("objectives"),
     {QStringLiteral("\U0001F3AF"), QStringLiteral("What this project will achieve"), {}, {VISUAL_RESULTS_CHAIN}}},
    {QStringLiteral("general objective"),
     {QStringLiteral("\U0001F3AF"), QStringLiteral("The change we are working towards"), {}, {VISUAL_RESULTS_CHAIN}}},
    {QStringLiteral("specific objectives"),
     {QStringLiteral("\u2705"), QStringLiteral("Measurable steps to the goal"), {}, {VISUAL_KPI}}},
    {QStringLiteral("beneficiaries"),
     {QStringLiteral("\U0001F465"),
      QStringLiteral("Who benefits, and how"),
      {TABLE_BENEFICIARIES},
      {VISUAL_PICTOGRAM}}},
    {QStringLiteral("methodology"),
     {QStringLiteral("\U0001F6E0\uFE0F"),
      QStringLiteral("How the work will be done"),
      {TABLE_ACTIVITIES},
      {VISUAL_PROCESS}}},
    {QStringLiteral("timeline"),
     {QStringLiteral("\U0001F4C5"), QStringLiteral("When each activity happens"), {}, {VISUAL_GANTT}}},
    {QStringLiteral("budget"),
     {QStringLiteral("\U0001F4B0"), QStringLiteral("Where the money goes"), {}, {VISUAL_DONUT}}},
    {QStringLiteral("risk analysis"),
     {QStringLiteral("\U0001F6E1\uFE0F"), QStringLiteral("What could go wrong, and our plan"), {}, {VISUAL_RISK}}},
    {QStringLiteral("m&e"),
     {QStringLiteral("\U0001F4CA"),
      QStringLiteral("How progress will be measured"),
      {TABLE_INDICATORS},
      {VISUAL_LINE}}},
    {QStringLiteral("sustainability"),
     {QStringLiteral("\u267B\uFE0F"), QStringLiteral("How results last after the grant"), {}, {VISUAL_PROCESS}}},
};

namespace {

// The plans only keyword headings reach.
const SectionVisualPlan ORGANISATION_PLAN = {QStringLiteral("\U0001F3DB\uFE0F"),
                                             QStringLiteral("Who we are and what we have done"),
                                             {TABLE_TEAM},
                                             {VISUAL_MILESTONES, VISUAL_FUNDING, VISUAL_KPI}};
const SectionVisualPlan IMPACT_PLAN = {
    QStringLiteral("\U0001F331"), QStringLiteral("The difference this project makes"), {}, {VISUAL_KPI, VISUAL_LINE}};
// The joiners (U+200D) bind person, handshake and person into one emoji; without them separate
// signs would show. With no visual kinds, such a section gets its banner and table, and the
// drawing step is skipped.
const SectionVisualPlan TEAM_PLAN = {QStringLiteral("\U0001F9D1\u200D\U0001F91D\u200D\U0001F9D1"),
                                     QStringLiteral("The people delivering this project"),
                                     {TABLE_TEAM},
                                     {}};

// Runs during static initialisation. A key missing from the table gives null, and its keyword
// entry would then end the search without a plan instead of letting later entries try.
const SectionVisualPlan* standard_plan(const QString& Key) {
    return SECTION_VISUAL_PLANS.find(Key);
}

struct KeywordPlan {
    QStringList Phrases;  // lower case; found anywhere in a heading's key
    // Not owned; points at a constant defined above. Entries may share one, as the team and
    // management entries do.
    const SectionVisualPlan* Plan;
};

// Tried in order, the first entry with a phrase in the key wins. "management" and
// "governance" come last, after "risk" and "financ": "Risk Management" is a risk section and
// "Financial management" a budget one, while "Project Team and Management" still finds "team".
const QList<KeywordPlan> KEYWORD_VISUAL_PLANS = {
    {{"organization background", "organisation background", "organizational background", "about us",
      "organisation profile", "organization profile", "track record", "who we are"},
     &ORGANISATION_PLAN},
    {{"impact", "expected results", "outcomes", "results"}, &IMPACT_PLAN},
    {{"team", "staff"}, &TEAM_PLAN},
    {{"summary"}, standard_plan(QStringLiteral("executive summary"))},
    {{"problem", "need"}, standard_plan(QStringLiteral("problem statement"))},
    {{"objective", "goal"}, standard_plan(QStringLiteral("objectives"))},
    {{"beneficiar", "target group"}, standard_plan(QStringLiteral("beneficiaries"))},
    {{"methodolog", "activities", "approach", "implementation"}, standard_plan(QStringLiteral("methodology"))},
    {{"timeline", "work plan", "workplan", "schedule"}, standard_plan(QStringLiteral("timeline"))},
    {{"budget", "financ", "cost"}, standard_plan(QStringLiteral("budget"))},
    {{"risk"}, standard_plan(QStringLiteral("risk analysis"))},
    {{"monitoring", "evaluation", "indicator"}, standard_plan(QStringLiteral("m&e"))},
    {{"sustainab", "exit"}, standard_plan(QStringLiteral("sustainability"))},
    {{"management", "governance"}, &TEAM_PLAN},
};

}  // namespace

const SectionVisualPlan* SectionVisualPlanFactory::create(const QString& SectionName) {
    // Every key is tried for an exact match before any phrase is, so a phrase cannot take over a
    // standard heading.
    for (const QString& Key : section_keys(SectionName)) {
        if (const SectionVisualPlan* Plan = SECTION_VISUAL_PLANS.find(Key)) {
            return Plan;
        }
    }
    // No phrase is empty, so an empty key could match none; returning here spares the scan.
    const QString Normalized = normalize_heading_text(SectionName);
    if (Normalized.isEmpty()) {
        return nullptr;
    }
    // The order of entries decides, not the place of a phrase in the heading: the key
    // "implementation schedule" gets the methodology plan, because "implementation" stands in an
    // earlier entry than "schedule". Phrases also match inside words, so a new short phrase can
    // capture headings meant for entries below it.
    for (const KeywordPlan& Entry : KEYWORD_VISUAL_PLANS) {
        if (std::any_of(Entry.Phrases.cbegin(), Entry.Phrases.cend(),
                        [&Normalized](const QString& Phrase) { return Normalized.contains(Phrase); })) {
            return Entry.Plan;
        }
    }
    return nullptr;
}
