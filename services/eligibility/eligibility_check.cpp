/*
 * Judges one requirement of a grant call against the organisation's profile and the call's
 * deadline, and answers met, not met or unknown with a sentence for the writer. The text is
 * lower-cased once and offered to a fixed list of rules; the first that recognises it decides
 * alone, so the order in the factory settles which rule takes a text that several would. The rules
 * keep no state of their own: profile, call and clock come in with the context. The number and
 * amount readers further down serve several of them. Where the profile or call holds nothing to
 * judge by, the answer is unknown rather than not met.
 */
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

// The default reason serves a text that no rule recognises and a rule that threw.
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

// Counts of years written as words, in the languages the regions write.
constexpr std::array<std::pair<QStringView, int>, 76> NUMBER_WORDS = {
    {{u"one", 1},       {u"two", 2},     {u"three", 3},    {u"four", 4},    {u"five", 5},      {u"six", 6},
     {u"seven", 7},     {u"eight", 8},   {u"nine", 9},     {u"ten", 10},    {u"fifteen", 15},  {u"twenty", 20},
     {u"ein", 1},       {u"eins", 1},    {u"einem", 1},    {u"zwei", 2},    {u"drei", 3},      {u"vier", 4},
     {u"f\u00fcnf", 5}, {u"sechs", 6},   {u"sieben", 7},   {u"acht", 8},    {u"neun", 9},      {u"zehn", 10},
     {u"twee", 2},      {u"drie", 3},    {u"vijf", 5},     {u"zes", 6},     {u"zeven", 7},     {u"negen", 9},
     {u"tien", 10},     {u"un", 1},      {u"deux", 2},     {u"trois", 3},   {u"quatre", 4},    {u"cinq", 5},
     {u"sept", 7},      {u"huit", 8},    {u"neuf", 9},     {u"dix", 10},    {u"uno", 1},       {u"dos", 2},
     {u"tres", 3},      {u"cuatro", 4},  {u"cinco", 5},    {u"seis", 6},    {u"siete", 7},     {u"ocho", 8},
     {u"nueve", 9},     {u"diez", 10},   {u"um", 1},       {u"dois", 2},    {u"tr\u00eas", 3}, {u"quatro", 4},
     {u"sete", 7},      {u"oito", 8},    {u"nove", 9},     {u"dez", 10},    {u"due", 2},       {u"tre", 3},
     {u"quattro", 4},   {u"cinque", 5},  {u"sei", 6},      {u"sette", 7},   {u"otto", 8},      {u"dieci", 10},
     {u"satu", 1},      {u"dua", 2},     {u"tiga", 3},     {u"empat", 4},   {u"lima", 5},      {u"enam", 6},
     {u"tujuh", 7},     {u"delapan", 8}, {u"sembilan", 9}, {u"sepuluh", 10}}};

// Asked first, so a line such as "registered, with 3 years of audited accounts" is judged by the
// reports on file and not by the organisation's age, though its words would suit that rule too.
class AuditedAccountsRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override { return LowerText.contains(u"audit"); }

    EligibilityVerdict evaluate(const QString&, const QString& LowerText,
                                const EligibilityContext& Context) const override {
        // A line that gives no number of years asks for one report, and a count of 0 is raised to
        // 1.
        const int Needed = std::max(years_required(LowerText).value_or(1), 1);
        int Counted = 0;
        if (Context.Profile) {
            for (const AuditReport& Report : Context.Profile->AuditReports) {
                // A report with neither a year nor a file is an empty row of the Profile and does
                // not count.
                Counted += (!Report.FinancialYear.isEmpty() || !Report.FilePath.isEmpty()) ? 1 : 0;
            }
        }
        // Must come before the comparison: an empty list means the Profile is not filled in yet,
        // which is no proof that the reports are lacking.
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

// Judges all the certificates a line names together: one that is missing or expired is enough for
// not met, and the reason then lists the failing ones alone.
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
        // An FCRA account number is enough to go on without any numbered certificate, as it can
        // answer for FCRA below.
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
            // The account number stands in for the FCRA certificate when none is found. It does
            // not rescue one that is found and has run out: that goes to Expired like any other.
            if (!Certificate) {
                (Name == u"FCRA" && !FcraAccount.isEmpty() ? Held : Missing) << Name;
            } else if (!certificate_is_valid(*Certificate, Today)) {
                // The expiry date is read without asking whether it is set, so this branch counts
                // on certificate_is_valid failing a certificate over its date and nothing else.
                Expired << QStringLiteral("%1 (expired %2)").arg(Name, reason_date(*Certificate->ExpiryDate));
            } else {
                Held << Name;
            }
        }
        // Held cannot be empty here: recognises let the text through because it names at least one
        // certificate, and each one named lands in one of the three lists.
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
        // With 12A missing and 80G run out the reason reads "Missing from your Profile: 12A; 80G
        // (expired 05 Mar 2025)."
        return not_met(upper_first(Parts.join(u"; ")) + u'.');
    }

    // Shared by recognises and evaluate, so the two cannot disagree on what a text names. Names
    // come once each and in the table's order: "80g and 12-a" gives 12A, 80G. The lookahead after
    // "pan" keeps "pan-india" and "pan asian" from asking for a PAN. FCRA is compared by name in
    // evaluate, so its spelling must stay the same in both places.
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

// Never answers not met: without an ID the writer may still have one to add, so the verdict stays
// unknown. An ID made of spaces is trimmed away and counts as none.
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

// Needs a number of years and a word about existing or working, both in the same text; "a project
// of 3 years" has the number alone and is left to the later rules.
class OrganisationAgeRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override {
        static const QRegularExpression ORGANISATION_WORDS = case_insensitive(
            u"\\b(old|existence|exist|registered|registration|operation|operational|operating|established|track "
            u"record|experience|experienced|working|work(?:ed)? in|active|standing|incorporated|"
            // The same in the other languages the regions write.
            u"bestehen|besteht|gegr\u00fcndet|registriert|eingetragen|t\u00e4tig|bestaan|bestaat|opgericht|"
            u"geregistreerd|actief|costituit[oa]|registrat[oa]|attiv[oa]|operante|terdaftar|berdiri|beroperasi|"
            u"berpengalaman|\\w*sajiliwa|\\w*fanya kazi|\u092a\u0902\u091c\u0940\u0915\u0943\u0924|\u0938\u094d"
            u"\u0925\u093e\u092a\u093f\u0924|\u0915\u093e\u0930\u094d\u092f\u0930\u0924|\u0645\u0633\u062c\u0644"
            u"\u0629?|\u062a\u0623\u0633\u0633\u062a|\u062a\u0639\u0645\u0644|registrad[oa]|constituid[oa]|"
            u"enregistr\u00e9e?|existe|exister|existence)\\b");
        return years_required(LowerText).has_value() && found(ORGANISATION_WORDS, LowerText);
    }

    EligibilityVerdict evaluate(const QString&, const QString& LowerText,
                                const EligibilityContext& Context) const override {
        // The fallback of 0 is a formality, since recognises has already found a count in this
        // same text.
        const int Needed = years_required(LowerText).value_or(0);
        const std::optional<int> Founded = founded_year(Context.Profile);
        if (!Founded) {
            return unknown(
                QStringLiteral("Add the year you were established in your Profile to check this, or tick the box if "
                               "you meet it."));
        }
        // Calendar years are subtracted, without months: founded in 2021 gives 3 on any day of
        // 2024. A founding year still ahead counts as 0, never as a negative age.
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

    // The year typed in the Profile goes before the registration date, as an organisation can be
    // older than its registration. The field is free text, so its first number from 1800 to 2099
    // is taken: "Founded 1998, registered 2001" gives 1998. With neither a year nor a date there
    // is no answer, and evaluate reports unknown.
    static std::optional<int> founded_year(const std::optional<NGOProfile>& Profile) {
        static const QRegularExpression YEAR = text_pattern(u"\\b(1[89]\\d{2}|20\\d{2})\\b");
        if (!Profile) {
            return std::nullopt;
        }
        if (const QRegularExpressionMatch Match = YEAR.match(Profile->EstablishedYear); Match.hasMatch()) {
            int Year = 0;
            // digitValue knows the digits of every script, where toInt reads ASCII ones alone.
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

// The words of scale after a figure, of the languages the regions write, and what they
// multiply it by; longest first within each number.
constexpr std::array<std::pair<QStringView, double>, 42> SCALE_FACTORS = {{
    {u"lakhs", 1e5},
    {u"lakh", 1e5},
    {u"lacs", 1e5},
    {u"lac", 1e5},
    {u"crores", 1e7},
    {u"crore", 1e7},
    {u"cr", 1e7},
    {u"millions", 1e6},
    {u"million", 1e6},
    {u"mn", 1e6},
    {u"m", 1e6},
    {u"billions", 1e9},
    {u"billion", 1e9},
    {u"bn", 1e9},
    {u"k", 1e3},
    {u"thousands", 1e3},
    {u"thousand", 1e3},
    {u"millionen", 1e6},
    {u"mio.", 1e6},
    {u"mio", 1e6},
    {u"milliarden", 1e9},
    {u"milliarde", 1e9},
    {u"mrd.", 1e9},
    {u"tausend", 1e3},
    {u"miljoen", 1e6},
    {u"miljard", 1e9},
    {u"milioni", 1e6},
    {u"milione", 1e6},
    {u"miliardi", 1e9},
    {u"mila", 1e3},
    {u"juta", 1e6},
    {u"miliar", 1e9},
    {u"ribu", 1e3},
    {u"elfu", 1e3},
    {u"millones", 1e6},
    {u"mill\u00f3n", 1e6},
    {u"milh\u00f5es", 1e6},
    {u"milh\u00e3o", 1e6},
    {u"\u0932\u093e\u0916", 1e5},
    {u"\u0915\u0930\u094b\u0921\u093c", 1e7},
    {u"\u0915\u0930\u094b\u0921", 1e7},
    {u"\u0645\u0644\u064a\u0648\u0646", 1e6},
}};

// A figure grouped the Indian way, or by threes with one separator (a comma, a point, a
// space or an apostrophe), or not at all, with its decimals; then a word of scale.
const QRegularExpression& amount_pattern() {
    // Three groups come out of a match, and amount_of depends on their numbers: 1 the figure, 2
    // the separator of a figure grouped by threes (empty for the other two forms), 3 the word of
    // scale, empty when there is none.
    static const QRegularExpression Pattern = [] {
        QStringList Words;
        // The pattern is built from the table, so a word added there is both found and multiplied.
        // The array's declared size must equal its entries: a spare one would be an empty word,
        // and back() may not be called on that.
        for (const auto& [Word, Factor] : SCALE_FACTORS) {
            // The lookahead keeps a short word from matching the start of a longer one: "5 months"
            // is not 5 "m", nor "20 crops" 20 "cr". A word that ends in a point needs no such
            // guard. Escaping makes that point literal.
            Words << QRegularExpression::escape(Word.toString()) +
                         (Word.back().isLetter() ? QStringLiteral("(?![\\p{L}\\p{M}])") : QString());
        }
        // The order of the three forms matters. "12,50,000" has to meet the Indian form first, or
        // the plain one would stop at "12,50" and read 12.5. A single mark followed by exactly
        // three digits is taken as grouping, so "1,250" and "1.250" are both 1250, while "1,25"
        // falls to the plain form and is 1.25.
        return case_insensitive(
            QStringLiteral("(\\d{1,2}(?:,\\d{2})+,\\d{3}(?:\\.\\d+)?(?!\\d)|\\d{1,3}([,.\\x{a0}\\x{202f} "
                           "'\\x{2019}])\\d{3}(?!\\d)(?:\\g{2}\\d{3}(?!\\d))*(?:(?!\\g{2})[.,]\\d+)?|\\d+(?:[.,]\\d+)?)"
                           "\\s*(") +
            Words.join(u'|') + QStringLiteral(")?"));
    }();
    return Pattern;
}

// Turns a match of amount_pattern into a number: "1.250.000,75" has the separator ".", so its
// points are dropped and the comma becomes the decimal point, giving 1250000.75.
std::optional<double> amount_of(const QRegularExpressionMatch& Match) {
    // The group separator goes; the other mark, a point or a comma, is the decimal one.
    const QString Separator = Match.captured(2);
    QString Digits;
    const QStringView Figure = Match.capturedView(1);
    // The Indian form leaves group 2 empty just as a plain figure does, but always has two commas
    // or more, where a plain figure has one mark at most. "5,00,000" therefore loses its commas
    // and gives 500000, while the comma of "2,5" is a decimal one.
    const bool IsIndian = Separator.isEmpty() && Figure.count(u',') > 1;
    for (const QChar Character : Figure) {
        if (Character.isDigit()) {
            Digits += QChar(u'0' + Character.digitValue());
        } else if (IsIndian ? Character == u'.' : Separator.isEmpty() || Character != Separator.front()) {
            Digits += u'.';
        }
    }
    bool Ok = false;
    const double Number = Digits.toDouble(&Ok);
    if (!Ok) {
        return std::nullopt;
    }
    // Lower-cased to meet the table's spelling, since parse_amount is also given text as the
    // writer typed it: "1.5 Crore" finds "crore" and gives 15000000. An empty scale equals no
    // entry, and the bare number is returned.
    const QString Scale = lower_case(Match.captured(3));
    for (const auto& [Word, Factor] : SCALE_FACTORS) {
        if (Scale == Word) {
            return Number * Factor;
        }
    }
    return Number;
}

// The amount a point asks for: its first number that is not a count of years or months
// ("over the last 3 years of 50 lakh" asks for 50 lakh).
std::optional<double> amount_asked(const QString& LowerText) {
    // \G ties the match to the offset passed in, the end of the figure. Without it, "years"
    // anywhere later in the text would make every figure before it look like a period.
    static const QRegularExpression Period = case_insensitive(u"\\G\\s*(?:years?|yrs?|months?)\\b");
    QRegularExpressionMatchIterator Matches = amount_pattern().globalMatch(LowerText);
    // In "over the last 3 years of 50 lakh" the match "3" is followed by "years" and skipped; the
    // next, "50 lakh", gives 5000000.
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        if (!Period.match(LowerText, Match.capturedEnd(0)).hasMatch()) {
            return amount_of(Match);
        }
    }
    return std::nullopt;
}

const QRegularExpression& turnover_words() {
    static const QRegularExpression Pattern = case_insensitive(
        u"\\b(turnover|annual budget|annual income|annual expenditure|revenue|jahresumsatz|umsatz|"
        u"jahresbudget|jaaromzet|omzet|jaarbudget|fatturato|bilancio annuo|omzet tahunan|omset|"
        u"pendapatan tahunan|anggaran tahunan|mapato ya mwaka|bajeti ya mwaka|"
        u"\u0935\u093e\u0930\u094d\u0937\u093f\u0915 \u0915\u093e\u0930\u094b\u092c\u093e\u0930|"
        u"\u091f\u0930\u094d\u0928\u0913\u0935\u0930|\u0627\u0644\u0625\u064a\u0631\u0627\u062f"
        u"\u0627\u062a \u0627\u0644\u0633\u0646\u0648\u064a\u0629)\\b");
    return Pattern;
}

// Compares the amount in the line with the first amount in the Profile's annual budget, both
// brought to plain numbers first: "25 lakh" is 2500000 and "1 crore" 10000000, so the budget meets
// it. An equal amount meets it too.
class AnnualTurnoverRule final : public EligibilityRule {
public:
    // A word for turnover is not enough; without a number in the text there is nothing to compare,
    // and the line passes to the later rules.
    bool recognises(const QString& LowerText) const override {
        return found(turnover_words(), LowerText) && parse_amount(LowerText).has_value();
    }

    EligibilityVerdict evaluate(const QString& Text, const QString& LowerText,
                                const EligibilityContext& Context) const override {
        const double Needed = amount_asked(LowerText).value_or(0);
        const QString Budget = Context.Profile ? trim_unicode(Context.Profile->AnnualBudget) : QString();
        const std::optional<double> Have = parse_amount(Budget);
        // No budget, and a budget written without a number, both end here as unknown.
        if (!Have) {
            return unknown(QStringLiteral(
                "Add your annual budget in your Profile to check this, or tick the box if you meet it."));
        }
        // Amounts in two different currencies cannot be compared without a rate.
        const QString PointCurrency = currency_of_amount(Text);
        const QString BudgetCurrency = currency_of_amount(Budget);
        // When one side names no currency the two amounts are compared as they stand; it takes two
        // names that differ to stop the comparison.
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
        // The Profile's own mark decides first, whatever districts are listed. Listed districts
        // without the mark mean not met; with neither, nothing has been said yet and the verdict
        // is unknown.
        if (Context.Profile && Context.Profile->IsAspirationalDistrict) {
            return met(QStringLiteral("Your Profile says you work in an aspirational district."));
        }
        if (Context.Profile && !Context.Profile->Districts.isEmpty()) {
            return not_met(QStringLiteral("Your Profile's districts are not marked as aspirational."));
        }
        return unknown(QStringLiteral("Add your districts in your Profile, or tick the box if you meet this."));
    }
};

// Counts down to a date, either the line's own or the call's, and to the exact moment when a time
// of day is known. A deadline still ahead is met, with the days left in the reason.
class DeadlineRule final : public EligibilityRule {
public:
    bool recognises(const QString& LowerText) const override {
        // Up to two words may stand between the verb and "by", so "submitted in full by 30 June"
        // is a deadline as well.
        static const QRegularExpression WORDS = case_insensitive(
            u"\\b(?:deadline|last date|due date|closing date|closes (?:on|at)|apply by|applications close|"
            u"fecha l\u00edmite|fecha limite|fecha de cierre|plazo|prazo|data limite|date limite)\\b|"
            // "Submitted by 30 June", never "submitted by e-mail": a time must follow the "by".
            u"\\b(?:submit(?:ted)?|received|reach(?:es)? us|be with us)\\s+(?:\\w+\\s+){0,2}?by\\s+(?:the\\s+)?(?:\\d|"
            u"jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec|end\\b|midnight|noon)");
        // Or a deadline phrase of another language with its date ("Einsendeschluss: 15. März
        // 2027", "अंतिम तिथि: १५ मार्च २०२७").
        return found(WORDS, LowerText) || (names_a_deadline(LowerText) && !bare_dates(LowerText).isEmpty());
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
        // Past this check at least one of the two dates exists, which the next line needs before
        // it reads either.
        if (!Own && (!Context.GrantCall_ || !Context.GrantCall_->Deadline)) {
            return unknown(QStringLiteral(
                "No deadline set on this call \u2014 set one above, or tick the box when it is on track."));
        }
        const QDate Deadline = Own ? *Own : *Context.GrantCall_->Deadline;
        // The time and zone the call gives with that day: the card's own, else the call's.
        QString Time = Own ? deadline_time(Text, Deadline, NumericDateOrder::Unread) : QString();
        // The call's time is borrowed when both dates are the same day. A concept note due on 14
        // May must not take the hour set for the full proposal on 30 June.
        if (Time.isEmpty() && Context.GrantCall_ && Context.GrantCall_->Deadline == Deadline) {
            Time = Context.GrantCall_->DeadlineTime;
        }
        // When day and time give no moment, the count falls through to whole days at the end.
        if (const std::optional<QDateTime> Moment = deadline_moment(Deadline, Time)) {
            // Counted to that moment, in the writer's own days.
            const QDateTime Now = Context.now();
            // The deadline's own minute already counts as passed.
            if (Now >= *Moment) {
                return not_met(QStringLiteral("The deadline passed on %1 at %2.").arg(reason_date(Deadline), Time));
            }
            // Calendar days are counted, not spans of 24 hours: at 23:00 on 13 May, a deadline at
            // 17:00 on 14 May is 1 day left, though 18 hours remain. Both ends are turned to local
            // time first, because a moment given in another zone may fall on a different local
            // date.
            const qint64 DaysLeft = Now.toLocalTime().date().daysTo(Moment->toLocalTime().date());
            if (DaysLeft == 0) {
                return met(QStringLiteral("Due today by %1.").arg(Time));
            }
            return met(
                QStringLiteral("%1 left (due %2, %3).").arg(plural(int(DaysLeft), "day"), reason_date(Deadline), Time));
        }
        // Without a time the whole last day is still open: 0 days is "Due today", and the deadline
        // has passed from the next day on.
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

// A fixed Today goes first, then the date of a fixed Now, then the clock, so a caller can set the
// day of every rule.
QDate EligibilityContext::today() const {
    if (Today) {
        return *Today;
    }
    return Now ? Now->toLocalTime().date() : local_today();
}

// The order is the reverse of today(): a fixed Now wins here. With Today alone the moment is that
// day's midnight, so a deadline at 17:00 on the same day is still ahead.
QDateTime EligibilityContext::now() const {
    if (Now) {
        return *Now;
    }
    return Today ? QDateTime(*Today, QTime(0, 0)) : local_now();
}

// The order is part of the behaviour, as the first rule to recognise a text takes it. "Submit
// audited accounts by 30 June" goes to the audit rule and not to the deadline, and "registered for
// 3 years with 12A" to the certificates and not to the age. A new rule with broad words belongs
// after the narrower ones.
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

// Takes the rules as an argument, so a caller can try a list other than the standing one. Each
// rule gets the text twice, lower-cased for finding words and as written for the dates and
// currencies read from it.
EligibilityVerdict evaluate_with(const std::vector<std::unique_ptr<EligibilityRule>>& Rules, const QString& Text,
                                 const EligibilityContext& Context) {
    const QString LowerText = lower_case(Text);
    for (const std::unique_ptr<EligibilityRule>& Rule : Rules) {
        if (Rule->recognises(LowerText)) {
            try {
                return Rule->evaluate(Text, LowerText, Context);
            } catch (...) {
                // A rule that throws still ends the search: the text was its own, so no later rule
                // is asked, and one bad line does not break the check of the others.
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
    // The "FY" is what allows spans like "2021-22" to be read as years at all; without it they
    // could be any two numbers.
    static const QRegularExpression Mention = case_insensitive(u"\\bfy\\s*'?\\d{2}");
    if (!found(Mention, LowerText)) {
        return std::nullopt;
    }
    static const QRegularExpression Range = case_insensitive(
        u"\\bfy\\s*'?(\\d{4}|\\d{2})\\s*[-\u2013/]\\s*\\d{2,4}\\s*(?:to|till|until|through|[-\u2013])\\s*"
        u"(?:fy\\s*'?)?(\\d{4}|\\d{2})\\s*[-\u2013/]\\s*\\d{2,4}\\b");
    if (const QRegularExpressionMatch Match = Range.match(LowerText); Match.hasMatch()) {
        // The last two digits make "2021" and "21" the same. "FY 2021-22 to 2023-24" gives 23 - 21
        // + 1 = 3; a range that runs backwards falls through to the count below.
        const int First = Match.captured(1).right(2).toInt();
        const int Last = Match.captured(2).right(2).toInt();
        if (Last >= First) {
            return Last - First + 1;
        }
    }
    // "FY" is optional here since the text is known to have one, so the later years of a list
    // count without repeating it.
    static const QRegularExpression Year =
        case_insensitive(u"(?:\\bfy\\s*'?|\\b)(\\d{4}|\\d{2})\\s*[-\u2013/]\\s*(\\d{2}|\\d{4})\\b");
    // A set, so that a year named twice counts once.
    QSet<int> Starts;
    for (QRegularExpressionMatchIterator Each = Year.globalMatch(LowerText); Each.hasNext();) {
        const QRegularExpressionMatch Match = Each.next();
        // Adding 100 carries the turn of a century: "1999-00" gives (0 - 99 + 100) % 100 = 1 and
        // counts, while "2021-23" gives 2 and is left out.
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

// Finds how many years a text asks for: a count before a word for years, else one after "miaka",
// else the financial years it names. "Three (3) consecutive years" is 3, the figure in brackets
// being passed over. None means the text gives no count, which the audit rule takes as 1 and the
// age rule as not its concern.
std::optional<int> years_required(const QString& LowerText) {
    static const QRegularExpression Pattern = [] {
        QStringList Words;
        // The words come from the table that also gives their values. Its declared size must equal
        // its entries: a spare one would add an empty alternative, and "years" alone would then
        // match with an empty count.
        for (const auto& [Word, Value] : NUMBER_WORDS) {
            Words << Word.toString();
        }
        // Between the count and "years" a call may qualify them: "three consecutive
        // financial years", "3 full fiscal years".
        // Years in the other languages the regions write ("3 Jahren", "5 anni", "3 tahun",
        // "3 वर्ष", "3 سنوات"); Swahili names them first ("miaka 3").
        return case_insensitive(QStringLiteral("\\b(\\d{1,2}|") + Words.join(u'|') +
                                QStringLiteral(")\\s*\\+?\\s*(?:\\(\\s*\\d+\\s*\\)\\s*)?(?:or more\\s+)?"
                                               "(?:(?:full|complete|completed|consecutive|financial|fiscal|audited|"
                                               "calendar|operational)\\s+)*(?:years?|yrs?|jahren?|jahre|jaar|jaren|"
                                               "anni|anno|tahun|a\u00f1os?|ans?|anos?|\u0935\u0930\u094d\u0937|"
                                               "\u0938\u093e\u0932|\u0633\u0646\u0648\u0627\u062a|\u0633\u0646"
                                               "\u0629|\u0623\u0639\u0648\u0627\u0645|\u0639\u0627\u0645)\\b|"
                                               "\\bmiaka\\s+(\\d{1,2})\\b"));
    }();
    const QRegularExpressionMatch Match = Pattern.match(LowerText);
    if (!Match.hasMatch()) {
        return fiscal_years_named(LowerText);
    }
    // A start below 0 means group 1 took no part, so the match came from the "miaka 3" form and
    // its number is in group 2.
    if (Match.capturedStart(1) < 0) {
        return Match.captured(2).toInt();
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

// Adds a plain "s" for every count but 1, 0 included ("0 years"), so Word has to be one that forms
// its plural that way.
QString plural(int Count, const QString& Word) {
    return QStringLiteral("%1 %2%3").arg(Count).arg(Word, Count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace eligibility_detail

EligibilityVerdict evaluate_requirement(const QString& Text, const EligibilityContext& Context) {
    return evaluate_with(RULES, Text, Context);
}

// Texts that differ only in case and spacing share a key: "Valid  12A" and "valid 12a" both give
// "valid 12a".
QString checklist_key(const QString& Text) {
    return lower_case(collapse_whitespace(Text));
}

// Takes the first number whatever follows it, so "3 years" gives 3; amount_asked is the one that
// passes over periods. None when the text has no number.
std::optional<double> parse_amount(const QString& Text) {
    const QRegularExpressionMatch Match = amount_pattern().match(Text);
    return Match.hasMatch() ? amount_of(Match) : std::nullopt;
}
