// The open proposal's page set-up in the editor: its margins, its theme's body font and
// the A4 sheet with the header and footer strips the proposal reserves.
#include <QDialog>

#include "screens/proposal_maker/editor.h"
#include "screens/proposal_maker/header_footer_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/print_layout.h"
#include "widgets/dialogs.h"

void ProposalMakerScreen::_apply_document_margins_from_proposal() {
    if (!_proposal) {
        return;
    }
    const Proposal& Record = *_proposal;
    editor->apply_document_margins_cm(Record.MarginTopCm, Record.MarginBottomCm, Record.MarginLeftCm,
                                      Record.MarginRightCm);
    editor->set_body_font(theme_for(Record.ThemeName).BodyFontFamily, BODY_POINT_SIZE);
    editor->set_page_metrics(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, Record.MarginTopCm, Record.MarginBottomCm,
                             header_footer_height_cm(Record), header_height_cm(Record));
}

const Proposal* ProposalMakerScreen::_header_footer_proposal() const {
    return _proposal ? &*_proposal : nullptr;
}

bool ProposalMakerScreen::_require_open_proposal() {
    if (_proposal) {
        return true;
    }
    show_information(this, QStringLiteral("No Proposal Open"), QStringLiteral("Open or start a proposal first."));
    return false;
}

void ProposalMakerScreen::_on_header_footer_clicked() {
    if (!_require_open_proposal()) {
        return;
    }
    HeaderFooterDialog Dialog(*_proposal, this);
    if (exec_dialog(Dialog) != QDialog::Accepted || !_proposal) {
        return;
    }
    _proposal->HeaderText = Dialog.header_text();
    _proposal->FooterText = Dialog.footer_text();
    _proposal->ShowPageNumbers = Dialog.show_page_numbers();
    _apply_document_margins_from_proposal();
    editor->viewport()->update();
    _perform_autosave();
}
