// Finishing an import: the output check (on a worker, under a watchdog) with its rewrite
// rounds, the scorecard and the closing toast; what the review asks for (another match,
// writing one or every section again, reading the kept file again as another kind); and the
// rewrite of an imported proposal through the shared generation queue.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <tuple>

#include "platform/ai/ai_model_manager.h"
#include "platform/background.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_progress.h"
#include "screens/proposal_maker/import/import_reader.h"
#include "screens/proposal_maker/import/import_review.h"
#include "screens/proposal_maker/import/import_run.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_drafting.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "services/ai/model_back_off.h"
#include "services/document/anchor_index.h"
#include "services/document/section_reset.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/base/import_kinds.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_expectations.h"
#include "services/import/plan/import_plan_extras.h"
#include "services/profile/import_section_map.h"
#include "services/quality/grantsmanship.h"
#include "utils/clock.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

const QString CHECK_FAILED_NOTE =
    QStringLiteral("The automatic check could not run \u2014 the sections are kept as written.");
const QString CHECK_OVERDUE_NOTE =
    QStringLiteral("The automatic check took too long and was stopped \u2014 the sections are kept as written.");
const QString CHECK_LOG_CONTEXT = QStringLiteral("import output check");
constexpr int FINISH_TOAST_MS = 9000;
constexpr int NO_COPY_MESSAGE_MS = 8000;

// The fact texts of the organisation outline of Profile and Call.
OrgOutline org_outline(const NGOProfile& Profile, const std::optional<GrantCall>& Call) {
    return build_org_outline(OrgContext{&Profile, Call ? &*Call : nullptr, nullptr});
}

}  // namespace

// ---- Finishing a run --------------------------------------------------------------------

void ImportRun::_finish_import_generation() {
    if (!_document.is_alive() || !_document.Open.import_plan()) {
        return;
    }
    _import_progress_overlay()->show_checking();
    _check.start_watchdog();
    try {
        if (check_import_output()) {
            return;  // the result continues the finish
        }
    } catch (const std::exception& Error) {
        log_exception(CHECK_LOG_CONTEXT, Error);
        _document.Open.import_plan()->Notes.append(CHECK_FAILED_NOTE);
    }
    _check.stop_watchdog();
    _complete_import_finish();
}

bool ImportRun::check_import_output() {
    if (!_document.Open.import_plan()) {
        return false;
    }
    const ImportPlan& Plan = *_document.Open.import_plan();
    // One deadline for the reading here and the check on the worker.
    const QDeadlineTimer ReadDeadline(static_cast<qint64>(CHECK_TIME_LIMIT_S * 1000), Qt::PreciseTimer);
    ImportCheckInput Input;
    Input.Deadline = monotonic_seconds() + CHECK_TIME_LIMIT_S;

    const SlotsBySection Slots = slots_from_plan(Plan);
    const OrgOutline Org = org_outline(_document.Open.profile(), _document.Open.grant_call());
    QStringList FactTexts;
    for (const auto& Fact : Org.AllFacts) {
        FactTexts.append(Fact.second);
    }
    Input.Allowed = build_allowed_facts(FactTexts, local_today());

    // Read here: the document belongs to the GUI thread.
    const QTextDocument& Document = _document.Open.text();
    Input.Sections = written_slot_texts(Document, Slots, ReadDeadline);
    QHash<QString, JsonValue> Requirements;
    for (const auto& [SourceId, Data] : plan_extra(Plan, QStringLiteral("requirements")).members()) {
        Requirements.insert(SourceId, Data);
    }
    QHash<QString, QStringList> SlotAnchors;
    for (const auto& [SourceId, List] : Slots) {
        for (const SlotInfo& Slot : List) {
            SlotAnchors[SourceId].append(Slot.Anchor);
        }
    }
    Input.Expectations = expectations_from_plan(Plan, Requirements, SlotAnchors);
    Input.HeadingOrder = section_heading_order(Document);
    Input.ForeignNames = plan_foreign_names(Plan);
    Input.SourceHashes = _landing.source_hashes();
    Input.OrgName = _document.Open.profile().NGOName;
    Input.Meaning = _import_meaning;
    _check.start(std::move(Input));
    return true;
}

void ImportRun::_on_import_output_checked(const std::optional<DocumentCheck>& Check, const QString& Error) {
    if (!_document.Open.import_plan()) {
        return;
    }
    // The checking phase is over; a round started below runs its own watchdog when it ends.
    _check.stop_watchdog();
    bool IsRoundStarted = false;
    if (!Check) {
        log_exception(CHECK_LOG_CONTEXT, Error);
        _document.Open.import_plan()->Notes.append(CHECK_FAILED_NOTE);
    } else {
        if (Check->IsTimedOut) {
            _document.Open.import_plan()->Notes.append(check_timeout_note());
        }
        try {
            IsRoundStarted = _recheck_import_output(*Check);
        } catch (const std::exception& Failure) {
            log_exception(CHECK_LOG_CONTEXT, Failure);
            if (_document.Open.import_plan()) {
                _document.Open.import_plan()->Notes.append(CHECK_FAILED_NOTE);
            }
        }
    }
    if (!IsRoundStarted) {
        _complete_import_finish();
    }
}

void ImportRun::_on_import_check_overdue() {
    if (!_document.is_alive()) {
        return;
    }
    ImportProgressOverlay* Progress = _progress.current();
    if (!Progress || Progress->phase() != ImportProgressOverlay::PHASE_CHECKING) {
        return;
    }
    Progress->finish();
    _status.show_message(QString());
    // The check still running is given up: its result, whenever it comes, is dropped.
    _check.drop();
    if (!_document.Open.import_plan()) {
        return;
    }
    _document.Open.import_plan()->Notes.append(CHECK_OVERDUE_NOTE);
    _landing.save_plan();
    _complete_import_finish();
    _resume_import_after_check();
}

bool ImportRun::_recheck_import_output(const DocumentCheck& Check) {
    ImportPlan& Plan = *_document.Open.import_plan();
    if (Check.is_passed()) {
        return false;
    }
    if (!_import_retries) {
        _import_retries = std::make_shared<ImportRetryBudget>();
    }
    const SlotsBySection Slots = slots_from_plan(Plan);
    QStringList Failing = rewritable_sections(Check, Slots, *_import_retries);
    // A section holding anything but what the program wrote there holds the writer's words:
    // never cleared, its problems are recorded instead (read now, not when the check began).
    // A section waiting for the model is written when it answers again, not in this round.
    const QStringList Waiting = waiting_import_sections(Plan);
    // What every failing section holds now, read through the document's anchor index.
    const AnchorIndex& Anchors = AnchorIndex::of(_document.Open.text());
    SlotsBySection FailingSlots;
    for (const QString& SourceId : Failing) {
        FailingSlots.append({SourceId, section_slots(Slots, SourceId)});
    }
    QHash<QString, QStringList> Held;
    for (const auto& [SourceId, Texts] : Anchors.written_slot_texts(FailingSlots)) {
        Held.insert(SourceId, Texts);
    }
    DocumentCheck OfTheWriter;
    Failing.removeIf([&](const QString& SourceId) {
        const PlanItem* Item = Plan.item(SourceId);
        if (Waiting.contains(SourceId)) {
            return true;
        }
        const QStringList Texts = Held.value(SourceId);
        if ((Item != nullptr && is_kept_as_typed(Item->Reason)) || !holds_only_program_text(Plan, SourceId, Texts)) {
            for (const QString& Problem : Check.problems_of(SourceId)) {
                OfTheWriter.add(SourceId, Problem);
            }
            return true;
        }
        return false;
    });
    // Sections are cleared only when a run can start to write them again.
    if (!Failing.isEmpty() && _import_recheck_round < MAX_RECHECK_ROUNDS && _can_rewrite_automatically() &&
        !_is_import_writing()) {
        ++_import_recheck_round;
        record_check_problems(Plan, OfTheWriter);
        QHash<QString, QStringList> Feedback;
        for (const QString& SourceId : Failing) {
            _import_retries->add(SourceId);
            Feedback.insert(SourceId, feedback_lines(Check.problems_of(SourceId)));
        }
        _status.show_message(QStringLiteral("Checking the result \u2014 %1 section(s) did not pass; "
                                            "writing them again\u2026")
                                 .arg(Failing.size()),
                             0);
        _reset_import_sections(Failing, Slots, [this, Feedback](const QSet<QString>& OnlyIds) {
            _start_import_rewrite(OnlyIds, Feedback);
        });
        return true;
    }
    record_check_problems(Plan, Check);
    return false;
}

void ImportRun::_complete_import_finish() {
    if (!_document.Open.import_plan()) {
        return;
    }
    // No round follows: the outline's nodes are read again should the writer ask for one.
    _import_nodes.reset();
    _import_nodes_plan.reset();
    _import_nodes_packed.clear();
    const JsonValue BodySize = plan_extra(*_document.Open.import_plan(), QStringLiteral("body_size_pt"));
    _landing.unify_body_size(BodySize.is_null() ? std::nullopt : std::optional<double>(BodySize.to_double()));
    _landing.refresh_contents();
    // The scorecard reads every section again and the plan's store writes it whole: in a long
    // proposal each holds the window about as long as all of the above, so each follows in a
    // turn of its own. The overlay says "Checking" until the last.
    _finishing_plan = _document.Open.import_plan();
    _finishing_document = &_document.Open.text();
    _finishing_step = 0;
    _import_finish_store_timer->start(0);
}

void ImportRun::_store_finished_import() {
    // Another proposal or another landing came meanwhile, or a run began that ends here again.
    if (!_document.is_alive() || !_finishing_plan || _finishing_plan != _document.Open.import_plan() ||
        _finishing_document != &_document.Open.text() || _is_import_writing()) {
        _finishing_plan.reset();
        return;
    }
    const std::shared_ptr<ImportPlan> Finished = _finishing_plan;
    ImportPlan& Plan = *Finished;
    if (_finishing_step++ == 0) {
        _update_import_score_line(Plan, [this] { _import_finish_store_timer->start(0); });
        return;
    }
    _finishing_plan.reset();
    _stop_import_progress();
    // The plan goes with the record, and the page is written in slices, both on the save's
    // worker, as while the run wrote.
    if (_document.Open.record()) {
        _document.Open.edit_record([&Plan](Proposal& Record) { Record.ImportPlanJson = Plan.to_json(); });
    }
    _saving.save_in_background();
    _status.show_message(QString());
    _review.repaint_markers();
    const QPointer<ImportRun> Self(this);
    const QStringList Waiting = waiting_import_sections(Plan);
    // Sections whose own words were kept are named once, in the toast that ends the run.
    const QStringList Kept = std::exchange(_import_kept_as_typed, QStringList());
    const QString KeptLine = Kept.isEmpty() ? QString() : QStringLiteral(" ") + kept_as_typed_message(Kept);
    if (!Waiting.isEmpty()) {
        // Nothing says "written" for sections the model never wrote: the writer reads why,
        // in the server's words, and the sections are written once it answers again.
        const bool IsMemory = is_memory_refusal(Plan, Waiting);
        // Every section failed on the server's own error: it is not asked again at the poll's
        // pace either, but further and further apart, as long as it keeps failing.
        const bool IsServerFailing = !IsMemory && is_server_failure(Plan, Waiting);
        const bool IsBackOff = IsMemory || IsServerFailing;
        const bool IsSameProposal = _import_memory_proposal_id == _document.Open.id();
        _import_memory_refusals = IsBackOff ? (IsSameProposal ? _import_memory_refusals : 0) + 1 : 0;
        _import_memory_proposal_id = _document.Open.id();
        if (IsBackOff) {
            // The machine said it cannot hold the model: asking again at the poll's pace
            // would load it for nothing. A few tries further and further apart, then the
            // writer's "Try again"; the writer is told once.
            _import_wait_poll_timer->stop();
            if (_is_ai_on() && (IsServerFailing || _import_memory_refusals <= MEMORY_RETRY_ROUNDS)) {
                _import_memory_retry_timer->start(back_off_ms(_memory_retry_base_ms, _import_memory_refusals));
            }
            if (_import_memory_refusals > 1) {
                return;
            }
        } else if (_is_ai_on()) {
            _import_wait_poll_timer->start();
        }
        // The one toast of the round names the sections the model stopped on too.
        if (_midway_toast) {
            _midway_toast->dismiss();
        }
        show_toast(
            _document.Screen, import_waiting_message(Plan, Waiting) + KeptLine, QStringLiteral("warning"),
            IsBackOff ? QStringLiteral("Try again") : QStringLiteral("View report"),
            [Self, IsBackOff] {
                if (!Self) {
                    return;
                }
                if (IsBackOff) {
                    Self->_try_memory_refusal_again();
                } else {
                    Self->_review.open_report();
                }
            },
            FINISH_TOAST_MS);
        return;
    }
    _import_memory_refusals = 0;
    int NeedLook = 0;
    for (const auto& [Marker, Count] : Plan.counts()) {
        if (Marker == MARKER_REVIEW || Marker == MARKER_EMPTY) {
            NeedLook += Count;
        }
    }
    if (NeedLook == 0) {
        return;
    }
    show_toast(
        _document.Screen,
        QStringLiteral("Import written \u2014 ") + Plan.summary_text() +
            QStringLiteral(". Check the \u26A0 sections before you send it.") + KeptLine,
        QStringLiteral("info"), QStringLiteral("View report"),
        [Self] {
            if (Self) {
                Self->_review.open_report();
            }
        },
        FINISH_TOAST_MS);
}

namespace {

// One section's text as the scorecard reads it.
struct ScoredSection {
    QString SourceId;
    QString Heading;
    std::optional<QString> OrgKey;
    QString Text;
};

// The scorecard's line for Sections: the house rules and the score of each, then of the whole.
std::optional<QString> score_line_of(const QList<ScoredSection>& Sections, const AIWritingPreferences& Preferences,
                                     const QStringList& Terms, const FactMap& Facts) {
    QList<SectionScore> Scores;
    for (const ScoredSection& Section : Sections) {
        const QList<LintIssue> Issues = grantsmanship_lint(Section.Text, Section.OrgKey, &Preferences, Terms, Facts);
        Scores.append(
            score_section(Section.SourceId, Section.Heading, Section.OrgKey, Section.Text, Facts, Issues, Terms));
    }
    const auto [Average, Raise] = score_proposal(Scores);
    return score_line(Average, Raise);
}

}  // namespace

void ImportRun::_update_import_score_line(ImportPlan& Plan, std::function<void()> Then) {
    // The sections' texts are taken here, in one walk of the page; the rules and scores, which
    // in a long proposal take longer than a turn of the window, run on a thread of their own.
    const QTextDocument& Document = _document.Open.text();
    const auto Ranges = section_ranges(Document);
    FactMap Facts;
    for (const auto& [Name, Text] : org_outline(_document.Open.profile(), _document.Open.grant_call()).AllFacts) {
        Facts.insert(Name, Text);
    }
    const std::optional<GrantCall>& Call = _document.Open.grant_call();
    QStringList Terms = grant_call_terms(Call ? &*Call : nullptr);
    QList<ScoredSection> Sections;
    for (const PlanItem& Item : Plan.Items) {
        const std::optional<std::pair<int, int>> Range = find_section_range(Ranges, Item.SourceId);
        if (!Range) {
            continue;
        }
        QStringList Parts;
        QTextBlock Block = Document.findBlockByNumber(Range->first + 1);
        for (int Number = Range->first + 1; Number <= Range->second && Block.isValid(); ++Number) {
            Parts.append(without_zero_width(Block.text()));
            Block = Block.next();
        }
        QString Text = Parts.join(QLatin1Char(' ')).trimmed();
        if (!Text.isEmpty()) {
            Sections.append({Item.SourceId, Item.Heading, Item.OrgKey, std::move(Text)});
        }
    }
    const std::shared_ptr<ImportPlan> Scored = _finishing_plan;
    BackgroundOptions Options;
    Options.IsStillCurrent = [this, Scored] { return _finishing_plan == Scored; };
    run_in_background(
        this, std::move(Options),
        [Sections = std::move(Sections), Preferences = _document.Open.profile().AIPreferences, Terms = std::move(Terms),
         Facts = std::move(Facts)] { return score_line_of(Sections, Preferences, Terms, Facts); },
        [Scored, Then = std::move(Then)](const std::optional<QString>& Line) {
            if (Line && Scored) {
                set_plan_extra(*Scored, QStringLiteral("score_line"), JsonValue(*Line));
            }
            Then();
        });
}

// ---- Writing sections again -------------------------------------------------------------

void ImportRun::_change_import_match(const QString& SourceId, const QString& Key) {
    if (!_document.Open.import_plan()) {
        return;
    }
    ImportPlan& Plan = *_document.Open.import_plan();
    const QHash<QString, OutlineNode> Nodes = nodes_by_id(plan_extra(Plan, QStringLiteral("outline")));
    const auto Node = Nodes.constFind(SourceId);
    if (Node == Nodes.constEnd()) {
        return;
    }
    const OrgOutline Org = org_outline(_document.Open.profile(), _document.Open.grant_call());
    if (!accept_match(Plan, SourceId, Key, *Node, Org)) {
        return;
    }
    _landing.save_plan();
    _regenerate_import_section(SourceId, true);
}

void ImportRun::_reset_import_sections(const QStringList& SourceIds, const SlotsBySection& Slots,
                                       std::function<void(const QSet<QString>& OnlyIds)> Then) {
    _pending_reset = PendingReset{
        SourceIds, Slots, {}, std::move(Then), &_document.Open.text(), _document.Open.import_plan(), std::nullopt};
    // The first sections go in a turn of their own, after the check's result.
    _import_reset_timer->start(0);
}

qsizetype import_reset_slots_after(qsizetype Slots, qint64 TurnMs) {
    if (TurnMs * 2 < IMPORT_RESET_TURN_MS) {
        return Slots * 2;
    }
    if (TurnMs > IMPORT_RESET_TURN_MS) {
        return std::max<qsizetype>(IMPORT_RESET_SLOTS_PER_TURN, Slots / 2);
    }
    return Slots;
}

void ImportRun::_reset_next_import_sections() {
    if (!_pending_reset) {
        return;
    }
    PendingReset& Pending = *_pending_reset;
    QTextDocument* Document = &_document.Open.text();
    if (!_document.is_alive() || Pending.Document != Document || _document.Open.import_plan() != Pending.Plan ||
        !Pending.Plan) {
        _pending_reset.reset();
        return;
    }
    if (!Pending.Revision) {
        // The review tints keep a cursor on every tinted block, and the document moves each
        // of its cursors at every insertion: with them a reset of a long proposal costs its
        // blocks times its slots. They go, in a turn of their own, and are painted again
        // after the reset.
        _review.clear_markers();
        Pending.Revision = -1;
        _import_reset_timer->start(0);
        return;
    }
    // This turn's sections, read from the live document through its anchor index before the
    // turn's edit; reset from the last in the document to the first, so what was read stays
    // true for each.
    const AnchorIndex& Anchors = AnchorIndex::of(*Document);
    QList<std::tuple<int, QString, std::pair<int, int>, QHash<QString, QTextBlock>>> Turn;
    qsizetype SlotsThisTurn = 0;
    QElapsedTimer TurnClock;
    TurnClock.start();
    while (!Pending.SourceIds.isEmpty() && SlotsThisTurn < Pending.SlotsPerTurn) {
        const QString SourceId = Pending.SourceIds.takeFirst();
        const QList<SlotInfo> SectionSlots = section_slots(Pending.Slots, SourceId);
        const std::optional<std::pair<int, int>> Range = Anchors.section_range(SourceId);
        if (!Range || SectionSlots.isEmpty()) {
            continue;
        }
        // Words the writer typed since the check stay, and the section is not written again.
        const auto Held = Anchors.written_slot_texts({{SourceId, SectionSlots}});
        if (!holds_only_program_text(*Pending.Plan, SourceId, Held.isEmpty() ? QStringList() : Held.first().second)) {
            continue;
        }
        QHash<QString, QTextBlock> Blocks;
        for (const SlotInfo& Slot : SectionSlots) {
            const QTextBlock Block = Anchors.block_of(Slot.Anchor);
            if (Block.isValid()) {
                Blocks.insert(Slot.Anchor, Block);
            }
        }
        SlotsThisTurn += SectionSlots.size();
        Turn.append({Range->first, SourceId, *Range, Blocks});
    }
    std::sort(Turn.begin(), Turn.end(),
              [](const auto& Left, const auto& Right) { return std::get<0>(Left) > std::get<0>(Right); });
    if (!Turn.isEmpty()) {
        // One undo step for the whole reset: each turn joins the last one's edit, unless the
        // writer changed the document in between.
        QTextCursor Pass(Document);
        if (*Pending.Revision == Document->revision()) {
            Pass.joinPreviousEditBlock();
        } else {
            Pass.beginEditBlock();
        }
        for (const auto& [Start, SourceId, Range, Blocks] : Turn) {
            reset_section_slots(*Document, SourceId, section_slots(Pending.Slots, SourceId), {{SourceId, Range}},
                                Blocks);
            Pending.Reset.insert(SourceId);
        }
        Pass.endEditBlock();
        Pending.Revision = Document->revision();
        Pending.SlotsPerTurn = import_reset_slots_after(Pending.SlotsPerTurn, TurnClock.elapsed());
    }
    if (!Pending.SourceIds.isEmpty()) {
        _import_reset_timer->start(0);
        return;
    }
    PendingReset Done = std::move(*_pending_reset);
    _pending_reset.reset();
    _review.repaint_markers();
    if (Done.Then) {
        Done.Then(Done.Reset);
    }
}

bool ImportRun::_is_import_rewrite_blocked() const {
    // A check in flight counts as part of the run: its result may reset sections.
    return _is_import_writing() || _check.is_running_for_shown_document();
}

void ImportRun::_regenerate_import_section(const QString& SourceId, bool IsConfirmed) {
    if (!_document.Open.import_plan() || _is_import_rewrite_blocked()) {
        return;
    }
    const PlanItem* Item = _document.Open.import_plan()->item(SourceId);
    if (!Item) {
        return;
    }
    const QString Heading = Item->Heading;
    if (!IsConfirmed &&
        ask_question(_document.Screen, QStringLiteral("Write this section again"),
                     QStringLiteral("Write \u201C") + (Heading.isEmpty() ? QStringLiteral("this section") : Heading) +
                         QStringLiteral("\u201D again from your Profile? Your edits to it will be replaced (a version "
                                        "is saved first).")) != QMessageBox::Yes) {
        return;
    }
    _saving.create_version(QStringLiteral("Before writing again \u00B7 ") + (Heading.isEmpty() ? SourceId : Heading),
                           VERSION_TRIGGER_AUTO_REGENERATE);
    _import_recheck_round = 0;
    if (_import_retries) {
        _import_retries->forget(SourceId);
    }
    // The section keeps its words until the rewrite replaces them.
    note_kept_slot_words(*_document.Open.import_plan(), _document.Open.text(), QSet<QString>{SourceId});
    if (PlanItem* Written = _document.Open.import_plan()->item(SourceId)) {
        Written->IsChecked = false;
    }
    _start_import_rewrite({SourceId});
}

void ImportRun::_regenerate_all_import_sections() {
    if (!_document.Open.import_plan() || _is_import_rewrite_blocked()) {
        return;
    }
    ImportPlan& Plan = *_document.Open.import_plan();
    // Sections holding the writer's own words stay as they are, as the import's own runs keep
    // them; the question names them.
    SlotsBySection Written;
    const SlotsBySection Slots = slots_from_plan(Plan);
    for (const PlanItem& Item : Plan.Items) {
        if (Item.Action == ACTION_FILL_AI) {
            Written.append({Item.SourceId, section_slots(Slots, Item.SourceId)});
        }
    }
    QHash<QString, QStringList> Held;
    for (const auto& [SourceId, Texts] : AnchorIndex::of(_document.Open.text()).written_slot_texts(Written)) {
        Held.insert(SourceId, Texts);
    }
    QSet<QString> Ids;
    QStringList Kept;
    for (const auto& [SourceId, SectionSlots] : Written) {
        const PlanItem* Item = Plan.item(SourceId);
        if ((Item != nullptr && is_kept_as_typed(Item->Reason)) ||
            !holds_only_program_text(Plan, SourceId, Held.value(SourceId))) {
            const QString Named =
                Item != nullptr ? QStringLiteral("\u201C") + Item->Heading + QStringLiteral("\u201D") : QString();
            if (!Named.isEmpty() && !Kept.contains(Named)) {
                Kept.append(Named);
            }
            continue;
        }
        Ids.insert(SourceId);
    }
    const QString ImportedFrom = _document.Open.record() ? _document.Open.record()->ImportedFrom : QString();
    QString Cause = QStringLiteral("Each section is rewritten from \"") + _document.Open.profile().NGOName +
                    QStringLiteral("\" in the structure and tone of ") + ImportedFrom + QStringLiteral(".");
    if (!Kept.isEmpty()) {
        Cause += QStringLiteral(" The sections you wrote yourself stay as they are: ") +
                 Kept.join(QStringLiteral(", ")) + QStringLiteral(".");
    }
    const QString Text = build_error_details(
        QStringLiteral("Write every section of this imported proposal again?"), Cause,
        QStringLiteral("A version is saved first \u2014 \U0001F552 History restores the current text."));
    if (show_message(QMessageBox::Warning, _document.Screen, QStringLiteral("Write the imported proposal again"), Text,
                     QString(), QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes) {
        return;
    }
    _saving.create_version(QStringLiteral("Before AI regenerate \u00B7 imported ") + ImportedFrom,
                           VERSION_TRIGGER_AUTO_POLISH);
    _import_recheck_round = 0;
    // A budget of its own: threads of a retired run that are still ending spend the old one.
    _import_retries = std::make_shared<ImportRetryBudget>();
    // Each section keeps its words until its rewrite replaces them: a model that fails
    // leaves the page as it was.
    note_kept_slot_words(Plan, _document.Open.text(), Ids);
    _landing.save_plan();
    _start_import_rewrite(Ids);
}

void ImportRun::_start_import_rewrite(const QSet<QString>& OnlyIds, const QHash<QString, QStringList>& Feedback) {
    // Whatever a check still pending found no longer stands.
    _check.drop();
    _start_import_generation_from_plan(OnlyIds, Feedback);
}

// ---- Reading the kept file again --------------------------------------------------------

bool ImportRun::_reread_import_as(const QString& Kind) {
    OpenProposal& Open = _document.Open;
    const bool IsScenarioKind =
        Kind == READ_AS_OWN || std::any_of(SCENARIO_SHORT_LABELS.cbegin(), SCENARIO_SHORT_LABELS.cend(),
                                           [&](const auto& Entry) { return Entry.first == Kind; });
    if (!Open.record() || !IsScenarioKind || is_import_read_pending(_reader, _landing)) {
        return false;
    }
    const std::optional<QString> Copy = _review.source_copy();
    if (!Copy) {
        _status.show_message(
            QStringLiteral("The original file is no longer kept \u2014 import it again with \U0001F4E5 Import."),
            NO_COPY_MESSAGE_MS);
        return false;
    }
    _retire_import_generation(WaitingStore::ON_WORKER);
    _stop_import_progress();
    // A check still pending concerns the document about to be rebuilt.
    _check.drop();
    Open.set_profile(_document.Services.Profiles.get_or_create(Open.organization_id()));
    const std::optional<qint64> GrantCallId = Open.record()->GrantCallId;
    std::optional<GrantCall> Call;
    if (GrantCallId) {
        Call = _document.Services.GrantCalls.get_by_id(*GrantCallId);
    }
    ImportReadRequest Request;
    Request.FilePath = *Copy;
    Request.Context = make_import_context(Open.profile(), Call, GrantCallId);
    Request.ForcedKind = Kind;
    Request.RereadProposalId = Open.id();
    Request.RereadTitle = Open.record()->Title;
    Request.ThemeName = Open.record()->ThemeName;
    Request.KeepsSourceFormatting = Open.record()->PreserveSourceFormatting;
    if (!_reader.start_read(Request)) {
        return false;
    }
    // The user knows the file by the name it was imported from, not by the copy's.
    if (!Open.record()->ImportedFrom.isEmpty()) {
        _reader.show_busy(true, Open.record()->ImportedFrom);
    }
    return true;
}

// ---- Rewriting an imported proposal through the generation queue ------------------------

QStringList ImportRun::_recognised_imported_section_names() const {
    QStringList Names;
    for (const SectionStatus& Section : flatten_sections(_document.Open.sections())) {
        if (Section.IsPresent && Section.HeadingBlock) {
            Names.append(Section.Name);
        }
    }
    return Names;
}

void ImportRun::_regenerate_imported_proposal() {
    const QString ImportedFrom = _document.Open.record() ? _document.Open.record()->ImportedFrom : QString();
    const QStringList SectionNames = _recognised_imported_section_names();
    if (SectionNames.isEmpty()) {
        show_message(
            QMessageBox::Information, _document.Screen, QStringLiteral("AI Polish All"),
            build_error_details(
                QStringLiteral("There are no recognised sections to regenerate yet."),
                QStringLiteral("Nothing in ") + ImportedFrom +
                    QStringLiteral(" was detected as a proposal section heading, so there is nothing to rewrite "
                                   "section by section."),
                QStringLiteral("Tick the sections you want in the \U0001F4CB Sections tab (or select a heading and "
                               "apply H1), then click \u2728 AI Polish All again.")));
        return;
    }
    if (_drafting.is_generating()) {
        return;
    }
    const std::optional<GrantCall>& Call = _document.Open.grant_call();
    const QString Cause =
        QStringLiteral("Every section of ") + ImportedFrom + QStringLiteral(" will be rewritten from \"") +
        _document.Open.profile().NGOName + QStringLiteral("\"") +
        (Call ? QStringLiteral(" and the linked grant call \"") + Call->Title + QStringLiteral("\".")
              : QStringLiteral(". No grant call is linked, so donor-specific detail will be generic."));
    const QString Text = build_error_details(
        QStringLiteral("Rewrite all %1 section(s) of this imported proposal?").arg(SectionNames.size()), Cause,
        QStringLiteral(
            "A version is saved first \u2014 \U0001F552 History restores the imported text, and Ctrl+Z undoes "
            "one section at a time."));
    if (show_message(QMessageBox::Warning, _document.Screen, QStringLiteral("Regenerate Imported Proposal"), Text,
                     QString(), QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes) {
        return;
    }
    _run_imported_regenerate(SectionNames);
}

void ImportRun::_run_imported_regenerate(const QStringList& SectionNames) {
    const QString ImportedFrom = _document.Open.record() ? _document.Open.record()->ImportedFrom : QString();
    // The snapshot first: an error here stops the run before anything is rewritten.
    _saving.create_version(QStringLiteral("Before AI regenerate \u00B7 imported ") + ImportedFrom,
                           VERSION_TRIGGER_AUTO_POLISH);
    if (const std::optional<qint64> Id = _document.Open.id()) {
        _drafting.remember_regenerate_warned(*Id);
    }
    _drafting.start_generation(SectionNames);
}
