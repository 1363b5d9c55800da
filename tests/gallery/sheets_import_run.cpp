// Gallery sheet: an import whose sections wait for the AI model, the overlay saying that the
// model is being started and the waiting sections marked beside their headings.
#include <QApplication>
#include <QTest>

#include "models/proposal.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/import/base/import_kinds.h"
#include "services/import/plan/import_plan_extras.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/import_fixture.h"
#include "tests/support/import_probe.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

// The water proposal as an outline import lands it: each heading with one empty answer slot.
Proposal waiting_import() {
    ImportPlan Plan = import_fixture::imported_plan(import_fixture::sample_sections());
    Plan.Kind = KIND_OUTLINE;
    SlotsBySection Slots;
    QString Html;
    for (PlanItem& Item : Plan.Items) {
        Item.Action = ACTION_FILL_AI;
        const QString Slot = slot_anchor(Item.SourceId, 0);
        Slots.append({Item.SourceId, {SlotInfo{Slot, Item.SourceId, 0, QStringLiteral("paragraph")}}});
        Html += QStringLiteral("<h1><a name=\"%1\">%2</a></h1><p><a name=\"%3\">&#8203;</a></p>")
                    .arg(section_anchor(Item.SourceId), Item.Heading.toHtmlEscaped(), Slot);
    }
    store_plan_extras(Plan, JsonValue::Object{}, JsonValue::Object{}, Slots);
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.ImportedFrom = Plan.File;
    Record.ImportKind = KIND_OUTLINE;
    Record.ImportPlanJson = Plan.to_json();
    Record.ContentHtml = Html;
    return Record;
}

std::unique_ptr<QWidget> proposal_maker_import_waiting_sheet() {
    std::unique_ptr<ProposalMakerScreen> Screen = gallery::maker_screen_on(waiting_import());
    std::unique_ptr<ImportController> Owned = ProposalMakerProbe::make_import_controller(*Screen);
    ImportController* Import = Owned.get();
    ProposalMakerProbe::set_import(*Screen, std::move(Owned));
    // The sheet shows the wait itself: no readiness check is started from it.
    Import->set_ai_status_check(nullptr);
    Import->document_opened();
    const std::shared_ptr<ImportPlan> Plan = ProposalMakerProbe::open(*Screen).import_plan();
    ImportProbe::start_import_generation(*Import, Plan, slots_from_plan(*Plan), {}, JsonValue(), {}, {});
    auto* Markers = Screen->findChild<ReviewMarkerPainter*>();
    static_cast<void>(QTest::qWaitFor([Markers] { return !Markers || !Markers->is_repaint_pending(); }, 5000));
    QApplication::processEvents();
    return Screen;
}

}  // namespace

void gallery::add_import_run_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.push_back({"proposal_maker_import_waiting", &proposal_maker_import_waiting_sheet, QSize(1280, 800)});
}
