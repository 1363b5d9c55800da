#pragma once

// Everything the landing screen shows, gathered in one pass over the proposal, grant call
// and organisation profile stores, for one organisation or for all of them together: the
// open calls soonest first with how much of each checklist the linked proposal answers,
// the newest proposals, the amounts requested per currency, the profile's completeness,
// the documents to chase and one tile per organisation.
//
// The display rules below decide every text, amount, date and status kind the cards
// show; the cards only draw them. Nothing here needs a GUI application object: a
// proposal's HTML is reduced to words with a tag pattern, not a rich-text document.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"

inline constexpr int RECENT_PROPOSAL_COUNT = 5;
// A day count at or below it is danger; above it and at or below the warning one, warning.
inline constexpr int DEADLINE_CRITICAL_DAYS = 7;
inline constexpr int DEADLINE_WARNING_DAYS = 30;
// The registration types whose absence the compliance rows point out, in this order.
extern const QStringList WATCHED_CERTIFICATE_TYPES;
// The scope of all organisations together.
extern const QString AGGREGATE_ORGANIZATION_ID;
extern const QString AGGREGATE_ORGANIZATION_NAME;

// Status kinds: what a row's chip says (word, glyph and colour come from the card kit).
inline const QString KIND_OK = QStringLiteral("ok");
inline const QString KIND_WARNING = QStringLiteral("warning");
inline const QString KIND_DANGER = QStringLiteral("danger");
inline const QString KIND_NEUTRAL = QStringLiteral("neutral");

// What the hero card shows: the calls closing soonest, or the proposals to continue.
extern const QString HERO_DEADLINES;
extern const QString HERO_RESUME;
extern const QStringList HERO_CHOICES;

// One open grant call as the hero card draws it.
struct DeadlineRow {
    std::optional<qint64> CallId;
    QString OrganizationId;
    QString OrganizationName;
    QString DonorName;
    QString Title;
    std::optional<QDate> Deadline;
    std::optional<int> DaysLeft;
    QString DeadlineText;
    QString DeadlineDateText;  // empty for an undated call
    int ReadinessPercent = 0;
    QString ReadinessText;
    QString AmountText;
    QString Kind = KIND_NEUTRAL;
};

// One proposal as the hero card and the recent proposals card draw it.
struct ProposalRow {
    std::optional<qint64> ProposalId;
    QString OrganizationId;
    QString Title;
    QString DonorName;
    QString UpdatedText;
    QString StatusLabel;
    QString StatusKind;
    QString AmountText;  // the linked call's ceiling; empty when there is none
};

// One line of the documents and compliance card.
struct ComplianceRow {
    QString Label;
    QString DetailText;
    QString Kind;
    bool operator==(const ComplianceRow&) const = default;
};

// The amounts of a set of calls in one authored currency, never converted.
struct PipelineTotal {
    QString CurrencyCode;
    double Amount = 0.0;
    int CallCount = 0;
    bool operator==(const PipelineTotal&) const = default;
};

struct CompletenessSummary {
    int Percent = 0;
    QStringList TopMissing;
    bool is_complete() const { return Percent >= 100; }
    bool operator==(const CompletenessSummary&) const = default;
};

// One tile of the organisation strip: one organisation, or all of them.
struct OrganizationSummary {
    QString OrganizationId;
    QString Name;
    int OpenCallCount = 0;
    int ProposalCount = 0;
    std::optional<int> NextDeadlineDays;
    QString NextDeadlineText;
    QString NextDeadlineDateText;
    QString Kind = KIND_NEUTRAL;
    bool operator==(const OrganizationSummary&) const = default;
};

// Everything the dashboard draws for one scope; one record per gather.
struct DashboardMetrics {
    QString OrganizationId;
    QString OrganizationName;
    bool IsAggregate = false;
    QList<DeadlineRow> Deadlines;
    QList<ProposalRow> RecentProposals;
    QList<ComplianceRow> Compliance;
    QList<PipelineTotal> Pipeline;
    CompletenessSummary Completeness;
};

// --- Display rules (pure; a missing Today or Now is the program clock's) -----------------

// The HTML with every tag replaced by one blank; entities and white space stay as written.
QString plain_text_from_html(const QString& Html);
// Calendar days from Today to Deadline: 0 on the day, negative after it.
std::optional<int> days_until(const std::optional<QDate>& Deadline, const std::optional<QDate>& Today = std::nullopt);
QString deadline_kind(const std::optional<int>& DaysLeft);
// "No deadline set", "Closes today", "1 day left", "12 days left", "Closed 3 days ago".
QString format_days_left(const std::optional<int>& DaysLeft);
// The date in the configured date format; empty for none.
QString format_deadline_date(const std::optional<QDate>& Deadline);
// How long ago, in words, from a stored local timestamp (a date alone, or a date and a
// time joined by "T" or a blank, optional fractions of a second); any other text comes
// back as it is, and an empty one reads "Never opened".
QString format_relative_time(const QString& Timestamp, const std::optional<QDateTime>& Now = std::nullopt);
QString status_kind(const QString& Status);
// A whole amount in the number format of the settings, rounded half to even ("60,000";
// "25,00,000" with Indian grouping).
QString whole_amount_text(double Amount);
// The donor's ceiling in the currency it was written in ("USD 60,000"), or the donor's
// own wording when no number was read from it.
QString call_amount_text(const GrantCall& Call);
// An amount in whole units with its currency code on the side the settings put the symbol;
// the figure alone for an empty code.
QString amount_with_code_text(double Amount, const QString& CurrencyCode);
// The share of the call's checklist the proposal answers, 0 to 100 (0 without either).
int readiness_for_call(const GrantCall& Call, const std::optional<Proposal>& LinkedProposal);
// Undated calls stay open; a dated one is open up to and including its closing day.
bool is_open_call(const GrantCall& Call, const std::optional<QDate>& Today = std::nullopt);

// One gather. Today and the time of now are fixed when the builder is made (the clock's,
// unless given), so every day count and relative time of the gather agrees; the territory
// (which certificate types are expected) is the settings' unless given. Only reads; keeps
// nothing between calls; store errors reach the caller.
class DashboardMetricsBuilder {
    friend class DashboardMetricsProbe;

public:
    explicit DashboardMetricsBuilder(const QString& DbPath = QString(),
                                     const std::optional<QDate>& Today = std::nullopt,
                                     const std::optional<QString>& Territory = std::nullopt,
                                     const std::optional<QDateTime>& Now = std::nullopt);

    DashboardMetrics build(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID) const;
    // One tile per organisation in creation order, then the aggregate tile when there
    // are two or more.
    QList<OrganizationSummary> organization_choices() const;

private:
    // The average of the (percent, organisation name) pairs, halves to even, naming the
    // two lowest organisations.
    static CompletenessSummary _summarise_portfolio(QList<std::pair<int, QString>> Scores);
    QList<ComplianceRow> _build_compliance(const std::optional<NGOProfile>& Profile) const;
    static OrganizationSummary _build_aggregate_tile(const QList<OrganizationSummary>& Tiles);

    QList<DeadlineRow> _build_deadlines(const QList<GrantCall>& Calls, const QMap<QString, NGOProfile>& ProfilesById,
                                        bool ShowOrganization) const;
    QList<ProposalRow> _build_proposal_rows(const QList<Proposal>& Proposals, const QList<GrantCall>& Calls) const;
    static QList<PipelineTotal> _build_pipeline(const QList<GrantCall>& Calls);
    CompletenessSummary _build_completeness(const std::optional<NGOProfile>& Profile) const;
    CompletenessSummary _build_portfolio_completeness(const QList<NGOProfile>& Profiles) const;
    QList<ComplianceRow> _build_portfolio_compliance(const QList<NGOProfile>& Profiles) const;
    QList<OrganizationSummary> _build_organization_tiles(const QList<NGOProfile>& Profiles) const;

    ProposalRepository _proposals;
    GrantCallRepository _calls;
    NGOProfileRepository _profiles;
    QDate _today;
    QDateTime _now;
    QString _territory;
};

// One gather in one call, with the settings' territory.
DashboardMetrics build_dashboard_metrics(const QString& OrganizationId = DEFAULT_ORGANIZATION_ID,
                                         const QString& DbPath = QString(),
                                         const std::optional<QDate>& Today = std::nullopt);
