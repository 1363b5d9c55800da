// Gallery sheets: the print preview of a proposal.
#include <memory>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/page_layout/preview_dialog.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/proposal_in_editor.h"

namespace {

// The five-page fixture proposal as the writer has it open, previewed: its cover in view.
std::unique_ptr<QWidget> preview_sheet() {
    // The preview's strips read the record while it is shown, so it outlives the sheet.
    static const Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    ProposalEditor Writer;
    proposal_fixture::open_in_editor(Writer, Record);
    return opened(std::make_unique<PreviewDialog>(Record, *Writer.document()));
}

}  // namespace

void gallery::add_preview_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"preview_dialog", &preview_sheet, QSize()},
                                });
}
