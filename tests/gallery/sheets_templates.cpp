// Gallery sheets: the template picker over the shipped catalogue, the proposal a template
// starts, and a written proposal a template was applied to.
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/template_picker_dialog.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "services/document/template_document.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "storage/repositories/proposal_template_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

// The picker as opened, with the template Id shown (its row selected and in view).
std::unique_ptr<TemplatePickerDialog> picker_showing(const QString& Id, template_picker::PlanForCurrent Plan = {}) {
    auto Dialog = std::make_unique<TemplatePickerDialog>(ProposalTemplateRepository(), nullptr, std::move(Plan));
    QListWidget* List = Dialog->template_list();
    for (int Row = 0; Row < List->count(); ++Row) {
        if (List->item(Row)->data(template_picker::TEMPLATE_ID_ROLE).toString() == Id) {
            List->setCurrentRow(Row);
            List->scrollToItem(List->item(Row), QAbstractItemView::PositionAtCenter);
        }
    }
    return Dialog;
}

// Nothing open: a funder's numbered form with its reminder to check the current call.
std::unique_ptr<QWidget> picker_sheet() {
    return opened(picker_showing(QStringLiteral("gef-sgp-project-proposal")));
}

// A proposal open that already has the first, second and fifth sections of the template.
std::unique_ptr<QWidget> picker_apply_sheet() {
    const template_picker::PlanForCurrent Plan = [](const ProposalTemplate& Template) {
        template_picker::ApplyPlan Present;
        for (int Index = 1; Index <= Template.Sections.size(); ++Index) {
            Present.insert(Index, Index == 1 || Index == 2 || Index == 5);
        }
        return Present;
    };
    return opened(picker_showing(QStringLiteral("theory-of-change-proposal"), Plan));
}

// The maker for the Asha Foundation after Act ran on its template commands: the page view
// on the Contents page, its numbers filled from the editor's pages, without the toasts.
std::unique_ptr<QWidget> maker_contents_after(
    const std::function<void(ProposalMakerScreen&, TemplatesController&)>& Act) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    NGOProfileRepository().save(Profile);
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    ProposalMakerProbe::start_ai_status_check(Screen.get());
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    auto* Templates = Screen->findChild<TemplatesController*>();
    Act(*Screen, *Templates);
    ProposalEditor* Editor = Screen->findChild<ProposalEditor*>();
    static_cast<void>(QTest::qWaitFor([Editor] { return Editor->page_count() >= 3; }, 5000));
    Templates->refresh_template_contents();
    for (QWidget* Toast : Screen->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Toast->inherits("Toast")) {
            Toast->hide();
        }
    }
    // The caret goes to the end, then back to the Contents heading, so the view scrolls up
    // to the heading and shows the page below it.
    QTextCursor Caret(Editor->document());
    Caret.movePosition(QTextCursor::End);
    Editor->setTextCursor(Caret);
    Editor->ensure_caret_visible();
    QApplication::processEvents();
    Caret.setPosition(Editor->document()->find(CONTENTS_HEADING).selectionStart());
    Editor->setTextCursor(Caret);
    Editor->ensure_caret_visible();
    QApplication::processEvents();
    return Screen;
}

// The maker just after "Use this template" on the Theory of Change template.
std::unique_ptr<QWidget> maker_template_proposal_sheet() {
    return maker_contents_after([](ProposalMakerScreen&, TemplatesController& Templates) {
        ProposalMakerProbe::open_from_template(Templates, QStringLiteral("theory-of-change-proposal"));
    });
}

// The maker after applying a funder's form to a hand-written proposal: its sections kept
// in the form's order and numbers, a cover and the Contents page.
std::unique_ptr<QWidget> maker_template_applied_sheet() {
    return maker_contents_after([](ProposalMakerScreen& Screen, TemplatesController& Templates) {
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water for Twelve Villages");
        Record.ContentHtml = QStringLiteral(
            "<h1>Budget</h1><p>The wells cost 48,000 USD over two years, shared by the fund and the villages.</p>"
            "<h1>Our partners</h1><p>The district water office trains the village committees.</p>"
            "<h1>Problem Statement</h1><p>Families in twelve villages walk two hours a day for water that is "
            "often unsafe.</p><h1>Objectives</h1><p>Twelve wells, twelve trained committees, and clean water for "
            "4,800 people by 2028.</p>");
        Record.Id = ProposalRepository().save(Record);
        ProposalMakerProbe::lifecycle(&Screen).open_proposal(Record, std::nullopt, false);
        ProposalMakerProbe::apply_template_to_current(Templates, QStringLiteral("gef-sgp-project-proposal"));
        // The pages as the editor counts them once the apply has settled.
        ProposalEditor* Editor = Screen.findChild<ProposalEditor*>();
        Editor->recompute_page_breaks();
        Editor->finish_page_count();
    });
}

}  // namespace

void gallery::add_templates_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"template_picker", &picker_sheet, QSize()},
                                    {"template_picker_apply", &picker_apply_sheet, QSize()},
                                    {"maker_template_proposal", &maker_template_proposal_sheet, QSize(1280, 800)},
                                    {"maker_template_applied", &maker_template_applied_sheet, QSize(1280, 800)},
                                });
}
