/*
 * Turns the input for one section into the prompt text sent to the model. The factory picks a
 * subclass by mode, and the base constructor cleans facts, checks and earlier points once. After
 * that user_prompt() calls to_json(), which serialises through to_dict(), where the subclass's
 * body() is spliced in. Trimming changes the brief itself, so the facts and points left after
 * to_json() are those the model sees.
 */
#include "services/import/writer/import_brief.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/ai/ai_model_manager.h"
#include "services/quality/proposal_house_rules.h"
#include "utils/code_points.h"

// Stands as a string where the facts object would be, so "facts", which INSTRUCTION refers to, is
// present even when no fact was given.
const QString NO_FACTS =
    QStringLiteral("none given: write only general sentences about the purpose, with no numbers or names");

namespace {

const QString UNTITLED = QStringLiteral("Untitled section");

// Zero and false are not empty here; drop_empty() tests for them separately, and only for object
// members.
bool is_empty_value(const JsonValue& Value) {
    return Value.is_null() || (Value.is_string() && Value.to_string().isEmpty()) ||
           ((Value.is_array() || Value.is_object()) && Value.size() == 0);
}

// Leaves out empty members and zeros of objects, and empty elements of arrays (judged
// before their own cleaning, zeros kept).
JsonValue drop_empty(const JsonValue& Value) {
    if (Value.is_object()) {
        JsonValue::Object Kept;
        for (const auto& [Key, Member] : Value.members()) {
            // Cleaned before it is judged, so an object whose members all vanish goes too:
            // {"write": {"words": 0}} becomes {"write": {}} and then {}.
            const JsonValue Clean = drop_empty(Member);
            const bool IsZero =
                (Clean.is_number() && Clean.to_double() == 0.0) || (Clean.is_bool() && !Clean.to_bool());
            if (!is_empty_value(Clean) && !IsZero) {
                Kept.append({Key, Clean});
            }
        }
        return JsonValue(Kept);
    }
    if (Value.is_array()) {
        JsonValue::Array Kept;
        for (const JsonValue& Item : Value.items()) {
            if (!is_empty_value(Item)) {
                // An element such as {"a": ""} has one member, so it passes the test and stays in
                // the array as {}.
                Kept.append(drop_empty(Item));
            }
        }
        return JsonValue(Kept);
    }
    return Value;
}

JsonValue texts(const QStringList& List) {
    return JsonValue(JsonValue::Array(List.cbegin(), List.cend()));
}

}  // namespace

// Line breaks and runs of blanks become single spaces before the text is split into sentences.
// With Words = 14, a first sentence of 16 words gives its first 14 and "…", and one of 14 comes
// back whole. Text without a sentence gives an empty string, which the constructor skips.
QString summarise_point(const QString& Text, int Words) {
    static const QRegularExpression WhiteSpace(QStringLiteral("\\s+"));
    const QStringList Sentences = split_sentences(Text.split(WhiteSpace, Qt::SkipEmptyParts).join(QLatin1Char(' ')));
    if (Sentences.isEmpty()) {
        return {};
    }
    const QStringList SentenceWords = Sentences.first().split(WhiteSpace, Qt::SkipEmptyParts);
    // The clamp matters because mid() takes a length of -1 as "all the rest".
    const QString Short = SentenceWords.mid(0, std::max(0, Words)).join(QLatin1Char(' '));
    return SentenceWords.size() > Words ? Short + QStringLiteral("\u2026") : Short;
}

SectionBrief::SectionBrief(const BriefInput& Input)
    : Section(Input.Section.isEmpty() ? UNTITLED : Input.Section), Purpose(Input.Purpose) {
    for (const auto& [Key, Value] : Input.Facts) {
        // Skipped before the label lookup, so a later empty value can't wipe out an earlier one
        // under the same label.
        if (Value.isEmpty()) {
            continue;
        }
        const QString Label = Input.Labels.value(Key, Key);
        // Two keys may share a label. With a = "X" and b = "Y" both labelled "Name", one entry
        // remains, in a's place, with the value "Y". The order matters because to_json() drops
        // facts from the end.
        auto Found = std::find_if(Facts.begin(), Facts.end(), [&](const auto& Entry) { return Entry.first == Label; });
        if (Found == Facts.end()) {
            Facts.append({Label, Value});
        } else {
            Found->second = Value;
        }
    }
    for (const QString& Check : Input.FailedChecks) {
        if (!Check.isEmpty() && !FailedChecks.contains(Check)) {
            FailedChecks.append(Check);
        }
    }
    for (const QString& Point : Input.AlreadySaid) {
        // The points past the first few kept would be summarised for nothing.
        if (AlreadySaid.size() >= MAX_ALREADY_SAID) {
            break;
        }
        const QString Short = summarise_point(Point);
        // A point whose short form is empty takes no slot, so a later one can still fill it.
        if (!Short.isEmpty() && AlreadySaid.size() < MAX_ALREADY_SAID) {
            AlreadySaid.append(Short);
        }
    }
}

QString SectionBrief::mode() const {
    return {};
}

JsonValue::Object SectionBrief::body() const {
    return {};
}

// Members keep the order in which they are appended. Cleaning comes last and covers what body()
// returned, so the subclasses can hand over unset strings, zero counts and empty lists without
// checking them.
JsonValue SectionBrief::to_dict() const {
    JsonValue::Object Members{{QStringLiteral("section"), Section},
                              {QStringLiteral("purpose"), Purpose ? JsonValue(*Purpose) : JsonValue()}};
    // Appends the members of body() one by one, so the mode's keys stand beside "section" and
    // "facts", not in an object of their own.
    Members.append(body());
    JsonValue FactData = JsonValue(NO_FACTS);
    if (!Facts.isEmpty()) {
        JsonValue::Object Labelled;
        for (const auto& [Label, Value] : Facts) {
            Labelled.append({Label, Value});
        }
        FactData = JsonValue(Labelled);
    }
    Members.append({QStringLiteral("facts"), FactData});
    Members.append({QStringLiteral("already_said"), texts(AlreadySaid)});
    Members.append({QStringLiteral("fix"), texts(FailedChecks)});
    return drop_empty(JsonValue(Members));
}

QString SectionBrief::_dump() const {
    return write_json(to_dict(), JsonStyle::Brief);
}

// Measures the whole text again after each removal. With three facts and 2,500 code points,
// dropping a fact that takes 60 leaves 2,440, and dropping another that takes 50 leaves 2,390,
// which fits with one fact left. Section, purpose, body and failed checks are never cut, so the
// result can still exceed BRIEF_MAX_CHARS.
QString SectionBrief::to_json() {
    QString Text = _dump();
    // Stops at one fact: removing the last would put NO_FACTS in its place and tell the model that
    // none were given.
    while (code_point_count(Text) > BRIEF_MAX_CHARS && Facts.size() > 1) {
        Facts.removeLast();
        WasTrimmed = true;
        Text = _dump();
    }
    while (code_point_count(Text) > BRIEF_MAX_CHARS && !AlreadySaid.isEmpty()) {
        AlreadySaid.removeLast();
        WasTrimmed = true;
        Text = _dump();
    }
    return Text;
}

QString SectionBrief::user_prompt() {
    // Must come before WasTrimmed is read, since to_json() sets it. The flag is never reset here,
    // so a further call on a trimmed brief logs again. The limit covers the JSON alone, not the
    // instruction lines added below.
    const QString Json = to_json();
    if (WasTrimmed) {
        log_ai_error(QStringLiteral("ai_brief_trimmed:") + left_code_points(Section, 40));
    }
    QStringList Lines{INSTRUCTION};
    if (!FailedChecks.isEmpty()) {
        Lines.append(FIX_LINE);
    }
    Lines.append(Json);
    return Lines.join(QLatin1Char('\n'));
}

PatternBrief::PatternBrief(const BriefInput& Input, const PatternOptions& Given)
    : SectionBrief(Input), Options(Given) {}

QString PatternBrief::mode() const {
    return MODE_PATTERN;
}

JsonValue::Object PatternBrief::body() const {
    JsonValue::Object Write;
    // Only the exact text "list" selects this form; any other Format gives the paragraph form,
    // which sends "one paragraph" and not the option's own text. Counts left at 0 are dropped in
    // to_dict().
    if (Options.Format == QLatin1String("list")) {
        Write = {{QStringLiteral("format"), QStringLiteral("list")},
                 {QStringLiteral("items"), Options.Items},
                 {QStringLiteral("words_per_item"), Options.WordsPerItem},
                 {QStringLiteral("rule"),
                  QStringLiteral("one item per line, each line starting with '- ', no introduction")}};
    } else {
        Write = {{QStringLiteral("format"), QStringLiteral("one paragraph")},
                 {QStringLiteral("sentences"), Options.Sentences},
                 {QStringLiteral("words"), Options.Words},
                 {QStringLiteral("order"), texts(Options.Order)}};
    }
    return {{QStringLiteral("job"), Options.Job},
            {QStringLiteral("write"), JsonValue(Write)},
            {QStringLiteral("tone"), Options.Tone},
            {QStringLiteral("reasoning_order"), texts(Options.ReasoningOrder)}};
}

RequirementBrief::RequirementBrief(const BriefInput& Input, const RequirementOptions& Given)
    : SectionBrief(Input), Options(Given) {}

QString RequirementBrief::mode() const {
    return MODE_REQUIREMENT;
}

JsonValue::Object RequirementBrief::body() const {
    JsonValue::Object Members{{QStringLiteral("question"), Options.Question},
                              {QStringLiteral("cover_in_order"), texts(Options.Cover)},
                              {QStringLiteral("format"), Options.Format}};
    // Without points "cover_in_order" is dropped as empty, and the rule would refer to nothing.
    if (!Options.Cover.isEmpty()) {
        Members.append({QStringLiteral("cover_rule"), QStringLiteral("use the donor's own words for each point")});
    }
    // A limit replaces the word count, so the model never gets two lengths: "250 words" is sent as
    // "250 words, never more" and Words is ignored.
    if (!Options.Limit.isEmpty()) {
        Members.append({QStringLiteral("limit"), Options.Limit + QStringLiteral(", never more")});
    } else {
        Members.append({QStringLiteral("words"), Options.Words});
    }
    return Members;
}

BlueprintBrief::BlueprintBrief(const BriefInput& Input, const BlueprintOptions& Given)
    : SectionBrief(Input), Options(Given) {}

QString BlueprintBrief::mode() const {
    return MODE_BLUEPRINT;
}

// A default-made brief asks for 3 paragraphs and 300 words; an empty Cover or Tone disappears in
// to_dict().
JsonValue::Object BlueprintBrief::body() const {
    const JsonValue::Object Write{{QStringLiteral("format"), QStringLiteral("paragraphs separated by a blank line")},
                                  {QStringLiteral("paragraphs"), Options.Paragraphs},
                                  {QStringLiteral("words"), Options.Words}};
    return {{QStringLiteral("write"), JsonValue(Write)},
            {QStringLiteral("cover_in_order"), texts(Options.Cover)},
            {QStringLiteral("tone"), Options.Tone}};
}

std::unique_ptr<SectionBrief> SectionBriefFactory::create(const QString& Mode, const BriefInput& Input,
                                                          const BriefOptions& Options) {
    // Options of one mode given for another: the option does not exist there.
    const auto Wrong = [&]() {
        return SectionBriefError(QStringLiteral("Options of another mode for section brief mode: '%1'").arg(Mode));
    };
    // std::monostate means no options were given, which suits every known mode. The check in each
    // branch leaves only the default or the matching type, so std::get can't throw there.
    const bool IsDefault = std::holds_alternative<std::monostate>(Options);
    if (Mode == MODE_PATTERN) {
        if (!IsDefault && !std::holds_alternative<PatternOptions>(Options)) {
            throw Wrong();
        }
        return std::make_unique<PatternBrief>(Input, IsDefault ? PatternOptions{} : std::get<PatternOptions>(Options));
    }
    if (Mode == MODE_REQUIREMENT) {
        if (!IsDefault && !std::holds_alternative<RequirementOptions>(Options)) {
            throw Wrong();
        }
        return std::make_unique<RequirementBrief>(
            Input, IsDefault ? RequirementOptions{} : std::get<RequirementOptions>(Options));
    }
    if (Mode == MODE_BLUEPRINT) {
        if (!IsDefault && !std::holds_alternative<BlueprintOptions>(Options)) {
            throw Wrong();
        }
        return std::make_unique<BlueprintBrief>(Input,
                                                IsDefault ? BlueprintOptions{} : std::get<BlueprintOptions>(Options));
    }
    // Reached for an unknown mode whatever the options hold, as they are checked only inside a
    // matching branch.
    throw SectionBriefError(QStringLiteral("Unknown section brief mode: '%1'").arg(Mode));
}
