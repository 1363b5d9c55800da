/*
 * Runs the import section writer against scripted replies and checks the text, markers and retry
 * counts it produces. A test opens a section with begin_section, then goes one of three ways:
 * write_one loops over prompt, model and check until a draft passes or the retries run out;
 * section_marker applies the house rules to finished blocks; or a whole mode such as write_answer
 * is called. ImportSectionWriterProbe reaches the inner steps. Three things outlive a single draft
 * inside the writer: the retry budget by section id, the sentences recorded for other sections,
 * and the acronyms already expanded. The later tests depend on the order in which sections are
 * opened and recorded.
 */
#include <gtest/gtest.h>

#include <QMutex>
#include <QRegularExpression>
#include <memory>
#include <stdexcept>
#include <thread>

#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "services/import/writer/import_section_writer.h"
#include "tests/support/import_section_writer_probe.h"

namespace {

// A model stand-in that answers from a script and records every request. A reply of
// "<none>" is no reply, "<throw>" an error; past the script's end it repeats the last reply.
struct ScriptedModel {
    explicit ScriptedModel(QStringList Script) : Replies(std::move(Script)) {}

    QStringList Replies;
    // Guards the script position and the records, because one test calls the same model from two
    // threads. The tests read the fields without the lock, once the calls are over.
    mutable QMutex Lock{};
    QList<double> Temperatures{};
    QStringList Users{};
    int Requests = 0;

    // The returned callback keeps a pointer to this object, so the model must stay alive and in
    // place while a writer can still call it. The tests declare the model before the writer for
    // that reason.
    Complete complete() {
        return [this](const QString&, const QString& User, int, double Temperature) -> std::optional<QString> {
            QString Reply;
            {
                const QMutexLocker Locker(&Lock);
                // With two replies, requests 0, 1, 2 and 3 read positions 0, 1, 1 and 1. An empty
                // script gives position -1, for which value() returns an empty string instead of
                // failing.
                Reply = Replies.value(std::min<qsizetype>(Requests, Replies.size() - 1));
                // Counted under the same lock as the read, so two threads cannot take the same
                // script position. Requests that end in no reply or an error are counted too.
                ++Requests;
                Temperatures << Temperature;
                Users << User;
            }
            if (Reply == QStringLiteral("<none>")) {
                return std::nullopt;
            }
            if (Reply == QStringLiteral("<throw>")) {
                // Thrown after the lock is released and the request recorded, so the counts stay
                // right when a test looks at them after a failure.
                throw std::runtime_error("connection refused");
            }
            return Reply;
        };
    }
};

// Judges a scripted reply by its markers: "SOFT" fails a soft check, "FACT" the fact check,
// "DISCARD" empties it, "META" is text about the task.
Validation scripted_check(const QString& Raw) {
    // The markers add up: "We SOFT FACT kept." gets one soft entry and two hard ones. Repeating a
    // marker changes nothing, so "SOFT SOFT" still gives one soft entry.
    Validation Result{Raw};
    if (Raw.contains(QStringLiteral("SOFT"))) {
        Result.Soft << words_entry(80);
    }
    if (Raw.contains(QStringLiteral("FACT"))) {
        // Entered twice on purpose: FailedChecksNamedOnTheNextRequest expects the next prompt to
        // name this check once.
        Result.Hard << HARD_FACT << HARD_FACT;
    }
    if (Raw.contains(QStringLiteral("DISCARD"))) {
        Result.IsDiscarded = true;
    }
    if (Raw.contains(QStringLiteral("META"))) {
        // Adds a soft entry and leaves IsDiscarded alone. Where a test expects such a draft to be
        // discarded, the writer itself must have done it.
        Result.Soft << output_entry(P_META);
    }
    return Result;
}

// The fixed reason matters: section_marker hands it back when it finds nothing to report, and the
// marker tests compare against that text.
PlanItem plan_item(const QString& SourceId, const QString& Marker = MARKER_FILLED) {
    PlanItem Item;
    Item.SourceId = SourceId;
    Item.Marker = Marker;
    Item.Reason = QStringLiteral("Matched your profile");
    return Item;
}

// None of these holds a marker of scripted_check, and the retry test relies on the model's lint
// accepting them as well, so a reply from this list ends the loop.
const QStringList CLEAN_TEXTS = {
    QStringLiteral("We train farmers in water harvesting across the district."),
    QStringLiteral("Women's groups manage the village seed banks themselves."),
    QStringLiteral("Teachers receive monthly coaching visits in every school."),
};

// Keeps the failed checks handed to each prompt, so entry N belongs to the prompt built for
// request N. Tests that read Failed afterwards pass the recorder through std::ref, since a copy
// would collect the entries and leave the original empty. The prompt itself is constant, which
// leaves the script as the one source of differing drafts.
struct Recorder {
    QList<QStringList> Failed;
    PromptTriple operator()(const QStringList& FailedChecks) {
        Failed << FailedChecks;
        return {QStringLiteral("system"), QStringLiteral("brief"), 200};
    }
};

}  // namespace

TEST(ImportSectionWriter, RetryLoopAndBudget) {
    const QString Soft = QStringLiteral("We SOFT train farmers in water harvesting.");
    // Requests is one first try plus the retries taken, and UsedAfter is UsedBefore plus those
    // retries. For "two retries left", 3 of 5 are spent, so the loop makes 1 + 2 = 3 requests and
    // ends at 5. The first try runs at 0.3 and a retry at 0.45. The table assumes that MAX_RETRIES
    // is 5.
    const struct {
        const char* Name;
        QStringList Replies;
        int UsedBefore;
        int Requests;
        int UsedAfter;
        QList<double> Temperatures;
    } Cases[] = {
        {"clean first reply", {CLEAN_TEXTS[0]}, 0, 1, 0, {0.3}},
        {"soft failures every time", {Soft}, 0, 6, 5, {0.3, 0.45, 0.45, 0.45, 0.45, 0.45}},
        {"budget already spent", {Soft}, 5, 1, 5, {0.3}},
        {"two retries left", {Soft}, 3, 3, 5, {0.3, 0.45, 0.45}},
        {"clean after one retry", {Soft, CLEAN_TEXTS[1]}, 0, 2, 1, {0.3, 0.45}},
        // The draft passes every check but the model's lint asks for it again.
        {"hedging is written again",
         {QStringLiteral("We hope to train farmers in water harvesting."), CLEAN_TEXTS[1]},
         0,
         2,
         1,
         {0.3, 0.45}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ScriptedModel Model{Case.Replies};
        ImportSectionWriter Writer(Model.complete(), {});
        // Spent before the section is opened: "budget already spent" still expects a single
        // request, so begin_section has to leave the count as it finds it.
        Writer.RetryBudget->add(QStringLiteral("s1"), Case.UsedBefore);
        Writer.begin_section(plan_item(QStringLiteral("s1")));
        Recorder Prompt;
        const auto [Best, Issues, IsUnavailable] =
            ImportSectionWriterProbe::write_one(Writer, std::ref(Prompt), scripted_check, {}, {});
        EXPECT_EQ(Model.Requests, Case.Requests);
        EXPECT_EQ(Model.Temperatures, Case.Temperatures);
        EXPECT_EQ(Writer.RetryBudget->count(QStringLiteral("s1")), Case.UsedAfter);
        // A draft comes back even when the budget ran out on soft failures; the loop gives its
        // best attempt and does not report the model as unavailable.
        ASSERT_TRUE(Best.has_value());
        EXPECT_FALSE(Best->IsDiscarded);
        EXPECT_FALSE(IsUnavailable);
        EXPECT_EQ(retries_left(*Writer.RetryBudget, QStringLiteral("s1")), MAX_RETRIES - Case.UsedAfter);
        // The accepted draft is what this section has said so far.
        EXPECT_EQ(ImportSectionWriterProbe::section_so_far(Writer), split_sentences(Best->Text));
    }
}

// The budget belongs to the section id and not to the block, so an early block can use up what
// later blocks would have had.
TEST(ImportSectionWriter, BlocksOfOneSectionShareItsRetries) {
    ScriptedModel Model{{QStringLiteral("We SOFT train farmers.")}};
    ImportSectionWriter Writer(Model.complete(), {});
    Writer.begin_section(plan_item(QStringLiteral("s1")));
    QList<int> PerBlock;
    for (int Block = 0; Block < 3; ++Block) {
        // Requests grows over the whole test, so the cost of one block is the difference before
        // and after it.
        const int Before = Model.Requests;
        ImportSectionWriterProbe::write_one(Writer, Recorder(), scripted_check, {}, {});
        PerBlock << Model.Requests - Before;
    }
    // The first block makes 1 + 5 requests and empties the budget. The two later ones still get
    // their first try, which costs no retry.
    EXPECT_EQ(PerBlock, (QList<int>{6, 1, 1}));

    // A section of three blocks whose first used four retries: one more, then none.
    ScriptedModel Mixed{{QStringLiteral("We SOFT a."), QStringLiteral("We SOFT b."), QStringLiteral("We SOFT c."),
                         QStringLiteral("We SOFT d."), CLEAN_TEXTS[0], QStringLiteral("We SOFT e.")}};
    ImportSectionWriter Other(Mixed.complete(), {});
    Other.begin_section(plan_item(QStringLiteral("s2")));
    PerBlock.clear();
    for (int Block = 0; Block < 3; ++Block) {
        const int Before = Mixed.Requests;
        ImportSectionWriterProbe::write_one(Other, Recorder(), scripted_check, {}, {});
        PerBlock << Mixed.Requests - Before;
    }
    // The first block reads the drafts a to d and then the clean text: 5 requests, 4 retries. The
    // second reads e, spends the last retry and gets e again: 2 requests. The third has its first
    // try alone.
    EXPECT_EQ(PerBlock, (QList<int>{5, 2, 1}));
    EXPECT_EQ(Other.RetryBudget->count(QStringLiteral("s2")), 5);
}

TEST(ImportSectionWriter, FailedChecksNamedOnTheNextRequest) {
    ScriptedModel Model{{QStringLiteral("In 2031 we FACT SOFT trained 900 farmers."), CLEAN_TEXTS[0]}};
    ImportSectionWriter Writer(Model.complete(), {});
    // Feedback stored under a section id stands in for failed checks on the first request, before
    // any draft exists.
    Writer.Feedback.insert(QStringLiteral("s1"), {QStringLiteral("repeat of section 2")});
    Writer.begin_section(plan_item(QStringLiteral("s1")));
    Recorder Prompt;
    ImportSectionWriterProbe::write_one(Writer, std::ref(Prompt), scripted_check, {}, {});
    ASSERT_EQ(Prompt.Failed.size(), 2);
    EXPECT_EQ(Prompt.Failed[0], QStringList{QStringLiteral("repeat of section 2")});
    // The second prompt names the faults of the draft just refused, hard ones before soft ones and
    // the doubled fact entry once. The stored feedback is gone from the list by then.
    EXPECT_EQ(Prompt.Failed[1], (QStringList{HARD_FACT, words_entry(80)}));
    EXPECT_EQ(Model.Temperatures, (QList<double>{0.3, 0.45}));

    // A section without feedback starts with none.
    Writer.begin_section(plan_item(QStringLiteral("s2")));
    // A new recorder is needed here, because the first one already holds the prompts of section s1
    // and its entry 0 would be the old feedback.
    Recorder Fresh;
    ImportSectionWriterProbe::write_one(Writer, std::ref(Fresh), scripted_check, {}, {});
    EXPECT_EQ(Fresh.Failed.value(0), QStringList());
}

TEST(ImportSectionWriter, NoReplyAndBestDraftChoice) {
    // The cases fix how the best draft is picked: a kept draft beats a discarded one, then a draft
    // without hard failures beats one with them, and between equals the earlier stays. "We SOFT
    // one." has no hard entry and "We FACT two." has two, so the first wins. IsUnavailable is true
    // just where no draft came back at all.
    const struct {
        const char* Name;
        bool HasModel;
        QStringList Replies;
        bool HasBest;
        // Describes the returned draft. The cases with META expect true although scripted_check
        // does not set the flag, both after a lost reply and after the retries run out.
        bool IsDiscarded;
        bool IsUnavailable;
        QString BestText;
    } Cases[] = {
        {"no model", false, {}, false, false, true, {}},
        {"no reply", true, {QStringLiteral("<none>")}, false, false, true, {}},
        {"an error counts as no reply", true, {QStringLiteral("<throw>")}, false, false, true, {}},
        {"failure after two drafts keeps the better",
         true,
         {QStringLiteral("We SOFT SOFT FACT one."), QStringLiteral("We SOFT two."), QStringLiteral("<throw>")},
         true,
         false,
         false,
         QStringLiteral("We SOFT two.")},
        // Text about the task must not reach the proposal on this path either.
        {"failure after an unusable draft",
         true,
         {QStringLiteral("Here is META the paragraph."), QStringLiteral("<none>")},
         true,
         true,
         false,
         QStringLiteral("Here is META the paragraph.")},
        {"every draft discarded: the first",
         true,
         {QStringLiteral("DISCARD a"), QStringLiteral("DISCARD b")},
         true,
         true,
         false,
         QStringLiteral("DISCARD a")},
        {"no hard failure beats soft ones",
         true,
         {QStringLiteral("We SOFT one."), QStringLiteral("We FACT two.")},
         true,
         false,
         false,
         QStringLiteral("We SOFT one.")},
        {"kept beats discarded",
         true,
         {QStringLiteral("DISCARD x"), QStringLiteral("We SOFT FACT kept.")},
         true,
         false,
         false,
         QStringLiteral("We SOFT FACT kept.")},
        {"unusable best is discarded",
         true,
         {QStringLiteral("Here is META the text.")},
         true,
         true,
         false,
         QStringLiteral("Here is META the text.")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ScriptedModel Model{Case.Replies};
        // A default-made Complete means that no model is set up, which the writer must tell apart
        // from a model that gives no reply.
        ImportSectionWriter Writer(Case.HasModel ? Model.complete() : Complete(), {});
        Writer.begin_section(plan_item(QStringLiteral("s1")));
        int Checks = 0;
        Recorder Prompt;
        const auto [Best, Issues, IsUnavailable] = ImportSectionWriterProbe::write_one(Writer, std::ref(Prompt),
                                                                                       [&](const QString& Raw) {
                                                                                           // Counted so that the case without a model can show
                                                                                           // that nothing was checked.
                                                                                           ++Checks;
                                                                                           return scripted_check(Raw);
                                                                                       },
                                                                                       {}, {});
        EXPECT_EQ(Best.has_value(), Case.HasBest);
        EXPECT_EQ(IsUnavailable, Case.IsUnavailable);
        if (!Case.HasModel) {
            // The prompt is built once even without a model; it is the check that must not run.
            EXPECT_EQ(Prompt.Failed.size(), 1);
            EXPECT_EQ(Checks, 0);
        }
        // The first three cases yield no draft, so there is nothing to compare and reading Best
        // would be invalid.
        if (Best) {
            EXPECT_EQ(Best->IsDiscarded, Case.IsDiscarded);
            EXPECT_EQ(Best->Text, Case.BestText);
        }
        // Only a kept draft that went through to the end joins what the section said.
        const bool Joins = Best && !Best->IsDiscarded && !Case.Replies.contains(QStringLiteral("<throw>")) &&
                           !Case.Replies.contains(QStringLiteral("<none>"));
        // A draft can be returned and still not join. In "failure after two drafts keeps the
        // better", Best holds "We SOFT two." while section_so_far stays empty.
        EXPECT_EQ(ImportSectionWriterProbe::section_so_far(Writer).isEmpty(), !Joins);
    }
}

TEST(ImportSectionWriter, AlreadySaidAndSameMeaning) {
    ScriptedModel Model{{CLEAN_TEXTS[2]}};
    ImportSectionWriter Writer(Model.complete(), {});
    Writer.begin_section(plan_item(QStringLiteral("own")));
    EXPECT_TRUE(ImportSectionWriterProbe::already_said(Writer).isEmpty());
    Writer.record_written(QStringLiteral("A"), {QStringLiteral("A one."), QStringLiteral("A two.")});
    // A section recorded with no sentences must leave no blank entry in the lists below.
    Writer.record_written(QStringLiteral("empty"), {});
    Writer.record_written(QStringLiteral("B"), {QStringLiteral("B one.")});
    // Recorded under the id of the open section. "Former own." must appear in neither list, or a
    // section being rewritten would be told to avoid its own old words.
    Writer.record_written(QStringLiteral("own"), {QStringLiteral("Former own.")});
    ImportSectionWriterProbe::write_one(Writer, Recorder(), scripted_check, {}, {});
    // What this section has said comes first, then the other sections from the latest back to the
    // earliest. Sections contribute their opening sentence here, which is why "A two." is missing.
    EXPECT_EQ(ImportSectionWriterProbe::already_said(Writer),
              (QStringList{CLEAN_TEXTS[2], QStringLiteral("B one."), QStringLiteral("A one.")}));
    // The same material in full and in writing order, with the open section last. This list
    // includes "A two.".
    EXPECT_EQ(
        ImportSectionWriterProbe::earlier_sentences(Writer),
        (QStringList{QStringLiteral("A one."), QStringLiteral("A two."), QStringLiteral("B one."), CLEAN_TEXTS[2]}));
    // Recording again keeps the section's place.
    Writer.record_written(QStringLiteral("A"), {QStringLiteral("A new.")});
    EXPECT_EQ(ImportSectionWriterProbe::other_sections(Writer).first().first, QStringLiteral("A"));

    // The first sentence repeats the draft accepted above for this same section, and the second is
    // new. drop_same_meaning edits the draft in place, moving the repeat to Removed and adding a
    // soft entry.
    Validation Repeat{CLEAN_TEXTS[2] + QStringLiteral(" Each seed bank keeps records of every loan it makes.")};
    Writer.drop_same_meaning(Repeat);
    EXPECT_EQ(Repeat.Removed, QStringList{CLEAN_TEXTS[2]});
    EXPECT_EQ(Repeat.Soft, QStringList{output_entry(P_SAME_MEANING)});
    // Puts the repeat back while the soft entry from the first pass is still there, to show that a
    // second pass does not add the entry again.
    Repeat.Text = CLEAN_TEXTS[2] + QStringLiteral(" More.");
    Writer.drop_same_meaning(Repeat);
    EXPECT_EQ(Repeat.Soft.count(output_entry(P_SAME_MEANING)), 1);

    Validation Fresh{QStringLiteral("Each seed bank keeps records of every loan it makes.")};
    // Copied first because drop_same_meaning changes its argument; without the copy there would be
    // nothing to compare the text with.
    const Validation Before = Fresh;
    Writer.drop_same_meaning(Fresh);
    EXPECT_EQ(Fresh.Text, Before.Text);
    EXPECT_TRUE(Fresh.Soft.isEmpty());
}

namespace {

// The word rules, counting every sentence it is asked to prepare.
class CountingMeaningChecker : public LexicalMeaningChecker {
public:
    // Adds up sentences and not calls, so preparing 600 sentences in one go costs as much as
    // preparing them one by one. It does not pass the list on to the base class.
    void prepare(const QStringList& Sentences) override { Prepared += Sentences.size(); }
    qsizetype Prepared = 0;
};

}  // namespace

// A long run prepares each recorded sentence once, not again for every later draft; what
// other sections said still counts, what a section said before it was written again does not.
TEST(ImportSectionWriter, RecordedSentencesArePreparedOnceAndStillCount) {
    // Held by the test as well as by the writer, so the count can be read while the writer is in
    // use.
    auto Meaning = std::make_shared<CountingMeaningChecker>();
    // No model is given, since the drafts are built by hand and go straight to drop_same_meaning.
    ImportSectionWriter Writer({}, {}, {}, std::nullopt, std::nullopt, {}, {}, {}, Meaning);
    // Large enough to make repeated work stand out. Preparing all earlier sentences again for each
    // section would add 2 × (0 + 1 + … + 299) = 89,700 on top of the drafts, against a limit of
    // 1,200.
    const int SECTIONS = 300;
    for (int Section = 0; Section < SECTIONS; ++Section) {
        const QString Id = QStringLiteral("s%1").arg(Section);
        Writer.begin_section(plan_item(Id));
        // A single arg() call replaces both %1 marks, so the two sentences carry the section's
        // number. Drafts of different sections differ in that number alone, and this must be
        // enough to count as a different statement.
        Validation Draft{
            QStringLiteral("Village committee %1 repairs its hand pumps every month. The committee %1 keeps "
                           "its own ledger of spare parts.")
                .arg(Section)};
        Writer.drop_same_meaning(Draft);
        EXPECT_TRUE(Draft.Removed.isEmpty()) << Section;
        // Recording comes after the check and makes these sentences count against the sections
        // that follow.
        Writer.record_written(Id, split_sentences(Draft.Text));
    }
    // Two sentences per draft and two recorded per section: about four per section in all.
    EXPECT_LE(Meaning->Prepared, 4 * SECTIONS);

    Writer.begin_section(plan_item(QStringLiteral("late")));
    Validation Repeat{
        QStringLiteral("Village committee 7 repairs its hand pumps every month. Nurses visit each clinic "
                       "twice a week.")};
    // Section s7 was recorded 292 sections before the last one, yet its sentence is still found.
    // The second sentence was said nowhere and stays.
    Writer.drop_same_meaning(Repeat);
    EXPECT_EQ(Repeat.Removed, QStringList{QStringLiteral("Village committee 7 repairs its hand pumps every month.")});

    // Written again, section 7 no longer says it; its own sentences never count against it.
    Writer.record_written(QStringLiteral("s7"), {QStringLiteral("Nurses visit each clinic twice a week.")});
    Validation Again{QStringLiteral("Village committee 7 repairs its hand pumps every month.")};
    Writer.drop_same_meaning(Again);
    EXPECT_TRUE(Again.Removed.isEmpty());
    Writer.begin_section(plan_item(QStringLiteral("s7")));
    Validation Own{
        QStringLiteral("Nurses visit each clinic twice a week. Each seed bank keeps records of every loan.")};
    // The first sentence is exactly what is recorded for s7, but s7 is now the open section.
    // "late" was never recorded, so nobody else has said it.
    Writer.drop_same_meaning(Own);
    EXPECT_TRUE(Own.Removed.isEmpty());
}

// Both threads use one writer and one section id. The totals must come out the same however the
// threads interleave.
TEST(ImportSectionWriter, TwoThreadsShareOneSectionBudgetAndAcronyms) {
    // SOFT fails in every draft, so both loops go on until the shared budget is empty. SHG is
    // there for the glossary to expand.
    ScriptedModel Model{{QStringLiteral("Every SHG meets weekly SOFT to save together.")}};
    AIWritingPreferences Preferences;
    Preferences.Glossary = {{QStringLiteral("SHG"), QStringLiteral("self-help group")}};
    auto Writer = std::make_shared<ImportSectionWriter>(Model.complete(), AllowedFacts{}, QStringList(), std::nullopt,
                                                        Preferences);
    // Sized before the threads start, so each thread assigns to its own element and the list does
    // not grow while both run.
    QList<std::optional<Validation>> Bests(2);
    const auto Job = [&](int Index) {
        Writer->begin_section(plan_item(QStringLiteral("s1")));
        // Each call gets its own temporary Recorder, as that type has no lock of its own.
        Bests[Index] = std::get<0>(ImportSectionWriterProbe::write_one(*Writer, Recorder(), scripted_check, {}, {}));
    };
    std::thread First(Job, 0);
    std::thread Second(Job, 1);
    // Both joins come before any result is read, because the model's counters and Bests are read
    // without a lock.
    First.join();
    Second.join();
    // Two first tries plus five shared retries make 7. The threads may split the retries in any
    // way; two separate budgets would give 12.
    EXPECT_EQ(Model.Requests, 7);
    EXPECT_EQ(Writer->RetryBudget->count(QStringLiteral("s1")), 5);
    int Expanded = 0;
    for (const auto& Best : Bests) {
        ASSERT_TRUE(Best.has_value());
        Expanded += Best->Text.contains(QStringLiteral("self-help group")) ? 1 : 0;
    }
    // The full form belongs at the first use in the text, so of the two drafts exactly one may
    // carry it, whichever thread came first.
    EXPECT_EQ(Expanded, 1);
    EXPECT_TRUE(Writer->expanded_acronyms().contains(QStringLiteral("SHG")));
}

TEST(ImportRetryBudget, SpendsOnlyWhatIsLeft) {
    ImportRetryBudget Budget;
    for (int I = 0; I < MAX_RETRIES; ++I) {
        EXPECT_TRUE(Budget.spend_if_left(QStringLiteral("s")));
    }
    // A refused spend must leave the count alone; the next line still finds MAX_RETRIES.
    EXPECT_FALSE(Budget.spend_if_left(QStringLiteral("s")));
    EXPECT_EQ(Budget.count(QStringLiteral("s")), MAX_RETRIES);
    EXPECT_EQ(retries_left(Budget, QStringLiteral("s")), 0);
    // Adding two to a full budget must still give 0 retries left and not -2, since callers read
    // the result as a number of tries.
    Budget.add(QStringLiteral("s"), 2);
    EXPECT_EQ(retries_left(Budget, QStringLiteral("s")), 0);
    // Forgetting an id gives it back the full budget, as if it had never been written.
    Budget.forget(QStringLiteral("s"));
    EXPECT_EQ(retries_left(Budget, QStringLiteral("s")), MAX_RETRIES);
}

namespace {

// Builds a block as it stands after write_one. Slot -1 means that it belongs to no slot of a
// source pattern, as with answer blocks. Soft and Hard hold the entries that section_marker turns
// into a marker and a reason.
GeneratedBlock written(const QString& Text, const QStringList& Soft = {}, const QStringList& Hard = {}) {
    GeneratedBlock Block{-1, QStringLiteral("paragraph"), Text};
    Block.Soft = Soft;
    Block.Hard = Hard;
    return Block;
}

GeneratedBlock empty_block(const QString& Reason) {
    GeneratedBlock Block{-1, QStringLiteral("paragraph")};
    // This flag, and not missing text, is what makes a block unwritten: the case "empty text
    // counts as written" has an empty string without the flag and comes out as filled.
    Block.IsEmpty = true;
    Block.Reason = Reason;
    return Block;
}

}  // namespace

TEST(ImportSectionWriter, SectionMarkerRules) {
    // The three sentences share no statement, so the house rules that run inside section_marker
    // have no repeat to remove and the marker depends on the entries alone.
    const QString A = QStringLiteral("We run twelve clinics in the hill villages.");
    const QString B = QStringLiteral("Nurses visit each mother twice before birth.");
    const QString C = QStringLiteral("Volunteers keep a register of every newborn.");
    const QString Problem1 = output_entry(P_META);
    const QString Problem2 = output_entry(P_PLACEHOLDER);
    // A lint issue to be marked and not rewritten. It lowers a filled section to partial and
    // leaves a section under review as it is.
    const LintIssue Mark{QStringLiteral("vague"), FIX_MARK, QString(), QStringLiteral("Be specific")};
    // Reasons are joined in a fixed order: output problems, removed facts, then unwritten
    // paragraphs. In "three reasons", the two problem entries come first, HARD_FACT adds the
    // sentence about removal, and the two empty blocks are counted as 2 with the reason of the
    // first, "No facts"; "Other" is not shown.
    const struct {
        const char* Name;
        QList<GeneratedBlock> Blocks;
        // Kept when nothing is wrong. The exception is an empty plan marker with text present,
        // which becomes filled because the section now has content.
        QString PlanMarker;
        // Handed to section_marker separately from the blocks' own Soft lists. It gives the reason
        // about structure or tone, which yields to an output problem when both are present.
        bool AnySoft;
        QList<LintIssue> Lint;
        QString Marker;
        QString Reason;
    } Cases[] = {
        {"nothing written", {}, MARKER_FILLED, false, {}, MARKER_EMPTY, QStringLiteral("Nothing written")},
        {"only a waiting block",
         {empty_block(WAITING_FOR_MODEL)},
         MARKER_FILLED,
         true,
         {},
         MARKER_EMPTY,
         WAITING_FOR_MODEL},
        {"plan marker kept",
         {written(A)},
         MARKER_PARTIAL,
         false,
         {},
         MARKER_PARTIAL,
         QStringLiteral("Matched your profile")},
        {"empty plan marker gives filled",
         {written(A)},
         MARKER_EMPTY,
         false,
         {},
         MARKER_FILLED,
         QStringLiteral("Matched your profile")},
        {"soft failure",
         {written(A, {words_entry(80)})},
         MARKER_FILLED,
         true,
         {},
         MARKER_REVIEW,
         QStringLiteral("Structure or tone differs from the source")},
        {"output problems win over soft, listed once",
         {written(A, {Problem1}), written(B, {Problem1})},
         MARKER_FILLED,
         true,
         {},
         MARKER_REVIEW,
         QStringLiteral("Automatic check still failing after rewriting: ") + P_META},
        {"three reasons",
         {written(A, {Problem1}), written(B, {Problem2}, {HARD_FACT}), empty_block(QStringLiteral("No facts")),
          written(C), empty_block(QStringLiteral("Other"))},
         MARKER_FILLED,
         false,
         {},
         MARKER_REVIEW,
         QStringLiteral("Automatic check still failing after rewriting: ") + P_META + QStringLiteral("; ") +
             P_PLACEHOLDER +
             QStringLiteral("; Some sentences were removed because they contained facts we do not hold; 2 "
                            "paragraph(s) could not be written \u2014 No facts")},
        {"invented facts removed before another problem",
         {written(A, {}, {HARD_FACT, HARD_LIMIT}), written(B, {}, {HARD_SAFETY})},
         MARKER_FILLED,
         false,
         {},
         MARKER_REVIEW,
         QStringLiteral("Some sentences were removed because they contained facts we do not hold")},
        {"copied wording removed",
         {written(A, {}, {HARD_COPY})},
         MARKER_FILLED,
         false,
         {},
         MARKER_REVIEW,
         QStringLiteral("Some sentences were removed because they contained facts we do not hold")},
        {"mark lint lowers filled",
         {written(A)},
         MARKER_FILLED,
         false,
         {Mark},
         MARKER_PARTIAL,
         QStringLiteral("Matched your profile")},
        {"mark lint leaves review",
         {written(A)},
         MARKER_REVIEW,
         false,
         {Mark},
         MARKER_REVIEW,
         QStringLiteral("Matched your profile")},
        {"profile fallback",
         {written(A, {output_entry(FALLBACK_NOTE)})},
         MARKER_FILLED,
         false,
         {},
         MARKER_REVIEW,
         FALLBACK_REASON},
        {"empty text counts as written",
         {written(QString())},
         MARKER_FILLED,
         false,
         {},
         MARKER_FILLED,
         QStringLiteral("Matched your profile")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Made anew for each case, since section_marker records what a section said and one case
        // must not influence the next.
        ImportSectionWriter Writer(Complete(), {});
        const PlanItem Item = plan_item(QStringLiteral("s1"), Case.PlanMarker);
        Writer.begin_section(Item);
        SectionResult Section{QStringLiteral("s1"), Case.Blocks};
        Section.Lint = Case.Lint;
        const SectionResult Marked = ImportSectionWriterProbe::section_marker(Writer, Section, Item, Case.AnySoft);
        EXPECT_EQ(Marked.Marker, Case.Marker);
        EXPECT_EQ(Marked.Reason, Case.Reason);
    }
}

namespace {

// A sentence of words no other section uses: word N of the run, spelt in letters.
QString distinct_sentence(int Number) {
    QStringList Words;
    for (int Word = 0; Word < 6; ++Word) {
        QString Spelt;
        // Writes the word's number in base 20, lowest digit first, with the letters b to u.
        // Sentence 0 uses the numbers 1 to 6 and reads "Cola dola eola fola gola hola."; sentence
        // 14 starts at 85, which is 5 + 4 × 20 and gives "gfola". Number ranges do not overlap, so
        // two sentences share no word. The + 1 keeps the first number above zero, where the loop
        // would add no letter.
        for (int Rest = Number * 6 + Word + 1; Rest > 0; Rest /= 20) {
            Spelt += QChar(u'b' + Rest % 20);
        }
        Words << Spelt + QStringLiteral("ola");
    }
    Words.first()[0] = Words.first()[0].toUpper();
    return Words.join(u' ') + u'.';
}

}  // namespace

// The house rules of a long run check each section against what the others said without
// preparing or numbering their sentences again for every section; a section written again
// is checked against what the others say now, never against its own earlier words.
TEST(ImportSectionWriter, HouseRulesOfALongRunPrepareEachRecordedSentenceOnce) {
    auto Meaning = std::make_shared<CountingMeaningChecker>();
    ImportSectionWriter Writer({}, {}, {}, std::nullopt, std::nullopt, {}, {}, {}, Meaning);
    const int SECTIONS = 300;
    // Each call has a lasting effect: it opens the section, runs one block through section_marker,
    // which also records the surviving sentences, and returns the block's text. The order of the
    // calls below is therefore part of the test.
    const auto mark = [&Writer](const QString& Id, const QString& Text) {
        Writer.begin_section(plan_item(Id));
        return ImportSectionWriterProbe::section_marker(Writer, SectionResult{Id, {written(Text)}}, plan_item(Id),
                                                        false)
            .Blocks.first()
            .Text;
    };
    for (int Section = 0; Section < SECTIONS; ++Section) {
        // Section N uses the sentences 2N and 2N + 1, so the loop covers 0 to 599. The later
        // checks take numbers from 9000 up to be sure of new ones.
        const QString Text = distinct_sentence(2 * Section) + u' ' + distinct_sentence(2 * Section + 1);
        EXPECT_EQ(mark(QStringLiteral("s%1").arg(Section), Text), Text) << Section;
    }
    // Two sentences of the block and two recorded per section.
    EXPECT_LE(Meaning->Prepared, 4 * SECTIONS);

    // Sentence 14 is 2 × 7, the first sentence that section s7 recorded in the loop.
    const QString Said = distinct_sentence(14);
    // The repeat goes, so "late" is recorded with sentence 9000 alone and does not become a second
    // holder of sentence 14.
    EXPECT_EQ(mark(QStringLiteral("late"), Said + u' ' + distinct_sentence(9000)), distinct_sentence(9000));
    // Written again, section 7 no longer says it; its own earlier words never count against it.
    EXPECT_EQ(mark(QStringLiteral("s7"), distinct_sentence(9001)), distinct_sentence(9001));
    // Comes through whole because s7 was just replaced by sentence 9001. From here on "next" is
    // the section that says it.
    EXPECT_EQ(mark(QStringLiteral("next"), Said), Said);
    // Now another section says it, and a rewrite of section 7 that says it again loses it.
    EXPECT_EQ(mark(QStringLiteral("s7"), Said + u' ' + distinct_sentence(9001)), distinct_sentence(9001));
    const QString Again = distinct_sentence(9001) + u' ' + distinct_sentence(9002);
    // Sentence 9001 is what s7 itself said last, so it stays beside the new one.
    EXPECT_EQ(mark(QStringLiteral("s7"), Again), Again);
}

TEST(ImportSectionWriter, HouseRulesAcrossBlocksAndSections) {
    const QString Fallback = output_entry(FALLBACK_NOTE);
    // The last argument is the organisation's name. The rules keep it at its first use in the
    // section and swap later uses for the form that fits the voice.
    ImportSectionWriter Writer(Complete(), {}, {}, std::nullopt, std::nullopt, {}, {}, QStringLiteral("Asha Trust"));
    PlanItem Item = plan_item(QStringLiteral("s1"));
    // Supplies the value for the [Email] placeholder in the third block.
    Item.FactsUsed = {{QStringLiteral("Email"), QStringLiteral("info@asha.org")}};
    Writer.begin_section(Item);
    // The blocks are judged in order, so the first two set what counts as already said. The last
    // two repeat them on purpose but carry the fallback entry, which exempts their sentences from
    // being dropped.
    SectionResult Section{
        QStringLiteral("s1"),
        {written(QStringLiteral("Asha Trust runs twelve clinics in the hill villages.")),
         written(QStringLiteral("Nurses visit each mother twice before birth.")),
         written(QStringLiteral("Asha Trust trains village nurses. Write to [Email].")),
         written(QStringLiteral("Asha Trust runs twelve clinics in the hill villages."), {Fallback}),
         written(QStringLiteral("Context: Nurses visit each mother twice before birth. Midwives keep a record of "
                                "every birth."),
                 {Fallback})}};
    const SectionResult Marked = ImportSectionWriterProbe::section_marker(Writer, Section, Item, false);
    EXPECT_EQ(Marked.Blocks[0].Text, QStringLiteral("Asha Trust runs twelve clinics in the hill villages."));
    // The name was already used in the first block, so it is replaced here, while the placeholder
    // in the same block is filled from the facts.
    EXPECT_FALSE(Marked.Blocks[2].Text.contains(QStringLiteral("Asha Trust")));
    EXPECT_TRUE(Marked.Blocks[2].Text.contains(QStringLiteral("info@asha.org")));
    // The fallback keeps its sentence whole, in the voice's form of the name.
    EXPECT_TRUE(Marked.Blocks[3].Text.contains(QStringLiteral("twelve clinics")));
    // The house rules leave the profile's own words alone: no label stripped, no repeat dropped.
    EXPECT_EQ(Marked.Blocks[4].Text, QStringLiteral("Context: Nurses visit each mother twice before birth. Midwives "
                                                    "keep a record of every birth."));

    // Another section sees what this one said; a repeat loses its sentence but never its line.
    Writer.begin_section(plan_item(QStringLiteral("s2")));
    // The first sentence was said by s1, which section_marker recorded without a separate
    // record_written call.
    SectionResult Next{QStringLiteral("s2"),
                       {written(QStringLiteral("Nurses visit each mother twice before birth. Midwives also join "
                                               "every home visit in the first week."))}};
    const SectionResult Later =
        ImportSectionWriterProbe::section_marker(Writer, Next, plan_item(QStringLiteral("s2")), false);
    EXPECT_EQ(Later.Blocks[0].Text, QStringLiteral("Midwives also join every home visit in the first week."));
    // What gets recorded is the text after the repeat was removed, so a dropped sentence is not
    // credited to s2.
    EXPECT_EQ(ImportSectionWriterProbe::written_for(Writer, QStringLiteral("s2")),
              split_sentences(Later.Blocks[0].Text));
}

TEST(ImportSectionWriter, ASlotThatOnlyRepeatsStaysEmpty) {
    ImportSectionWriter Writer(Complete(), {});
    const PlanItem Item = plan_item(QStringLiteral("s1"));
    Writer.begin_section(Item);
    const QString Filler = QStringLiteral("We remain committed to lasting change in every community.");
    // The first block earns its place with the sentence about wells. The second is the filler
    // alone and the third the filler twice, so removing repeats leaves nothing of either.
    SectionResult Section{QStringLiteral("s1"),
                          {written(Filler + QStringLiteral(" Wells are repaired after each monsoon.")), written(Filler),
                           written(Filler + QStringLiteral(" ") + Filler)}};
    const SectionResult Marked = ImportSectionWriterProbe::section_marker(Writer, Section, Item, false);
    QStringList Texts;
    for (const GeneratedBlock& Block : Marked.Blocks) {
        // Emptied blocks may still be in the list, so they are told apart by their flag and not by
        // the number of blocks.
        if (!Block.IsEmpty) {
            Texts << Block.Text;
        }
    }
    EXPECT_EQ(Texts, QStringList{Filler + QStringLiteral(" Wells are repaired after each monsoon.")});
    // The plan said filled, but two paragraphs were lost, and that has to show in the marker.
    EXPECT_EQ(Marked.Marker, MARKER_REVIEW);
}

namespace {

// The pattern is what gives a body item a voice, and the voices of all items together decide the
// section's voice.
BodyItem prose(const QString& Kind, const QString& Voice = VOICE_WE, int Items = 0) {
    BodyItem Body;
    Body.Kind = Kind;
    Body.Items = Items;
    ParagraphPattern Pattern;
    Pattern.Voice = Voice;
    Body.Pattern = Pattern;
    return Body;
}

// Has no pattern and takes no part in the voice. The writer gives it no slot either.
BodyItem table() {
    BodyItem Body;
    Body.Kind = QStringLiteral("table");
    return Body;
}

OutlineNode node_of(const QList<BodyItem>& Body) {
    OutlineNode Node;
    Node.Heading = QStringLiteral("Our Work");
    Node.Body = Body;
    return Node;
}

// The mission is the sentence the fallback tests look for; it is nine words long, which matters
// where a limit of five cuts it.
const FactList PROFILE_FACTS = {
    {QStringLiteral("NGOName"), QStringLiteral("Asha Trust")},
    {QStringLiteral("Mission"), QStringLiteral("We help girls in rural districts finish secondary school.")}};

}  // namespace

TEST(ImportSectionWriter, PatternModeSlotsAndVoice) {
    const QString P = QStringLiteral("paragraph");
    // Slots holds positions in Body and not a running count: with a table at 0, the paragraph and
    // the list keep 1 and 2. Third person needs more than half of the items: 2 of 4 stays with
    // "we", 3 of 5 does not.
    const struct {
        const char* Name;
        QList<BodyItem> Body;
        QList<int> Slots;
        QString Voice;
    } Cases[] = {
        {"table, paragraph, list", {table(), prose(P), prose(QStringLiteral("bullet"), VOICE_WE, 3)}, {1, 2}, VOICE_WE},
        {"half third person is we",
         {prose(P, VOICE_THIRD), prose(P, VOICE_THIRD), prose(P), prose(P, QStringLiteral("impersonal"))},
         {0, 1, 2, 3},
         VOICE_WE},
        {"three of five",
         {prose(P, VOICE_THIRD), prose(P), prose(P, VOICE_THIRD), prose(P), prose(P, VOICE_THIRD)},
         {0, 1, 2, 3, 4},
         VOICE_THIRD},
        {"one third person", {prose(P, VOICE_THIRD)}, {0}, VOICE_THIRD},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ImportSectionWriter Writer(Complete(), {});
        // Without a model the slots are still laid out and the voice still chosen; the blocks come
        // back empty with the waiting reason, so the structure is there for a later run.
        const SectionResult Section = Writer.write_from_pattern(plan_item(QStringLiteral("s1")), node_of(Case.Body));
        QList<int> Slots;
        for (const GeneratedBlock& Block : Section.Blocks) {
            Slots << Block.SlotIndex;
            EXPECT_TRUE(Block.IsEmpty);
            EXPECT_EQ(Block.Reason, WAITING_FOR_MODEL);
        }
        EXPECT_EQ(Slots, Case.Slots);
        EXPECT_EQ(ImportSectionWriterProbe::current_voice(Writer), Case.Voice);
        EXPECT_TRUE(Section.IsModelUnavailable);
        EXPECT_EQ(Section.Marker, MARKER_EMPTY);
        EXPECT_EQ(Section.Reason, WAITING_FOR_MODEL);
    }
    ImportSectionWriter Writer(Complete(), {});
    const SectionResult Lists =
        Writer.write_from_pattern(plan_item(QStringLiteral("s1")), node_of({prose(QStringLiteral("bullet"))}));
    // A slot takes over the kind of its source item, so a list stays a list even before it is
    // written.
    EXPECT_EQ(Lists.Blocks.value(0).Kind, QStringLiteral("bullet"));
}

TEST(ImportSectionWriter, ModesWithoutUsableDraftFallBackToTheProfile) {
    PlanItem Item = plan_item(QStringLiteral("s1"));
    Item.FactsUsed = PROFILE_FACTS;
    Requirement Asked;
    // Asks for bullets with at most five words, which the fallback treats in two ways: it ignores
    // the format and obeys the limit.
    Asked.Format = QStringLiteral("bullets");
    Asked.LimitUnit = QStringLiteral("words");
    Asked.LimitMax = 5;
    // The three modes take different arguments, so each is wrapped in a callable that needs just
    // the writer. One set of checks then covers them all. Item and Asked are captured by reference
    // and must outlive the loop.
    const std::function<SectionResult(ImportSectionWriter&)> Modes[] = {
        [&](ImportSectionWriter& Writer) {
            return Writer.write_from_pattern(Item, node_of({prose(QStringLiteral("paragraph"))}));
        },
        [&](ImportSectionWriter& Writer) { return Writer.write_answer(Item, Asked); },
        [&](ImportSectionWriter& Writer) { return Writer.write_from_blueprint(Item, QStringLiteral("Approach")); },
    };
    for (const auto& Mode : Modes) {
        ScriptedModel Model{{QString()}};  // an empty reply is always discarded
        ImportSectionWriter Writer(Model.complete(), {});
        const SectionResult Section = Mode(Writer);
        ASSERT_EQ(Section.Blocks.size(), 1);
        // The profile text is prose, so the block is a paragraph even for the answer that asked
        // for bullets.
        EXPECT_EQ(Section.Blocks[0].Kind, QStringLiteral("paragraph"));
        EXPECT_FALSE(Section.Blocks[0].IsEmpty);
        EXPECT_TRUE(Section.Blocks[0].Text.startsWith(QStringLiteral("We help girls")));
        // Fallback text fills the section, but a person has to look at it, hence review and not
        // filled.
        EXPECT_EQ(Section.Marker, MARKER_REVIEW);
        EXPECT_TRUE(Section.Lint.isEmpty());
        EXPECT_TRUE(Section.Notes.isEmpty());
    }
    // The answer's fallback stays within the donor's limit, its cut sentence marked as cut.
    ScriptedModel Model{{QString()}};
    ImportSectionWriter Writer(Model.complete(), {});
    // The first five of the mission's nine words are kept. The ellipsis joins the fifth word
    // without a space, so it does not count as a sixth.
    EXPECT_EQ(Writer.write_answer(Item, Asked).Blocks[0].Text, QStringLiteral("We help girls in rural\u2026"));
}

TEST(ImportSectionWriter, AnswerAndBlueprintBlocks) {
    // The gaps differ on purpose: one has several empty lines, the other a line holding a single
    // space. Both must split paragraphs, giving three blocks and no empty ones between them.
    const QString Three = QStringLiteral(
        "We help girls finish school in rural districts.\n\n\n"
        "Tutors meet each girl every week after classes.\n \n"
        "Parents join a meeting at the school every term.");
    ScriptedModel Model{{Three}};
    ImportSectionWriter Writer(Model.complete(), {});
    Requirement Asked;
    Asked.Question = QStringLiteral("Describe your approach");
    const SectionResult Answer = Writer.write_answer(plan_item(QStringLiteral("q1")), Asked);
    ASSERT_EQ(Answer.Blocks.size(), 3);
    for (const GeneratedBlock& Block : Answer.Blocks) {
        // Answers follow no source pattern, so there is no slot to point to.
        EXPECT_EQ(Block.SlotIndex, -1);
        EXPECT_EQ(Block.Kind, QStringLiteral("paragraph"));
    }
    EXPECT_TRUE(Answer.Notes.isEmpty());

    // A list answer over its limit is cut, noted and marked for review.
    ScriptedModel ListModel{
        {QStringLiteral("- We tutor girls every week after school\n- We meet parents every "
                        "term at school\n- We train teachers in every village school")}};
    ImportSectionWriter ListWriter(ListModel.complete(), {});
    // Asked still holds the question from above and now gains a format and a limit. The three
    // bullets have 7 words each, 21 in all, against a limit of 10.
    Asked.Format = QStringLiteral("bullets");
    Asked.LimitUnit = QStringLiteral("words");
    Asked.LimitMax = 10;
    const SectionResult List = ListWriter.write_answer(plan_item(QStringLiteral("q2")), Asked);
    // A list stays together as one block, unlike the paragraphs above, which become one block
    // each.
    ASSERT_EQ(List.Blocks.size(), 1);
    EXPECT_EQ(List.Blocks[0].Kind, QStringLiteral("bullet"));
    // Checked as an upper bound, because the cut may end before the limit to avoid a broken item.
    EXPECT_LE(output_check_detail::size_in(List.Blocks[0].Text, QStringLiteral("words")), 10);
    EXPECT_EQ(List.Notes, QStringList{QStringLiteral("Trimmed to the 10 words limit")});
    EXPECT_EQ(List.Marker, MARKER_REVIEW);

    // The cover letter is asked for under its own heading.
    ScriptedModel Letter{{Three}};
    ImportSectionWriter LetterWriter(Letter.complete(), {});
    PlanItem Item = plan_item(QStringLiteral("c1"));
    Item.OrgKey = QStringLiteral("cover letter");
    const SectionResult Cover = LetterWriter.write_from_blueprint(Item, QStringLiteral("Cover Letter"), 3, 180);
    // Looks at the first request, so the heading must be in the prompt from the start and not
    // added on a retry.
    EXPECT_TRUE(Letter.Users.value(0).contains(QStringLiteral("Cover Letter")));
    EXPECT_EQ(Cover.Blocks.size(), 3);
}
