// Handing the sections chosen in the checklist to the generation queue: the regenerate
// question, the snapshot before a batch, the queue's callbacks into the screen, its
// signals turned into badges and progress, and pause, resume and cancel.
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_skills.h"
#include "widgets/dialogs.h"

void ProposalMakerScreen::_on_generate_requested(const QStringList& SectionNames) {
    if (!_is_alive() || !_require_open_proposal()) {
        return;
    }
    _refresh_ai_context();
    if (!_require_ngo_profile()) {
        return;
    }
    if (_generation_queue && _generation_queue->is_running()) {
        return;
    }
    const QList<SectionStatus> Sections = _current_sections();
    bool HasExistingText = false;
    for (const QString& Name : SectionNames) {
        const std::optional<SectionStatus> Found = find_status_by_key(Sections, Name);
        HasExistingText = HasExistingText || (Found && Found->HasBodyContent);
    }
    if (!_confirm_regenerate_if_needed(HasExistingText)) {
        return;
    }
    if (HasExistingText) {
        _create_version(QStringLiteral("Before regenerating section text"), VERSION_TRIGGER_AUTO_REGENERATE);
    } else {
        _create_version(QStringLiteral("Before batch section generation"), VERSION_TRIGGER_AUTO_BATCH_GEN);
    }
    _start_generation_queue(SectionNames);
}

bool ProposalMakerScreen::_confirm_regenerate_if_needed(bool HasExistingText) {
    if (!HasExistingText) {
        return true;
    }
    // Read afresh: the question may have been turned off in another window or screen.
    if (AppConfig::load().proposal_regenerate_warning_dismissed.value()) {
        return true;
    }
    const qint64 ProposalId = _open->record() && _open->record()->Id ? *_open->record()->Id : -1;
    if (_regenerate_warned_proposal_ids.contains(ProposalId)) {
        return true;
    }
    QMessageBox Box(QMessageBox::Warning, REGENERATE_TITLE, REGENERATE_TEXT, QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    auto* DontAsk = new QCheckBox(REGENERATE_DONT_ASK);
    Box.setCheckBox(DontAsk);
    const int Result = exec_dialog(Box);
    const QMessageBox::StandardButton Answer = Box.clickedButton() != nullptr
                                                   ? Box.standardButton(Box.clickedButton())
                                                   : static_cast<QMessageBox::StandardButton>(Result);
    _regenerate_warned_proposal_ids.insert(ProposalId);
    if (DontAsk->isChecked()) {
        // A fresh record that assigns this field alone, so no other setting is written back.
        AppConfig Settings = AppConfig::load();
        Settings.proposal_regenerate_warning_dismissed = true;
        Settings.save();
    }
    return Answer == QMessageBox::Ok;
}

void ProposalMakerScreen::_start_generation_queue(const QStringList& SectionNames) {
    _generation_badges.clear();
    for (const QString& Name : SectionNames) {
        _generation_badges.insert(Name, GENERATION_BADGE_QUEUED);
    }
    sections_panel->set_generating(true);
    _refresh_sections_panel();

    const QString SkillText = _open->record() ? skill_text_for_proposal(*_open->record()) : QString();
    auto* Queue = new GenerationQueueController(editor, _open->profile(), _open->grant_call(), SkillText, this);
    Queue->get_sections = [this] { return _current_sections(); };
    Queue->get_section_hint = [this](const QString& Name) { return _template_section_hint(Name); };
    Queue->build_section_extras = [this](const QString& Name) { return _build_generated_section_extras(Name); };
    Queue->on_section_inserted = [this](const QString& Name) { _on_queue_section_inserted(Name); };
    Queue->decide_page_break_before = [this](int Position) { return _new_section_starts_page(Position); };
    // A draft belongs to the proposal the batch was started for, and only while the editor
    // still shows that proposal.
    const QPointer<ProposalMakerScreen> Screen = this;
    const std::optional<qint64> BatchProposalId = _open->record() ? _open->record()->Id : std::nullopt;
    const quint64 BatchEpoch = _open->epoch();
    Queue->is_batch_current = [Screen, BatchProposalId, BatchEpoch] {
        return Screen && Screen->_is_alive() && Screen->_open->is_open() && Screen->_open->id() == BatchProposalId &&
               Screen->_open->epoch() == BatchEpoch;
    };
    if (_generation_provider_maker) {
        Queue->create_provider = _generation_provider_maker;
    }

    connect(Queue, &GenerationQueueController::WarmingUp, this, &ProposalMakerScreen::_on_queue_warming_up);
    connect(Queue, &GenerationQueueController::ProgressChanged, this, &ProposalMakerScreen::_on_queue_progress_changed);
    connect(Queue, &GenerationQueueController::SectionCompleted, this,
            &ProposalMakerScreen::_on_queue_section_completed);
    connect(Queue, &GenerationQueueController::SectionRegenerated, this,
            &ProposalMakerScreen::_on_queue_section_regenerated);
    connect(Queue, &GenerationQueueController::SectionFailed, this, &ProposalMakerScreen::_on_queue_section_failed);
    connect(Queue, &GenerationQueueController::QueueFinished, this, &ProposalMakerScreen::_on_queue_finished);
    _generation_queue = Queue;
    Queue->start(SectionNames);
}

QString ProposalMakerScreen::_build_generated_section_extras(const QString& SectionName) {
    if (!_open->record()) {
        return {};
    }
    return _section_visuals_html(SectionName);
}

void ProposalMakerScreen::_leave_open_document() {
    _open->advance_epoch();
    if (_generation_queue && _generation_queue->is_running()) {
        _generation_queue->cancel();
    }
}

// ---- Queue callbacks ------------------------------------------------------------------

void ProposalMakerScreen::_on_queue_section_inserted(const QString& SectionName) {
    _origin_hints.insert(SectionName, ORIGIN_GENERATED);
}

void ProposalMakerScreen::_on_queue_warming_up() {
    if (!_is_alive()) {
        return;
    }
    sections_panel->set_warming_up();
}

void ProposalMakerScreen::_on_queue_progress_changed(int CurrentIndex, int Total, const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    _generation_badges.insert(SectionName, GENERATION_BADGE_GENERATING);
    sections_panel->set_generation_progress(CurrentIndex, Total, SectionName);
    _refresh_sections_panel();
}

void ProposalMakerScreen::_on_queue_section_completed(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    _generation_badges.insert(SectionName, GENERATION_BADGE_DONE);
    _perform_autosave();
    _refresh_sections_panel();
}

void ProposalMakerScreen::_on_queue_section_regenerated(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    _generation_badges.insert(SectionName, GENERATION_BADGE_REGENERATED);
    _perform_autosave();
    _refresh_sections_panel();
}

void ProposalMakerScreen::_on_queue_section_failed(const QString& SectionName) {
    if (!_is_alive()) {
        return;
    }
    _generation_badges.insert(SectionName, GENERATION_BADGE_RETRY);
    _refresh_sections_panel();
}

void ProposalMakerScreen::_on_queue_finished() {
    if (!_is_alive()) {
        return;
    }
    sections_panel->set_generating(false);
    _generation_badges.clear();
    _settle_first_pages();
    _perform_autosave();
    _refresh_sections_panel();
    _schedule_contents_refresh();
}

void ProposalMakerScreen::_on_pause_requested() {
    if (_generation_queue) {
        _generation_queue->pause();
    }
}

void ProposalMakerScreen::_on_resume_requested() {
    if (_generation_queue) {
        _generation_queue->resume();
    }
}

void ProposalMakerScreen::_on_cancel_requested() {
    if (_generation_queue) {
        _generation_queue->cancel();
    }
}
