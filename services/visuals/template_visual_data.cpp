/*
 * Turns a kind of visual into the record it is drawn from. build_visual_spec picks the source by
 * kind; helpers read the profile, the budget or the grant call and return rows of text cells, fall
 * back on fixed sample rows with IsSample set, or return nothing. Samples replace a whole set of
 * rows and are not mixed with real ones. The photo list is the one argument that changes: a photo
 * visual takes its path out of it, so the order of calls decides which photo each gets.
 */
#include "services/visuals/template_visual_data.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "models/proposal_template.h"
#include "services/budget/budget_chart.h"
#include "utils/numeric.h"

// budget_breakdown turns these into amounts, so the percents must keep adding up to 100 or the
// slices no longer add up to the total.
const QList<std::pair<QString, int>> SAMPLE_BUDGET_SHARES = {
    {QStringLiteral("Personnel"), 35},
    {QStringLiteral("Programme activities"), 30},
    {QStringLiteral("Equipment & materials"), 12},
    {QStringLiteral("Travel"), 8},
    {QStringLiteral("Monitoring & evaluation"), 8},
    {QStringLiteral("Administration"), 7},
};

namespace {

// The budget total the sample shares are taken of when no grant call sets one.
constexpr double SAMPLE_BUDGET_TOTAL = 1000000.0;

const QList<QStringList> SAMPLE_KEY_FIGURES = {
    {QStringLiteral("4,800"), QStringLiteral("people reached")},
    {QStringLiteral("120"), QStringLiteral("villages or schools")},
    {QStringLiteral("24"), QStringLiteral("months")},
    {QStringLiteral("+35%"), QStringLiteral("target change")},
};

// Stage names with an empty second cell. They state no figures, and build_visual_spec does not
// flag them as a sample.
const QList<QStringList> RESULTS_CHAIN_STAGES = {
    {QStringLiteral("Inputs"), QString()},  {QStringLiteral("Activities"), QString()},
    {QStringLiteral("Outputs"), QString()}, {QStringLiteral("Outcomes"), QString()},
    {QStringLiteral("Impact"), QString()},
};

// The meaning of the cells depends on the kind: bar and line rows are a label followed by one
// value per Series name, Gantt rows a name and two numbers, the second never below the first.
// Series is empty for the other kinds.
struct SampleVisual {
    QString Title;
    QStringList Series;
    QList<QStringList> Rows;
};

// The kinds that are always drawn from sample rows: the program holds no such figures.
const KindTable<SampleVisual> ALWAYS_SAMPLE = {
    {VISUAL_BAR,
     {QStringLiteral("Key indicators: project area vs. state average"),
      {QStringLiteral("Project area"), QStringLiteral("State average")},
      {{QStringLiteral("Indicator 1"), QStringLiteral("33"), QStringLiteral("46")},
       {QStringLiteral("Indicator 2"), QStringLiteral("41"), QStringLiteral("55")},
       {QStringLiteral("Indicator 3"), QStringLiteral("48"), QStringLiteral("62")}}}},
    {VISUAL_LINE,
     {QStringLiteral("Expected change in the main indicator"),
      {QStringLiteral("With the project"), QStringLiteral("Without the project")},
      {{QStringLiteral("Baseline"), QStringLiteral("30"), QStringLiteral("30")},
       {QStringLiteral("Midline"), QStringLiteral("48"), QStringLiteral("34")},
       {QStringLiteral("Endline"), QStringLiteral("65"), QStringLiteral("38")}}}},
    {VISUAL_GANTT,
     {QStringLiteral("Work plan"),
      {},
      {{QStringLiteral("Inception & baseline"), QStringLiteral("1"), QStringLiteral("2")},
       {QStringLiteral("Training & set-up"), QStringLiteral("2"), QStringLiteral("3")},
       {QStringLiteral("Core activities"), QStringLiteral("3"), QStringLiteral("11")},
       {QStringLiteral("Monitoring visits"), QStringLiteral("3"), QStringLiteral("12")},
       {QStringLiteral("Midline review"), QStringLiteral("6"), QStringLiteral("6")},
       {QStringLiteral("Endline & final report"), QStringLiteral("11"), QStringLiteral("12")}}}},
    {VISUAL_PROCESS,
     {QString(),
      {},
      {{QStringLiteral("Assess"), QStringLiteral("Baseline with the community")},
       {QStringLiteral("Plan"), QStringLiteral("Agree targets and roles")},
       {QStringLiteral("Deliver"), QStringLiteral("Run the core activities")},
       {QStringLiteral("Review"), QStringLiteral("Track progress monthly")},
       {QStringLiteral("Hand over"), QStringLiteral("Local owners run it")}}}},
    {VISUAL_PICTOGRAM,
     {QString(), {}, {{QStringLiteral("7"), QStringLiteral("people in the target group affected by the problem")}}}},
    {VISUAL_RISK,
     {QString(),
      {},
      {{QStringLiteral("High"), QStringLiteral("Main delivery risk"), QStringLiteral("How it is prevented")},
       {QStringLiteral("Medium"), QStringLiteral("Second risk"), QStringLiteral("Mitigation")},
       {QStringLiteral("Low"), QStringLiteral("Third risk"), QStringLiteral("Mitigation")}}}},
};

// Leaves everything else at its default, so a helper that uses sample rows must set IsSample
// itself.
VisualSpec spec_of(const QString& Kind, qint64 Seed) {
    VisualSpec Spec;
    Spec.Kind = Kind;
    Spec.Seed = Seed;
    return Spec;
}

// Takes the first four metrics that have a value or a label; blank ones do not count towards the
// four. One usable metric is enough to keep the samples out: the result is then a single real row,
// not one real row and three samples.
std::optional<VisualSpec> key_figures(qint64 Seed, const NGOProfile& Profile) {
    VisualSpec Spec = spec_of(VISUAL_KPI, Seed);
    for (const ImpactMetric& Metric : Profile.ImpactMetrics) {
        if (Spec.Rows.size() == 4) {
            break;
        }
        if (!Metric.Value.isEmpty() || !Metric.Label.isEmpty()) {
            Spec.Rows.append({Metric.Value, Metric.Label});
        }
    }
    if (Spec.Rows.isEmpty()) {
        Spec.Rows = SAMPLE_KEY_FIGURES;
        Spec.IsSample = true;
    }
    return Spec;
}

std::optional<VisualSpec> funding_history(qint64 Seed, const NGOProfile& Profile) {
    // Each amount is cut to two decimals first, then the years are totalled.
    QMap<QString, NeumaierAccumulator> Totals;
    for (const FundingHistoryEntry& Entry : Profile.FundingHistory) {
        const double Amount = document_visuals::parse_number(Entry.Amount);
        // Written as !(Amount > 0) so that NaN is skipped along with zero and negative amounts.
        // The test must come before Totals[...], which would otherwise create a year with a total
        // of 0.
        if (Entry.Year.isEmpty() || !(Amount > 0)) {
            continue;
        }
        // An amount of 10.004 entered twice for one year counts as 10 + 10 and gives 20.
        Totals[Entry.Year].add(document_visuals::parse_number(template_document::_amount_text(Amount)));
    }
    if (Totals.isEmpty()) {
        return std::nullopt;
    }
    VisualSpec Spec = spec_of(VISUAL_FUNDING, Seed);
    Spec.Title = QStringLiteral("Funds raised by year");
    // QMap walks its keys in ascending text order, which is time order for four-digit years.
    for (auto It = Totals.cbegin(); It != Totals.cend(); ++It) {
        Spec.Rows.append({It.key(), template_document::_amount_text(It.value().total())});
    }
    // Eight years give mid(2), the latest six. With fewer than six the difference is negative, and
    // the maximum with 0 keeps them all.
    Spec.Rows = Spec.Rows.mid(std::max<qsizetype>(0, Spec.Rows.size() - 6));
    return Spec;
}

// Keeps the order of the profile; nothing is sorted here. An entry needs a year, but its
// achievement may be empty.
std::optional<VisualSpec> milestones(qint64 Seed, const NGOProfile& Profile) {
    VisualSpec Spec = spec_of(VISUAL_MILESTONES, Seed);
    for (const Milestone& Entry : Profile.Milestones) {
        if (!Entry.Year.isEmpty()) {
            Spec.Rows.append({Entry.Year, Entry.Achievement});
        }
    }
    if (Spec.Rows.isEmpty()) {
        return std::nullopt;
    }
    // The last five in that order: of seven entries, the third to the seventh.
    Spec.Rows = Spec.Rows.mid(std::max<qsizetype>(0, Spec.Rows.size() - 5));
    return Spec;
}

// Real budget rows win and are returned unflagged. Without any, the sample shares are applied to
// the call's maximum, or to the fixed total when the maximum is missing or 0.
std::optional<VisualSpec> budget_breakdown(qint64 Seed, const std::optional<GrantCall>& Call,
                                           const std::optional<ProposalBudget>& Budget) {
    VisualSpec Spec = spec_of(VISUAL_DONUT, Seed);
    Spec.Title = QStringLiteral("Budget breakdown");
    Spec.Rows = template_document::_budget_rows(Budget);
    if (!Spec.Rows.isEmpty()) {
        return Spec;
    }
    const bool HasMaximum = Call && Call->MaxFundingAmount && *Call->MaxFundingAmount != 0;
    const double Total = HasMaximum ? *Call->MaxFundingAmount : SAMPLE_BUDGET_TOTAL;
    for (const auto& [Category, Percent] : SAMPLE_BUDGET_SHARES) {
        // A maximum of 500000 makes Personnel 500000 * 35 / 100 = 175000; without a call it is
        // 350000.
        Spec.Rows.append({Category, template_document::_amount_text(Total * Percent / 100.0)});
    }
    // Flagged even when the total comes from the grant call, because the split is still a sample.
    Spec.IsSample = true;
    return Spec;
}

}  // namespace

namespace template_document {

QString _amount_text(double Value) {
    return budget_amount_text(Value);
}

QStringList _profile_photos(const NGOProfile& Profile) {
    QStringList Candidates;
    for (const GalleryPhoto& Photo : Profile.GalleryPhotos) {
        Candidates.append(Photo.FilePath);
    }
    for (const SuccessStory& Story : Profile.SuccessStories) {
        Candidates.append(Story.PhotoPath);
    }
    Candidates.append(Profile.CoverPage.CoverPhotoPath);
    QStringList Photos;
    QSet<QString> Seen;
    for (const QString& Path : Candidates) {
        if (Path.isEmpty() || Seen.contains(Path)) {
            continue;
        }
        // Remembered before the disk check, so a missing file named several times is looked up
        // once.
        Seen.insert(Path);
        if (QFileInfo::exists(Path)) {
            Photos.append(Path);
        }
    }
    return Photos;
}

// An empty result is the sign for budget_breakdown to use the sample shares.
QList<QStringList> _budget_rows(const std::optional<ProposalBudget>& Budget) {
    return Budget ? budget_chart_rows(*Budget) : QList<QStringList>();
}

}  // namespace template_document

std::optional<VisualSpec> build_visual_spec(const QString& Kind, qint64 Seed, const NGOProfile& Profile,
                                            const std::optional<GrantCall>& GrantCall_,
                                            const std::optional<ProposalBudget>& Budget, QStringList* Photos) {
    if (Kind == VISUAL_COVER_ART || Kind == VISUAL_BAND_ART) {
        return spec_of(Kind, Seed);
    }
    if (Kind == VISUAL_PHOTO) {
        VisualSpec Spec = spec_of(Kind, Seed);
        // takeFirst needs a non-empty list. It shortens the caller's list, so the next photo
        // visual gets the following path.
        if (Photos != nullptr && !Photos->isEmpty()) {
            Spec.PhotoPath = Photos->takeFirst();
        }
        return Spec;
    }
    if (Kind == VISUAL_KPI) {
        return key_figures(Seed, Profile);
    }
    if (Kind == VISUAL_FUNDING) {
        return funding_history(Seed, Profile);
    }
    if (Kind == VISUAL_MILESTONES) {
        return milestones(Seed, Profile);
    }
    if (Kind == VISUAL_DONUT) {
        return budget_breakdown(Seed, GrantCall_, Budget);
    }
    if (Kind == VISUAL_RESULTS_CHAIN) {
        VisualSpec Spec = spec_of(Kind, Seed);
        Spec.Rows = RESULTS_CHAIN_STAGES;
        return Spec;
    }
    if (const SampleVisual* Sample = ALWAYS_SAMPLE.find(Kind)) {
        VisualSpec Spec = spec_of(Kind, Seed);
        Spec.Title = Sample->Title;
        Spec.Series = Sample->Series;
        Spec.Rows = Sample->Rows;
        Spec.IsSample = true;
        return Spec;
    }
    // Unknown kinds end here; _assemble skips them without an error.
    return std::nullopt;
}
