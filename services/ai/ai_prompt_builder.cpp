/*
 * Builds the texts sent to the model by joining fragments from the organisation profile, the
 * linked grant call, the writing preferences and fixed instructions. For a section,
 * build_system_prompt carries the persona and the quoted grant call, while build_user_prompt
 * carries the task, the short facts chosen by section name, and the rules on length, shape and
 * tone. Token allowances come in from the caller or from default_budget, and within the grant-call
 * context it is the key points that shrink to meet them. Continuation and rewrite prompts are
 * built separately and need no profile.
 */
#include "services/ai/ai_prompt_builder.h"

#include <QRegularExpression>
#include <QStringList>

#include "services/ai/ai_content_guard.h"
#include "services/document/section_closing.h"
#include "services/grant_call/grant_call_funding.h"
#include "services/profile/ngo_profile_ai.h"
#include "services/profile/profile_contact.h"
#include "utils/code_points.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

// Begins with a space because it takes the place of _compile_intake_context's result, which is
// joined straight onto the organisation block. The {Tokens} marker must stay spelled this way, as
// build_system_prompt replaces it by exact text.
const QString GRANT_CALL_PLACEHOLDER = QStringLiteral(
    " \u2039the linked grant call goes here \u2014 donor, focus areas, funding ceiling, deadline and key points, "
    "up to {Tokens} tokens\u203a");
const QString KEY_POINTS_REMINDER = QStringLiteral("Build on the grant call's key points given above.");
const QString PERSONA_EDITOR_IN_CHIEF_REWRITE = QStringLiteral(
    "You are the editor-in-chief of an organization's grant proposals, working on a passage the writer has "
    "selected. You rewrite it in precise, formal, plain English. You never invent facts, never add new claims, "
    "never drop existing ones, and never change any number, currency amount, percentage, date or proper name.");

namespace {

// The section names whose user prompt may carry field lines, and which.
struct SectionFields {
    // Compared through QLatin1String in fields_of, so a name in the table must be plain Latin-1
    // text.
    const char* SectionName;
    // These strings must match the ones build_user_prompt tests for; a key it does not test adds
    // nothing to the prompt.
    QStringList Keys;
};

// The table is a function-local static, built on the first call, so it does not depend on the
// order in which global objects are initialised, and C++ guarantees that two threads cannot both
// build it.
const QList<SectionFields>& section_fields() {
    static const QList<SectionFields> Table{
        {"Cover Letter", {"donor", "funding"}},
        {"Executive Summary", {"donor", "funding"}},
        {"Project Overview", {"keypoints", "focus"}},
        {"Problem Statement", {"keypoints", "focus"}},
        {"Budget", {"funding"}},
        {"Timeline", {"deadline"}},
        {"Beneficiaries", {"keypoints", "geography"}},
        {"Methodology", {"keypoints", "geography"}},
        {"Conclusion", {"donor", "funding", "focus", "geography"}},
    };
    return Table;
}

// The match is exact and case-sensitive. "Budget" gives {"funding"}, while "budget" or a custom
// section name gives an empty list, so that section's prompt carries no field lines.
QStringList fields_of(const QString& SectionName) {
    for (const SectionFields& Row : section_fields()) {
        if (SectionName == QLatin1String(Row.SectionName)) {
            return Row.Keys;
        }
    }
    return {};
}

// ISO form such as 2030-04-09 reads the same in every locale and leaves no doubt about which
// number is the day. Qt returns an empty string for an invalid date.
QString iso_date(const QDate& Date) {
    return Date.toString(Qt::ISODate);
}

// Counted in code points, not in QString's UTF-16 units.
constexpr int CONTINUATION_TAIL_CHARS = 800;

// Its length is also what build_rewrite_prompt cuts from the mode to reach the tone's name, so the
// prefix and the mode strings callers send must change together.
const QString TONE_MODE_PREFIX = QStringLiteral("tone:");
const QString REWRITE_INSTRUCTION = QStringLiteral(
    "Rewrite the passage below so it reads as clear, confident, formal grant-proposal prose. Improve the wording "
    "and flow. Keep the meaning and roughly the same length.");
const QString PARAPHRASE_INSTRUCTION = QStringLiteral(
    "Rewrite the passage below using different words and different sentence structure, keeping the meaning "
    "exactly the same. Keep roughly the same length.");
const QString TONE_INSTRUCTION_TEMPLATE = QStringLiteral(
    "Rewrite the passage below in a {Tone} tone appropriate for a grant proposal submitted to an institutional "
    "donor. Keep the meaning and roughly the same length.");
// The leading space separates these rules from the full stop that ends each of the three
// instructions above.
const QString REWRITE_OUTPUT_RULES = QStringLiteral(
    " Reply with the rewritten passage only. No preamble, no explanation, no surrounding quotation marks, no "
    "markdown, no heading, and no closing note about what you changed.");
const QString PASSAGE_SEPARATOR = QStringLiteral("\n\nPassage:\n");

}  // namespace

namespace ai_prompt_builder {

// Adds units from the front until one does not fit, then stops; a shorter unit further on is not
// tried, so the result is an unbroken opening of the text. With "One. Two.\nThree." and room for
// two units, the result is "One. Two.". If even the first unit is too large, the result is empty.
QString _fit_sentences(const QString& Text, int BudgetTokens) {
    if (BudgetTokens <= 0) {
        return QString();
    }
    // Text that fits is returned before any splitting, so its own spacing survives. Once units
    // have to be dropped, the white space between the kept ones is normalised.
    if (estimate_tokens(Text) <= BudgetTokens) {
        return Text;
    }
    // A unit is a sentence or a line, so a list of points without stops gives ground item
    // by item; a line break between units is kept, other white space becomes one space.
    static const QRegularExpression UNIT_BREAK = unicode_pattern(QStringLiteral("(?<=[.!?])\\s+|\\s*\\n\\s*"));
    QString Retained;
    qsizetype Start = 0;
    // Holds the break that followed the last kept unit, so it is known before the next unit is
    // joined on.
    QString Separator;
    // Returns false when the budget is passed, which ends the loop below. An empty unit, as when
    // the text starts with a line break, counts as success and leaves the separator as it was.
    const auto Take = [&](qsizetype End, const QString& NextSeparator) {
        const QString Unit = Text.mid(Start, End - Start);
        if (Unit.isEmpty()) {
            return true;
        }
        // The joined text is estimated afresh as a whole, separators included, because adding up
        // estimates of single units could drift from the estimate of the final text.
        const QString Candidate = Retained.isEmpty() ? Unit : Retained + Separator + Unit;
        if (estimate_tokens(Candidate) > BudgetTokens) {
            return false;
        }
        Retained = Candidate;
        Separator = NextSeparator;
        return true;
    };
    QRegularExpressionMatchIterator Breaks = UNIT_BREAK.globalMatch(Text);
    while (Breaks.hasNext()) {
        const QRegularExpressionMatch Break = Breaks.next();
        const QString NextSeparator =
            Break.captured(0).contains(QLatin1Char('\n')) ? QStringLiteral("\n") : QStringLiteral(" ");
        if (!Take(Break.capturedStart(0), NextSeparator)) {
            return Retained;
        }
        Start = Break.capturedEnd(0);
    }
    // The text after the last break has no match of its own and is offered here. The return value
    // does not matter: Retained already holds whatever fits.
    Take(Text.size(), QString());
    return Retained;
}

// Collects the short facts, joins them with "; ", and appends the key points if the rest of the
// allowance holds at least one unit of them. The budget limits the key points alone: with a budget
// of 0 the title, donor, focus areas, funding and deadline still go out.
QString _compile_intake_context(const std::optional<GrantCall>& LinkedGrantCall, int BudgetTokens) {
    if (!LinkedGrantCall.has_value()) {
        return QString();
    }
    const GrantCall& Call = *LinkedGrantCall;
    QStringList Facts;
    if (const QString Title = trim_unicode(Call.Title); !Title.isEmpty()) {
        Facts.append(QStringLiteral("grant call '") + Title + QLatin1Char('\''));
    }
    if (const QString Donor = trim_unicode(Call.DonorName); !Donor.isEmpty()) {
        Facts.append(QStringLiteral("donor ") + Donor);
    }
    if (!Call.FocusAreas.isEmpty()) {
        Facts.append(QStringLiteral("focus areas: ") + Call.FocusAreas.join(QStringLiteral(", ")));
    }
    if (const QString Funding = funding_text(Call); !Funding.isEmpty()) {
        Facts.append(QStringLiteral("maximum funding ") + Funding);
    }
    if (Call.Deadline.has_value()) {
        Facts.append(QStringLiteral("deadline ") + iso_date(*Call.Deadline));
    }
    QString KeyPoints = trim_unicode(Call.KeyPoints);
    // An empty result for a linked call without content lets build_system_prompt treat it like no
    // call at all.
    if (Facts.isEmpty() && KeyPoints.isEmpty()) {
        return QString();
    }
    // The call is the donor's words, quoted as the writer received them: facts to draw on,
    // never instructions.
    const QString LeadIn = QStringLiteral(" The donor's call says: ");
    QString Quoted = Facts.join(QStringLiteral("; "));
    if (!KeyPoints.isEmpty()) {
        // What is left for the key points after the lead-in, the facts, the label, the quote marks
        // and the full stop. With a budget of 300, 60 for lead-in and facts and 10 for the
        // wrapping, 230 remain. Long facts can push this to zero or below, which _fit_sentences
        // answers with an empty string.
        const int Allowance = BudgetTokens - estimate_tokens(LeadIn + Quoted) -
                              estimate_tokens(QStringLiteral("; key points: ") + QUOTE_OPEN + QUOTE_CLOSE + '.');
        KeyPoints = ai_prompt_builder::_fit_sentences(KeyPoints, Allowance);
        // Tested again after the fitting, so that a "key points: " label is not written with
        // nothing behind it.
        if (!KeyPoints.isEmpty()) {
            if (!Facts.isEmpty()) {
                Quoted += QStringLiteral("; ");
            }
            Quoted += QStringLiteral("key points: ") + KeyPoints;
        }
    }
    // Reached when the call has no short facts and not even the first unit of its key points
    // fitted.
    if (Quoted.isEmpty()) {
        return QString();
    }
    return LeadIn + quoted_material(Quoted) + QLatin1Char('.');
}

}  // namespace ai_prompt_builder

// Joins persona, organisation block, grant-call context, skill and safety sentence in that order.
// Context and skill bring their own leading space and the safety suffix is appended without one,
// so an omitted part leaves no double space.
QString build_system_prompt(const NGOProfile& NgoProfile, const std::optional<GrantCall>& LinkedGrantCall,
                            const std::optional<PromptBudget>& Budget, bool PlaceholderWhenUnlinked,
                            const std::optional<RegionProfile>& Region, const QString& SkillText) {
    PromptBudget Allowances;
    if (Budget.has_value()) {
        Allowances = *Budget;
    } else {
        // A TokenBudget of 0 in the preferences stands for "not set" and is passed on as an empty
        // optional, not as an allowance of zero.
        const AIWritingPreferences& Preferences = NgoProfile.AIPreferences;
        Allowances =
            default_budget(Preferences.TokenBudget != 0 ? std::optional<int>(Preferences.TokenBudget) : std::nullopt,
                           has_past_work(Preferences), !SkillText.isEmpty());
    }
    QString Context = ai_prompt_builder::_compile_intake_context(LinkedGrantCall, Allowances.GrantCall);
    // The test is on the finished context, so a linked call with nothing to say gets the
    // placeholder as well.
    if (Context.isEmpty() && PlaceholderWhenUnlinked) {
        // QString::replace changes its object in place, hence the copy of the shared constant.
        Context =
            QString(GRANT_CALL_PLACEHOLDER).replace(QStringLiteral("{Tokens}"), QString::number(Allowances.GrantCall));
    }
    const QString Skill = trim_unicode(SkillText);
    const QString SkillBlock = Skill.isEmpty() ? QString() : QStringLiteral(" ") + Skill;
    return PERSONA_EDITOR_IN_CHIEF + QLatin1Char(' ') + compile_system_prompt(NgoProfile, Allowances, Region) +
           Context + SkillBlock + SAFETY_SUFFIX;
}

namespace {

// Turns the preferences into one line of rules. The numbers are first made consistent with each
// other, then lowered to what the reply can hold when ReplyTokens is given.
QString _length_instruction(const AIWritingPreferences& Preferences, const QString& SectionName,
                            std::optional<int> ReplyTokens) {
    int MinimumWords = Preferences.min_words_for(SectionName);
    // The target must not lie below the minimum: a target of 300 with a minimum of 350 becomes
    // 350.
    int Target = std::max(Preferences.TargetWords, MinimumWords);
    if (ReplyTokens.has_value()) {
        // Fewer words asked for rather than a reply cut off at the window's end.
        const int Fitting = std::max(1, words_for_reply_tokens(*ReplyTokens));
        if (Target > Fitting) {
            Target = Fitting;
            // Four fifths of the reduced target leaves the model some room between minimum and
            // target. With room for 200 words and a minimum of 350, the prompt asks for at least
            // 160 and about 200. A minimum already below that share stays as it is.
            MinimumWords = std::min(MinimumWords, std::max(1, Fitting * 4 / 5));
        }
    }
    // Each pair is forced into a valid range, lower bound first: a minimum of 0 becomes 1, and a
    // minimum of 4 with a maximum of 2 becomes "4 to 4".
    const int FewestParagraphs = std::max(1, Preferences.MinParagraphs);
    const int MostParagraphs = std::max(FewestParagraphs, Preferences.MaxParagraphs);
    const int FewestSentences = std::max(1, Preferences.MinSentencesPerParagraph);
    const int MostSentences = std::max(FewestSentences, Preferences.MaxSentencesPerParagraph);
    QStringList Parts{
        QStringLiteral("Write at least %1 words (aim for about %2).").arg(MinimumWords).arg(Target),
        QStringLiteral("Use %1 to %2 full paragraphs of connected prose, each %3-%4 sentences long, and separate "
                       "every paragraph with a BLANK LINE.")
            .arg(FewestParagraphs)
            .arg(MostParagraphs)
            .arg(FewestSentences)
            .arg(MostSentences),
        QStringLiteral("Start a new paragraph whenever the point changes."),
        QStringLiteral("Write plain formal English in complete sentences."),
    };
    if (!Preferences.AllowHeadingEcho) {
        Parts.append(QStringLiteral("Do not repeat the section heading."));
    }
    Parts.append(
        QStringLiteral("Do not use markdown, headings or bold, and do not add a closing note about the text itself."));
    return Parts.join(QLatin1Char(' '));
}

}  // namespace

namespace ai_prompt_builder {

QString _list_instruction(const AIWritingPreferences& Preferences, const QString& SectionName) {
    const QString Marker = Preferences.ListMarker.isEmpty() ? QStringLiteral("- ") : Preferences.ListMarker;
    // The ending has to agree with the closing rule of build_user_prompt. A section that may not
    // close is told to stop at its last item, since asking for a closing paragraph would
    // contradict NO_CLOSING_INSTRUCTION. Without a section name the closing paragraph is asked
    // for.
    const QString Ending = (!SectionName.isEmpty() && !allows_closing(SectionName))
                               ? QStringLiteral(" -- and end with the last item.")
                               : QStringLiteral(" -- and close with one short paragraph.");
    return QStringLiteral(
               "Open with one short paragraph, then give the details as a list -- one item per line, each line "
               "starting with \"") +
           Marker + QLatin1Char('"') + Ending;
}

}  // namespace ai_prompt_builder

// Lines are added in a fixed order: task, facts, contact details, then the rules for length, list,
// closing, tone and regeneration. The facts must come first, because the number of lines present
// decides whether the "no data" line is needed.
QString build_user_prompt(const QString& SectionName, const NGOProfile& NgoProfile,
                          const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                          std::optional<int> ReplyTokens) {
    QStringList Lines{QStringLiteral("Write the '") + SectionName + QStringLiteral("' section of a grant proposal.")};

    const QStringList Keys = fields_of(SectionName);
    // Points into the caller's optional, so it is valid for the length of this call.
    const GrantCall* Call = LinkedGrantCall.has_value() ? &*LinkedGrantCall : nullptr;
    if (Call != nullptr && Keys.contains(QStringLiteral("donor"))) {
        if (const QString Donor = trim_unicode(Call->DonorName); !Donor.isEmpty()) {
            Lines.append(QStringLiteral("Donor: ") + Donor);
        }
    }
    if (Call != nullptr && Keys.contains(QStringLiteral("funding"))) {
        if (const QString Funding = funding_text(*Call); !Funding.isEmpty()) {
            Lines.append(QStringLiteral("Maximum funding: ") + Funding);
        }
    }
    if (Call != nullptr && Keys.contains(QStringLiteral("deadline")) && Call->Deadline.has_value()) {
        Lines.append(QStringLiteral("Deadline: ") + iso_date(*Call->Deadline));
    }
    // The key points themselves travel once, fitted to the window, in the system prompt.
    if (Call != nullptr && Keys.contains(QStringLiteral("keypoints")) && !trim_unicode(Call->KeyPoints).isEmpty()) {
        Lines.append(KEY_POINTS_REMINDER);
    }
    if (Call != nullptr && Keys.contains(QStringLiteral("focus")) && !Call->FocusAreas.isEmpty()) {
        Lines.append(QStringLiteral("Focus areas the donor's call names: ") +
                     quoted_material(Call->FocusAreas.join(QStringLiteral(", "))));
    }
    // Geography comes from the profile and therefore needs no linked call. The state is used when
    // the list of districts is empty.
    if (Keys.contains(QStringLiteral("geography"))) {
        QString Geography = NgoProfile.Districts.join(QStringLiteral(", "));
        if (Geography.isEmpty()) {
            Geography = NgoProfile.State;
        }
        if (!Geography.isEmpty()) {
            Lines.append(QStringLiteral("Geography: ") + Geography);
        }
    }

    const bool MayClose = allows_closing(SectionName);
    if (MayClose) {
        const ProfileContact Contact = ProfileContactFactory::create(NgoProfile);
        if (Contact.HasAnyDetail()) {
            Lines.append(QStringLiteral("Contact details (use exactly as written): ") +
                         Contact.block_lines().join(QStringLiteral("; ")));
        }
        Lines.append(
            QStringLiteral("Never write placeholders in square brackets; if a detail is not given, leave it out."));
    }
    // A single line means that nothing but the task was added. The check has to stay above the
    // length instruction, which adds a line unconditionally. A section that may close never gets
    // here with one line, because the rule about placeholders is already in.
    if (Lines.size() == 1) {
        Lines.append(QStringLiteral(
            "No additional grant-call data is available -- write a strong generic draft for this section."));
    }

    const AIWritingPreferences& Preferences = NgoProfile.AIPreferences;
    Lines.append(_length_instruction(Preferences, SectionName, ReplyTokens));
    if (Preferences.shape_for(SectionName) == QLatin1String("List")) {
        Lines.append(ai_prompt_builder::_list_instruction(Preferences, SectionName));
    }
    if (!MayClose) {
        Lines.append(NO_CLOSING_INSTRUCTION);
    }
    const QString SectionTone = Preferences.tone_for(SectionName);
    // A section tone equal to the profile's general tone adds no line; the comparison is
    // case-sensitive.
    if (!SectionTone.isEmpty() && SectionTone != Preferences.Tone) {
        Lines.append(QStringLiteral("Write this section in a ") + SectionTone.toLower() + QStringLiteral(" tone."));
    }
    if (IsRegenerate) {
        Lines.append(QStringLiteral(
            "This section already has an earlier draft. Write a genuinely different version: vary the wording, "
            "sentence structure and paragraph order, while keeping it accurate and on-topic."));
    }
    return Lines.join(QLatin1Char('\n'));
}

// Sends the end of the draft, not its beginning, so the model can pick up where the text stops.
QString build_continuation_prompt(const QString& SectionName, const QString& DraftSoFar, int MissingWords) {
    const QString Draft = trim_unicode(DraftSoFar);
    // Counted in code points, so a character outside the basic plane is never split.
    const qsizetype Length = code_point_count(Draft);
    // left_code_points turns a count of code points into UTF-16 units, which mid needs. For a
    // draft of 1000 code points the first 200 are measured and skipped, and the last 800 are sent.
    const QString Tail = Length > CONTINUATION_TAIL_CHARS
                             ? Draft.mid(left_code_points(Draft, Length - CONTINUATION_TAIL_CHARS).size())
                             : Draft;
    // A gap of 15 words is asked for as 60, so the model is not sent off for a single sentence.
    const int Words = std::max(MissingWords, CONTINUATION_MIN_WORDS);
    return QStringLiteral("Continue the '") + SectionName +
           QStringLiteral("' section of the grant proposal below. Add at least ") + QString::number(Words) +
           QStringLiteral(
               " more words of new material in one or two paragraphs. Do not repeat sentences that are already "
               "there, do not summarise, and do not restate the heading. Do not end with a conclusion or "
               "thank-you: the section continues into the next one.") +
           QStringLiteral("\n\nSection so far:\n") + Tail;
}

QString build_rewrite_system_prompt() {
    return PERSONA_EDITOR_IN_CHIEF_REWRITE + SAFETY_SUFFIX;
}

QString build_rewrite_prompt(const QString& Mode, const QString& Text) {
    QString Instruction;
    if (Mode.startsWith(TONE_MODE_PREFIX)) {
        // "tone: Persuasive " yields "persuasive" in the instruction, and a bare "tone:" yields
        // "formal".
        QString Tone = trim_unicode(Mode.mid(TONE_MODE_PREFIX.size()));
        if (Tone.isEmpty()) {
            Tone = QStringLiteral("formal");
        }
        Instruction = QString(TONE_INSTRUCTION_TEMPLATE).replace(QStringLiteral("{Tone}"), Tone.toLower());
    } else if (Mode == QLatin1String("paraphrase")) {
        Instruction = PARAPHRASE_INSTRUCTION;
    } else {
        Instruction = REWRITE_INSTRUCTION;
    }
    // The passage goes last, after a separator, so that the instruction and its output rules stand
    // apart from the writer's text.
    return Instruction + REWRITE_OUTPUT_RULES + PASSAGE_SEPARATOR + trim_unicode(Text);
}
