#pragma once

// What one writing run of an imported proposal is made of: the model the run talks to, the
// section writer bound to the organisation, and one job per section the model writes. The
// writer and the jobs are built on the GUI thread from copies; the jobs run on the writing
// threads and touch nothing of the screen.

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/document_anchors.h"
#include "services/import/plan/import_requirement.h"
#include "services/import/writer/import_section_writer.h"
#include "services/quality/import_fact_check.h"
#include "utils/json_text.h"

class MeaningChecker;
class QObject;
class QTimer;

// A single-shot timer of Parent, named Name, whose timeout calls Slot; not started.
QTimer* single_shot_timer(QObject* Parent, const QString& Name, std::function<void()> Slot);

// The organisation key of the section the cover letter fills, and how it is written.
inline const QString COVER_LETTER_KEY = QStringLiteral("cover letter");
extern const QString COVER_LETTER_HEADING;
inline constexpr int COVER_LETTER_PARAGRAPHS = 3;
inline constexpr int COVER_LETTER_WORDS = 180;
// A blueprint section asks for the writer's preferred paragraph count, within these bounds.
inline constexpr int BLUEPRINT_MIN_PARAGRAPHS = 2;
inline constexpr int BLUEPRINT_MAX_PARAGRAPHS = 4;

// The local model as one writing run reaches it. Nothing is asked of the model server until
// a writing thread needs the model: the first one makes the provider (which may wait for the
// server), and the model it settles on serves the whole run. Each thread talks through a
// provider of its own on that model, because a provider keeps the state of its last request.
// Any thread but the GUI thread; several at once.
inline constexpr int IMPORT_CONNECTION_RETRIES = 2;
inline constexpr int IMPORT_RETRY_WAIT_MS = 500;

class ImportRunModel {
public:
    using ProviderMaker = std::function<std::unique_ptr<AiTextProvider>()>;

    // Without Maker, the program's provider factory.
    explicit ImportRunModel(ProviderMaker Maker = {});
    ImportRunModel(const ImportRunModel&) = delete;
    ImportRunModel& operator=(const ImportRunModel&) = delete;
    ~ImportRunModel();

    // The local model's reply; none when the provider is not the local model's, or no reply came.
    // A call whose connection dropped (nothing answers, or the reply broke off) is made again,
    // up to IMPORT_CONNECTION_RETRIES times, after waits that double from IMPORT_RETRY_WAIT_MS.
    std::optional<QString> complete(const QString& SystemPrompt, const QString& UserPrompt, int NumPredict,
                                    double Temperature);
    // The calling thread's last failed call in words (failure_text), with the server's own
    // message where it gave one; empty after a call that brought a reply.
    QString last_failure_text() const;
    // The local model's embeddings; none when the provider is not the local model's.
    std::optional<EmbeddingVectors> embed(const QStringList& Texts);
    // Whether the run's provider is the local model's; none before a thread asked.
    std::optional<bool> is_local_model() const;
    // Ends the run's model requests now (the writer switched AI drafting off): those waiting
    // for a reply are cut short and every later one gets none at once. Any thread.
    void abort();

private:
    // The calling thread's local-model provider; null when the run has none or was aborted.
    QwenTextProvider* _provider();
    // Provider is aborted with the run's requests (at once when the run was aborted already).
    void _keep_for_abort(const std::shared_ptr<QwenTextProvider>& Provider);

    ProviderMaker _maker;
    mutable QMutex _lock;  // guards everything below
    bool _is_decided = false;
    QString _model_tag;                                   // empty when the run has no local model
    double _silence_timeout_s = REPLY_SILENCE_TIMEOUT_S;  // the first provider's, for every thread's
    QHash<Qt::HANDLE, std::shared_ptr<QwenTextProvider>> _by_thread;
    QHash<Qt::HANDLE, QString> _failure_by_thread;
    // Apart from the lock above, which a thread holds while the provider is made (that may
    // wait for the model server): the GUI thread's abort never waits for it.
    std::atomic<bool> _is_aborted{false};
    QMutex _abort_lock;  // guards _made
    QList<std::shared_ptr<QwenTextProvider>> _made;
};

// A section's donor requirement as the landing has it, or as a stored plan keeps it.
using JobRequirement = std::variant<Requirement, JsonValue>;
using JobRequirements = QHash<QString, JobRequirement>;

JobRequirements job_requirements(const RequirementMap& Requirements);
// From the plan's stored "requirements" object (source id to requirement object).
JobRequirements job_requirements(const JsonValue& Stored);

// What the writer of one run is built from: copies of what the screen holds when the run starts.
struct ImportWriterContext {
    bool IsModelReady = false;
    NGOProfile Profile;
    std::optional<GrantCall> Call;
    std::optional<Proposal> Record;
    QStringList ForeignNames;
    std::optional<ShingleHashes> SourceHashes;
};

// The section writer of one run. With the model ready, its completion goes through a new
// ImportRunModel made by Maker (no provider is made here); otherwise it has none. Meaning is
// the import's meaning checker: made when there is none, and replaced by one on the model's
// embeddings the first time a writer has the model; an embedding checker is kept for good.
std::shared_ptr<ImportSectionWriter> build_import_writer(const ImportWriterContext& Context,
                                                         std::shared_ptr<MeaningChecker>& Meaning,
                                                         const ImportRunModel::ProviderMaker& Maker = {});

// The sections of a source outline by id (nodes_by_id).
using OutlineNodes = QHash<QString, OutlineNode>;

// One job per section the model writes, in plan order: sections named in OnlyIds (all when
// none), with answer slots, that are written by the model or are the cover letter. The jobs
// hold the writer, a copy of their row and what their writing mode needs; a section's source
// comes from the outline's Nodes (or OutlineJson's).
QList<SectionJob> build_import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                    const JobRequirements& Requirements, const OutlineNodes& Nodes,
                                    const std::shared_ptr<ImportSectionWriter>& Writer,
                                    const std::optional<QSet<QString>>& OnlyIds,
                                    const AIWritingPreferences& Preferences);
QList<SectionJob> build_import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                    const JobRequirements& Requirements, const JsonValue& OutlineJson,
                                    const std::shared_ptr<ImportSectionWriter>& Writer,
                                    const std::optional<QSet<QString>>& OnlyIds,
                                    const AIWritingPreferences& Preferences);
// The same from the outline's nodes by id (nodes_by_id).
QList<SectionJob> build_import_jobs(const ImportPlan& Plan, const SlotsBySection& Slots,
                                    const JobRequirements& Requirements, const QHash<QString, OutlineNode>& Nodes,
                                    const std::shared_ptr<ImportSectionWriter>& Writer,
                                    const std::optional<QSet<QString>>& OnlyIds,
                                    const AIWritingPreferences& Preferences);
// The plan's own outline by id, read from its packed text in place when it has one.
QHash<QString, OutlineNode> plan_outline_nodes(const ImportPlan& Plan);

// ---- Between runs ------------------------------------------------------------------------

// The sections of Plan that wait for the model, in plan order: marked EMPTY with a reason
// that says they wait for the model, and with answer slots stored in the plan.
QStringList waiting_import_sections(const ImportPlan& Plan);
// Marks the sections Ids as waiting for the model; how many rows changed.
// What the writer reads at the end of a run that left the sections Waiting for the model:
// how many were not written, why (the server's own words when a section's reason carries
// them) and that they are written once the model answers again.
QString import_waiting_message(const ImportPlan& Plan, const QStringList& Waiting);
// What the writer reads as soon as the model stops answering partway through a section's
// reply: which section, and that it stays empty until the model answers again.
QString stopped_midway_message(const QString& Heading);
// The same for every section of a run it happened to, named in one sentence.
QString stopped_midway_message(const QStringList& Headings);
// The status line while a run writes the sections Headings (Done of Total written): short,
// with the one heading or the count; and its tooltip, which names every section.
inline constexpr int WRITING_LINE_HEADING_CHARS = 40;  // a longer heading is told as "1 section"
struct WritingLine {
    QString Text;
    QString ToolTip;
};
WritingLine import_writing_line(const QStringList& Headings, int Done, int Total, bool IsRewriting);
// IsAiOff gives them the reason that says AI drafting is off and how to turn it on.
int mark_sections_waiting(ImportPlan& Plan, const QStringList& Ids, bool IsAiOff = false);
// The reason of a section left as imported because AI drafting is off.
extern const QString AI_OFF_REASON;
// Whether every section of Waiting waits because the server refused the model for want of
// memory ("model requires more system memory … than is available", "out of memory").
bool is_memory_refusal(const ImportPlan& Plan, const QStringList& Waiting);
// Whether every section of Waiting waits because of the server's own failure: an error
// reply (500, 429), a reply that broke off, fell silent or never began (not a server that
// is gone, whose sections are written as soon as it answers again).
bool is_server_failure(const ImportPlan& Plan, const QStringList& Waiting);
// What the writer reads of sections whose own words were kept instead of the model's text:
// "Kept as you typed: “Budget”, “Team” — the AI's text, where it wrote any, waits above the page."
QString kept_as_typed_message(const QStringList& Headings);
// How many sections are with the model at once: ParallelSlots' answer, at least 1; 1 when
// asking fails.
int import_parallelism(const std::function<int()>& ParallelSlots);
// The section name a written section's visuals are built for: its own heading when that has
// visuals, else the section it was matched to; empty for none (and always for the cover letter).
QString import_visuals_name(const PlanItem& Item);
