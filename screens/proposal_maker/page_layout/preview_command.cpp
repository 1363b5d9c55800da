// The ribbon's "Preview" command.
#include "screens/proposal_maker/page_layout/preview_command.h"

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/preview_dialog.h"
#include "widgets/dialogs.h"

PreviewCommand::PreviewCommand(MakerContext& Document, QObject* Parent) : QObject(Parent), _document(Document) {}

void PreviewCommand::on_preview_clicked() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    // A new dialog each time: its copy is the document as it stands at the click.
    PreviewDialog Dialog(*_document.Open.record(), _document.Open.text(), _document.Screen);
    exec_dialog(Dialog);
}
