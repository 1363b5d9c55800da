/*
 * Turns an import plan into section-writing jobs that can be run later, and words the messages
 * shown while sections are written or wait. One model object serves a whole run: the first thread
 * that asks decides which provider is used, and each further writing thread gets its own instance
 * of it. The section writer reaches that model through callbacks, and each job captures the writer
 * together with copies of its plan row and settings. Afterwards the marker and reason stored on
 * each plan row tell which sections still wait, and the wording of that reason selects the message
 * for the user.
 */
#include "screens/proposal_maker/import/import_jobs.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "screens/proposal_maker/maker_constants.h"
#include "services/ai/ai_skills.h"
#include "services/ai/model_back_off.h"
#include "services/import/base/import_kinds.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_plan_extras.h"
#include "services/profile/import_section_map.h"
#include "services/quality/grantsmanship.h"
#include "services/quality/sentence_meaning.h"
#include "services/visuals/section_visuals.h"
#include "utils/clock.h"

const QString COVER_LETTER_HEADING = QStringLiteral("Cover Letter");

// Parent owns the timer and is also the context of the connection, so Slot runs in Parent's thread
// and is disconnected when Parent is destroyed. The timer comes back unstarted, with no interval
// set.
QTimer* single_shot_timer(QObject* Parent, const QString& Name, std::function<void()> Slot) {
    auto* Timer = new QTimer(Parent);
    Timer->setObjectName(Name);
    Timer->setSingleShot(true);
    QObject::connect(Timer, &QTimer::timeout, Parent, std::move(Slot));
    return Timer;
}

// ---- The run's model --------------------------------------------------------------------

ImportRunModel::ImportRunModel(ProviderMaker Maker) : _maker(std::move(Maker)) {
    // An empty maker stands for the normal provider factory; a caller can pass its own to replace
    // it.
    if (!_maker) {
        _maker = [] { return AiTextProviderFactory::create(); };
    }
}

ImportRunModel::~ImportRunModel() = default;

// The flag is set before the lock is taken, and _keep_for_abort appends before it reads the flag.
// A provider made at the same moment is therefore either found in this loop or aborted by the
// thread that made it. _lock is not taken here, because a thread inside _provider may hold it for
// as long as _maker runs.
void ImportRunModel::abort() {
    _is_aborted = true;
    const QMutexLocker Locker(&_abort_lock);
    for (const std::shared_ptr<QwenTextProvider>& Provider : std::as_const(_made)) {
        Provider->abort_requests();
    }
}

// Runs with _lock already held by _provider, so the order is _lock first, then _abort_lock. Code
// that holds _abort_lock must not go on to take _lock, or the two could deadlock.
void ImportRunModel::_keep_for_abort(const std::shared_ptr<QwenTextProvider>& Provider) {
    const QMutexLocker Locker(&_abort_lock);
    _made.append(Provider);
    if (_is_aborted) {
        Provider->abort_requests();
    }
}

// Returns the calling thread's own provider, or null when the run was aborted or the maker gave no
// local model. The pointer stays owned by this object, whose maps keep the provider after the
// call, so callers must not delete it. One provider per thread also means that last_chat, read in
// complete, describes that thread's own request.
QwenTextProvider* ImportRunModel::_provider() {
    if (_is_aborted) {
        return nullptr;
    }
    const QMutexLocker Locker(&_lock);
    const Qt::HANDLE Thread = QThread::currentThreadId();
    if (!_is_decided) {
        // The first thread decides for the run; the others wait here for its answer.
        std::unique_ptr<AiTextProvider> Made = _maker();
        // Set whatever the maker returned, so a run that got no local model does not ask again:
        // _model_tag stays empty and later calls return null at once.
        _is_decided = true;
        // Another kind of provider fails this cast and is destroyed with Made. A match is released
        // from the unique_ptr first, as the shared_ptr in _by_thread takes over the ownership.
        if (auto* Local = dynamic_cast<QwenTextProvider*>(Made.get())) {
            _model_tag = Local->model_tag();
            _silence_timeout_s = Local->silence_timeout();
            Made.release();
            _keep_for_abort(*_by_thread.insert(Thread, std::shared_ptr<QwenTextProvider>(Local)));
        }
    }
    if (_model_tag.isEmpty()) {
        return nullptr;
    }
    // The deciding thread finds the instance stored above. Any other thread gets a new one with
    // the same model tag and silence timeout, so all threads of the run use the same settings.
    auto Found = _by_thread.find(Thread);
    if (Found == _by_thread.end()) {
        Found = _by_thread.insert(Thread, std::make_shared<QwenTextProvider>(_model_tag));
        (*Found)->set_silence_timeout(_silence_timeout_s);
        _keep_for_abort(*Found);
    }
    return Found->get();
}

// Asks the model, repeating the request when the connection failed, and returns nothing if there
// is no provider or the last attempt failed. The cause is stored under the calling thread for
// last_failure_text.
std::optional<QString> ImportRunModel::complete(const QString& SystemPrompt, const QString& UserPrompt, int NumPredict,
                                                double Temperature) {
    QwenTextProvider* Provider = _provider();
    if (Provider == nullptr) {
        return std::nullopt;
    }
    const Qt::HANDLE Thread = QThread::currentThreadId();
    // Makes at most IMPORT_CONNECTION_RETRIES + 1 requests, and the wait doubles each time. With 2
    // retries there would be three requests, with waits of one and then two times
    // IMPORT_RETRY_WAIT_MS between them.
    for (int Attempt = 0;; ++Attempt) {
        std::optional<QString> Reply = Provider->complete(SystemPrompt, UserPrompt, NumPredict, Temperature);
        const std::optional<AiFailure> Failure = Reply ? std::nullopt : Provider->last_chat().Failure;
        {
            const QMutexLocker Locker(&_lock);
            // Written after each attempt, so a success replaces an earlier failure with an empty
            // string and a stale cause is not reported.
            _failure_by_thread.insert(Thread, Failure ? failure_text(*Failure) : QString());
        }
        // Only failures of the connection or of the reply's transfer are worth repeating. Any
        // other failure is returned at once, as is a missing reply without a failure record.
        const bool IsDropped =
            Failure && (Failure->Kind == AiFailureKind::ServerGone || Failure->Kind == AiFailureKind::ReplyUnreadable ||
                        Failure->Kind == AiFailureKind::BrokenOff);
        if (!IsDropped || _is_aborted || Attempt >= IMPORT_CONNECTION_RETRIES) {
            return Reply;
        }
        // A writing thread, never the GUI thread: the wait holds up this section alone.
        QThread::msleep(static_cast<unsigned long>(IMPORT_RETRY_WAIT_MS) << Attempt);
    }
}

// Must be called on the thread that called complete, since the text is looked up by thread id.
// Another thread gets its own last text, or an empty string if it has none.
QString ImportRunModel::last_failure_text() const {
    const QMutexLocker Locker(&_lock);
    return _failure_by_thread.value(QThread::currentThreadId());
}

std::optional<EmbeddingVectors> ImportRunModel::embed(const QStringList& Texts) {
    QwenTextProvider* Provider = _provider();
    if (Provider == nullptr) {
        return std::nullopt;
    }
    return Provider->embed(Texts);
}

// Has three answers: nothing while no thread has asked for a provider yet, true for a local model,
// false when the run was decided without one. It does not trigger the decision itself, but it
// waits on _lock while another thread is making it.
std::optional<bool> ImportRunModel::is_local_model() const {
    const QMutexLocker Locker(&_lock);
    if (!_is_decided) {
        return std::nullopt;
    }
    return !_model_tag.isEmpty();
}

// ---- Requirements -----------------------------------------------------------------------

JobRequirements job_requirements(const RequirementMap& Requirements) {
    // Both overloads fill the same map, here with ready requirements and in the other with raw
    // JSON values. requirement_for later tells the two apart, so stored JSON is parsed only for
    // sections that need it. A repeated id keeps its last entry.
    JobRequirements Result;
    for (const auto& [SourceId, Asked] : Requirements.Entries) {
        Result.insert(SourceId, Asked);
    }
    return Result;
}

JobRequirements job_requirements(const JsonValue& Stored) {
    JobRequirements Result;
    for (const auto& [SourceId, Value] : Stored.members()) {
        Result.insert(SourceId, Value);
    }
    return Result;
}

namespace {

// The requirement a template section is answered to: the one given, the stored one read
// back, or else one made from the section's own heading.
Requirement requirement_for(const PlanItem& Item, const JobRequirements& Requirements) {
    const auto Found = Requirements.constFind(Item.SourceId);
    if (Found != Requirements.constEnd()) {
        if (const auto* Given = std::get_if<Requirement>(&*Found)) {
            return *Given;
        }
        const JsonValue& Stored = std::get<JsonValue>(*Found);
        // An empty or non-object value counts as no stored requirement and falls through to the
        // one built from the heading.
        if (Stored.is_object() && Stored.size() > 0) {
            return Requirement::from_json(Stored);
        }
    }
    return Requirement{Item.SourceId, Item.Heading};
}

// Each section's slots by its id, the first entry of an id when there are several: one look
// for each section, not a search through all of them.
QHash<QString, const QList<SlotInfo>*> slots_by_id(const SlotsBySection& Slots) {
    // The values point into Slots, so the map may be used only while Slots exists unchanged.
    QHash<QString, const QList<SlotInfo>*> ById;
    ById.reserve(Slots.size());
    for (const auto& [Id, Section] : Slots) {
        if (!ById.contains(Id)) {
            ById.insert(Id, &Section);
        }
    }
    return ById;
}

}  // namespace

// ---- The writer -------------------------------------------------------------------------

std::shared_ptr<ImportSectionWriter> build_import_writer(const ImportWriterContext& Context,
                                                         std::shared_ptr<MeaningChecker>& Meaning,
                                                         const ImportRunModel::ProviderMaker& Maker) {
    // These stay empty when the model is not ready. The writer is still built then, with an empty
    // completion function.
    Complete CompleteFn;
    EmbedFn Embed;
    std::function<QString()> FailureText;
    std::shared_ptr<ImportRunModel> Model;
    if (Context.IsModelReady) {
        // The provider is made on the first writing thread that asks: making it may wait for
        // the model server, which the GUI thread never does.
        Model = std::make_shared<ImportRunModel>(Maker);
        // The lambdas share ownership of the model, so it lives as long as the writer or the
        // meaning checker holds one of them.
        CompleteFn = [Model](const QString& System, const QString& User, int NumPredict, double Temperature) {
            return Model->complete(System, User, NumPredict, Temperature);
        };
        Embed = [Model](const QStringList& Texts) { return Model->embed(Texts); };
        FailureText = [Model] { return Model->last_failure_text(); };
    }
    // Meaning is both input and output, letting the caller keep one checker between calls. It is
    // replaced when missing, or when a model is now available but the checker held does not use
    // embeddings. Without a model, an existing checker of either kind stays.
    const bool HasEmbeddingChecker = dynamic_cast<EmbeddingMeaningChecker*>(Meaning.get()) != nullptr;
    if (!Meaning || (CompleteFn && !HasEmbeddingChecker)) {
        Meaning = MeaningCheckerFactory::create(Embed);
    }

    const OrgOutline Org =
        build_org_outline(OrgContext{&Context.Profile, Context.Call ? &*Context.Call : nullptr, nullptr});
    // Only the text of each fact is passed on; the first part of the pair is dropped. Together
    // with today's date these texts make up the facts the writer is allowed to state.
    QStringList FactTexts;
    for (const auto& Fact : Org.AllFacts) {
        FactTexts.append(Fact.second);
    }
    AllowedFacts Allowed = build_allowed_facts(FactTexts, local_today());
    auto Writer = std::make_shared<ImportSectionWriter>(
        CompleteFn, std::move(Allowed), Context.ForeignNames, Context.SourceHashes.value_or(ShingleHashes{}),
        Context.Profile.AIPreferences, grant_call_terms(Context.Call ? &*Context.Call : nullptr),
        skill_text_for_proposal(Context.Record ? &*Context.Record : nullptr), Context.Profile.NGOName, Meaning);
    Writer->ModelFailureText = FailureText;
    if (Model) {
        // A weak reference, so the stop callback does not prolong the model's life. Once the last
        // owner is gone, calling it does nothing.
        const std::weak_ptr<ImportRunModel> Held = Model;
        Writer->StopModel = [Held] {
            if (const std::shared_ptr<ImportRunModel> Running = Held.lock()) {
                Running->abort();
            }
        };
    }
    return Writer;
}

// ---- The jobs ---------------------------------------------------------------------------

QList<SectionJob> build_import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                    const JobRequirements& Requirements, const JsonValue& OutlineJson,
                                    const std::shared_ptr<ImportSectionWriter>& Writer,
                                    const std::optional<QSet<QString>>& OnlyIds,
                                    const AIWritingPreferences& Preferences) {
    return build_import_jobs(Plan, Slots, Requirements, nodes_by_id(OutlineJson), Writer, OnlyIds, Preferences);
}

// Reads the nodes straight from the unpacked text when the plan holds a packed outline, and builds
// the full tree only when it does not.
QHash<QString, OutlineNode> plan_outline_nodes(const ImportPlan& Plan) {
    // A long document's outline as a tree takes many times its text.
    return Plan.PackedOutline.isEmpty() ? nodes_by_id(Plan.outline())
                                        : nodes_by_id_in_text(unpack_json_text(Plan.PackedOutline));
}

QList<SectionJob> build_import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                    const JobRequirements& Requirements, const OutlineNodes& Nodes,
                                    const std::shared_ptr<ImportSectionWriter>& Writer,
                                    const std::optional<QSet<QString>>& OnlyIds,
                                    const AIWritingPreferences& Preferences) {
    // The paragraph count is forced into the blueprint's range, so a preference below the minimum
    // becomes the minimum. The word target is passed on as given.
    const int Paragraphs = std::clamp(Preferences.MinParagraphs, BLUEPRINT_MIN_PARAGRAPHS, BLUEPRINT_MAX_PARAGRAPHS);
    const int Words = Preferences.TargetWords;

    QList<SectionJob> Jobs;
    const QHash<QString, const QList<SlotInfo>*> SlotsById = slots_by_id(Slots);
    for (const PlanItem& Item : Plan.Items) {
        // No set at all means every section, while an empty set selects none.
        if (OnlyIds && !OnlyIds->contains(Item.SourceId)) {
            continue;
        }
        const QList<SlotInfo>* const Found = SlotsById.value(Item.SourceId);
        // Copied because the job keeps its own list, which is moved into it below. A section
        // without slots has nowhere to put text and gets no job.
        QList<SlotInfo> ItemSlots = Found != nullptr ? *Found : QList<SlotInfo>();
        if (ItemSlots.isEmpty()) {
            continue;
        }
        // A cover letter gets a job whatever its action says; other rows need the AI fill action.
        const bool IsCoverLetter = Item.OrgKey.value_or(QString()) == COVER_LETTER_KEY;
        if (Item.Action != ACTION_FILL_AI && !IsCoverLetter) {
            continue;
        }
        const auto Node = Nodes.constFind(Item.SourceId);
        const bool HasNode = Node != Nodes.constEnd();

        // The first matching case decides: cover letter, then template answer, then proposal
        // pattern, then blueprint. A proposal row without an outline node has no pattern to follow
        // and so ends in the blueprint case. Each lambda captures by value, so a job can run on
        // another thread after the plan, nodes and requirements are gone.
        std::function<SectionResult()> Write;
        if (IsCoverLetter) {
            Write = [Writer, Item] {
                return Writer->write_from_blueprint(Item, COVER_LETTER_HEADING, COVER_LETTER_PARAGRAPHS,
                                                    COVER_LETTER_WORDS);
            };
        } else if (Plan.Kind == KIND_TEMPLATE) {
            Write = [Writer, Item, Asked = requirement_for(Item, Requirements), Words] {
                return Writer->write_answer(Item, Asked, Words);
            };
        } else if (Plan.Kind == KIND_PROPOSAL && HasNode) {
            Write = [Writer, Item, Source = *Node] { return Writer->write_from_pattern(Item, Source); };
        } else {
            // The outline's heading is preferred to the plan row's when the node exists.
            Write = [Writer, Item, Heading = HasNode ? Node->Heading : Item.Heading, Paragraphs, Words] {
                return Writer->write_from_blueprint(Item, Heading, Paragraphs, Words);
            };
        }
        Jobs.append(SectionJob{Item, std::move(Write), std::move(ItemSlots)});
    }
    return Jobs;
}

// ---- Between runs ------------------------------------------------------------------------

QStringList waiting_import_sections(const ImportPlan& Plan) {
    // Asked after every landed section: the rows say whether any section waits, and only
    // then are the slots read from the plan's JSON.
    // Each row and each section's slots are looked at once: the maker asks as the writer
    // types, and a long import has thousands of sections.
    QStringList Waiting;
    QSet<QString> Seen;
    for (const PlanItem& Item : Plan.Items) {
        // The reason is compared by its beginning, since details may follow the common prefix.
        // AI_OFF_REASON begins the same way, so sections left because AI is off are counted too.
        // Seen keeps an id once when several rows share it, in plan order.
        if (Item.Marker == MARKER_EMPTY && Item.Reason.startsWith(WAITING_FOR_MODEL) && !Seen.contains(Item.SourceId)) {
            Seen.insert(Item.SourceId);
            Waiting.append(Item.SourceId);
        }
    }
    if (Waiting.isEmpty()) {
        return Waiting;
    }
    const SlotsBySection Slots = slots_from_plan(Plan);
    const QHash<QString, const QList<SlotInfo>*> SlotsById = slots_by_id(Slots);
    // A section without slots could not take a job's text, so reporting it as waiting would leave
    // it waiting for good. This matches the slot check in build_import_jobs.
    Waiting.removeIf([&SlotsById](const QString& SourceId) {
        const QList<SlotInfo>* const Found = SlotsById.value(SourceId);
        return Found == nullptr || Found->isEmpty();
    });
    return Waiting;
}

// Picks the advice by cause: AI switched off for at least one section, then a memory refusal for
// all, then a server failure for all, and otherwise the plain notice of automatic retry. The off
// case comes first because waiting for the model would not help there.
QString import_waiting_message(const ImportPlan& Plan, const QStringList& Waiting) {
    const int Count = static_cast<int>(Waiting.size());
    const bool IsAiOff = std::any_of(Waiting.cbegin(), Waiting.cend(), [&Plan](const QString& SourceId) {
        const PlanItem* Item = Plan.item(SourceId);
        return Item != nullptr && Item->Reason == AI_OFF_REASON;
    });
    if (IsAiOff) {
        return (Count == 1 ? QStringLiteral("1 section was not written")
                           : QStringLiteral("%1 sections were not written").arg(Count)) +
               QStringLiteral(
                   ": AI drafting is off. Write them yourself, or turn on \u201CEnable AI-assisted "
                   "writing\u201D in Settings \u2192 AI to have them written.");
    }
    QString Why;
    // Takes the cause from the first section that has a specific one. A reason made of the waiting
    // prefix, a dash and "X" gives "X", so one section yields "1 section was not written: X". The
    // general reason is skipped, as it says no more than the default wording below.
    for (const QString& SourceId : Waiting) {
        const PlanItem* Item = Plan.item(SourceId);
        const QString Prefix = WAITING_FOR_MODEL + QStringLiteral(" \u2014 ");
        if (Item != nullptr && Item->Reason.startsWith(Prefix) && Item->Reason != WAITING_FOR_MODEL_REASON) {
            Why = Item->Reason.mid(Prefix.size());
            break;
        }
    }
    QString Message = Count == 1 ? QStringLiteral("1 section was not written")
                                 : QStringLiteral("%1 sections were not written").arg(Count);
    Message += Why.isEmpty() ? QStringLiteral(": the AI model did not answer") : QStringLiteral(": ") + Why;
    if (is_memory_refusal(Plan, Waiting)) {
        return Message + QStringLiteral(
                             ". Close other programs to free memory, then press \u201CTry again\u201D; they are "
                             "also tried again a few times on their own, further and further apart.");
    }
    if (is_server_failure(Plan, Waiting)) {
        QStringList Headings;
        for (const QString& SourceId : Waiting) {
            if (const PlanItem* Item = Plan.item(SourceId)) {
                Headings.append(Item->Heading);
            }
        }
        return Message + QStringLiteral(". ") + tried_again_sentence(Headings);
    }
    return Message +
           QStringLiteral(". They wait for the AI model and are written automatically once it answers again.");
}

QString stopped_midway_message(const QString& Heading) {
    return QStringLiteral("The AI model stopped answering partway through \u201C") + Heading +
           QStringLiteral(
               "\u201D. The section stays empty for now and is written again once the model answers; you can "
               "also write it yourself.");
}

QString stopped_midway_message(const QStringList& Headings) {
    // One heading goes to the other overload, which has the singular wording.
    if (Headings.size() == 1) {
        return stopped_midway_message(Headings.first());
    }
    return QStringLiteral("The AI model stopped answering partway through ") + quoted_headings(Headings) +
           QStringLiteral(
               ". The sections stay empty for now and are written again once the model answers; you can also "
               "write them yourself.");
}

// Builds a short line for display and a longer tooltip. For the headings "Budget", empty, empty
// with 2 of 5 done, the line says "Writing 3 sections", the tooltip says "Writing “Budget” and 2
// more sections", and both add "2 of 5 done".
WritingLine import_writing_line(const QStringList& Headings, int Done, int Total, bool IsRewriting) {
    const QString Verb = IsRewriting ? QStringLiteral("Rewriting ") : QStringLiteral("Writing ");
    const QString Progress = QStringLiteral("%1 of %2 done").arg(Done).arg(Total);
    const auto Sections = [](qsizetype Count) {
        return Count == 1 ? QStringLiteral("1 section") : QStringLiteral("%1 sections").arg(Count);
    };
    QStringList Named;
    for (const QString& Heading : Headings) {
        if (!Heading.isEmpty()) {
            Named.append(QStringLiteral("\u201C") + Heading + QStringLiteral("\u201D"));
        }
    }
    // Sections without a heading are counted, not quoted. If none has a heading, Named stays empty
    // and the plain count is used instead.
    const qsizetype Unnamed = Headings.size() - Named.size();
    if (Unnamed > 0 && !Named.isEmpty()) {
        Named.append(QString::number(Unnamed) +
                     (Unnamed == 1 ? QStringLiteral(" more section") : QStringLiteral(" more sections")));
    }
    // The last entry is taken off so that it can follow "and" while the rest are joined by commas:
    // A, B, C becomes "A, B and C".
    QString Listed = Named.isEmpty() ? Sections(Headings.size()) : Named.takeLast();
    if (!Named.isEmpty()) {
        Listed = Named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + Listed;
    }
    // A heading appears in the line itself only when it is the single one and no longer than
    // WRITING_LINE_HEADING_CHARS; otherwise the line shows a count, which keeps it short.
    const bool IsOneShort =
        Headings.size() == 1 && !Headings.first().isEmpty() && Headings.first().size() <= WRITING_LINE_HEADING_CHARS;
    WritingLine Line;
    Line.Text = Verb + (IsOneShort ? Listed : Sections(Headings.size())) + QStringLiteral(" \u2014 ") + Progress +
                QStringLiteral("\u2026");
    Line.ToolTip = Verb + Listed + QStringLiteral(" with the AI model \u2014 ") + Progress;
    return Line;
}

// Must begin with WAITING_FOR_MODEL, because waiting_import_sections recognises waiting rows by
// that prefix. import_waiting_message compares against the whole text.
const QString AI_OFF_REASON =
    WAITING_FOR_MODEL + QStringLiteral(
                            " \u2014 AI drafting is off: turn on \u201CEnable AI-assisted writing\u201D in "
                            "Settings \u2192 AI to have it written, or write it yourself");

int mark_sections_waiting(ImportPlan& Plan, const QStringList& Ids, bool IsAiOff) {
    const QString& Reason = IsAiOff ? AI_OFF_REASON : WAITING_FOR_MODEL_REASON;
    int Changed = 0;
    for (PlanItem& Item : Plan.Items) {
        // Rows that already carry this marker and reason are left alone, so the result counts real
        // changes and a repeated call returns 0.
        if (Ids.contains(Item.SourceId) && (Item.Marker != MARKER_EMPTY || Item.Reason != Reason)) {
            Item.Marker = MARKER_EMPTY;
            Item.Reason = Reason;
            ++Changed;
        }
    }
    return Changed;
}

int import_parallelism(const std::function<int()>& ParallelSlots) {
    try {
        // A figure of zero or less becomes 1. An empty function throws when called and so also
        // ends in the fallback of 1.
        return std::max(1, ParallelSlots());
    } catch (...) {
        // Without the figure, one section at a time is always safe.
        return 1;
    }
}

// Returns the name under which a visual plan can be created, or an empty string if the section
// gets none. The heading is tried before the organisation key, and the unmatched key is not tried,
// as it names no particular section.
QString import_visuals_name(const PlanItem& Item) {
    const QString Key = Item.OrgKey.value_or(QString());
    if (Key == COVER_LETTER_KEY) {
        return {};
    }
    if (SectionVisualPlanFactory::create(Item.Heading) != nullptr) {
        return Item.Heading;
    }
    if (!Key.isEmpty() && Key != UNMATCHED_KEY && SectionVisualPlanFactory::create(Key) != nullptr) {
        return Key;
    }
    return {};
}

QString kept_as_typed_message(const QStringList& Headings) {
    QStringList Quoted;
    for (const QString& Heading : Headings) {
        // A section without a heading is listed as “a section”, so the quotes are not left empty.
        Quoted.append(QStringLiteral("\u201C") + (Heading.isEmpty() ? QStringLiteral("a section") : Heading) +
                      QStringLiteral("\u201D"));
    }
    return QStringLiteral("Kept as you typed: ") + Quoted.join(QStringLiteral(", ")) +
           QStringLiteral(" \u2014 the AI's text, where it wrote any, waits above the page.");
}

// True only if every waiting section has a plan row whose reason contains one of these phrases; a
// single different reason makes it false. The phrases are matched as text, so a change in the
// wording of those failures must be repeated here. The pattern is static and built once.
bool is_server_failure(const ImportPlan& Plan, const QStringList& Waiting) {
    static const QRegularExpression Failure(
        QStringLiteral("(?:answered with an error|took too long to answer|reply could not be read|reply broke off|"
                       "did not start to answer|stopped in the middle)"));
    // The check for an empty list is needed because all_of is true for an empty range.
    return !Waiting.isEmpty() && std::all_of(Waiting.cbegin(), Waiting.cend(), [&Plan](const QString& SourceId) {
        const PlanItem* Item = Plan.item(SourceId);
        return Item != nullptr && Failure.match(Item->Reason).hasMatch();
    });
}

bool is_memory_refusal(const ImportPlan& Plan, const QStringList& Waiting) {
    // Follows the same rule as is_server_failure: an empty list, a missing row or one section with
    // another cause gives false, so the advice to free memory appears only when it fits all of
    // them.
    return !Waiting.isEmpty() && std::all_of(Waiting.cbegin(), Waiting.cend(), [&Plan](const QString& SourceId) {
        const PlanItem* Item = Plan.item(SourceId);
        return Item != nullptr && tells_memory_refusal(Item->Reason);
    });
}
