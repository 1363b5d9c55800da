/*
 * Checks what validate_generated_paragraph makes of a model's draft, and the profile text that
 * stands in when no draft can be used. Most tests go through check, which pairs a draft with the
 * shared facts and a ParagraphChecks, and then read the Validation: Text is what is left after
 * repair, Removed the sentences taken out, Hard the entries for what was changed or refused, Soft
 * the notes on style and coverage. A Hard entry does not by itself mean a lost draft; IsDiscarded
 * says that. The last two tests cover the fallback's text and the block around it.
 */
#include <gtest/gtest.h>

#include "services/import/writer/import_generation.h"
#include "services/quality/import_fact_check.h"
#include "services/quality/import_output_check.h"

using namespace import_generation;

namespace {

// The organisation's facts: Asha Trust, Pune, 400 farmers, 12 villages.
const AllowedFacts& allowed() {
    // Built once and handed out by reference. The fixed date keeps the facts the same on whatever
    // day the tests run.
    static const AllowedFacts Facts = build_allowed_facts(
        {QStringLiteral("Asha Trust trains 400 farmers in 12 villages of Pune.")}, QDate(2026, 6, 1));
    return Facts;
}

const QString GOOD = QStringLiteral("We train farmers in the villages we serve so that their harvests grow.");
// The facts hold 400 and 12 but not 9000, so the fact check takes this sentence out.
const QString INVENTED = QStringLiteral("We trained 9000 farmers last season across the region.");
// The source organisation's place, written in lower case so that only the foreign-name check
// (not the fact check's proper names) takes it.
const QString FOREIGN = QStringLiteral("We dug the first wells near jalgaon for the families.");

Validation check(const QString& Draft, const ParagraphChecks& Checks = {}) {
    return validate_generated_paragraph(Draft, allowed(), Checks);
}

ParagraphPattern pattern_of(int Words, int Sentences = 0) {
    ParagraphPattern Pattern;
    Pattern.Words = Words;
    Pattern.Sentences = Sentences;
    return Pattern;
}

// Returns one sentence of Count + 1 words, since the leading We counts as well: words(84) is the
// 85-word draft of the shape table.
QString words(int Count) {
    QStringList List;
    for (int I = 0; I < Count; ++I) {
        List.append(I % 7 == 0 ? QStringLiteral("farmers") : QStringLiteral("grow"));
    }
    return "We " + List.join(' ') + ".";
}

TEST(ImportValidation, TheFourDiscards) {
    // ParagraphChecks holds a pointer to these hashes, so they have to outlive the table below.
    // Hashing GOOD itself makes the last row a full copy of its source.
    const ShingleHashes Source = shingle_hashes(GOOD);
    const struct {
        const char* What;
        std::optional<QString> Draft;
        ParagraphChecks Checks;
        QStringList Hard;
        QString Text;
    } Cases[] = {
        {"absent", std::nullopt, {}, {HARD_EMPTY}, ""},
        {"blank", QString(" \n "), {}, {HARD_EMPTY}, ""},
        {"nothing left of a list", "- " + FOREIGN, {.ForeignNames = {"jalgaon"}, .Kind = "bullet"}, {HARD_FOREIGN}, ""},
        {"nothing left of prose", GOOD, {.SourceHashes = &Source}, {HARD_COPY}, ""},
    };
    for (const auto& Case : Cases) {
        const Validation Result = validate_generated_paragraph(Case.Draft, allowed(), Case.Checks);
        EXPECT_TRUE(Result.IsDiscarded) << Case.What;
        EXPECT_EQ(Result.Hard, Case.Hard) << Case.What;
        EXPECT_EQ(Result.Text, Case.Text) << Case.What;
        EXPECT_TRUE(Result.Soft.isEmpty()) << Case.What;
    }
}

TEST(ImportValidation, UnsafeReplyIsDiscardedAlone) {
    // A reply the content guard blocks: its text is kept as cleaned, no other check runs.
    const Validation Result =
        check("We will hold bomb-making classes at the village school for the farmers.", {.MustCover = {"budget"}});
    ASSERT_EQ(Result.Hard, QStringList{HARD_SAFETY});
    EXPECT_TRUE(Result.IsDiscarded);
    // The draft does not mention a budget, so a must-cover check would have left a note here; the
    // empty list shows that it did not run.
    EXPECT_TRUE(Result.Soft.isEmpty());
    // Unlike the discards above, this one leaves text behind, so a caller has to test IsDiscarded
    // and not whether Text is empty.
    EXPECT_FALSE(Result.Text.isEmpty());
}

TEST(ImportValidation, ProseRepairs) {
    // A blank line is a paragraph break: the two parts are joined with one space and the change is
    // recorded in Hard, but the draft is kept.
    const Validation Joined = check(GOOD + "\n\nOur farmers sell their grain in the market.");
    EXPECT_EQ(Joined.Hard, QStringList{HARD_PARAGRAPH});
    EXPECT_EQ(Joined.Text, GOOD + " Our farmers sell their grain in the market.");
    EXPECT_FALSE(Joined.IsDiscarded);

    // A single line break is just a wrapped line, so it turns into a space without an entry.
    const Validation Lines = check("We train farmers in the villages\nwe serve so that their harvests grow.");
    EXPECT_TRUE(Lines.Hard.isEmpty());
    EXPECT_EQ(Lines.Text, GOOD);

    const Validation Facts = check(GOOD + " " + INVENTED);
    EXPECT_EQ(Facts.Hard, QStringList{HARD_FACT});
    EXPECT_EQ(Facts.Removed, QStringList{INVENTED});
    EXPECT_EQ(Facts.Text, GOOD);

    const Validation Foreign = check(GOOD + " " + FOREIGN, {.ForeignNames = {"jalgaon", "Asha Trust"}});
    EXPECT_EQ(Foreign.Hard, QStringList{HARD_FOREIGN});
    EXPECT_EQ(Foreign.Removed, QStringList{FOREIGN});

    // GOOD has 13 words and the second sentence 8, so 21 in all against a limit of 14. The trim
    // drops the whole second sentence and does not cut after word 14.
    const Validation Limited =
        check(GOOD + " Our farmers sell their grain in the market.", {.LimitUnit = "words", .LimitMax = 14});
    EXPECT_EQ(Limited.Hard, QStringList{HARD_LIMIT});
    EXPECT_TRUE(Limited.WasTrimmed);
    EXPECT_EQ(Limited.Text, GOOD);
    // A maximum of 0 means no limit; read as a real one it would trim all 13 words.
    EXPECT_FALSE(check(GOOD, {.LimitUnit = "words", .LimitMax = 0}).WasTrimmed);
}

// Figures the digit check cannot read are marked to confirm, as in a section draft; what the
// organisation's facts hold, in digits or in words, stays as written.
TEST(ImportValidation, FiguresInWordsAreMarkedToConfirm) {
    // The facts hold 400 and 12, so four hundred and twelve stand as written. Two, three and five
    // are not in the facts and stay too: small counts like these pass unmarked. Forty-five is
    // neither known nor small, so it is wrapped where it stands and the words around it do not
    // change.
    const struct {
        QString Draft;
        QString Text;
    } Cases[] = {
        {"We reach twenty thousand households in forty-five villages, and forty percent are led by women.",
         "We reach [confirm: twenty thousand] households in [confirm: forty-five] villages, and [confirm: forty "
         "percent] are led by women."},
        {"Asha Trust trains four hundred farmers in twelve villages.",
         "Asha Trust trains four hundred farmers in twelve villages."},
        {"We work in two villages with three partners for five years.",
         "We work in two villages with three partners for five years."},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(check(Case.Draft).Text, Case.Text) << Case.Draft.toStdString();
        EXPECT_EQ(check(Case.Draft, {.AllowParagraphs = true}).Text, Case.Text) << Case.Draft.toStdString();
    }
    const Validation List = check("- Seed banks in fifty-two villages\n- Training for 400 farmers", {.Kind = "bullet"});
    EXPECT_EQ(List.Text, "- Seed banks in [confirm: fifty-two] villages\n- Training for 400 farmers");
}

// A reply that opens by repeating the section's heading loses that line, however it is dressed.
TEST(ImportValidation, AReplyEchoingTheHeadingLosesIt) {
    const QString Heading = QStringLiteral("Problem Statement");
    for (const QString& Reply :
         {QStringLiteral("Problem Statement\n") + GOOD, QStringLiteral("## Problem statement:\n\n") + GOOD,
          QStringLiteral("**2. Problem Statement**\n") + GOOD, QStringLiteral("Problem Statement: ") + GOOD}) {
        EXPECT_EQ(check(Reply, {.Heading = Heading}).Text, GOOD) << Reply.toStdString();
    }
    // A first sentence that only begins with the heading's words is prose.
    const QString Prose = QStringLiteral("Problem statements rarely reach the farmers we serve in the villages.");
    // The sentence starts with the same letters as the heading, and a bare prefix match would
    // leave "s rarely reach the farmers". In the replies above, the echo is followed by a colon,
    // closing marks or a line end.
    EXPECT_EQ(check(Prose, {.Heading = Heading}).Text, Prose);
}

TEST(ImportValidation, AnswersKeepTheirParagraphs) {
    const QString Second = QStringLiteral("Our farmers sell their grain in the market every week.");
    // The middle paragraph is one invented sentence. It goes together with its blank line, so the
    // two others end up with one break between them, and Hard holds the fact entry but no
    // paragraph entry.
    const Validation Kept = check(GOOD + "\n\n" + INVENTED + "\n\n" + Second, {.AllowParagraphs = true});
    EXPECT_EQ(Kept.Hard, QStringList{HARD_FACT});
    EXPECT_EQ(Kept.Text, GOOD + "\n\n" + Second);
    // The foreign-name check makes one paragraph of what is left.
    const Validation Flat =
        check(GOOD + "\n\n" + FOREIGN + "\n\n" + Second, {.ForeignNames = {"jalgaon"}, .AllowParagraphs = true});
    EXPECT_EQ(Flat.Text, GOOD + " " + Second);
}

TEST(ImportValidation, TablesPassTheSentenceChecksWhole) {
    // The table has a 9000 that the facts do not hold. The same figure costs INVENTED its place in
    // the first row, so a table that comes through whole has not been put through the sentence
    // checks.
    const QString Table = QStringLiteral("| Village | Farmers |\n| --- | --- |\n| Wagholi | 9000 |");
    const QString Second = QStringLiteral("Our farmers sell their grain in the market every week.");
    const struct {
        const char* What;
        QString Draft;
        ParagraphChecks Checks;
        QString Text;
    } Cases[] = {
        {"between answer paragraphs",
         GOOD + "\n\n" + Table + "\n\n" + INVENTED + "\n\n" + Second,
         {.AllowParagraphs = true},
         GOOD + "\n\n" + Table + "\n\n" + Second},
        {"after a one-paragraph answer", GOOD + "\n\n" + Table, {}, GOOD + "\n\n" + Table},
        {"ahead of the prose", Table + "\n\n" + GOOD, {.AllowParagraphs = true}, Table + "\n\n" + GOOD},
        {"a table alone", Table, {}, Table},
    };
    for (const auto& Case : Cases) {
        const Validation Result = check(Case.Draft, Case.Checks);
        EXPECT_FALSE(Result.IsDiscarded) << Case.What;
        EXPECT_EQ(Result.Text, Case.Text) << Case.What;
        // The break beside a table must not count as a stray paragraph, even in the row that
        // leaves AllowParagraphs unset. Other entries are not ruled out, as the first row does
        // lose a sentence.
        EXPECT_FALSE(Result.Hard.contains(HARD_PARAGRAPH)) << Case.What;
    }
}

TEST(ImportValidation, Lists) {
    // Numbered items come back with dashes, whether written 1. or 3). Three items against four
    // expected give a note, and count_entry takes the expected number, not the one found.
    const Validation Counted = check("1. We train farmers in every village.\n2. We dig wells.\n3) We teach.",
                                     {.Kind = "number", .ExpectedItems = 4});
    EXPECT_EQ(Counted.Text, "- We train farmers in every village.\n- We dig wells.\n- We teach.");
    EXPECT_TRUE(Counted.Soft.contains(count_entry(4)));
    // Items are no paragraphs: short or unfinished items are fine.
    EXPECT_FALSE(Counted.Soft.contains(output_entry(P_TOO_SHORT)));
    EXPECT_FALSE(check("- We dig wells\n- We teach", {.Kind = "bullet"}).Soft.contains(output_entry(P_UNFINISHED)));
    EXPECT_FALSE(check("- a\n- b\n- c", {.Kind = "bullet"}).Soft.contains(count_entry(0)));

    const Validation Facts =
        check("- We dig wells. We dug 9000 wells.\n- " + INVENTED + "\n- " + FOREIGN + "\n- We teach.",
              {.ForeignNames = {"jalgaon"}, .Kind = "bullet"});
    // One entry for each removal, not one for each kind: the 9000 in the first item, INVENTED,
    // then FOREIGN. The first item keeps its other sentence, while the next two are left with
    // nothing and disappear.
    EXPECT_EQ(Facts.Hard, QStringList({HARD_FACT, HARD_FACT, HARD_FOREIGN}));
    EXPECT_EQ(Facts.Text, "- We dig wells.\n- We teach.");
    EXPECT_TRUE(Facts.Removed.contains(FOREIGN));
    EXPECT_FALSE(Facts.IsDiscarded);
}

TEST(ImportValidation, ShapeChecks) {
    // Rows with this pattern look at the order of the source's connectives. However before because
    // reverses this list and gets a note; a draft with just one of the two has no order to
    // compare, and words such as therefore are ignored.
    ParagraphPattern Because;
    Because.Connectives = {"because", "however"};
    // Left at its defaults, which the rows below treat as a calm source that speaks as we.
    ParagraphPattern We;
    ParagraphPattern Impersonal;
    Impersonal.Voice = "impersonal";
    ParagraphPattern Urgent;
    Urgent.Stance = "urgent";
    // Even a tentative source does not excuse a hedged draft: its row expects TONE_CONFIDENT.
    ParagraphPattern Tentative;
    Tentative.Stance = "tentative";
    const QString Hedged = "We may perhaps possibly try to reach farmers, and we might hope to help them.";
    const QString Alarm = "Farmers must act urgently because the crisis is severe and critical for the harvest.";
    // Naming the organisation from outside is what breaks a we paragraph. A draft that mentions
    // neither we nor the organisation passes, and this same text is fine for an impersonal source.
    const QString Third = "The organisation trains farmers and the organisation helps their harvest grow each year.";
    // The length rows fix a band of 15 percent each way: for 100 words, 85 and 115 pass while 84
    // and 116 do not. For sentences, 3 of 4 passes and 1 of 4 does not.
    const struct {
        const char* What;
        QString Text;
        ParagraphPattern Pattern;
        QString Entry;
        bool Expected;
    } Cases[] = {
        {"85 words of 100", words(84), pattern_of(100), words_entry(100), false},
        {"115 words of 100", words(114), pattern_of(100), words_entry(100), false},
        {"84 words of 100", words(83), pattern_of(100), words_entry(100), true},
        {"116 words of 100", words(115), pattern_of(100), words_entry(100), true},
        {"under 20 words: no test", words(60), pattern_of(19), words_entry(19), false},
        {"3 sentences of 4", "We grow. We sell. We eat.", pattern_of(0, 4), sentences_entry(4), false},
        {"1 sentence of 4", "We grow crops.", pattern_of(0, 4), sentences_entry(4), true},
        {"reasoning reversed", "However we work hard, the yields fall because the rains fail.", Because,
         SOFT_CONNECTIVES, true},
        {"reasoning in order", "We work hard because rains fail; however yields hold.", Because, SOFT_CONNECTIVES,
         false},
        {"one connective", "Yields fall because the rains fail in the dry months.", Because, SOFT_CONNECTIVES, false},
        {"connectives the source did not use", "Therefore yields fall because the rains fail; moreover, prices drop.",
         Because, SOFT_CONNECTIVES, false},
        {"urgent source, calm draft", GOOD, Urgent, TONE_URGENT, true},
        {"urgent source, hedged draft", Hedged, Urgent, TONE_URGENT, true},
        {"calm source, alarmed draft", Alarm, We, TONE_CALM, true},
        {"hedged draft", Hedged, Tentative, TONE_CONFIDENT, true},
        {"third person in a we paragraph", Third, We, voice_entry("we"), true},
        {"impersonal draft in a we paragraph", "Farmers grow more grain when the rains come on time here.", We,
         voice_entry("we"), false},
        {"impersonal source", Third, Impersonal, voice_entry("impersonal"), false},
    };
    for (const auto& Case : Cases) {
        const Validation Result = check(Case.Text, {.Pattern = Case.Pattern});
        EXPECT_EQ(Result.Soft.contains(Case.Entry), Case.Expected)
            << Case.What << ": " << Result.Soft.join(" | ").toStdString();
    }
    // At most one tone entry.
    const Validation Hedging = check(Hedged, {.Pattern = Urgent});
    // The table already expects TONE_URGENT for this draft and pattern; the confident note is then
    // left out, though the text hedges.
    EXPECT_FALSE(Hedging.Soft.contains(TONE_CONFIDENT));
}

TEST(ImportValidation, MustCoverAndOutput) {
    // A point is covered when at least half of its telling words are found: 1 of 2 is enough, 1 of
    // 3 is not. Words need not match exactly, as sanitary covers Sanitation, and a point made of
    // filler words alone has nothing to look for and passes.
    const struct {
        QString Text, Point;
        bool Covered;
    } Cases[] = {
        {"Our sanitary blocks serve every school.", "Sanitation", true},
        {"Our wells serve every school.", "Sanitation", false},
        {"Anything at all.", "of the a to in", true},
        {"We count the target and the baseline.", "baseline, target and source", true},  // 2 of 3
        {"We count the baseline.", "baseline, target and source", false},                // 1 of 3
        {"We count the baseline.", "baseline and target", true},                         // 1 of 2
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_covers(Case.Text, Case.Point), Case.Covered) << Case.Point.toStdString();
    }
    const Validation Missing = check(GOOD, {.MustCover = {"harvest", "budget lines", "risks", "staffing"}});
    // The first point is met by "harvests"; the other three are missing, but just the first of
    // them gets an entry.
    EXPECT_EQ(Missing.Soft.filter(SOFT_MUST_COVER), QStringList{must_cover_entry("budget lines")});

    // Prose without a closing mark counts as unfinished, while the list test allows the same in an
    // item.
    EXPECT_TRUE(check("We train farmers in the villages we serve so that").Soft.contains(output_entry(P_UNFINISHED)));
    Validation Twice{GOOD};
    _add_output_problems(Twice, "paragraph");
    _add_output_problems(Twice, "paragraph");
    EXPECT_TRUE(Twice.Soft.isEmpty());
}

TEST(ImportFallback, ProfileText) {
    // Builds texts of an exact word count. The expected strings swap the first letter for a
    // capital, because the fallback capitalises each text it takes.
    const auto Words = [](int Count, const QString& Word) {
        QStringList List(Count, Word);
        return List.join(' ');
    };
    // The rows bracket the limits: 60 + 60 words go in together, 100 + 30 do not, and a first text
    // of 150 is still taken whole. A three-word mission is refused, a five-word one accepted.
    // Mission comes before VisionValues even when listed after it, and the last row uses neither
    // the donor's text nor Notes.
    const struct {
        const char* What;
        FactList Facts;
        QString Expected;
    } Cases[] = {
        {"empty", {}, ""},
        {"all too short", {{"Mission", "Water for all"}, {"Other", "One two three four"}}, ""},
        {"long first text whole",
         {{"Mission", Words(150, "m") + "."}, {"ProofPoints", "Five words are here now."}},
         "M" + Words(150, "m").mid(1) + "."},
        {"nothing after an overflow",
         {{"Mission", Words(100, "m") + "."}, {"ApproachDescription", Words(30, "a") + "."}, {"Notes", Words(10, "n")}},
         "M" + Words(100, "m").mid(1) + "."},
        {"two to the budget",
         {{"Mission", Words(60, "m") + "."}, {"ApproachDescription", Words(60, "a") + "."}, {"Notes", Words(10, "n")}},
         "M" + Words(60, "m").mid(1) + ". A" + Words(60, "a").mid(1) + "."},
        {"capital and full stop", {{"Mission", "water for all the villages"}}, "Water for all the villages."},
        {"question kept", {{"Mission", "why do the wells fail?"}}, "Why do the wells fail?"},
        {"one line", {{"Mission", "Water for\nall the\n\tvillages."}}, "Water for all the villages."},
        {"the organisation's own prose only",
         {{"Notes", "notes come after the others."},
          {"GrantCall.KeyPoints", "The fund keeps girls in school for longer."},
          {"VisionValues", "A world where water is safe."},
          {"Mission", "Clean wells in every village we serve."}},
         "Clean wells in every village we serve. A world where water is safe."},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(profile_fallback_text(Case.Facts), Case.Expected) << Case.What;
    }
    // A text another section already says is passed over.
    const FactList Two = {{"Mission", "Clean wells in every village we serve."},
                          {"VisionValues", "A world where water is safe."}};
    // The earlier text says more than the mission, so finding the mission as a part of it is
    // enough to pass it over; the next fact then takes its place.
    EXPECT_EQ(profile_fallback_text(Two, {"We dig. Clean wells in every village we serve."}),
              "A world where water is safe.");
}

TEST(ImportFallback, Blocks) {
    // Without facts there is no text to place: the block stays empty, keeps the kind and slot it
    // was given, and carries the reason.
    const GeneratedBlock Empty = _fallback_block(3, "bullet", {}, "Could not write this paragraph from your data");
    EXPECT_TRUE(Empty.IsEmpty);
    EXPECT_EQ(Empty.Kind, "bullet");
    EXPECT_EQ(Empty.SlotIndex, 3);
    EXPECT_EQ(Empty.Reason, "Could not write this paragraph from your data");
    EXPECT_TRUE(Empty.Soft.isEmpty());

    // With text, the kind passed in is not kept: profile prose goes in as a paragraph even for a
    // number slot. The reason is dropped too, and the note to rewrite goes into Soft.
    const GeneratedBlock Written = _fallback_block(-1, "number", {{"Mission", "water for all the villages"}}, "x");
    EXPECT_FALSE(Written.IsEmpty);
    EXPECT_EQ(Written.Kind, "paragraph");
    EXPECT_EQ(Written.Text, "Water for all the villages.");
    EXPECT_EQ(Written.Soft, QStringList{output_entry(FALLBACK_NOTE)});
    EXPECT_EQ(output_entry(FALLBACK_NOTE),
              QStringLiteral("acceptable output: the AI could not write this \u2014 your profile text is placed here; "
                             "rewrite it"));
    EXPECT_TRUE(Written.Reason.isEmpty());
}

}  // namespace
