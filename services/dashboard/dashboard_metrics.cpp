#include "services/dashboard/dashboard_metrics.h"

#include <QRegularExpression>
#include <QTime>
#include <algorithm>

#include "platform/locale/locale_service.h"
#include "platform/locale/region_profile.h"
#include "services/document/proposal_sections.h"
#include "services/profile/ngo_profile_completeness.h"
#include "utils/clock.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

const QStringList WATCHED_CERTIFICATE_TYPES{QStringLiteral("12A"), QStringLiteral("80G"), QStringLiteral("CSR-1")};
const QString AGGREGATE_ORGANIZATION_ID = QStringLiteral("__all__");
const QString AGGREGATE_ORGANIZATION_NAME = QStringLiteral("All organisations");
const QString HERO_DEADLINES = QStringLiteral("deadlines");
const QString HERO_RESUME = QStringLiteral("resume");
const QStringList HERO_CHOICES{HERO_DEADLINES, HERO_RESUME};

namespace {

// One markup tag: "<", one or more characters other than ">" (line breaks too), ">".
const QRegularExpression& tag_pattern() {
    static const QRegularExpression TAG_PATTERN(QStringLiteral("<[^>]+>"));
    return TAG_PATTERN;
}

// A stored local timestamp: a date alone, or a date and a time joined by "T" or a blank,
// with optional fractions of a second.
const QRegularExpression& timestamp_pattern() {
    static const QRegularExpression TIMESTAMP_PATTERN(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?)?$"));
    return TIMESTAMP_PATTERN;
}

std::optional<QDateTime> parse_local_timestamp(const QString& Text) {
    const QRegularExpressionMatch Match = timestamp_pattern().match(Text);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    const QDate Date(Match.captured(1).toInt(), Match.captured(2).toInt(), Match.captured(3).toInt());
    QTime Time(0, 0);
    if (Match.hasCaptured(4)) {
        const QString Fraction = (Match.captured(7) + QStringLiteral("000")).left(3);
        Time = QTime(Match.captured(4).toInt(), Match.captured(5).toInt(), Match.captured(6).toInt(), Fraction.toInt());
    }
    if (!Date.isValid() || !Time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(Date, Time);
}

QString or_fallback(const QString& Text, const QString& Fallback) {
    const QString Trimmed = trim_unicode(Text);
    return Trimmed.isEmpty() ? Fallback : Trimmed;
}

bool has_id(const std::optional<qint64>& Id) {
    return Id.has_value() && *Id != 0;
}

// The organisation's name as tiles and roll-ups show it: its trimmed name, else its id.
QString display_name(const NGOProfile& Profile) {
    return or_fallback(Profile.NGOName, Profile.OrganizationId);
}

// The singular wording for one, else the count followed by the plural wording.
QString count_text(int Count, const char* One, const char* Many) {
    return Count == 1 ? QString::fromUtf8(One) : QString::number(Count) + QString::fromUtf8(Many);
}

}  // namespace

QString plain_text_from_html(const QString& Html) {
    QString Text = Html;
    return Text.replace(tag_pattern(), QStringLiteral(" "));
}

std::optional<int> days_until(const std::optional<QDate>& Deadline, const std::optional<QDate>& Today) {
    if (!Deadline) {
        return std::nullopt;
    }
    return static_cast<int>(Today.value_or(local_today()).daysTo(*Deadline));
}

QString deadline_kind(const std::optional<int>& DaysLeft) {
    if (!DaysLeft) {
        return KIND_NEUTRAL;
    }
    if (*DaysLeft <= DEADLINE_CRITICAL_DAYS) {
        return KIND_DANGER;
    }
    return *DaysLeft <= DEADLINE_WARNING_DAYS ? KIND_WARNING : KIND_OK;
}

QString format_days_left(const std::optional<int>& DaysLeft) {
    if (!DaysLeft) {
        return QStringLiteral("No deadline set");
    }
    if (*DaysLeft < 0) {
        return QStringLiteral("Closed ") + QString::number(-static_cast<qint64>(*DaysLeft)) +
               QStringLiteral(" days ago");
    }
    if (*DaysLeft == 0) {
        return QStringLiteral("Closes today");
    }
    return count_text(*DaysLeft, "1 day left", " days left");
}

QString format_deadline_date(const std::optional<QDate>& Deadline) {
    return Deadline ? LocaleService::instance().format_configured_date(*Deadline) : QString();
}

QString format_relative_time(const QString& Timestamp, const std::optional<QDateTime>& Now) {
    if (Timestamp.isEmpty()) {
        return QStringLiteral("Never opened");
    }
    const std::optional<QDateTime> Stamp = parse_local_timestamp(Timestamp);
    if (!Stamp) {
        return Timestamp;
    }
    // Whole seconds, truncated toward zero: half a second ahead is 0.
    const qint64 Seconds = Stamp->msecsTo(Now.value_or(local_now())) / 1000;
    if (Seconds < 0) {
        return QStringLiteral("Just now");
    }
    if (Seconds < 3600) {
        return count_text(static_cast<int>(std::max<qint64>(Seconds / 60, 1)), "1 minute ago", " minutes ago");
    }
    if (Seconds < 86400) {
        return count_text(static_cast<int>(Seconds / 3600), "1 hour ago", " hours ago");
    }
    const qint64 Days = Seconds / 86400;
    if (Days == 1) {
        return QStringLiteral("Yesterday");
    }
    if (Days < 30) {
        return QString::number(Days) + QStringLiteral(" days ago");
    }
    return Stamp->date().toString(Qt::ISODate);
}

QString status_kind(const QString& Status) {
    const QString Normalised = trim_unicode(Status).toLower();
    if (Normalised == QStringLiteral("submitted")) {
        return KIND_OK;
    }
    return Normalised == QStringLiteral("draft") ? KIND_WARNING : KIND_NEUTRAL;
}

QString whole_amount_text(double Amount) {
    return format_number(Amount, LocaleService::instance().number_format_key(), 0);
}

QString amount_with_code_text(double Amount, const QString& CurrencyCode) {
    const QString Code = trim_unicode(CurrencyCode);
    const QString Figure = whole_amount_text(Amount);
    if (Code.isEmpty()) {
        return Figure;
    }
    // The code stands where the chosen settings put the currency's symbol: "80.000 EUR"
    // beside Call Intake's "80.000,00 €".
    return LocaleService::instance().currency_symbol_position() == u"after" ? Figure + u' ' + Code
                                                                            : Code + u' ' + Figure;
}

QString call_amount_text(const GrantCall& Call) {
    if (!Call.MaxFundingAmount) {
        return trim_unicode(Call.MaxFunding);
    }
    return amount_with_code_text(*Call.MaxFundingAmount, Call.MaxFundingCurrency);
}

int readiness_for_call(const GrantCall& Call, const std::optional<Proposal>& LinkedProposal) {
    if (Call.Checklist.isEmpty() || !LinkedProposal) {
        return 0;
    }
    const QList<QVariantMap> Results = compute_requirement_compliance(plain_text_from_html(LinkedProposal->ContentHtml),
                                                                      checklist_requirement_rows(Call.Checklist));
    if (Results.isEmpty()) {
        return 0;
    }
    const auto Met = std::count_if(Results.cbegin(), Results.cend(),
                                   [](const QVariantMap& Row) { return Row.value(QStringLiteral("IsMet")).toBool(); });
    return static_cast<int>(round_to_places(100.0 * static_cast<double>(Met) / static_cast<double>(Results.size()), 0));
}

bool is_open_call(const GrantCall& Call, const std::optional<QDate>& Today) {
    return !Call.Deadline || *days_until(Call.Deadline, Today) >= 0;
}

// ---------------------------------------------------------------------------------------
// The gather

DashboardMetricsBuilder::DashboardMetricsBuilder(const QString& DbPath, const std::optional<QDate>& Today,
                                                 const std::optional<QString>& Territory,
                                                 const std::optional<QDateTime>& Now)
    : _proposals(DbPath), _calls(DbPath), _profiles(DbPath) {
    _now = Now.value_or(local_now());
    _today = Today.value_or(Now ? _now.date() : local_today());
    _territory = Territory.value_or(LocaleService::instance().territory());
}

DashboardMetrics DashboardMetricsBuilder::build(const QString& OrganizationId) const {
    const bool IsAggregate = OrganizationId == AGGREGATE_ORGANIZATION_ID;
    const QList<NGOProfile> Profiles = _profiles.list_all();
    QMap<QString, NGOProfile> ProfilesById;
    for (const NGOProfile& Profile : Profiles) {
        ProfilesById.insert(Profile.OrganizationId, Profile);
    }

    QStringList ScopedIds;
    QString Name;
    if (IsAggregate) {
        for (const NGOProfile& Profile : Profiles) {
            ScopedIds.append(Profile.OrganizationId);
        }
        if (ScopedIds.isEmpty()) {
            ScopedIds.append(DEFAULT_ORGANIZATION_ID);
        }
        Name = AGGREGATE_ORGANIZATION_NAME;
    } else {
        ScopedIds.append(OrganizationId);
        const auto Own = ProfilesById.constFind(OrganizationId);
        Name = or_fallback(Own != ProfilesById.cend() ? Own->NGOName : QString(), QStringLiteral("Your organisation"));
    }

    QList<GrantCall> Calls;
    QList<Proposal> Proposals;
    for (const QString& Id : ScopedIds) {
        Calls.append(_calls.list_by_organization(Id));
        // The rows show titles, dates and links; the texts that matter are those of the
        // linked proposals, read with them.
        Proposals.append(_proposals.list_all_without_content(Id));
    }
    std::stable_sort(Proposals.begin(), Proposals.end(),
                     [](const Proposal& Left, const Proposal& Right) { return Left.UpdatedAt > Right.UpdatedAt; });

    DashboardMetrics Metrics;
    Metrics.OrganizationId = OrganizationId;
    Metrics.OrganizationName = Name;
    Metrics.IsAggregate = IsAggregate;
    Metrics.Deadlines = _build_deadlines(Calls, ProfilesById, IsAggregate);
    Metrics.RecentProposals = _build_proposal_rows(Proposals, Calls);
    Metrics.Pipeline = _build_pipeline(Calls);
    if (IsAggregate) {
        Metrics.Compliance = _build_portfolio_compliance(Profiles);
        Metrics.Completeness = _build_portfolio_completeness(Profiles);
    } else {
        const auto Own = ProfilesById.constFind(OrganizationId);
        const std::optional<NGOProfile> Profile = Own != ProfilesById.cend() ? std::make_optional(*Own) : std::nullopt;
        Metrics.Compliance = _build_compliance(Profile);
        Metrics.Completeness = _build_completeness(Profile);
    }
    return Metrics;
}

QList<OrganizationSummary> DashboardMetricsBuilder::organization_choices() const {
    QList<OrganizationSummary> Tiles = _build_organization_tiles(_profiles.list_all());
    if (Tiles.size() > 1) {
        Tiles.append(_build_aggregate_tile(Tiles));
    }
    return Tiles;
}

QList<DeadlineRow> DashboardMetricsBuilder::_build_deadlines(const QList<GrantCall>& Calls,
                                                             const QMap<QString, NGOProfile>& ProfilesById,
                                                             bool ShowOrganization) const {
    QList<const GrantCall*> OpenCalls;
    QList<qint64> OpenCallIds;
    for (const GrantCall& Call : Calls) {
        if (is_open_call(Call, _today)) {
            OpenCalls.append(&Call);
            if (has_id(Call.Id)) {
                OpenCallIds.append(*Call.Id);
            }
        }
    }
    // The linked proposal of every open call, in one read.
    const QHash<qint64, Proposal> Linked = _proposals.get_by_grant_call_ids(OpenCallIds);
    QList<DeadlineRow> Rows;
    for (const GrantCall* Open : OpenCalls) {
        const GrantCall& Call = *Open;
        const std::optional<int> DaysLeft = days_until(Call.Deadline, _today);
        const auto Found = has_id(Call.Id) ? Linked.constFind(*Call.Id) : Linked.cend();
        const std::optional<Proposal> LinkedProposal =
            Found != Linked.cend() ? std::make_optional(*Found) : std::nullopt;
        const int Readiness = readiness_for_call(Call, LinkedProposal);
        const auto Profile = ProfilesById.constFind(Call.OrganizationId);

        DeadlineRow Row;
        Row.CallId = Call.Id;
        Row.OrganizationId = Call.OrganizationId;
        Row.OrganizationName = Profile != ProfilesById.cend() ? trim_unicode(Profile->NGOName) : QString();
        Row.DonorName = or_fallback(Call.DonorName, QStringLiteral("Donor not named"));
        Row.Title = or_fallback(Call.Title, QStringLiteral("Untitled call"));
        Row.Deadline = Call.Deadline;
        Row.DaysLeft = DaysLeft;
        Row.DeadlineText = format_days_left(DaysLeft);
        Row.DeadlineDateText = format_deadline_date(Call.Deadline);
        Row.ReadinessPercent = Readiness;
        Row.ReadinessText = LinkedProposal ? QString::number(Readiness) + QStringLiteral("% of the checklist answered")
                                           : QStringLiteral("No proposal started");
        Row.AmountText = call_amount_text(Call);
        Row.Kind = deadline_kind(DaysLeft);
        Rows.append(Row);
    }
    // Dated calls first, soonest first; undated ones after them; ties keep the stores' order.
    std::stable_sort(Rows.begin(), Rows.end(), [](const DeadlineRow& Left, const DeadlineRow& Right) {
        return std::make_pair(!Left.DaysLeft.has_value(), Left.DaysLeft.value_or(0)) <
               std::make_pair(!Right.DaysLeft.has_value(), Right.DaysLeft.value_or(0));
    });
    if (ShowOrganization) {
        for (DeadlineRow& Row : Rows) {
            if (!Row.OrganizationName.isEmpty()) {
                Row.Title += QStringLiteral(" \u00B7 ") + Row.OrganizationName;
            }
        }
    }
    return Rows;
}

QList<ProposalRow> DashboardMetricsBuilder::_build_proposal_rows(const QList<Proposal>& Proposals,
                                                                 const QList<GrantCall>& Calls) const {
    QMap<qint64, const GrantCall*> CallsById;
    for (const GrantCall& Call : Calls) {
        if (has_id(Call.Id)) {
            CallsById.insert(*Call.Id, &Call);
        }
    }
    QList<ProposalRow> Rows;
    for (const Proposal& Record : Proposals.mid(0, RECENT_PROPOSAL_COUNT)) {
        const GrantCall* LinkedCall = has_id(Record.GrantCallId) ? CallsById.value(*Record.GrantCallId) : nullptr;
        ProposalRow Row;
        Row.ProposalId = Record.Id;
        Row.OrganizationId = Record.OrganizationId;
        Row.Title = or_fallback(Record.Title, QStringLiteral("Untitled proposal"));
        Row.DonorName = or_fallback(Record.DonorName, QStringLiteral("No donor named"));
        Row.UpdatedText = format_relative_time(Record.UpdatedAt, _now);
        Row.StatusLabel = trim_unicode(Record.Status.isEmpty() ? QStringLiteral("Draft") : Record.Status);
        Row.StatusKind = status_kind(Record.Status);
        Row.AmountText = LinkedCall != nullptr ? call_amount_text(*LinkedCall) : QString();
        Rows.append(Row);
    }
    return Rows;
}

QList<PipelineTotal> DashboardMetricsBuilder::_build_pipeline(const QList<GrantCall>& Calls) {
    QList<PipelineTotal> Totals;  // in the order their codes are first met
    for (const GrantCall& Call : Calls) {
        if (!Call.MaxFundingAmount) {
            continue;
        }
        const QString Code = or_fallback(Call.MaxFundingCurrency, QStringLiteral("\u2014"));
        auto Entry = std::find_if(Totals.begin(), Totals.end(),
                                  [&Code](const PipelineTotal& Total) { return Total.CurrencyCode == Code; });
        if (Entry == Totals.end()) {
            Totals.append(PipelineTotal{Code, 0.0, 0});
            Entry = Totals.end() - 1;
        }
        Entry->Amount += *Call.MaxFundingAmount;
        Entry->CallCount += 1;
    }
    std::stable_sort(Totals.begin(), Totals.end(),
                     [](const PipelineTotal& Left, const PipelineTotal& Right) { return Left.Amount > Right.Amount; });
    return Totals;
}

CompletenessSummary DashboardMetricsBuilder::_build_completeness(const std::optional<NGOProfile>& Profile) const {
    if (!Profile) {
        return {0, {QStringLiteral("Create your organisation profile")}};
    }
    const CompletenessResult Result = compute_completeness(*Profile, _territory, _today);
    return {Result.Percent, Result.MissingItems.mid(0, 2)};
}

CompletenessSummary DashboardMetricsBuilder::_build_portfolio_completeness(const QList<NGOProfile>& Profiles) const {
    if (Profiles.isEmpty()) {
        return {0, {QStringLiteral("No organisations yet")}};
    }
    QList<std::pair<int, QString>> Scores;
    for (const NGOProfile& Profile : Profiles) {
        Scores.append({compute_completeness(Profile, _territory, _today).Percent, display_name(Profile)});
    }
    return _summarise_portfolio(Scores);
}

CompletenessSummary DashboardMetricsBuilder::_summarise_portfolio(QList<std::pair<int, QString>> Scores) {
    double Sum = 0.0;
    for (const auto& Score : Scores) {
        Sum += Score.first;
    }
    // Lowest first; equal percents keep the organisations' order.
    std::stable_sort(Scores.begin(), Scores.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    CompletenessSummary Summary;
    Summary.Percent =
        static_cast<int>(round_to_places(Sum / static_cast<double>(std::max<qsizetype>(Scores.size(), 1)), 0));
    for (const auto& [Percent, Name] : Scores.mid(0, 2)) {
        Summary.TopMissing.append(Name + QStringLiteral(" is at ") + QString::number(Percent) + QStringLiteral("%"));
    }
    return Summary;
}

QList<ComplianceRow> DashboardMetricsBuilder::_build_compliance(const std::optional<NGOProfile>& Profile) const {
    if (!Profile) {
        return {{QStringLiteral("No organisation profile yet"), QStringLiteral("Add one to track certificates"),
                 KIND_WARNING}};
    }
    QList<ComplianceRow> Rows;
    for (const LegalCertificate& Certificate : expiring_certificates(*Profile, EXPIRING_SOON_DAYS, _today)) {
        const std::optional<int> DaysLeft = days_until(Certificate.ExpiryDate, _today);
        Rows.append({Certificate.CertType + QStringLiteral(" expires"), format_days_left(DaysLeft),
                     DaysLeft.value_or(0) <= DEADLINE_CRITICAL_DAYS ? KIND_DANGER : KIND_WARNING});
    }
    QStringList Held;
    for (const LegalCertificate& Certificate : Profile->LegalCertificates) {
        if (certificate_is_present(Certificate)) {
            Held.append(Certificate.CertType);
        }
    }
    const QStringList RegionTypes = certificate_types_for(_territory);
    for (const QString& Type : WATCHED_CERTIFICATE_TYPES) {
        if (RegionTypes.contains(Type) && !Held.contains(Type)) {
            Rows.append({Type + QStringLiteral(" not on file"), QStringLiteral("Often required"), KIND_WARNING});
        }
    }
    if (Profile->AuditReports.isEmpty()) {
        Rows.append({QStringLiteral("No audited accounts"), QStringLiteral("Attach the latest year"), KIND_WARNING});
    } else {
        Rows.append({QStringLiteral("Audited accounts"),
                     or_fallback(Profile->AuditReports.last().FinancialYear, QStringLiteral("on file")), KIND_OK});
    }
    return Rows;
}

QList<ComplianceRow> DashboardMetricsBuilder::_build_portfolio_compliance(const QList<NGOProfile>& Profiles) const {
    QList<ComplianceRow> Rows;
    for (const NGOProfile& Profile : Profiles) {
        const QList<LegalCertificate> Expiring = expiring_certificates(Profile, EXPIRING_SOON_DAYS, _today);
        if (Expiring.isEmpty()) {
            continue;
        }
        // The earliest expiry; the first of equal dates.
        const auto Soonest =
            std::min_element(Expiring.cbegin(), Expiring.cend(),
                             [](const auto& Left, const auto& Right) { return *Left.ExpiryDate < *Right.ExpiryDate; });
        Rows.append({display_name(Profile) + QStringLiteral(" \u00B7 ") + Soonest->CertType,
                     format_days_left(days_until(Soonest->ExpiryDate, _today)), KIND_WARNING});
    }
    if (Rows.isEmpty()) {
        Rows.append({QStringLiteral("All documents current"), QStringLiteral("Across every organisation"), KIND_OK});
    }
    return Rows;
}

QList<OrganizationSummary> DashboardMetricsBuilder::_build_organization_tiles(const QList<NGOProfile>& Profiles) const {
    QList<OrganizationSummary> Tiles;
    for (const NGOProfile& Profile : Profiles) {
        int OpenCount = 0;
        std::optional<QDate> Next;
        for (const GrantCall& Call : _calls.list_by_organization(Profile.OrganizationId)) {
            if (!is_open_call(Call, _today)) {
                continue;
            }
            ++OpenCount;
            if (Call.Deadline && (!Next || *Call.Deadline < *Next)) {
                Next = Call.Deadline;
            }
        }
        const std::optional<int> NextDays = days_until(Next, _today);
        OrganizationSummary Tile;
        Tile.OrganizationId = Profile.OrganizationId;
        Tile.Name = display_name(Profile);
        Tile.OpenCallCount = OpenCount;
        Tile.ProposalCount = static_cast<int>(_proposals.list_all_without_content(Profile.OrganizationId).size());
        Tile.NextDeadlineDays = NextDays;
        Tile.NextDeadlineText = NextDays ? format_days_left(NextDays) : QStringLiteral("No dated call");
        Tile.NextDeadlineDateText = format_deadline_date(Next);
        Tile.Kind = deadline_kind(NextDays);
        Tiles.append(Tile);
    }
    return Tiles;
}

OrganizationSummary DashboardMetricsBuilder::_build_aggregate_tile(const QList<OrganizationSummary>& Tiles) {
    OrganizationSummary Aggregate;
    Aggregate.OrganizationId = AGGREGATE_ORGANIZATION_ID;
    Aggregate.Name = AGGREGATE_ORGANIZATION_NAME;
    const OrganizationSummary* Soonest = nullptr;
    for (const OrganizationSummary& Tile : Tiles) {
        Aggregate.OpenCallCount += Tile.OpenCallCount;
        Aggregate.ProposalCount += Tile.ProposalCount;
        if (Tile.NextDeadlineDays && (Soonest == nullptr || *Tile.NextDeadlineDays < *Soonest->NextDeadlineDays)) {
            Soonest = &Tile;
        }
    }
    Aggregate.NextDeadlineDays = Soonest != nullptr ? Soonest->NextDeadlineDays : std::nullopt;
    Aggregate.NextDeadlineText =
        Soonest != nullptr ? format_days_left(Aggregate.NextDeadlineDays) : QStringLiteral("No dated call");
    Aggregate.NextDeadlineDateText = Soonest != nullptr ? Soonest->NextDeadlineDateText : QString();
    Aggregate.Kind = deadline_kind(Aggregate.NextDeadlineDays);
    return Aggregate;
}

DashboardMetrics build_dashboard_metrics(const QString& OrganizationId, const QString& DbPath,
                                         const std::optional<QDate>& Today) {
    return DashboardMetricsBuilder(DbPath, Today).build(OrganizationId);
}
