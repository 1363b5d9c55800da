/*
 * Checks how an import plan's rows become writing jobs, how the writer and its model are made, and
 * how sections still waiting for the model are found. The job cases hand the writer a callback
 * that records the prompt and gives no reply, so the mode of each job is read from the JSON brief
 * it sent. The writer and model cases count the calls of the provider maker, which shows when a
 * provider is made and that one is shared. The waiting cases store slots in the plan's extras
 * first, because a section counts as waiting only while it has slots there.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "screens/proposal_maker/import/import_jobs.h"
#include "screens/proposal_maker/maker_constants.h"
#include "services/document/document_anchors.h"
#include "services/import/base/import_kinds.h"
#include "services/import/plan/import_plan_extras.h"
#include "services/profile/import_section_map.h"
#include "services/quality/sentence_meaning.h"
#include "tests/support/ai_provider_fixture.h"

namespace {

// ---- Jobs -------------------------------------------------------------------------------

// Which writing mode a job asked for, read from the first request it sent to the model:
// "blueprint|heading|paragraphs|words", "answer|question|words or limit" or "pattern|heading".
// Prompts records what the job's writer sent.
QString asked_for(const SectionJob& Job, QStringList& Prompts) {
    // One list serves all jobs of a case, so it is emptied first; otherwise a later job would be
    // judged by an earlier job's prompt.
    Prompts.clear();
    Job.Write();
    if (Prompts.isEmpty()) {
        return QStringLiteral("no request");
    }
    // The brief is taken to begin at the first brace, so any words the prompt puts before it must
    // hold no brace of their own.
    const JsonValue Brief = parse_json(Prompts.first().mid(Prompts.first().indexOf(QLatin1Char('{'))));
    // The keys are tried in a fixed order: "question" marks an answer, then "job" a pattern, and
    // what is left is read as a blueprint.
    if (Brief.contains(QStringLiteral("question"))) {
        // A donor's limit goes before the word target. The limit comes as text such as "120 words,
        // never more" and the target as a number such as 350, hence the two conversions below.
        const JsonValue Size = Brief.contains(QStringLiteral("limit")) ? Brief.value(QStringLiteral("limit"))
                                                                       : Brief.value(QStringLiteral("words"));
        // The donor's question reaches the model as quoted material.
        const QString Question = Brief.value(QStringLiteral("question")).to_string();
        // The quote marks are cut off only when both are there. A question sent without them is
        // labelled instead, so it cannot equal the expected text and the case fails.
        const bool IsQuoted = Question.startsWith(u'\u00AB') && Question.endsWith(u'\u00BB');
        return QStringLiteral("answer|%1|%2")
            .arg(IsQuoted ? Question.mid(1, Question.size() - 2) : QStringLiteral("(not quoted) ") + Question,
                 Size.is_string() ? Size.to_string() : QString::number(Size.to_int()));
    }
    const QString Heading = Brief.value(QStringLiteral("section")).to_string();
    if (Brief.contains(QStringLiteral("job"))) {
        return QStringLiteral("pattern|") + Heading;
    }
    const JsonValue Write = Brief.value(QStringLiteral("write"));
    // Each arg call fills the lowest numbered marker left, so the calls must stay in the order
    // heading, paragraphs, words.
    return QStringLiteral("blueprint|%1|%2|%3")
        .arg(Heading)
        .arg(Write.value(QStringLiteral("paragraphs")).to_int())
        .arg(Write.value(QStringLiteral("words")).to_int());
}

// The heading is built from the id, so "a" gives "Heading a"; an expected text with that form
// shows that the plan's own heading was used. Marker and Reason keep their defaults, and the
// waiting tests set them afterwards.
PlanItem plan_item(const QString& Id, const QString& Action, const QString& OrgKey = QStringLiteral("problem")) {
    PlanItem Item;
    Item.SourceId = Id;
    Item.Heading = QStringLiteral("Heading ") + Id;
    Item.Action = Action;
    Item.OrgKey = OrgKey;
    return Item;
}

// Gives each id named one paragraph slot at index 0. A section left out has no entry at all, which
// is how the cases describe a section with nowhere to write.
SlotsBySection slots_for(const QStringList& Ids) {
    SlotsBySection Slots;
    for (const QString& Id : Ids) {
        Slots.append({Id, {SlotInfo{slot_anchor(Id, 0), Id, 0, QStringLiteral("paragraph")}}});
    }
    return Slots;
}

// An outline whose section "p" has one paragraph with a pattern, and "q" none.
JsonValue outline_json() {
    // These headings differ from the "Heading p" and "Heading q" that plan_item makes, so a result
    // tells whether the outline's heading or the plan's was taken.
    return parse_json(QStringLiteral(
        R"({"sections": [{"id": "p", "heading": "Source heading P", "body": [{"kind": "paragraph", "pattern": {"words": 40, "sentences": 2}}]},)"
        R"( {"id": "q", "heading": "Source heading Q"}]})"));
}

// One row of the job table: the plan and preferences that go in, and the jobs that must come out.
struct JobCase {
    const char* Name;
    QString Kind;
    QList<PlanItem> Items;
    // May name fewer sections than Items; a row whose id is missing here gets no job.
    QStringList SlotIds;
    JobRequirements Requirements;
    // No value means every section may be written, while an empty set means none may; the two must
    // not be merged.
    std::optional<QSet<QString>> OnlyIds;
    // The preference, not the result: the cases expect 1 to be raised to 2, 7 to be lowered to 4,
    // and 3 to stay.
    int MinParagraphs;
    QStringList Expected;  // by job, in order: "id: what it asked for"
};

// The unit and the maximum together become the size "120 words, never more" in the brief, which
// takes the place of the 350 words asked for when no limit is set.
Requirement limited_requirement() {
    Requirement Asked{QStringLiteral("t"), QStringLiteral("What will change?")};
    Asked.LimitUnit = QStringLiteral("words");
    Asked.LimitMax = 120;
    return Asked;
}

QList<JobCase> job_cases() {
    // The key makes this row a job, not its action: in the last case, a proposal plan, a row with
    // the same action but the default key gets none. The expected heading is "Cover Letter", not
    // the row's "Heading c".
    const PlanItem Cover = plan_item("c", ACTION_FILL_TEMPLATE, COVER_LETTER_KEY);
    const PlanItem Answer = plan_item("t", ACTION_FILL_AI);
    return {
        {"blueprint of an outline plan, paragraph count clamped up",
         KIND_OUTLINE,
         {plan_item("a", ACTION_FILL_AI), plan_item("b", ACTION_KEEP)},
         {"a", "b"},
         {},
         std::nullopt,
         1,
         {"a: blueprint|Heading a|2|350"}},
        {"paragraph count clamped down",
         KIND_OUTLINE,
         {plan_item("a", ACTION_FILL_AI)},
         {"a"},
         {},
         std::nullopt,
         7,
         {"a: blueprint|Heading a|4|350"}},
        {"paragraph count kept",
         KIND_OUTLINE,
         {plan_item("a", ACTION_FILL_AI)},
         {"a"},
         {},
         std::nullopt,
         3,
         {"a: blueprint|Heading a|3|350"}},
        {"a section without slots gets no job",
         KIND_OUTLINE,
         {plan_item("a", ACTION_FILL_AI), plan_item("b", ACTION_FILL_AI)},
         {"b"},
         {},
         std::nullopt,
         3,
         {"b: blueprint|Heading b|3|350"}},
        {"only the sections named, in plan order",
         KIND_OUTLINE,
         {plan_item("a", ACTION_FILL_AI), plan_item("b", ACTION_FILL_AI), plan_item("d", ACTION_FILL_AI)},
         {"a", "b", "d"},
         {},
         QSet<QString>{"d", "a"},
         3,
         {"a: blueprint|Heading a|3|350", "d: blueprint|Heading d|3|350"}},
        {"an empty selection gives no job",
         KIND_OUTLINE,
         {plan_item("a", ACTION_FILL_AI)},
         {"a"},
         {},
         QSet<QString>{},
         3,
         {}},
        {"the cover letter in a template plan, whatever its action",
         KIND_TEMPLATE,
         {Cover},
         {"c"},
         {},
         std::nullopt,
         3,
         {"c: blueprint|Cover Letter|3|180"}},
        {"a template answer to the requirement given",
         KIND_TEMPLATE,
         {Answer},
         {"t"},
         {{"t", JobRequirement(limited_requirement())}},
         std::nullopt,
         3,
         {"t: answer|What will change?|120 words, never more"}},
        {"a template answer to the stored requirement",
         KIND_TEMPLATE,
         {Answer},
         {"t"},
         {{"t", JobRequirement(limited_requirement().to_json())}},
         std::nullopt,
         3,
         {"t: answer|What will change?|120 words, never more"}},
        {"a template answer without a requirement asks the heading",
         KIND_TEMPLATE,
         {Answer},
         {"t"},
         {{"t", JobRequirement(JsonValue::object())}},
         std::nullopt,
         3,
         {"t: answer|Heading t|350"}},
        {"a proposal section follows its source node, or its blueprint without one",
         KIND_PROPOSAL,
         {plan_item("p", ACTION_FILL_AI), plan_item("x", ACTION_FILL_AI)},
         {"p", "x"},
         {},
         std::nullopt,
         3,
         {"p: pattern|Source heading P", "x: blueprint|Heading x|3|350"}},
        {"an outline plan takes the node's heading",
         KIND_OUTLINE,
         {plan_item("q", ACTION_FILL_AI)},
         {"q"},
         {},
         std::nullopt,
         3,
         {"q: blueprint|Source heading Q|3|350"}},
        {"no section written by the model and no cover letter",
         KIND_PROPOSAL,
         {plan_item("a", ACTION_KEEP), plan_item("b", ACTION_FILL_TEMPLATE)},
         {"a", "b"},
         {},
         std::nullopt,
         3,
         {}},
    };
}

TEST(ImportJobs, EachSectionGetsTheWritingItsPlanAsksFor) {
    for (const JobCase& Case : job_cases()) {
        SCOPED_TRACE(Case.Name);
        ImportPlan Plan;
        Plan.Kind = Case.Kind;
        Plan.Items = Case.Items;
        AIWritingPreferences Preferences;
        Preferences.MinParagraphs = Case.MinParagraphs;

        // Shared between the callback and the loop below, so the list lives as long as the writer
        // that fills it.
        auto Prompts = std::make_shared<QStringList>();
        auto Writer = std::make_shared<ImportSectionWriter>(
            [Prompts](const QString&, const QString& User, int, double) {
                // Only the user part is kept, as the brief is there; the empty reply stands for a
                // model that did not answer.
                Prompts->append(User);
                return std::optional<QString>();
            },
            AllowedFacts{});
        // Every case gets the same outline. Ids such as "a" and "x" have no node in it, so those
        // sections fall back to the plan's heading and a blueprint.
        const QList<SectionJob> Jobs = build_import_jobs(Plan, slots_for(Case.SlotIds), Case.Requirements,
                                                         outline_json(), Writer, Case.OnlyIds, Preferences);
        QStringList Got;
        for (const SectionJob& Job : Jobs) {
            Got.append(Job.Item.SourceId + QStringLiteral(": ") + asked_for(Job, *Prompts));
            EXPECT_EQ(Job.Slots.size(), 1);
        }
        // The lists are compared whole, so a job too many, a missing one or a changed order fails
        // as well as a wrong mode.
        EXPECT_EQ(Got, Case.Expected);
    }
}

TEST(ImportJobs, JobsKeepTheirOwnCopiesOfTheRow) {
    ImportPlan Plan;
    Plan.Kind = KIND_OUTLINE;
    Plan.Items = {plan_item("a", ACTION_FILL_AI)};
    // An empty completion function stands for having no model; the job must report that in its
    // result instead of calling it.
    auto Writer = std::make_shared<ImportSectionWriter>(Complete(), AllowedFacts{});
    const QList<SectionJob> Jobs =
        build_import_jobs(Plan, slots_for({"a"}), {}, JsonValue(), Writer, std::nullopt, AIWritingPreferences{});
    Plan.Items.clear();  // the screen's plan may change while the jobs run
    ASSERT_EQ(Jobs.size(), 1);
    // The row is read only now, after the plan let go of its items, so a job that merely pointed
    // into the plan would read freed memory here.
    const SectionResult Result = Jobs.first().Write();
    EXPECT_EQ(Result.SourceId, "a");
    EXPECT_TRUE(Result.IsModelUnavailable);
}

// ---- The writer -------------------------------------------------------------------------

TEST(ImportWriter, MeaningCheckerIsRenewedOnceTheModelComesAndKeptAfter) {
    std::atomic<int> Made{0};
    const ImportRunModel::ProviderMaker Maker = [&Made] {
        ++Made;
        return std::unique_ptr<AiTextProvider>(std::make_unique<OfflineTextProvider>());
    };
    // What goes into one build of the writer and what must hold after it; IsEmbedding describes
    // the checker left in Meaning, which can outlast the model.
    struct Step {
        bool IsModelReady;
        bool HasComplete;
        bool IsEmbedding;
    };
    // Without the model, with it, and after it is gone again.
    const QList<Step> Steps = {
        {false, false, false}, {false, false, false}, {true, true, true}, {false, false, true}, {true, true, true}};
    // Meaning is handed to each build in turn and carries the checker from one step to the next;
    // it starts out null. The two others hold on to earlier checkers, so a new one cannot turn up
    // at an old address and pass for the same.
    std::shared_ptr<MeaningChecker> Meaning;
    std::shared_ptr<MeaningChecker> First;
    std::shared_ptr<MeaningChecker> Embedding;
    for (int Index = 0; Index < Steps.size(); ++Index) {
        SCOPED_TRACE(Index);
        ImportWriterContext Context;
        Context.IsModelReady = Steps[Index].IsModelReady;
        Context.Profile.NGOName = QStringLiteral("Asha Trust");
        const auto Writer = build_import_writer(Context, Meaning, Maker);
        ASSERT_TRUE(Writer);
        EXPECT_EQ(bool(Writer->CompleteCall), Steps[Index].HasComplete);
        EXPECT_EQ(Writer->Meaning, Meaning);
        // The fourth step is the telling one: the model is gone and the writer has no completion
        // call, yet the embedding checker stays.
        EXPECT_EQ(dynamic_cast<EmbeddingMeaningChecker*>(Meaning.get()) != nullptr, Steps[Index].IsEmbedding);
        if (Index == 0) {
            First = Meaning;
        } else if (Index == 1) {
            EXPECT_EQ(Meaning, First) << "a word checker is kept while the model stays away";
        } else if (Index == 2) {
            Embedding = Meaning;
        } else {
            EXPECT_EQ(Meaning, Embedding) << "an embedding checker is never replaced";
        }
    }
    EXPECT_EQ(Made.load(), 0) << "no provider is made on the thread that builds the writer";
}

TEST(ImportWriter, TakesTheOrganisationAndAnEmptySetForMissingSourceHashes) {
    std::shared_ptr<MeaningChecker> Meaning;
    ImportWriterContext Context;
    Context.Profile.NGOName = QStringLiteral("Asha Trust");
    Context.Profile.AIPreferences.TargetWords = 222;
    Context.ForeignNames = {QStringLiteral("Other Org")};
    // No source hashes were set in the context, and the writer must then hold an empty set.
    EXPECT_TRUE(build_import_writer(Context, Meaning)->SourceHashes.isEmpty());

    Context.SourceHashes = ShingleHashes{7, 9};
    const auto Writer = build_import_writer(Context, Meaning);
    EXPECT_EQ(Writer->SourceHashes, (ShingleHashes{7, 9}));
    EXPECT_EQ(Writer->OrgName, "Asha Trust");
    EXPECT_EQ(Writer->ForeignNames, QStringList{"Other Org"});
    ASSERT_TRUE(Writer->Preferences);
    EXPECT_EQ(Writer->Preferences->TargetWords, 222);
}

// ---- The run's model --------------------------------------------------------------------

TEST(ImportRunModel, TheOfflineProviderGivesNoReplyAndNoEmbedding) {
    std::atomic<int> Made{0};
    ImportRunModel Model([&Made] {
        ++Made;
        return std::unique_ptr<AiTextProvider>(std::make_unique<OfflineTextProvider>());
    });
    // Before the first request nothing has been decided, so there is no value; after the requests
    // below the answer is a definite false.
    EXPECT_FALSE(Model.is_local_model().has_value());
    run_off_gui_thread([&] {
        EXPECT_FALSE(Model.complete("system", "user", 100, 0.3).has_value());
        EXPECT_FALSE(Model.embed({"text"}).has_value());
    });
    // A second round must reuse the provider of the first, which the count of 1 at the end
    // confirms.
    run_off_gui_thread([&] { EXPECT_FALSE(Model.complete("system", "user", 100, 0.3).has_value()); });
    EXPECT_EQ(Model.is_local_model(), false);
    EXPECT_EQ(Made.load(), 1);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own while they use its
// Server.
class ImportRunModelServer : public AiProviderTest {};

TEST_F(ImportRunModelServer, OneDecisionServesEveryWritingThread) {
    Server.set_chat_text(QStringLiteral("Girls in Pune stay in school."));
    std::atomic<int> Made{0};
    ImportRunModel Model([&Made] {
        ++Made;
        return AiTextProviderFactory::create();
    });
    // Counted from three threads at once, hence atomic.
    std::atomic<int> Replies{0};
    std::vector<std::thread> Writers;
    for (int Index = 0; Index < 3; ++Index) {
        Writers.emplace_back([&] {
            // A missing reply compares unequal to the text, so it is simply not counted and shows
            // up as a total below 3.
            if (Model.complete("system", "Write one sentence.", 64, 0.3) == "Girls in Pune stay in school.") {
                ++Replies;
            }
        });
    }
    // The threads use Model and Replies by reference, so all must have ended before the totals are
    // read and before those locals go; destroying a thread that was not joined would also end the
    // program.
    for (std::thread& Writer : Writers) {
        Writer.join();
    }
    EXPECT_EQ(Replies.load(), 3);
    EXPECT_EQ(Made.load(), 1);
    EXPECT_EQ(Model.is_local_model(), true);
}

// ---- Between runs -----------------------------------------------------------------------

TEST(ImportWaiting, OnlyEmptySectionsWaitingForTheModelWithSlotsLeftAreWaiting) {
    ImportPlan Plan;
    const auto Add = [&](const QString& Id, const QString& Marker, const QString& Reason) {
        PlanItem Item = plan_item(Id, ACTION_FILL_AI);
        Item.Marker = Marker;
        Item.Reason = Reason;
        Plan.Items.append(Item);
    };
    // The first two rows wait, one with each wording of the reason. Each of the others fails one
    // condition: another reason, a filled marker, or no slot in the list stored below.
    Add("waiting", MARKER_EMPTY, WAITING_FOR_MODEL_REASON);
    Add("short reason", MARKER_EMPTY, QStringLiteral("Waiting for the AI model"));
    Add("gave up", MARKER_EMPTY, QStringLiteral("Could not write this section from your data"));
    Add("written", MARKER_FILLED, WAITING_FOR_MODEL_REASON);
    Add("no slot", MARKER_EMPTY, WAITING_FOR_MODEL_REASON);
    store_plan_extras(Plan, std::nullopt, std::nullopt, slots_for({"waiting", "short reason", "gave up", "written"}));
    EXPECT_EQ(waiting_import_sections(Plan), (QStringList{"waiting", "short reason"}));

    // Three sections are named but 2 is returned: "waiting" was waiting already and is not counted
    // again.
    EXPECT_EQ(mark_sections_waiting(Plan, {"gave up", "written", "waiting"}), 2);
    // The answer follows the order of the plan, not the order in which the sections were named.
    EXPECT_EQ(waiting_import_sections(Plan), (QStringList{"waiting", "short reason", "gave up", "written"}));
    EXPECT_EQ(Plan.item("written")->Reason, WAITING_FOR_MODEL_REASON);
    // A plan without items or stored slots gives an empty list, not an error.
    EXPECT_TRUE(waiting_import_sections(ImportPlan{}).isEmpty());
}

// Asked after every landed section (the maker's state, the Contents' follower): a plan where
// no section waits is answered from its rows alone, without reading every section's slots
// from the plan's JSON. A slots entry that could not be read shows whether they were read.
TEST(ImportWaiting, APlanWhereNoSectionWaitsIsAnsweredWithoutReadingItsSlots) {
    ImportPlan Plan;
    for (const QString& Id : {QStringLiteral("written"), QStringLiteral("gave up")}) {
        PlanItem Item = plan_item(Id, ACTION_FILL_AI);
        Item.Marker = Id == "written" ? MARKER_FILLED : MARKER_EMPTY;
        Item.Reason = Id == "written" ? QString() : QStringLiteral("Could not write this section from your data");
        Plan.Items.append(Item);
    }
    store_plan_extras(Plan, std::nullopt, std::nullopt, slots_for({"written", "gave up"}));
    // Replaces the good slots just stored. The entry has the word "first" between the anchor and
    // the kind, where a slot made by slots_for has the number 0.
    set_plan_extra(
        Plan, QStringLiteral("slots"),
        JsonValue(JsonValue::Object{
            {QStringLiteral("written"),
             JsonValue(JsonValue::Array{JsonValue(JsonValue::Array{
                 QStringLiteral("tm-slot-written-0"), QStringLiteral("first"), QStringLiteral("paragraph")})})}}));
    // Shows first that reading these slots does throw; without that, the check after it would
    // prove nothing about whether they were read.
    ASSERT_THROW(slots_from_plan(Plan), ImportPlanError);
    EXPECT_TRUE(waiting_import_sections(Plan).isEmpty());
}

// The waiting sections of a long import are found in time that grows with its sections (the
// maker asks for them as the writer types): 100,000 of them within seconds, where a search
// through every earlier section for each took about 20 s.
TEST(ImportWaiting, TheWaitingSectionsOfALongImportAreFoundInLinearTime) {
    constexpr int SECTIONS = 100000;
    ImportPlan Plan;
    QStringList Ids;
    for (int Index = 0; Index < SECTIONS; ++Index) {
        PlanItem Item = plan_item(QStringLiteral("s%1").arg(Index), ACTION_FILL_AI);
        Item.Marker = MARKER_EMPTY;
        Item.Reason = WAITING_FOR_MODEL_REASON;
        Plan.Items.append(Item);
        // Every other section has a slot to write.
        if (Index % 2 == 0) {
            Ids.append(Item.SourceId);
        }
    }
    store_plan_extras(Plan, std::nullopt, std::nullopt, slots_for(Ids));
    // The clock starts after the plan is built and stored, so only the search is timed.
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(waiting_import_sections(Plan), Ids);
    EXPECT_LT(Clock.elapsed(), 15000);
}

TEST(ImportParallelism, AtLeastOneSectionAndOneWhenTheFigureFails) {
    // The figure is passed as a function, so that a failure to find it happens inside
    // import_parallelism, which must turn it into 1.
    struct Case {
        std::function<int()> Slots;
        int Expected;
    };
    const QList<Case> Cases = {
        {[] { return 0; }, 1},
        {[] { return -1; }, 1},
        {[]() -> int { throw std::runtime_error("no figure"); }, 1},
        {[] { return 3; }, 3},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(import_parallelism(Each.Slots), Each.Expected);
    }
}

TEST(ImportVisualsName, TheSectionsOwnHeadingFirstThenItsMatchNeverTheCoverLetter) {
    struct Case {
        const char* Heading;
        QString OrgKey;
        QString Expected;
    };
    // A heading that names a known section wins over the match, so "Problem Statement" beats
    // "budget". "Our Story" names none, so its match is used, unless that is the cover letter, the
    // unmatched key or nothing, which give an empty name.
    const QList<Case> Cases = {
        {"Problem Statement", "budget", "Problem Statement"},
        {"Our Story", "problem statement", "problem statement"},
        {"Budget Notes", COVER_LETTER_KEY, ""},
        {"Our Story", UNMATCHED_KEY, ""},
        {"Our Story", "", ""},
        {"", "objectives", "objectives"},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Heading);
        PlanItem Item = plan_item("a", ACTION_FILL_AI, Each.OrgKey);
        Item.Heading = QString::fromUtf8(Each.Heading);
        // An empty key in the table stands for a row with no match at all; plan_item always sets a
        // key, so it is removed here.
        if (Each.OrgKey.isEmpty()) {
            Item.OrgKey.reset();
        }
        EXPECT_EQ(import_visuals_name(Item), Each.Expected);
    }
}

}  // namespace
