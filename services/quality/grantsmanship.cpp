#include "services/quality/grantsmanship.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "platform/app_paths.h"
#include "services/quality/outline_text.h"
#include "utils/numeric.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QString LEXICON_PATH = QStringLiteral("resources/config/grantsmanship_lexicon.json");
const QString FIX_CODE = QStringLiteral("code");
const QString FIX_RETRY = QStringLiteral("retry");
const QString FIX_MARK = QStringLiteral("mark");
const QStringList SCORE_CRITERIA = {QStringLiteral("need and evidence"), QStringLiteral("logic"),
                                    QStringLiteral("alignment"), QStringLiteral("feasibility and credibility"),
                                    QStringLiteral("clarity")};

namespace {

const QRegularExpression& space_before_mark() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\s+([,.;:])"));
    return Pattern;
}

const QRegularExpression& space_run() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\s{2,}"));
    return Pattern;
}

const QRegularExpression& blank_line() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\n[^\\S\\n]*\\n\\s*"));
    return Pattern;
}

const QRegularExpression& passive_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\b(?:is|are|was|were|be|been|being)\\s+(?:\\w+ly\\s+)?\\w+(?:ed|en)\\b"),
                        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& organisation_need_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*(?:we|our|the organi[sz]ation)\\b.*\\b(?:lack|need|require|do not have|funds?)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& causal_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\b(?:because|due to|therefore|as a result|so that|leading to)\\b"),
                        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

QString collapse_runs(const QString& Text) {
    return trim_unicode(
        replace_each_match(Text, space_run(), [](const QRegularExpressionMatch&) { return QStringLiteral(" "); }));
}

// The entries of an object key of the lexicon, in file order; values must be text.
QList<std::pair<QString, QString>> lexicon_map(const JsonValue& Lexicon, const QString& Key) {
    QList<std::pair<QString, QString>> Entries;
    const JsonValue Value = Lexicon.value(Key);
    for (const JsonValue::Member& Member : Value.members()) {
        if (Member.second.is_string()) {
            Entries.append({Member.first, Member.second.to_string()});
        }
    }
    return Entries;
}

// The phrases of a list key of the lexicon, in file order.
QStringList lexicon_list(const JsonValue& Lexicon, const QString& Key) {
    QStringList Phrases;
    const JsonValue Items = Lexicon.value(Key);
    for (const JsonValue& Item : Items.items()) {
        if (Item.is_string()) {
            Phrases << Item.to_string();
        }
    }
    return Phrases;
}

bool is_present(const FactMap& Facts, const QString& Name) {
    return !Facts.value(Name).isEmpty();
}

// The fixes on one paragraph.
QString fix_paragraph(const QString& Paragraph, const AIWritingPreferences* Preferences, FixState& State,
                      const QStringList& DoNotMention, const JsonValue& Lexicon, QStringList& Notes) {
    using grantsmanship_detail::replace_phrase;
    using grantsmanship_detail::word_pattern;
    QString Text = Paragraph;

    QStringList Terms = DoNotMention;
    if (Preferences != nullptr) {
        Terms << Preferences->DoNotMention;
    }
    if (!Terms.isEmpty()) {
        QStringList Kept;
        for (const QString& Sentence : import_outline::split_sentences(Text)) {
            const bool IsMentioned = std::any_of(Terms.cbegin(), Terms.cend(), [&](const QString& Term) {
                return !Term.isEmpty() && word_pattern(Term).match(Sentence).hasMatch();
            });
            if (IsMentioned) {
                Notes << QStringLiteral("Removed a sentence mentioning a do-not-mention term");
            } else {
                Kept << Sentence;
            }
        }
        Text = Kept.join(u' ');
    }

    if (Preferences != nullptr) {
        for (const BannedTerm& Banned : Preferences->BannedTerms) {
            if (!Banned.Phrase.isEmpty() && word_pattern(Banned.Phrase).match(Text).hasMatch()) {
                Text = replace_phrase(Text, Banned.Phrase, Banned.Replacement);
                Notes << QStringLiteral("Replaced banned term '%1'").arg(Banned.Phrase);
            }
        }
    }
    if (Preferences == nullptr || Preferences->UseDignityLanguage) {
        for (const auto& [Phrase, Replacement] : lexicon_map(Lexicon, QStringLiteral("dignity_map"))) {
            if (!Phrase.isEmpty() && word_pattern(Phrase).match(Text).hasMatch()) {
                Text = replace_phrase(Text, Phrase, Replacement);
                Notes << QStringLiteral("Dignity language: '%1'").arg(Phrase);
            }
        }
    }
    for (const auto& [Phrase, Replacement] : lexicon_map(Lexicon, QStringLiteral("cliches"))) {
        if (!Phrase.isEmpty() && word_pattern(Phrase).match(Text).hasMatch()) {
            Text = replace_phrase(Text, Phrase, Replacement);
        }
    }
    const QString Spelling = Preferences != nullptr ? Preferences->Spelling : QString();
    if (Spelling.isEmpty() || Spelling.startsWith(QLatin1String("-ise"))) {
        for (const auto& [Phrase, Replacement] : lexicon_map(Lexicon, QStringLiteral("spelling_ise"))) {
            if (!Phrase.isEmpty() && word_pattern(Phrase).match(Text).hasMatch()) {
                Text = replace_phrase(Text, Phrase, Replacement);
            }
        }
    }
    if (Preferences != nullptr) {
        for (const GlossaryEntry& Entry : Preferences->Glossary) {
            const QString Acronym = trim_unicode(Entry.Acronym);
            const QString Expansion = trim_unicode(Entry.Expansion);
            if (Acronym.isEmpty() || Expansion.isEmpty() || State.ExpandedAcronyms.contains(Acronym)) {
                continue;
            }
            const QRegularExpression Use =
                unicode_pattern(QStringLiteral("(?<![A-Za-z(])") + QRegularExpression::escape(Acronym) +
                                QStringLiteral("(?![A-Za-z)])"));
            const QRegularExpressionMatch First = Use.match(Text);
            if (!First.hasMatch()) {
                continue;
            }
            if (!Text.toLower().contains(Expansion.toLower())) {
                Text = Text.left(First.capturedStart(0)) + Expansion + QStringLiteral(" (") + Acronym +
                       QStringLiteral(")") + Text.mid(First.capturedEnd(0));
            }
            State.ExpandedAcronyms.insert(Acronym);
        }
    }
    Text = collapse_runs(Text);
    if (!Text.isEmpty() && Text.at(0).isLower()) {
        Text = upper_first(Text);
    }
    return Text;
}

}  // namespace

// ---- Blueprints ------------------------------------------------------------------------

const QList<SectionBlueprint>& SECTION_BLUEPRINTS() {
    static const QList<SectionBlueprint> Blueprints = {
        {"cover letter",
         "Name the donor and the call, state the ask and its purpose first, give one credibility fact, close with the "
         "signatory.",
         {"ask", "purpose", "credibility", "close"}},
        {"executive summary",
         "Stand alone: who we are, the need with one figure, what we will do, for whom and where, the result, the "
         "amount asked.",
         {"who we are", "need", "solution", "beneficiaries", "result", "ask"}},
        {"about the organisation",
         "Show credibility through facts: registrations, years active, reach, one proof point, partnerships.",
         {"registration", "years", "reach", "proof point"}},
        {"track record",
         "Prove capacity with past results: programmes, funders, figures achieved.",
         {"programmes", "funders", "results"}},
        {"problem statement",
         "State the beneficiaries' problem with local evidence first, its root cause, its consequence, the gap in "
         "current response, why now.",
         {"evidence", "root cause", "consequence", "gap", "why now"}},
        {"objectives",
         "One general objective (the change) and 2-4 specific objectives: one verb each, measurable, time-bound, each "
         "tied to a cause of the problem.",
         {"general objective", "specific objectives"}},
        {"general objective", "State the long-term change the project contributes to, in one sentence.", {"change"}},
        {"specific objectives", "2-4 SMART objectives, one verb each, each tied to a cause of the problem.", {"smart"}},
        {"beneficiaries",
         "Who, how many, where, how selected, how the most excluded are reached, how they take part.",
         {"who", "how many", "where", "selection", "inclusion"}},
        {"methodology",
         "Tie each activity to an objective; say why the approach works, who does it, how quality is assured.",
         {"activities", "why it works", "who", "quality"}},
        {"timeline",
         "Phases with milestones and deliverables, from inception to closure; realistic.",
         {"phases", "milestones", "closure"}},
        {"budget",
         "Tie every line to an activity; total matches the ask; cost per beneficiary where known.",
         {"lines", "total", "cost per beneficiary"}},
        {"risk analysis",
         "4-6 real risks, each with likelihood, impact, mitigation and owner; include safeguarding.",
         {"risks", "mitigation", "safeguarding"}},
        {"m&e",
         "Output and outcome indicators with baseline, target, source, frequency, owner; a learning loop; reporting to "
         "the donor.",
         {"indicators", "baseline", "target", "learning", "reporting"}},
        {"sustainability",
         "Financial, institutional and community sustainability; what continues after the grant, who pays; the exit "
         "plan.",
         {"financial", "institutional", "community", "exit"}},
        {"project overview",
         "Describe the project in brief: what, where, for whom, for how long, to what end.",
         {"what", "where", "who", "duration"}},
        {"geographic coverage", "Name the state, districts and villages served, and why there.", {"where"}},
        {"team", "Name the people who will run the project and their roles.", {"team"}},
        {"annexures", "List the supporting documents, numbered.", {"documents"}},
    };
    return Blueprints;
}

const SectionBlueprint* find_blueprint(const QString& SectionKey) {
    for (const SectionBlueprint& Blueprint : SECTION_BLUEPRINTS()) {
        if (Blueprint.Key == SectionKey) {
            return &Blueprint;
        }
    }
    return nullptr;
}

QString purpose_for(const QString& SectionKey, const QString& Heading) {
    if (!SectionKey.isEmpty()) {
        if (const SectionBlueprint* Blueprint = find_blueprint(SectionKey)) {
            return Blueprint->Purpose;
        }
    }
    if (!Heading.isEmpty()) {
        return QStringLiteral("Answer the heading '") + Heading +
               QStringLiteral("' clearly and concretely for an institutional donor.");
    }
    return DEFAULT_PURPOSE;
}

const QRegularExpression& ACRONYM_PATTERN() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\b[A-Z]{2,6}s?\\b"));
    return Pattern;
}

const QSet<QString>& COMMON_ACRONYMS() {
    static const QSet<QString> Acronyms = {"AI",  "AIDS", "COVID", "CSR", "FY",   "GST", "HIV", "ID",
                                           "INR", "IT",   "M&E",   "NGO", "NGOs", "OK",  "PAN", "PDF",
                                           "SDG", "SDGs", "TV",    "UK",  "UN",   "USA", "USD"};
    return Acronyms;
}

// ---- Lexicon and code fixes ------------------------------------------------------------

JsonValue load_lexicon(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return JsonValue::object();
    }
    try {
        JsonValue Value = parse_json_utf8(File.readAll());
        return Value.is_object() ? Value : JsonValue::object();
    } catch (const JsonParseError&) {
        return JsonValue::object();
    }
}

const JsonValue& lexicon() {
    static const JsonValue Lexicon = load_lexicon(QDir(program_dir()).filePath(LEXICON_PATH));
    return Lexicon;
}

namespace grantsmanship_detail {

QRegularExpression word_pattern(const QString& Phrase) {
    // The phrases are the lexicon's and the grant call's terms, tested again for every
    // sentence of every draft; compiling a pattern costs far more than matching it. Each
    // thread keeps its own patterns, so none is shared while it is matched.
    static constexpr qsizetype MAX_CACHED = 4096;
    thread_local QHash<QString, QRegularExpression> Cache;
    if (const auto Found = Cache.constFind(Phrase); Found != Cache.cend()) {
        return *Found;
    }
    if (Cache.size() >= MAX_CACHED) {
        Cache.clear();
    }
    QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("(?<![A-Za-z])") + QRegularExpression::escape(Phrase) + QStringLiteral("(?![A-Za-z])"),
        QRegularExpression::CaseInsensitiveOption);
    Cache.insert(Phrase, Pattern);
    return Pattern;
}

QStringList find_any(const QString& Text, const QStringList& Phrases) {
    QStringList Found;
    for (const QString& Phrase : Phrases) {
        if (word_pattern(Phrase).match(Text).hasMatch()) {
            Found << Phrase;
        }
    }
    return Found;
}

QString preserve_case(const QString& Source, const QString& Replacement) {
    if (Replacement.isEmpty()) {
        return Replacement;
    }
    if (!Source.isEmpty() && Source.at(0).isUpper()) {
        return upper_first(Replacement);
    }
    return Replacement;
}

QString replace_phrase(const QString& Text, const QString& Phrase, const QString& Replacement) {
    QString Result = replace_each_match(Text, word_pattern(Phrase), [&](const QRegularExpressionMatch& Match) {
        return preserve_case(Match.captured(0), Replacement);
    });
    Result = replace_each_match(Result, space_before_mark(),
                                [](const QRegularExpressionMatch& Match) { return Match.captured(1); });
    return collapse_runs(Result);
}

}  // namespace grantsmanship_detail

std::pair<QString, QStringList> apply_code_fixes(const QString& Text, const AIWritingPreferences* Preferences,
                                                 FixState* State, const QStringList& DoNotMention,
                                                 const JsonValue* Lexicon) {
    FixState CallState;
    FixState& Fixes = State != nullptr ? *State : CallState;
    const JsonValue& Words = Lexicon != nullptr ? *Lexicon : lexicon();
    QStringList Notes;
    // Each blank-line separated paragraph is fixed on its own, so the breaks between them
    // survive; the one FixState carries first uses from paragraph to paragraph.
    QStringList Paragraphs;
    for (const QString& Paragraph : trim_unicode(Text).split(blank_line())) {
        const QString Fixed = fix_paragraph(Paragraph, Preferences, Fixes, DoNotMention, Words, Notes);
        if (!Fixed.isEmpty()) {
            Paragraphs << Fixed;
        }
    }
    return {Paragraphs.join(QStringLiteral("\n\n")), Notes};
}

// ---- Lint ------------------------------------------------------------------------------

JsonValue LintIssue::to_json() const {
    JsonValue Object = JsonValue::object();
    Object.insert(QStringLiteral("rule"), Rule);
    Object.insert(QStringLiteral("handling"), Handling);
    Object.insert(QStringLiteral("message"), Message);
    Object.insert(QStringLiteral("coaching"), Coaching);
    return Object;
}

QList<LintIssue> grantsmanship_lint(const QString& Text, const std::optional<QString>& SectionKey,
                                    const AIWritingPreferences* Preferences, const QStringList& GrantCallTerms,
                                    const FactMap& Facts, const QSet<QString>& ExpandedAcronyms,
                                    const JsonValue* Lexicon) {
    const JsonValue& Words = Lexicon != nullptr ? *Lexicon : lexicon();
    const QStringList Sentences = import_outline::split_sentences(Text);
    QList<LintIssue> Issues;
    if (Sentences.isEmpty()) {
        return Issues;
    }
    const QString Key = SectionKey.value_or(QString());
    const bool HasFigureInFacts = std::any_of(Facts.cbegin(), Facts.cend(), [](const QString& Value) {
        return std::any_of(Value.cbegin(), Value.cend(), [](QChar Character) { return Character.isDigit(); });
    });

    const QStringList Vague =
        grantsmanship_detail::find_any(Text, lexicon_list(Words, QStringLiteral("vague_quantifiers")));
    if (!Vague.isEmpty()) {
        Issues << LintIssue{
            QStringLiteral("vague quantifier"), HasFigureInFacts ? FIX_RETRY : FIX_MARK,
            QStringLiteral("Replace '%1' with the exact figure from the facts.").arg(Vague.first()),
            QStringLiteral("Add a figure instead of '%1' \u2014 e.g. reach or impact numbers in Profile "
                           "\u2192 Impact")
                .arg(Vague.first())};
    }
    const QStringList Hedges = grantsmanship_detail::find_any(Text, lexicon_list(Words, QStringLiteral("hedges")));
    if (!Hedges.isEmpty()) {
        Issues << LintIssue{
            QStringLiteral("hedging"), FIX_RETRY,
            QStringLiteral("Remove hedging such as '%1'; state what will be done.").arg(Hedges.first()),
            QStringLiteral("Reviewers mark down hedging \u2014 say what you will do, not what you will try to do")};
    }
    const QStringList Superlatives =
        grantsmanship_detail::find_any(Text, lexicon_list(Words, QStringLiteral("superlatives")));
    if (!Superlatives.isEmpty() && !is_present(Facts, QStringLiteral("ProofPoints")) &&
        !is_present(Facts, QStringLiteral("Awards")) && !is_present(Facts, QStringLiteral("Accreditations"))) {
        Issues << LintIssue{QStringLiteral("unsupported superlative"), FIX_RETRY,
                            QStringLiteral("Remove the unsupported claim '%1'.").arg(Superlatives.first()),
                            QStringLiteral("'%1' needs evidence \u2014 add an award or proof point, or drop the claim")
                                .arg(Superlatives.first())};
    }
    if (Sentences.size() >= 3) {
        const auto Passive = std::count_if(Sentences.cbegin(), Sentences.cend(), [](const QString& Sentence) {
            return passive_pattern().match(Sentence).hasMatch();
        });
        if (static_cast<double>(Passive) / static_cast<double>(Sentences.size()) > 0.25) {
            Issues << LintIssue{QStringLiteral("passive voice"), FIX_RETRY,
                                QStringLiteral("Use active voice: say who does what."),
                                QStringLiteral("Too much passive voice \u2014 reviewers want to see who does what")};
        }
    }
    if (std::any_of(Sentences.cbegin(), Sentences.cend(),
                    [](const QString& Sentence) { return split_whitespace(Sentence).size() > 30; })) {
        Issues << LintIssue{QStringLiteral("long sentences"), FIX_RETRY,
                            QStringLiteral("Split sentences longer than 30 words."),
                            QStringLiteral("Some sentences are over 30 words \u2014 shorter sentences score better")};
    }
    if (Key == QLatin1String("problem statement") &&
        std::any_of(Sentences.cbegin(), Sentences.cend(),
                    [](const QString& Sentence) { return organisation_need_pattern().match(Sentence).hasMatch(); })) {
        Issues << LintIssue{QStringLiteral("organisation-centred need"), FIX_RETRY,
                            QStringLiteral("State the problem as the beneficiaries' problem, not the organisation's."),
                            QStringLiteral("State the need as the beneficiaries' need, not your organisation's")};
    }
    static const QStringList OutcomeKeys = {"objectives", "specific objectives", "general objective", "m&e"};
    const QStringList Verbs = lexicon_list(Words, QStringLiteral("activity_verbs"));
    if (OutcomeKeys.contains(Key) && !Verbs.isEmpty()) {
        QStringList Escaped;
        for (const QString& Verb : Verbs) {
            Escaped << QRegularExpression::escape(Verb);
        }
        const QRegularExpression Activity =
            unicode_pattern(QStringLiteral("^\\s*(?:to\\s+)?(?:") + Escaped.join(u'|') + QStringLiteral(")\\b"),
                            QRegularExpression::CaseInsensitiveOption);
        if (std::any_of(Sentences.cbegin(), Sentences.cend(),
                        [&](const QString& Sentence) { return Activity.match(Sentence).hasMatch(); })) {
            Issues << LintIssue{QStringLiteral("activity as outcome"), FIX_MARK, QString(),
                                QStringLiteral("Rewrite activities as changes in people's lives (outcomes)")};
        }
    }
    static const QStringList AlignedKeys = {"executive summary", "objectives", "m&e"};
    if (AlignedKeys.contains(Key) && !GrantCallTerms.isEmpty()) {
        const QString Lower = Text.toLower();
        const bool IsAligned = std::any_of(GrantCallTerms.cbegin(), GrantCallTerms.cend(), [&](const QString& Term) {
            return Term.size() > 3 && Lower.contains(Term.toLower());
        });
        if (!IsAligned) {
            Issues << LintIssue{QStringLiteral("donor alignment"), FIX_MARK, QString(),
                                QStringLiteral("Show how this meets the donor's priority: ") + GrantCallTerms.first()};
        }
    }
    QSet<QString> Known = ExpandedAcronyms;
    Known.unite(COMMON_ACRONYMS());
    if (Preferences != nullptr) {
        for (const GlossaryEntry& Entry : Preferences->Glossary) {
            if (!Entry.Acronym.isEmpty()) {
                Known.insert(Entry.Acronym);
            }
        }
    }
    QSet<QString> Seen;
    QRegularExpressionMatchIterator Candidates = ACRONYM_PATTERN().globalMatch(Text);
    while (Candidates.hasNext()) {
        const QString Candidate = Candidates.next().captured(0);
        if (Seen.contains(Candidate)) {
            continue;
        }
        Seen.insert(Candidate);
        const bool IsKnown =
            Known.contains(Candidate) || (Candidate.endsWith(u's') && Known.contains(Candidate.chopped(1)));
        if (!IsKnown) {
            Issues << LintIssue{QStringLiteral("undefined acronym"), FIX_MARK, QString(),
                                QStringLiteral("Define %1 on first use (add it to the Glossary)").arg(Candidate)};
            break;
        }
    }
    return Issues;
}

QStringList grant_call_terms(const GrantCall* Call) {
    if (Call == nullptr) {
        return {};
    }
    QStringList Terms;
    for (const QString& Area : Call->FocusAreas) {
        if (!Area.isEmpty()) {
            Terms << Area;
        }
    }
    static const QRegularExpression PointBreak = unicode_pattern(QStringLiteral("[.;\\n]"));
    static const QRegularExpression LongWord = unicode_pattern(QStringLiteral("[A-Za-z][A-Za-z-]{3,}"));
    for (const QString& Piece : Call->KeyPoints.split(PointBreak)) {
        QStringList Words;
        QRegularExpressionMatchIterator Matches = LongWord.globalMatch(Piece);
        while (Matches.hasNext() && Words.size() < 3) {
            Words << Matches.next().captured(0);
        }
        if (!Words.isEmpty()) {
            Terms << Words.join(u' ').toLower();
        }
    }
    QStringList Distinct;
    for (const QString& Term : Terms) {
        if (!Term.isEmpty() && !Distinct.contains(Term)) {
            Distinct << Term;
        }
    }
    return Distinct.mid(0, 10);
}

// ---- Scorecard -------------------------------------------------------------------------

double SectionScore::average() const {
    if (Scores.isEmpty()) {
        return 0.0;
    }
    double Sum = 0.0;
    for (const auto& Score : Scores) {
        Sum += Score.second;
    }
    return round_to_places(Sum / static_cast<double>(Scores.size()), 1);
}

SectionScore score_section(const QString& SourceId, const QString& Heading, const std::optional<QString>& SectionKey,
                           const QString& Text, const FactMap& Facts, const QList<LintIssue>& Issues,
                           const QStringList& GrantCallTerms) {
    const QString Key = SectionKey.value_or(QString());
    const bool HasSentences = !import_outline::split_sentences(Text).isEmpty();
    const bool HasFigures =
        std::any_of(Text.cbegin(), Text.cend(), [](QChar Character) { return Character.isDigit(); });
    QSet<QString> Rules;
    for (const LintIssue& Issue : Issues) {
        Rules.insert(Issue.Rule);
    }

    double Need =
        2.0 + (HasFigures ? 1.5 : 0.0) + (Rules.contains(QStringLiteral("organisation-centred need")) ? 0.0 : 1.0);
    if (HasFigures && (Key == QLatin1String("problem statement") || Key == QLatin1String("executive summary"))) {
        Need += 0.5;
    }
    const double Logic = 2.5 + (causal_pattern().match(Text).hasMatch() ? 1.0 : 0.0) +
                         (Rules.contains(QStringLiteral("activity as outcome")) ? 0.0 : 1.0);
    const QString Lower = Text.toLower();
    const bool IsAligned = std::any_of(GrantCallTerms.cbegin(), GrantCallTerms.cend(), [&](const QString& Term) {
        return Term.size() > 3 && Lower.contains(Term.toLower());
    });
    const double Alignment = IsAligned ? 4.5 : (GrantCallTerms.isEmpty() ? 3.0 : 2.0);
    static const QStringList FeasibilityFacts = {"TeamMembers",    "Budget.Lines", "Milestones",
                                                 "FundingHistory", "ProofPoints",  "LegalCertificates"};
    const auto Present = std::count_if(FeasibilityFacts.cbegin(), FeasibilityFacts.cend(),
                                       [&](const QString& Name) { return is_present(Facts, Name); });
    const double Feasibility = 2.0 + std::min(3.0, 0.5 * static_cast<double>(Present));
    static const QStringList ClarityRules = {"vague quantifier", "hedging",           "unsupported superlative",
                                             "passive voice",    "undefined acronym", "long sentences"};
    const auto ClarityHits = std::count_if(ClarityRules.cbegin(), ClarityRules.cend(),
                                           [&](const QString& Rule) { return Rules.contains(Rule); });
    const double Clarity = 5.0 - 0.75 * static_cast<double>(ClarityHits);

    const QList<double> Raw = HasSentences ? QList<double>{Need, Logic, Alignment, Feasibility, Clarity}
                                           : QList<double>{0.0, 0.0, 0.0, Feasibility, 0.0};
    SectionScore Score{SourceId, Heading, {}, {}};
    for (qsizetype Index = 0; Index < SCORE_CRITERIA.size(); ++Index) {
        Score.Scores.append({SCORE_CRITERIA.at(Index), round_to_places(std::clamp(Raw.at(Index), 0.0, 5.0), 1)});
    }
    for (const LintIssue& Issue : Issues) {
        if (!Issue.Coaching.isEmpty()) {
            Score.Coaching << Issue.Coaching;
        }
    }
    static const QStringList EvidenceKeys = {"problem statement", "m&e", "executive summary"};
    if (!HasFigures && EvidenceKeys.contains(Key)) {
        Score.Coaching << QStringLiteral(
            "Add a baseline or reach figure (Profile \u2192 Impact) \u2014 evidence scores highest");
    }
    return Score;
}

std::pair<double, QStringList> score_proposal(const QList<SectionScore>& Scores) {
    QList<const SectionScore*> Scored;
    for (const SectionScore& Score : Scores) {
        const bool HasValue = std::any_of(Score.Scores.cbegin(), Score.Scores.cend(),
                                          [](const std::pair<QString, double>& Entry) { return Entry.second != 0.0; });
        if (HasValue) {
            Scored << &Score;
        }
    }
    if (Scored.isEmpty()) {
        return {0.0, {}};
    }
    double Sum = 0.0;
    for (const SectionScore* Score : Scored) {
        Sum += Score->average();
    }
    const double Average = round_to_places(Sum / static_cast<double>(Scored.size()), 1);
    QList<const SectionScore*> Weakest = Scored;
    std::stable_sort(Weakest.begin(), Weakest.end(), [](const SectionScore* Left, const SectionScore* Right) {
        return Left->average() < Right->average();
    });
    QStringList Lines;
    for (qsizetype Index = 0; Index < std::min<qsizetype>(2, Weakest.size()); ++Index) {
        const SectionScore* Score = Weakest.at(Index);
        if (!Score->Coaching.isEmpty()) {
            Lines << Score->Coaching.first() + QStringLiteral(" (") +
                         (Score->Heading.isEmpty() ? QStringLiteral("section") : Score->Heading) + QStringLiteral(")");
        }
    }
    return {Average, Lines};
}
