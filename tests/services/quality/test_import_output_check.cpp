/*
 * Pins the checks made on generated wording, first on a single reply and then on a whole document.
 * output_problems returns a reply's problem codes in a fixed order, and strip_meta_talk takes out
 * of a draft the talk that would earn P_META. check_written_document compares section paragraphs
 * with a list of SectionExpectation and files problems under a section's id or under DOCUMENT_KEY.
 * The last tests cover expectations_from_plan, which derives such a list from a plan, and the
 * count of retries left. The tests build their own inputs and share no state.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "services/import/plan/import_expectations.h"
#include "services/import/plan/import_matcher.h"
#include "services/quality/import_output_check.h"
#include "services/quality/sentence_meaning.h"

// inline permits the same definition in several source files of one program, provided the bodies
// stay identical. A change here has to be made in the other test file as well if the two are
// linked together.
inline void PrintTo(const QString& Value, std::ostream* Out) {
    *Out << '"' << Value.toStdString() << '"';
}
inline void PrintTo(const QStringList& Value, std::ostream* Out) {
    *Out << '[' << Value.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

QString text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

// ---- One reply -------------------------------------------------------------------------

struct ReplyCase {
    const char* Reply;
    // Selects the rules: "paragraph" is held to a minimum length and a proper ending, while
    // "bullet" and "line" are not.
    const char* Kind;
    // Compared as a whole list, so a surplus problem or a change of order fails the case too.
    QStringList Expected;
};

TEST(OutputProblems, FindsEachProblemInTheFixedOrder) {
    // Many cases come in pairs that mark the edge of a rule. "Sure!" is talk but "Surely" is not,
    // so openers match as whole words. "## Goal" is a heading mark but "#1" is not. A repeated
    // sentence of five words counts, one of three does not. Seven words are too short for a
    // paragraph, nine are enough, and a closing "45%" counts as an ending. A blank reply reports
    // P_MISSING alone, and "___" is both a placeholder and markdown. The last case shows the order
    // in which five problems are listed.
    const QList<ReplyCase> Cases = {
        {"", "paragraph", {P_MISSING}},
        {"  \n\t ", "bullet", {P_MISSING}},
        {"Sure! Our programme trains teachers in three districts every single year.", "paragraph", {P_META}},
        {"Surely our programme trains teachers in three districts every single year.", "paragraph", {}},
        {"Okra farmers in three districts now sell at fair prices every season.", "paragraph", {}},
        {"We trained teachers.\nNote: the section continues with the training plan.", "line", {P_META}},
        {"The plan was written as an AI would write it for the donor.", "line", {P_META}},
        {"[Insert district name] has forty schools and many trained teachers.", "paragraph", {P_PLACEHOLDER}},
        {"Our {org} trains forty teachers in three districts every year.", "paragraph", {P_PLACEHOLDER}},
        {"We trained ___ teachers in three districts every single year.", "paragraph", {P_PLACEHOLDER, P_MARKDOWN}},
        {"We trained XXX teachers in three districts every single year.", "paragraph", {P_PLACEHOLDER}},
        {"[1] We trained forty teachers in three districts every year [see annex].", "paragraph", {}},
        {"We waited\u2026 and then forty teachers in three districts joined us.", "paragraph", {}},
        {"We ran **Goal** sessions for forty teachers in three districts.", "paragraph", {P_MARKDOWN}},
        {"## Goal", "line", {P_MARKDOWN}},
        {"Our #1 priority is training forty teachers in three districts.", "paragraph", {}},
        {"We train teachers every year. we train TEACHERS every year!", "line", {P_REPEATED}},
        {"We train teachers. We train teachers.", "line", {}},
        {"We trained forty teachers in three districts during 2024", "paragraph", {P_UNFINISHED}},
        {"Enrolment of girls in the three districts rose by 45%", "paragraph", {}},
        {"We train 40 teachers in two districts.", "paragraph", {P_TOO_SHORT}},
        {"Train teachers", "bullet", {}},
        {"Train teachers", "line", {}},
        {"Here is the section: we train ___ teachers",
         "paragraph",
         {P_META, P_PLACEHOLDER, P_MARKDOWN, P_UNFINISHED, P_TOO_SHORT}},
    };
    for (const ReplyCase& Case : Cases) {
        EXPECT_EQ(output_problems(text(Case.Reply), text(Case.Kind)), Case.Expected) << Case.Reply;
    }
}

// The talk the reply check rejects is what a section draft loses, and nothing more.
TEST(MetaTalk, StrippedFromSectionDrafts) {
    // SectionName matters for an opening line that just repeats the heading: it goes, with or
    // without "##" and the word "Section". Talk is cut at its own extent: an opener up to its
    // colon, closing sentences one by one, and the "Note:" line whole. Indents and blank lines in
    // the remaining text must survive, as the bullet case with two leading blanks shows.
    const struct {
        const char* Draft;
        const char* SectionName;
        const char* Expected;
    } Cases[] = {
        {"Sure! Here is the Methodology section for Asha Trust:\n\nWe train teachers.", "Methodology",
         "We train teachers."},
        {"Certainly. Below is a draft.\nMethodology\n\nWe train teachers.", "Methodology", "We train teachers."},
        {"## Methodology Section\nWe train teachers.", "Methodology", "We train teachers."},
        {"Here is the section: we train teachers.", "Budget", "We train teachers."},
        {"I have written the section below:\n- Train teachers\n- Equip labs", "Budget",
         "- Train teachers\n- Equip labs"},
        {"We train teachers.\nNote: As an AI language model, I cannot verify figures.\nWe equip labs.", "Budget",
         "We train teachers.\nWe equip labs."},
        {"We train teachers. I hope this helps! Let me know if you need changes.", "Budget", "We train teachers."},
        // A letter may speak in the first person; a heading later on and text that
        // merely mentions the section name stay.
        {"I am pleased to submit our proposal.\nWe train teachers.", "Cover Letter",
         "I am pleased to submit our proposal.\nWe train teachers."},
        {"We train teachers.\n\nMethodology\n\nWe equip labs.", "Methodology",
         "We train teachers.\n\nMethodology\n\nWe equip labs."},
        {"Our methodology is tested.", "Methodology", "Our methodology is tested."},
        {"  - We train teachers.\n\n  - We equip labs.", "Budget", "  - We train teachers.\n\n  - We equip labs."},
    };
    for (const auto& Case : Cases) {
        const QString Stripped = strip_meta_talk(text(Case.Draft), text(Case.SectionName));
        EXPECT_EQ(Stripped, text(Case.Expected)) << Case.Draft;
        // What is left no longer trips the reply check's own phrases (a letter's "I am" aside).
        if (QLatin1String(Case.SectionName) != QLatin1String("Cover Letter")) {
            // Ties the two functions together: a phrase added to the reply check but not to
            // strip_meta_talk can show up here. Just P_META is looked for, so other problems in
            // these short drafts do not matter.
            EXPECT_FALSE(output_problems(Stripped, QStringLiteral("line")).contains(P_META)) << Case.Draft;
        }
    }
}

TEST(OutputProblems, LanguageShareCountsLettersPerCodePoint) {
    // The digits and punctuation at the end are not letters and must leave the share unchanged.
    // Latin and OtherCount add up to 100 below, so OtherCount reads as a percentage.
    const auto Reply = [](int Latin, const QString& Other, int OtherCount) {
        return QString(Latin, u'a') + Other.repeated(OtherCount) + QStringLiteral(" 123 !?");
    };
    const QString Devanagari = text("\u0915");
    // A letter outside the Basic Multilingual Plane is one letter, not two UTF-16 units.
    const QString OldItalic = QString::fromUcs4(U"\U00010300");
    // A share of exactly 15% still passes; 16% is the first to fail.
    EXPECT_TRUE(output_problems(Reply(85, Devanagari, 15), QStringLiteral("line")).isEmpty());
    EXPECT_EQ(output_problems(Reply(84, Devanagari, 16), QStringLiteral("line")), QStringList{P_LANGUAGE});
    // If UTF-16 units were counted, these 15 letters would make 30 units out of 115, about 26%,
    // and the reply would fail.
    EXPECT_TRUE(output_problems(Reply(85, OldItalic, 15), QStringLiteral("line")).isEmpty());
    EXPECT_EQ(output_problems(Reply(84, OldItalic, 16), QStringLiteral("line")), QStringList{P_LANGUAGE});
    // With no letters there is nothing to divide by, and the share is defined as zero.
    EXPECT_DOUBLE_EQ(output_check_detail::non_latin_share(QStringLiteral("123 !?")), 0.0);
    // Accented letters are Latin letters, so French text does not raise the language problem.
    EXPECT_TRUE(output_problems(text("Les élèves sont arrivés à l'école très tôt ce matin-là."), QStringLiteral("line"))
                    .isEmpty());
}

TEST(OutputProblems, HouseRuleTalkIsReported) {
    // The kind is left to its default here. Comparing the full list also shows that the sentence
    // has no other problem, such as length or ending.
    EXPECT_EQ(output_problems(text("This grant application describes how forty teachers will be trained.")),
              QStringList{P_GRANT_META});
    EXPECT_EQ(output_problems(text("Context: Forty teachers in three districts lack any training at all.")),
              QStringList{P_PLAN_LABEL});
}

// ---- The whole document ----------------------------------------------------------------

SectionExpectation written(const QString& SourceId, const QString& Heading = QString()) {
    // A section that was written and should hold text. Tests change single fields afterwards; Kind
    // and the limit keep their defaults unless a test sets them.
    SectionExpectation Expectation;
    Expectation.SourceId = SourceId;
    Expectation.Heading = Heading;
    Expectation.IsWritten = true;
    Expectation.IsExpectedText = true;
    return Expectation;
}

// Gives "word0 word1 ... ." with numbered, distinct words, so the text does not repeat itself, and
// with a closing stop, so it counts as one finished sentence. Equal stems give equal wording on
// purpose: words(9, "w") holds the first nine words of words(10, "w").
QString words(int Count, const QString& Stem = QStringLiteral("word")) {
    QStringList List;
    for (int Index = 0; Index < Count; ++Index) {
        List << Stem + QString::number(Index);
    }
    return List.join(u' ') + u'.';
}

TEST(WrittenDocument, EmptyInputsPass) {
    const DocumentCheck Check = check_written_document({}, {}, {});
    EXPECT_TRUE(Check.is_passed());
    EXPECT_FALSE(Check.IsTimedOut);
}

TEST(WrittenDocument, HeadingOrderMustFollowThePlan) {
    SectionExpectation First = written("a", "Need");
    SectionExpectation Second = written("b", "Plan");
    // The heading of a section that was not written still has to be in the document, so leaving
    // out "b" below is a fault.
    Second.IsWritten = false;
    const QList<SectionExpectation> Plan = {First, Second, written("c")};
    // The planned headings must each appear once and in plan order. Extra entries such as "x" and
    // "y" may stand between them. "c" has no heading, so it may be missing, as in the first case.
    const QList<std::pair<QStringList, bool>> Cases = {
        {{"a", "b"}, true},  {{"x", "a", "c", "b", "y"}, true}, {{"a"}, false}, {{"a", "a", "b"}, false},
        {{"b", "a"}, false},
    };
    for (const auto& [Order, IsInOrder] : Cases) {
        const DocumentCheck Check = check_written_document({}, Plan, Order);
        // Heading order concerns the document as a whole, so it is filed under DOCUMENT_KEY rather
        // than under a section.
        EXPECT_EQ(Check.problems_of(DOCUMENT_KEY).contains(P_HEADING), !IsInOrder) << Order.join(u',').toStdString();
    }
}

TEST(WrittenDocument, DeadlineStopsBeforeTheSections) {
    const SectionParagraphs Sections = {{"a", {QStringLiteral("Train teachers")}}};
    // One second before now on the monotonic clock, so the deadline has passed when the check
    // starts and the test need not wait.
    const double Past = monotonic_seconds() - 1.0;
    // The heading check runs before the deadline is looked at: "Need" is missing from the empty
    // order and is still reported, while the section itself adds nothing.
    DocumentCheck Check = check_written_document(Sections, {written("a", "Need")}, {}, {}, nullptr, nullptr, Past);
    EXPECT_TRUE(Check.IsTimedOut);
    EXPECT_EQ(Check.Problems.size(), 1);
    EXPECT_EQ(Check.problems_of(DOCUMENT_KEY), QStringList{P_HEADING});

    // With no sections there is no work to cut short, so a past deadline does not count as a
    // timeout.
    Check = check_written_document({}, {}, {}, {}, nullptr, nullptr, Past);
    EXPECT_FALSE(Check.IsTimedOut);
    Check = check_written_document(Sections, {written("a")}, {});
    EXPECT_FALSE(Check.IsTimedOut);
}

TEST(WrittenDocument, MissingTextAndParagraphKinds) {
    SectionExpectation Optional = written("b");
    // Lets "b" stay without text. It has no entry in Sections at all and must not be reported as
    // missing.
    Optional.IsExpectedText = false;
    SectionExpectation Bullets = written("e");
    Bullets.Kind = QStringLiteral("bullet");
    // "a" holds paragraphs, but they are blank, which counts as no text. "d" has eleven words and
    // no stop, so it is judged as a paragraph and fails. "e" is longer and also lacks a stop, but
    // its bullet kind excuses the ending.
    const SectionParagraphs Sections = {
        {"a", {QStringLiteral("  "), QString()}},
        {"c", {QStringLiteral("We trained forty teachers in three districts")}},
        {"d", {QStringLiteral("Girls in the hamlets walked four kilometres to school during 2024")}},
        {"e", {QStringLiteral("Masons repaired the hand pumps of nine villages after the monsoon of 2023")}},
    };
    const DocumentCheck Check =
        check_written_document(Sections, {written("a"), Optional, written("c"), written("d"), Bullets}, {});
    EXPECT_EQ(Check.problems_of("a"), QStringList{P_MISSING});
    EXPECT_TRUE(Check.problems_of("b").isEmpty());
    EXPECT_TRUE(Check.problems_of("c").isEmpty());  // seven words: checked as a line
    EXPECT_EQ(Check.problems_of("d"), QStringList{P_UNFINISHED});
    EXPECT_TRUE(Check.problems_of("e").isEmpty());
    EXPECT_EQ(Check.failing_sections(), (QStringList{"a", "d"}));
}

TEST(WrittenDocument, DonorLimits) {
    struct LimitCase {
        QString Unit;
        int Max;
        QStringList Paragraphs;
        bool IsOver;
    };
    // Exactly 50 characters: 49 letters and a stop.
    const QString Fifty = QString(49, u'a') + u'.';
    // The limit itself is allowed: 100 words pass a maximum of 100 and 101 do not. An empty unit
    // is counted in words, and a maximum of 0 means no limit. Two paragraphs of 50 characters
    // measure 102, because the break between them counts as two. Pages and lines are not measured,
    // so 5000 words pass both.
    const QList<LimitCase> Cases = {
        {"words", 100, {words(100)}, false},
        {"", 100, {words(101)}, true},
        {"words", 0, {words(500)}, false},
        {"characters", 102, {Fifty, Fifty}, false},
        {"characters", 101, {Fifty, Fifty}, true},
        {"sentences", 3, {QStringLiteral("One here. Two here. Three here.")}, false},
        {"sentences", 3, {QStringLiteral("One here. Two here. Three here. Four here.")}, true},
        {"pages", 2, {words(5000)}, false},
        {"lines", 20, {words(5000)}, false},
    };
    for (const LimitCase& Case : Cases) {
        SectionExpectation Expectation = written("a");
        Expectation.LimitUnit = Case.Unit;
        Expectation.LimitMax = Case.Max;
        const DocumentCheck Check = check_written_document({{"a", Case.Paragraphs}}, {Expectation}, {});
        // Looks for this one problem alone, since the artificial texts may raise others, such as
        // the identical paragraphs of the character cases.
        EXPECT_EQ(Check.problems_of("a").contains(P_OVER_LIMIT), Case.IsOver)
            << Case.Unit.toStdString() << ' ' << Case.Max;
    }
}

TEST(WrittenDocument, OrganisationNameSourceNamesAndCopiedWording) {
    const QString Org = QStringLiteral("Riverbend Trust");
    // Naming the organisation is counted per section: "once" and "twice" both use the name, but
    // just the second use within "twice" is a problem. The possessive "Trust's" counts as a use.
    const SectionParagraphs Sections = {
        {"once", {QStringLiteral("Riverbend Trust trains farmers in Khunti every season.")}},
        {"twice",
         {QStringLiteral("Riverbend Trust runs seed banks in four villages."),
          QStringLiteral("The Riverbend Trust's field staff visit every village twice a month.")}},
        {"foreign", {QStringLiteral("Our staff met the Sunrise team to plan the next season.")}},
        {"copy", {QStringLiteral("Wells dry up early in summer because the aquifer is shallow here.")}},
    };
    // Differs from the "copy" paragraph in its opening, case and comma, yet shares eleven words in
    // a row with it, from "wells" to "shallow". That is more than the eight words of one shingle.
    const ShingleHashes Source =
        shingle_hashes(QStringLiteral("In Ramgarh wells DRY up, early in summer because the "
                                      "aquifer is shallow."));
    const QList<SectionExpectation> Plan = {written("once"), written("twice"), written("foreign"), written("copy")};
    DocumentCheck Check =
        check_written_document(Sections, Plan, {}, {QStringLiteral("Sunrise")}, &Source, nullptr, std::nullopt, Org);
    EXPECT_TRUE(Check.problems_of("once").isEmpty());
    EXPECT_EQ(Check.problems_of("twice"), QStringList{P_NAME_REPEATED});
    EXPECT_EQ(Check.problems_of("foreign"), QStringList{P_FOREIGN});
    EXPECT_EQ(Check.problems_of("copy"), QStringList{P_COPY});

    // A term that is also one of this organisation's own facts is not foreign.
    const AllowedFacts Own = build_allowed_facts({QStringLiteral("We partner with the Sunrise collective")});
    // No organisation name is passed this time, which turns the repeated-name check off, so
    // "twice" has no problem either.
    Check = check_written_document(Sections, Plan, {}, {QStringLiteral("Sunrise")}, nullptr, &Own);
    EXPECT_TRUE(Check.problems_of("foreign").isEmpty());
    EXPECT_TRUE(Check.problems_of("twice").isEmpty());
}

TEST(WrittenDocument, RepeatsOfEarlierSectionsOnlyLookBack) {
    const QString Shared = QStringLiteral("We train women farmers in organic composting every season.");
    // "b" stands between the two uses of Shared, so the comparison has to reach back over all
    // earlier sections, not just the previous one.
    const SectionParagraphs Sections = {
        {"a", {Shared}},
        {"b", {QStringLiteral("Wells in the hamlets dry up by April, so families walk far for water.")}},
        {"c", {QStringLiteral("Girls stay in school longer when the walk is short."), Shared}},
    };
    const QList<SectionExpectation> Plan = {written("a"), written("b"), written("c")};
    const DocumentCheck ByWords = check_written_document(Sections, Plan, {});
    // "a" holds the same sentence but came first, so it is left alone and just the later section
    // has to be rewritten.
    EXPECT_EQ(ByWords.failing_sections(), QStringList{"c"});
    EXPECT_EQ(ByWords.problems_of("c"), QStringList{P_REPEATS_EARLIER});

    // The meaning checker also catches other word forms of the same claim.
    const SectionParagraphs Paraphrase = {
        {"a", {Shared}},
        {"c", {QStringLiteral("Women farmers were trained in organic composting each season.")}},
    };
    // Passed by address as the last argument, so it has to outlive the call. Without it the
    // comparison goes by the words as written.
    const LexicalMeaningChecker Meaning;
    // "trained" for "train" and "each" for "every" are enough to get past the plain word
    // comparison.
    EXPECT_TRUE(check_written_document(Paraphrase, {written("a"), written("c")}, {}).is_passed());
    EXPECT_EQ(check_written_document(Paraphrase, {written("a"), written("c")}, {}, {}, nullptr, nullptr, std::nullopt,
                                     QString(), &Meaning)
                  .failing_sections(),
              QStringList{"c"});
}

TEST(WrittenDocument, DuplicateSectionsAreMeasuredAgainstTheirOwnRuns) {
    const QString Ten = words(10, QStringLiteral("w"));
    const QString Nine = words(9, QStringLiteral("w"));
    // Ten shared words flag both sections, whereas the nine below are too few to be called a
    // duplicate even though the texts are identical.
    DocumentCheck Check = check_written_document({{"a", {Ten}}, {"b", {Ten}}}, {written("a"), written("b")}, {});
    EXPECT_TRUE(Check.problems_of("a").contains(P_DUPLICATE));
    EXPECT_TRUE(Check.problems_of("b").contains(P_DUPLICATE));
    Check = check_written_document({{"a", {Nine}}, {"b", {Nine}}}, {written("a"), written("b")}, {});
    EXPECT_FALSE(Check.problems_of("a").contains(P_DUPLICATE));

    const QString Short = words(20, QStringLiteral("s"));
    // 200 words, of which the middle 20 are the short section.
    const QString Long = words(90, QStringLiteral("x")) + u' ' + Short + u' ' + words(90, QStringLiteral("y"));
    // The unwritten long section still counts as the other one.
    SectionExpectation LongOne = written("long");
    LongOne.IsWritten = false;
    Check = check_written_document({{"short", {Short}}, {"long", {Long}}}, {written("short"), written("long")}, {});
    // The overlap is measured against a section's own length. All 20 words of "short" are found in
    // "long", but they make up just a tenth of the 200 words there, so "long" is not a duplicate.
    EXPECT_TRUE(Check.problems_of("short").contains(P_DUPLICATE));
    EXPECT_FALSE(Check.problems_of("long").contains(P_DUPLICATE));
    Check = check_written_document({{"short", {Short}}, {"long", {Long}}}, {written("short"), LongOne}, {});
    EXPECT_TRUE(Check.problems_of("short").contains(P_DUPLICATE));
}

TEST(WrittenDocument, ProblemsKeepFirstPlaceAndSectionOrder) {
    // "b" is listed before "a" here, and so is the heading order below, while the plan has "a"
    // first. The result can thus show which order it follows.
    const SectionParagraphs Sections = {
        {"b",
         {QStringLiteral("Here is more: we built twelve wells in the hamlets this year."),
          QStringLiteral("Here is the rest: we trained forty masons in the hamlets too.")}},
        {"a", {QStringLiteral("Forty masons now repair hand pumps across the block and more")}},
    };
    const DocumentCheck Check = check_written_document(Sections, {written("a", "A"), written("b", "B")}, {"b", "a"});
    // Document problems come first, then the sections in plan order.
    ASSERT_EQ(Check.Problems.size(), 3);
    EXPECT_EQ(Check.Problems.at(0).first, DOCUMENT_KEY);
    EXPECT_EQ(Check.Problems.at(1).first, QStringLiteral("a"));
    // Both paragraphs of "b" open with such talk, but a problem is listed once per section.
    EXPECT_EQ(Check.problems_of("b"), QStringList{P_META});
    // Repeats are dropped and the first place is kept.
    EXPECT_EQ(feedback_lines({"a", "b", "a"}), (QStringList{"a", "b"}));
}

// ---- Expectations, retries -------------------------------------------------------------

TEST(Expectations, FromThePlan) {
    ImportPlan Plan;
    const auto Item = [](const QString& Id, const QString& Action, const QString& Marker,
                         std::optional<QString> OrgKey = std::nullopt) {
        PlanItem Row;
        Row.SourceId = Id;
        Row.Heading = QStringLiteral("Heading ") + Id;
        Row.Action = Action;
        Row.Marker = Marker;
        Row.OrgKey = OrgKey;
        return Row;
    };
    // Written are the AI-filled items that have a slot, and the kept cover letter, which its
    // OrgKey sets apart from the plain kept item. "noslot" has the same action and marker as "ai"
    // and differs just in its empty slot list.
    Plan.Items = {Item("ai", ACTION_FILL_AI, MARKER_FILLED), Item("empty", ACTION_FILL_AI, MARKER_EMPTY),
                  Item("noslot", ACTION_FILL_AI, MARKER_FILLED),
                  Item("letter", ACTION_KEEP, MARKER_REVIEW, QStringLiteral("cover letter")),
                  Item("keep", ACTION_KEEP, MARKER_FILLED)};
    // Max is a JsonValue so that the cases can pass a number, a string or null where a plan's
    // requirement holds its limit.
    const auto Limit = [](const JsonValue& Max) {
        JsonValue LimitObject = JsonValue::object();
        LimitObject.insert(QStringLiteral("unit"), QStringLiteral("words"));
        LimitObject.insert(QStringLiteral("max"), Max);
        JsonValue Requirement = JsonValue::object();
        Requirement.insert(QStringLiteral("limit"), LimitObject);
        return Requirement;
    };
    // 250.7 is cut to 250 rather than rounded, the string "300" is read as a number, and null
    // leaves the maximum at 0, which means no limit. "noslot" and "keep" have no entry and also
    // end at 0.
    const QHash<QString, JsonValue> Requirements = {
        {"ai", Limit(250.7)}, {"empty", Limit(QStringLiteral("300"))}, {"letter", Limit(nullptr)}};
    const QHash<QString, QStringList> Slots = {
        {"ai", {"s1"}}, {"empty", {"s2"}}, {"letter", {"s3"}}, {"keep", {"s4"}}, {"noslot", {}}};
    const QList<SectionExpectation> Expectations = expectations_from_plan(Plan, Requirements, Slots);
    ASSERT_EQ(Expectations.size(), 5);
    // In plan order: IsWritten, IsExpectedText, LimitMax. "empty" is written but may stay without
    // text, because its marker is MARKER_EMPTY.
    const QList<std::tuple<bool, bool, int>> Expected = {
        {true, true, 250}, {true, false, 300}, {false, false, 0}, {true, true, 0}, {false, false, 0}};
    for (qsizetype Index = 0; Index < Expected.size(); ++Index) {
        const auto& [IsWritten, IsExpectedText, Max] = Expected.at(Index);
        EXPECT_EQ(Expectations.at(Index).IsWritten, IsWritten) << Index;
        EXPECT_EQ(Expectations.at(Index).IsExpectedText, IsExpectedText) << Index;
        EXPECT_EQ(Expectations.at(Index).LimitMax, Max) << Index;
    }
    EXPECT_EQ(Expectations.at(0).LimitUnit, QStringLiteral("words"));
    EXPECT_EQ(Expectations.at(0).Heading, QStringLiteral("Heading ai"));

    // A limit that cannot be read as a number has to throw; treating it as 0 would silently lift
    // the limit.
    EXPECT_THROW(expectations_from_plan(Plan, {{"ai", Limit(QStringLiteral("many"))}}, Slots), OutputCheckError);
}

TEST(Expectations, RetriesLeft) {
    // A section with no entry has used none of its five retries.
    EXPECT_EQ(retries_left({}, "a"), 5);
    EXPECT_EQ(retries_left({{"a", 2}}, "a"), 3);
    EXPECT_EQ(retries_left({{"a", 5}}, "a"), 0);
    // A count above the budget gives 0, not -2, so callers can use the result as a number of
    // tries.
    EXPECT_EQ(retries_left({{"a", 7}}, "a"), 0);
}

}  // namespace
