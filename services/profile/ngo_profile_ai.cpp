/*
 * Turns an organisation's profile and writing preferences into text around a draft: a system
 * prompt held to token allowances, polished wording, marks on figures and identifiers that no
 * known fact states, and a plain or HTML preview. The prompt path builds labelled field groups and
 * sentences, estimates their tokens and admits them in priority order. The polishing path works
 * line by line, then runs the preference passes, each on the result of the one before. The figure
 * path turns both the facts and the draft into keys of number and unit, compares them with
 * currency and counted words, and wraps what is left in placeholders. Nothing is kept between
 * calls but constant tables and patterns.
 */
#include "services/profile/ngo_profile_ai.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

#include "services/document/proposal_text_format.h"
#include "utils/code_points.h"
#include "utils/counted_noun.h"
#include "utils/html_escape.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

// The closing "]" is added where a mark is made, so "250" becomes "[confirm: 250]".
// count_figures_to_confirm recognises marks by this exact opening; marking and counting must go on
// sharing the one constant.
const QString FIGURE_PLACEHOLDER_OPENING = QStringLiteral("[confirm: ");

namespace {

// Used in both directions: estimate_tokens divides by it, and compile_system_prompt multiplies the
// tokens left by it to get a length limit. The two stay in step because they share it.
constexpr int CHARS_PER_TOKEN = 4;
const QString NAME_NOT_SET = QStringLiteral("[organization name not set]");
// _build_field_sections picks its keys from this list by position (0 mission, 1 approach, 2
// recognition, 3 rest), so a new order here would relabel the groups.
const QStringList FIELD_GROUP_KEYS = {QStringLiteral("mission"), QStringLiteral("approach"),
                                      QStringLiteral("recognition"), QStringLiteral("rest")};
// The groups that the user's own priority order leaves out are appended in this order, so with no
// order set, recognition is paid for first and the mixed "rest" group last.
const QStringList FALLBACK_FIELD_ORDER = {QStringLiteral("recognition"), QStringLiteral("mission"),
                                          QStringLiteral("approach"), QStringLiteral("rest")};
// The report looks for this many leading code points of a group in the finished prompt. A group
// cut shorter than that is listed as trimmed; one cut later still counts as included.
constexpr int REPORT_PROBE_CHARS = 40;
// A cut field group is only worth its ellipsis when more than this many tokens remain.
constexpr int MIN_TRIM_TOKENS = 10;

// The group sits inside the repeat, so it holds the last mark of the run: "!!!" becomes "!" and
// "?!" becomes "!".
const QRegularExpression MULTI_PUNCTUATION_PATTERN = unicode_pattern(QStringLiteral("([!?]){2,}"));
const QRegularExpression MULTI_SPACE_PATTERN = unicode_pattern(QStringLiteral("[ \\t]+"));
// White space must follow the marker, so "-5", "1.5" and an opening "**" are text. At most two
// digits count, so a line that begins "2024. " is not taken for a numbered item.
const QRegularExpression LIST_MARKER_PATTERN =
    unicode_pattern(QStringLiteral("^([-*\\x{2022}\\x{2013}\\x{2014}]\\s+|\\d{1,2}[.)]\\s+)"));
// Recognises a line that is one bold run, such as "**Budget**" or "**Budget**:", which is left
// without a full stop.
const QRegularExpression BOLD_ONLY_PATTERN = unicode_pattern(QStringLiteral("^\\*\\*[^*]+\\*\\*[:.]?$"));
// A bold run alone on its line with no ":" or "." to close it.
const QRegularExpression OPEN_BOLD_RUN_PATTERN = unicode_pattern(QStringLiteral("^\\*\\*[^*]+[^*:.]\\*\\*$"));
const QString REDACTION = QStringLiteral("[redacted]");
// Captures the root, the two letters to swap and the ending: "organisation" gives "organ", "is",
// "ation". The root needs three letters, so "rise" and "raise" do not match at all; longer words
// that must keep their "s" are held back by NEVER_IZE.
const QRegularExpression ISE_IZE_PATTERN =
    unicode_pattern(QStringLiteral("\\b([A-Za-z]{3,}?)(is|iz)(e|es|ed|ing|ation|ations|er|ers)\\b"));
// This and the next pattern tell whole_word_literal whether a word boundary can stand at that end
// of a phrase.
const QRegularExpression STARTS_WITH_WORD_CHARACTER = unicode_pattern(QStringLiteral("^\\w"));
const QRegularExpression ENDS_WITH_WORD_CHARACTER = unicode_pattern(QStringLiteral("\\w$"));
// A line whose last character is one of these gets no full stop, so "as follows:" and a line
// broken off at a dash stay as written.
const QString TERMINAL_PUNCTUATION = QStringLiteral(".!?:;,\u2014-");

// Words the -ise/-ize pass never changes, as root + "ise".
const QSet<QString> NEVER_IZE = {
    "advertise",  "advise",      "analyse",    "apprise",     "arise",    "bruise",    "catalyse",  "chastise",
    "circumcise", "comprise",    "compromise", "concise",     "cruise",   "demise",    "despise",   "devise",
    "disguise",   "enfranchise", "enterprise", "excise",      "exercise", "expertise", "franchise", "guise",
    "improvise",  "incise",      "likewise",   "merchandise", "noise",    "otherwise", "paradise",  "paralyse",
    "poise",      "praise",      "precise",    "premise",     "prise",    "promise",   "raise",     "revise",
    "rise",       "supervise",   "surmise",    "surprise",    "televise", "treatise",  "wise"};

// From this value up, a bare number that does not read as a year is a figure by itself. Below it,
// the number needs a counted word after it.
constexpr double SMALL_NUMBER_LIMIT = 100;
// Both ends of the year range are included. A bare "2016" is passed over as a year, while "2,016"
// is not, because its grouping comma shows it to be a quantity.
constexpr double FIRST_YEAR = 1900;
constexpr double LAST_YEAR = 2100;

const QRegularExpression LEAD_IN_PATTERN =
    unicode_pattern(QStringLiteral("^([^:\\n]{2,70}):\\s+(.+)$"), QRegularExpression::DotMatchesEverythingOption);
const QRegularExpression BLANK_LINE_GAP = unicode_pattern(QStringLiteral("\\n\\s*\\n"));

// The class names "sub", "tagline" and "metric" are the ones that
// compose_about_the_organization_html writes into its tags; a name changed on one side loses its
// style.
const QString PREVIEW_CSS = QStringLiteral(
    "<style>body{font-size:14px; color:#1d2633; line-height:150%;}h1{font-size:22px; font-weight:700; "
    "color:#1f6f43; margin:0 0 2px 0;}h2{font-size:15px; font-weight:700; color:#1f6f43; margin:18px 0 4px 0; "
    "border-bottom:1px solid #d9e2dc; padding-bottom:3px;}p{margin:0 0 8px 0;}li{margin:0 0 4px 0;}"
    ".sub{color:#5b6675; font-size:12px; margin:0 0 10px 0;}.tagline{font-style:italic; color:#5b6675;}"
    "td{padding:4px 10px 4px 0;}.metric{font-size:16px; font-weight:700; color:#1f6f43;}</style>");
const QString PREVIEW_EMPTY_TEXT = QStringLiteral(
    "Not enough profile data yet to preview this section -- fill in Mission, Vision, or Focus & SDGs first.");
// This is finished markup and goes into the page without escaping, so its dash and ampersand are
// written as entities.
const QString PREVIEW_EMPTY_HTML = QStringLiteral(
    "<p class=\"sub\">Not enough profile data yet to preview this section &mdash; fill in Mission, Vision, or "
    "Focus &amp; SDGs first.</p>");

// ---- Small text helpers ----------------------------------------------------------------

bool is_blank(const QString& Text) {
    return trim_unicode(Text).isEmpty();
}

// Tests for empty, not blank. The prompt builder passes an empty text for each part that did not
// fit, and dropping those here avoids doubled separators.
QString join_nonempty(const QStringList& Parts, const QString& Separator) {
    QStringList Kept;
    for (const QString& Part : Parts) {
        if (!Part.isEmpty()) {
            Kept << Part;
        }
    }
    return Kept.join(Separator);
}

RegionProfile active_region(const std::optional<RegionProfile>& Region) {
    return Region ? *Region : region_for(QString());
}

// A user-typed phrase as a literal pattern that matches only whole words: a word
// boundary stands at each end of the phrase that is a word character, so "aid" never
// matches inside "said" while "(UN)" or "Acme Ltd." still match where they stand.
QRegularExpression whole_word_literal(const QString& Phrase, bool IgnoreCase) {
    // Escaping comes before the boundaries are added; otherwise the "\b" would itself be escaped
    // and matched as text. It also makes the dot in "Acme Ltd." a plain dot.
    QString Pattern = QRegularExpression::escape(Phrase);
    // "\b" before "(" would demand a word character right in front of it, so "(UN)" after a space
    // could not match. That is why the boundary depends on the phrase's own first and last
    // characters.
    if (STARTS_WITH_WORD_CHARACTER.match(Phrase).hasMatch()) {
        Pattern.prepend(QStringLiteral("\\b"));
    }
    if (ENDS_WITH_WORD_CHARACTER.match(Phrase).hasMatch()) {
        Pattern.append(QStringLiteral("\\b"));
    }
    return unicode_pattern(
        Pattern, IgnoreCase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
}

// The number written with ASCII digits, so that digits of any script read as a value.
double number_value(const QString& Digits) {
    QString Ascii;
    for (const char32_t CodePoint : QStringView(Digits).toUcs4()) {
        const int Digit = QChar::digitValue(CodePoint);
        Ascii += Digit >= 0 ? QChar(u'0' + Digit) : QChar(CodePoint);
    }
    return Ascii.toDouble();
}

// The outer trim removes the joining space when one half is blank: value "4,800" with no label
// gives "4,800", not "4,800 ".
QString metric_statement(const ImpactMetric& Metric) {
    return trim_unicode(trim_unicode(Metric.Value) + QLatin1Char(' ') + trim_unicode(Metric.Label));
}

// One filled half is enough. The prompt and both previews use this same test, so they agree on
// which metrics exist.
bool metric_is_kept(const ImpactMetric& Metric) {
    return !is_blank(Metric.Label) || !is_blank(Metric.Value);
}

QString geography_text(const NGOProfile& Profile) {
    QStringList Bits;
    if (!Profile.Districts.isEmpty()) {
        Bits << Profile.Districts.join(QStringLiteral(", "));
    }
    if (!is_blank(Profile.State)) {
        Bits << trim_unicode(Profile.State);
    }
    return Bits.join(QStringLiteral(", "));
}

}  // namespace

// The lookbehind leaves the closing mark with its sentence and splits at the white space alone, so
// "3.5" is not divided.
const QRegularExpression SENTENCE_SPLIT_PATTERN = unicode_pattern(QStringLiteral("(?<=[.!?])\\s+"));

// ---- Token estimate and the system prompt ----------------------------------------------

int estimate_tokens(const QString& text) {
    // Empty text costs nothing, and all other text costs at least one token. The division rounds
    // down: 43 code points give 10 tokens, 3 give 1. Counting code points keeps a character
    // outside the basic plane from costing double.
    if (text.isEmpty()) {
        return 0;
    }
    return std::max<int>(1, static_cast<int>(code_point_count(text) / CHARS_PER_TOKEN));
}

namespace ngo_profile_ai {

// All or nothing: a text over its allowance is dropped whole, not shortened. compile_system_prompt
// uses it where a shortened text could mislead, such as the list of partners that may be named.
QString _fit(const QString& Text, int BudgetTokens) {
    if (Text.isEmpty() || BudgetTokens <= 0) {
        return QString();
    }
    return estimate_tokens(Text) <= BudgetTokens ? Text : QString();
}

}  // namespace ngo_profile_ai

namespace {

// The longest head of Text within MaxChars that ends where a reader expects it to: at the
// end of a sentence, else after a whole word with an ellipsis; empty when not even the
// first word fits. A fact is never shown cut inside a word.
QString cut_at_boundary(const QString& Text, qsizetype MaxChars) {
    // MaxChars counts code points, while the positions used below are QString units inside Head.
    if (code_point_count(Text) <= MaxChars) {
        return Text;
    }
    const QString Head = left_code_points(Text, MaxChars + 1);  // one more, to see whether a word ends there
    // The mark must be followed by white space, so the dot in "3.5" is no sentence end, and
    // neither is a mark that is the very last character of Head, where what follows is unknown.
    static const QRegularExpression SENTENCE_END = unicode_pattern(QStringLiteral("[.!?](?=\\s)"));
    qsizetype SentenceEnd = -1;
    QRegularExpressionMatchIterator Ends = SENTENCE_END.globalMatch(Head);
    while (Ends.hasNext()) {
        const qsizetype End = Ends.next().capturedEnd(0);
        // The loop goes on to the last match, so the longest run of whole sentences wins. Each end
        // lies before the one extra character, which keeps the result within MaxChars.
        if (End <= Head.size() - 1) {
            SentenceEnd = End;
        }
    }
    // A sentence end that keeps at least half of the room; an early one would waste it.
    if (SentenceEnd > 0 && SentenceEnd >= Head.size() / 2) {
        // With a Head of 44 characters the half is 22: a sentence that ends at 30 is returned as
        // it stands, without an ellipsis, while one that ends at 12 is passed over in favour of
        // the longer cut between words.
        return Head.left(SentenceEnd);
    }
    // The search starts on the extra character. When that is a space, the word before it ends
    // exactly at the limit and is kept; otherwise the walk goes back to the space before the
    // broken word. With no space at all it reaches 0 and the result is empty.
    qsizetype WordEnd = Head.size() - 1;
    while (WordEnd > 0 && !Head.at(WordEnd).isSpace()) {
        --WordEnd;
    }
    static const QRegularExpression TRAILING_JOINERS = unicode_pattern(QStringLiteral("[\\s,;:\u2013\u2014-]+$"));
    // Takes off commas, dashes and spaces left hanging by the cut, so "wells, pumps" cut after the
    // comma reads "wells…" and not "wells,…".
    const QString Words = Head.left(WordEnd).remove(TRAILING_JOINERS);
    return Words.isEmpty() ? QString() : Words + QStringLiteral("\u2026");
}

}  // namespace

// Joins the header, credentials, geography, proof, field groups, past work, writing rules and
// extra facts, in that order. The header and the writing rules go in whole whatever they cost; the
// other parts are held to allowances, and a part that does not fit arrives as empty text and
// vanishes in the final join.
QString compile_system_prompt(const NGOProfile& profile, const std::optional<PromptBudget>& Budget,
                              const std::optional<RegionProfile>& Region) {
    const AIWritingPreferences& Preferences = profile.AIPreferences;
    // A budget given by the caller wins. Otherwise a stored TokenBudget of 0 means "not set" and
    // is passed on as no value. Whether there is past work is passed too, since the default budget
    // is asked for with that in mind.
    const PromptBudget Allowances =
        Budget
            ? *Budget
            : default_budget(Preferences.TokenBudget != 0 ? std::optional<int>(Preferences.TokenBudget) : std::nullopt,
                             has_past_work(Preferences));
    // Resolved once and passed on, so the country in the header and the credentials rest on the
    // same region.
    const RegionProfile ActiveRegion = active_region(Region);

    QStringList HeaderBits;
    if (!profile.RegistrationType.isEmpty()) {
        HeaderBits << profile.RegistrationType;
    }
    if (!profile.EstablishedYear.isEmpty()) {
        HeaderBits << QStringLiteral("est. ") + profile.EstablishedYear;
    }
    const QString Country = country_for_profile(profile, ActiveRegion);
    if (!Country.isEmpty()) {
        HeaderBits << Country;
    }
    // With a type "Trust", a year "1998" and a country "Kenya" this gives " (Trust, est. 1998,
    // Kenya)". With none of them there are no empty parentheses.
    const QString Suffix =
        HeaderBits.isEmpty() ? QString() : QStringLiteral(" (") + HeaderBits.join(QStringLiteral(", ")) + u')';
    const QString Header = QStringLiteral("You write grant proposals for ") +
                           (profile.NGOName.isEmpty() ? NAME_NOT_SET : profile.NGOName) + Suffix + u'.';

    const QString WritingRules = ngo_profile_ai::_build_writing_rules(Preferences);
    const FieldSections Groups = ngo_profile_ai::_build_field_sections(profile);

    // A copy of the user's order, completed below so that a group the user did not list still gets
    // its chance after the listed ones. A key that names no group is skipped in the main loop.
    QStringList FieldOrder = Preferences.FieldPriorityOrder;
    for (const QString& Key : FALLBACK_FIELD_ORDER) {
        if (!FieldOrder.contains(Key)) {
            FieldOrder << Key;
        }
    }

    // The header is charged to the identity allowance that the field groups share: 60 allowed and
    // a header of 25 leave 35. A header over the allowance leaves 0, not a negative rest, and then
    // no field group is admitted.
    int RemainingBudget = std::max(0, Allowances.Identity - estimate_tokens(Header));
    // Credentials, geography and proof each have an allowance of their own, so a long mission
    // cannot crowd them out. What they leave unused is not handed on to the field groups.
    QStringList Parts = {Header, ngo_profile_ai::_compile_credentials(profile, Allowances.Credentials, ActiveRegion),
                         ngo_profile_ai::_compile_geography(profile, Allowances.Geography),
                         ngo_profile_ai::_compile_proof(profile, Allowances.Proof)};

    // The one place where prompt text is cut: the last field group admitted may be
    // shortened, visibly, with an ellipsis.
    for (const QString& Key : FieldOrder) {
        const auto Group =
            std::find_if(Groups.begin(), Groups.end(), [&](const auto& Entry) { return Entry.first == Key; });
        if (Group == Groups.end() || Group->second.isEmpty()) {
            continue;
        }
        const QString& Text = Group->second;
        const int Need = estimate_tokens(Text);
        // With 35 tokens left, a group of 20 goes in whole and leaves 15. A next group of 30 does
        // not fit, but 15 is more than MIN_TRIM_TOKENS, so it is shortened.
        if (Need <= RemainingBudget) {
            Parts << Text;
            RemainingBudget -= Need;
        } else if (RemainingBudget > MIN_TRIM_TOKENS) {
            // One character is held back for the ellipsis that cut_at_boundary may add: 15 tokens
            // give a limit of 59, and 59 plus "…" is 60 code points, which is 15 tokens again.
            Parts << cut_at_boundary(Text, RemainingBudget * CHARS_PER_TOKEN - 1);
            // The cut group counts as having used everything, even when the cut fell early. The
            // next group with text then ends the loop, and the extra facts below get no room
            // either.
            RemainingBudget = 0;
        } else {
            // Stops instead of trying the next group, so a short group of low priority does not
            // get in ahead of a more important one that failed to fit. The few tokens left stay
            // available for the extra facts.
            break;
        }
    }

    // Past work has its own allowance and goes in whole or not at all. Half of the sentence that
    // lists the only partners who may be named would change its meaning.
    Parts << ngo_profile_ai::_fit(ngo_profile_ai::_build_past_work(Preferences), Allowances.PastWork);
    Parts << WritingRules;
    // Extra facts are paid for from what the field groups left of the identity allowance, so they
    // are the first to go when the profile is long.
    Parts << ngo_profile_ai::_fit(ngo_profile_ai::_build_extra_facts(Preferences), RemainingBudget);
    return join_nonempty(Parts, QStringLiteral(" "));
}

SystemPromptReport compile_system_prompt_report(const NGOProfile& profile, const std::optional<PromptBudget>& Budget,
                                                const std::optional<RegionProfile>& Region) {
    // Recomputed rather than instrumented, so the report can never change what the
    // model receives.
    SystemPromptReport Report;
    // Takes the same arguments as the real call and reads the finished text, so the caller must
    // pass the same budget and region to get a report that holds for its prompt.
    Report.PromptText = compile_system_prompt(profile, Budget, Region);
    for (const auto& [Key, Text] : ngo_profile_ai::_build_field_sections(profile)) {
        if (Text.isEmpty()) {
            continue;
        }
        // A group shorter than the probe is looked for whole. Because the probe is the start of
        // the group, one that was shortened with an ellipsis still counts as included when its
        // first 40 code points are there.
        if (Report.PromptText.contains(left_code_points(Text, REPORT_PROBE_CHARS))) {
            Report.IncludedKeys << Key;
        } else {
            Report.TrimmedKeys << Key;
        }
    }
    return Report;
}

// ---- Field groups, writing rules, past work and extra facts ----------------------------

namespace ngo_profile_ai {

// A group is present just when it has text, so callers find a group by key and not by position.
// The order here is fixed; the prompt applies the user's priority order afterwards.
FieldSections _build_field_sections(const NGOProfile& profile) {
    FieldSections Groups;
    if (!is_blank(profile.Mission)) {
        Groups.append({FIELD_GROUP_KEYS[0], QStringLiteral("Mission: ") + trim_unicode(profile.Mission)});
    }
    if (!is_blank(profile.ApproachDescription)) {
        Groups.append({FIELD_GROUP_KEYS[1], QStringLiteral("Approach: ") + trim_unicode(profile.ApproachDescription)});
    }
    // Awards are given as a number and not by name, while partners are listed by name; both share
    // one sentence and therefore stand or fall together against the budget.
    QStringList RecognitionBits;
    if (!profile.Awards.isEmpty()) {
        RecognitionBits << counted_noun(profile.Awards.size(), QStringLiteral("award"), QStringLiteral("awards"));
    }
    if (!profile.Partnerships.isEmpty()) {
        RecognitionBits << QStringLiteral("partners: ") + profile.Partnerships.join(QStringLiteral(", "));
    }
    if (!RecognitionBits.isEmpty()) {
        Groups.append(
            {FIELD_GROUP_KEYS[2], QStringLiteral("Recognition: ") + RecognitionBits.join(QStringLiteral(", ")) + u'.'});
    }
    // Vision, focus and founding story share the key "rest" and are admitted as one text. The
    // story comes last, so it is the first to be lost when the group is cut.
    QStringList RestBits;
    if (!is_blank(profile.VisionValues)) {
        RestBits << QStringLiteral("Vision: ") + trim_unicode(profile.VisionValues);
    }
    if (!profile.FocusAreas.isEmpty()) {
        RestBits << QStringLiteral("Focus: ") + profile.FocusAreas.join(QStringLiteral(", "));
    }
    if (!is_blank(profile.FoundingStory)) {
        RestBits << trim_unicode(profile.FoundingStory);
    }
    if (!RestBits.isEmpty()) {
        Groups.append({FIELD_GROUP_KEYS[3], RestBits.join(u' ')});
    }
    return Groups;
}

QString _build_writing_rules(const AIWritingPreferences& Preferences) {
    QStringList Rules;
    // Tone and language are stated in every case. Each rule after this appears just when its
    // preference is set, so an untouched preference adds nothing for the model to read.
    Rules << QStringLiteral("Tone: ") + Preferences.Tone.toLower() + u' ' + Preferences.Language + u'.';
    const QString Reader = trim_unicode(Preferences.Reader);
    if (!Reader.isEmpty()) {
        Rules << QStringLiteral("You are writing for: ") + Reader + u'.';
    }
    // The stored choice is compared exactly, case included; any other text adds no rule about the
    // voice.
    const QString Voice = trim_unicode(Preferences.NarrativeVoice);
    if (Voice == QLatin1String("We")) {
        Rules << QStringLiteral("Refer to the organisation as \"we\".");
    } else if (Voice == QLatin1String("The organisation")) {
        Rules << QStringLiteral("Refer to the organisation as \"the organisation\".");
    } else if (Voice == QLatin1String("Third person")) {
        Rules << QStringLiteral("Write about the organisation in the third person, by name.");
    }
    // A value that is neither of the two named extremes adds no rule. Sentence length and jargon
    // level below work the same way.
    if (Preferences.ClaimStrength == QLatin1String("Conservative")) {
        Rules << QStringLiteral("Keep claims measured and understated; never overstate what is proven.");
    } else if (Preferences.ClaimStrength == QLatin1String("Confident")) {
        Rules << QStringLiteral("State the organisation's strengths confidently, without exaggerating.");
    }
    if (Preferences.SentenceLength == QLatin1String("Short")) {
        Rules << QStringLiteral("Prefer short, direct sentences.");
    } else if (Preferences.SentenceLength == QLatin1String("Long")) {
        Rules << QStringLiteral("Longer, complex sentences are acceptable.");
    }
    if (Preferences.JargonLevel == QLatin1String("Plain")) {
        Rules << QStringLiteral("Use plain language; avoid development-sector jargon.");
    } else if (Preferences.JargonLevel == QLatin1String("Technical")) {
        Rules << QStringLiteral("Sector and technical terminology is expected.");
    }
    if (!Preferences.PreferredTerms.isEmpty()) {
        QStringList Quoted;
        // The quotes show where each term begins and ends, so a term that itself contains a comma
        // is still read as one.
        for (const QString& Term : Preferences.PreferredTerms) {
            Quoted << u'"' + Term + u'"';
        }
        Rules << QStringLiteral("Use: ") + Quoted.join(QStringLiteral(", ")) + u'.';
    }
    if (Preferences.UseDignityLanguage) {
        Rules << QStringLiteral(
            "Write about the people served with dignity: they are participants and community members, never "
            "passive or helpless.");
    }
    if (Preferences.ProtectChildAndHealthData) {
        Rules << QStringLiteral(
            "Never name an individual child or beneficiary and never give personal health details.");
    }
    return Rules.join(u' ');
}

}  // namespace ngo_profile_ai

namespace {

struct PastWorkItems {
    QStringList Programmes;
    QStringList Proof;
    QStringList Partners;
};

// A name or claim with its trimmed detail in parentheses when there is one.
QString item_with_detail(const QString& Name, const QString& Detail) {
    const QString TrimmedDetail = trim_unicode(Detail);
    return trim_unicode(Name) + (TrimmedDetail.isEmpty() ? QString() : QStringLiteral(" (") + TrimmedDetail + u')');
}

// The one filter for past work. has_past_work and _build_past_work both go through it, so the
// default budget is told of past work exactly when there is text for it. An entry needs its name
// or claim: a programme with just a description is left out.
PastWorkItems past_work_items(const AIWritingPreferences& Preferences) {
    PastWorkItems Items;
    for (const FlagshipProgramme& Programme : Preferences.Programmes) {
        if (!is_blank(Programme.Name)) {
            Items.Programmes << item_with_detail(Programme.Name, Programme.Description);
        }
    }
    for (const ProofPoint& Point : Preferences.ProofPoints) {
        if (!is_blank(Point.Claim)) {
            Items.Proof << item_with_detail(Point.Claim, Point.Figure);
        }
    }
    for (const QString& Partner : Preferences.NameablePartners) {
        if (!is_blank(Partner)) {
            Items.Partners << trim_unicode(Partner);
        }
    }
    return Items;
}

}  // namespace

bool has_past_work(const AIWritingPreferences& Preferences) {
    const PastWorkItems Items = past_work_items(Preferences);
    return !Items.Programmes.isEmpty() || !Items.Proof.isEmpty() || !Items.Partners.isEmpty();
}

namespace ngo_profile_ai {

QString _build_past_work(const AIWritingPreferences& Preferences) {
    const PastWorkItems Items = past_work_items(Preferences);
    QStringList Sentences;
    if (!Items.Programmes.isEmpty()) {
        Sentences << QStringLiteral("Our programmes: ") + Items.Programmes.join(QStringLiteral("; ")) + u'.';
    }
    if (!Items.Proof.isEmpty()) {
        Sentences << QStringLiteral("Proven results: ") + Items.Proof.join(QStringLiteral("; ")) + u'.';
    }
    // The ban on naming other organisations comes with this sentence, so with no partner listed
    // the prompt holds no such restriction from here.
    if (!Items.Partners.isEmpty()) {
        Sentences << QStringLiteral("The only partners you may name are: ") +
                         Items.Partners.join(QStringLiteral(", ")) + QStringLiteral(". Name no other organisation.");
    }
    return Sentences.join(u' ');
}

QString _build_extra_facts(const AIWritingPreferences& Preferences) {
    QStringList Parts;
    if (!is_blank(Preferences.ExtraFacts)) {
        Parts << trim_unicode(Preferences.ExtraFacts);
    }
    // White space in the sample is collapsed so that its line breaks do not split the prompt; the
    // sample stays one quoted run, set apart from the instruction around it.
    if (!is_blank(Preferences.StyleExemplar)) {
        Parts << QStringLiteral("Match the voice of this sample of our own writing (do not copy its facts): \"") +
                     collapse_whitespace(Preferences.StyleExemplar) + u'"';
    }
    return Parts.join(u' ');
}

// Joins the same three preference parts that compile_system_prompt uses, but without any
// allowance: nothing is dropped for its length, so a caller with a limit has to apply it.
QString _build_preference_tail(const AIWritingPreferences& Preferences) {
    return join_nonempty(
        {ngo_profile_ai::_build_past_work(Preferences), ngo_profile_ai::_build_writing_rules(Preferences),
         ngo_profile_ai::_build_extra_facts(Preferences)},
        QStringLiteral(" "));
}

}  // namespace ngo_profile_ai

// ---- Credentials, geography and proof ---------------------------------------------------

QString country_for_profile(const NGOProfile& profile, const std::optional<RegionProfile>& Region) {
    // The country the organisation states wins over the region's; white space alone counts as not
    // stated.
    const QString Stated = trim_unicode(profile.Country);
    if (!Stated.isEmpty()) {
        return Stated;
    }
    return active_region(Region).Country;
}

namespace ngo_profile_ai {

// Keeps a run of sentences from the front. It stops at the first one that does not fit, even if a
// later one is shorter, so the order in which the caller lists them is their order of importance.
QString _fit_items(const QStringList& Bits, int BudgetTokens) {
    QStringList Kept;
    for (const QString& Bit : Bits) {
        // The joined text is measured, so the spaces between sentences are paid for too: two
        // sentences of 30 code points make 61, which is 15 tokens. With an allowance of 0 the
        // first sentence already costs too much and the result is empty.
        if (estimate_tokens((Kept + QStringList{Bit}).join(u' ')) > BudgetTokens) {
            break;
        }
        Kept << Bit;
    }
    return Kept.join(u' ');
}

QString _compile_credentials(const NGOProfile& profile, int BudgetTokens, const std::optional<RegionProfile>& Region) {
    // The order in which sentences are added decides what survives a small allowance:
    // registrations first, then the numbers, the annual budget and the priority district.
    QStringList Sentences;

    QStringList Types;
    for (const LegalCertificate& Certificate : profile.LegalCertificates) {
        const QString Type = trim_unicode(Certificate.CertType);
        // Several certificates of one type are named once, at the first one's place. The
        // comparison is made after trimming but minds the case.
        if (!Type.isEmpty() && !Types.contains(Type)) {
            Types << Type;
        }
    }
    if (!Types.isEmpty()) {
        Sentences << QStringLiteral("Our registrations: ") + Types.join(QStringLiteral(", ")) + u'.';
    }

    QStringList Numbers;
    if (!is_blank(profile.RegistrationNumber)) {
        Numbers << QStringLiteral("registration number ") + trim_unicode(profile.RegistrationNumber);
    }
    if (!is_blank(profile.DarpanId)) {
        Numbers << QStringLiteral("Darpan ID ") + trim_unicode(profile.DarpanId);
    }
    // One sentence holds both numbers, joined by "and", so _fit_items keeps or drops them
    // together.
    if (!Numbers.isEmpty()) {
        Sentences << QStringLiteral("We are registered under ") + Numbers.join(QStringLiteral(" and ")) + u'.';
    }

    if (!is_blank(profile.AnnualBudget)) {
        Sentences << QStringLiteral("Our annual budget is ") + trim_unicode(profile.AnnualBudget) + u'.';
    }

    const RegionProfile ActiveRegion = active_region(Region);
    // Both must hold: the profile claims such a district and the active region has the notion. The
    // region also supplies the wording, so the sentence follows the region's own term.
    if (profile.IsAspirationalDistrict && ActiveRegion.HasPriorityDistricts) {
        Sentences << QStringLiteral("We work in an ") + ActiveRegion.PriorityDistrictLabel + u'.';
    }
    return ngo_profile_ai::_fit_items(Sentences, BudgetTokens);
}

QString _compile_proof(const NGOProfile& profile, int BudgetTokens) {
    // The lead-in is part of what is measured, so its cost counts against the allowance from the
    // first metric on.
    const QString LeadIn = QStringLiteral("Our results to date: ");
    QStringList Kept;
    for (const ImpactMetric& Metric : profile.ImpactMetrics) {
        if (!metric_is_kept(Metric)) {
            continue;
        }
        // Whole statements only, from the first: fewer facts, never a half-printed one.
        const QStringList Candidate = Kept + QStringList{metric_statement(Metric)};
        // Measures the very sentence that would be returned, with lead-in and full stop. The first
        // metric that breaks the limit ends the list; later ones are not tried, so the list keeps
        // the profile's order.
        if (estimate_tokens(LeadIn + Candidate.join(QStringLiteral(", ")) + u'.') > BudgetTokens) {
            break;
        }
        Kept = Candidate;
    }
    // When not even the first metric fits, nothing is said, rather than a lead-in with no results
    // after it.
    return Kept.isEmpty() ? QString() : LeadIn + Kept.join(QStringLiteral(", ")) + u'.';
}

// Gives one of three forms: the state alone, the full list of districts with the state in
// parentheses, or, when that list is over the allowance, the number of districts. It is empty when
// the profile names neither.
QString _compile_geography(const NGOProfile& profile, int BudgetTokens) {
    QStringList Districts;
    for (const QString& District : profile.Districts) {
        if (!is_blank(District)) {
            Districts << trim_unicode(District);
        }
    }
    const QString State = trim_unicode(profile.State);
    if (Districts.isEmpty() && State.isEmpty()) {
        return QString();
    }
    QString FullLine;
    if (Districts.isEmpty()) {
        FullLine = QStringLiteral("We work in ") + State + u'.';
    } else {
        FullLine = QStringLiteral("We work in ") + Districts.join(QStringLiteral(", ")) +
                   (State.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + State + QStringLiteral(")."));
    }
    // A state alone has nothing to roll up; its one sentence goes in whole, never cut.
    if (estimate_tokens(FullLine) <= BudgetTokens || Districts.isEmpty()) {
        return FullLine;
    }
    // A half-printed district list would read as a complete one: roll it up instead.
    const QString Count = QString::number(Districts.size());
    return State.isEmpty()
               ? QStringLiteral("We work in ") + Count + QStringLiteral(" districts.")
               : QStringLiteral("We work in ") + Count + QStringLiteral(" districts across ") + State + u'.';
}

}  // namespace ngo_profile_ai

// ---- Wording polish --------------------------------------------------------------------

namespace {

bool _needs_terminal_stop(const QString& Body) {
    if (Body.isEmpty() || TERMINAL_PUNCTUATION.contains(Body.back())) {
        return false;
    }
    // A bold line ends in "*", which is not in TERMINAL_PUNCTUATION, so without this test a long
    // bold heading would get a full stop after its closing asterisks.
    if (BOLD_ONLY_PATTERN.match(Body).hasMatch()) {
        return false;
    }
    // Lines up to the limit are left alone, since headings, labels and short list items are not
    // sentences.
    return split_whitespace(Body).size() > SHORT_LINE_WORD_LIMIT;
}

QString _polish_line(const QString& Line) {
    // Read from the untouched line, because the trim below removes it. A tab counts as two spaces,
    // so mixed indentation comes out as spaces alone.
    QString Indentation;
    for (const QChar Character : Line) {
        if (Character == u' ') {
            Indentation += u' ';
        } else if (Character == u'\t') {
            Indentation += QStringLiteral("  ");
        } else {
            break;
        }
    }
    QString Body = trim_unicode(Line);
    // Runs before the marker is looked for, so "-   text" already has a single space after its
    // dash and the captured marker carries just that one.
    Body.replace(MULTI_SPACE_PATTERN, QStringLiteral(" "));
    // A line of white space becomes truly empty and loses its indentation, which lets blank lines
    // at the ends of the text be recognised as plain line breaks later.
    if (Body.isEmpty()) {
        return QString();
    }

    QString Marker;
    // The marker is set aside before the sentence work. Otherwise the dot of "1. " would count as
    // a sentence end, and the capital would be sought in the marker and not in the first word.
    const QRegularExpressionMatch MarkerMatch = LIST_MARKER_PATTERN.match(Body);
    if (MarkerMatch.hasMatch()) {
        Marker = MarkerMatch.captured(0);
        Body = trim_unicode(Body.mid(MarkerMatch.capturedEnd(0)));
    }

    Body.replace(MULTI_PUNCTUATION_PATTERN, QStringLiteral("\\1"));

    // Splitting and joining again also brings the white space between sentences to one space. In
    // "wells work. pumps too" each piece gets its capital: "Wells work. Pumps too".
    QStringList Sentences = Body.split(SENTENCE_SPLIT_PATTERN);
    for (QString& Sentence : Sentences) {
        Sentence = upper_first(trim_unicode(Sentence));
    }
    Body = Sentences.join(u' ');

    // Tested on the whole line after the sentences are joined, so at most one stop is added, at
    // the very end.
    if (_needs_terminal_stop(Body)) {
        Body += u'.';
    }
    return Indentation + Marker + Body;
}

}  // namespace

QString polish_wording(const QString& text) {
    if (text.isEmpty()) {
        return QString();
    }
    QString Normalised = text;
    // Must come before the single "\r" is replaced; in the other order each Windows line end would
    // turn into two breaks and add blank lines.
    Normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Normalised.replace(u'\r', u'\n');
    QStringList Lines = Normalised.split(u'\n');
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        // Kept from before the polishing, because the check below needs the original case of the
        // first letter, which _polish_line may change on the next line.
        const QString Raw = trim_unicode(Lines.at(Index));
        Lines[Index] = _polish_line(Lines.at(Index));
        // "**Asha Trust**" above "will implement..." is one sentence broken over two lines:
        // its second half keeps its lower case.
        if (Index > 0 && !Raw.isEmpty() && Raw.front().isLower() &&
            OPEN_BOLD_RUN_PATTERN.match(trim_unicode(Lines.at(Index - 1))).hasMatch()) {
            // A line that starts with a lower-case letter has no list marker, so just indentation
            // can stand before its first letter. The first match of the capital is therefore the
            // letter that was raised, and it is put back.
            const qsizetype First = Lines.at(Index).indexOf(Raw.front().toUpper());
            if (First >= 0) {
                Lines[Index][First] = Raw.front();
            }
        }
    }
    QString Joined = Lines.join(u'\n');
    // Only the line breaks at the very ends go: blank lines between paragraphs and the
    // first line's indentation are structure.
    qsizetype Start = 0;
    qsizetype End = Joined.size();
    while (Start < End && Joined.at(Start) == u'\n') {
        ++Start;
    }
    while (End > Start && Joined.at(End - 1) == u'\n') {
        --End;
    }
    return Joined.mid(Start, End - Start);
}

QString polish_wording(const QString& text, const AIWritingPreferences& Preferences) {
    QString Out = polish_wording(text);
    if (Out.isEmpty()) {
        return Out;
    }
    // The order matters. Spelling runs after the replacements and expansions, so their words also
    // follow the chosen spelling. The names not to be mentioned come last, so a name brought in by
    // a replacement or an expansion is redacted as well.
    Out = apply_banned_terms(Out, Preferences);
    Out = apply_glossary(Out, Preferences);
    Out = apply_spelling(Out, Preferences);
    return apply_do_not_mention(Out, Preferences);
}

// Each entry works on the result of the entries before it, so a replacement can itself be changed
// by a later entry; the order of the list therefore matters.
QString apply_banned_terms(const QString& Text, const AIWritingPreferences& Preferences) {
    QString Out = Text;
    for (const BannedTerm& Term : Preferences.BannedTerms) {
        const QString Phrase = trim_unicode(Term.Phrase);
        // An empty phrase would make a pattern that matches at every position, so blank entries
        // must be skipped. The glossary and the names not to be mentioned need their own checks
        // for the same reason.
        if (Phrase.isEmpty()) {
            continue;
        }
        QString Replacement = trim_unicode(Term.Replacement);
        if (Replacement.isEmpty()) {
            Replacement = Phrase;  // only brings every match to the entry's own spelling
        }
        Out = replace_each_match(Out, whole_word_literal(Phrase, true),
                                 [&](const QRegularExpressionMatch&) { return Replacement; });
    }
    return Out;
}

QString apply_glossary(const QString& Text, const AIWritingPreferences& Preferences) {
    QString Out = Text;
    for (const GlossaryEntry& Entry : Preferences.Glossary) {
        const QString Acronym = trim_unicode(Entry.Acronym);
        const QString Expansion = trim_unicode(Entry.Expansion);
        // Both halves are needed: without an acronym there is nothing to look for, and without an
        // expansion there is nothing to put in.
        if (Acronym.isEmpty() || Expansion.isEmpty()) {
            continue;
        }
        // Already expanded somewhere: leaving it alone keeps the pass idempotent.
        if (Out.toLower().contains(Expansion.toLower())) {
            continue;
        }
        const QString Expanded = Expansion + QStringLiteral(" (") + Acronym + u')';
        // The acronym is matched in its own case, unlike banned terms, because an acronym in small
        // letters is often an ordinary word: "WHO" must not be found in "who". The expansion keeps
        // the acronym in parentheses, which explains its later uses.
        Out = replace_each_match(
            Out, whole_word_literal(Acronym, false), [&](const QRegularExpressionMatch&) { return Expanded; }, 1);
    }
    return Out;
}

QString apply_spelling(const QString& Text, const AIWritingPreferences& Preferences) {
    const QString Target = Preferences.uses_ize_spelling() ? QStringLiteral("iz") : QStringLiteral("is");
    return replace_each_match(Text, ISE_IZE_PATTERN, [&](const QRegularExpressionMatch& Match) {
        const QString Root = Match.captured(1);
        // Rebuilds the "-ise" form to look it up: "promised" has the root "prom", and "promise" is
        // in NEVER_IZE, so the word stays. "organisation" is not listed and becomes "organ" + "iz"
        // + "ation". A word already in the target form is returned as it was.
        if (NEVER_IZE.contains(Root.toLower() + QStringLiteral("ise")) || Match.captured(2) == Target) {
            return Match.captured(0);
        }
        return Root + Target + Match.captured(3);
    });
}

// Replaces each name, in any case but as whole words, with the fixed mark. The text stays readable
// around it, and the gap is visible to whoever edits the draft.
QString apply_do_not_mention(const QString& Text, const AIWritingPreferences& Preferences) {
    QString Out = Text;
    for (const QString& Entry : Preferences.DoNotMention) {
        const QString Name = trim_unicode(Entry);
        if (Name.isEmpty()) {
            continue;
        }
        Out = replace_each_match(Out, whole_word_literal(Name, true),
                                 [&](const QRegularExpressionMatch&) { return REDACTION; });
    }
    return Out;
}

// ---- Unapproved figures ----------------------------------------------------------------

namespace {

// One candidate figure: an optional currency before the number, then a percentage or a
// scale word after it.
const QRegularExpression& figure_pattern() {
    // The number takes commas anywhere, so both "250,000" and "2,50,000" match, and a comma that
    // ends a clause is taken in too; figure_number takes that one off. In "Rs. 3.2 crore" the
    // groups are "Rs. ", "3.2" and " crore". The "\b" before the letter codes keeps the "rs" of
    // "years 5" from being read as rupees.
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("(?<currency>[\u20B9$\u20AC\u00A3]\\s?|\\b(?:rs\\.?|inr|usd|eur|gbp)\\s?)?"
                       "(?<number>\\d[\\d,]*(?:\\.\\d+)?)"
                       "(?:(?<percent>\\s?(?:%|per\\s?cent\\b|percent\\b))|"
                       "(?<scale>\\s(?:lakhs?|lacs?|crores?|millions?|billions?|thousands?|mn|bn|cr)\\b))?"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The lower-case word a count stands before: "45 villages", "12 trained nurses".
const QRegularExpression& counted_word_pattern() {
    // "\G" ties the match to the offset given to match(), so just the word directly after the
    // number counts and not one further on. A capital letter makes it a name, as in "12 Main", and
    // no match.
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\G\\s+([a-z][a-z\\-]*)\\b"));
    return Pattern;
}

// Words after a small number that make it no count of people, places or things: spans of
// time, the parts of a plan and plain function words.
const QSet<QString>& uncounted_words() {
    static const QSet<QString> Words = {
        "year",    "years", "month",  "months",  "week",  "weeks",  "day",  "days",  "hour", "hours", "minute",
        "minutes", "times", "phase",  "phases",  "stage", "stages", "step", "steps", "part", "parts", "round",
        "rounds",  "level", "levels", "pillars", "of",    "and",    "or",   "to",    "in",   "on",    "at",
        "by",      "for",   "with",   "from",    "the",   "a",      "an",   "is",    "are",  "was",   "were",
        "per",     "out",   "more",   "less",    "than",  "am",     "pm",   "x"};
    return Words;
}

// A scale glued to the number it follows, then no further letter: "50k", "2.5L", "3.2Cr".
const QRegularExpression& glued_scale_pattern() {
    // Upper and lower case are written out because they differ in meaning: "2.5L" is a scale,
    // while "4l" is left for the litre in the unit pattern. The closing lookahead keeps "5kg" from
    // being read as "5k".
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\G(?:k|K|L|Cr|cr|CR|mn|bn|lakhs?|lacs?|crores?)(?![\\p{L}\\d])"));
    return Pattern;
}

// The units of measure a figure may carry, as a pattern: any case for the names of more than
// one letter ("12MW", "10MLD", "5kL"), lower case for the single letters ("5m", "2g", "3t", "4l").
const QString& unit_names() {
    // The pattern says nothing about where a unit ends. Both patterns built from it add a
    // lookahead against a further letter or digit, and without that the "m" in "5mg" would pass
    // for metres.
    static const QString Names = QStringLiteral(
        "(?:(?i:sq\\.?\\s?km|sq\\.?\\s?m|km2|km\u00B2|m2|m\u00B2|sqkm|sqm|kms|km|cm|mm|hectares?|ha|acres?|kgs|kg|"
        "tonnes?|mt|ltrs?|litres?|liters?|kl|ml|lpcd|mld|hrs?|mins?|yrs?|kwh|kw|mwh|mw|gb|mb)|m|g|t|l)");
    return Names;
}

// A unit of measure glued to the number it follows, then no further letter: "20km", "5ha",
// "300kg", "12MW", "4hrs", "20km2". The number then counts something as surely as "20 km" does.
const QRegularExpression& glued_unit_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\G") + unit_names() + QStringLiteral("(?![\\p{L}\\d])"));
    return Pattern;
}

// A unit of measure after a space: "12 MW", "20 km", "200 sq m". Single letters after a
// space are words ("5 m" aside), so only the longer names count here.
const QRegularExpression& spaced_unit_pattern() {
    // The inner lookahead turns away "m", "g", "t" and "l" just when they stand alone, so "20 mm"
    // and "5 litres" still match.
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("\\G\\s(?:(?!(?:m|g|t|l)(?![\\p{L}\\d]))") + unit_names() + QStringLiteral(")(?![\\p{L}\\d])"));
    return Pattern;
}

// One spelling for each unit, scale and share, so that "20 km" and "20km", "40 per cent" and
// "40%", "3.2 Cr" and "3.2 crore" are the same figure and "20" alone is another.
QString unit_key(const QString& Written, bool IsScale) {
    static const QHash<QString, QString> Scales = {
        {"k", "thousand"},      {"thousand", "thousand"}, {"thousands", "thousand"}, {"l", "lakh"},
        {"lakh", "lakh"},       {"lakhs", "lakh"},        {"lac", "lakh"},           {"lacs", "lakh"},
        {"cr", "crore"},        {"crore", "crore"},       {"crores", "crore"},       {"mn", "million"},
        {"million", "million"}, {"millions", "million"},  {"bn", "billion"},         {"billion", "billion"},
        {"billions", "billion"}};
    static const QHash<QString, QString> Units = {
        {"kms", "km"},     {"sqkm", "km2"}, {"sqm", "m2"},  {"hectare", "ha"}, {"hectares", "ha"},
        {"acres", "acre"}, {"kgs", "kg"},   {"tonne", "t"}, {"tonnes", "t"},   {"mt", "t"},
        {"ltr", "l"},      {"ltrs", "l"},   {"litre", "l"}, {"litres", "l"},   {"liter", "l"},
        {"liters", "l"},   {"hr", "h"},     {"hrs", "h"},   {"mins", "min"},   {"yrs", "yr"}};
    // Case, dots and spaces go first, so "Sq. Km" becomes "sqkm" and then "km2", and "km²" comes
    // to the same key. A name that is in neither list, such as "kg", stands for itself. Two tables
    // are needed because "l" is a lakh among the scales and a litre among the units.
    QString Key = Written.toLower();
    Key.remove(QLatin1Char('.'));
    Key.remove(QLatin1Char(' '));
    Key.replace(QChar(0x00B2), QLatin1Char('2'));
    const QHash<QString, QString>& Names = IsScale ? Scales : Units;
    return Names.value(Key, Key);
}

// Where a figure's unit ends and its one spelling ("" for a bare number), for a match of
// figure_pattern() whose number ends at NumberEnd.
struct FigureUnit {
    // Empty for a bare number, which makes "20" differ from "20 km" when the two are compared.
    QString Key;
    // The place where the search for counted words starts and where a mark on the figure ends.
    qsizetype End = 0;
    // True when a known scale or unit follows the number without a space. It lets
    // find_unapproved_figures tell "20km", a quantity, from "80G", a name.
    bool IsGlued = false;
};

FigureUnit figure_unit(const QString& Text, const QRegularExpressionMatch& Match, qsizetype NumberEnd);

// A number written in words: "forty", "twelve thousand", "two and a half lakh" is left at
// "two"; "one hundred and twenty-five".
const QHash<QString, int>& number_word_values() {
    static const QHash<QString, int> Values = {
        {"one", 1},       {"two", 2},       {"three", 3},    {"four", 4},     {"five", 5},       {"six", 6},
        {"seven", 7},     {"eight", 8},     {"nine", 9},     {"ten", 10},     {"eleven", 11},    {"twelve", 12},
        {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18},
        {"nineteen", 19}, {"twenty", 20},   {"thirty", 30},  {"forty", 40},   {"fifty", 50},     {"sixty", 60},
        {"seventy", 70},  {"eighty", 80},   {"ninety", 90}};
    return Values;
}

// Values are double because products get large: "one hundred billion" is 1e11, more than a 32-bit
// int can hold.
const QHash<QString, double>& number_word_scales() {
    static const QHash<QString, double> Scales = {
        {"hundred", 1e2}, {"thousand", 1e3}, {"lakh", 1e5},    {"lakhs", 1e5},    {"lac", 1e5},     {"lacs", 1e5},
        {"crore", 1e7},   {"crores", 1e7},   {"million", 1e6}, {"millions", 1e6}, {"billion", 1e9}, {"billions", 1e9}};
    return Scales;
}

const QRegularExpression& number_words_pattern() {
    static const QRegularExpression Pattern = [] {
        QStringList Words = number_word_values().keys();
        Words << number_word_scales().keys();
        // Longer words first, so that "sixteen" is never read as "six".
        std::sort(Words.begin(), Words.end(),
                  [](const QString& Left, const QString& Right) { return Left.size() > Right.size(); });
        // Word stands for one number word of either table. The pattern below chains such words
        // with spaces, hyphens or "and", so "one hundred and twenty-five" is one match, and an
        // "and" with no number word after it stays outside. A percentage is captured apart, so
        // that callers can read the words without it.
        const QString Word = QStringLiteral("(?:") + Words.join(u'|') + QStringLiteral(")");
        return unicode_pattern(QStringLiteral("\\b") + Word + QStringLiteral("(?:(?:[\\s\\-]+|\\s+and\\s+)") + Word +
                                   QStringLiteral(")*\\b(?<percent>\\s?(?:%|per\\s?cent\\b|percent\\b))?"),
                               QRegularExpression::CaseInsensitiveOption);
    }();
    return Pattern;
}

// The words before a scale word that belong to its figure, ending where the scale word begins:
// "half a ", "a quarter of a ", "a ".
const QRegularExpression& scale_lead_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\b(?:(?:a\\s+)?(?<part>half|quarter)\\s+(?:of\\s+)?)?an?\\s+$"),
                        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// The value of number words ("twelve thousand" 12000); none when a word is no number word.
std::optional<double> number_words_value(const QString& Words, bool* HasScale) {
    // Total holds the groups closed by a scale word, Chunk the group still being read. "two lakh
    // twelve thousand five hundred" goes 2, then Total 200000, then 212000, then Chunk 500, and
    // gives 212500. HasScale is set but not cleared here, so the caller must start it at false.
    double Total = 0;
    double Chunk = 0;
    static const QRegularExpression Split(QStringLiteral("[\\s\\-]+"));
    for (const QString& Word : Words.toLower().split(Split, Qt::SkipEmptyParts)) {
        if (Word == QLatin1String("and")) {
            continue;
        }
        if (const auto Unit = number_word_values().constFind(Word); Unit != number_word_values().constEnd()) {
            Chunk += *Unit;
        } else if (const auto Scale = number_word_scales().constFind(Word); Scale != number_word_scales().constEnd()) {
            *HasScale = true;
            // "hundred" multiplies within the group and does not close it, because a larger scale
            // may follow: "two hundred thousand" needs Chunk 200 before the thousand is applied. A
            // scale word with nothing before it counts as one of it, so "hundred" gives 100.
            if (*Scale == 1e2) {
                Chunk = std::max(Chunk, 1.0) * *Scale;
            } else {
                Total += std::max(Chunk, 1.0) * *Scale;
                Chunk = 0;
            }
        } else {
            return std::nullopt;
        }
    }
    return Total + Chunk;
}

FigureUnit figure_unit(const QString& Text, const QRegularExpressionMatch& Match, qsizetype NumberEnd) {
    // The order of the tests decides the reading. A percentage or a spaced scale comes from the
    // match itself; then a glued scale is tried before a glued unit, and a spaced unit last. The
    // three later patterns are anchored at NumberEnd, so it must be the end of the number without
    // its trailing comma.
    if (Match.capturedLength(QStringLiteral("percent")) > 0) {
        return {QStringLiteral("%"), Match.capturedEnd(0), false};
    }
    if (Match.capturedLength(QStringLiteral("scale")) > 0) {
        // The captured scale includes the white space before it, which is trimmed before the table
        // is asked.
        return {unit_key(Match.captured(QStringLiteral("scale")).trimmed(), true), Match.capturedEnd(0), false};
    }
    if (const QRegularExpressionMatch Scale = glued_scale_pattern().match(Text, NumberEnd); Scale.hasMatch()) {
        return {unit_key(Scale.captured(0), true), Scale.capturedEnd(0), true};
    }
    if (const QRegularExpressionMatch Unit = glued_unit_pattern().match(Text, NumberEnd); Unit.hasMatch()) {
        return {unit_key(Unit.captured(0), false), Unit.capturedEnd(0), true};
    }
    if (const QRegularExpressionMatch Unit = spaced_unit_pattern().match(Text, NumberEnd); Unit.hasMatch()) {
        // The pattern begins with one white-space character; mid(1) takes it off so that "20 km"
        // and "20km" get the same key.
        return {unit_key(Unit.captured(0).mid(1), false), Unit.capturedEnd(0), false};
    }
    // A bare number ends at its last digit, so a comma after it stays outside the figure.
    return {QString(), NumberEnd, false};
}

// A figure's number without its grouping commas and its unit's one spelling: "20|km".
QString figure_key(const QString& Digits, const QString& UnitKey) {
    // A bare number still gets the separator, "20|", so it cannot equal "20|km" or "20|%".
    return Digits + QLatin1Char('|') + UnitKey;
}

// The number of a figure_pattern() match without a comma after it (punctuation: "2016,"), and
// where it ends.
std::pair<QString, qsizetype> figure_number(const QRegularExpressionMatch& Match) {
    // "2016," gives "2016" and an end one place earlier. Commas inside the number stay, since the
    // test for a year needs to see them.
    QString Raw = Match.captured(QStringLiteral("number"));
    qsizetype NumberEnd = Match.capturedEnd(QStringLiteral("number"));
    while (Raw.endsWith(u',')) {
        Raw.chop(1);
        --NumberEnd;
    }
    return {Raw, NumberEnd};
}

// A currency as written before a figure, in one spelling: "₹", "Rs." and "INR" are "INR".
QString currency_key(const QString& Written) {
    const QString Folded = Written.trimmed().toLower().remove(u'.');
    // No currency is kept as empty text, which is_stated reads as "not said" and not as a currency
    // of its own.
    if (Folded.isEmpty()) {
        return QString();
    }
    static const QHash<QString, QString> Codes = {
        {QStringLiteral("\u20B9"), QStringLiteral("INR")}, {QStringLiteral("rs"), QStringLiteral("INR")},
        {QStringLiteral("inr"), QStringLiteral("INR")},    {QStringLiteral("$"), QStringLiteral("USD")},
        {QStringLiteral("usd"), QStringLiteral("USD")},    {QStringLiteral("\u20AC"), QStringLiteral("EUR")},
        {QStringLiteral("eur"), QStringLiteral("EUR")},    {QStringLiteral("\u00A3"), QStringLiteral("GBP")},
        {QStringLiteral("gbp"), QStringLiteral("GBP")}};
    return Codes.value(Folded, Folded.toUpper());
}

// What a figure counts, from From on: up to three lower-case words before a word of no
// count, each singular ("4,800 households" → household; "12 trained nurses" → trained,
// nurse; "4,800 people with safe water" → people). Empty when it says nothing it counts.
QStringList counted_nouns(const QString& Text, qsizetype From) {
    const QRegularExpression& WORD = counted_word_pattern();
    QStringList Words;
    qsizetype At = From;
    while (Words.size() < 3) {
        const QRegularExpressionMatch Word = WORD.match(Text, At);
        // The words must follow one another without a break, because each match starts where the
        // last ended. "4,800 people with safe water" stops at "with", so "water" is not taken for
        // what is counted.
        if (!Word.hasMatch() || uncounted_words().contains(Word.captured(1))) {
            break;
        }
        QString Each = Word.captured(1);
        // A rough singular, enough to compare two wordings: "families" becomes "family" and
        // "villages" becomes "village". The length tests spare short words, so "ties" becomes
        // "tie" and "bus" stays, and words in "ss" such as "process" keep their ending.
        if (Each.endsWith(QStringLiteral("ies")) && Each.size() > 4) {
            Each = Each.chopped(3) + u'y';
        } else if (Each.endsWith(u's') && !Each.endsWith(QStringLiteral("ss")) && Each.size() > 3) {
            Each.chop(1);
        }
        Words << Each;
        At = Word.capturedEnd(0);
    }
    return Words;
}

// A figure a fact states: its number and unit (figure_key), its currency and what it counts.
struct StatedFigure {
    // Empty when the fact names no currency; a draft that does name one is then not covered by
    // this fact.
    QString Currency;
    // Empty when the fact does not say what it counts; such a fact covers the number whatever the
    // draft says it counts. Several facts may share a number, which is why the container allows
    // equal keys.
    QStringList Nouns;
};
using StatedFigures = QMultiHash<QString, StatedFigure>;

// Whether a draft's figure is one a fact states: the same number in the same unit, in the
// same currency when it names one, counting the same thing (a word of it in common) when
// both say what they count; a figure of money counts nothing ("250,000 people" is not
// "USD 250,000").
bool is_stated(const StatedFigures& Approved, const QString& Key, const QString& Currency, const QStringList& Nouns) {
    // A multi-hash keeps equal keys next to one another, so the walk visits all the facts with
    // this number and unit and ends at the first other key. One fact that agrees is enough.
    for (auto Found = Approved.constFind(Key); Found != Approved.cend() && Found.key() == Key; ++Found) {
        // A draft that names a currency needs a fact in the same one, so "USD 500" is not covered
        // by "EUR 500" or by a plain "500".
        if (!Currency.isEmpty() && Found->Currency != Currency) {
            continue;
        }
        const bool IsSameCount = Found->Nouns.isEmpty() ||
                                 std::any_of(Nouns.cbegin(), Nouns.cend(),
                                             [&Found](const QString& Noun) { return Found->Nouns.contains(Noun); });
        // Tested when the draft says what it counts and names no currency. "45 villages" is
        // covered by "45 remote villages", which shares a word, but not by "45 schools". A draft
        // figure that names neither a currency nor a counted thing passes this test.
        if (!Nouns.isEmpty() && Currency.isEmpty() && (!Found->Currency.isEmpty() || !IsSameCount)) {
            continue;
        }
        return true;
    }
    return false;
}

// The figures Text states, each under its figure_key().
void insert_stated_figures(const QString& Text, StatedFigures& Keys) {
    // Reads the facts with the same helpers that read the draft, so that both sides build their
    // keys alike. No number is left out here, neither years nor small ones; whether a number
    // matters is decided on the draft's side.
    QRegularExpressionMatchIterator Matches = figure_pattern().globalMatch(Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        const auto [Raw, NumberEnd] = figure_number(Match);
        const FigureUnit Unit = figure_unit(Text, Match, NumberEnd);
        Keys.insert(
            figure_key(QString(Raw).remove(u','), Unit.Key),
            StatedFigure{currency_key(Match.captured(QStringLiteral("currency"))), counted_nouns(Text, Unit.End)});
    }
}

// The figures the writer's facts state, number and unit together.
StatedFigures approved_digits(const AIWritingPreferences& Preferences, const QStringList& FurtherApproved) {
    StatedFigures Approved;
    for (const QString& Figure : Preferences.approved_figures()) {
        insert_stated_figures(Figure, Approved);
    }
    for (const QString& Further : FurtherApproved) {
        // A figure still waiting in a placeholder ("[confirm: 45]") approves nothing.
        QString Stated = Further;
        // The spans are removed from the last to the first, so the offsets of those still to be
        // removed stay true.
        const QList<std::pair<qsizetype, qsizetype>> Placeholders = find_placeholders(Further);
        for (auto Span = Placeholders.crbegin(); Span != Placeholders.crend(); ++Span) {
            Stated.remove(Span->first, Span->second - Span->first);
        }
        insert_stated_figures(Stated, Approved);
    }
    return Approved;
}

}  // namespace

// Makes two passes over the text, one for digits and one for number words, and returns the figures
// in order of position. A figure is left out when a fact states it, when it already stands in a
// placeholder, or when it reads as a name, a year or a plain small number.
QList<DraftFigure> find_unapproved_figures(const QString& Text, const AIWritingPreferences& Preferences,
                                           const QStringList& FurtherApproved) {
    const StatedFigures Approved = approved_digits(Preferences, FurtherApproved);
    const QList<std::pair<qsizetype, qsizetype>> Placeholders = find_placeholders(Text);
    // Spans are half open: the first position belongs to the placeholder, the end position does
    // not. Skipping figures inside them keeps a second run over marked text from marking them
    // again.
    const auto IsInPlaceholder = [&Placeholders](qsizetype Position) {
        return std::any_of(Placeholders.begin(), Placeholders.end(),
                           [Position](const auto& Span) { return Span.first <= Position && Position < Span.second; });
    };
    QList<DraftFigure> Figures;
    QRegularExpressionMatchIterator Matches = figure_pattern().globalMatch(Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        // A comma after the last digit is punctuation: "2016," is still a year.
        const auto [Raw, NumberEnd] = figure_number(Match);
        const QString Digits = QString(Raw).remove(u',');
        const FigureUnit Unit = figure_unit(Text, Match, NumberEnd);
        if (is_stated(Approved, figure_key(Digits, Unit.Key), currency_key(Match.captured(QStringLiteral("currency"))),
                      counted_nouns(Text, Unit.End)) ||
            IsInPlaceholder(Match.capturedStart(QStringLiteral("number")))) {
            continue;
        }
        // A digit glued to letters ("80G", "SDG6", "H2O") or joined to a name by a hyphen
        // ("COVID-19") names something; it counts nothing, unless the letters are a currency
        // before it or a scale or unit after it ("Rs5", "50k", "20km").
        const qsizetype NumberStart = Match.capturedStart(QStringLiteral("number"));
        // A currency before the number settles the question for the letters there: in "Rs5" the
        // letter in front belongs to the currency and not to a name.
        const bool HasCurrency = Match.capturedLength(QStringLiteral("currency")) > 0;
        // Looks at one character before the number, and at two when the first is a hyphen; the
        // position checks keep these reads inside the text. "SDG6" and "COVID-19" are names, while
        // the number after the hyphen in "10-20" is not.
        const bool IsNamed =
            NumberStart > 0 &&
            (Text.at(NumberStart - 1).isLetter() ||
             (NumberStart > 1 && Text.at(NumberStart - 1) == u'-' && Text.at(NumberStart - 2).isLetter()));
        // The second half covers letters after the number: "80G" and "3rd" have a letter there and
        // no known glued unit, so they are skipped, while "20km" is glued to a unit and goes on.
        if ((!HasCurrency && IsNamed) || (!Unit.IsGlued && NumberEnd < Text.size() && Text.at(NumberEnd).isLetter())) {
            continue;
        }
        const bool HasUnit = HasCurrency || !Unit.Key.isEmpty();
        const double Value = number_value(Digits);
        // This matters just for a number without currency or unit: "Rs 2000" is a figure even
        // though 2000 lies in the range of years.
        const bool IsYear = Value >= FIRST_YEAR && Value <= LAST_YEAR && !Digits.contains(u'.') && !Raw.contains(u',');
        bool IsFigure = HasUnit;
        if (!IsFigure && !IsYear) {
            if (Value >= SMALL_NUMBER_LIMIT) {
                IsFigure = true;
            } else {
                // Below 100 the next word decides: "45 villages" is a figure, "12 months" is not
                // because "months" is in uncounted_words, and a number that ends the sentence has
                // no word to count.
                const QRegularExpressionMatch Counted = counted_word_pattern().match(Text, NumberEnd);
                IsFigure = Counted.hasMatch() && !uncounted_words().contains(Counted.captured(1));
            }
        }
        if (!IsFigure) {
            continue;
        }
        DraftFigure Figure;
        // Starts at the currency and ends with the unit, so that a mark encloses "Rs 3.2 crore" as
        // a whole and not just its digits.
        Figure.Start = Match.capturedStart(0);
        Figure.End = Unit.End;
        Figure.Text = Text.mid(Figure.Start, Figure.End - Figure.Start);
        Figures << Figure;
    }
    // Figures in words: a percentage, anything with a scale word ("twelve thousand"), or a
    // count from eleven up ("forty households"); "two villages" stays prose.
    QRegularExpressionMatchIterator Worded = number_words_pattern().globalMatch(Text);
    while (Worded.hasNext()) {
        const QRegularExpressionMatch Match = Worded.next();
        // A scale word after digits ("3.2 crore") belongs to the figure found above.
        qsizetype Before = Match.capturedStart(0);
        // Steps back over white space to see whether a digit stands before the words. In "3.2
        // crore" the word "crore" matches here as well, and without this check the figure would be
        // listed twice.
        while (Before > 0 && Text.at(Before - 1).isSpace()) {
            --Before;
        }
        if (IsInPlaceholder(Match.capturedStart(0)) || (Before > 0 && Text.at(Before - 1).isDigit())) {
            continue;
        }
        // Leaves out the percentage, which number_words_value could not read and would answer with
        // no value.
        const qsizetype WordsEnd = Match.capturedLength(QStringLiteral("percent")) > 0
                                       ? Match.capturedStart(QStringLiteral("percent"))
                                       : Match.capturedEnd(0);
        const QString Words = Text.mid(Match.capturedStart(0), WordsEnd - Match.capturedStart(0));
        bool HasScale = false;
        std::optional<double> Value = number_words_value(Words, &HasScale);
        if (!Value) {
            continue;
        }
        // A scale word counts with the words before it: "half a million", "a lakh".
        qsizetype Start = Match.capturedStart(0);
        // A match that begins with a scale word has no number word of its own in front. "half a
        // million" matches here as "million", worth 1000000; the words before it then change both
        // the value and the start.
        if (number_word_scales().contains(Words.section(u' ', 0, 0).toLower())) {
            // The pattern is tied to the end of its text, so it is given just the part before the
            // match; that way it finds the words directly in front.
            const QRegularExpressionMatch Lead = scale_lead_pattern().match(Text.left(Start));
            if (Lead.hasMatch()) {
                // The figure now begins at the lead words: "half a million" starts at "half" and
                // counts as 500000, while "a lakh" starts at "a" and keeps its 100000.
                Start = Lead.capturedStart(0);
                const QString Part = Lead.captured(QStringLiteral("part")).toLower();
                *Value *= Part == QLatin1String("half") ? 0.5 : Part == QLatin1String("quarter") ? 0.25 : 1.0;
            }
        }
        const bool IsPercent = Match.capturedLength(QStringLiteral("percent")) > 0;
        bool IsFigure = IsPercent || HasScale;
        // "forty households" is a figure, "ten villages" is not, since the value must be above 10.
        // With a scale word or a percentage no counted word is needed, and "hundred" is a scale
        // word too.
        if (!IsFigure && *Value > 10) {
            const QRegularExpressionMatch Counted = counted_word_pattern().match(Text, WordsEnd);
            IsFigure = Counted.hasMatch() && !uncounted_words().contains(Counted.captured(1).toLower());
        }
        if (!IsFigure ||
            is_stated(Approved,
                      figure_key(QString::number(*Value, 'f', 0), IsPercent ? QStringLiteral("%") : QString()),
                      QString(), IsPercent ? QStringList() : counted_nouns(Text, WordsEnd))) {
            // The words were compared by value with a bare unit: "twelve thousand" becomes
            // "12000|", the key that "12,000" in a fact also gives, so a fact in digits covers the
            // same number written in words.
            continue;
        }
        Figures << DraftFigure{Start, Match.capturedEnd(0), Text.mid(Start, Match.capturedEnd(0) - Start)};
    }
    // The worded figures were added after all the digit ones. The sort restores the order of the
    // text, which mark_unapproved_figures relies on when it replaces from the end.
    std::sort(Figures.begin(), Figures.end(),
              [](const DraftFigure& Left, const DraftFigure& Right) { return Left.Start < Right.Start; });
    return Figures;
}

QStringList unapproved_figures(const QString& Text, const AIWritingPreferences& Preferences,
                               const QStringList& FurtherApproved) {
    QStringList Unapproved;
    for (const DraftFigure& Figure : find_unapproved_figures(Text, Preferences, FurtherApproved)) {
        // Each text is listed once, at its first place. The wording is compared and not the value,
        // so "20 km" and "20km" would both appear.
        if (!Unapproved.contains(Figure.Text)) {
            Unapproved << Figure.Text;
        }
    }
    return Unapproved;
}

// Collects the profile and grant-call texts whose figures a draft may repeat. Passed as
// FurtherApproved, the list also serves mark_unknown_identifiers, which is where the name, e-mail,
// website and account number take effect.
QStringList known_figure_texts(const NGOProfile& Profile, const GrantCall* Call) {
    QStringList Texts = {Profile.Mission,
                         Profile.VisionValues,
                         Profile.ApproachDescription,
                         Profile.FoundingStory,
                         Profile.AnnualBudget,
                         Profile.EstablishedYear,
                         Profile.Phone,
                         Profile.Address,
                         Profile.AIPreferences.ExtraFacts,
                         Profile.NGOName,
                         Profile.Email,
                         Profile.Website,
                         Profile.BankAccountNumber};
    Texts << Profile.Districts << Profile.Villages << Profile.Accreditations << Profile.Awards << Profile.Partnerships;
    for (const ImpactMetric& Metric : Profile.ImpactMetrics) {
        // Value and label go in as one text, so that "45" and "villages" are read together and the
        // figure covers villages and not just any 45.
        Texts << Metric.Value + u' ' + Metric.Label;
    }
    for (const FundingHistoryEntry& Entry : Profile.FundingHistory) {
        Texts << Entry.Amount;
    }
    for (const SuccessStory& Story : Profile.SuccessStories) {
        Texts << Story.Story;
    }
    for (const Milestone& Step : Profile.Milestones) {
        Texts << Step.Achievement;
    }
    for (const FlagshipProgramme& Programme : Profile.AIPreferences.Programmes) {
        Texts << Programme.Description;
    }
    for (const ProofPoint& Point : Profile.AIPreferences.ProofPoints) {
        Texts << Point.Claim << Point.Figure;
    }
    // Without a grant call the facts come from the profile alone.
    if (Call != nullptr) {
        Texts << Call->MaxFunding << Call->Description << Call->KeyPoints << Call->Title << Call->DonorName;
        if (Call->MaxFundingAmount.has_value()) {
            // Written out in full without decimals. The default format would turn 5000000 into
            // "5e+06", whose digits would match nothing in a draft.
            Texts << QString::number(*Call->MaxFundingAmount, 'f', 0);
        }
    }
    // Empty texts state nothing and would just add blank lines to the joined facts.
    Texts.removeAll(QString());
    return Texts;
}

namespace {

constexpr int MIN_PHONE_DIGITS = 8;

// Letters and digits only, lower case: "GB33 BUKB-2020" and "gb33bukb2020" are one.
QString identifier_key(const QString& Text) {
    QString Key;
    for (const QChar Character : Text) {
        if (Character.isLetterOrNumber()) {
            Key += Character.toLower();
        }
    }
    return Key;
}

// The patterns of details a donor acts on: where money goes and whom to write to. The
// capture "id" is the detail when the pattern also matches its label.
const QList<QRegularExpression>& identifier_patterns() {
    // The order is also a priority: a stretch of text marked through one pattern is taken, and a
    // later pattern that overlaps it is passed over.
    static const QList<QRegularExpression> Patterns = {
        // An e-mail address.
        unicode_pattern(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}")),
        // A web address.
        unicode_pattern(QStringLiteral("(?:https?://|www\\.)[^\\s<>\"\\]]*[^\\s<>\"\\].,;:!?)]")),
        // An IBAN: a country, two check digits, then groups of letters and digits.
        unicode_pattern(QStringLiteral("\\b[A-Z]{2}\\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\\b")),
        // A SWIFT or BIC code after its label.
        unicode_pattern(
            QStringLiteral("\\b(?:SWIFT|BIC)(?:/BIC)?(?: code)?:? (?<id>[A-Z]{6}[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\\b")),
        // Account digits after their label.
        unicode_pattern(QStringLiteral(
            "(?i)\\b(?:account|a/c|acct)(?: (?:number|no\\.?))?:? (?:is )?(?<id>\\d(?:[ -]?\\d){7,19})")),
        // A telephone number in its international form.
        unicode_pattern(QStringLiteral("(?<![\\w+])\\+\\d{1,3}(?:[ -]?\\(?\\d{1,5}\\)?){2,5}(?!\\w)")),
        // A company's or a funder's name: capitalised words closed by the word a name ends with.
        unicode_pattern(QStringLiteral(
            "\\b(?:The )?(?<id>(?:[A-Z][\\w&'-]*[ ]){1,4}(?:Holdings|Ltd|Limited|LLC|Inc|Corporation|Corp|"
            "GmbH|PLC|Plc|Bank|Foundation|Trust|Capital|Ventures))\\b")),
    };
    return Patterns;
}

// Text with every account, address, telephone number and organisation name found in none
// of Facts marked to confirm, and their number.
std::pair<QString, int> mark_unknown_identifiers(const QString& Text, const QStringList& Facts) {
    const QString Joined = Facts.join(QLatin1Char('\n'));
    // Facts are kept in two forms: in lower case for a literal search, and as one run of letters
    // and digits for details whose grouping differs.
    const QString LowerFacts = Joined.toLower();
    const QString FactKeys = identifier_key(Joined);
    const QList<std::pair<qsizetype, qsizetype>> Placeholders = find_placeholders(Text);
    QList<std::pair<qsizetype, qsizetype>> Found;
    // Two half-open spans overlap when each begins before the other ends. Both the placeholders
    // already in the text and the details found so far are tested, so marks are not nested and a
    // detail is not marked twice.
    const auto IsTaken = [&](qsizetype Start, qsizetype End) {
        const auto Overlaps = [Start, End](const auto& Span) { return Span.first < End && Start < Span.second; };
        return std::any_of(Placeholders.begin(), Placeholders.end(), Overlaps) ||
               std::any_of(Found.begin(), Found.end(), Overlaps);
    };
    for (const QRegularExpression& Pattern : identifier_patterns()) {
        const bool HasId = Pattern.namedCaptureGroups().contains(QStringLiteral("id"));
        QRegularExpressionMatchIterator Matches = Pattern.globalMatch(Text);
        while (Matches.hasNext()) {
            const QRegularExpressionMatch Match = Matches.next();
            // With an "id" group just the detail itself is marked, and a label such as "SWIFT
            // code:" stays readable outside the brackets. Group 0, the whole match, serves the
            // patterns without one.
            const int Group = HasId ? static_cast<int>(Pattern.namedCaptureGroups().indexOf(QStringLiteral("id"))) : 0;
            const qsizetype Start = Match.capturedStart(Group);
            const qsizetype End = Match.capturedEnd(Group);
            const QString Detail = Match.captured(Group);
            const QString Key = identifier_key(Detail);
            // A telephone number has eight digits at least; fewer are some other sign.
            if (IsTaken(Start, End) || (Detail.startsWith(u'+') && std::count_if(Key.begin(), Key.end(), [](QChar C) {
                                                                       return C.isDigit();
                                                                   }) < MIN_PHONE_DIGITS)) {
                continue;
            }
            // "1234-5678-90" in the draft is known when a fact holds "1234567890", because both
            // have the same key. The key must have at least 6 characters: in facts run together
            // without gaps, a shorter one could turn up by chance across two unrelated words.
            const bool IsKnown = LowerFacts.contains(Detail.toLower()) || (Key.size() >= 6 && FactKeys.contains(Key));
            if (!IsKnown) {
                Found.append({Start, End});
            }
        }
    }
    // The details were found pattern by pattern, so their order is not that of the text; the
    // replacement below needs rising positions.
    std::sort(Found.begin(), Found.end());
    QString Marked = Text;
    // From the last span to the first, so a longer replacement does not shift the spans still to
    // come. The detail is copied from Text, to which the positions belong, and not from the
    // changing Marked.
    for (auto Span = Found.crbegin(); Span != Found.crend(); ++Span) {
        Marked.replace(Span->first, Span->second - Span->first,
                       FIGURE_PLACEHOLDER_OPENING + Text.mid(Span->first, Span->second - Span->first) + u']');
    }
    return {Marked, static_cast<int>(Found.size())};
}

}  // namespace

// Returns the marked text and the number of marks added in this call. FurtherApproved serves
// twice, as the facts that make an identifier known and as a source of approved figures; the
// approved figures in Preferences do not make an identifier known.
std::pair<QString, int> mark_unapproved_figures(const QString& Given, const AIWritingPreferences& Preferences,
                                                const QStringList& FurtherApproved) {
    // Accounts, addresses and names first: their digits are then no figures of their own.
    const auto [Text, Identifiers] = mark_unknown_identifiers(Given, FurtherApproved);
    // Searches the text that already carries the identifier marks. The digits of a marked account
    // number now lie inside a placeholder and are skipped, so one detail gets one mark.
    const QList<DraftFigure> Figures = find_unapproved_figures(Text, Preferences, FurtherApproved);
    QString Marked = Text;
    // From the end, so the earlier offsets stay true.
    for (auto Figure = Figures.crbegin(); Figure != Figures.crend(); ++Figure) {
        Marked.replace(Figure->Start, Figure->End - Figure->Start, FIGURE_PLACEHOLDER_OPENING + Figure->Text + u']');
    }
    // Both kinds of mark are counted together; placeholders that were in the text before are not
    // part of the number.
    return {Marked, static_cast<int>(Figures.size()) + Identifiers};
}

int count_figures_to_confirm(const QString& Text) {
    int Count = 0;
    for (const auto& [Start, End] : find_placeholders(Text)) {
        // Other placeholders have another opening and are passed over. Marked accounts, addresses
        // and names use the same opening as figures, so they are counted here as well.
        if (QStringView(Text).mid(Start, End - Start).startsWith(FIGURE_PLACEHOLDER_OPENING)) {
            ++Count;
        }
    }
    return Count;
}

// ---- Organisation preview --------------------------------------------------------------

namespace {

// The opening sentence: the first piece is its subject, whatever it is.
QString opening_sentence(const QStringList& Pieces) {
    if (Pieces.isEmpty()) {
        return QString();
    }
    // A single piece has nothing to link with "is" and becomes a short sentence of its own. With
    // more pieces the result reads "Asha Trust is a registered trust, established in 1998."
    if (Pieces.size() == 1) {
        return Pieces.front() + u'.';
    }
    return Pieces.front() + QStringLiteral(" is ") + Pieces.mid(1).join(QStringLiteral(", ")) + u'.';
}

// The opening pieces; the rich form escapes each and sets the name in bold.
QStringList opening_pieces(const NGOProfile& Profile, bool IsRich) {
    // Escaping is applied to each user text before the "<b>" tags are put around it, so the tags
    // stay markup. The plain form leaves the text alone, as entities would show up there as
    // written.
    const auto Shape = [IsRich](const QString& Text) { return IsRich ? html_escape(Text) : Text; };
    QStringList Pieces;
    if (!is_blank(Profile.NGOName)) {
        const QString Name = Shape(trim_unicode(Profile.NGOName));
        Pieces << (IsRich ? QStringLiteral("<b>") + Name + QStringLiteral("</b>") : Name);
    }
    if (!Profile.RegistrationType.isEmpty()) {
        Pieces << QStringLiteral("a registered ") + Shape(Profile.RegistrationType.toLower());
    }
    if (!is_blank(Profile.EstablishedYear)) {
        Pieces << QStringLiteral("established in ") + Shape(trim_unicode(Profile.EstablishedYear));
    }
    const QString Geography = geography_text(Profile);
    if (!Geography.isEmpty()) {
        Pieces << QStringLiteral("working in ") + Shape(Geography);
    }
    return Pieces;
}

}  // namespace

// Each part of the profile that has text becomes one paragraph with its label, in a fixed order
// and with a blank line between. Nothing is cut, because this is a preview for reading and has no
// token allowance.
QString compose_about_the_organization(const NGOProfile& profile) {
    QStringList Paragraphs;
    const QString Opening = opening_sentence(opening_pieces(profile, false));
    if (!Opening.isEmpty()) {
        Paragraphs << Opening;
    }
    if (!is_blank(profile.Mission)) {
        Paragraphs << QStringLiteral("Mission: ") + trim_unicode(profile.Mission);
    }
    if (!is_blank(profile.VisionValues)) {
        Paragraphs << QStringLiteral("Vision: ") + trim_unicode(profile.VisionValues);
    }
    if (!profile.FocusAreas.isEmpty()) {
        Paragraphs << QStringLiteral("Focus areas: ") + profile.FocusAreas.join(QStringLiteral(", ")) + u'.';
    }
    if (!is_blank(profile.FoundingStory)) {
        Paragraphs << trim_unicode(profile.FoundingStory);
    }
    if (!is_blank(profile.ApproachDescription)) {
        Paragraphs << QStringLiteral("Approach: ") + trim_unicode(profile.ApproachDescription);
    }
    QStringList Metrics;
    for (const ImpactMetric& Metric : profile.ImpactMetrics) {
        if (metric_is_kept(Metric)) {
            // The preview trims only the ends of the whole item, not each half.
            Metrics << trim_unicode(Metric.Value + u' ' + Metric.Label);
        }
    }
    if (!Metrics.isEmpty()) {
        Paragraphs << QStringLiteral("Impact to date: ") + Metrics.join(QStringLiteral(", ")) + u'.';
    }
    // Decided by the paragraphs themselves: if no part of the profile gave one, the reader gets a
    // hint on what to fill in instead of an empty preview.
    return Paragraphs.isEmpty() ? PREVIEW_EMPTY_TEXT : Paragraphs.join(QStringLiteral("\n\n"));
}

namespace ngo_profile_ai {

QString _rich_paragraphs(const QString& Text) {
    QString Html;
    // One split takes in several blank lines at once, and the trim before it keeps line breaks at
    // the ends from giving empty blocks.
    for (const QString& Part : trim_unicode(Text).split(BLANK_LINE_GAP)) {
        const QString Block = trim_unicode(Part);
        if (Block.isEmpty()) {
            continue;
        }
        QString Body;
        // "Water: wells and pumps" gives a bold "Water:" followed by the rest. A block without
        // such a label goes in as plain text.
        const QRegularExpressionMatch LeadIn = LEAD_IN_PATTERN.match(Block);
        if (LeadIn.hasMatch()) {
            // Escape first, so that the inserted tags are never escaped.
            Body = QStringLiteral("<b>") + html_escape(trim_unicode(LeadIn.captured(1))) + QStringLiteral(":</b> ") +
                   html_escape(trim_unicode(LeadIn.captured(2))).replace(u'\n', QStringLiteral("<br>"));
        } else {
            // A line break inside a block becomes "<br>" after the escaping; in the other order
            // the tag would be escaped and shown as text.
            Body = html_escape(Block).replace(u'\n', QStringLiteral("<br>"));
        }
        Html += QStringLiteral("<p>") + Body + QStringLiteral("</p>");
    }
    return Html;
}

}  // namespace ngo_profile_ai

QString compose_about_the_organization_html(const NGOProfile& profile) {
    QStringList Parts = {PREVIEW_CSS, QStringLiteral("<h1>About the Organization</h1>")};
    // Set by the opening sentence and by each section, but not by the line under the title or the
    // tagline. A profile with nothing but a tagline therefore still gets the hint to fill in more.
    bool HasBody = false;

    QStringList SubBits;
    if (!profile.RegistrationType.isEmpty()) {
        SubBits << html_escape(profile.RegistrationType);
    }
    if (!is_blank(profile.EstablishedYear)) {
        SubBits << QStringLiteral("Est. ") + html_escape(trim_unicode(profile.EstablishedYear));
    }
    const QString Geography = geography_text(profile);
    if (!Geography.isEmpty()) {
        SubBits << html_escape(Geography);
    }
    if (!SubBits.isEmpty()) {
        Parts << QStringLiteral("<p class=\"sub\">") + SubBits.join(QStringLiteral(" \u00b7 ")) +
                     QStringLiteral("</p>");
    }

    const QString Opening = opening_sentence(opening_pieces(profile, true));
    if (!Opening.isEmpty()) {
        Parts << QStringLiteral("<p>") + Opening + QStringLiteral("</p>");
        HasBody = true;
    }
    if (!is_blank(profile.Tagline)) {
        Parts << QStringLiteral("<p class=\"tagline\">&ldquo;") + html_escape(trim_unicode(profile.Tagline)) +
                     QStringLiteral("&rdquo;</p>");
    }

    // The title is escaped here, so "Vision & Values" can be passed as plain text. InnerHtml is
    // inserted as it stands, so each caller must escape the profile's text before building it.
    const auto Section = [&](const QString& Title, const QString& InnerHtml) {
        Parts << QStringLiteral("<h2>") + html_escape(Title) + QStringLiteral("</h2>") + InnerHtml;
        HasBody = true;
    };
    if (!is_blank(profile.Mission)) {
        Section(QStringLiteral("Mission"), ngo_profile_ai::_rich_paragraphs(profile.Mission));
    }
    if (!is_blank(profile.VisionValues)) {
        Section(QStringLiteral("Vision & Values"), ngo_profile_ai::_rich_paragraphs(profile.VisionValues));
    }
    if (!profile.FocusAreas.isEmpty()) {
        QString List = QStringLiteral("<ul>");
        for (const QString& Area : profile.FocusAreas) {
            List += QStringLiteral("<li>") + html_escape(Area) + QStringLiteral("</li>");
        }
        Section(QStringLiteral("Focus Areas"), List + QStringLiteral("</ul>"));
    }
    if (!profile.Sdgs.isEmpty()) {
        QString List = QStringLiteral("<ul>");
        for (const QString& Goal : profile.Sdgs) {
            // "6 Clean Water & Sanitation": the number before the first space, the title after.
            const qsizetype Space = Goal.indexOf(u' ');
            // Without a space the whole entry is taken as the number and the title stays empty. A
            // title that contains spaces stays in one piece, because just the first space divides.
            const QString Number = Space < 0 ? Goal : Goal.left(Space);
            const QString Title = Space < 0 ? QString() : Goal.mid(Space + 1);
            List += QStringLiteral("<li><b>SDG ") + html_escape(Number) + QStringLiteral("</b> &mdash; ") +
                    html_escape(Title) + QStringLiteral("</li>");
        }
        Section(QStringLiteral("Sustainable Development Goals"), List + QStringLiteral("</ul>"));
    }
    if (!is_blank(profile.FoundingStory)) {
        Section(QStringLiteral("Our Story"), ngo_profile_ai::_rich_paragraphs(profile.FoundingStory));
    }
    if (!is_blank(profile.ApproachDescription)) {
        Section(QStringLiteral("Our Approach"), ngo_profile_ai::_rich_paragraphs(profile.ApproachDescription));
    }
    // The rows are collected before the section is opened, so that a profile whose metrics are all
    // blank gets no heading above an empty table.
    QString Rows;
    for (const ImpactMetric& Metric : profile.ImpactMetrics) {
        if (metric_is_kept(Metric)) {
            Rows += QStringLiteral("<tr><td class=\"metric\">") + html_escape(trim_unicode(Metric.Value)) +
                    QStringLiteral("</td><td>") + html_escape(trim_unicode(Metric.Label)) +
                    QStringLiteral("</td></tr>");
        }
    }
    if (!Rows.isEmpty()) {
        Section(QStringLiteral("Impact to Date"), QStringLiteral("<table>") + Rows + QStringLiteral("</table>"));
    }

    if (!HasBody) {
        // Whatever was collected in Parts is dropped, the title included; just the styles and the
        // hint are returned.
        return PREVIEW_CSS + PREVIEW_EMPTY_HTML;
    }
    return Parts.join(QString());
}
