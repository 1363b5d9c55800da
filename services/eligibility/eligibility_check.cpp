#include "services/eligibility/eligibility_check.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>

#include "services/grant_call/grant_call_extractor.h"
#include "services/profile/certificate_rule.h"
#include "utils/call_dates.h"
#include "utils/clock.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

using namespace eligibility_detail;

namespace {

EligibilityVerdict met(const QString& Reason) {
    return {STATUS_MET, Reason};
}

EligibilityVerdict not_met(const QString& Reason) {
    return {STATUS_NOT_MET, Reason};
}

EligibilityVerdict unknown(const QString& Reason = UNKNOWN_REASON) {
    return {STATUS_UNKNOWN, Reason};
}

QRegularExpression case_insensitive(QStringView Pattern) {
    return text_pattern(Pattern, QRegularExpression::CaseInsensitiveOption);
}

bool found(const QRegularExpression& Pattern, const QString& Text) {
    return Pattern.match(Text).hasMatch();
}

// "05 Mar 2025", in English whatever the locale.
QString reason_date(const QDate& Date) {
    return QLocale::c().toString(Date, QStringLiteral("dd MMM yyyy"));
}

constexpr std::array<std::pair<QStringView, int>, 12> NUMBER_WORDS = {{{u"one", 1},
                                                                       {u"two", 2},
                                                                       {u"three", 3},
                                                                       {u"four", 4},
                                                                       {u"five", 5},
                                                                       {u"six", 6},
                                                                       {u"seven", 7},
                                                                       {u"eight", 8},
                                                                       {u"nine", 9},
                                                                       {u"ten", 10},
                                                                       {u"fifteen", 15},
                                                                       {u"twenty", 20}}};

class AuditedAccountsRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override { return LowerText.contains(u"audit"); }

    EligibilityVerdict evaluate(const QString&, const QString& LowerText,
                                const EligibilityContext& Context) const override {
        const int Needed = std::max(years_required(LowerText).value_or(1), 1);
        int Counted = 0;
        if (Context.Profile) {
            for (const AuditReport& Report : Context.Profile->AuditReports) {
                Counted += (!Report.FinancialYear.isEmpty() || !Report.FilePath.isEmpty()) ? 1 : 0;
            }
        }
        if (Counted == 0) {
            return unknown(
                QStringLiteral("No audit reports in your Profile yet \u2014 add them under Financials, or tick the box "
                               "if you have them."));
        }
        if (Counted >= Needed) {
            return met(QStringLiteral("%1 on file (needs %2).").arg(plural(Counted, "audit report")).arg(Needed));
        }
        return not_met(
            QStringLiteral("Needs %1 \u2014 your Profile has %2.").arg(plural(Needed, "audit report")).arg(Counted));
    }
};

class CertificateRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override { return !certificates_named(LowerText).isEmpty(); }

    EligibilityVerdict evaluate(const QString&, const QString& LowerText,
                                const EligibilityContext& Context) const override {
        const QList<LegalCertificate> Certificates =
            Context.Profile ? Context.Profile->LegalCertificates : QList<LegalCertificate>();
        const QString FcraAccount = Context.Profile ? Context.Profile->FcraAccountNumber : QString();
        // Only a certificate with a number counts as held.
        const bool AnyNumbered = std::any_of(Certificates.begin(), Certificates.end(), certificate_is_present);
        if (!AnyNumbered && FcraAccount.isEmpty()) {
            return unknown(
                QStringLiteral("No certificates in your Profile yet \u2014 add them under Legal & Compliance, or "
                               "tick the box if you have them."));
        }
        const QDate Today = Context.today();
        QStringList Held;
        QStringList Missing;
        QStringList Expired;
        for (const QString& Name : certificates_named(LowerText)) {
            const std::optional<LegalCertificate> Certificate = certificate_for_type(Certificates, Name);
            if (!Certificate) {
                (Name == u"FCRA" && !FcraAccount.isEmpty() ? Held : Missing) << Name;
            } else if (!certificate_is_valid(*Certificate, Today)) {
                Expired << QStringLiteral("%1 (expired %2)").arg(Name, reason_date(*Certificate->ExpiryDate));
            } else {
                Held << Name;
            }
        }
        if (Missing.isEmpty() && Expired.isEmpty()) {
            return met(Held.join(u", ") + QStringLiteral(" on file and valid."));
        }
        QStringList Parts;
        if (!Missing.isEmpty()) {
            Parts << QStringLiteral("missing from your Profile: ") + Missing.join(u", ");
        }
        if (!Expired.isEmpty()) {
            Parts << Expired.join(u", ");
        }
        return not_met(upper_first(Parts.join(u"; ")) + u'.');
    }

    static QStringList certificates_named(const QString& LowerText) {
        static const std::array<std::pair<QString, QRegularExpression>, 5> PATTERNS = {{
            {QStringLiteral("12A"), case_insensitive(u"\\b12\\s*-?\\s*a{1,2}\\b")},
            {QStringLiteral("80G"), case_insensitive(u"\\b80\\s*-?\\s*g\\b")},
            {QStringLiteral("FCRA"), case_insensitive(u"\\bfcra\\b")},
            {QStringLiteral("CSR-1"), case_insensitive(u"\\bcsr\\s*-?\\s*1\\b")},
            {QStringLiteral("PAN"), case_insensitive(u"\\bpan\\b(?!\\s*-?\\s*(?:india|asia|african|european))")},
        }};
        QStringList Out;
        for (const auto& [Name, Pattern] : PATTERNS) {
            if (found(Pattern, LowerText)) {
                Out << Name;
            }
        }
        return Out;
    }
};

class DarpanRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override {
        return LowerText.contains(u"darpan") || LowerText.contains(u"niti aayog");
    }

    EligibilityVerdict evaluate(const QString&, const QString&, const EligibilityContext& Context) const override {
        const QString Id = Context.Profile ? trim_unicode(Context.Profile->DarpanId) : QString();
        if (!Id.isEmpty()) {
            return met(QStringLiteral("NGO Darpan ID %1 on file.").arg(Id));
        }
        return unknown(
            QStringLiteral("No NGO Darpan ID in your Profile \u2014 add it, or tick the box if you have one."));
    }
};

class OrganisationAgeRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override {
        static const QRegularExpression ORGANISATION_WORDS = case_insensitive(
            u"\\b(old|existence|exist|registered|registration|operation|operational|operating|established|track "
            u"record|experience|experienced|working|work(?:ed)? in|active|standing|incorporated)\\b");
        return years_required(LowerText).has_value() && found(ORGANISATION_WORDS, LowerText);
    }

    EligibilityVerdict evaluate(const QString&, const QString& LowerText,
                                const EligibilityContext& Context) const override {
        const int Needed = years_required(LowerText).value_or(0);
        const std::optional<int> Founded = founded_year(Context.Profile);
        if (!Founded) {
            return unknown(
                QStringLiteral("Add the year you were established in your Profile to check this, or tick the box if "
                               "you meet it."));
        }
        const int Age = std::max(Context.today().year() - *Founded, 0);
        if (Age >= Needed) {
            return met(QStringLiteral("Established %1 \u2014 %2 (needs %3).")
                           .arg(*Founded)
                           .arg(plural(Age, "year"))
                           .arg(Needed));
        }
        return not_met(QStringLiteral("Needs %1 \u2014 your organisation is %2 old (established %3).")
                           .arg(plural(Needed, "year"), plural(Age, "year"))
                           .arg(*Founded));
    }

    static std::optional<int> founded_year(const std::optional<NGOProfile>& Profile) {
        static const QRegularExpression YEAR = text_pattern(u"\\b(1[89]\\d{2}|20\\d{2})\\b");
        if (!Profile) {
            return std::nullopt;
        }
        if (const QRegularExpressionMatch Match = YEAR.match(Profile->EstablishedYear); Match.hasMatch()) {
            int Year = 0;
            for (const QChar Digit : Match.capturedView(1)) {
                Year = Year * 10 + Digit.digitValue();
            }
            return Year;
        }
        if (Profile->RegistrationDate) {
            return Profile->RegistrationDate->year();
        }
        return std::nullopt;
    }
};

const QRegularExpression& amount_pattern() {
    static const QRegularExpression Pattern = case_insensitive(
        u"(\\d[\\d,]*(?:\\.\\d+)?)\\s*(lakhs?|lacs?|crores?|cr\\b|millions?|mn\\b|m\\b|billions?|bn\\b|k\\b|"
        u"thousand)?");
    return Pattern;
}

std::optional<double> amount_of(const QRegularExpressionMatch& Match) {
    QString Digits;
    for (const QChar Character : Match.capturedView(1)) {
        if (Character != u',') {
            Digits += Character.isDigit() ? QChar(u'0' + Character.digitValue()) : Character;
        }
    }
    bool Ok = false;
    const double Number = Digits.toDouble(&Ok);
    if (!Ok) {
        return std::nullopt;
    }
    const QString Scale = lower_case(Match.captured(2));
    double Factor = 1;
    if (Scale.startsWith(u"lakh") || Scale.startsWith(u"lac")) {
        Factor = 100000;
    } else if (Scale.startsWith(u"cr")) {
        Factor = 10000000;
    } else if (Scale.startsWith(u"m")) {
        Factor = 1000000;
    } else if (Scale.startsWith(u"b")) {
        Factor = 1000000000;
    } else if (Scale == u"k" || Scale == u"thousand") {
        Factor = 1000;
    }
    return Number * Factor;
}

// The amount a point asks for: its first number that is not a count of years or months
// ("over the last 3 years of 50 lakh" asks for 50 lakh).
std::optional<double> amount_asked(const QString& LowerText) {
    static const QRegularExpression Period = case_insensitive(u"\\G\\s*(?:years?|yrs?|months?)\\b");
    QRegularExpressionMatchIterator Matches = amount_pattern().globalMatch(LowerText);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        if (!Period.match(LowerText, Match.capturedEnd(0)).hasMatch()) {
            return amount_of(Match);
        }
    }
    return std::nullopt;
}

const QRegularExpression& turnover_words() {
    static const QRegularExpression Pattern =
        case_insensitive(u"\\b(turnover|annual budget|annual income|annual expenditure|revenue)\\b");
    return Pattern;
}

class AnnualTurnoverRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override {
        return found(turnover_words(), LowerText) && parse_amount(LowerText).has_value();
    }

    EligibilityVerdict evaluate(const QString& Text, const QString& LowerText,
                                const EligibilityContext& Context) const override {
        const double Needed = amount_asked(LowerText).value_or(0);
        const QString Budget = Context.Profile ? trim_unicode(Context.Profile->AnnualBudget) : QString();
        const std::optional<double> Have = parse_amount(Budget);
        if (!Have) {
            return unknown(QStringLiteral(
                "Add your annual budget in your Profile to check this, or tick the box if you meet it."));
        }
        // Amounts in two different currencies cannot be compared without a rate.
        const QString PointCurrency = currency_of_amount(Text);
        const QString BudgetCurrency = currency_of_amount(Budget);
        if (!PointCurrency.isEmpty() && !BudgetCurrency.isEmpty() && PointCurrency != BudgetCurrency) {
            return unknown(QStringLiteral("Your annual budget (%1) is in another currency than this call \u2014 "
                                          "compare them yourself, or tick the box if you meet it.")
                               .arg(Budget));
        }
        if (*Have >= Needed) {
            return met(QStringLiteral("Your annual budget (%1) meets this.").arg(Budget));
        }
        return not_met(QStringLiteral("Your annual budget (%1) is below what this call asks for.").arg(Budget));
    }
};

class AspirationalDistrictRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override { return LowerText.contains(u"aspirational district"); }

    EligibilityVerdict evaluate(const QString&, const QString&, const EligibilityContext& Context) const override {
        if (Context.Profile && Context.Profile->IsAspirationalDistrict) {
            return met(QStringLiteral("Your Profile says you work in an aspirational district."));
        }
        if (Context.Profile && !Context.Profile->Districts.isEmpty()) {
            return not_met(QStringLiteral("Your Profile's districts are not marked as aspirational."));
        }
        return unknown(QStringLiteral("Add your districts in your Profile, or tick the box if you meet this."));
    }
};

class DeadlineRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override {
        static const QRegularExpression WORDS = case_insensitive(
            u"\\b(?:deadline|last date|due date|closing date|closes (?:on|at)|apply by|applications close|"
            u"fecha l\u00edmite|fecha limite|fecha de cierre|plazo|prazo|data limite|date limite)\\b|"
            // "Submitted by 30 June", never "submitted by e-mail": a time must follow the "by".
            u"\\b(?:submit(?:ted)?|received|reach(?:es)? us|be with us)\\s+(?:\\w+\\s+){0,2}?by\\s+(?:the\\s+)?(?:\\d|"
            u"jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec|end\\b|midnight|noon)");
        return found(WORDS, LowerText);
    }

    EligibilityVerdict evaluate(const QString& Text, const QString&, const EligibilityContext& Context) const override {
        // A card with a date of its own ("Deadline for concept notes: 14 May 2027") is
        // judged by that date: a two-stage call's later stage is not this card's. Of the
        // dates a card holds, its own is the one its deadline phrase names, never the
        // opening or a webinar of the timetable beside it.
        const std::optional<QDate> Own = call_deadline(Text, NumericDateOrder::Unread);
        // "There is no deadline" counts down to no date, whatever the call's field holds.
        if (!Own && names_no_deadline(Text)) {
            return met(QStringLiteral("No deadline \u2014 the call takes applications at any time."));
        }
        if (!Own && (!Context.GrantCall_ || !Context.GrantCall_->Deadline)) {
            return unknown(QStringLiteral(
                "No deadline set on this call \u2014 set one above, or tick the box when it is on track."));
        }
        const QDate Deadline = Own ? *Own : *Context.GrantCall_->Deadline;
        // The time and zone the call gives with that day: the card's own, else the call's.
        QString Time = Own ? deadline_time(Text, Deadline, NumericDateOrder::Unread) : QString();
        if (Time.isEmpty() && Context.GrantCall_ && Context.GrantCall_->Deadline == Deadline) {
            Time = Context.GrantCall_->DeadlineTime;
        }
        if (const std::optional<QDateTime> Moment = deadline_moment(Deadline, Time)) {
            // Counted to that moment, in the writer's own days.
            const QDateTime Now = Context.now();
            if (Now >= *Moment) {
                return not_met(QStringLiteral("The deadline passed on %1 at %2.").arg(reason_date(Deadline), Time));
            }
            const qint64 DaysLeft = Now.toLocalTime().date().daysTo(Moment->toLocalTime().date());
            if (DaysLeft == 0) {
                return met(QStringLiteral("Due today by %1.").arg(Time));
            }
            return met(
                QStringLiteral("%1 left (due %2, %3).").arg(plural(int(DaysLeft), "day"), reason_date(Deadline), Time));
        }
        const qint64 DaysLeft = Context.today().daysTo(Deadline);
        if (DaysLeft < 0) {
            return not_met(QStringLiteral("The deadline passed on %1.").arg(reason_date(Deadline)));
        }
        if (DaysLeft == 0) {
            return met(QStringLiteral("Due today."));
        }
        return met(QStringLiteral("%1 left (due %2).").arg(plural(int(DaysLeft), "day"), reason_date(Deadline)));
    }
};

}  // namespace

QDate EligibilityContext::today() const {
    if (Today) {
        return *Today;
    }
    return Now ? Now->toLocalTime().date() : local_today();
}

QDateTime EligibilityContext::now() const {
    if (Now) {
        return *Now;
    }
    return Today ? QDateTime(*Today, QTime(0, 0)) : local_now();
}

std::vector<std::unique_ptr<EligibilityRule>> EligibilityRuleFactory::create_all() {
    std::vector<std::unique_ptr<EligibilityRule>> Out;
    Out.push_back(std::make_unique<AuditedAccountsRule>());
    Out.push_back(std::make_unique<CertificateRule>());
    Out.push_back(std::make_unique<DarpanRule>());
    Out.push_back(std::make_unique<OrganisationAgeRule>());
    Out.push_back(std::make_unique<AnnualTurnoverRule>());
    Out.push_back(std::make_unique<AspirationalDistrictRule>());
    Out.push_back(std::make_unique<DeadlineRule>());
    return Out;
}

namespace {

// The rules every evaluation asks, made once.
const std::vector<std::unique_ptr<EligibilityRule>> RULES = EligibilityRuleFactory::create_all();

}  // namespace

namespace eligibility_detail {

EligibilityVerdict evaluate_with(const std::vector<std::unique_ptr<EligibilityRule>>& Rules, const QString& Text,
                                 const EligibilityContext& Context) {
    const QString LowerText = lower_case(Text);
    for (const std::unique_ptr<EligibilityRule>& Rule : Rules) {
        if (Rule->recognises(LowerText)) {
            try {
                return Rule->evaluate(Text, LowerText, Context);
            } catch (...) {
                return unknown();
            }
        }
    }
    return unknown();
}

namespace {

// The financial years a text names: a range ("FY 2021-22 to 2023-24" is three), else each
// year written after an "FY" ("FY 2021-22, 2022-23 and 2023-24" is three). None without "FY".
std::optional<int> fiscal_years_named(const QString& LowerText) {
    static const QRegularExpression Mention = case_insensitive(u"\\bfy\\s*'?\\d{2}");
    if (!found(Mention, LowerText)) {
        return std::nullopt;
    }
    static const QRegularExpression Range = case_insensitive(
        u"\\bfy\\s*'?(\\d{4}|\\d{2})\\s*[-\u2013/]\\s*\\d{2,4}\\s*(?:to|till|until|through|[-\u2013])\\s*"
        u"(?:fy\\s*'?)?(\\d{4}|\\d{2})\\s*[-\u2013/]\\s*\\d{2,4}\\b");
    if (const QRegularExpressionMatch Match = Range.match(LowerText); Match.hasMatch()) {
        const int First = Match.captured(1).right(2).toInt();
        const int Last = Match.captured(2).right(2).toInt();
        if (Last >= First) {
            return Last - First + 1;
        }
    }
    static const QRegularExpression Year =
        case_insensitive(u"(?:\\bfy\\s*'?|\\b)(\\d{4}|\\d{2})\\s*[-\u2013/]\\s*(\\d{2}|\\d{4})\\b");
    QSet<int> Starts;
    for (QRegularExpressionMatchIterator Each = Year.globalMatch(LowerText); Each.hasNext();) {
        const QRegularExpressionMatch Match = Each.next();
        const int Start = Match.captured(1).right(2).toInt();
        const int End = Match.captured(2).right(2).toInt();
        // A financial year runs into the next calendar year: 2021-22.
        if ((End - Start + 100) % 100 == 1) {
            Starts.insert(Start);
        }
    }
    if (Starts.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<int>(Starts.size());
}

}  // namespace

std::optional<int> years_required(const QString& LowerText) {
    static const QRegularExpression Pattern = [] {
        QStringList Words;
        for (const auto& [Word, Value] : NUMBER_WORDS) {
            Words << Word.toString();
        }
        // Between the count and "years" a call may qualify them: "three consecutive
        // financial years", "3 full fiscal years".
        return case_insensitive(QStringLiteral("\\b(\\d{1,2}|") + Words.join(u'|') +
                                QStringLiteral(")\\s*\\+?\\s*(?:\\(\\s*\\d+\\s*\\)\\s*)?(?:or more\\s+)?"
                                               "(?:(?:full|complete|completed|consecutive|financial|fiscal|audited|"
                                               "calendar|operational)\\s+)*(?:years?|yrs?)\\b"));
    }();
    const QRegularExpressionMatch Match = Pattern.match(LowerText);
    if (!Match.hasMatch()) {
        return fiscal_years_named(LowerText);
    }
    const QString Count = lower_case(Match.captured(1));
    if (Count.front().isDigit()) {
        int Value = 0;
        for (const QChar Digit : Count) {
            Value = Value * 10 + Digit.digitValue();
        }
        return Value;
    }
    for (const auto& [Word, Value] : NUMBER_WORDS) {
        if (Word == Count) {
            return Value;
        }
    }
    return std::nullopt;
}

QString plural(int Count, const QString& Word) {
    return QStringLiteral("%1 %2%3").arg(Count).arg(Word, Count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace eligibility_detail

EligibilityVerdict evaluate_requirement(const QString& Text, const EligibilityContext& Context) {
    return evaluate_with(RULES, Text, Context);
}

QString checklist_key(const QString& Text) {
    return lower_case(collapse_whitespace(Text));
}

std::optional<double> parse_amount(const QString& Text) {
    const QRegularExpressionMatch Match = amount_pattern().match(Text);
    return Match.hasMatch() ? amount_of(Match) : std::nullopt;
}
