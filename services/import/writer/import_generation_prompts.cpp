// Fact packs and the prompts of the three writing modes.

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "services/ai/ai_content_guard.h"
#include "services/ai/ai_prompt_builder.h"
#include "services/import/writer/import_brief.h"
#include "services/import/writer/import_generation.h"
#include "services/quality/grantsmanship.h"
#include "services/quality/proposal_house_rules.h"
#include "utils/code_points.h"

namespace {

// The one fact that facts_for_role keeps for each role. It does not count as content there: a pack
// holding nothing else triggers a wider choice of facts.
const QString ALWAYS = QStringLiteral("NGOName");
const QString FACTS_RULE =
    QStringLiteral("Use only the facts given. Never state a number, date, place or name that is not in the facts.");
const QString FIGURE_FORMAT = QStringLiteral(
    "the figure alone (the amount with its currency, the number or the date), no sentence and no other words");
// Sets only the token budget of a figure answer: num_predict_for(4) computes 7 + 40 = 47 before
// clamping.
constexpr int FIGURE_WORDS = 4;
const QString BLUEPRINT_TONE = QStringLiteral("neutral and confident, formal, written as \"we\"");

// Maps a paragraph role to the facts that suit it. An empty list, as for "detail" and "list", acts
// like an unknown role: facts_for_role finds nothing to pick and falls back to all the allowed
// facts. The table is built on first use and shared by later calls.
const QHash<QString, QStringList>& ROLE_FIELDS() {
    static const QHash<QString, QStringList> Table = {
        {QStringLiteral("evidence"),
         {"ImpactMetrics", "ProofPoints", "FundingHistory", "SuccessStories", "AnnualBudget"}},
        {QStringLiteral("context"),
         {"Districts", "State", "Country", "Villages", "IsAspirationalDistrict", "Mission", "FocusAreas",
          "GrantCall.KeyPoints", "NGOName"}},
        {QStringLiteral("reasoning"),
         {"GrantCall.KeyPoints", "FocusAreas", "Districts", "State", "IsAspirationalDistrict", "Mission"}},
        {QStringLiteral("approach"), {"ApproachDescription", "FlagshipProgrammes", "TeamMembers", "Partnerships"}},
        {QStringLiteral("detail"), {}},
        {QStringLiteral("list"), {}},
        {QStringLiteral("closing"),
         {"GrantCall.Title", "GrantCall.DonorName", "GrantCall.MaxFunding", "Mission", "NGOName"}},
        {QStringLiteral("call to action"),
         {"GrantCall.Title", "GrantCall.DonorName", "GrantCall.MaxFunding", "Mission"}},
    };
    return Table;
}

// Display names for fact keys, handed to the brief in all three modes. Keys such as Districts and
// Mission have no entry, so a reader of the table has to cope with a missing one.
const QHash<QString, QString>& FIELD_LABELS() {
    static const QHash<QString, QString> Table = {
        {"NGOName", "Organisation"},
        {"GrantCall.Title", "Donor's programme (name it only in a cover letter)"},
        {"GrantCall.DonorName", "Donor"},
        {"GrantCall.MaxFunding", "Amount available"},
        {"GrantCall.KeyPoints", "Donor priorities"},
        {"GrantCall.Deadline", "Deadline"},
        {"IsAspirationalDistrict", "Aspirational (priority) district"},
        {"ApproachDescription", "Approach"},
        {"FlagshipProgrammes", "Programmes"},
        {"ImpactMetrics", "Results so far"},
        {"ProofPoints", "Proof points"},
        {"TeamMembers", "Team"},
        {"FundingHistory", "Past funding"},
        {"FocusAreas", "Focus areas"},
        {"EstablishedYear", "Established"},
        {"SuccessStories", "Stories"},
    };
    return Table;
}

// Turns a label of a pattern's sentence plan into a phrase for the prompt. An unknown label still
// yields a phrase, so the order list keeps one entry per planned sentence.
QString sentence_job(const QString& Label) {
    static const QHash<QString, QString> Jobs = {
        {"context", "sets the scene"},
        {"evidence", "gives a fact or figure from the facts"},
        {"cause", "explains why"},
        {"effect", "says what follows from it"},
        {"contrast", "draws a contrast"},
        {"plan", "says what will be done"},
        {"call to action", "asks for support"},
        {"claim", "makes the main point"},
    };
    return Jobs.value(Label, QStringLiteral("adds a detail"));
}

QString role_job(const QString& Role) {
    static const QHash<QString, QString> Jobs = {
        {"context", "describes the setting and the need"},
        {"evidence", "shows results with facts"},
        {"reasoning", "explains why the work matters"},
        {"approach", "explains how the work is done"},
        {"detail", "explains the work in detail"},
        {"list", "lists the points"},
        {"closing", "closes the section"},
        {"call to action", "asks for support"},
    };
    return Jobs.value(Role, QStringLiteral("explains the work"));
}

// A value of over 300 code points: its first 300, back to before the last ";" among them.
QString clipped(const QString& Value) {
    if (code_point_count(Value) <= FACT_VALUE_MAX_CHARS) {
        return Value;
    }
    // Cutting by code points keeps a character outside the basic plane whole, where a cut by
    // QString length could split its surrogate pair.
    const QString Head = left_code_points(Value, FACT_VALUE_MAX_CHARS);
    const qsizetype Semicolon = Head.lastIndexOf(QLatin1Char(';'));
    // Dropping the tail after the last semicolon avoids a half-finished list item: with that
    // semicolon at index 280, the first 280 units stay. Without a semicolon the cut may fall
    // inside a word.
    return Semicolon >= 0 ? Head.left(Semicolon) : Head;
}

// The call's own words among the facts, which reach the model as quoted material.
const QStringList CALL_TEXT_FACTS = {QStringLiteral("GrantCall.Title"), QStringLiteral("GrantCall.DonorName"),
                                     QStringLiteral("GrantCall.KeyPoints")};

// Common last step of the three prompt builders, so the call's texts are quoted whichever mode
// runs. Mode and the type passed as Options belong together: MODE_PATTERN with PatternOptions,
// MODE_REQUIREMENT with RequirementOptions, MODE_BLUEPRINT with BlueprintOptions.
std::unique_ptr<SectionBrief> brief(const QString& Mode, const QString& Section, const QString& Purpose,
                                    const FactList& Facts, const QStringList& FailedChecks,
                                    const QStringList& AlreadySaid, const BriefOptions& Options) {
    // Works on a copy, since the loop rewrites values in place and the caller's list must stay as
    // it was.
    FactList Fenced = Facts;
    for (auto& [Key, Value] : Fenced) {
        // Empty values are left alone, so a missing title or donor name does not turn into a
        // quotation of nothing.
        if (CALL_TEXT_FACTS.contains(Key) && !Value.isEmpty()) {
            Value = quoted_material(Value);
        }
    }
    return SectionBriefFactory::create(
        Mode, BriefInput{Section, Purpose, Fenced, FIELD_LABELS(), FailedChecks, AlreadySaid}, Options);
}

}  // namespace

// Builds the pack in three steps: drop what the section may not mention, pick what the role wants,
// then clip and cap by length. The order of Facts is kept throughout, so it decides which facts
// survive the cap.
FactList facts_for_role(const FactList& Facts, const QString& Role, const std::optional<QString>& SectionKey) {
    // Lower-cased for the lookups in both section sets. Without a section key the lookup uses an
    // empty string.
    const QString Key = SectionKey.value_or(QString()).toLower();
    const bool IsTitleAllowed = GRANT_TITLE_SECTIONS.contains(Key);
    const bool IsMissionAllowed = MISSION_SECTIONS.contains(Key);
    // The grant title rule holds in either pass; only the mission rule can be switched off through
    // HasMissionRule.
    const auto Usable = [&](bool HasMissionRule) {
        FactList Kept;
        for (const auto& Fact : Facts) {
            if ((!IsTitleAllowed && GRANT_TITLE_FIELDS.contains(Fact.first)) ||
                (HasMissionRule && !IsMissionAllowed && MISSION_FIELDS.contains(Fact.first))) {
                continue;
            }
            Kept.append(Fact);
        }
        return Kept;
    };
    FactList Allowed = Usable(true);
    // all_of is also true for an empty list, so the second pass runs when no fact at all was left,
    // not just when the name stands alone.
    if (std::all_of(Allowed.cbegin(), Allowed.cend(), [](const auto& Fact) { return Fact.first == ALWAYS; })) {
        // Nothing but the name would be left: mission and vision come back.
        Allowed = Usable(false);
    }
    const QStringList Wanted = ROLE_FIELDS().value(Role);
    FactList Picked;
    qsizetype AlwaysPresent = 0;
    for (const auto& Fact : Allowed) {
        AlwaysPresent += Fact.first == ALWAYS ? 1 : 0;
        if (Fact.first == ALWAYS || Wanted.contains(Fact.first)) {
            Picked.append(Fact);
        }
    }
    // Compares with the number of name facts, so a pick of names alone counts as empty. For role
    // "detail" with NGOName and two other allowed facts, Picked has 1 entry and AlwaysPresent is
    // 1, so all three are taken.
    if (Picked.size() <= AlwaysPresent) {
        Picked = Allowed;
    }
    FactList Pack;
    qsizetype Total = 0;
    for (const auto& [Name, Value] : Picked) {
        const QString Clipped = clipped(Value);
        Total += code_point_count(Clipped);
        // The first fact that would pass the limit ends the pack, and later ones are not tried
        // even if they are shorter. A total equal to the limit still fits. Only clipped values
        // count, not the names.
        if (Total > FACT_PACK_MAX_CHARS) {
            break;
        }
        Pack.append({Name, Clipped});
    }
    return Pack;
}

// Converts a word target into a token limit for the reply, with 40 tokens of headroom. For 25
// words: 25 * 1.4 * 1.3 = 45.5, cut to 45, plus 40 gives 85, then clamped to the allowed range.
int num_predict_for(int Words) {
    const double Tokens = double(Words) * 1.4 * 1.3;
    return std::clamp(int(Tokens) + 40, MIN_NUM_PREDICT, MAX_NUM_PREDICT);
}

// Describes one paragraph or list in the shape of Pattern. Options.Kind decides between the two
// forms, and Words feeds the token limit in both.
PromptTriple build_pattern_prompt(const QString& Heading, const std::optional<QString>& SectionKey,
                                  const ParagraphPattern& Pattern, const FactList& Facts,
                                  const PatternPromptOptions& Options) {
    using namespace import_generation;
    const QString Purpose = purpose_for(SectionKey.value_or(QString()), Heading);
    PatternOptions Shape;
    Shape.Tone = _tone_text(Pattern);
    int Words = 0;
    if (Options.Kind == QLatin1String("bullet") || Options.Kind == QLatin1String("number")) {
        // This estimate sizes the reply and is not put into Shape. Five items of 8 words give 40;
        // three items of 4 words count as 3 * 6 = 18 and are raised to 30.
        Words = std::max(30, Options.Items * std::max(Options.WordsPerItem, 6));
        Shape.Format = QStringLiteral("list");
        Shape.Items = Options.Items;
        Shape.WordsPerItem = Options.WordsPerItem;
    } else {
        Words = std::max(Pattern.Words, 25);
        for (const QString& Label : Pattern.SentencePlan) {
            Shape.Order.append(sentence_job(Label));
        }
        // A pattern without a sentence plan still gets one step, "sets the scene", so the order is
        // not empty.
        if (Shape.Order.isEmpty()) {
            Shape.Order.append(sentence_job(QStringLiteral("context")));
        }
        Shape.Job = role_job(Pattern.Role);
        Shape.Sentences = std::max(Pattern.Sentences, 1);
        Shape.Words = Words;
        Shape.ReasoningOrder = Pattern.Connectives;
    }
    const auto Brief = brief(MODE_PATTERN, Heading, Purpose, Facts, Options.FailedChecks, Options.AlreadySaid, Shape);
    return {_system_prompt(Options.SkillText), Brief->user_prompt(), num_predict_for(Words)};
}

// Describes the answer to one question of a form. Words starts from the target, is replaced by a
// limit in words or characters, and is replaced again for a figure, so the order of these steps
// matters.
PromptTriple build_requirement_prompt(const Requirement& Asked, const std::optional<QString>& SectionKey,
                                      const FactList& Facts, const RequirementPromptOptions& Options) {
    int Words = Options.TargetWords == 0 ? 200 : Options.TargetWords;
    QString Limit;
    if (Asked.LimitMax != 0) {
        if (Asked.LimitUnit == QLatin1String("words")) {
            Words = int(Asked.LimitMax);
        } else if (Asked.LimitUnit == QLatin1String("characters")) {
            // Reckons six characters to a word, with a floor of 15 words: 600 characters give 100
            // words, 60 characters give 15 rather than 10.
            Words = std::max(15, int(Asked.LimitMax / 6));
        }
        // The prompt states the limit in its own unit, such as "600 characters", even where Words
        // was converted. A limit in some other unit is still stated but leaves Words at the
        // target.
        Limit = QString::number(Asked.LimitMax) + QLatin1Char(' ') + Asked.LimitUnit;
    }
    QString Format = QStringLiteral("prose paragraphs separated by a blank line");
    if (Asked.Format == QLatin1String("bullets")) {
        Format = QStringLiteral("a list, one item per line, each starting with '- '");
    } else if (Asked.Format == QLatin1String("yes/no")) {
        Format = QStringLiteral("start with Yes or No, then one sentence of explanation");
    } else if (Asked.Format == QLatin1String("figure")) {
        // A field for an amount, a number or a date takes that alone: the form has no room
        // for a sentence, and the donor reads the figure.
        Format = FIGURE_FORMAT;
        Words = FIGURE_WORDS;
    }
    // A purpose is looked up only when no points to cover are given. The lookup takes the question
    // as asked, before quoting changes its text.
    const QString Purpose =
        Asked.MustCover.isEmpty() ? purpose_for(SectionKey.value_or(QString()), Asked.Question) : QString();
    // The question and the points to cover are the donor's form's words: quoted material.
    const QString Question = Asked.Question.isEmpty() ? QString() : quoted_material(Asked.Question);
    QStringList Cover;
    for (const QString& Point : Asked.MustCover) {
        // Blank points stay in place unquoted, so Cover keeps the length and order of MustCover.
        Cover << (Point.isEmpty() ? Point : quoted_material(Point));
    }
    const RequirementOptions Shape{Question, Cover, Limit, Words, Format};
    const auto Brief =
        brief(MODE_REQUIREMENT, Question, Purpose, Facts, Options.FailedChecks, Options.AlreadySaid, Shape);
    return {import_generation::_system_prompt(Options.SkillText), Brief->user_prompt(), num_predict_for(Words)};
}

PromptTriple build_blueprint_prompt(const QString& Heading, const std::optional<QString>& SectionKey,
                                    const FactList& Facts, int Paragraphs, int Words, const QStringList& Parts,
                                    const BlueprintPromptOptions& Options) {
    // Filled by position: Paragraphs and Words are both int, so swapping them would compile and
    // silently change the request.
    const BlueprintOptions Shape{Paragraphs, Words, Parts, BLUEPRINT_TONE};
    const auto Brief = brief(MODE_BLUEPRINT, Heading, purpose_for(SectionKey.value_or(QString()), Heading), Facts,
                             Options.FailedChecks, Options.AlreadySaid, Shape);
    return {import_generation::_system_prompt(Options.SkillText), Brief->user_prompt(), num_predict_for(Words)};
}

namespace import_generation {

// Joins the standing rules into one line of text, with SAFETY_SUFFIX last, after the caller's
// SkillText. Blank parts are skipped, so an empty SkillText leaves no double space.
QString _system_prompt(const QString& SkillText) {
    QStringList Parts;
    for (const QString& Part :
         {PERSONA_EDITOR_IN_CHIEF, CRAFT_RULES, HOUSE_RULES, FACTS_RULE, SkillText, SAFETY_SUFFIX}) {
        const QString Trimmed = Part.trimmed();
        if (!Trimmed.isEmpty()) {
            Parts.append(Trimmed);
        }
    }
    return Parts.join(QLatin1Char(' '));
}

// Tentative and neutral stances both become "neutral and confident"; other stances pass through
// unchanged. A voice that is neither third-person nor impersonal is written as "we".
QString _tone_line(const ParagraphPattern& Pattern) {
    const bool IsCalm = Pattern.Stance == QLatin1String("tentative") || Pattern.Stance == QLatin1String("neutral");
    const QString Stance = IsCalm ? QStringLiteral("neutral and confident") : Pattern.Stance;
    QString Voice = QStringLiteral("written as \"we\"");
    if (Pattern.Voice == QLatin1String("third-person")) {
        Voice = QStringLiteral("written about the organisation: name it once, then \"the organisation\" or \"it\"");
    } else if (Pattern.Voice == QLatin1String("impersonal")) {
        Voice = QStringLiteral("impersonal");
    }
    return QStringLiteral("Tone: ") + Stance + QStringLiteral(", ") + Pattern.Register + QStringLiteral(", ") + Voice +
           QLatin1Char('.');
}

QString _tone_text(const ParagraphPattern& Pattern) {
    // Skips the six characters of "Tone: ", so this number must change with that prefix. "Tone:
    // neutral and confident, formal, impersonal." becomes "neutral and confident, formal,
    // impersonal", the same form as BLUEPRINT_TONE.
    QString Text = _tone_line(Pattern).mid(6);
    while (Text.endsWith(QLatin1Char('.'))) {
        Text.chop(1);
    }
    return Text;
}

}  // namespace import_generation
