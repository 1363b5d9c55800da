/*
 * Lengthens a passage by collecting a list of new sentences and putting them after the writer's
 * text, which is never edited beyond its trailing white space. expand_passage drives the work: it
 * builds a prompt, calls the model, tidies the reply with _clean and filters it with _accept, for
 * a few rounds at most. Whatever is still short of the wanted word count comes from _top_up. Both
 * sources drop repeats by comparing the keys made by _key, and the growing list is handed to each
 * step as an argument, so no step keeps anything between calls.
 */
#include "services/ai/selection_expand.h"

#include <QRegularExpression>
#include <QSet>
#include <exception>

#include "services/quality/import_fact_check.h"
#include "services/quality/import_output_check.h"
#include "services/quality/proposal_house_rules.h"
#include "utils/text_utils.h"

const QString EXPAND_SYSTEM_PROMPT = QStringLiteral(
    "You are an experienced grant writer. You continue a passage from a funding proposal. Write only NEW sentences "
    "that follow on from it naturally, in the same voice and tense. Use only the facts given; never invent numbers, "
    "dates, names or places. Plain prose, one paragraph, no headings, no lists, no introduction.");
// Worded as a clause with no capital and no full stop, because build_expand_prompt sets it after a
// colon and adds the stop itself.
const QString EXPAND_RETRY_REASON =
    QStringLiteral("it added no usable new sentences (only the given facts, complete sentences, no repetition)");
const QStringList PROFILE_PROSE_FIELDS = {QStringLiteral("Mission"),        QStringLiteral("ApproachDescription"),
                                          QStringLiteral("Vision"),         QStringLiteral("ProblemContext"),
                                          QStringLiteral("TheoryOfChange"), QStringLiteral("FlagshipProgrammes"),
                                          QStringLiteral("TrackRecord"),    QStringLiteral("ProofPoints"),
                                          QStringLiteral("SuccessStories"), QStringLiteral("Sustainability")};

// _top_up adds these without any fact check, so an entry must stay true of any project: no
// numbers, names or places. Each must also carry its own end mark, since the missing full stop is
// supplied to profile sentences only.
const QStringList NEUTRAL_SENTENCES = {
    QStringLiteral("Each activity is planned together with the people it is meant to serve, so that the work responds "
                   "to needs they have named themselves."),
    QStringLiteral("Progress is reviewed at regular intervals, and what is learned is used to adjust the next steps "
                   "rather than to repeat what has not worked."),
    QStringLiteral("Local volunteers and community leaders are involved from the start, which builds trust and makes "
                   "the results easier to sustain once the project ends."),
    QStringLiteral("Particular care is taken to reach households that are usually left out, including women, older "
                   "people and families living furthest from services."),
    QStringLiteral("Simple records are kept for every activity, so that the team can show what was done, for whom, and "
                   "with what result."),
    QStringLiteral("The approach builds on practices that communities already know and trust, adding new knowledge "
                   "only where it clearly helps."),
    QStringLiteral("Partnerships with local institutions are used wherever possible, so that existing services are "
                   "strengthened instead of duplicated."),
    QStringLiteral("Training is practical and repeated over time, because skills that are used regularly are the ones "
                   "that remain after the project."),
    QStringLiteral("Feedback from participants is collected openly and acted upon, and changes made in response are "
                   "shared back with them."),
    QStringLiteral("Resources are used carefully, with spending linked directly to activities that the community can "
                   "see and verify."),
    QStringLiteral("Risks are discussed openly with the team and the community, and simple steps are agreed in advance "
                   "to reduce them."),
    QStringLiteral("The work is designed so that the community can carry it forward, with responsibilities handed over "
                   "step by step."),
    QStringLiteral("Clear roles are agreed for staff, volunteers and partners, so that every task has someone "
                   "accountable for it."),
    QStringLiteral(
        "Lessons from each phase are written down and discussed, so that the next phase starts from what has "
        "already been learned."),
    QStringLiteral("Communication with families is regular and in their own language, which keeps participation high "
                   "throughout the project."),
    QStringLiteral(
        "Where problems arise, the team responds quickly and transparently, keeping participants informed at "
        "every stage."),
};

namespace {

// Only the last character counts: "We act." passes, while a closing quote or bracket after the
// stop does not.
const QRegularExpression& sentence_end() {
    static const QRegularExpression Pattern(QStringLiteral("[.!?]$"));
    return Pattern;
}

QString joined(const QStringList& Sentences) {
    return Sentences.join(QLatin1Char(' '));
}

}  // namespace

namespace selection_expand {

int word_count(const QString& Text) {
    return latin_word_count(Text);
}

QStringList _sentences(const QString& Text) {
    return reply_sentences(Text);
}

// Makes sentences comparable whatever their case and punctuation: "We don't stop." and "we don't
// stop!" both become "we don t stop". A sentence with no a-z letter or digit gives an empty key,
// which both callers skip because it identifies nothing.
QString _key(const QString& Sentence) {
    static const QRegularExpression Runs(QStringLiteral("[a-z0-9]+"));
    QStringList Parts;
    auto Matches = Runs.globalMatch(Sentence.toLower());
    while (Matches.hasNext()) {
        Parts.append(Matches.next().captured());
    }
    return Parts.join(QLatin1Char(' '));
}

QStringList _top_up(const QString& Passage, const QStringList& Have, const FactList& Facts, int Needed) {
    QSet<QString> Seen;
    for (const QString& Sentence : _sentences(Passage)) {
        Seen.insert(_key(Sentence));
    }
    for (const QString& Entry : Have) {
        Seen.insert(_key(Entry));
    }
    QStringList Pool;
    for (const QString& Name : PROFILE_PROSE_FIELDS) {
        for (QString Sentence : _sentences(fact_value(Facts, Name))) {
            if (word_count(Sentence) < MIN_PROSE_SENTENCE_WORDS) {
                continue;
            }
            // Profile text may end without punctuation, and once joined it would run into the next
            // sentence. The added stop does not affect the duplicate test, as keys ignore
            // punctuation.
            if (!sentence_end().match(Sentence).hasMatch()) {
                Sentence += QLatin1Char('.');
            }
            Pool.append(Sentence);
        }
    }
    // Placed last so that the organisation's own prose is used up before any neutral sentence is
    // taken.
    Pool += NEUTRAL_SENTENCES;

    // Only sentences the passage and this call do not hold yet: a sentence offered twice
    // would read as a repetition in the proposal.
    QStringList Result;
    int Words = 0;
    for (const QString& Sentence : std::as_const(Pool)) {
        // Tested before a sentence is added, so whole sentences go in and the total may overshoot
        // by part of the last one. With Needed at 10 and fresh sentences of 8 and 12 words, both
        // are taken, giving 20.
        if (Words >= Needed) {
            break;
        }
        const QString Key = _key(Sentence);
        if (Key.isEmpty() || Seen.contains(Key)) {
            continue;
        }
        // Recorded at once, so a sentence that stands in two profile fields is offered only once.
        Seen.insert(Key);
        Result.append(Sentence);
        Words += word_count(Sentence);
    }
    return Result;
}

QString _clean(const std::optional<QString>& Raw) {
    // Anchored to the start of the whole reply, and the colon must follow on the same line within
    // 80 characters. "Sure, here is the text: We train farmers." becomes "We train farmers.",
    // while an opening "Here is" with no such colon is left alone.
    static const QRegularExpression Meta(
        QStringLiteral("^\\s*(?:sure|certainly|of course|here(?:'s| is| are)|below is|continuation|expanded)"
                       "[^\\n:]{0,80}:\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression Marks(QStringLiteral("^#{1,6}\\s*|\\*\\*|__"), QRegularExpression::MultilineOption);
    static const QString Quotes = QStringLiteral("\"\u201C\u201D");
    QString Text = trim_unicode(Raw.value_or(QString()));
    // Runs before the preamble pattern, which would not match at the start while backticks still
    // stood in front of it.
    Text = trim_unicode(trim_characters(Text, QStringLiteral("`")));
    Text.remove(Meta);
    // The heading pattern's white space must not run across a line end into the next line.
    QStringList Lines = Text.split(QLatin1Char('\n'));
    for (QString& Line : Lines) {
        Line.remove(Marks);
    }
    // Line ends may go only now: a heading mark is recognised by standing at the start of its
    // line.
    Text = collapse_whitespace(Lines.join(QLatin1Char('\n')));
    return trim_unicode(trim_characters(Text, Quotes));
}

// Each sentence must pass every test by itself, so one bad sentence does not cost the rest of the
// reply. Near duplicates are looked for in the passage, in the sentences of earlier rounds and in
// those already accepted from this reply.
QStringList _accept(const QString& Candidate, const QString& Passage, const QStringList& Have,
                    const AllowedFacts* Allowed) {
    QSet<QString> Seen;
    QStringList Previous = _sentences(Passage);
    for (const QString& Sentence : std::as_const(Previous)) {
        Seen.insert(_key(Sentence));
    }
    for (const QString& Entry : Have) {
        Seen.insert(_key(Entry));
    }
    Previous += Have;

    QStringList Accepted;
    for (QString Sentence : _sentences(strip_plan_labels(Candidate))) {
        if (grant_meta_in(Sentence)) {
            continue;
        }
        const auto Repeats = [&Sentence](const QString& Earlier) { return is_near_duplicate(Sentence, Earlier); };
        if (std::any_of(Previous.cbegin(), Previous.cend(), Repeats) ||
            std::any_of(Accepted.cbegin(), Accepted.cend(), Repeats)) {
            continue;
        }
        // A reply that breaks off midway leaves a last piece without an end mark. It is dropped
        // here, not closed with a full stop as _top_up does, because its thought is incomplete.
        if (!sentence_end().match(Sentence).hasMatch()) {
            continue;
        }
        const QStringList Problems = output_problems(Sentence, QStringLiteral("line"));
        // Only these three findings reject a sentence; anything else output_problems reports is
        // ignored here.
        if (Problems.contains(P_META) || Problems.contains(P_PLACEHOLDER) || Problems.contains(P_LANGUAGE)) {
            continue;
        }
        if (Allowed) {
            const FactCheckResult Checked = fact_check(Sentence, *Allowed);
            // A sentence from which the fact check removed something is dropped whole, not used in
            // its shortened form.
            if (!Checked.Removed.isEmpty() || Checked.Text.isEmpty()) {
                continue;
            }
            Sentence = Checked.Text;
        }
        // Taken after the fact check, because the checked text may differ from the sentence tested
        // above.
        const QString Key = _key(Sentence);
        if (Key.isEmpty() || Seen.contains(Key)) {
            continue;
        }
        Seen.insert(Key);
        Accepted.append(Sentence);
    }
    return Accepted;
}

}  // namespace selection_expand

std::pair<QString, QString> build_expand_prompt(const QString& Passage, const FactList& Facts,
                                                const QStringList& Failed) {
    QStringList Lines;
    Lines.append(QStringLiteral("Passage:\n") + trim_unicode(Passage));
    Lines.append(QString());
    QStringList FactLines;
    for (const auto& [Name, Value] : Facts) {
        // Counts the lines written, not the facts visited, so empty values use up no place: if two
        // of the first twelve are empty, the thirteenth and fourteenth still get in. The caller's
        // order decides which facts are left out.
        if (FactLines.size() == 12) {
            break;
        }
        if (!Value.isEmpty()) {
            FactLines.append(QStringLiteral("- ") + Name + QStringLiteral(": ") + Value);
        }
    }
    if (!FactLines.isEmpty()) {
        Lines.append(QStringLiteral("Facts you may use:"));
        Lines += FactLines;
        Lines.append(QString());
    }
    // The request is fixed at 140 words whatever the caller's minimum; against the default of 100
    // this leaves room for sentences that _accept drops.
    Lines.append(QStringLiteral("Write at least ") + QString::number(EXPAND_ASK_WORDS) +
                 QStringLiteral(" words of new sentences that deepen this passage (how, why, for whom, what "
                                "changes). Do not repeat the passage."));
    if (!Failed.isEmpty()) {
        Lines.append(QStringLiteral("Your previous answer failed these checks \u2014 fix them: ") +
                     Failed.join(QStringLiteral("; ")) + QStringLiteral("."));
    }
    return {EXPAND_SYSTEM_PROMPT, Lines.join(QLatin1Char('\n'))};
}

QString expand_passage(const QString& Passage, const Complete& CompleteFn, const FactList& Facts,
                       const AllowedFacts* Allowed, int MinNewWords) {
    using namespace selection_expand;
    const QString Text = trim_end_unicode(Passage);
    // The line breaks that ended the selection go back after the addition, so the paragraph
    // that followed the selection stays a paragraph of its own.
    const QString Tail = Passage.mid(Text.size());
    // Spaces in the tail are not restored: a passage ending in a space and two line feeds gets
    // back just the two line feeds.
    const QString TrailingBreaks(Tail.count(QLatin1Char('\n')), QLatin1Char('\n'));

    QStringList Added;
    QStringList Failed;
    if (CompleteFn && MinNewWords > 0) {
        for (int Attempt = 0; Attempt < MAX_MODEL_ATTEMPTS; ++Attempt) {
            // Accepted sentences add up over the rounds. With a minimum of 100, rounds of 60 and
            // 45 words make 105, and the third call is not made.
            if (word_count(joined(Added)) >= MinNewWords) {
                break;
            }
            // Includes what was added so far, so that the model carries on from the newest
            // sentence and not from the end of the selection again.
            const QString Context = Added.isEmpty() ? Text : Text + QLatin1Char(' ') + joined(Added);
            const auto [System, User] = build_expand_prompt(Context, Facts, Failed);
            std::optional<QString> Reply;
            try {
                Reply = CompleteFn(System, User, EXPAND_NUM_PREDICT, EXPAND_TEMPERATURE);
            } catch (const std::exception&) {
                Reply.reset();
            }
            // No reply or a caught exception ends the rounds at once, keeping what earlier ones
            // gave. A reply with nothing usable differs: it gets another round, with the reason in
            // the prompt.
            if (!Reply) {
                break;
            }
            const QStringList Kept = _accept(_clean(Reply), Text, Added, Allowed);
            if (Kept.isEmpty()) {
                Failed = {EXPAND_RETRY_REASON};
            }
            Added += Kept;
        }
    }
    // Only the gap is topped up: 70 accepted words of 100 leave 30 to find. With no model this is
    // the full minimum.
    const int Missing = MinNewWords - word_count(joined(Added));
    if (Missing > 0) {
        Added += _top_up(Text, Added, Facts, Missing);
    }
    QString Addition = joined(Added);
    const QString Name = fact_value(Facts, QStringLiteral("NGOName"));
    // Done on the joined text, so model sentences and profile prose are counted together. The last
    // argument tells the limiter whether the passage has already named the organisation.
    if (!Name.isEmpty() && !Addition.isEmpty()) {
        Addition = limit_name_mentions(Addition, Name, VOICE_WE, count_name_mentions(Text, Name) >= 1).first;
    }
    const QString Joint = Text.isEmpty() ? QString() : QStringLiteral(" ");
    return Text + Joint + Addition + TrailingBreaks;
}
