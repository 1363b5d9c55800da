// The proposal maker's version commands: Save version, History, and a restore's reload.
#include "screens/proposal_maker/versions/version_commands.h"

#include <QInputDialog>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/page_layout_feature.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/versions/version_history_dialog.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

VersionCommands::VersionCommands(MakerParts& Parts, QObject* Parent) : QObject(Parent), _parts(Parts) {}

void VersionCommands::_on_save_version_clicked() {
    if (!_parts.Pages->_require_open_proposal()) {
        return;
    }
    QInputDialog Input(_parts.Screen);
    Input.setWindowTitle(QStringLiteral("Save Version"));
    Input.setLabelText(QStringLiteral("Short label (e.g. \"Draft for board review\"):"));
    Input.setTextValue(QString());
    if (exec_dialog(Input) != QDialog::Accepted) {
        return;
    }
    QString Label = trim_unicode(Input.textValue());
    if (Label.isEmpty()) {
        Label = QStringLiteral("Manual save");
    }
    // A manual version is never pruned; it carries no pin, so the notice promises none. It
    // shows once the version is stored.
    _parts.Saving->_create_version(Label, VERSION_TRIGGER_MANUAL, true, false, [this] {
        show_toast(_parts.Screen, QStringLiteral("Version saved \u2014 it won't be auto-pruned."),
                   QStringLiteral("success"));
    });
}

void VersionCommands::_on_history_clicked() {
    if (!_parts.Pages->_require_open_proposal()) {
        return;
    }
    _parts.Saving->_ensure_proposal_saved();
    VersionHistoryDialog Dialog(_parts.Services->Proposals, *_parts.Open->record(), CREATED_BY, _parts.Screen);
    connect(&Dialog, &VersionHistoryDialog::ProposalRestored, this, &VersionCommands::_on_proposal_restored);
    exec_dialog(Dialog);
}

void VersionCommands::_on_proposal_restored(const Proposal& RestoredProposal) {
    OpenProposal& Open = *_parts.Open;
    ProposalEditor* Editor = _parts.Editor;
    // A draft still in flight was asked for the text being replaced: it places nothing here.
    _parts.Generation->_leave_open_document();
    // So for an import still being written: its unwritten sections wait for the model, as the
    // store now says, and the restored proposal carries that plan.
    Proposal Restored = RestoredProposal;
    if (_parts.Import->state().IsWriting) {
        _parts.Import->leave_open_document();
        if (Open.import_plan()) {
            Restored.ImportPlanJson = Open.import_plan()->to_json();
        }
    }
    {
        // Pages are counted once, when the reload is done.
        const ProposalEditor::LoadScope EditorLoad(*Editor);
        // The reload and the page set-up fire the editor's change signals; none may schedule
        // a save or a panel refresh. The guard puts the flag back on every path.
        const OpenProposalLoading Loading(Open);
        // The store already holds the restored proposal: nothing of it counts as changed.
        Open.load(Restored);
        Editor->setHtml(Restored.ContentHtml);
        _parts.Lifecycle->typography().typeset_loaded_document();
        _parts.Layout->_tidy_first_pages(false);
        Editor->refresh_placeholder_highlights();
        _parts.Pages->_apply_document_margins_from_proposal();
        // Undo never leads back to the text from before the restore, nor into the reload.
        Editor->document()->clearUndoRedoStacks();
        Open.settle_loaded();
    }
    _parts.Sections->_refresh_sections_panel();
    _parts.Status->_refresh_status_bar();
}
