#pragma once

// The writer of an imported proposal's sections. One writer serves one writing run; up to
// three worker threads call it at once, each writing a different section. What belongs to
// the whole document (acronyms already expanded, the retries each section has used, what
// finished sections said) is shared under locks; what belongs to one section lives in the
// calling thread's own state. No lock is held while the model is asked.

#include <QHash>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "models/ngo_profile.h"
#include "services/ai/ai_complete.h"
#include "services/import/writer/import_generation.h"
#include "services/quality/grantsmanship.h"
#include "services/quality/import_fact_check.h"
#include "services/quality/import_output_check.h"
#include "services/quality/proposal_house_rules.h"
#include "services/quality/sentence_meaning.h"

struct PlanItem;
struct OutlineNode;
struct Requirement;

inline const QString WAITING_FOR_MODEL = QStringLiteral("Waiting for the AI model");

// The first request of a block asks at this temperature, every later one at the second.
inline constexpr double FIRST_TEMPERATURE = 0.3;
inline constexpr double RETRY_TEMPERATURE = 0.45;

class ImportSectionWriter {
    friend class ImportSectionWriterProbe;

public:
    // Builds one request from the failed checks it must name.
    using PromptFn = std::function<PromptTriple(const QStringList& FailedChecks)>;
    // Checks one raw reply.
    using CheckFn = std::function<Validation(const QString& Raw)>;
    // The fixed text, its lint issues and the notes of the code fixes.
    using Finished = std::tuple<QString, QList<LintIssue>, QStringList>;
    // The best draft (none when no reply came), its lint issues, and whether the model was
    // unavailable.
    using DraftOutcome = std::tuple<std::optional<Validation>, QList<LintIssue>, bool>;

    // An empty CompleteFn means no model: every request gets no reply. An empty set of
    // source hashes switches the copy check off; no meaning checker means the one that
    // compares words and figures only.
    ImportSectionWriter(Complete CompleteFn, AllowedFacts Allowed, QStringList ForeignNames = {},
                        std::optional<ShingleHashes> SourceHashes = std::nullopt,
                        std::optional<AIWritingPreferences> Preferences = std::nullopt, QStringList GrantCallTerms = {},
                        QString SkillText = {}, QString OrgName = {},
                        std::shared_ptr<MeaningChecker> Meaning = nullptr);
    ImportSectionWriter(const ImportSectionWriter&) = delete;
    ImportSectionWriter& operator=(const ImportSectionWriter&) = delete;
    ~ImportSectionWriter();

    // Read by the writing modes' checks and prompts; fixed after construction.
    const Complete CompleteCall;
    const AllowedFacts Allowed;
    const QStringList ForeignNames;
    const ShingleHashes SourceHashes;
    const std::optional<AIWritingPreferences> Preferences;
    const QStringList GrantCallTerms;
    const QString SkillText;
    const QString OrgName;
    const std::shared_ptr<MeaningChecker> Meaning;

    // The document check's failed-check lines per section; set before the jobs start, only
    // read while they run.
    QHash<QString, QStringList> Feedback;
    // The retries each section has used; the caller may hand in one that outlives the
    // writer so that one budget per section covers the whole import.
    std::shared_ptr<ImportRetryBudget> RetryBudget = std::make_shared<ImportRetryBudget>();
    // What the model server said of the calling thread's last failed call, in words; empty
    // when nothing is known. A section that waits for the model carries it after its reason.
    std::function<QString()> ModelFailureText;
    // Ends the run's model requests at once, those out and those to come; empty without a
    // model. Any thread.
    std::function<void()> StopModel;

    // One new paragraph or list for each prose item of the source section, in its job,
    // order, tone and length; a section without prose is written from its blueprint.
    SectionResult write_from_pattern(PlanItem Item, OutlineNode Node);
    // The answer to a donor's question within its limit, its must-cover points in order.
    SectionResult write_answer(PlanItem Item, Requirement Asked, int TargetWords = 0);
    // A section without source text to follow, from the blueprint of its section key.
    SectionResult write_from_blueprint(PlanItem Item, QString Heading, int Paragraphs = 3, int Words = 300);

    // Starts the calling thread's section: its id, voice and feedback, nothing accepted yet.
    void begin_section(const PlanItem& Item, const QString& Voice = VOICE_WE);

    // Removes the sentences of Result that say again what was said before, and records the
    // removal as a failed check so that the next attempt makes a new point.
    void drop_same_meaning(Validation& Result) const;

    // The acronyms expanded so far in this document (a copy, taken under the lock).
    QSet<QString> expanded_acronyms() const;
    // Records what a section has written, for the house rules of the sections after it.
    void record_written(const QString& SourceId, const QStringList& Sentences);

private:
    // The voice the calling thread's section is written in.
    QString _current_voice() const;
    // The sentences the calling thread's section has accepted so far.
    QStringList _section_so_far() const;
    // The sentences of every other finished section with something recorded, in the order
    // the sections were first recorded.
    QList<std::pair<QString, QStringList>> _other_sections() const;
    // The opening sentence of this section so far, then that of every other finished
    // section, the most recently first-recorded first.
    QStringList _already_said() const;
    // Every sentence of the other finished sections, then this section's so far.
    QStringList _earlier_sentences() const;
    // The best checked draft of one block: the first request, then retries with the failed
    // checks named while the section's budget lasts.
    DraftOutcome _write_one(const PromptFn& Prompt, const CheckFn& Check, const std::optional<QString>& SectionKey,
                            const FactMap& Facts);
    // Applies the house rules to the section, records what it says for the sections
    // written after it, and gives it its marker and reason. AnySoft: a kept draft of the
    // section did not pass every soft check. Every writing mode ends with it, once.
    SectionResult _section_marker(SectionResult Section, const PlanItem& Item, bool AnySoft);
    // What a section has recorded as written, for the tests and the house rules.
    QStringList _written_for(const QString& SourceId) const;

    QString _current_id() const;
    // The calling thread's own feedback list.
    const QStringList& _current_feedback() const;
    // WAITING_FOR_MODEL, followed by what the server said of the failure when it is known.
    QString _waiting_reason() const;
    // One model request; no model, no reply or an error from the call give none.
    std::optional<QString> _ask(const QString& System, const QString& User, int NumPredict, int Attempt) const;
    // The code fixes of one draft, under the writer's lock, and its lint.
    Finished _finish(const Validation& Draft, const std::optional<QString>& SectionKey, const FactMap& Facts);
    // The house rules across the section's written blocks: the organisation named once,
    // nothing said again that this or another finished section said, contact placeholders
    // filled. Profile fallback text is kept whole.
    void _apply_house_rules(SectionResult& Section, const PlanItem& Item);

    struct SectionState {
        QString Voice = VOICE_WE;
        QString SourceId;
        QStringList Feedback;
        QStringList SectionSoFar;
        // The sentences of the sections recorded before, numbered for the repeat rule once
        // per thread as they come, not again for every section: the first RepeatsSeen of
        // the written order, as they were at RepeatsEpoch; SkippedId's left out.
        std::shared_ptr<SentenceRepeatBatch> Repeats;
        qsizetype RepeatsSeen = 0;
        int RepeatsEpoch = -1;
        QString SkippedId;
    };
    // The calling thread's repeat batch of every other section recorded so far.
    SentenceRepeatBatch& _repeats_of_others();

    SectionState& _state();
    const SectionState* _state_or_null() const;

    mutable QMutex _lock;  // guards _fix_state and _written_by_section
    FixState _fix_state;
    QStringList _written_order;
    QHash<QString, QStringList> _written_by_section;
    // Counts the sections recorded again: what they said before is no longer said.
    int _written_epoch = 0;

    // Every recorded sentence, prepared and analysed once when its section is recorded, each
    // owned by its section's number: a draft is checked against them without preparing
    // them again.
    mutable QReadWriteLock _said_lock;  // guards _said and _said_owners
    SaidSentences _said;
    QHash<QString, int> _said_owners;

    mutable QMutex _local_lock;  // guards the map only; each state is its own thread's
    std::unordered_map<Qt::HANDLE, std::unique_ptr<SectionState>> _local;
};
