// Gallery sheets: the budget templates library, empty and filled, and the proposal maker
// with the budget written into the Budget section.
#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "screens/budget_templates/screen.h"
#include "screens/proposal_maker/budget/budget_controller.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/budget_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/budget_records.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

// Three templates, the fully allocated one open.
std::unique_ptr<QWidget> budget_templates_sheet() {
    // Whatever an earlier builder stored must go first, or its templates would be listed beside
    // these three.
    empty_budget_library();
    // Core's shares add up to 100 % (60 + 40), Field programme's to 80 % (45 + 20 + 15), and
    // Research grant is stored without lines.
    stored_budget_template(QStringLiteral("Core"),
                           {{QStringLiteral("Personnel"), 60.0, false}, {QStringLiteral("Admin"), 40.0, true}});
    stored_budget_template(QStringLiteral("Field programme"), {{QStringLiteral("Staff"), 45.0, false},
                                                               {QStringLiteral("Travel"), 20.0, false},
                                                               {QStringLiteral("Kits & supplies"), 15.0, true}});
    stored_budget_template(QStringLiteral("Research grant"));
    // Made last, so all three templates are already stored when the screen is constructed.
    return std::make_unique<BudgetTemplatesScreen>();
}

// The library with nothing stored. It clears the storage itself because the builder listed before
// it leaves three templates behind.
std::unique_ptr<QWidget> budget_templates_empty_sheet() {
    empty_budget_library();
    return std::make_unique<BudgetTemplatesScreen>();
}

// A two-year budget written under the Budget section's prose, the page view on its pie.
std::unique_ptr<QWidget> proposal_maker_budget_inserted_sheet() {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.ContentHtml = QStringLiteral(
        "<h1>Project Overview</h1><p>Twelve villages gain safe drinking water within two years.</p>"
        "<h1>Budget</h1><p>The budget below follows the activities of the work plan; every figure is in the "
        "currency of the grant.</p><h1>Annexures</h1><p>Maps and letters of support.</p>");
    // The record is saved and reopened by its id on a screen already shown at 1280 by 800, so the
    // edits below act on the open proposal, not on Record.
    std::unique_ptr<ProposalMakerScreen> Screen = gallery::maker_screen_on(Record);
    ProposalMakerProbe::open(Screen.get()).edit_budget([](ProposalBudget& Budget) {
        // Each percentage is the line's share of this total: 18000 of 50000 is 36. The four lines
        // come to 40000, or 80 %, which leaves 10000 unallocated.
        Budget.TotalAmount = 50000.0;
        Budget.Lines = {budget_line(1, QStringLiteral("Personnel"), 18000.0, 36.0, QStringLiteral("Year 1")),
                        budget_line(2, QStringLiteral("Pipes & pumps"), 12000.0, 24.0, QStringLiteral("Year 1")),
                        budget_line(3, QStringLiteral("Admin"), 4000.0, 8.0, QStringLiteral("Year 1")),
                        budget_line(4, QStringLiteral("Maintenance"), 6000.0, 12.0, QStringLiteral("Year 2"))};
    });
    // Must follow the edit above, since the lines have to be in the budget before it is written
    // into the text.
    ProposalMakerProbe::insert_budget(*Screen->findChild<BudgetController*>());
    ProposalEditor* Editor = Screen->findChild<ProposalEditor*>();
    // Runs the event loop until the text fills a second page. The result is dropped on purpose:
    // after five seconds the sheet is built with whatever pages there are.
    static_cast<void>(QTest::qWaitFor([Editor] { return Editor->page_count() >= 2; }, 5000));
    // A cursor of its own on the document; the editor's caret stays put until setTextCursor hands
    // this one over.
    QTextCursor Caret(Editor->document());
    Caret.setPosition(Editor->document()->find(QStringLiteral("Grey slice")).selectionStart());
    Editor->setTextCursor(Caret);
    Editor->ensure_caret_visible();
    QApplication::processEvents();
    return Screen;
}

}  // namespace

// Stores only the builders' addresses, so no template is written and no screen made until a
// builder is called.
void gallery::add_budget_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(),
                  {
                      {"budget_templates", &budget_templates_sheet, QSize(1280, 800)},
                      {"budget_templates_empty", &budget_templates_empty_sheet, QSize(1280, 800)},
                      {"proposal_maker_budget_inserted", &proposal_maker_budget_inserted_sheet, QSize(1280, 800)},
                  });
}
