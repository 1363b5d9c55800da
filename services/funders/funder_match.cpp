/*
 * Turns the many ways a country is written into a territory code, and decides whether the profile,
 * Settings or the network names the country to match. Two tables made at load, the fixed aliases
 * and the folded territory names ordered by length, feed a lookup that goes from strict to loose:
 * code, alias, exact name, then a name inside free text. Only the profile's text takes that path;
 * Settings and network values are treated as codes and count only if a display name exists for
 * them. No connection opens here: needs_network_country tells the caller when to ask, and
 * resolve_country takes the answer as an argument.
 */
#include "services/funders/funder_match.h"

#include <QHash>
#include <algorithm>

#include "platform/locale/currency_data.h"
#include "platform/locale/region_profile.h"
#include "utils/code_points.h"
#include "utils/text_utils.h"

const QString SOURCE_PROFILE = QStringLiteral("profile");
const QString SOURCE_SETTINGS = QStringLiteral("settings");
const QString SOURCE_NETWORK = QStringLiteral("network");
const QString SORT_ALL = QStringLiteral("all");
const QString SORT_FUND = QStringLiteral("fund");
const QString SORT_DEADLINE = QStringLiteral("deadline");
const QString SORT_OPENED = QStringLiteral("opened");
const QString SORT_DURATION = QStringLiteral("duration");

namespace funder_match {

QString _fold(const QString& Text) {
    if (Text.isEmpty()) {
        return QString();
    }
    // Stops vanish without leaving a space, so "U.S.A." becomes "usa" and meets its alias, while
    // "U. S. A." becomes "u s a" and does not.
    QString WithoutStops = Text;
    WithoutStops.remove(u'.');
    return fold_case(split_whitespace(WithoutStops).join(u' '));
}

// Keys must be written already folded, because they are compared with folded text by plain
// equality. "U.S." is four characters, so it fails the two-letter test and is resolved here as
// "us".
const QList<QPair<QString, QString>> ALIASES = {
    {QStringLiteral("uk"), QStringLiteral("GB")},
    {QStringLiteral("britain"), QStringLiteral("GB")},
    {QStringLiteral("great britain"), QStringLiteral("GB")},
    {QStringLiteral("usa"), QStringLiteral("US")},
    {QStringLiteral("us"), QStringLiteral("US")},
    {QStringLiteral("united states of america"), QStringLiteral("US")},
    {QStringLiteral("uae"), QStringLiteral("AE")},
    {QStringLiteral("united arab emirates"), QStringLiteral("AE")},
};

namespace {

// Folded name to code in table order; a name met again keeps its first code.
QList<QPair<QString, QString>> name_index() {
    QList<QPair<QString, QString>> Index;
    QHash<QString, bool> Seen;
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        const QString Key = _fold(Row.TerritoryName.toString());
        if (!Seen.contains(Key)) {
            Seen.insert(Key, true);
            Index.append({Key, Row.TerritoryCode.toString()});
        }
    }
    return Index;
}

}  // namespace

// Longest first lets the free-text search stop at its first hit: with both names in the table,
// "papua new guinea" (16) is tried before "guinea" (6). The stable sort keeps table order among
// equal lengths.
const QList<QPair<QString, QString>> NAMES_BY_LENGTH = [] {
    QList<QPair<QString, QString>> Names = name_index();
    std::stable_sort(Names.begin(), Names.end(), [](const auto& Left, const auto& Right) {
        return code_point_count(Left.first) > code_point_count(Right.first);
    });
    return Names;
}();

}  // namespace funder_match

namespace {

const QHash<QString, QString>& name_to_code() {
    // Built on the first call, which the language makes safe across threads. It reads
    // NAMES_BY_LENGTH, so no other file's static initialiser may call it, as the table might not
    // exist yet.
    static const QHash<QString, QString> INDEX = [] {
        QHash<QString, QString> Index;
        for (const auto& [Name, Code] : funder_match::NAMES_BY_LENGTH) {
            Index.insert(Name, Code);
        }
        return Index;
    }();
    return INDEX;
}

// The underscore joins words here, but a combining mark does not, so a mark right after a name
// counts as a boundary.
bool is_word_code_point(char32_t CodePoint) {
    return CodePoint == U'_' || QChar::isLetterOrNumber(CodePoint);
}

// The code point that ends just before At, or 0 at the start.
char32_t code_point_before(const QString& Text, qsizetype At) {
    if (At <= 0) {
        return 0;
    }
    // An unpaired surrogate is returned as it stands; it is no letter or number, so it acts as a
    // word boundary, as does the 0 for either end of the text.
    const QChar Last = Text.at(At - 1);
    if (Last.isLowSurrogate() && At >= 2 && Text.at(At - 2).isHighSurrogate()) {
        return QChar::surrogateToUcs4(Text.at(At - 2), Last);
    }
    return Last.unicode();
}

// The code point that starts at At, or 0 at the end.
char32_t code_point_at(const QString& Text, qsizetype At) {
    if (At >= Text.size()) {
        return 0;
    }
    const QChar First = Text.at(At);
    if (First.isHighSurrogate() && At + 1 < Text.size() && Text.at(At + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(First, Text.at(At + 1));
    }
    return First.unicode();
}

// Whether Name stands anywhere in Text with no word character directly before or after it.
bool has_whole_word(const QString& Text, const QString& Name) {
    // A rejected hit only moves the search on by one unit. In "nigeria and niger" the name "niger"
    // fails at 0, where "i" follows, and succeeds at 12. Name must not be empty; the caller passes
    // four code points or more.
    for (qsizetype At = Text.indexOf(Name); At >= 0; At = Text.indexOf(Name, At + 1)) {
        if (!is_word_code_point(code_point_before(Text, At)) &&
            !is_word_code_point(code_point_at(Text, At + Name.size()))) {
            return true;
        }
    }
    return false;
}

bool is_letter_code(const QString& Letters) {
    if (code_point_count(Letters) != 2) {
        return false;
    }
    for (qsizetype At = 0; At < Letters.size();) {
        const char32_t CodePoint = code_point_at(Letters, At);
        if (!QChar::isLetter(CodePoint)) {
            return false;
        }
        // A code point above 0xFFFF takes two UTF-16 units, so the step must skip both halves.
        At += CodePoint > 0xFFFF ? 2 : 1;
    }
    return true;
}

}  // namespace

QString territory_code_for_country(const QString& Text) {
    const QString Clean = trim_unicode(Text);
    if (Clean.isEmpty()) {
        return QString();
    }
    const QString Letters = Clean.toUpper();
    // Two letters without a currency row are not refused here; they fall through to the aliases
    // and names.
    if (is_letter_code(Letters) && find_row_by_territory(Letters) != nullptr) {
        return Letters;
    }
    const QString Folded = funder_match::_fold(Clean);
    for (const auto& [Alias, Code] : funder_match::ALIASES) {
        // An alias whose code has no currency row is passed over, which keeps the promise that a
        // returned code has one.
        if (Alias == Folded && find_row_by_territory(Code) != nullptr) {
            return Code;
        }
    }
    const auto Exact = name_to_code().constFind(Folded);
    if (Exact != name_to_code().constEnd()) {
        return Exact.value();
    }
    for (const auto& [Name, Code] : funder_match::NAMES_BY_LENGTH) {
        // Names under four code points match only as the whole text, since short ones turn up too
        // easily in prose. Aliases are not searched for inside text either, so "based in the UK"
        // gains nothing from the "uk" alias.
        if (code_point_count(Name) >= 4 && has_whole_word(Folded, Name)) {
            return Code;
        }
    }
    return QString();
}

QString country_name_for_territory(const QString& TerritoryCode) {
    const QString Code = trim_unicode(TerritoryCode).toUpper();
    if (Code.isEmpty()) {
        return QString();
    }
    const QString RegionName = region_for(Code).Country;
    if (!RegionName.isEmpty()) {
        return RegionName;
    }
    const CurrencyRow* Row = find_row_by_territory(Code);
    return Row == nullptr ? QString() : Row->TerritoryName.toString();
}

// Only the source text "default" permits asking; any other value, even an unfamiliar one, means no
// request.
bool needs_network_country(const QString& ProfileCountry, const QString& RegionSource) {
    return trim_unicode(ProfileCountry).isEmpty() && RegionSource == u"default";
}

ResolvedCountry resolve_country(const QString& ProfileCountry, const QString& SettingsTerritoryCode,
                                const QString& RegionSource, const std::optional<QString>& DetectedTerritoryCode) {
    const QString Stated = trim_unicode(ProfileCountry);
    if (!Stated.isEmpty()) {
        const QString Code = territory_code_for_country(Stated);
        const QString Name = country_name_for_territory(Code);
        // A stated profile country ends the search even when unrecognised: "Atlantis" is returned
        // as the name with an empty code, so IsKnown() is false and Settings are not consulted.
        return ResolvedCountry{Name.isEmpty() ? Stated : Name, Code, SOURCE_PROFILE, false};
    }
    const QString SettingsCode = trim_unicode(SettingsTerritoryCode).toUpper();
    const QString SettingsName = country_name_for_territory(SettingsCode);
    // A Settings code without a display name is treated as if nothing were set.
    const bool HasSettings = !SettingsName.isEmpty();
    const bool SourceIsStored = RegionSource == u"user" || RegionSource == u"detected";
    if (HasSettings && SourceIsStored) {
        return ResolvedCountry{SettingsName, SettingsCode, SOURCE_SETTINGS, false};
    }
    // Not asked and asked in vain both become an empty code here; the difference is read again
    // from the optional below.
    const QString DetectedCode = trim_unicode(DetectedTerritoryCode.value_or(QString())).toUpper();
    const QString DetectedName = country_name_for_territory(DetectedCode);
    if (!DetectedName.isEmpty()) {
        return ResolvedCountry{DetectedName, DetectedCode, SOURCE_NETWORK, false};
    }
    // Only an asked network that answered nothing counts as unavailable.
    const bool IsUnavailable = DetectedTerritoryCode.has_value() && DetectedTerritoryCode->isEmpty();
    if (HasSettings) {
        return ResolvedCountry{SettingsName, SettingsCode, SOURCE_SETTINGS, IsUnavailable};
    }
    return ResolvedCountry{QString(), QString(), QString(), IsUnavailable};
}
