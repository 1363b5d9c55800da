// Checking one model reply, and the profile's own words when no reply is usable.

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "services/ai/ai_content_guard.h"
#include "services/document/proposal_text_format.h"
#include "services/import/outline/import_outline.h"
#include "services/import/writer/import_generation.h"
#include "services/profile/ngo_profile_ai.h"
#include "services/quality/import_output_check.h"

namespace {

const QRegularExpression& WHITE_SPACE() {
    static const QRegularExpression Pattern(QStringLiteral("\\s+"));
    return Pattern;
}

const QRegularExpression& PARAGRAPH_BREAK() {
    static const QRegularExpression Pattern(QStringLiteral("\\n\\s*\\n"));
    return Pattern;
}

// Folds each run of white space, line breaks included, into one blank. The copy is needed because
// replace() changes the string it is called on.
QString one_line(const QString& Text) {
    return QString(Text).replace(WHITE_SPACE(), QStringLiteral(" "));
}

// Splits at blank lines and leaves out empty parts, so the size of the result is a true count of
// paragraphs. The parts themselves are not trimmed.
QStringList paragraphs_of(const QString& Text) {
    QStringList Parts;
    for (const QString& Part : Text.split(PARAGRAPH_BREAK())) {
        if (!Part.trimmed().isEmpty()) {
            Parts.append(Part);
        }
    }
    return Parts;
}

// The table blocks of a reply, each with the number of prose paragraphs before it, and the
// prose without them. The checks read sentences, which a table has none of: its rows would
// be joined into one line or cut apart, so the tables wait aside and come back whole.
struct TablesAside {
    QString Prose;
    QList<std::pair<qsizetype, QString>> Tables;
};

TablesAside set_tables_aside(const QString& Raw) {
    TablesAside Aside;
    QString Text = Raw;
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A table row needs a "|", so a reply without one skips the table search and is passed on
    // exactly as it came.
    if (!Text.contains(u'|')) {
        Aside.Prose = Raw;
        return Aside;
    }
    QStringList Prose;
    for (const QString& Part : paragraphs_of(text_format_detail::gather_tables(Text.trimmed()))) {
        if (text_format_detail::is_table_paragraph(Part)) {
            // Prose.size() is the number of prose paragraphs met so far. For a paragraph, a table
            // and a second paragraph, the table is stored with 1 and Prose holds the two
            // paragraphs.
            Aside.Tables.append({Prose.size(), Part.trimmed()});
        } else {
            Prose.append(Part);
        }
    }
    // If no part proved to be a table, the raw reply is used rather than the regrouped one, so a
    // stray "|" changes nothing.
    Aside.Prose = Aside.Tables.isEmpty() ? Raw : Prose.join(QStringLiteral("\n\n"));
    return Aside;
}

// The checked prose with the tables back between its paragraphs where they stood (after the
// last paragraph when the checks left fewer).
QString put_tables_back(const QString& Text, const TablesAside& Aside) {
    if (Aside.Tables.isEmpty()) {
        return Text;
    }
    QStringList Parts;
    for (const QString& Part : paragraphs_of(Text)) {
        Parts.append(Part.trimmed());
    }
    qsizetype Placed = 0;
    for (const auto& [Before, Table] : Aside.Tables) {
        // The stored position counts prose only, so the tables already inserted are added to it.
        // With two paragraphs and tables stored at 0 and 2, the first goes to 0 and the second to
        // 2 + 1 = 3, the end. The upper bound matters because the checks may have joined or
        // removed paragraphs, and an index past the end is not a valid place to insert.
        Parts.insert(std::min(Before + Placed, Parts.size()), Table);
        ++Placed;
    }
    return Parts.join(QStringLiteral("\n\n"));
}

void add_once(QStringList& Entries, const QString& Entry) {
    if (!Entries.contains(Entry)) {
        Entries.append(Entry);
    }
}

// The figures the digit check cannot read (numbers in words, units glued to digits) are
// marked to confirm, as a section draft marks them, unless the facts hold the same value.
QString mark_figures_to_confirm(const QString& Text, const AllowedFacts& Allowed) {
    // The approved values are handed over twice, as the facts' running text and as their separate
    // numbers joined by blanks. Only the marked text is used from the returned pair.
    const QStringList Numbers(Allowed.Numbers.cbegin(), Allowed.Numbers.cend());
    return mark_unapproved_figures(Text, AIWritingPreferences(), {Allowed.Text, Numbers.join(QLatin1Char(' '))}).first;
}

// Checks a list item by item, so that one bad item costs only itself and the others survive. The
// text is rebuilt with a "- " before each kept item, for a numbered list as well.
Validation check_list(Validation Result, const AllowedFacts& Allowed, const ParagraphChecks& Checks) {
    const QStringList Items = list_items_from(Result.Text);
    // Counts the items as the model sent them, before any is removed below. A reply with the right
    // number of items gets no format entry merely because the fact check later emptied one.
    if (Checks.ExpectedItems != 0 && Items.size() != Checks.ExpectedItems) {
        Result.Soft.append(count_entry(Checks.ExpectedItems));
    }
    QStringList Kept;
    for (const QString& Item : Items) {
        const FactCheckResult Checked = fact_check(Item, Allowed);
        if (!Checked.Removed.isEmpty()) {
            // Recorded for each failing item, unlike in _fact_check_paragraphs: three items with
            // unsupported content add three hard entries, and score() ranks such a draft below one
            // with a single bad item.
            Result.Hard.append(HARD_FACT);
            Result.Removed.append(Checked.Removed);
        }
        // A foreign name costs the whole item, not just a sentence of it. The test reads what the
        // fact check left, so a name that went with an unsupported sentence does not count again.
        if (!foreign_terms_in(Checked.Text, Checks.ForeignNames, &Allowed).isEmpty()) {
            Result.Hard.append(HARD_FOREIGN);
            Result.Removed.append(Item);
        } else if (!Checked.Text.isEmpty()) {
            Kept.append(mark_figures_to_confirm(Checked.Text, Allowed));
        }
    }
    QStringList Lines;
    for (const QString& Item : Kept) {
        Lines.append(QStringLiteral("- ") + Item);
    }
    Result.Text = Lines.join(QLatin1Char('\n'));
    // With no item left there is nothing to place. The draft is discarded, and the entries
    // recorded above tell why.
    if (Kept.isEmpty()) {
        Result.IsDiscarded = true;
        return Result;
    }
    for (const QString& Item : Kept) {
        for (const QString& Problem : output_problems(Item, QStringLiteral("bullet"))) {
            // Several items can share one problem; it is recorded once, so a long list does not
            // score worse for repeating it.
            add_once(Result.Soft, output_entry(Problem));
        }
    }
    return Result;
}

// Compares the text with the shape of the source paragraph and only adds soft entries; neither the
// text nor IsDiscarded changes here.
void check_shape(Validation& Result, const ParagraphPattern& Pattern) {
    const QString& Text = Result.Text;
    const qsizetype Words = Text.split(WHITE_SPACE(), Qt::SkipEmptyParts).size();
    // For a source of 100 words, 110 pass and 120 are noted. Sources under 20 words are not
    // compared, because 15 percent of them is less than three words.
    if (Pattern.Words >= 20 && std::abs(double(Words - Pattern.Words)) > LENGTH_TOLERANCE * Pattern.Words) {
        Result.Soft.append(words_entry(Pattern.Words));
    }
    const qsizetype Sentences = import_outline::split_sentences(Text).size();
    // One sentence more or less is accepted: a source of 4 allows 3 to 5. A pattern with zero
    // sentences asks for no count.
    if (Pattern.Sentences != 0 && std::abs(Sentences - Pattern.Sentences) > 1) {
        Result.Soft.append(sentences_entry(Pattern.Sentences));
    }
    if (!follows_sentence_plan(Text, Pattern.SentencePlan)) {
        Result.Soft.append(SOFT_PLAN);
    }
    if (!Pattern.Connectives.isEmpty()) {
        // Only connectives that the source also uses are compared. If the source has "because"
        // before "therefore", a text with "therefore" before "because" is noted, while a text with
        // only one of the two is in order.
        QStringList Found;
        for (const QString& Connective : connectives_in_order(Text)) {
            if (Pattern.Connectives.contains(Connective)) {
                Found.append(Connective);
            }
        }
        QStringList Expected;
        for (const QString& Connective : Pattern.Connectives) {
            if (Found.contains(Connective)) {
                Expected.append(Connective);
            }
        }
        if (!Found.isEmpty() && Found != Expected && !import_generation::_is_subsequence(Found, Pattern.Connectives)) {
            Result.Soft.append(SOFT_CONNECTIVES);
        }
    }
    const QString Stance = classify_stance(Text);
    const QStringList Calm = {QStringLiteral("neutral"), QStringLiteral("assertive"), QStringLiteral("tentative")};
    // At most one tone entry is recorded, and the first case that fits wins. A hedging reply to an
    // urgent source is therefore noted as not urgent. Against any other source it is noted as
    // hedging, even if the source hedged too.
    if (Pattern.Stance == QLatin1String("urgent") && Stance != QLatin1String("urgent")) {
        Result.Soft.append(TONE_URGENT);
    } else if (Calm.contains(Pattern.Stance) && Stance == QLatin1String("urgent")) {
        Result.Soft.append(TONE_CALM);
    } else if (Stance == QLatin1String("tentative")) {
        Result.Soft.append(TONE_CONFIDENT);
    }
    // Other source voices set no demand. An impersonal text passes for either of these two, since
    // it does not speak in a conflicting voice.
    if (Pattern.Voice == QLatin1String("we") || Pattern.Voice == QLatin1String("third-person")) {
        const QString Voice = classify_voice(Text);
        if (Voice != Pattern.Voice && Voice != QLatin1String("impersonal")) {
            Result.Soft.append(voice_entry(Pattern.Voice));
        }
    }
}

}  // namespace

Validation validate_generated_paragraph(const std::optional<QString>& Draft, const AllowedFacts& Allowed,
                                        const ParagraphChecks& Checks) {
    using namespace import_generation;
    const bool IsList = Checks.Kind == QLatin1String("bullet") || Checks.Kind == QLatin1String("number");
    // A list keeps its whole reply as prose, because its items are read line by line and no table
    // is looked for.
    const TablesAside Aside =
        IsList ? TablesAside{Draft.value_or(QString()), {}} : set_tables_aside(Draft.value_or(QString()));
    // Cleaning comes before the heading test: with a chatty opening still in front, the heading
    // would not be at the start of the reply and would not be recognised.
    Validation Result{drop_heading_echo(clean_draft(Aside.Prose), Checks.Heading)};
    if (Result.Text.isEmpty() && !Aside.Tables.isEmpty()) {
        // A reply that is nothing but a table: there is no prose to check.
        Result.Text = put_tables_back(QString(), Aside);
        Result.IsDiscarded = !check_text(Result.Text).IsSafe;
        if (Result.IsDiscarded) {
            Result.Hard.append(HARD_SAFETY);
        }
        return Result;
    }
    if (Result.Text.isEmpty()) {
        Result.IsDiscarded = true;
        Result.Hard.append(HARD_EMPTY);
        return Result;
    }
    // The tables are put back just for this check, so that it reads the reply as a whole. It runs
    // before any repair, as an unsafe draft is not repaired but refused. Text still holds the
    // refused draft afterwards, so callers have to look at IsDiscarded and not test Text for being
    // empty.
    if (!check_text(put_tables_back(Result.Text, Aside)).IsSafe) {
        Result.IsDiscarded = true;
        Result.Hard.append(HARD_SAFETY);
        return Result;
    }
    // Lists leave here, because the steps below work on running prose and would fold the items
    // into one line.
    if (IsList) {
        return check_list(Result, Allowed, Checks);
    }

    QString Text = Result.Text;
    if (!Checks.AllowParagraphs) {
        const QStringList Parts = paragraphs_of(Text);
        if (Parts.size() > 1) {
            // The entry stays although the paragraphs are joined right after. A hard entry counts
            // against the draft in score() but does not by itself discard it.
            Result.Hard.append(HARD_PARAGRAPH);
            QStringList Joined;
            for (const QString& Part : Parts) {
                Joined.append(one_line(Part));
            }
            Text = Joined.join(QLatin1Char(' '));
        } else {
            Text = one_line(Text);
        }
    }
    const FactCheckResult Checked = fact_check(Text, Allowed);
    if (!Checked.Removed.isEmpty()) {
        Result.Hard.append(HARD_FACT);
        Result.Removed.append(Checked.Removed);
    }
    // Where several paragraphs are allowed, the kept text comes from the check made paragraph by
    // paragraph, which puts the blank lines between them back.
    Text = Checks.AllowParagraphs ? _fact_check_paragraphs(Text, Allowed, Result) : Checked.Text;

    const QStringList Foreign = foreign_terms_in(Text, Checks.ForeignNames, &Allowed);
    if (!Foreign.isEmpty()) {
        Result.Hard.append(HARD_FOREIGN);
        // Works on what the fact check left, and takes out whole sentences that hold a foreign
        // name, so no half sentence remains.
        auto [Kept, Dropped] = remove_sentences_with(Text, Foreign);
        Text = Kept;
        Result.Removed.append(Dropped);
    }
    // The order of the tests matters: the pointer may be null, and the later tests read through
    // it. The text is judged as a whole first, and only a copying text is searched sentence by
    // sentence.
    if (Checks.SourceHashes != nullptr && !Checks.SourceHashes->isEmpty() && copies_source(Text, Checks.SourceHashes)) {
        Result.Hard.append(HARD_COPY);
        QStringList Kept;
        for (const QString& Sentence : import_outline::split_sentences(Text)) {
            if (copies_source(Sentence, Checks.SourceHashes)) {
                Result.Removed.append(Sentence);
            } else {
                Kept.append(Sentence);
            }
        }
        Text = Kept.join(QLatin1Char(' '));
    }
    // The limit comes after the removals, which may already have made the text short enough. A
    // reply of 120 words under a limit of 100 that lost a sentence of 25 has 95 left and is not
    // cut.
    if (Checks.LimitMax != 0) {
        const auto [Trimmed, WasCut] = trim_to_limit(Text, Checks.LimitUnit, Checks.LimitMax);
        Text = Trimmed;
        Result.WasTrimmed = WasCut;
        if (WasCut) {
            Result.Hard.append(HARD_LIMIT);
        }
    }
    Result.Text = Text.trimmed();
    // The checks took all the prose. Tables that stood beside it can still carry the reply, so it
    // is discarded only when there are none. The entries already recorded explain the loss.
    if (Result.Text.isEmpty()) {
        Result.Text = put_tables_back(QString(), Aside);
        Result.IsDiscarded = Result.Text.isEmpty();
        return Result;
    }
    // A pattern describes a single paragraph, so its word and sentence counts would not fit a
    // section of several.
    if (Checks.Pattern && !Checks.AllowParagraphs) {
        check_shape(Result, *Checks.Pattern);
    }
    for (const QString& Point : Checks.MustCover) {
        if (!_covers(Result.Text, Point)) {
            Result.Soft.append(must_cover_entry(Point));
            // Only the first missing point is recorded. A draft that misses three points gets one
            // soft entry, the same as a draft that misses one.
            break;
        }
    }
    _add_output_problems(Result, QStringLiteral("paragraph"));
    // Marking comes last, so the shape, must-cover and output checks above judge the model's own
    // words and not the added marks.
    Result.Text = put_tables_back(mark_figures_to_confirm(Result.Text, Allowed), Aside);
    return Result;
}

QString profile_fallback_text(const FactList& Facts, const QStringList& Said) {
    QStringList Candidates;
    // Walks the preferred fields and not the facts, so the order of FALLBACK_FIELDS decides which
    // text comes first, whatever the order of Facts.
    for (const QString& Field : FALLBACK_FIELDS) {
        const QString Value = fact_value(Facts, Field);
        if (!Value.isEmpty()) {
            Candidates.append(Value);
        }
    }
    // Both sides of the later comparison have their blanks folded and their case removed, so a
    // text is recognised although it was wrapped or capitalised differently.
    const QString SaidText = Said.join(QLatin1Char(' ')).simplified().toCaseFolded();
    static const QRegularExpression Ending(QStringLiteral("[.!?]$"));
    QStringList Taken;
    qsizetype WordsTaken = 0;
    for (const QString& Candidate : Candidates) {
        QString Text = one_line(Candidate).trimmed();
        const qsizetype Count = Text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        if (Count < 5) {
            continue;
        }
        if (!Ending.match(Text).hasMatch()) {
            Text.append(QLatin1Char('.'));
        }
        // Safe to index, because a text of fewer than five words was passed over above.
        Text[0] = Text.at(0).toUpper();
        // The last character is left out of the comparison. It is a closing mark by now, perhaps
        // one added just above, and the same words may stand in Said with another mark or none.
        if (!SaidText.isEmpty() && SaidText.contains(Text.simplified().chopped(1).toCaseFolded())) {
            continue;
        }
        // Stops at the first text that would go over, without trying shorter ones behind it. After
        // texts of 50 and 60 words, one of 30 would make 140, so 110 words are returned. The first
        // text is exempt, so a single one of 150 words is still used whole.
        if (!Taken.isEmpty() && WordsTaken + Count > FALLBACK_MAX_WORDS) {
            break;
        }
        Taken.append(Text);
        WordsTaken += Count;
        if (WordsTaken >= FALLBACK_MAX_WORDS) {
            break;
        }
    }
    return Taken.join(QLatin1Char(' '));
}

bool is_profile_fallback(const GeneratedBlock& Block) {
    // Looks for the note inside the entry, because _fallback_block stores it behind the output
    // prefix. An exact comparison with FALLBACK_NOTE would miss it.
    return std::any_of(Block.Soft.cbegin(), Block.Soft.cend(),
                       [](const QString& Entry) { return Entry.contains(FALLBACK_NOTE); });
}

namespace import_generation {

void _add_output_problems(Validation& Result, const QString& Kind) {
    for (const QString& Problem : output_problems(Result.Text, Kind)) {
        add_once(Result.Soft, output_entry(Problem));
    }
}

QString _fact_check_paragraphs(const QString& Text, const AllowedFacts& Allowed, Validation& Result) {
    QStringList Kept;
    for (const QString& Part : paragraphs_of(Text)) {
        const FactCheckResult Checked = fact_check(one_line(Part), Allowed);
        if (!Checked.Removed.isEmpty()) {
            // The caller may have recorded this entry already, and more than one paragraph can
            // lose sentences. A single entry keeps score() from counting the same failing check
            // several times.
            add_once(Result.Hard, HARD_FACT);
            Result.Removed.append(Checked.Removed);
        }
        // A paragraph that lost all its sentences is left out, so no doubled blank line marks its
        // place.
        if (!Checked.Text.isEmpty()) {
            Kept.append(Checked.Text);
        }
    }
    return Kept.join(QStringLiteral("\n\n"));
}

// Searches by word beginnings, so that other forms of a word count. "training for teachers" gives
// "train" and "teach", and a text that says "trained" holds the first.
bool _covers(const QString& Text, const QString& Point) {
    static const QSet<QString> STOP = {"a",  "an", "and", "current", "existing", "for", "in",
                                       "of", "on", "or",  "the",     "to",       "with"};
    static const QRegularExpression Word(QStringLiteral("[a-z]{3,}"));
    QStringList Content;
    for (const QRegularExpressionMatch& Match : Word.globalMatch(Point.toLower())) {
        if (!STOP.contains(Match.captured())) {
            Content.append(Match.captured());
        }
    }
    // A point made only of filler words, such as "for the", leaves nothing to search for and
    // counts as covered.
    if (Content.isEmpty()) {
        return true;
    }
    const QString Lower = Text.toLower();
    const qsizetype Found = std::count_if(Content.cbegin(), Content.cend(),
                                          [&](const QString& Each) { return Lower.contains(Each.left(5)); });
    // Half of the words, rounded up: one of two, two of three, three of five.
    return Found >= std::max<qsizetype>(1, (Content.size() + 1) / 2);
}

GeneratedBlock _fallback_block(int Index, const QString& Kind, const FactList& Facts, const QString& EmptyReason,
                               const QStringList& Said) {
    const QString Text = profile_fallback_text(Facts, Said);
    // Without usable profile text the block stays empty but keeps the asked Kind, and carries the
    // caller's reason.
    if (Text.isEmpty()) {
        GeneratedBlock Empty{Index, Kind};
        Empty.IsEmpty = true;
        Empty.Reason = EmptyReason;
        return Empty;
    }
    // The profile's words are running prose, so the block becomes a paragraph even if a list item
    // was asked for. The note added to Soft is what is_profile_fallback later recognises.
    GeneratedBlock Block{Index, QStringLiteral("paragraph"), Text};
    Block.Soft.append(output_entry(FALLBACK_NOTE));
    return Block;
}

}  // namespace import_generation
