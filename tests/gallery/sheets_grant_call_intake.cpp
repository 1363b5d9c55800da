// Gallery sheets: the grant call editor blank, and after a call's text was pasted, with
// the fields it filled outlined.
#include <QDialog>
#include <QTextEdit>

#include "screens/grant_call_intake/grant_call_intake.h"
#include "tests/gallery/gallery_sheet.h"
#include "widgets/dialogs.h"

namespace {

const QString PASTED_CALL = QStringLiteral(
    "Grant Call Title: Clean Water for Rural Districts 2026\n"
    "Donor: Example Water Trust\n"
    "Focus Areas: WASH; Health, Livelihoods\n"
    "Deadline: 15 March 2026\n"
    "Maximum grant: USD 250,000 per organisation.\n\n"
    "The programme supports community-led water projects in rural districts and works with local groups to keep "
    "the systems running for years after the grant ends.\n\n"
    "- Applicants must be registered under 12A and 80G\n"
    "- Audited accounts for the last 3 years\n"
    "- Attach the PAN card and the trust deed\n");

std::unique_ptr<QWidget> blank_form_sheet() {
    return std::make_unique<GrantCallForm>(GrantCallRepository());
}

std::unique_ptr<QWidget> pasted_form_sheet() {
    auto Form = std::make_unique<GrantCallForm>(GrantCallRepository());
    const ScopedDialogHandlers Paste({.Exec = [](QDialog& Dialog) {
        Dialog.findChild<QTextEdit*>()->setPlainText(PASTED_CALL);
        return static_cast<int>(QDialog::Accepted);
    }});
    Form->paste_button->click();
    return Form;
}

}  // namespace

void gallery::add_grant_call_intake_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"grant_call_form", blank_form_sheet, QSize(1280, 800)});
    Sheets.push_back({"grant_call_form_pasted", pasted_form_sheet, QSize(1280, 800)});
}
