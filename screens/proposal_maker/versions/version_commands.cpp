// The proposal maker's version commands: Save version, History, and a restore's reload.
#include "screens/proposal_maker/versions/version_commands.h"

#include <QInputDialog>

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_first_pages.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "screens/proposal_maker/versions/version_history_dialog.h"
#include "services/import/plan/import_matcher.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

VersionCommands::VersionCommands(MakerContext& Document, MakerSaving& Saving, MakerNavigation& Navigation,
                                 MakerFirstPages& FirstPages, QObject* Parent)
    : QObject(Parent), _document(Document), _saving(Saving), _navigation(Navigation), _first_pages(FirstPages) {}

void VersionCommands::on_save_version_clicked() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    QInputDialog Input(_document.Screen);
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
    // shows once the version is stored. Nothing changes the page after it, so its text is
    // written in slices between the writer's keys.
    _saving.create_version_in_slices(Label, VERSION_TRIGGER_MANUAL, true, {}, [this] {
        show_toast(_document.Screen, QStringLiteral("Version saved \u2014 it won't be auto-pruned."),
                   QStringLiteral("success"));
    });
}

void VersionCommands::on_history_clicked() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    _saving.ensure_saved();
    VersionHistoryDialog Dialog(_document.Services.Proposals, *_document.Open.record(), CREATED_BY, _document.Screen);
    connect(&Dialog, &VersionHistoryDialog::ProposalRestored, this, &VersionCommands::on_proposal_restored);
    exec_dialog(Dialog);
}

void VersionCommands::on_proposal_restored(const Proposal& RestoredProposal) {
    OpenProposal& Open = _document.Open;
    MakerView& View = _document.View;
    // The reload lets go of the text being replaced (Leaving, Loaded): a draft still in flight
    // places nothing here, and the unwritten sections of an import still being written wait
    // for the model, as the store and the restored record then say.
    {
        // Pages are counted once, when the reload is done.
        const auto EditorLoad = View.hold_load();
        // The reload and the page set-up fire the editor's change signals; none may schedule
        // a save or a panel refresh. The guard puts the flag back on every path.
        const OpenProposalLoading Loading(Open);
        // The store already holds the restored proposal: nothing of it counts as changed.
        Open.load(RestoredProposal);
        if (!Open.adopt_offered_text(RestoredProposal.ContentHtml)) {
            View.load_html(RestoredProposal.ContentHtml);
        }
        // Loading resets the sheets' margins: the proposal's go back on before the first pages
        // are measured on them.
        Open.tell_page_setup_changed();
        _navigation.typeset_loaded_document();
        _first_pages.tidy_first_pages(false);
        View.refresh_placeholder_highlights();
        // Undo never leads back to the text from before the restore, nor into the reload.
        _document.Open.text().clearUndoRedoStacks();
        Open.settle_loaded();
    }
    // Another text is on the pages: its first pages as settled and its Contents numbers are
    // stored.
    Open.tell_structure_changed();
}
