#include "platform/locale/locale_service.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/config.h"
#include "utils/text_utils.h"

namespace {

const QStringView MONTH_NAMES[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                     u"July",    u"August",   u"September", u"October", u"November", u"December"};

// One digit, then the longest run of digits, white space, full stops, commas, apostrophes
// and no-break spaces. With Unicode properties \d is every Nd digit and \s every Unicode
// space; the control spaces that PCRE leaves out of \s are listed by hand, and the
// Mongolian vowel separator, which PCRE still counts as a space while Unicode no longer
// does, ends the run.
const QRegularExpression& digits_pattern() {
    static const QRegularExpression DIGITS_PATTERN(
        QStringLiteral("\\d(?:(?!\\x{180E})[\\d\\s\\x{1C}-\\x{1F}\\x{85}.,'\\x{A0}])*"),
        QRegularExpression::UseUnicodePropertiesOption);
    return DIGITS_PATTERN;
}

bool is_ascii_lower_letter(QChar Character) {
    return Character >= QLatin1Char('a') && Character <= QLatin1Char('z');
}

// Digits with the separator put in: by threes, or the Indian way (last three digits,
// then pairs).
QString group_digits(QStringView IntegerDigits, QStringView GroupSep, bool IsIndianGrouping) {
    const qsizetype Count = IntegerDigits.size();
    if (Count <= 3) {
        return IntegerDigits.toString();
    }
    QString Grouped;
    Grouped.reserve(Count + (Count / 2 + 1) * GroupSep.size());
    // Where the first group ends; every later group has the same width except the Indian
    // last three.
    qsizetype Position = 0;
    if (IsIndianGrouping) {
        const qsizetype Leading = Count - 3;
        const qsizetype FirstWidth = Leading % 2 == 0 ? 2 : 1;
        Grouped.append(IntegerDigits.mid(0, FirstWidth));
        Position = FirstWidth;
        while (Position < Leading) {
            Grouped.append(GroupSep);
            Grouped.append(IntegerDigits.mid(Position, 2));
            Position += 2;
        }
        Grouped.append(GroupSep);
        Grouped.append(IntegerDigits.mid(Position));
        return Grouped;
    }
    const qsizetype FirstWidth = Count % 3 == 0 ? 3 : Count % 3;
    Grouped.append(IntegerDigits.mid(0, FirstWidth));
    Position = FirstWidth;
    while (Position < Count) {
        Grouped.append(GroupSep);
        Grouped.append(IntegerDigits.mid(Position, 3));
        Position += 3;
    }
    return Grouped;
}

// Multiplier of the first scale word (in table order) found anywhere in the text after
// the digits, else 1. A word counts only when no ASCII letter touches it on either side
// (an "s" for the plural may follow): "5000 in Kenya" and "5 a week" stay as they are.
double scale_multiplier(QStringView TrailingText) {
    if (TrailingText.isEmpty()) {
        return 1.0;
    }
    const QString LowerText = TrailingText.toString().toLower();
    for (const auto& [Word, Multiplier] : SCALE_WORDS) {
        qsizetype From = 0;
        while (true) {
            const qsizetype At = LowerText.indexOf(Word, From);
            if (At < 0) {
                break;
            }
            From = At + 1;
            if (At > 0 && is_ascii_lower_letter(LowerText.at(At - 1))) {
                continue;
            }
            qsizetype After = At + Word.size();
            if (After < LowerText.size() && LowerText.at(After) == QLatin1Char('s')) {
                ++After;
            }
            if (After < LowerText.size() && is_ascii_lower_letter(LowerText.at(After))) {
                continue;
            }
            return Multiplier;
        }
    }
    return 1.0;
}

// Zero-padded decimal number of at least Width digits.
QString padded(int Value, int Width) {
    return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

}  // namespace

const NumberFormatSpec& number_format_spec(QStringView NumberFormatKey) {
    for (const auto& [Key, Spec] : NUMBER_FORMATS) {
        if (Key == NumberFormatKey) {
            return Spec;
        }
    }
    return NUMBER_FORMATS[0].second;
}

QString format_number(double Value, QStringView NumberFormatKey, int Decimals) {
    const NumberFormatSpec& Spec = number_format_spec(NumberFormatKey);
    // Tested before rounding: -0.0 is not negative, -0.004 keeps its minus at two places.
    const bool IsNegative = Value < 0;
    const int Places = std::max(Decimals, 0);
    // to_chars with a precision rounds the exact binary value like printf("%.*f").
    std::string Buffer(static_cast<size_t>(330 + Places), '\0');
    const auto Result =
        std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), std::fabs(Value), std::chars_format::fixed, Places);
    const QString Rounded = QString::fromLatin1(Buffer.data(), Result.ptr - Buffer.data());
    const qsizetype Point = Rounded.indexOf(QLatin1Char('.'));
    const QStringView IntPart = Point < 0 ? QStringView(Rounded) : QStringView(Rounded).left(Point);

    QString Text;
    Text.reserve(Rounded.size() * 2 + 2);
    if (IsNegative) {
        Text.append(QLatin1Char('-'));
    }
    Text.append(group_digits(IntPart, Spec.GroupSep, Spec.IsIndianGrouping));
    if (Places > 0 && Point >= 0) {
        Text.append(Spec.DecimalSep);
        Text.append(QStringView(Rounded).mid(Point + 1));
    }
    return Text;
}

std::optional<double> parse_number(const QString& Text, QStringView NumberFormatKey) {
    if (Text.isEmpty()) {
        return std::nullopt;
    }
    const QRegularExpressionMatch Match = digits_pattern().match(Text);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    const NumberFormatSpec& Spec = number_format_spec(NumberFormatKey);
    const qsizetype MatchStart = Match.capturedStart();
    const qsizetype MatchEnd = Match.capturedEnd();

    // The matched run with spaces and apostrophes gone and every digit, of whatever
    // script, written as its ASCII digit; what remains besides digits is "." and ",".
    std::string Digits;
    Digits.reserve(static_cast<size_t>(MatchEnd - MatchStart));
    const QChar GroupSep = Spec.GroupSep.at(0);
    const QChar DecimalSep = Spec.DecimalSep.at(0);
    for (qsizetype Index = MatchStart; Index < MatchEnd; ++Index) {
        const QChar Character = Text.at(Index);
        char32_t CodePoint = Character.unicode();
        if (Character.isHighSurrogate() && Index + 1 < MatchEnd && Text.at(Index + 1).isLowSurrogate()) {
            CodePoint = QChar::surrogateToUcs4(Character, Text.at(Index + 1));
            ++Index;
        }
        if (CodePoint == U'\'' || (CodePoint <= 0xFFFF && is_unicode_space(QChar(static_cast<char16_t>(CodePoint))))) {
            continue;
        }
        if (CodePoint == GroupSep.unicode()) {
            continue;
        }
        if (CodePoint == U'.' || CodePoint == U',') {
            Digits.push_back(static_cast<char>(CodePoint));
            continue;
        }
        const int DigitValue = QChar::digitValue(CodePoint);
        if (DigitValue < 0) {
            // A space or digit the pattern knows and Qt's tables do not: unreadable.
            return std::nullopt;
        }
        Digits.push_back(static_cast<char>('0' + DigitValue));
    }

    // A decimal separator followed by one to three digits is the decimal point; followed
    // by four or more, or by nothing, it was grouping.
    const char DecimalChar = static_cast<char>(DecimalSep.unicode());
    const size_t LastDecimal = Digits.rfind(DecimalChar);
    std::string Number;
    Number.reserve(Digits.size() + 1);
    bool HasPoint = false;
    if (LastDecimal != std::string::npos && LastDecimal > 0) {
        const size_t TailLength = Digits.size() - LastDecimal - 1;
        const bool TailIsDigits =
            TailLength >= 1 && TailLength <= 3 &&
            std::all_of(Digits.begin() + static_cast<std::ptrdiff_t>(LastDecimal) + 1, Digits.end(),
                        [](char Character) { return Character >= '0' && Character <= '9'; });
        HasPoint = TailIsDigits;
    }
    for (size_t Index = 0; Index < Digits.size(); ++Index) {
        const char Character = Digits[Index];
        if (Character == DecimalChar) {
            if (HasPoint && Index == LastDecimal) {
                Number.push_back('.');
            }
            continue;
        }
        Number.push_back(Character);
    }

    // Digits with at most one full stop, which may stand last. Only the SPACE format can
    // leave a second stop here ("1.234,56" reads as 1.234.56). A run too long for a double
    // is no number either.
    if (std::count(Number.begin(), Number.end(), '.') > 1) {
        return std::nullopt;
    }
    double Value = 0.0;
    const auto Parsed = std::from_chars(Number.data(), Number.data() + Number.size(), Value);
    if (Parsed.ec != std::errc() || Parsed.ptr != Number.data() + Number.size()) {
        return std::nullopt;
    }

    // Only a hyphen-minus right before the digits (blanks between allowed) makes it negative:
    // "$-5" and "- 5" are negative, "-$5", "5-" and "(5)" are not.
    qsizetype Before = MatchStart;
    while (Before > 0 && is_unicode_space(Text.at(Before - 1))) {
        --Before;
    }
    const bool IsNegative = Before > 0 && Text.at(Before - 1) == QLatin1Char('-');

    Value *= scale_multiplier(QStringView(Text).mid(MatchEnd));
    return IsNegative ? -Value : Value;
}

QStringList currency_tokens() {
    QStringList Tokens;
    Tokens.reserve(static_cast<qsizetype>(CURRENCY_ROWS.size()) * 2 + 4);
    const auto add_token = [&Tokens](QStringView Token) {
        if (!Tokens.contains(Token)) {
            Tokens.append(Token.toString());
        }
    };
    for (const CurrencyRow& Row : CURRENCY_ROWS) {
        add_token(Row.CurrencyCode);
        add_token(Row.Symbol);
    }
    for (const QStringView Extra :
         {QStringView(u"Rs."), QStringView(u"INR"), QStringView(u"US$"), QStringView(u"Rs")}) {
        add_token(Extra);
    }
    const auto code_points = [](const QString& Token) {
        qsizetype Count = 0;
        for (qsizetype Index = 0; Index < Token.size(); ++Index) {
            if (!Token.at(Index).isLowSurrogate()) {
                ++Count;
            }
        }
        return Count;
    };
    std::stable_sort(Tokens.begin(), Tokens.end(), [&code_points](const QString& Left, const QString& Right) {
        return code_points(Left) > code_points(Right);
    });
    return Tokens;
}

QString format_date(QDate Value, QStringView DateFormatKey) {
    if (!Value.isValid()) {
        return QString();
    }
    if (DateFormatKey == u"LONG") {
        return QString::number(Value.day()) + QLatin1Char(' ') + MONTH_NAMES[Value.month() - 1].toString() +
               QLatin1Char(' ') + QString::number(Value.year());
    }
    QStringView Pattern = DATE_FORMATS[2].second;  // ISO
    for (const auto& [Key, KeyPattern] : DATE_FORMATS) {
        if (Key == DateFormatKey && !KeyPattern.isEmpty()) {
            Pattern = KeyPattern;
        }
    }
    QString Text;
    for (qsizetype Index = 0; Index < Pattern.size(); ++Index) {
        const QChar Character = Pattern.at(Index);
        if (Character != QLatin1Char('%') || Index + 1 >= Pattern.size()) {
            Text.append(Character);
            continue;
        }
        switch (Pattern.at(++Index).unicode()) {
            case u'd':
                Text.append(padded(Value.day(), 2));
                break;
            case u'm':
                Text.append(padded(Value.month(), 2));
                break;
            case u'Y':
                Text.append(padded(Value.year(), 4));
                break;
            default:
                Text.append(Pattern.at(Index));
                break;
        }
    }
    return Text;
}

namespace {

struct TerritoryFormatsRow {
    QStringView TerritoryCode;
    QStringView NumberFormat;
    QStringView DateFormat;
    int FiscalYearStartMonth;
};

// The territories that write numbers or dates otherwise than comma grouping and day-first
// dates, or whose fiscal year does not start in January.
constexpr std::array<TerritoryFormatsRow, 71> TERRITORY_FORMATS{{
    {u"AR", u"EU", u"DMY", 1},     {u"AS", u"US", u"MDY", 10},   {u"AT", u"EU", u"DMY_DOT", 1},
    {u"AU", u"US", u"DMY", 7},     {u"BA", u"EU", u"DMY", 1},    {u"BD", u"INDIAN", u"DMY", 7},
    {u"BE", u"EU", u"DMY", 1},     {u"BG", u"SPACE", u"DMY", 1}, {u"BR", u"EU", u"DMY", 1},
    {u"BT", u"INDIAN", u"DMY", 7}, {u"CA", u"US", u"DMY", 4},    {u"CL", u"EU", u"DMY", 1},
    {u"CN", u"US", u"ISO", 1},     {u"CO", u"EU", u"DMY", 1},    {u"CZ", u"SPACE", u"DMY", 1},
    {u"DE", u"EU", u"DMY_DOT", 1}, {u"DK", u"EU", u"DMY", 1},    {u"EE", u"SPACE", u"DMY", 1},
    {u"EG", u"US", u"DMY", 7},     {u"ES", u"EU", u"DMY", 1},    {u"ET", u"US", u"DMY", 7},
    {u"FI", u"SPACE", u"DMY", 1},  {u"FR", u"SPACE", u"DMY", 1}, {u"GB", u"US", u"DMY", 4},
    {u"GR", u"EU", u"DMY", 1},     {u"GU", u"US", u"MDY", 10},   {u"HK", u"US", u"DMY", 4},
    {u"HR", u"EU", u"DMY", 1},     {u"HU", u"SPACE", u"ISO", 1}, {u"ID", u"EU", u"DMY", 1},
    {u"IN", u"INDIAN", u"DMY", 4}, {u"IR", u"US", u"DMY", 3},    {u"IS", u"EU", u"DMY", 1},
    {u"IT", u"EU", u"DMY", 1},     {u"JP", u"US", u"ISO", 4},    {u"KE", u"US", u"DMY", 7},
    {u"KR", u"US", u"ISO", 1},     {u"LK", u"US", u"DMY", 4},    {u"LS", u"US", u"DMY", 4},
    {u"LT", u"SPACE", u"ISO", 1},  {u"LV", u"SPACE", u"DMY", 1}, {u"MM", u"US", u"DMY", 10},
    {u"MN", u"US", u"ISO", 1},     {u"MP", u"US", u"MDY", 10},   {u"MW", u"US", u"DMY", 4},
    {u"NL", u"EU", u"DMY", 1},     {u"NO", u"SPACE", u"DMY", 1}, {u"NP", u"INDIAN", u"DMY", 7},
    {u"NZ", u"US", u"DMY", 4},     {u"PH", u"US", u"MDY", 1},    {u"PK", u"INDIAN", u"DMY", 7},
    {u"PL", u"SPACE", u"DMY", 1},  {u"PR", u"US", u"MDY", 7},    {u"PT", u"EU", u"DMY", 1},
    {u"RO", u"EU", u"DMY", 1},     {u"RS", u"EU", u"DMY", 1},    {u"RU", u"SPACE", u"DMY", 1},
    {u"RW", u"US", u"DMY", 7},     {u"SE", u"SPACE", u"ISO", 1}, {u"SG", u"US", u"DMY", 4},
    {u"SI", u"EU", u"DMY", 1},     {u"SK", u"SPACE", u"DMY", 1}, {u"SZ", u"US", u"DMY", 4},
    {u"TH", u"US", u"DMY", 10},    {u"TR", u"EU", u"DMY", 1},    {u"TW", u"US", u"ISO", 1},
    {u"TZ", u"US", u"DMY", 7},     {u"UA", u"SPACE", u"DMY", 1}, {u"UG", u"US", u"DMY", 7},
    {u"US", u"US", u"MDY", 1},     {u"VN", u"EU", u"DMY", 1},
}};

}  // namespace

TerritoryFormats territory_formats(QStringView TerritoryCode) {
    for (const TerritoryFormatsRow& Row : TERRITORY_FORMATS) {
        if (Row.TerritoryCode == TerritoryCode) {
            return {Row.NumberFormat.toString(), Row.DateFormat.toString(), Row.FiscalYearStartMonth};
        }
    }
    return {QStringLiteral("US"), QStringLiteral("DMY"), 1};
}

QString territory_symbol_position(QStringView TerritoryCode) {
    const QLocale::Territory Territory = QLocale::codeToTerritory(TerritoryCode);
    const QLocale Locale(QLocale::AnyLanguage, Territory);
    if (Territory == QLocale::AnyTerritory || Locale.territory() != Territory) {
        return QStringLiteral("before");
    }
    const QString Symbol = Locale.currencySymbol(QLocale::CurrencySymbol);
    const QString Written = trim_unicode(Locale.toCurrencyString(1.0));
    return !Symbol.isEmpty() && Written.endsWith(Symbol) && !Written.startsWith(Symbol) ? QStringLiteral("after")
                                                                                        : QStringLiteral("before");
}

// ---------------------------------------------------------------------------------------

namespace {

QMutex& shared_instance_mutex() {
    static QMutex Mutex;
    return Mutex;
}

LocaleService* SHARED_INSTANCE = nullptr;

// The configured pair's row, else the currency's first row, else US/USD: never none.
CurrencyRow currency_row_of(const AppConfig& Config) {
    if (const CurrencyRow* Row = find_row(Config.currency_territory.value(), Config.currency_code.value())) {
        return *Row;
    }
    if (const CurrencyRow* Row = find_row_by_currency(Config.currency_code.value())) {
        return *Row;
    }
    return *find_row(u"US", u"USD");
}

// Symbol and digits in the configured position, then the code when it is shown.
QString place_symbol(const AppConfig& Config, QStringView Symbol, QStringView Code, const QString& Number) {
    QString Text;
    Text.reserve(Number.size() + 12);
    if (Config.currency_symbol_position.value() == QLatin1String("after")) {
        Text.append(Number).append(QLatin1Char(' ')).append(Symbol);
    } else {
        Text.append(Symbol);
        // A symbol of letters ("NGN", "CHF", "KSh") stands apart from the figure; a sign
        // ("$", "€", "₹") stands against it.
        if (!Symbol.isEmpty() && Symbol.back().isLetter()) {
            Text.append(QLatin1Char(' '));
        }
        Text.append(Number);
    }
    if (Config.currency_show_code) {
        Text.append(QLatin1Char(' ')).append(Code);
    }
    return Text;
}

}  // namespace

LocaleService& LocaleService::instance() {
    QMutexLocker Lock(&shared_instance_mutex());
    if (SHARED_INSTANCE == nullptr) {
        // Kept for the life of the process on purpose: deleting it at exit would race the
        // application object's own teardown.
        SHARED_INSTANCE = new LocaleService();
    }
    return *SHARED_INSTANCE;
}

LocaleService::LocaleService() : LocaleService(std::make_shared<AppConfig>(AppConfig::load())) {}

LocaleService::LocaleService(std::shared_ptr<AppConfig> Config) : QObject(nullptr), _config(std::move(Config)) {
    // Widgets live on the application's thread; give the service the same home even when
    // the start-up worker creates it. Only the owning thread may push an object away, and
    // during construction that is the current thread.
    if (QCoreApplication* App = QCoreApplication::instance(); App != nullptr && App->thread() != thread()) {
        moveToThread(App->thread());
    }
}

LocaleService::~LocaleService() = default;

AppConfig LocaleService::snapshot() const {
    QMutexLocker Lock(&_config_mutex);
    return *_config;
}

void LocaleService::change_settings(const std::function<void(AppConfig&)>& Change) {
    AppConfig Changed = snapshot();
    Change(Changed);
    Changed.save();  // merges with the file: afterwards the copy holds what the file holds
    QMutexLocker Lock(&_config_mutex);
    *_config = Changed;
}

void LocaleService::reload(std::shared_ptr<AppConfig> Config) {
    if (!Config) {
        Config = std::make_shared<AppConfig>(AppConfig::load());
    }
    QMutexLocker Lock(&_config_mutex);
    _config = std::move(Config);
}

QString LocaleService::territory() const {
    return snapshot().currency_territory;
}

QString LocaleService::region_source() const {
    return snapshot().region_source;
}

bool LocaleService::apply_detected_territory(const QString& TerritoryCode) {
    if (snapshot().region_source.value() != QLatin1String("default")) {
        return false;
    }
    const CurrencyRow* Row = find_row_by_territory(TerritoryCode);
    if (Row == nullptr) {
        return false;
    }
    change_settings([Row](AppConfig& Config) {
        Config.region_source = QStringLiteral("detected");
        Config.currency_territory = Row->TerritoryCode.toString();
        Config.currency_code = Row->CurrencyCode.toString();
        Config.currency_decimals = Row->DecimalPlaces;
    });
    emit CurrencyChanged();
    return true;
}

void LocaleService::mark_region_chosen_by_user() {
    if (snapshot().region_source.value() == QLatin1String("user")) {
        return;
    }
    change_settings([](AppConfig& Config) { Config.region_source = QStringLiteral("user"); });
}

RegionProfile LocaleService::region() const {
    return region_for(snapshot().currency_territory);
}

CurrencyRow LocaleService::current_currency_row() const {
    return currency_row_of(snapshot());
}

QString LocaleService::format_with_settings(const AppConfig& Config, double Amount) {
    const CurrencyRow Row = currency_row_of(Config);
    return place_symbol(Config, Row.Symbol, Row.CurrencyCode,
                        format_number(Amount, Config.number_format.value(), Config.currency_decimals));
}

QString LocaleService::format_money(double Amount, const QString& CurrencyCode) const {
    const AppConfig Config = snapshot();
    const QString Code = CurrencyCode.trimmed().toUpper();
    const CurrencyRow Configured = currency_row_of(Config);
    const bool IsConfigured = Code.isEmpty() || Code == Configured.CurrencyCode;
    const CurrencyRow* Row = IsConfigured ? &Configured : find_row_by_currency(Code);
    // The configured currency keeps the configured decimals, another its own (an unknown
    // one two); a whole amount shows none.
    int Decimals = IsConfigured ? Config.currency_decimals.value() : (Row != nullptr ? Row->DecimalPlaces : 2);
    if (std::nearbyint(Amount) == Amount) {
        Decimals = 0;
    }
    const QString Number = format_number(Amount, Config.number_format.value(), Decimals);
    if (Row == nullptr) {
        return Code + QLatin1Char(' ') + Number;
    }
    return place_symbol(Config, Row->Symbol, Row->CurrencyCode, Number);
}

QString LocaleService::format_currency(double Amount) const {
    return format_with_settings(snapshot(), Amount);
}

QString LocaleService::currency_symbol() const {
    return current_currency_row().Symbol.toString();
}

QString LocaleService::currency_code() const {
    return current_currency_row().CurrencyCode.toString();
}

QString LocaleService::currency_symbol_position() const {
    return snapshot().currency_symbol_position.value() == QLatin1String("after") ? QStringLiteral("after")
                                                                                 : QStringLiteral("before");
}

int LocaleService::decimals() const {
    return snapshot().currency_decimals;
}

QString LocaleService::number_format_key() const {
    return snapshot().number_format;
}

QString LocaleService::date_format_key() const {
    return snapshot().date_format;
}

std::optional<double> LocaleService::parse_currency(const QString& Text) const {
    return parse_number(Text, snapshot().number_format.value());
}

QString LocaleService::format_amount_for_editing(double Amount) const {
    const AppConfig Config = snapshot();
    return format_number(Amount, Config.number_format.value(), Config.currency_decimals);
}

QString LocaleService::sample_amount_hint(double Amount, const QString& CurrencyCode) const {
    const bool IsConfigured = CurrencyCode.isEmpty() || CurrencyCode == currency_code();
    return QStringLiteral("e.g. ") + (IsConfigured ? format_currency(Amount) : format_money(Amount, CurrencyCode));
}

void LocaleService::set_currency(const QString& TerritoryCode, const QString& CurrencyCode,
                                 const std::optional<QString>& SymbolPosition, std::optional<int> Decimals,
                                 std::optional<bool> ShowCode) {
    const CurrencyRow* Row = find_row(TerritoryCode, CurrencyCode);
    if (Row == nullptr) {
        return;
    }
    change_settings([&](AppConfig& Config) {
        Config.currency_territory = TerritoryCode;
        Config.currency_code = CurrencyCode;
        Config.currency_decimals = Decimals.value_or(Row->DecimalPlaces);
        if (SymbolPosition) {
            Config.currency_symbol_position = *SymbolPosition;
        }
        if (ShowCode) {
            Config.currency_show_code = *ShowCode;
        }
    });
    emit CurrencyChanged();
}

void LocaleService::choose_region(const QString& TerritoryCode, const QString& CurrencyCode,
                                  const QString& RegionSource) {
    const CurrencyRow* Row = find_row(TerritoryCode, CurrencyCode);
    if (Row == nullptr) {
        return;
    }
    const TerritoryFormats Formats = territory_formats(TerritoryCode);
    change_settings([&](AppConfig& Config) {
        Config.currency_territory = TerritoryCode;
        Config.currency_code = CurrencyCode;
        Config.currency_decimals = Row->DecimalPlaces;
        Config.number_format = Formats.NumberFormat;
        Config.date_format = Formats.DateFormat;
        Config.fiscal_year_start_month = Formats.FiscalYearStartMonth;
        Config.currency_symbol_position = territory_symbol_position(TerritoryCode);
        Config.region_source = RegionSource;
    });
    emit CurrencyChanged();
}

QString LocaleService::format_configured_date(QDate Value) const {
    return format_date(Value, snapshot().date_format.value());
}

QString LocaleService::preview_sample() const {
    const AppConfig Config = snapshot();
    return format_with_settings(Config, 1234567.89) + QStringLiteral(" \u00b7 ") +
           format_date(QDate(2026, 3, 4), Config.date_format.value());
}
