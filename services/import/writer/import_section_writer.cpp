/*
 * Turns planned sections of a proposal into finished text by asking a model for drafts, checking
 * them and retrying within a budget. The three writing modes share one path: begin_section sets up
 * the calling thread's state, a prompt builder and a checker go to _write_one, the best draft
 * becomes blocks, and _section_marker applies the house rules, records the sentences and sets the
 * marker. A section has to begin and end on the same thread, because its id, voice and accepted
 * sentences are looked up by thread id. Recorded sentences are what later sections are compared
 * with, so a section reaches the others only once it has been recorded. Where both locks are held,
 * _said_lock is taken before _lock.
 */
#include "services/import/writer/import_section_writer.h"

#include <QMutexLocker>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <limits>

#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "services/import/writer/import_brief.h"
#include "services/profile/profile_contact.h"
#include "services/quality/sentence_meaning.h"

namespace {

// Whether every sentence of Text repeats one of the texts said before.
bool is_all_said(const QString& Text, const QStringList& Said) {
    QStringList Before;
    for (const QString& Each : Said) {
        Before << split_sentences(Each);
    }
    const QStringList Sentences = split_sentences(Text);
    // The empty test matters: all_of is true for an empty range, so without it a text with no
    // sentences would count as a repeat. With nothing said before, any_of is false and the result
    // is false.
    return !Sentences.isEmpty() &&
           std::all_of(Sentences.cbegin(), Sentences.cend(), [&Before](const QString& Sentence) {
               return std::any_of(Before.cbegin(), Before.cend(),
                                  [&Sentence](const QString& Other) { return is_near_duplicate(Sentence, Other); });
           });
}

// (score, retryable lint issues): lower is better, compared element by element.
using DraftKey = std::tuple<int, int, int, int>;

// The tuple compares left to right, so a later element counts only on a tie in those before it:
// {0, 0, 1, 5} beats {0, 0, 2, 0}, because one soft failure fewer outweighs five lint issues more.
DraftKey draft_key(const Validation& Draft, int Retryable) {
    const auto [Discarded, Hard, Soft] = Draft.score();
    return {Discarded, Hard, Soft, Retryable};
}

// An issue without a message is left out: these lines go into the next prompt, and an empty one
// would tell the model nothing.
QStringList retryable_messages(const QList<LintIssue>& Issues) {
    QStringList Messages;
    for (const LintIssue& Issue : Issues) {
        if (Issue.Handling == FIX_RETRY && !Issue.Message.isEmpty()) {
            Messages << Issue.Message;
        }
    }
    return Messages;
}

int retryable_count(const QList<LintIssue>& Issues) {
    return static_cast<int>(std::count_if(Issues.cbegin(), Issues.cend(),
                                          [](const LintIssue& Issue) { return Issue.Handling == FIX_RETRY; }));
}

// Keeps the order of first appearance. Into is searched again after each append, so an entry that
// occurs twice within Entries is also added once.
void append_once(QStringList& Into, const QStringList& Entries) {
    for (const QString& Entry : Entries) {
        if (!Into.contains(Entry)) {
            Into << Entry;
        }
    }
}

}  // namespace

// _said is built from the member Meaning, since the parameter has already been moved from. That
// relies on Meaning being declared before _said in the class: members are initialised in
// declaration order, whatever the order of this list.
ImportSectionWriter::ImportSectionWriter(Complete CompleteFn, AllowedFacts GivenAllowed, QStringList GivenForeignNames,
                                         std::optional<ShingleHashes> GivenSourceHashes,
                                         std::optional<AIWritingPreferences> GivenPreferences,
                                         QStringList GivenGrantCallTerms, QString GivenSkillText, QString GivenOrgName,
                                         std::shared_ptr<MeaningChecker> GivenMeaning)
    : CompleteCall(std::move(CompleteFn)),
      Allowed(std::move(GivenAllowed)),
      ForeignNames(std::move(GivenForeignNames)),
      SourceHashes(GivenSourceHashes.value_or(ShingleHashes{})),
      Preferences(std::move(GivenPreferences)),
      GrantCallTerms(std::move(GivenGrantCallTerms)),
      SkillText(std::move(GivenSkillText)),
      OrgName(std::move(GivenOrgName)),
      Meaning(GivenMeaning ? std::move(GivenMeaning)
                           : std::shared_ptr<MeaningChecker>(MeaningCheckerFactory::create())),
      _said(Meaning->said_sentences()) {}

ImportSectionWriter::~ImportSectionWriter() = default;

// Creates the calling thread's state on first use. The returned reference stays good after the
// lock is released: the map holds pointers, so an insertion by another thread does not move the
// state, and no entry is erased here. The lock protects the lookup, not the fields, so a reference
// must not be handed to another thread.
ImportSectionWriter::SectionState& ImportSectionWriter::_state() {
    const QMutexLocker Locker(&_local_lock);
    auto& Slot = _local[QThread::currentThreadId()];
    if (!Slot) {
        Slot = std::make_unique<SectionState>();
    }
    return *Slot;
}

// The lookup for const methods: it creates nothing, and a thread that has begun no section gets
// null. The callers then answer with a default, such as an empty id or VOICE_WE.
const ImportSectionWriter::SectionState* ImportSectionWriter::_state_or_null() const {
    const QMutexLocker Locker(&_local_lock);
    const auto Found = _local.find(QThread::currentThreadId());
    return Found == _local.end() ? nullptr : Found->second.get();
}

// Must run on the thread that writes the section, before _write_one. The repeat batch fields are
// not reset: the numbered sentences carry over to the thread's next section, and
// _repeats_of_others decides whether they still hold.
void ImportSectionWriter::begin_section(const PlanItem& Item, const QString& Voice) {
    SectionState& State = _state();
    State.Voice = Voice;
    State.SourceId = Item.SourceId;
    State.Feedback = Feedback.value(Item.SourceId);
    State.SectionSoFar.clear();
}

QString ImportSectionWriter::_current_id() const {
    const SectionState* State = _state_or_null();
    return State ? State->SourceId : QString();
}

// Returns a reference, so the default has to be a static that outlives the call. Otherwise it
// refers to the thread's state, which the next begin_section overwrites; _write_one therefore
// takes a copy.
const QStringList& ImportSectionWriter::_current_feedback() const {
    static const QStringList NONE;
    const SectionState* State = _state_or_null();
    return State ? State->Feedback : NONE;
}

QString ImportSectionWriter::_current_voice() const {
    const SectionState* State = _state_or_null();
    return State ? State->Voice : VOICE_WE;
}

QString ImportSectionWriter::_waiting_reason() const {
    const QString Said = ModelFailureText ? ModelFailureText().trimmed() : QString();
    return Said.isEmpty() ? WAITING_FOR_MODEL : WAITING_FOR_MODEL + QStringLiteral(" \u2014 ") + Said;
}

QStringList ImportSectionWriter::_section_so_far() const {
    const SectionState* State = _state_or_null();
    return State ? State->SectionSoFar : QStringList();
}

QList<std::pair<QString, QStringList>> ImportSectionWriter::_other_sections() const {
    const QString Own = _current_id();
    QList<std::pair<QString, QStringList>> Sections;
    const QMutexLocker Locker(&_lock);
    for (const QString& Id : _written_order) {
        // In a const method operator[] of QHash returns a value and inserts nothing; the const
        // reference keeps that value alive for the loop body.
        const QStringList& Sentences = _written_by_section[Id];
        if (Id != Own && !Sentences.isEmpty()) {
            Sections.append({Id, Sentences});
        }
    }
    return Sections;
}

QStringList ImportSectionWriter::_already_said() const {
    QStringList Said;
    const QStringList SoFar = _section_so_far();
    if (!SoFar.isEmpty()) {
        Said << SoFar.first();
    }
    // A brief keeps only the first few points that summarise to something: the sections
    // before those are not gathered, however many were written.
    qsizetype Kept = std::count_if(Said.cbegin(), Said.cend(),
                                   [](const QString& Point) { return !summarise_point(Point).isEmpty(); });
    const QString Own = _current_id();
    const QMutexLocker Locker(&_lock);
    // Walks backwards so that the latest sections fill the limited places first. The loop stops on
    // Kept, not on the length of Said, so Said can hold more entries than MAX_ALREADY_SAID.
    for (auto It = _written_order.crbegin(); It != _written_order.crend() && Kept < MAX_ALREADY_SAID; ++It) {
        const QStringList& Sentences = _written_by_section[*It];
        if (*It != Own && !Sentences.isEmpty()) {
            Said << Sentences.first();
            // A sentence that summarises to nothing stays in Said but uses up no place, so an
            // older section can still supply a point in its stead.
            Kept += summarise_point(Sentences.first()).isEmpty() ? 0 : 1;
        }
    }
    return Said;
}

QStringList ImportSectionWriter::_earlier_sentences() const {
    QStringList Earlier;
    for (const auto& [Id, Sentences] : _other_sections()) {
        Earlier << Sentences;
    }
    return Earlier << _section_so_far();
}

// Compares by meaning against both this section's accepted sentences and the store of recorded
// ones. Result is left untouched, not even trimmed, when nothing is removed.
void ImportSectionWriter::drop_same_meaning(Validation& Result) const {
    // The other sections' sentences were prepared when they were recorded; only the draft
    // and this section's own sentences so far are prepared here.
    const QStringList SoFar = _section_so_far();
    // Done before the read lock is taken: preparing may ask the model, and holding _said_lock
    // meanwhile would block threads that want to record a section.
    Meaning->prepare(split_sentences(Result.Text) + SoFar);
    const QString Own = _current_id();
    const QReadLocker Locker(&_said_lock);
    // A section has a number only once it has been recorded. On its first writing none is found
    // and nullopt is passed; when it is written again, its number tells the checker which stored
    // sentences are its own.
    const auto Owner = _said_owners.constFind(Own);
    const auto [Text, Removed] = Meaning->drop_repeats(
        Result.Text, SoFar, _said, Owner == _said_owners.cend() ? std::nullopt : std::optional<int>(*Owner));
    if (Removed.isEmpty()) {
        return;
    }
    Result.Text = Text.trimmed();
    Result.Removed << Removed;
    // The entry in Soft keeps _write_one from taking the shortened draft as a full pass: it asks
    // again while attempts and budget last, and names this failure in the next prompt.
    append_once(Result.Soft, {output_entry(P_SAME_MEANING)});
}

std::optional<QString> ImportSectionWriter::_ask(const QString& System, const QString& User, int NumPredict,
                                                 int Attempt) const {
    if (!CompleteCall) {
        return std::nullopt;
    }
    try {
        return CompleteCall(System, User, NumPredict, Attempt == 0 ? FIRST_TEMPERATURE : RETRY_TEMPERATURE);
    } catch (...) {
        // A failed call is no reply; the writing mode decides what stands in for it.
        return std::nullopt;
    }
}

// Works on Draft.Text alone and leaves Draft as it is; the caller puts the fixed text back. The
// lint runs on the fixed text, so an issue the fixes have cured is not reported.
ImportSectionWriter::Finished ImportSectionWriter::_finish(const Validation& Draft,
                                                           const std::optional<QString>& SectionKey,
                                                           const FactMap& Facts) {
    const AIWritingPreferences* Prefs = Preferences ? &*Preferences : nullptr;
    QString Fixed;
    QStringList Notes;
    QSet<QString> Expanded;
    {
        // The fixes expand each acronym once in the document: they read and write the shared
        // state, one thread at a time. The lint reads a copy of it, the threads side by side.
        const QMutexLocker Locker(&_lock);
        std::tie(Fixed, Notes) = apply_code_fixes(Draft.Text, Prefs, &_fix_state);
        Expanded = _fix_state.ExpandedAcronyms;
    }
    QList<LintIssue> Issues = grantsmanship_lint(Fixed, SectionKey, Prefs, GrantCallTerms, Facts, Expanded);
    return {Fixed, Issues, Notes};
}

// Asks, checks, fixes and compares until a draft passes everything, the attempts or the budget run
// out, or no reply comes. The last element of the outcome is true only when there is no draft at
// all; a draft that was discarded comes back with false, so callers can tell a silent model from
// an unusable reply.
ImportSectionWriter::DraftOutcome ImportSectionWriter::_write_one(const PromptFn& Prompt, const CheckFn& Check,
                                                                  const std::optional<QString>& SectionKey,
                                                                  const FactMap& Facts) {
    std::optional<Validation> Best;
    QList<LintIssue> BestIssues;
    // The document check's lines are named in the first prompt. From the second attempt on they
    // are replaced by what the latest reply failed.
    QStringList Failed = _current_feedback();
    const QString SourceId = _current_id();

    for (int Attempt = 0; Attempt < MAX_ATTEMPTS; ++Attempt) {
        // The first attempt is free; each later one must be paid for from the section's budget.
        // The id is the key, so all the blocks of a section draw on the same budget, and a block
        // that finds it spent keeps its best draft so far.
        if (Attempt > 0 && !RetryBudget->spend_if_left(SourceId)) {
            break;
        }
        const PromptTriple Request = Prompt(Failed);
        const std::optional<QString> Raw = _ask(Request.System, Request.User, Request.NumPredict, Attempt);
        // No reply ends the block at once instead of using up further attempts. If attempt 0 gave
        // a draft with a soft failure and attempt 1 gets no reply, that draft is returned and the
        // model does not count as unavailable.
        if (!Raw) {
            // The best draft so far still may not be text about the task or a placeholder:
            // such a reply is discarded here as on every other path.
            if (Best && !Best->IsDiscarded && import_generation::_has_unusable_output(*Best)) {
                Best->IsDiscarded = true;
            }
            return {Best, BestIssues, !Best.has_value()};
        }
        Validation Result = Check(*Raw);
        QList<LintIssue> Issues;
        if (!Result.IsDiscarded) {
            QStringList Notes;
            // The fixes come before the repeat check, so that meanings are compared on the
            // corrected wording. A discarded draft skips both steps and leaves the acronym state
            // alone.
            std::tie(Result.Text, Issues, Notes) = _finish(Result, SectionKey, Facts);
            drop_same_meaning(Result);
        }
        const QStringList Retryable = retryable_messages(Issues);
        // Strictly less: on a tie the earlier draft stays. Text and issues are replaced together,
        // because the issues describe that draft and go into the section's lint.
        if (!Best ||
            draft_key(Result, static_cast<int>(Retryable.size())) < draft_key(*Best, retryable_count(BestIssues))) {
            Best = Result;
            BestIssues = Issues;
        }
        if (!Result.IsDiscarded && Result.Hard.isEmpty() && Result.Soft.isEmpty() && Retryable.isEmpty()) {
            break;
        }
        // Rebuilt from the latest reply, even when an older draft is still the best one. Hard
        // failures come first, then soft ones, then lint messages, each text once.
        Failed.clear();
        append_once(Failed, Result.Hard);
        append_once(Failed, Result.Soft);
        append_once(Failed, Retryable);
    }

    if (Best && !Best->IsDiscarded && import_generation::_has_unusable_output(*Best)) {
        Best->IsDiscarded = true;
    }
    // Accepted sentences join the thread's section state, where the next block's prompt and repeat
    // check find them.
    if (Best && !Best->IsDiscarded) {
        _state().SectionSoFar << split_sentences(Best->Text);
    }
    return {Best, BestIssues, false};
}

QSet<QString> ImportSectionWriter::expanded_acronyms() const {
    const QMutexLocker Locker(&_lock);
    return _fix_state.ExpandedAcronyms;
}

QStringList ImportSectionWriter::_written_for(const QString& SourceId) const {
    const QMutexLocker Locker(&_lock);
    return _written_by_section.value(SourceId);
}

// Keeps two stores in step: the sentences as given, in order of first recording, and their
// analysed form in _said under the section's number. Recording an id again replaces its sentences
// but keeps its place in the order and its number.
void ImportSectionWriter::record_written(const QString& SourceId, const QStringList& Sentences) {
    // Prepared and analysed before any lock is taken: preparing may ask the model.
    Meaning->prepare(Sentences);
    QList<MeaningSentence> Analysed;
    // An entry may hold several sentences, so each is split once more before it is analysed.
    for (const QString& Each : Sentences) {
        for (const QString& Sentence : split_sentences(Each)) {
            Analysed << MeaningChecker::analyse(Sentence);
        }
    }
    bool IsRecordedBefore = false;
    {
        const QMutexLocker Locker(&_lock);
        IsRecordedBefore = _written_by_section.contains(SourceId);
        if (!IsRecordedBefore) {
            _written_order << SourceId;
        } else {
            // A new epoch tells every thread that its numbered batch may hold words that are no
            // longer said; _repeats_of_others then builds the batch again.
            ++_written_epoch;
        }
        _written_by_section.insert(SourceId, Sentences);
    }
    // _lock has been released by now. The rebuild below takes it again inside _said_lock, so code
    // that holds _lock must not wait for _said_lock: two threads could then block each other for
    // good.
    const QWriteLocker Locker(&_said_lock);
    if (IsRecordedBefore) {
        // A section recorded again replaces what it said: the store is built anew.
        _said = Meaning->said_sentences();
        const QMutexLocker Written(&_lock);
        // Goes through the numbered sections, this one included, whose new sentences were stored
        // above. Each keeps its old number, so a number looked up earlier still means the same
        // section.
        for (auto It = _said_owners.cbegin(); It != _said_owners.cend(); ++It) {
            for (const QString& Each : _written_by_section.value(It.key())) {
                for (const QString& Sentence : split_sentences(Each)) {
                    _said.add(MeaningChecker::analyse(Sentence), It.value());
                }
            }
        }
        return;
    }
    // The count before the insertion serves as the number: 0 for the first section, 2 for the
    // third. The numbers stay unique because no owner is ever removed.
    const int Owner = static_cast<int>(_said_owners.size());
    _said_owners.insert(SourceId, Owner);
    for (MeaningSentence& Sentence : Analysed) {
        _said.add(std::move(Sentence), Owner);
    }
}

// Extends the thread's batch by what was recorded since its last use. If A and B are numbered and
// C has been recorded since, RepeatsSeen is 2 and only C is added. The result stays valid until a
// later call replaces a stale batch, so it is to be used within the current section.
SentenceRepeatBatch& ImportSectionWriter::_repeats_of_others() {
    SectionState& State = _state();
    const QString Own = State.SourceId;
    QList<QStringList> Added;
    {
        const QMutexLocker Locker(&_lock);
        // A batch that left a section out, or holds what a section said before it was
        // recorded again, or holds this section's own earlier words, is numbered anew.
        const bool IsStale = !State.Repeats || State.RepeatsEpoch != _written_epoch || !State.SkippedId.isEmpty() ||
                             _written_by_section.contains(Own);
        if (IsStale) {
            State.Repeats = std::make_shared<SentenceRepeatBatch>();
            State.RepeatsSeen = 0;
            State.RepeatsEpoch = _written_epoch;
            State.SkippedId.clear();
        }
        // RepeatsSeen moves past the section's own id too, so the batch has a gap there. SkippedId
        // remembers the gap, and the next call starts anew so that another section is compared
        // with those sentences as well.
        for (; State.RepeatsSeen < _written_order.size(); ++State.RepeatsSeen) {
            const QString& Id = _written_order.at(State.RepeatsSeen);
            if (Id == Own) {
                State.SkippedId = Own;
                continue;
            }
            // Copied under the lock, since another thread may replace the list as soon as the lock
            // is released.
            Added << _written_by_section.value(Id);
        }
    }
    // Numbered outside the lock: the batch is this thread's own.
    for (const QStringList& Sentences : std::as_const(Added)) {
        State.Repeats->remember(Sentences);
    }
    return *State.Repeats;
}

// Goes through the blocks in order, so of two blocks that say the same the earlier keeps its
// words. Changes Section in place and records the surviving sentences at the end. The thread's
// section must still be the one of Item, as voice and id come from its state.
void ImportSectionWriter::_apply_house_rules(SectionResult& Section, const PlanItem& Item) {
    QVariantMap FactsUsed;
    for (const auto& [Key, Value] : Item.FactsUsed) {
        FactsUsed.insert(Key, Value);
    }
    // The name given to the writer wins over the NGOName fact. With neither, the limit on name
    // mentions is skipped.
    const QString Name = !OrgName.isEmpty() ? OrgName : FactsUsed.value(QStringLiteral("NGOName")).toString();
    const QString Voice = _current_voice();
    const QString Own = _current_id();
    const ProfileContact Contact = ProfileContactFactory::create(FactsUsed);
    // Carried from block to block, so that a name used in the first block counts as used in the
    // second.
    bool IsNamed = false;
    QStringList Earlier;

    // The other sections' sentences, numbered for the repeat rule as they were recorded; this
    // section's blocks join them only while its own blocks are checked.
    SentenceRepeatBatch& Repeats = _repeats_of_others();
    const qsizetype OthersOnly = Repeats.size();

    for (GeneratedBlock& Block : Section.Blocks) {
        if (Block.IsEmpty || Block.Text.isEmpty()) {
            continue;
        }
        // Fallback text skips the house rules, the repeat removal and the test for an all-said
        // block. The limit on name mentions and the contact placeholders still apply to it.
        const bool IsFallback = is_profile_fallback(Block);
        QString Text = Block.Text;
        if (!IsFallback) {
            Text = apply_house_rules(Text, QString(), Voice, false, Repeats);
            // The other sections' sentences were prepared and analysed when they were
            // recorded: only this block and the section's earlier blocks are prepared here.
            QStringList ToPrepare = split_sentences(Text);
            for (const QString& Said : Earlier) {
                ToPrepare << split_sentences(Said);
            }
            Meaning->prepare(ToPrepare);
            const QReadLocker Locker(&_said_lock);
            const auto Owner = _said_owners.constFind(Own);
            Text = Meaning
                       ->drop_repeats(Text, Earlier, _said,
                                      Owner == _said_owners.cend() ? std::nullopt : std::optional<int>(*Owner))
                       .first;
        }
        if (!Name.isEmpty()) {
            std::tie(Text, IsNamed) = limit_name_mentions(Text, Name, Voice, IsNamed);
        }
        Text = fill_contact_placeholders(Text, Contact).trimmed();
        // When the removal has left nothing, the block's original text is tested against this
        // section's earlier blocks. If they said it, the slot becomes empty; if the words repeat
        // another section only, the test fails and the block keeps its original text, as an empty
        // Text is not stored below.
        if (!IsFallback && is_all_said(Text.isEmpty() ? Block.Text : Text, Earlier)) {
            // Every sentence of the block says again what another slot of this section said:
            // the slot stays empty rather than repeat it.
            Block.IsEmpty = true;
            Block.Reason = QStringLiteral("Says only what another part of the section says");
            continue;
        }
        if (!Text.isEmpty()) {
            Block.Text = Text;
        }
        // Reached by kept blocks only: a slot emptied above adds nothing to what later blocks are
        // compared with.
        Earlier << Block.Text;
        Repeats.remember(Block.Text);
    }
    // Takes this section's blocks out of the batch again. They come back through record_written
    // and the written order; left in here, they would be numbered twice when the thread goes on to
    // its next section.
    Repeats.forget_after(OthersOnly);

    QStringList Sentences;
    for (const QString& Said : Earlier) {
        Sentences << split_sentences(Said);
    }
    // Runs even with no sentences left: the section still takes its place in the written order,
    // and the readers of other sections pass over an empty list.
    record_written(Own, Sentences);
}

SectionResult ImportSectionWriter::_section_marker(SectionResult Section, const PlanItem& Item, bool AnySoft) {
    // Comes first because the rules can empty a block, which changes the sorting below. The
    // pointers collected next stay valid because Section.Blocks is not changed after this point.
    _apply_house_rules(Section, Item);

    QList<const GeneratedBlock*> Empty;
    QList<const GeneratedBlock*> Written;
    for (const GeneratedBlock& Block : Section.Blocks) {
        (Block.IsEmpty ? Empty : Written) << &Block;
    }
    // With no written block the section is empty whatever the plan said, and the first block's
    // reason, for example that it waits for the model, becomes the section's.
    if (Written.isEmpty()) {
        Section.Marker = MARKER_EMPTY;
        Section.Reason = Empty.isEmpty() ? QStringLiteral("Nothing written") : Empty.first()->Reason;
        return Section;
    }

    bool Removed = false;
    bool IsFromProfile = false;
    QStringList OutputProblems;
    const QString OutputPrefix = SOFT_OUTPUT + QStringLiteral(": ");
    for (const GeneratedBlock* Block : Written) {
        if (is_profile_fallback(*Block)) {
            // Told by its own mark, not as a check that failed.
            IsFromProfile = true;
            continue;
        }
        // Removed facts are recognised by phrases inside the hard entries. Whoever rewords those
        // entries has to change these phrases too, or the reason is silently lost.
        for (const QString& Entry : Block->Hard) {
            Removed = Removed || Entry.contains(QStringLiteral("no invented")) ||
                      Entry.contains(QStringLiteral("nothing from the source")) ||
                      Entry.contains(QStringLiteral("not copied"));
        }
        // Only entries that start with the output prefix are kept, with the prefix cut off.
        // Paragraphs split from one draft carry the same entries, so duplicates are dropped.
        for (const QString& Entry : Block->Soft) {
            if (Entry.startsWith(OutputPrefix)) {
                append_once(OutputProblems, {Entry.mid(OutputPrefix.size())});
            }
        }
    }

    const QStringList PlanMarkers = {MARKER_FILLED, MARKER_PARTIAL, MARKER_REVIEW};
    // The plan's marker is the starting point if it is one of these three; any other becomes
    // MARKER_FILLED. The steps below then only lower it.
    QString Marker = PlanMarkers.contains(Item.Marker) ? Item.Marker : MARKER_FILLED;
    QStringList Reasons;
    if (IsFromProfile) {
        Marker = MARKER_REVIEW;
        Reasons << FALLBACK_REASON;
    }
    if (!OutputProblems.isEmpty()) {
        Marker = MARKER_REVIEW;
        Reasons << QStringLiteral("Automatic check still failing after rewriting: ") + OutputProblems.join(u"; ");
    } else if (AnySoft) {
        // Given only when no output problem was named, since that reason already says more exactly
        // what failed. The reasons after it are added independently, so several can stand side by
        // side.
        Marker = MARKER_REVIEW;
        Reasons << QStringLiteral("Structure or tone differs from the source");
    }
    if (Removed) {
        Marker = MARKER_REVIEW;
        Reasons << QStringLiteral("Some sentences were removed because they contained facts we do not hold");
    }
    if (!Empty.isEmpty()) {
        Marker = MARKER_REVIEW;
        // The count covers all empty blocks but the reason is the first one's: with two empty
        // blocks the text starts "2 paragraph(s) could not be written".
        Reasons << QString::number(Empty.size()) + QStringLiteral(" paragraph(s) could not be written \u2014 ") +
                       Empty.first()->Reason;
    }
    // A lint issue to be marked lowers a filled section to partial; a section already up for
    // review keeps that marker.
    if (Marker == MARKER_FILLED && std::any_of(Section.Lint.cbegin(), Section.Lint.cend(),
                                               [](const LintIssue& Issue) { return Issue.Handling == FIX_MARK; })) {
        Marker = MARKER_PARTIAL;
    }
    Section.Marker = Marker;
    Section.Reason = Reasons.isEmpty() ? Item.Reason : Reasons.join(u"; ");
    return Section;
}

namespace {

// A key that occurs twice keeps its last value, as insert replaces.
FactMap fact_map(const FactList& Facts) {
    FactMap Map;
    for (const auto& [Key, Value] : Facts) {
        Map.insert(Key, Value);
    }
    return Map;
}

GeneratedBlock waiting_block(int Index, const QString& Kind, const QString& Reason) {
    GeneratedBlock Block{Index, Kind};
    Block.IsEmpty = true;
    Block.Reason = Reason;
    return Block;
}

QStringList coaching(const QList<LintIssue>& Issues) {
    QStringList Lines;
    for (const LintIssue& Issue : Issues) {
        Lines << Issue.Coaching;
    }
    return Lines;
}

// One paragraph block per blank-line-separated piece of Draft, tied to no source item.
void append_paragraphs(SectionResult& Section, const Validation& Draft) {
    static const QRegularExpression BREAK(QStringLiteral("\\n\\s*\\n"));
    for (const QString& Piece : Draft.Text.split(BREAK)) {
        if (Piece.trimmed().isEmpty()) {
            continue;
        }
        GeneratedBlock Block{-1, QStringLiteral("paragraph"), Piece.trimmed()};
        // The checks ran on the whole draft, so every paragraph carries all its failures, not just
        // its own.
        Block.Soft = Draft.Soft;
        Block.Hard = Draft.Hard;
        Section.Blocks << Block;
    }
}

bool is_usable(const std::optional<Validation>& Best) {
    return Best && !Best->IsDiscarded;
}

}  // namespace

// Writes one block per prose item that has a pattern; Index is the item's place in the source body
// and ties the block to it. Items go one after another, because each prompt names what the section
// has said so far.
SectionResult ImportSectionWriter::write_from_pattern(PlanItem Item, OutlineNode Node) {
    const QStringList PROSE_KINDS = {QStringLiteral("paragraph"), QStringLiteral("bullet"), QStringLiteral("number")};
    // The places of the prose items: a long section's body is not copied.
    const QList<BodyItem>& Items = std::as_const(Node.Body);
    QList<int> Prose;
    for (int Index = 0; Index < Items.size(); ++Index) {
        const BodyItem& Body = Items[Index];
        // The patterns are dereferenced below without another test, so an item without one must be
        // kept out here.
        if (PROSE_KINDS.contains(Body.Kind) && Body.Pattern) {
            Prose.append(Index);
        }
    }
    if (Prose.isEmpty()) {
        // Two paragraphs of 150 words at most are not checked here, merely asked for;
        // write_from_blueprint begins the section itself, so nothing has been begun before this
        // return.
        return write_from_blueprint(std::move(Item), Node.Heading, 2, 150);
    }
    const auto Third = std::count_if(Prose.cbegin(), Prose.cend(),
                                     [&Items](int Index) { return Items[Index].Pattern->Voice == VOICE_THIRD; });
    // A strict majority decides one voice for the whole section: two third-person items of three
    // give 4 > 3 and VOICE_THIRD, two of four give 4 > 4 and VOICE_WE.
    begin_section(Item, Third * 2 > Prose.size() ? VOICE_THIRD : VOICE_WE);
    SectionResult Section{Item.SourceId};
    bool AnySoft = false;

    // The profile's own words stand in once per section, never once per paragraph.
    bool IsFallbackPlaced = false;
    for (const int Index : std::as_const(Prose)) {
        const BodyItem& Body = Items[Index];
        const FactList Facts = facts_for_role(Item.FactsUsed, Body.Pattern->Role, Item.OrgKey);
        const QString Kind = Body.Kind;
        const PromptFn Prompt = [&](const QStringList& FailedChecks) {
            return build_pattern_prompt(
                Node.Heading, Item.OrgKey, *Body.Pattern, Facts,
                {Kind, Body.Items, Body.WordsPerItem, FailedChecks, SkillText, _already_said()});
        };
        const CheckFn Check = [&](const QString& Raw) {
            ParagraphChecks Checks;
            Checks.Pattern = Body.Pattern;
            Checks.ForeignNames = ForeignNames;
            Checks.Kind = Kind;
            Checks.ExpectedItems = Body.Items;
            Checks.SourceHashes = &SourceHashes;
            Checks.Heading = Node.Heading;
            return validate_generated_paragraph(Raw, Allowed, Checks);
        };
        const auto [Best, Issues, IsUnavailable] = _write_one(Prompt, Check, Item.OrgKey, fact_map(Facts));
        if (IsUnavailable) {
            Section.IsModelUnavailable = true;
            Section.Blocks << waiting_block(Index, Kind, _waiting_reason());
            continue;
        }
        if (!is_usable(Best)) {
            // After one fallback has been placed, later failures pass no facts, so the profile
            // text is not repeated. An empty fallback does not count as placed, and the next
            // failed item tries with the facts again.
            const GeneratedBlock Fallback = import_generation::_fallback_block(
                Index, Kind, IsFallbackPlaced ? FactList() : (Item.FactsUsed.isEmpty() ? Facts : Item.FactsUsed),
                QStringLiteral("Could not write this paragraph from your data"), _earlier_sentences());
            IsFallbackPlaced = IsFallbackPlaced || !Fallback.IsEmpty;
            Section.Blocks << Fallback;
            continue;
        }
        Section.Lint << Issues;
        AnySoft = AnySoft || !Best->Soft.isEmpty();
        GeneratedBlock Block{Index, Kind, Best->Text};
        Block.Soft = Best->Soft;
        Block.Hard = Best->Hard;
        Block.Notes = coaching(Issues);
        Section.Blocks << Block;
    }
    return _section_marker(std::move(Section), Item, AnySoft);
}

SectionResult ImportSectionWriter::write_answer(PlanItem Item, Requirement Asked, int TargetWords) {
    begin_section(Item);
    SectionResult Section{Item.SourceId};
    const FactList Facts = facts_for_role(Item.FactsUsed, QStringLiteral("detail"), Item.OrgKey);
    const bool IsList = Asked.Format == QStringLiteral("bullets");
    const bool IsFigure = Asked.Format == QStringLiteral("figure");
    const QString Kind = IsList ? QStringLiteral("bullet") : QStringLiteral("paragraph");
    // Clamped before the cast: a limit of 3000000000 becomes 2147483647 instead of a wrapped
    // number. Zero stands for no limit in the tests below.
    const int LimitMax = static_cast<int>(std::min<qint64>(Asked.LimitMax, std::numeric_limits<int>::max()));

    const PromptFn Prompt = [&](const QStringList& FailedChecks) {
        return build_requirement_prompt(Asked, Item.OrgKey, Facts,
                                        {FailedChecks, SkillText, TargetWords, _already_said()});
    };
    const CheckFn Check = [&](const QString& Raw) {
        ParagraphChecks Checks;
        Checks.ForeignNames = ForeignNames;
        Checks.Kind = Kind;
        Checks.Heading = Item.Heading;
        // A list is checked without its limit and is trimmed after the best draft has been chosen.
        if (!IsList) {
            Checks.LimitUnit = Asked.LimitUnit;
            Checks.LimitMax = LimitMax;
            Checks.MustCover = Asked.MustCover;
            Checks.AllowParagraphs = true;
        }
        Validation Result = validate_generated_paragraph(Raw, Allowed, Checks);
        // Words where the question asks for a figure are no answer to it: asked again.
        if (IsFigure && !Result.IsDiscarded && !reads_as_figure(Result.Text)) {
            // Discarding makes the loop ask again, and HARD_FIGURE names the failure in the next
            // prompt. It also lets the code below tell a reply in words from one that was unusable
            // for another reason.
            Result.IsDiscarded = true;
            Result.Hard << HARD_FIGURE;
        }
        return Result;
    };
    auto [Best, Issues, IsUnavailable] = _write_one(Prompt, Check, Item.OrgKey, fact_map(Facts));
    if (IsUnavailable) {
        Section.IsModelUnavailable = true;
        Section.Blocks << waiting_block(-1, Kind, _waiting_reason());
        return _section_marker(std::move(Section), Item, false);
    }
    if (!is_usable(Best) && IsFigure) {
        // The profile's prose is no figure either: the field waits for the writer.
        const bool IsWords = Best && Best->Hard.contains(HARD_FIGURE);
        Section.Blocks << waiting_block(-1, Kind, IsWords ? FIGURE_ONLY_REASON : FIGURE_UNKNOWN_REASON);
        return _section_marker(std::move(Section), Item, false);
    }
    if (!is_usable(Best)) {
        GeneratedBlock Block = import_generation::_fallback_block(
            -1, QStringLiteral("paragraph"), Item.FactsUsed.isEmpty() ? Facts : Item.FactsUsed,
            QStringLiteral("Could not answer this question from your data"), _earlier_sentences());
        // Fallback text has not been through the checker, so the limit is applied to it here.
        if (!Block.Text.isEmpty() && LimitMax != 0) {
            Block.Text = trim_to_limit(Block.Text, Asked.LimitUnit, LimitMax).first;
        }
        Section.Blocks << Block;
        return _section_marker(std::move(Section), Item, false);
    }
    if (IsList && LimitMax != 0) {
        const auto [Trimmed, WasTrimmed] = trim_to_limit(Best->Text, Asked.LimitUnit, LimitMax);
        if (WasTrimmed) {
            Best->Text = Trimmed;
            Best->WasTrimmed = true;
        }
    }
    Section.Lint << Issues;
    if (IsList) {
        GeneratedBlock Block{-1, Kind, Best->Text.trimmed()};
        Block.Soft = Best->Soft;
        Block.Hard = Best->Hard;
        Section.Blocks << Block;
    } else {
        append_paragraphs(Section, *Best);
    }
    if (Best->WasTrimmed) {
        Section.Notes << QStringLiteral("Trimmed to the ") + Asked.limit_text() + QStringLiteral(" limit");
    }
    // Trimming counts as a soft failure, so a cut answer is put up for review even when its Soft
    // list is empty, unless no written block is left.
    return _section_marker(std::move(Section), Item, !Best->Soft.isEmpty() || Best->WasTrimmed);
}

// One request covers the whole section, and the reply is split into paragraph blocks afterwards.
// Paragraphs and Words go into the prompt only; the checker is not given them.
SectionResult ImportSectionWriter::write_from_blueprint(PlanItem Item, QString Heading, int Paragraphs, int Words) {
    begin_section(Item);
    SectionResult Section{Item.SourceId};
    const FactList Facts = facts_for_role(Item.FactsUsed, QStringLiteral("detail"), Item.OrgKey);
    // A section without a key looks up the empty string. When no blueprint is found, the prompt is
    // built with an empty list of parts.
    const SectionBlueprint* Blueprint = find_blueprint(Item.OrgKey.value_or(QString()));
    const QStringList Parts = Blueprint ? Blueprint->Parts : QStringList();

    const PromptFn Prompt = [&](const QStringList& FailedChecks) {
        return build_blueprint_prompt(Heading, Item.OrgKey, Facts, Paragraphs, Words, Parts,
                                      {FailedChecks, SkillText, _already_said()});
    };
    const CheckFn Check = [&](const QString& Raw) {
        ParagraphChecks Checks;
        Checks.ForeignNames = ForeignNames;
        Checks.SourceHashes = &SourceHashes;
        Checks.AllowParagraphs = true;
        Checks.Heading = Heading;
        return validate_generated_paragraph(Raw, Allowed, Checks);
    };
    const auto [Best, Issues, IsUnavailable] = _write_one(Prompt, Check, Item.OrgKey, fact_map(Facts));
    if (IsUnavailable) {
        Section.IsModelUnavailable = true;
        Section.Blocks << waiting_block(-1, QStringLiteral("paragraph"), _waiting_reason());
        return _section_marker(std::move(Section), Item, false);
    }
    if (!is_usable(Best)) {
        Section.Blocks << import_generation::_fallback_block(
            -1, QStringLiteral("paragraph"), Item.FactsUsed.isEmpty() ? Facts : Item.FactsUsed,
            QStringLiteral("Could not write this section from your data"), _earlier_sentences());
        return _section_marker(std::move(Section), Item, false);
    }
    Section.Lint << Issues;
    append_paragraphs(Section, *Best);
    return _section_marker(std::move(Section), Item, !Best->Soft.isEmpty());
}
