/*
 * Counts keyword hits per goal in free text and turns them into ranked suggestions, quoted reasons
 * and grouped labels. The keyword table is compiled into one pattern per goal, held in RULES(),
 * and both judging paths read that list. _scored counts hits for suggest_sdgs and
 * sdgs_for_requirement, while _matched_words collects the words themselves for explain_sdgs. The
 * label helpers rest on _goal_number, where 0 stands for "no number", and groups are looked up
 * from that number. The tables and rules are function-local statics, built on the first call and
 * constant from then on.
 */
#include "services/profile/sdg_mapping.h"

#include <algorithm>

#include "models/ngo_profile.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

// group_sdgs walks this list to build its result, so a group name in SDG_GROUP_BY_GOAL that is not
// spelled exactly as here would make its labels drop out of the grouping.
const QStringList SDG_GROUP_ORDER = {QStringLiteral("People"), QStringLiteral("Planet"), QStringLiteral("Prosperity"),
                                     QStringLiteral("Peace"), QStringLiteral("Partnership")};

namespace {

// Never matches: the rule of a goal without keywords.
const QString NEVER_MATCHES = QStringLiteral("(?!x)x");

// Whether the code point at Index of Text continues a word for _matched_words: a letter or
// digit of any script, the underscore or a hyphen. Sets Length to its UTF-16 length.
bool continues_word(const QString& Text, qsizetype Index, qsizetype& Length) {
    // Length is set before the surrogate test, so a lone surrogate still counts as one unit and
    // the caller's loop always moves forward.
    Length = 1;
    char32_t CodePoint = Text.at(Index).unicode();
    if (Text.at(Index).isHighSurrogate() && Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate()) {
        CodePoint = QChar::surrogateToUcs4(Text.at(Index), Text.at(Index + 1));
        Length = 2;
    }
    return QChar::isLetterOrNumber(CodePoint) || CodePoint == U'_' || CodePoint == U'-';
}

// Signs are refused too: "+4" would pass toInt but is no goal number here. The empty text needs
// its own test because all_of is true for an empty range.
bool is_decimal_number(const QString& Text) {
    // ASCII digits only: "04" reads as 4, any other script as no number.
    return !Text.isEmpty() && std::all_of(Text.cbegin(), Text.cend(), [](QChar Char) {
        return Char >= QLatin1Char('0') && Char <= QLatin1Char('9');
    });
}

// Works on its own copy. "4." becomes "4", and a text of dots alone becomes empty, which
// is_decimal_number then refuses.
QString without_trailing_dots(QString Text) {
    while (Text.endsWith(QLatin1Char('.'))) {
        Text.chop(1);
    }
    return Text;
}

}  // namespace

// Many entries are stems: "educat" finds "education" and "educator". Entries of up to four
// characters get no such reach, which is why "cities" stands beside "city". A word may score for
// several goals: "skilling" hits "skill" in goal 4 and "skilling" in goal 8.
const QMap<int, QStringList>& SDG_KEYWORDS() {
    static const QMap<int, QStringList> Keywords{
        {1,
         {"poverty", "poor", "livelihood", "income generation", "social protection", "below poverty line", "bpl",
          "ultra-poor", "cash transfer"}},
        {2,
         {"hunger", "nutrition", "malnutrition", "food security", "agricultur", "farmer", "farming", "crop", "stunting",
          "anaemia", "anemia", "mid-day meal", "millet"}},
        {3,
         {"health", "healthcare", "hospital", "disease", "maternal", "child mortality", "immunis", "immuniz",
          "tuberculosis", "hiv", "malaria", "mental health", "well-being", "wellbeing", "medical", "clinic",
          "sanitary napkin", "menstrual"}},
        {4,
         {"educat", "school", "literacy", "learning", "teacher", "student", "classroom", "scholarship", "skill",
          "vocational", "early childhood", "digital literacy"}},
        {5,
         {"gender", "women", "woman", "girl", "female", "empowerment of women", "self-help group", "shg",
          "gender-based violence", "gbv", "maternity", "widow"}},
        {6,
         {"water", "sanitation", "wash", "toilet", "hygiene", "drinking water", "open defecation", "watershed",
          "groundwater"}},
        {7, {"energy", "solar", "renewable", "electrification", "clean cooking", "biogas", "electricity"}},
        {8,
         {"employment", "job", "entrepreneur", "decent work", "msme", "enterprise", "economic growth", "placement",
          "wage", "youth employment", "skilling", "apprentice"}},
        {9,
         {"infrastructure", "innovation", "industr", "technology", "research", "digital", "internet", "connectivity",
          "startup", "start-up"}},
        {10,
         {"inequalit", "inclusion", "marginalised", "marginalized", "disabilit", "differently abled", "dalit",
          "scheduled caste", "scheduled tribe", "tribal", "adivasi", "minority", "migrant", "transgender", "lgbt",
          "vulnerable"}},
        {11,
         {"urban", "city", "cities", "slum", "housing", "transport", "disaster", "resilien", "waste management",
          "smart city", "public space"}},
        {12,
         {"recycl", "consumption", "circular economy", "plastic", "e-waste", "food waste", "sustainable production"}},
        {13,
         {"climate", "carbon", "emission", "greenhouse", "global warming", "climate resilience", "adaptation",
          "mitigation of climate"}},
        {14, {"ocean", "marine", "coastal", "fisher", "mangrove", "coral", "seas", "sea level"}},
        {15,
         {"forest", "biodiversity", "wildlife", "afforestation", "land degradation", "desertification", "ecosystem",
          "tree plantation", "soil"}},
        {16,
         {"justice", "legal aid", "governance", "rights", "child protection", "trafficking", "violence", "peace",
          "corruption", "accountab", "transparen", "panchayat", "rti"}},
        {17,
         {"partnership", "collaborat", "consortium", "network", "multi-stakeholder", "capacity building of partners",
          "south-south", "co-funding", "co-financing"}},
    };
    return Keywords;
}

// A number outside 1 to 17, including the 0 of an unnumbered label, is no key here, so value()
// gives the empty text and callers read that as "no group".
const QMap<int, QString>& SDG_GROUP_BY_GOAL() {
    static const QMap<int, QString> Groups = [] {
        QMap<int, QString> Map;
        for (int Goal : {1, 2, 3, 4, 5}) {
            Map.insert(Goal, QStringLiteral("People"));
        }
        for (int Goal : {6, 12, 13, 14, 15}) {
            Map.insert(Goal, QStringLiteral("Planet"));
        }
        for (int Goal : {7, 8, 9, 10, 11}) {
            Map.insert(Goal, QStringLiteral("Prosperity"));
        }
        Map.insert(16, QStringLiteral("Peace"));
        Map.insert(17, QStringLiteral("Partnership"));
        return Map;
    }();
    return Groups;
}

// ---- Keyword rules ---------------------------------------------------------------------

int SdgRule::score(const QString& LowerText) const {
    // Every occurrence counts, repeats included. For goal 3, "healthcare at a health clinic"
    // scores 3: "health" inside "healthcare", "health" again, then "clinic".
    int Count = 0;
    for (auto Matches = Pattern.globalMatch(LowerText); Matches.hasNext(); Matches.next()) {
        ++Count;
    }
    return Count;
}

// A goal without keywords must not reach the join below: the empty alternation would match at
// every word boundary and so score in almost any text.
SdgRule SdgRuleFactory::create(int Number) {
    QStringList Alternatives;
    for (const QString& Keyword : SDG_KEYWORDS().value(Number)) {
        const QString Trimmed = trim_unicode(Keyword);
        if (Trimmed.isEmpty()) {
            continue;
        }
        // Escaping makes punctuation in a keyword literal. The length test below uses the
        // unescaped text, since the added backslashes would push a short keyword over the limit.
        QString Alternative = QRegularExpression::escape(Trimmed);
        if (Trimmed.size() <= sdg_mapping::SHORT_KEYWORD_MAX_CHARS) {
            // The closing boundary keeps short keywords from matching inside longer words: "seas"
            // is found in "seas" but not in "season", and "job" in "job" and "jobs" but not in
            // "jobless".
            Alternative += QStringLiteral("s?\\b");
        }
        Alternatives << Alternative;
    }
    // PCRE tries the alternatives left to right and takes the first that matches, which is
    // the table order the rules rely on ("health" before "healthcare").
    const QString Pattern = Alternatives.isEmpty()
                                ? NEVER_MATCHES
                                : QStringLiteral("\\b(?:") + Alternatives.join(QLatin1Char('|')) + QLatin1Char(')');
    // Goals count from 1 and the label list from 0, so goal 4 takes entry 3. A number beyond the
    // list gets an empty label.
    return SdgRule{ALL_SDGS.value(Number - 1), unicode_pattern(Pattern, QRegularExpression::CaseInsensitiveOption)};
}

QList<SdgRule> SdgRuleFactory::create_all() {
    QList<SdgRule> Rules;
    for (int Number = 1; Number <= ALL_SDGS.size(); ++Number) {
        Rules << create(Number);
    }
    return Rules;
}

namespace sdg_mapping {

const QList<SdgRule>& RULES() {
    // The language guarantees that concurrent first calls wait for a single initialisation, so no
    // lock is needed.
    static const QList<SdgRule> Rules = SdgRuleFactory::create_all();
    return Rules;
}

QList<ScoredGoal> _scored(const QString& Text) {
    const QString LowerText = lower_case(Text);
    QList<ScoredGoal> Ranked;
    const QList<SdgRule>& Rules = RULES();
    for (int Position = 0; Position < Rules.size(); ++Position) {
        const int Score = Rules.at(Position).score(LowerText);
        if (Score > 0) {
            // The score is stored negated so that plain ascending order puts the highest first.
            // With three hits each for goals 3 and 4 and one for goal 1, the entries are (-3, 2),
            // (-3, 3) and (-1, 0), which rank goals 3, 4, 1.
            Ranked.append({-Score, Position, Rules.at(Position).Label});
        }
    }
    std::sort(Ranked.begin(), Ranked.end());
    return Ranked;
}

}  // namespace sdg_mapping

QStringList suggest_sdgs(const QString& Text, int Limit, int MinScore) {
    QList<sdg_mapping::ScoredGoal> Kept;
    for (const sdg_mapping::ScoredGoal& Entry : sdg_mapping::_scored(Text)) {
        // A Limit of zero or less stops at once and gives an empty list.
        if (Kept.size() >= Limit) {
            break;
        }
        if (-Entry.NegatedScore >= MinScore) {
            Kept << Entry;
        }
    }
    // Strength decides which goals are kept, position only how they are listed. With Limit 2 and
    // scores of 4 for goal 9, 2 for goal 2 and 1 for goal 5, goals 9 and 2 are kept and returned
    // as 2, 9.
    std::sort(Kept.begin(), Kept.end(),
              [](const auto& Left, const auto& Right) { return Left.Position < Right.Position; });
    QStringList Labels;
    for (const sdg_mapping::ScoredGoal& Entry : Kept) {
        Labels << Entry.Label;
    }
    return Labels;
}

QStringList sdgs_for_requirement(const QString& Text) {
    QStringList Labels;
    // There is no minimum score to pass: _scored already leaves out goals without a hit, so a
    // single match is enough. The ranked order is kept as it is.
    for (const sdg_mapping::ScoredGoal& Entry : sdg_mapping::_scored(Text)) {
        if (Labels.size() >= sdg_mapping::MAX_POINT_SDGS) {
            break;
        }
        Labels << Entry.Label;
    }
    return Labels;
}

// ---- Labels ------------------------------------------------------------------------------

namespace sdg_mapping {

int _goal_number(const QString& Label) {
    const QString Trimmed = trim_unicode(Label);
    // "4. Quality Education" gives the head "4.", then "4". An empty label gives an empty head and
    // ends as 0.
    const QString Head = without_trailing_dots(Trimmed.section(QLatin1Char(' '), 0, 0));
    if (!is_decimal_number(Head)) {
        return 0;
    }
    bool IsNumber = false;
    // Digits too large for an int make the conversion fail, and the label then counts as
    // unnumbered.
    const int Number = Head.toInt(&IsNumber);
    return IsNumber ? Number : 0;
}

QString _goal_title(const QString& Label) {
    const QString Trimmed = trim_unicode(Label);
    const qsizetype Blank = Trimmed.indexOf(QLatin1Char(' '));
    const QString Head = Blank < 0 ? Trimmed : Trimmed.left(Blank);
    if (!is_decimal_number(without_trailing_dots(Head))) {
        // The untouched Label is returned, not the trimmed copy. A label that is only a number,
        // such as "4", has an empty title instead.
        return Label;
    }
    return Blank < 0 ? QString() : Trimmed.mid(Blank + 1);
}

QStringList _matched_words(const SdgRule& Rule, const QString& Text) {
    QStringList Words;
    for (auto Matches = Rule.Pattern.globalMatch(Text); Matches.hasNext();) {
        const QRegularExpressionMatch Match = Matches.next();
        qsizetype End = Match.capturedEnd();
        qsizetype Length = 0;
        // Extends a stem to the word the reader wrote: "educat" in "Girls' education" becomes
        // "education". Only the quoted word grows, not the search position, so "school-teacher"
        // yields both "school-teacher" and "teacher" for goal 4.
        while (End < Text.size() && continues_word(Text, End, Length)) {
            End += Length;
        }
        // The match offsets belong to Text, so the word is cut from it first and lower-cased
        // afterwards. This also lets "Schools" and "schools" count as one word.
        const QString Word = lower_case(Text.mid(Match.capturedStart(), End - Match.capturedStart()));
        if (!Words.contains(Word)) {
            Words << Word;
        }
    }
    return Words;
}

QString _join_and(const QStringList& Items) {
    // Covers the empty list too, giving the empty text; last() below needs at least one item.
    if (Items.size() <= 1) {
        return Items.value(0);
    }
    return Items.mid(0, Items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + Items.last();
}

}  // namespace sdg_mapping

QString short_sdg_label(const QString& Label) {
    const int Number = sdg_mapping::_goal_number(Label);
    if (Number == 0) {
        return QString();
    }
    const QString Group = SDG_GROUP_BY_GOAL().value(Number);
    const QString Short = QStringLiteral("SDG ") + QString::number(Number);
    return Group.isEmpty() ? Short : Short + QStringLiteral(": ") + Group;
}

int sdg_sort_key(const QString& Label) {
    const int Number = sdg_mapping::_goal_number(Label);
    return Number != 0 ? Number : static_cast<int>(ALL_SDGS.size()) + 1;
}

QString sdg_group_for(const QString& Label) {
    return SDG_GROUP_BY_GOAL().value(sdg_mapping::_goal_number(Label));
}

QList<std::pair<QString, QStringList>> group_sdgs(const QStringList& Labels) {
    QStringList Distinct = Labels;
    Distinct.removeDuplicates();
    // Sorting before the bucketing means that each bucket fills in goal order simply by appending.
    // The sort must be stable so that different labels with the same number keep their given
    // order.
    std::stable_sort(Distinct.begin(), Distinct.end(), [](const QString& Left, const QString& Right) {
        return sdg_mapping::_goal_number(Left) < sdg_mapping::_goal_number(Right);
    });
    QMap<QString, QStringList> Buckets;
    for (const QString& Label : Distinct) {
        const QString Group = sdg_group_for(Label);
        if (!Group.isEmpty()) {
            Buckets[Group] << Label;
        }
    }
    QList<std::pair<QString, QStringList>> Grouped;
    // The map iterates alphabetically, with "Partnership" first, so the result follows the fixed
    // order instead. Labels for goals 13, 4 and 6 come out as People with 4, then Planet with 6
    // and 13.
    for (const QString& Group : SDG_GROUP_ORDER) {
        if (Buckets.contains(Group)) {
            Grouped.append({Group, Buckets.value(Group)});
        }
    }
    return Grouped;
}

// ---- Reasons -----------------------------------------------------------------------------

int SdgReason::Number() const {
    return sdg_mapping::_goal_number(Label);
}

QString SdgReason::explanation() const {
    QStringList Phrases;
    for (const SdgEvidence& Entry : Evidence) {
        Phrases << QStringLiteral("\u201C") + Entry.FocusArea + QStringLiteral("\u201D (") +
                       Entry.Words.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("Suggested because your focus areas mention ") + sdg_mapping::_join_and(Phrases) +
           QStringLiteral(", which the UN lists under SDG ") + QString::number(Number()) + QStringLiteral(": ") +
           sdg_mapping::_goal_title(Label) + QLatin1Char('.');
}

QList<SdgReason> explain_sdgs(const QStringList& FocusAreas) {
    const QList<SdgRule>& Rules = sdg_mapping::RULES();
    // One slot per rule, sharing its index with Rules. Areas are the outer loop, so evidence keeps
    // their given order, while the last loop runs over the slots and gives goal order. "Skilling
    // for women" adds evidence to goals 4, 5 and 8.
    QList<QList<SdgEvidence>> EvidenceByRule(Rules.size());
    for (const QString& Area : FocusAreas) {
        const QString Trimmed = trim_unicode(Area);
        if (Trimmed.isEmpty()) {
            continue;
        }
        for (qsizetype Position = 0; Position < Rules.size(); ++Position) {
            const QStringList Words = sdg_mapping::_matched_words(Rules.at(Position), Trimmed);
            // Skipping empty results keeps the promise that each piece of evidence has at least
            // one word.
            if (!Words.isEmpty()) {
                EvidenceByRule[Position].append({Trimmed, Words});
            }
        }
    }
    QList<SdgReason> Reasons;
    for (qsizetype Position = 0; Position < Rules.size(); ++Position) {
        if (!EvidenceByRule.at(Position).isEmpty()) {
            Reasons.append({Rules.at(Position).Label, EvidenceByRule.at(Position)});
        }
    }
    return Reasons;
}

QString sdg_reason_text(const QString& Label, const QList<SdgReason>& Reasons) {
    for (const SdgReason& Reason : Reasons) {
        if (Reason.Label == Label) {
            return Reason.explanation();
        }
    }
    const int Number = sdg_mapping::_goal_number(Label);
    QString Text = QStringLiteral("You picked SDG ") + (Number != 0 ? QString::number(Number) : QString()) +
                   QStringLiteral(": ") + sdg_mapping::_goal_title(Label) +
                   QStringLiteral(" yourself. None of your focus areas points to it, so it was not suggested.");
    // Without a number the sentence starts "You picked SDG : Title"; removing "SDG : " leaves "You
    // picked Title". A numbered label has its digits before the colon, so its "SDG 4: " stays.
    return Text.remove(QStringLiteral("SDG : "));
}
