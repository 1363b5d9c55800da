#include "screens/proposal_maker/generation/generation_controller.h"

#include <QCheckBox>
#include <QMessageBox>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_skills.h"
#include "widgets/dialogs.h"

GenerationController::GenerationController(MakerParts& Parts, QObject* Parent) : QObject(Parent), _parts(Parts) {}

bool GenerationController::is_running() const {
    return _generation_queue && _generation_queue->is_running();
}

// ---- A request ------------------------------------------------------------------------

void GenerationController::_on_generate_requested(const QStringList& SectionNames) {
    ProposalMakerScreen* Screen = _parts.Screen;
    if (!Screen->_is_alive() || !Screen->_require_open_proposal()) {
        return;
    }
    Screen->_refresh_ai_context();
    if (!Screen->_require_ngo_profile()) {
        return;
    }
    // A second batch never starts while one runs.
    if (is_running()) {
        return;
    }
    const QList<SectionStatus> Sections = Screen->_current_sections();
    bool HasExistingText = false;
    for (const QString& Name : SectionNames) {
        const std::optional<SectionStatus> Found = find_status_by_key(Sections, Name);
        HasExistingText = HasExistingText || (Found && Found->HasBodyContent);
    }
    if (!_confirm_regenerate_if_needed(HasExistingText)) {
        return;
    }
    if (HasExistingText) {
        Screen->_create_version(QStringLiteral("Before regenerating section text"), VERSION_TRIGGER_AUTO_REGENERATE);
    } else {
        Screen->_create_version(QStringLiteral("Before batch section generation"), VERSION_TRIGGER_AUTO_BATCH_GEN);
    }
    _start_generation_queue(SectionNames);
}

bool GenerationController::_confirm_regenerate_if_needed(bool HasExistingText) {
    if (!HasExistingText) {
        return true;
    }
    // Read afresh: the question may have been turned off in another window or screen.
    if (AppConfig::load().proposal_regenerate_warning_dismissed.value()) {
        return true;
    }
    const std::optional<Proposal>& Record = _parts.Open->record();
    const qint64 ProposalId = Record && Record->Id ? *Record->Id : -1;
    if (_regenerate_warned_proposal_ids.contains(ProposalId)) {
        return true;
    }
    QMessageBox Box(QMessageBox::Warning, REGENERATE_TITLE, REGENERATE_TEXT, QMessageBox::Ok | QMessageBox::Cancel,
                    _parts.Screen);
    auto* DontAsk = new QCheckBox(REGENERATE_DONT_ASK);
    Box.setCheckBox(DontAsk);
    const int Result = exec_dialog(Box);
    const QMessageBox::StandardButton Answer = Box.clickedButton() != nullptr
                                                   ? Box.standardButton(Box.clickedButton())
                                                   : static_cast<QMessageBox::StandardButton>(Result);
    // Asked once per proposal, whatever the answer.
    _regenerate_warned_proposal_ids.insert(ProposalId);
    if (DontAsk->isChecked()) {
        // A fresh record that assigns this field alone, so no other setting is written back.
        AppConfig Settings = AppConfig::load();
        Settings.proposal_regenerate_warning_dismissed = true;
        Settings.save();
    }
    return Answer == QMessageBox::Ok;
}

void GenerationController::_start_generation_queue(const QStringList& SectionNames) {
    ProposalMakerScreen* Screen = _parts.Screen;
    OpenProposal* Open = _parts.Open;
    _clear_badges();
    for (const QString& Name : SectionNames) {
        _set_badge(Name, GENERATION_BADGE_QUEUED);
    }
    Screen->sections_panel->set_generating(true);
    Screen->_refresh_sections_panel();

    const QString SkillText = Open->record() ? skill_text_for_proposal(*Open->record()) : QString();
    auto* Queue = new GenerationQueueController(_parts.Editor, Open->profile(), Open->grant_call(), SkillText, this);
    Queue->get_sections = [Screen] { return Screen->_current_sections(); };
    Queue->get_section_hint = [Screen](const QString& Name) { return Screen->_template_section_hint(Name); };
    Queue->build_section_extras = [this](const QString& Name) { return _build_generated_section_extras(Name); };
    Queue->on_section_inserted = [this](const QString& Name) { _on_queue_section_inserted(Name); };
    Queue->decide_page_break_before = [Screen](int Position) { return Screen->_new_section_starts_page(Position); };
    // A draft belongs to the proposal the batch was started for, and only while the editor
    // still shows that proposal.
    const QPointer<ProposalMakerScreen> Alive = Screen;
    const QPointer<OpenProposal> Document = Open;
    const std::optional<qint64> BatchProposalId = Open->record() ? Open->record()->Id : std::nullopt;
    const quint64 BatchEpoch = Open->epoch();
    Queue->is_batch_current = [Alive, Document, BatchProposalId, BatchEpoch] {
        return Alive && Document && Alive->_is_alive() && Document->is_open() && Document->id() == BatchProposalId &&
               Document->epoch() == BatchEpoch;
    };
    if (_generation_provider_maker) {
        Queue->create_provider = _generation_provider_maker;
    }

    connect(Queue, &GenerationQueueController::WarmingUp, this, &GenerationController::_on_queue_warming_up);
    connect(Queue, &GenerationQueueController::ProgressChanged, this,
            &GenerationController::_on_queue_progress_changed);
    connect(Queue, &GenerationQueueController::SectionCompleted, this,
            &GenerationController::_on_queue_section_completed);
    connect(Queue, &GenerationQueueController::SectionRegenerated, this,
            &GenerationController::_on_queue_section_regenerated);
    connect(Queue, &GenerationQueueController::SectionFailed, this, &GenerationController::_on_queue_section_failed);
    connect(Queue, &GenerationQueueController::QueueFinished, this, &GenerationController::_on_queue_finished);
    _set_queue(Queue);
    Queue->start(SectionNames);
}

QString GenerationController::_build_generated_section_extras(const QString& SectionName) {
    if (!_parts.Open->record()) {
        return {};
    }
    return _parts.Screen->_section_visuals_html(SectionName);
}

void GenerationController::_leave_open_document() {
    _parts.Open->advance_epoch();
    if (is_running()) {
        // Its end runs at once, still for the proposal being left.
        _generation_queue->cancel();
    }
    _clear_badges();
    _set_queue(nullptr);
}

// ---- Badges -----------------------------------------------------------------------------

void GenerationController::_set_badge(const QString& SectionName, const QString& Badge) {
    _generation_badges.insert(SectionName, Badge);
    _parts.Screen->_generation_badges = _generation_badges;
}

void GenerationController::_clear_badges() {
    _generation_badges.clear();
    _parts.Screen->_generation_badges.clear();
}

void GenerationController::_set_queue(GenerationQueueController* Queue) {
    _generation_queue = Queue;
    _parts.Screen->_generation_queue = Queue;
}

// ---- Queue callbacks ------------------------------------------------------------------

void GenerationController::_on_queue_section_inserted(const QString& SectionName) {
    _parts.Screen->_origin_hints.insert(SectionName, ORIGIN_GENERATED);
}

void GenerationController::_on_queue_warming_up() {
    if (!_parts.Screen->_is_alive()) {
        return;
    }
    _parts.Screen->sections_panel->set_warming_up();
}

void GenerationController::_on_queue_progress_changed(int CurrentIndex, int Total, const QString& SectionName) {
    if (!_parts.Screen->_is_alive()) {
        return;
    }
    _set_badge(SectionName, GENERATION_BADGE_GENERATING);
    _parts.Screen->sections_panel->set_generation_progress(CurrentIndex, Total, SectionName);
    _parts.Screen->_refresh_sections_panel();
}

void GenerationController::_on_queue_section_completed(const QString& SectionName) {
    if (!_parts.Screen->_is_alive()) {
        return;
    }
    _set_badge(SectionName, GENERATION_BADGE_DONE);
    _parts.Screen->_perform_autosave();
    _parts.Screen->_refresh_sections_panel();
}

void GenerationController::_on_queue_section_regenerated(const QString& SectionName) {
    if (!_parts.Screen->_is_alive()) {
        return;
    }
    _set_badge(SectionName, GENERATION_BADGE_REGENERATED);
    _parts.Screen->_perform_autosave();
    _parts.Screen->_refresh_sections_panel();
}

void GenerationController::_on_queue_section_failed(const QString& SectionName) {
    if (!_parts.Screen->_is_alive()) {
        return;
    }
    _set_badge(SectionName, GENERATION_BADGE_RETRY);
    _parts.Screen->_refresh_sections_panel();
}

void GenerationController::_on_queue_finished() {
    ProposalMakerScreen* Screen = _parts.Screen;
    if (!Screen->_is_alive()) {
        return;
    }
    Screen->sections_panel->set_generating(false);
    _clear_badges();
    Screen->_settle_first_pages();
    Screen->_perform_autosave();
    Screen->_refresh_sections_panel();
    Screen->_schedule_contents_refresh();
}

// ---- Pause, resume, cancel ------------------------------------------------------------

void GenerationController::_on_pause_requested() {
    if (_generation_queue) {
        _generation_queue->pause();
    }
}

void GenerationController::_on_resume_requested() {
    if (_generation_queue) {
        _generation_queue->resume();
    }
}

void GenerationController::_on_cancel_requested() {
    if (_generation_queue) {
        _generation_queue->cancel();
    }
}
