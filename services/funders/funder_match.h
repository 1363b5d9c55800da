#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <utility>

#include "models/fund_call.h"
#include "models/grant_call.h"
#include "utils/json_text.h"

class GrantCallRepository;

// Which country the funder finder matches funds for, and the many ways people write a
// country turned into the territory code of the currency table. Pure computation over
// tables made once at load: any thread, no locks.

// Where the matched country came from.
extern const QString SOURCE_PROFILE;
extern const QString SOURCE_SETTINGS;
extern const QString SOURCE_NETWORK;

// The country a match uses and which source won. A value; the default record stands for
// nothing resolved yet.
struct ResolvedCountry {
    QString CountryName;
    QString TerritoryCode;  // two upper-case letters, or empty when no country matched
    QString Source;         // one of the SOURCE_* texts, or empty when nothing named a country
    // True only when the network was asked, gave nothing, and that changed the result.
    bool IsNetworkUnavailable = false;

    bool IsKnown() const { return !TerritoryCode.isEmpty(); }
    bool operator==(const ResolvedCountry&) const = default;
};

// The territory code of a code, an alias ("UK", "U.S.A."), a country name as the currency
// table writes it, or free text holding such a name as a whole word (the longest name
// wins); "" when the text names none. The code always has a currency row.
QString territory_code_for_country(const QString& Text);
// The name to show for a code from Settings or the network: the region preset's country,
// else the currency table's name; "" for an empty or unknown code.
QString country_name_for_territory(const QString& TerritoryCode);
// True only when neither the profile nor a stored Settings choice can name the country,
// so that the network may be asked.
bool needs_network_country(const QString& ProfileCountry, const QString& RegionSource);
// Profile first, then a stored Settings choice, then the network's answer, then the
// Settings default. DetectedTerritoryCode is nothing when the network was not asked and
// "" when it was asked and gave nothing.
ResolvedCountry resolve_country(const QString& ProfileCountry, const QString& SettingsTerritoryCode,
                                const QString& RegionSource,
                                const std::optional<QString>& DetectedTerritoryCode = std::nullopt);

namespace funder_match {

// Full stops removed, white space collapsed, case folded; accents and apostrophes stay.
QString _fold(const QString& Text);
// Folded alias to territory code. Matched only against a whole folded text.
extern const QList<QPair<QString, QString>> ALIASES;
// Every (folded territory name, code) of the currency table, one per territory (the first
// row's code), longest name first, equal lengths in table order.
extern const QList<QPair<QString, QString>> NAMES_BY_LENGTH;

}  // namespace funder_match

// The list of open calls the funder finder shows: call dates, the calls one country may
// apply to, the shipped list joined with the saved listing rows, the record behind each
// row, and the five orders of the sort box. Pure functions: any thread, no files; only
// funds_for_country reads the clock, and only when it is given no date.

// The sort keys. An empty key, and any key not listed, orders as SORT_OPENED.
extern const QString SORT_ALL;
extern const QString SORT_FUND;
extern const QString SORT_DEADLINE;
extern const QString SORT_OPENED;
extern const QString SORT_DURATION;

// One row of the fund list. The screen updates IsReading and FailedReason in place.
struct FundIntake {
    FundIntake() = default;
    FundIntake(FundCall GivenFund, JsonValue GivenRecord, std::optional<qint64> GivenGrantCallId, bool GivenWasCreated)
        : Fund(std::move(GivenFund)),
          Record(std::move(GivenRecord)),
          GrantCallId(GivenGrantCallId),
          WasCreated(GivenWasCreated) {}

    FundCall Fund;
    JsonValue Record;                   // the fund record (see catalog_record)
    std::optional<qint64> GrantCallId;  // the organisation's grant call for this fund
    bool WasCreated = false;            // the run that made the row inserted that call
    bool IsReading = false;             // the call page is being read
    QString FailedReason;               // why the last read of the call page failed
};

// "14 Dec 2026" for 2026-12-14 (English month abbreviations whatever the locale); "" when
// the text is not a date.
QString format_call_date(const QString& Iso);
// The calls open to TerritoryCode on Today (local date when none): deadline not yet past
// or unreadable, local calls by folded name, then worldwide calls by folded name. An
// empty code gives nothing at all. Catalog none means the shipped catalogue.
QList<FundCall> funds_for_country(const QString& TerritoryCode,
                                  const std::optional<QList<FundCall>>& Catalog = std::nullopt,
                                  const std::optional<QDate>& Today = std::nullopt);
// Every shipped call, then each feed call whose id and name key are not yet listed.
QList<FundCall> merge_fund_lists(const QList<FundCall>& Shipped, const QList<FundCall>& Feed);
// The fund record before its call page is read: twenty keys in a fixed order, from
// "fund_id" to "attachments"; an empty "source_kind" means no page was read.
JsonValue catalog_record(const FundCall& Fund);
// The catalogue record with the non-empty values of a read call page laid over it
// (Scraped is what scrape_fund returns, its saved copy, or null).
JsonValue merged_record(const FundCall& Fund, const JsonValue& Scraped);
// The rows in the order of SortKey; equal ranks keep their input order.
QList<FundIntake> sort_funds(const QList<FundIntake>& Rows, const QString& SortKey);

// One row per fund, in order, with the organisation's grant call for it when there is
// one. A missing call is inserted as a draft only when IsWriteAllowed, and, when
// IsPageRequired, only for a fund whose record holds a read call page. Repository null
// means a store on the configured database; an empty OrganizationId means the default
// organisation. Store failures are not caught: calls saved before one stay saved.
QList<FundIntake> ensure_fund_calls(const QList<FundCall>& Funds, const QHash<QString, JsonValue>& RecordsById = {},
                                    const QString& OrganizationId = DEFAULT_ORGANIZATION_ID,
                                    const GrantCallRepository* Repository = nullptr, bool IsWriteAllowed = true,
                                    bool IsPageRequired = true);

namespace funder_match {

// "Jan" to "Dec", indexed by month number minus one.
extern const QStringList _MONTHS;

// The calendar date of an ISO 8601 date: YYYY-MM-DD, YYYYMMDD, or a week date (2026-W50-1,
// 2026W501, 2026-W50, 2026W50). Untrimmed; anything else, and a value that is not text,
// gives nothing.
std::optional<QDate> _iso_date(const QString& Iso);
std::optional<QDate> _iso_date(const JsonValue& Iso);
// The comparison key of a fund name: punctuation gone, white space collapsed, case
// folded, trailing years removed ("Coastal Fund 2025-26" gives "coastal fund").
QString _name_key(const QString& Name);
// (0, day number), negated when IsNewestFirst, for a date; (1, 0) for anything else.
QPair<int, qint64> _date_rank(const QString& Iso, bool IsNewestFirst);

// The draft grant call for one fund, not saved.
GrantCall _grant_call_from_record(const FundCall& Fund, const JsonValue& Record, const QString& OrganizationId);
// Whether Call is the call for Fund: equal trimmed, case-folded title and fund name, and
// no two different donors named (a call for another funder's fund of the same name is
// not this fund's).
bool _title_matches(const GrantCall& Call, const FundCall& Fund);
// Whether the record holds a read call page.
bool _has_page(const JsonValue& Record);

}  // namespace funder_match
