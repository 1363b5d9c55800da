// The open proposal's page set-up in the editor: its margins, its theme's body font and
// the A4 sheet with the header and footer strips the proposal reserves.
#include <QDialog>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/print_layout.h"
#include "widgets/dialogs.h"

void ProposalMakerScreen::_apply_document_margins_from_proposal() {
    if (!_open->record()) {
        return;
    }
    const Proposal& Record = *_open->record();
    editor->apply_document_margins_cm(Record.MarginTopCm, Record.MarginBottomCm, Record.MarginLeftCm,
                                      Record.MarginRightCm);
    editor->set_body_font(theme_for(Record.ThemeName).BodyFontFamily, BODY_POINT_SIZE);
    editor->set_page_metrics(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, Record.MarginTopCm, Record.MarginBottomCm,
                             header_footer_height_cm(Record), header_height_cm(Record));
}

const Proposal* ProposalMakerScreen::_header_footer_proposal() const {
    return _open->record() ? &*_open->record() : nullptr;
}

bool ProposalMakerScreen::_require_open_proposal() {
    if (_open->record()) {
        return true;
    }
    show_information(this, QStringLiteral("No Proposal Open"), QStringLiteral("Open or start a proposal first."));
    return false;
}

void ProposalMakerScreen::_on_header_footer_clicked() {
    if (!_require_open_proposal()) {
        return;
    }
    HeaderFooterDialog Dialog(*_open->record(), this);
    if (exec_dialog(Dialog) != QDialog::Accepted || !_open->record()) {
        return;
    }
    _open->record()->HeaderText = Dialog.header_text();
    _open->record()->FooterText = Dialog.footer_text();
    _open->record()->ShowPageNumbers = Dialog.show_page_numbers();
    _apply_document_margins_from_proposal();
    editor->viewport()->update();
    _perform_autosave();
}
