/*
 * Takes generated text apart sentence by sentence and drops each sentence holding a number, date
 * or name that the gathered facts do not back. Facts and draft go through the same number pattern
 * and normal form, so differently written amounts still meet. The finders only report candidates;
 * the decision lies with the AllowedFacts built beforehand. Apart from that, the source's names
 * are searched as standalone terms, and its wording is compared through hashes of word runs. The
 * patterns and word sets are function-local statics, built on first use and only read afterwards.
 */
#include "services/quality/import_fact_check.h"

#include <QRegularExpression>
#include <cmath>

#include "services/quality/outline_text.h"
#include "services/quality/word_runs.h"
#include "utils/clock.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// One number. Commas and single white-space characters join digits only as digit groups
// (one to three digits, then groups of two or three), so "12,40,000", "12 40 000" and
// "1,50,00,000" stay whole while "2019, 25" is two numbers. Digits glued to a word or
// following a decimal point start no number.
const QRegularExpression& number_pattern() {
    // The (?!\\d) after a digit group makes the group end where its digits end. In "12 2024"
    // neither 20 nor 202 can be a group because another digit follows, so the text gives 12 and
    // 2024.
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral(
        "(?<![\\w.])(?:\u20B9|\\$|\u20AC|\u00A3|Rs\\.?\\s?|INR\\s?)?(?:\\d{1,3}(?:[,\\s]\\d{2,3}(?!\\d))+|\\d+)"
        "(?:\\.\\d+)?(?:\\s?%)?"));
    return Pattern;
}

// Joins neighbouring capitalised words, with at most one joiner between two of them, so "Ministry
// of Health" is one name. A word needs a capital and at least two small letters after it, so "NGO"
// and "Dr" are not reported.
const QRegularExpression& proper_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\b([A-Z][a-z]{2,}(?:\\s+(?:of|and|for|the|de)?\\s*[A-Z][a-z]{2,})*)\\b"));
    return Pattern;
}

// A text ending in the label word of a numbered item ("Phase", "Objective", "Q").
const QRegularExpression& structural_end() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("\\b(?:phase|objective|annexure|annex|step|stage|year|month|quarter|component|output|"
                       "outcome|section|table|figure|goal|activity|indicator|q)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// find_numbers_and_dates returns dates and numbers in one list; fact_check uses this anchored form
// to tell which kind a token is.
const QRegularExpression& whole_date() {
    static const QRegularExpression Pattern = unicode_pattern(
        QRegularExpression::anchoredPattern(DATE_PATTERN().pattern()), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Has no word boundaries, so it finds a year anywhere inside a date token.
const QRegularExpression& year_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("(?:19|20)\\d{2}"));
    return Pattern;
}

// Entries are looked up with their case, so a new one needs a capital first letter and small
// letters after it. find_proper_names compares a whole name with this set, while allows_name
// compares single words.
const QSet<QString>& extra_allowed_names() {
    static const QSet<QString> Names = {
        "Annexure",   "Board",      "Budget",      "Chairperson", "Children",   "Community", "Coordinator",
        "Date",       "Dear",       "Development", "Director",    "District",   "Education", "Enclosures",
        "Evaluation", "Executive",  "Goal",        "Goals",       "Government", "Gram",      "Group",
        "Groups",     "Health",     "Help",        "Kindly",      "Madam",      "Manager",   "Ministry",
        "Monday",     "Monitoring", "Objective",   "Officer",     "Panchayat",  "Phase",     "Please",
        "Program",    "Programme",  "Project",     "Proposal",    "Risk",       "Sabha",     "Secretary",
        "Self",       "Sincerely",  "Sir",         "State",       "Subject",    "Summary",   "Sustainable",
        "Team",       "Thank",      "Thanks",      "Timeline",    "Village",    "Women",     "Yours"};
    return Names;
}

// The same joiners as in proper_pattern. A joiner added there but not here would make allows_name
// judge it as a name word.
const QSet<QString>& joiner_words() {
    static const QSet<QString> Words = {"of", "and", "for", "the", "de"};
    return Words;
}

// Digits and accented letters do not count as joined, so a term directly followed by a digit still
// stands alone.
bool is_ascii_letter(QChar Character) {
    const char16_t Code = Character.unicode();
    return (Code >= u'a' && Code <= u'z') || (Code >= u'A' && Code <= u'Z');
}

// Whether Needle stands in Haystack with no character of Excluded kind directly before or
// after it. Both are compared as given unless Sensitivity says otherwise.
template <typename IsJoined>
bool contains_standalone(const QString& Haystack, const QString& Needle, Qt::CaseSensitivity Sensitivity,
                         IsJoined IsJoinedCharacter) {
    if (Needle.isEmpty()) {
        return false;
    }
    qsizetype From = 0;
    while (true) {
        const qsizetype At = Haystack.indexOf(Needle, From, Sensitivity);
        if (At < 0) {
            return false;
        }
        const qsizetype End = At + Needle.size();
        const bool IsFreeBefore = At == 0 || !IsJoinedCharacter(Haystack.at(At - 1));
        const bool IsFreeAfter = End >= Haystack.size() || !IsJoinedCharacter(Haystack.at(End));
        if (IsFreeBefore && IsFreeAfter) {
            return true;
        }
        // Moves on by one character, not past the match, because an overlapping occurrence may
        // stand alone. For "a a" in "ba a a" the first hit, at 1, follows a letter, but the one at
        // 3 is free; going on from the end of the first hit would miss it.
        From = At + 1;
    }
}

bool is_digits_only(const QString& Text) {
    if (Text.isEmpty()) {
        return false;
    }
    for (const QChar Character : Text) {
        if (!Character.isDigit()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Forms are compared as text, so grouping and currency signs must vanish here: "1,50,00,000" and
// "15000000" both give "15000000".
QString normalise_number(const QString& Token) {
    QString Form;
    for (const char32_t CodePoint : Token.toUcs4()) {
        if (CodePoint == U'.' || QChar::isDigit(CodePoint)) {
            Form += QString::fromUcs4(&CodePoint, 1);
        }
    }
    if (Form.endsWith(QLatin1String(".0"))) {
        Form.chop(2);
    }
    // The point of a currency prefix survives the filter: "Rs. 500" gives ".500" at this stage and
    // becomes "500" here.
    return trim_characters(Form, QStringLiteral("."));
}

bool AllowedFacts::allows_number(const QString& Token) const {
    const QString Form = normalise_number(Token);
    return Form.isEmpty() || Numbers.contains(Form);
}

// Tries the whole name first, then its single words. With no fact behind it "Gram Sabha" still
// passes, because both words are stock words; one unknown word fails the whole name.
bool AllowedFacts::allows_name(const QString& Name) const {
    const QString Lowered = trim_unicode(Name.toLower());
    if (Lowered.isEmpty() || Names.contains(Lowered)) {
        return true;
    }
    // Whole words only: "Ram" is not backed by a fact that says "programme".
    if (contains_standalone(Text, Lowered, Qt::CaseSensitive,
                            [](QChar Character) { return Character.isLetterOrNumber(); })) {
        return true;
    }
    for (const QString& Word : split_whitespace(Lowered)) {
        if (joiner_words().contains(Word) || Names.contains(Word)) {
            continue;
        }
        // The word was lower-cased for the fact lookup, while the stock lists hold capitalised
        // forms.
        const QString Stock = upper_first(Word);
        if (!extra_allowed_names().contains(Stock) && !COMMON_CAPITALISED().contains(Stock)) {
            return false;
        }
    }
    return true;
}

// The result is meant to be built once and then shared. Empty fact texts are left out; with no
// facts at all, today's numbers and the extra names still remain.
AllowedFacts build_allowed_facts(const QStringList& FactTexts, std::optional<QDate> Today,
                                 const QStringList& ExtraNames) {
    AllowedFacts Facts;
    QStringList Texts;
    for (const QString& FactText : FactTexts) {
        if (!FactText.isEmpty()) {
            Texts << FactText;
        }
    }
    const QDate Day = Today.value_or(local_today());
    // On 5 March 2025 this backs 5, 3, 2025, 2026 and 2024, so a plan may speak of last year or
    // next year without a fact for it.
    const QList<int> TodayNumbers = {Day.day(), Day.month(), Day.year(), Day.year() + 1, Day.year() - 1};
    QStringList TodayParts;
    for (const int Number : TodayNumbers) {
        TodayParts << QString::number(Number);
    }
    const QString TodayLine = TodayParts.join(u' ');
    // Lower-cased because allows_name, date_allowed and foreign_terms_in search it with
    // lower-cased terms.
    Facts.Text = (QStringList(Texts) << TodayLine).join(u' ').toLower();

    for (const QString& FactText : Texts) {
        // Reads the fact in its own case. The prefix in "INR500" is known only in capitals, and
        // without it the digits would be glued to a word and start no number.
        QRegularExpressionMatchIterator Matches = number_pattern().globalMatch(FactText);
        while (Matches.hasNext()) {
            const QString Value = normalise_number(Matches.next().captured(0));
            if (Value.isEmpty()) {
                continue;
            }
            Facts.Numbers.insert(Value);
            bool IsNumber = false;
            const double Amount = Value.toDouble(&IsNumber);
            // A form that does not convert stays in Numbers as text; it only gets no lakh or crore
            // count.
            if (!IsNumber) {
                continue;
            }
            // The number finder reads only the 200 in "200 lakh" and the 2 in "2 crore", so a fact
            // of 20000000 must back both. Only whole counts are added: 1240000 leaves a remainder
            // of 40000 and adds none.
            if (Amount >= 100000.0 && std::fmod(Amount, 100000.0) == 0.0) {
                Facts.Numbers.insert(QString::number(static_cast<qint64>(Amount / 100000.0)));
            }
            if (Amount >= 10000000.0 && std::fmod(Amount, 10000000.0) == 0.0) {
                Facts.Numbers.insert(QString::number(static_cast<qint64>(Amount / 10000000.0)));
            }
        }
    }
    for (const QString& Part : TodayParts) {
        Facts.Numbers.insert(Part);
    }
    const QString AllText = (QStringList(Texts) << TodayLine).join(u' ');
    QRegularExpressionMatchIterator Words = import_outline::WORD().globalMatch(AllText);
    while (Words.hasNext()) {
        Facts.Names.insert(Words.next().captured(0).toLower());
    }
    // An extra name is stored whole, not word by word: "Green Valley" backs that name but does not
    // by itself back "Valley".
    for (const QString& ExtraName : ExtraNames) {
        if (!ExtraName.isEmpty()) {
            Facts.Names.insert(ExtraName.toLower());
        }
    }
    return Facts;
}

QStringList find_numbers_and_dates(const QString& Sentence) {
    QStringList Found;
    QRegularExpressionMatchIterator Dates = DATE_PATTERN().globalMatch(Sentence);
    while (Dates.hasNext()) {
        Found << Dates.next().captured(0);
    }
    // Blanks out the dates so that their days and years are not reported a second time as plain
    // numbers. Match positions below refer to Masked, not to Sentence.
    const QString Masked = replace_each_match(Sentence, DATE_PATTERN(),
                                              [](const QRegularExpressionMatch&) { return QStringLiteral(" "); });
    QRegularExpressionMatchIterator Numbers = number_pattern().globalMatch(Masked);
    while (Numbers.hasNext()) {
        const QRegularExpressionMatch Match = Numbers.next();
        const QString Token = trim_unicode(Match.captured(0));
        const QString Form = normalise_number(Token);
        // Skips a small whole number right after a label word. "Phase 2" is skipped, while "Phase
        // 2.5", "Phase 13" and "Year 2025" are reported and need a fact.
        if (structural_end().match(Masked.left(Match.capturedStart(0))).hasMatch() && is_digits_only(Form) &&
            Form.toDouble() <= 12.0) {
            continue;
        }
        Found << Token;
    }
    return Found;
}

QStringList find_proper_names(const QString& Sentence) {
    // Trimmed first, so that the first blank ends the first word and match positions count from
    // that word.
    const QString Trimmed = trim_unicode(Sentence);
    const qsizetype Blank = Trimmed.indexOf(u' ');
    const qsizetype FirstWordEnd = Blank < 0 ? Trimmed.size() : Blank;
    QStringList Names;
    QRegularExpressionMatchIterator Matches = proper_pattern().globalMatch(Trimmed);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        const QString Name = Match.captured(1);
        // The first word has a capital anyway and proves no name. "The Green Valley" at the start
        // gives "Green Valley"; "Ministry of Health" leaves "of Health", which starts small and is
        // not reported.
        if (Match.capturedStart(0) < FirstWordEnd) {
            const qsizetype Split = Name.indexOf(u' ');
            if (Split >= 0) {
                const QString Rest = Name.mid(Split + 1);
                if (!Rest.isEmpty() && Rest.at(0).isUpper()) {
                    Names << Rest;
                }
            }
            continue;
        }
        // Only a name that equals a stock word as a whole is dropped here. "Project Officer" goes
        // on to allows_name, which judges it word by word.
        if (COMMON_CAPITALISED().contains(Name) || extra_allowed_names().contains(Name)) {
            continue;
        }
        Names << Name;
    }
    return Names;
}

namespace fact_check_detail {

// Ten words with Size 8 give three runs, starting at words 0, 1 and 2. Fewer words than Size, or a
// Size below 1, give an empty set.
ShingleHashes hash_runs(const QList<quint64>& WordHashes, int Size) {
    ShingleHashes Hashes;
    if (Size < 1) {
        return Hashes;
    }
    for (qsizetype Start = 0; Start + Size <= WordHashes.size(); ++Start) {
        quint64 Hash = 0xCBF29CE484222325ULL;
        for (qsizetype Word = Start; Word < Start + Size; ++Word) {
            Hash = (Hash ^ WordHashes.at(Word)) * 0x100000001B3ULL;
            // Multiplication carries bits only upwards; the shift brings high bits down, so the
            // low bits also depend on the whole value.
            Hash ^= Hash >> 31;
        }
        Hashes.insert(Hash);
    }
    return Hashes;
}

// With a year present, only the years are compared: if 2024 is a fact number, "12 March 2024"
// passes. "12 March" alone must stand in the fact text in that form, apart from case.
bool date_allowed(const QString& Token, const AllowedFacts& Allowed) {
    QRegularExpressionMatchIterator Years = year_pattern().globalMatch(Token);
    if (!Years.hasNext()) {
        return Allowed.Text.contains(Token.toLower());
    }
    while (Years.hasNext()) {
        if (!Allowed.Numbers.contains(Years.next().captured(0))) {
            return false;
        }
    }
    return true;
}

}  // namespace fact_check_detail

// A sentence is kept or dropped whole, since cutting out a number or name would leave a broken
// statement. One unbacked item is enough, and Offending then lists every such item of that
// sentence.
FactCheckResult fact_check(const QString& Draft, const AllowedFacts& Allowed) {
    FactCheckResult Result;
    QStringList Kept;
    for (const QString& Sentence : import_outline::split_sentences(Draft)) {
        QStringList Bad;
        for (const QString& Token : find_numbers_and_dates(Sentence)) {
            const bool IsDate = whole_date().match(trim_unicode(Token)).hasMatch();
            const bool IsAllowed =
                IsDate ? fact_check_detail::date_allowed(Token, Allowed) : Allowed.allows_number(Token);
            if (!IsAllowed) {
                Bad << Token;
            }
        }
        for (const QString& Name : find_proper_names(Sentence)) {
            if (!Allowed.allows_name(Name)) {
                Bad << Name;
            }
        }
        if (Bad.isEmpty()) {
            Kept << Sentence;
        } else {
            Result.Removed << Sentence;
            Result.Offending << Bad;
        }
    }
    Result.Text = Kept.join(u' ');
    return Result;
}

QStringList foreign_terms_in(const QString& Text, const QStringList& ForeignNames, const AllowedFacts* Allowed) {
    const QString Lower = lower_case(Text);
    QStringList Found;
    for (const QString& Name : ForeignNames) {
        const QString Term = trim_unicode(Name);
        // A term of one or two letters would also hit ordinary words such as "in".
        if (Term.size() < 3) {
            continue;
        }
        const QString LowerTerm = Term.toLower();
        if (Allowed != nullptr && Allowed->Text.contains(LowerTerm)) {
            continue;
        }
        // Both sides are lower-cased, so testing a to z is enough here; remove_sentences_with
        // searches the text as given and has to test capitals too.
        if (contains_standalone(Lower, LowerTerm, Qt::CaseSensitive, [](QChar Character) {
                const char16_t Code = Character.unicode();
                return Code >= u'a' && Code <= u'z';
            })) {
            Found << Term;
        }
    }
    return Found;
}

// Terms are used as given, without trimming or a minimum length, which the terms returned by
// foreign_terms_in have already been through.
std::pair<QString, QStringList> remove_sentences_with(const QString& Text, const QStringList& Terms) {
    QStringList Kept;
    QStringList Removed;
    for (const QString& Sentence : import_outline::split_sentences(Text)) {
        bool IsHit = false;
        for (const QString& Term : Terms) {
            // An empty term would stand everywhere; it names nothing and removes nothing.
            if (contains_standalone(Sentence, Term, Qt::CaseInsensitive, is_ascii_letter)) {
                IsHit = true;
                break;
            }
        }
        (IsHit ? Removed : Kept) << Sentence;
    }
    return {Kept.join(u' '), Removed};
}

ShingleHashes shingle_hashes(const QString& Text, int Size) {
    // Each word is hashed once; a run's value mixes the values of its words in order.
    const QString Lower = lower_case(Text);
    QList<quint64> Words;
    // The fixed seed 0 gives a word the same value in every call, so hashes of the source made
    // earlier can be compared with those of a later draft.
    for_each_ascii_word(Lower, Apostrophes::Join,
                        [&](QStringView Word) { Words << static_cast<quint64>(qHash(Word, 0)); });
    return fact_check_detail::hash_runs(Words, Size);
}

// One shared run is enough. The text is hashed with the default Size, so SourceHashes must have
// been made with that size too, or the runs do not correspond.
bool copies_source(const QString& Text, const ShingleHashes* SourceHashes) {
    if (SourceHashes == nullptr || SourceHashes->isEmpty()) {
        return false;
    }
    return shingle_hashes(Text).intersects(*SourceHashes);
}
