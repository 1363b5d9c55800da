// The open-fund list and the draft grant calls made from it; the country half of the
// matching service is in funder_match.cpp.

#include <QSet>
#include <algorithm>

#include "services/funders/fund_catalog.h"
#include "services/funders/funder_match.h"
#include "storage/repositories/grant_call_repository.h"
#include "utils/clock.h"
#include "utils/code_points.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace funder_match {

const QStringList _MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// The value of Count ASCII digits at From, or -1 when one of them is not an ASCII digit.
int digits_at(QStringView Text, qsizetype From, qsizetype Count) {
    // The caller must make sure that From + Count lies within Text; nothing is checked here.
    // Digits of other scripts give -1.
    int Value = 0;
    for (qsizetype At = From; At < From + Count; ++At) {
        const char16_t Unit = Text[At].unicode();
        if (Unit < u'0' || Unit > u'9') {
            return -1;
        }
        Value = Value * 10 + (Unit - u'0');
    }
    return Value;
}

// Monday Day (1 to 7) of ISO week Week of Year; nothing when the year has no such week.
std::optional<QDate> week_date(int Year, int Week, int Day) {
    if (Week < 1 || Week > 53 || Day < 1 || Day > 7) {
        return std::nullopt;
    }
    // 4 January lies in ISO week 1 by definition, so stepping back to its Monday gives the start
    // of the week year. For 2026-W50-1, 4 January is a Sunday: -6 + 49 * 7 + 0 = 337 days later is
    // 7 December 2026.
    const QDate FourthOfJanuary(Year, 1, 4);
    const QDate Date = FourthOfJanuary.addDays(-(FourthOfJanuary.dayOfWeek() - 1) + (Week - 1) * 7 + (Day - 1));
    int WeekYear = 0;
    // Week 53 exists only in some years. 2025-W53-1 computes to 29 December 2025, which is week 1
    // of 2026, so the check refuses it.
    if (Date.weekNumber(&WeekYear) != Week || WeekYear != Year) {
        return std::nullopt;
    }
    return Date;
}

// Day 1 is 1 January of year 1 in the proleptic Gregorian calendar.
constexpr qint64 JULIAN_DAY_BEFORE_YEAR_ONE = 1721425;

QString text_or_empty(const JsonValue& Value) {
    return Value.to_string();
}

QStringList text_list(const JsonValue& Value) {
    QStringList Texts;
    for (const JsonValue& Item : Value.items()) {
        Texts.append(Item.to_string());
    }
    return Texts;
}

}  // namespace

std::optional<QDate> _iso_date(const QString& Iso) {
    const QStringView Text(Iso);
    const qsizetype Length = Text.size();
    // These are the only lengths the accepted forms can have: 7 for 2026W50, 8 for 20261214,
    // 2026-W50 and 2026W501, 10 for 2026-12-14 and 2026-W50-1. The test also makes the read of
    // Text[4] valid.
    if (Length != 7 && Length != 8 && Length != 10) {
        return std::nullopt;
    }
    const int Year = digits_at(Text, 0, 4);
    // Catches both the -1 of a non-digit and the year 0000.
    if (Year < 1) {
        return std::nullopt;
    }
    // The first separator settles the style for the rest of the text; mixed forms are refused
    // further down.
    const bool HasDash = Text[4] == u'-';
    qsizetype At = HasDash ? 5 : 4;
    if (At < Length && Text[At] == u'W') {
        ++At;
        if (At + 2 > Length) {
            return std::nullopt;
        }
        const int Week = digits_at(Text, At, 2);
        At += 2;
        // A week without a day means its Monday, so "2026-W50" is 7 December 2026.
        int Day = 1;
        if (At < Length) {
            // The day must be set off just as the week was: "2026W50-" has no dash after the year
            // but one before the day, and is refused.
            if ((Text[At] == u'-') != HasDash) {
                return std::nullopt;
            }
            At += HasDash ? 1 : 0;
            // Exactly one digit may remain, which also keeps the read below inside the text.
            if (At + 1 != Length) {
                return std::nullopt;
            }
            Day = digits_at(Text, At, 1);
        }
        if (Week < 0 || Day < 0) {
            return std::nullopt;
        }
        return week_date(Year, Week, Day);
    }
    // Length 7 is valid only for week dates, so "2026-12" ends here. From this point the fixed
    // positions of month and day are known to exist.
    if (Length != (HasDash ? 10 : 8)) {
        return std::nullopt;
    }
    const int Month = digits_at(Text, At, 2);
    At += 2;
    if (HasDash) {
        if (Text[At] != u'-') {
            return std::nullopt;
        }
        ++At;
    }
    const int Day = digits_at(Text, At, 2);
    // The tests for less than 1 catch the -1 of a non-digit; isValid refuses month 13 and 30
    // February.
    if (Month < 1 || Day < 1 || !QDate::isValid(Year, Month, Day)) {
        return std::nullopt;
    }
    return QDate(Year, Month, Day);
}

std::optional<QDate> _iso_date(const JsonValue& Iso) {
    // A JSON number such as 20261214 gives nothing, although its digits would spell a date.
    if (!Iso.is_string()) {
        return std::nullopt;
    }
    return _iso_date(Iso.to_string());
}

QString _name_key(const QString& Name) {
    static const QRegularExpression PUNCTUATION = text_pattern(u"[^\\w\\s]");
    // Each year needs white space before it, so a fund named just "2025" keeps its key. The group
    // repeats, so "fund 2024 2025 2026" loses all three years.
    static const QRegularExpression TRAILING_YEARS =
        text_pattern(u"(?:\\s+(?:19|20)\\d{2}(?:\\s+(?:19|20)?\\d{2})?)+$", {}, DollarAnchor::EndOfText);
    if (Name.isEmpty()) {
        return QString();
    }
    QString Key = Name;
    // Punctuation turns into a space rather than vanishing, so "2025-26" becomes "2025 26", which
    // the year pattern can take off. The years go last because trimming must first bring them to
    // the very end: "Fund (2026)" would otherwise end in a space. A name of nothing but
    // punctuation gives an empty key.
    Key.replace(PUNCTUATION, QStringLiteral(" "));
    Key = fold_case(split_whitespace(Key).join(u' '));
    Key.remove(TRAILING_YEARS);
    return Key;
}

QPair<int, qint64> _date_rank(const QString& Iso, bool IsNewestFirst) {
    const std::optional<QDate> Date = _iso_date(Iso);
    if (!Date) {
        return {1, 0};
    }
    const qint64 DayNumber = Date->toJulianDay() - JULIAN_DAY_BEFORE_YEAR_ONE;
    // Only the day number is negated, not the leading 0, so undated entries with their leading 1
    // sort last in both directions.
    return {0, IsNewestFirst ? -DayNumber : DayNumber};
}

GrantCall _grant_call_from_record(const FundCall& Fund, const JsonValue& Record, const QString& OrganizationId) {
    constexpr qsizetype MAX_DESCRIPTION = 9000;
    constexpr qsizetype MAX_KEY_POINTS = 2000;
    // The address of the page that was read is preferred; the catalogue's own address stands in
    // when no page was read.
    QString SourceUrl = text_or_empty(Record.value("source_url"));
    if (SourceUrl.isEmpty()) {
        SourceUrl = Fund.DetailUrl;
    }
    const QString SourceLine = SourceUrl.isEmpty() ? QString() : QStringLiteral("\n\nSource: ") + SourceUrl;
    QString Description = text_or_empty(Record.value("description"));
    if (Description.isEmpty()) {
        Description = Fund.Summary;
    }
    // The text is cut to make room for the source line, so the address is not truncated. With a
    // 60-character address the line takes 70 code points and leaves 8930 for the text. The max
    // keeps the count from going negative when the line alone is over the limit.
    Description = left_code_points(trim_unicode(Description),
                                   std::max<qsizetype>(0, MAX_DESCRIPTION - code_point_count(SourceLine))) +
                  SourceLine;

    QStringList Points;
    for (const char* Key : {"eligibility", "requirements"}) {
        const QString Text = text_or_empty(Record.value(Key));
        if (!Text.isEmpty()) {
            Points.append(Text);
        }
    }
    const QStringList Documents = text_list(Record.value("required_documents"));
    // The documents are repeated in the key points for reading. The cut to MAX_KEY_POINTS can drop
    // the end of this sentence, but RequiredDocuments below still holds the full list.
    if (!Documents.isEmpty()) {
        Points.append(QStringLiteral("Documents to include: ") + Documents.join(QStringLiteral("; ")));
    }
    QString KeyPoints = trim_unicode(Points.join(u'\n'));
    // Without a read page the record usually has none of these fields, so a standing sentence
    // keeps the key points from being blank.
    if (KeyPoints.isEmpty()) {
        KeyPoints = QStringLiteral("Open the call page to confirm the current requirements.");
    }

    const QString KindLabel = fund_catalog::kind_label(Fund.Kind);
    // A null label means the kind has no display name, and the raw kind is shown instead. The kind
    // comes first, and the page's areas follow without empty or exactly repeated entries; the
    // comparison is case-sensitive.
    QStringList FocusAreas = {KindLabel.isNull() ? Fund.Kind : KindLabel};
    for (const QString& Area : text_list(Record.value("focus_areas"))) {
        if (!Area.isEmpty() && !FocusAreas.contains(Area)) {
            FocusAreas.append(Area);
        }
    }

    GrantCall Draft;
    Draft.Title = Fund.FundName;
    Draft.DonorName = Fund.FunderName;
    Draft.FocusAreas = FocusAreas;
    Draft.MaxFunding = trim_unicode(text_or_empty(Record.value("funding")));
    // A deadline that is not a readable ISO date leaves the draft without one.
    Draft.Deadline = _iso_date(Record.value("deadline"));
    Draft.RequiredDocuments = Documents;
    Draft.Description = Description;
    Draft.KeyPoints = left_code_points(KeyPoints, MAX_KEY_POINTS);
    Draft.Status = GRANT_CALL_STATUS_DRAFT;
    Draft.OrganizationId = OrganizationId;
    return Draft;
}

bool _title_matches(const GrantCall& Call, const FundCall& Fund) {
    if (fold_case(trim_unicode(Call.Title)) != fold_case(trim_unicode(Fund.FundName))) {
        return false;
    }
    const QString Donor = fold_case(trim_unicode(Call.DonorName));
    const QString Funder = fold_case(trim_unicode(Fund.FunderName));
    // A missing donor on either side is taken as agreement, so a call entered without a donor
    // still matches a fund of the same title.
    return Donor.isEmpty() || Funder.isEmpty() || Donor == Funder;
}

bool _has_page(const JsonValue& Record) {
    return !text_or_empty(Record.value("source_kind")).isEmpty();
}

}  // namespace funder_match

using namespace funder_match;

QString format_call_date(const QString& Iso) {
    const std::optional<QDate> Date = _iso_date(Iso);
    if (!Date) {
        return QString();
    }
    // The day has no leading zero: 2026-01-04 gives "4 Jan 2026". The month index is valid because
    // _iso_date returns only real dates.
    return QStringLiteral("%1 %2 %3").arg(Date->day()).arg(_MONTHS.at(Date->month() - 1)).arg(Date->year());
}

QList<FundCall> funds_for_country(const QString& TerritoryCode, const std::optional<QList<FundCall>>& Catalog,
                                  const std::optional<QDate>& Today) {
    // The eligible countries are compared by exact text below, so the code is brought to upper
    // case first.
    const QString Code = trim_unicode(TerritoryCode).toUpper();
    if (Code.isEmpty()) {
        return {};
    }
    const QDate Day = Today.value_or(local_today());
    const QList<FundCall>& Rows = Catalog ? *Catalog : catalog();
    QList<QPair<QString, FundCall>> Local;
    QList<QPair<QString, FundCall>> Worldwide;
    for (const FundCall& Row : Rows) {
        const std::optional<QDate> Deadline = _iso_date(Row.Deadline);
        // The comparison is strict, so a call closing today is still listed, as is one whose
        // deadline cannot be read.
        if (Deadline && *Deadline < Day) {
            continue;
        }
        // Worldwide is tested first, so a worldwide call that also names this country appears
        // once, in the second group.
        if (Row.IsGlobal()) {
            Worldwide.append({fold_case(Row.FundName), Row});
        } else if (Row.EligibleCountries.contains(Code)) {
            Local.append({fold_case(Row.FundName), Row});
        }
    }
    // The folded name is stored beside each call, so folding happens once per row and not in each
    // comparison. The order is by code point, not by the rules of a locale.
    const auto ByName = [](const auto& Left, const auto& Right) { return code_point_less(Left.first, Right.first); };
    std::stable_sort(Local.begin(), Local.end(), ByName);
    std::stable_sort(Worldwide.begin(), Worldwide.end(), ByName);
    QList<FundCall> Result;
    Result.reserve(Local.size() + Worldwide.size());
    // Pointers are used because an initializer list of the lists themselves would copy them.
    for (const auto& Group : {&Local, &Worldwide}) {
        for (const auto& Entry : *Group) {
            Result.append(Entry.second);
        }
    }
    return Result;
}

QList<FundCall> merge_fund_lists(const QList<FundCall>& Shipped, const QList<FundCall>& Feed) {
    // Shipped calls are taken whole, even when two of them share an id or key; the checks below
    // apply to the feed only.
    QList<FundCall> Result = Shipped;
    QSet<QString> SeenIds;
    QSet<QString> SeenNames;
    for (const FundCall& Call : Shipped) {
        SeenIds.insert(Call.Id);
        SeenNames.insert(_name_key(Call.FundName));
    }
    for (const FundCall& Call : Feed) {
        const QString Key = _name_key(Call.FundName);
        // Name keys drop trailing years, so a feed row "Coastal Fund 2026" is left out when
        // "Coastal Fund 2025" is shipped. A feed name that yields no key cannot be compared and is
        // left out too.
        if (SeenIds.contains(Call.Id) || Key.isEmpty() || SeenNames.contains(Key)) {
            continue;
        }
        // Accepted rows join the seen sets, so a later feed row with the same id or key is dropped
        // and the first one stays.
        SeenIds.insert(Call.Id);
        SeenNames.insert(Key);
        Result.append(Call);
    }
    return Result;
}

JsonValue catalog_record(const FundCall& Fund) {
    return JsonValue(JsonValue::Object{
        {"fund_id", Fund.Id},
        {"fund_name", Fund.FundName},
        {"funder_name", Fund.FunderName},
        {"kind", Fund.Kind},
        {"detail_url", Fund.DetailUrl},
        {"source_url", QString()},
        {"source_kind", QString()},
        {"opened_on", Fund.OpenedOn},
        {"listed_on", Fund.ListedOn},
        {"source_name", Fund.SourceName},
        {"deadline", Fund.Deadline},
        {"duration", Fund.Duration},
        {"duration_days", Fund.DurationDays ? JsonValue(*Fund.DurationDays) : JsonValue()},
        {"description", Fund.Summary},
        {"eligibility", QString()},
        {"funding", QString()},
        {"focus_areas", JsonValue::array()},
        {"required_documents", JsonValue::array()},
        {"requirements", QString()},
        {"attachments", JsonValue::array()},
    });
}

JsonValue merged_record(const FundCall& Fund, const JsonValue& Scraped) {
    JsonValue Record = catalog_record(Fund);
    // Null, other non-objects and an empty object all leave the plain catalogue record, whose
    // empty source_kind makes _has_page false.
    if (!Scraped.is_object() || Scraped.members().isEmpty()) {
        return Record;
    }
    // The page may replace only these fields. Id, names, kind, detail_url and listed_on stay as
    // the catalogue has them, so a page cannot change which fund the record belongs to.
    for (const char* Key : {"opened_on", "deadline", "duration", "description", "eligibility", "funding",
                            "requirements", "source_kind", "source_url"}) {
        const JsonValue Value = Scraped.value(Key);
        if (Value.is_truthy()) {
            Record.insert(Key, Value);
        }
    }
    const JsonValue Days = Scraped.value("duration_days");
    // Tested for null rather than for truth, so a length of 0 days read from the page still
    // replaces the catalogue's value.
    if (!Days.is_null()) {
        Record.insert("duration_days", Days);
    }
    for (const char* Key : {"required_documents", "focus_areas", "attachments"}) {
        const JsonValue Value = Scraped.value(Key);
        // An empty list says the page named nothing, and a value of another type is ignored; both
        // leave the catalogue's list in place.
        if (Value.is_array() && Value.size() > 0) {
            Record.insert(Key, Value);
        }
    }
    return Record;
}

QList<FundIntake> sort_funds(const QList<FundIntake>& Rows, const QString& SortKey) {
    struct Ranked {
        int Group = 0;
        qint64 Value = 0;
        QString Name;
        qsizetype Index = 0;
    };
    const QString Key = SortKey.isEmpty() ? SORT_OPENED : SortKey;
    const auto Rank = [&Key](const FundIntake& Row) {
        Ranked Result;
        Result.Name = fold_case(Row.Fund.FundName);
        // Group and Value stay 0 for all rows, so the name alone decides the order.
        if (Key == SORT_FUND || Key == SORT_ALL) {
            return Result;
        }
        QPair<int, qint64> Pair;
        if (Key == SORT_DEADLINE) {
            Pair = _date_rank(Row.Record.value("deadline").to_string(), false);
        } else if (Key == SORT_DURATION) {
            const JsonValue Days = Row.Record.value("duration_days");
            // Shortest first; a length that is missing or not an integer goes to the last group.
            Pair = Days.is_int() ? QPair<int, qint64>(0, Days.to_int()) : QPair<int, qint64>(1, 0);
        } else {
            QString Date = Row.Record.value("opened_on").to_string();
            // The listing date stands in only when the opening date is empty. An opening date that
            // is present but unreadable is not replaced, and the row goes to the last group.
            if (Date.isEmpty()) {
                Date = Row.Record.value("listed_on").to_string();
            }
            Pair = _date_rank(Date, true);
        }
        Result.Group = Pair.first;
        Result.Value = Pair.second;
        return Result;
    };
    QList<Ranked> Ranks;
    Ranks.reserve(Rows.size());
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        Ranked Entry = Rank(Rows[Index]);
        Entry.Index = Index;
        Ranks.append(std::move(Entry));
    }
    // Group, then value, then name. By deadline, rows dated 2026-12-14, undated and 2026-03-01
    // come out as March, December, undated. Rows equal on all three keep their input order through
    // the stable sort.
    std::stable_sort(Ranks.begin(), Ranks.end(), [](const Ranked& Left, const Ranked& Right) {
        if (Left.Group != Right.Group) {
            return Left.Group < Right.Group;
        }
        if (Left.Value != Right.Value) {
            return Left.Value < Right.Value;
        }
        return code_point_less(Left.Name, Right.Name);
    });
    QList<FundIntake> Result;
    Result.reserve(Rows.size());
    for (const Ranked& Entry : Ranks) {
        // Only the small rank entries were moved while sorting; the rows are copied once, through
        // the stored index.
        Result.append(Rows[Entry.Index]);
    }
    return Result;
}

QList<FundIntake> ensure_fund_calls(const QList<FundCall>& Funds, const QHash<QString, JsonValue>& RecordsById,
                                    const QString& OrganizationId, const GrantCallRepository* Repository,
                                    bool IsWriteAllowed, bool IsPageRequired) {
    // Declared at function level because Repository may point into it until the last save.
    std::optional<GrantCallRepository> OwnStore;
    if (Repository == nullptr) {
        OwnStore.emplace();
        Repository = &*OwnStore;
    }
    const QString Organization = OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
    // The organisation's calls are read once; calls saved in the loop are added to this list by
    // hand instead of reading it again.
    QList<GrantCall> Lookup = Repository->list_by_organization(Organization);
    QList<FundIntake> Rows;
    Rows.reserve(Funds.size());
    for (const FundCall& Fund : Funds) {
        const JsonValue Given = RecordsById.value(Fund.Id);
        // A fund with no record in the map, or with an empty one, gets the catalogue record. That
        // has no page, so under IsPageRequired it cannot lead to a new call.
        const JsonValue Record = Given.is_truthy() ? Given : catalog_record(Fund);
        const auto Found = std::find_if(Lookup.cbegin(), Lookup.cend(),
                                        [&Fund](const GrantCall& Call) { return _title_matches(Call, Fund); });
        if (Found != Lookup.cend()) {
            // A call already there is linked as it stands; the record's newer values are not
            // written into it.
            Rows.append(FundIntake{Fund, Record, Found->Id, false});
            continue;
        }
        if (!IsWriteAllowed || (IsPageRequired && !_has_page(Record))) {
            // The fund still gets its row, with no call id, so the result has one row per fund
            // whatever the permissions.
            Rows.append(FundIntake{Fund, Record, std::nullopt, false});
            continue;
        }
        const GrantCall Draft = _grant_call_from_record(Fund, Record, Organization);
        const qint64 NewId = Repository->save(Draft);
        // Holds the id, the organisation and the two fields _title_matches reads. A second fund in
        // the same run with the same title and funder then finds this entry and gets the same id
        // with WasCreated false, instead of a second saved draft.
        GrantCall Stand;
        Stand.Id = NewId;
        Stand.Title = Draft.Title;
        Stand.DonorName = Draft.DonorName;
        Stand.OrganizationId = Organization;
        Lookup.append(Stand);
        Rows.append(FundIntake{Fund, Record, NewId, true});
    }
    return Rows;
}
