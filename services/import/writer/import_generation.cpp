/*
 * Turns raw model replies into text that can be judged, and holds the wording of the check names,
 * notes and reasons recorded about it. For a draft, validate_generated_paragraph calls clean_draft
 * first and drop_heading_echo on its result; a list then goes through list_items_from, while prose
 * goes through trim_to_limit and, when it has a source pattern, follows_sentence_plan. The entry
 * builders put a check name in front of a detail, so entries can later be found again by comparing
 * strings. The functions share no state but these constants and the compiled patterns.
 */
#include "services/import/writer/import_generation.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "services/import/outline/import_outline.h"
#include "services/quality/import_output_check.h"
#include "services/quality/proposal_house_rules.h"
#include "utils/code_points.h"
#include "utils/text_utils.h"

// A const object at namespace scope is private to its file by default. The extern declarations in
// the included header are what let other files link to these, so a new name needs both its
// declaration there and its definition here.
const QString HARD_EMPTY = QStringLiteral("empty answer");
const QString HARD_SAFETY = QStringLiteral("safety");
const QString HARD_PARAGRAPH = QStringLiteral("still one paragraph");
const QString HARD_FACT = QStringLiteral("no invented numbers, dates or names");
const QString HARD_FOREIGN = QStringLiteral("nothing from the source organisation");
const QString HARD_COPY = QStringLiteral("not copied from the source");
const QString HARD_LIMIT = QStringLiteral("within the donor's limit");
const QString HARD_FIGURE = QStringLiteral("the figure alone, no sentence");
const QString SOFT_FORMAT = QStringLiteral("format");
const QString SOFT_OUTPUT = QStringLiteral("acceptable output");
const QString SOFT_LENGTH = QStringLiteral("length");
const QString SOFT_PLAN = QStringLiteral("sentence order");
const QString SOFT_CONNECTIVES = QStringLiteral("order of reasoning");
const QString SOFT_STANCE = QStringLiteral("tone");
const QString SOFT_VOICE = QStringLiteral("voice");
const QString SOFT_MUST_COVER = QStringLiteral("covers every point the donor asked for");
const QStringList MISSION_FIELDS = {QStringLiteral("Mission"), QStringLiteral("VisionValues")};
const QStringList MISSION_SECTIONS = {QStringLiteral("executive summary"), QStringLiteral("about the organisation"),
                                      QStringLiteral("project overview"),  QStringLiteral("cover letter"),
                                      QStringLiteral("introduction"),      QStringLiteral("organisation profile"),
                                      QStringLiteral("track record")};
const QStringList GRANT_TITLE_FIELDS = {QStringLiteral("GrantCall.Title")};
const QStringList GRANT_TITLE_SECTIONS = {QStringLiteral("cover letter")};
// Built from SOFT_STANCE while the program starts, giving "tone: urgent". Objects of one file are
// initialised in the order they are defined, so these three have to stay below SOFT_STANCE.
const QString TONE_URGENT = SOFT_STANCE + QStringLiteral(": urgent");
const QString TONE_CALM = SOFT_STANCE + QStringLiteral(": calm");
const QString TONE_CONFIDENT = SOFT_STANCE + QStringLiteral(": confident, no hedging");
const QStringList FALLBACK_FIELDS = {
    QStringLiteral("Mission"),        QStringLiteral("ApproachDescription"), QStringLiteral("VisionValues"),
    QStringLiteral("ProblemContext"), QStringLiteral("FlagshipProgrammes"),  QStringLiteral("TheoryOfChange"),
    QStringLiteral("TrackRecord"),    QStringLiteral("ProofPoints"),         QStringLiteral("SuccessStories")};
const QString FALLBACK_NOTE =
    QStringLiteral("the AI could not write this \u2014 your profile text is placed here; rewrite it");
const QString FALLBACK_REASON = QStringLiteral("written from your profile \u2014 rewrite it");
const QString FIGURE_ONLY_REASON = QStringLiteral(
    "Left empty: this field takes a figure alone (an amount, a number or a date), and the model wrote words. Type "
    "the figure here");
const QString FIGURE_UNKNOWN_REASON =
    QStringLiteral("Could not answer this question from your data: this field takes a figure alone. Type it here");
const QString KEPT_ASIDE_REASON = QStringLiteral(
    "You edited this section while it was written: your text was kept, and the written text waits "
    "above the page");
const QString KEPT_AS_TYPED_REASON =
    QStringLiteral("You wrote this section yourself: it was kept as you typed it and not sent to the AI");

namespace {

const QRegularExpression& WHITE_SPACE() {
    // A local static is built on the first call, and the language makes that safe when several
    // threads arrive at once. It also keeps the pattern independent of the start-up order of other
    // files.
    static const QRegularExpression Pattern(QStringLiteral("\\s+"));
    return Pattern;
}

// Matches a chatty opening only when a colon follows on the same line within 100 characters: "Here
// is the paragraph: Girls leave school." keeps "Girls leave school.", while "Of course girls leave
// school." has no colon and stays whole.
const QRegularExpression& PREAMBLE() {
    // "^" only at the very start of the reply.
    static const QRegularExpression Pattern(
        QStringLiteral("^\\s*(?:sure|certainly|of course|here(?:'s| is| are)|below is)[^\\n:]{0,100}:\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Heading and quote marks count only at the start of a line, which is why the multiline option is
// set; doubled asterisks and underscores go wherever they stand. A single "-" or "*" is left
// alone, because list_items_from still has to read it as a marker.
const QRegularExpression& MARKDOWN() {
    static const QRegularExpression Pattern(QStringLiteral("^#{1,6}\\s*|\\*\\*|__|^>\\s*"),
                                            QRegularExpression::MultilineOption);
    return Pattern;
}

// Measures Value in the donor's unit. A unit that is neither "characters" nor "sentences" falls
// through to the word count.
qsizetype text_size(const QString& Value, const QString& Unit) {
    if (Unit == QLatin1String("characters")) {
        return code_point_count(Value);
    }
    if (Unit == QLatin1String("sentences")) {
        return import_outline::split_sentences(Value).size();
    }
    return Value.split(WHITE_SPACE(), Qt::SkipEmptyParts).size();
}

}  // namespace

// The order matters. Backticks go first, because the opening is matched only at the very start of
// the reply. Wrapping quotes go after the opening, since in 'Here it is: "Girls leave school."'
// they wrap only what follows the colon. A missing reply is treated as an empty one.
QString clean_draft(const std::optional<QString>& Raw) {
    QString Text = trim_characters(Raw.value_or(QString()).trimmed(), QStringLiteral("`"));
    Text.remove(PREAMBLE());
    Text.remove(MARKDOWN());
    Text = trim_characters(Text.trimmed(), QStringLiteral("\"\u201c\u201d")).trimmed();
    Text = drop_repeated_sentences(drop_grant_meta(strip_plan_labels(Text)));
    return Text.trimmed();
}

QString drop_heading_echo(const QString& Text, const QString& Heading) {
    static const QRegularExpression NotWord(QStringLiteral("[^\\p{L}\\p{N}]+"));
    static const QRegularExpression Numbering(QStringLiteral("^\\s*(?:section\\s+)?[\\dIVXivx]{1,4}[.):]\\s*"));
    // Reduces a line to its case-folded words without its number, so "1. Problem statement:" and
    // "Problem Statement" both become "problem statement" and compare equal.
    const auto Words = [](QString Line) {
        Line.remove(Numbering);
        return Line.toCaseFolded().split(NotWord, Qt::SkipEmptyParts).join(QLatin1Char(' '));
    };
    const QString Wanted = Words(Heading);
    // A heading with no letters or digits gives nothing to compare, and an empty Wanted would
    // match any first line made of punctuation alone.
    if (Wanted.isEmpty()) {
        return Text;
    }
    const QString Trimmed = Text.trimmed();
    const qsizetype LineEnd = Trimmed.indexOf(QLatin1Char('\n'));
    const QString First = LineEnd < 0 ? Trimmed : Trimmed.left(LineEnd);
    // The line is dropped only when another line follows. A reply that is the heading and nothing
    // else comes back unchanged.
    if (LineEnd > 0 && Words(First) == Wanted) {
        return Trimmed.mid(LineEnd + 1).trimmed();
    }
    // "Problem Statement: Girls leave school early." keeps its sentence.
    const qsizetype Colon = First.indexOf(QLatin1Char(':'));
    if (Colon > 0 && Words(First.left(Colon)) == Wanted && !Trimmed.mid(Colon + 1).trimmed().isEmpty()) {
        return Trimmed.mid(Colon + 1).trimmed();
    }
    return Text;
}

QStringList list_items_from(const QString& Text) {
    static const QRegularExpression LineBreak(
        QStringLiteral("\\r\\n|[\\n\\r\\v\\f\\x{1c}-\\x{1e}\\x{85}\\x{2028}\\x{2029}]"));
    static const QRegularExpression Marker(QStringLiteral("^\\s*(?:[-*\u2022\u00b7]|\\d{1,2}[.)])\\s*"));
    QStringList Items;
    for (QString Line : Text.split(LineBreak)) {
        // The pattern is anchored, so only the leading marker goes and a dash inside the item
        // stays. A line that held a marker alone is empty after this and is dropped below.
        Line.remove(Marker);
        Line = Line.trimmed();
        if (!Line.isEmpty()) {
            Items.append(Line);
        }
    }
    return Items;
}

// Labels each sentence of the draft with its job and compares the order of those labels with the
// plan. A plan made only of "context" and "claim" sets no order, so any draft follows it.
bool follows_sentence_plan(const QString& Draft, const QStringList& Plan) {
    const QStringList Positional = {QStringLiteral("context"), QStringLiteral("claim")};
    QStringList Informative;
    for (const QString& Label : Plan) {
        if (!Positional.contains(Label)) {
            Informative.append(Label);
        }
    }
    if (Informative.isEmpty()) {
        return true;
    }
    QStringList Labels;
    const QStringList Sentences = import_outline::split_sentences(Draft);
    for (qsizetype Index = 0; Index < Sentences.size(); ++Index) {
        Labels.append(label_sentence(Sentences.at(Index), int(Index)));
    }
    QStringList Present;
    int Missing = 0;
    for (const QString& Label : Informative) {
        if (Labels.contains(Label)) {
            Present.append(Label);
        } else {
            ++Missing;
        }
    }
    // With a plan of A, B, C, a draft labelled A, C misses one job and can still pass; a draft
    // labelled only C misses two and fails here.
    if (Missing > 1) {
        return false;
    }
    // Jobs the draft added are left out before the orders are compared. For the plan A, B, C, the
    // labels A, X, B, C become A, B, C and pass, while B, A, C fails because no B follows the A.
    QStringList Ordered;
    for (const QString& Label : Labels) {
        if (Present.contains(Label)) {
            Ordered.append(Label);
        }
    }
    return Present.size() <= 1 || import_generation::_is_subsequence(Present, Ordered);
}

std::pair<QString, bool> trim_to_limit(const QString& Text, const QString& Unit, int Maximum) {
    // A Maximum of zero or less, or a missing unit, means that there is no limit.
    if (Maximum <= 0 || Unit.isEmpty()) {
        return {Text, false};
    }
    if (text_size(Text, Unit) <= Maximum || Unit == QLatin1String("pages") || Unit == QLatin1String("lines")) {
        return {Text, false};
    }
    static const QRegularExpression ParagraphBreak(QStringLiteral("\\n\\s*\\n"));
    QStringList Kept;
    for (const QString& Paragraph : Text.split(ParagraphBreak)) {
        if (Paragraph.trimmed().isEmpty()) {
            continue;
        }
        const QStringList Sentences = import_outline::split_sentences(Paragraph);
        QStringList Taken;
        for (const QString& Sentence : Sentences) {
            // Each sentence is tried together with everything kept so far, blank lines between
            // paragraphs included, so that a limit in characters counts them too. With a limit of
            // 10 words and sentences of 6, 3 and 4 words, the totals run 6, 9, 13: the first two
            // stay.
            QStringList Candidate = Kept;
            Candidate.append((QStringList(Taken) << Sentence).join(QLatin1Char(' ')));
            if (text_size(Candidate.join(QStringLiteral("\n\n")), Unit) > Maximum) {
                break;
            }
            Taken.append(Sentence);
        }
        if (!Taken.isEmpty()) {
            Kept.append(Taken.join(QLatin1Char(' ')));
        }
        // Once a sentence did not fit, later paragraphs are not tried. Otherwise a short one could
        // slip in behind the gap and the text would no longer be a plain beginning of the
        // original.
        if (Taken.size() < Sentences.size()) {
            break;
        }
    }
    QString Result = Kept.join(QStringLiteral("\n\n"));
    // Nothing was kept, so even the first sentence is over the limit and has to be cut inside.
    if (Result.isEmpty()) {
        if (Unit == QLatin1String("characters")) {
            Result = left_code_points(Text, Maximum);
            const qsizetype LastSpace = Result.lastIndexOf(QLatin1Char(' '));
            if (LastSpace < 0) {
                // No word boundary (a code, an address): the word is cut at the limit and
                // gets no full stop, which would take it over.
                return {Result, true};
            }
            // Cutting at the last space frees at least one code point, which the ellipsis then
            // takes. "Girls leave school early." with a Maximum of 14 is first cut to "Girls leave
            // sc", then to "Girls leave", and ends as "Girls leave…" with 12.
            Result = Result.left(LastSpace);
        } else {
            Result = Text.split(WHITE_SPACE(), Qt::SkipEmptyParts).mid(0, Maximum).join(QLatin1Char(' '));
        }
        // Drops punctuation left hanging at the cut, so the text does not end in ",…".
        while (!Result.isEmpty() && QStringLiteral(",;: ").contains(Result.back())) {
            Result.chop(1);
        }
        // The sentence goes on past the limit: an ellipsis says so. A full stop would make
        // the cut clause read as a sentence that ended there.
        Result.append(QChar(0x2026));
    }
    return {Result, true};
}

QString count_entry(int Items) {
    return SOFT_FORMAT + QStringLiteral(": ") + QString::number(Items) + QStringLiteral(" items");
}

QString output_entry(const QString& Problem) {
    return SOFT_OUTPUT + QStringLiteral(": ") + Problem;
}

QString words_entry(int Words) {
    return SOFT_LENGTH + QStringLiteral(": about ") + QString::number(Words) + QStringLiteral(" words");
}

QString sentences_entry(int Sentences) {
    return SOFT_LENGTH + QStringLiteral(": ") + QString::number(Sentences) + QStringLiteral(" sentences");
}

QString voice_entry(const QString& Voice) {
    return SOFT_VOICE + QStringLiteral(": ") + Voice;
}

QString must_cover_entry(const QString& Point) {
    return SOFT_MUST_COVER + QStringLiteral(" \u2014 missing: ") + Point;
}

// Tuples compare from the left, so one hard entry outweighs any number of soft ones: (0, 1, 5) is
// better than (0, 2, 0), and both are better than a discarded (1, 0, 0).
std::tuple<int, int, int> Validation::score() const {
    return {IsDiscarded ? 1 : 0, int(Hard.size()), int(Soft.size())};
}

QString SectionResult::text() const {
    QStringList Texts;
    for (const GeneratedBlock& Block : Blocks) {
        if (!Block.Text.isEmpty()) {
            Texts.append(Block.Text);
        }
    }
    return Texts.join(QStringLiteral("\n\n"));
}

namespace import_generation {

// Walks Haystack once and takes the earliest match for each item, which is enough to find an order
// if there is one. A, B is found in A, C, B but not in B, A. An empty Needle is always found.
bool _is_subsequence(const QStringList& Needle, const QStringList& Haystack) {
    qsizetype At = 0;
    for (const QString& Item : Needle) {
        while (At < Haystack.size() && Haystack.at(At) != Item) {
            ++At;
        }
        if (At == Haystack.size()) {
            return false;
        }
        // Steps past the matched item, so a repeated item needs its own match: A, A is not found
        // in a single A.
        ++At;
    }
    return true;
}

bool _has_unusable_output(const Validation& Result) {
    // Compares whole entries made by the same builder that recorded them. A problem is found only
    // if its text equals the recorded one exactly, so adding words to a recorded entry would hide
    // it from this test.
    return std::any_of(UNUSABLE_PROBLEMS.cbegin(), UNUSABLE_PROBLEMS.cend(),
                       [&](const QString& Problem) { return Result.Soft.contains(output_entry(Problem)); });
}

}  // namespace import_generation
