// Gallery sheets: an import in progress over the proposal maker (the file being read, three
// sections being written), the review markers of an imported proposal, and the import report.
#include <QApplication>
#include <QTest>

#include "models/proposal.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/import_report_dialog.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/screen.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/import_fixture.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

// The proposal maker on the imported water proposal, its pages counted.
std::pair<std::unique_ptr<ProposalMakerScreen>, ProposalEditor*> imported_maker() {
    // The record is filled in memory and handed to the gallery's helper. Its HTML comes from the
    // same sample sections as the plans below, so that page and plan speak of the same sections.
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.ImportedFrom = QStringLiteral("Water proposal 2026.docx");
    Record.ContentHtml = import_fixture::imported_html(import_fixture::sample_sections());
    std::unique_ptr<ProposalMakerScreen> Screen = gallery::maker_screen_on(Record);
    auto* Editor = Screen->findChild<ProposalEditor*>();
    // The result is dropped on purpose: after 5,000 ms the sheet goes on with whatever the editor
    // shows.
    static_cast<void>(QTest::qWaitFor([Editor] { return Editor->is_page_count_settled(); }, 5000));
    QApplication::processEvents();
    // Moving the pointer does not move the screen itself, so Editor stays valid for as long as the
    // caller keeps the screen.
    return {std::move(Screen), Editor};
}

// The overlay goes on after the pages have settled, so the proposal behind it is already laid out.
std::unique_ptr<QWidget> import_overlay_reading_sheet() {
    auto [Screen, Editor] = imported_maker();
    auto* Overlay = new ImportProgressOverlay(Editor, ProposalMakerProbe::open(Screen));
    Overlay->show_reading(QStringLiteral("Water proposal 2026.docx"));
    // Screen is a name from a structured binding, which a return statement does not move by
    // itself; without std::move this would try to copy a unique_ptr.
    return std::move(Screen);
}

std::unique_ptr<QWidget> import_overlay_writing_sheet() {
    auto [Screen, Editor] = imported_maker();
    auto* Overlay = new ImportProgressOverlay(Editor, ProposalMakerProbe::open(Screen));
    // The ids and the headings are two lists in the same order: s2 goes with Problem Statement, s3
    // with Objectives and s4 with Methodology.
    Overlay->show_writing_many(
        {QStringLiteral("s2"), QStringLiteral("s3"), QStringLiteral("s4")}, 5, 14,
        {QStringLiteral("Problem Statement"), QStringLiteral("Objectives"), QStringLiteral("Methodology")});
    return std::move(Screen);
}

std::unique_ptr<QWidget> import_review_markers_sheet() {
    // The painter asks for the plan through a callback that can run after this function has
    // returned. Being static, the plan is still there, and the lambda can name it without a
    // capture.
    static const ImportPlan Plan = import_fixture::imported_plan(import_fixture::sample_sections());
    auto [Screen, Editor] = imported_maker();
    auto* Painter = new ReviewMarkerPainter(Editor, ProposalMakerProbe::open(Screen), [] { return &Plan; });
    // The repaint is only scheduled here and happens later, so the sheet waits for up to 5,000 ms
    // until none is pending.
    Painter->schedule_repaint();
    static_cast<void>(QTest::qWaitFor([Painter] { return !Painter->is_repaint_pending(); }, 5000));
    return std::move(Screen);
}

// A report of a typical import: matched, unclear and unmatched headings, one checked.
std::unique_ptr<QWidget> import_report_dialog_sheet() {
    // Built once, on the first call, and kept until the program ends, so the dialog can go on
    // using it after this function returns.
    static const ImportPlan Plan = [] {
        ImportPlan Built = import_fixture::imported_plan(import_fixture::sample_sections());
        Built.Notes = {QStringLiteral("Two pictures of the source were left as empty frames."),
                       QStringLiteral("The budget table was kept as an empty shell.")};
        // One key for each item, by position. The loop allows no more than six items and Items[5]
        // further down needs no fewer, so a change to the sample sections means a change here.
        const QStringList Keys = {"executive summary", "problem statement", "objectives", "", "budget",
                                  "sustainability"};
        for (qsizetype Index = 0; Index < Built.Items.size(); ++Index) {
            PlanItem& Item = Built.Items[Index];
            // The empty key at index 3 skips that item, which keeps the state the fixture gave it;
            // the other five get their key and become matched.
            if (!Keys[Index].isEmpty()) {
                Item.OrgKey = Keys[Index];
                Item.Match.Status = MATCHED;
            }
        }
        // Positions count from 0, so these are the second, third and fourth sections. The last of
        // them is the one the loop skipped.
        Built.Items[1].Reason = QStringLiteral("Written from the general profile: check the figures");
        Built.Items[2].Reason = QStringLiteral("Facts missing from the profile");
        Built.Items[2].Notes = {QStringLiteral("Add the number of households served")};
        Built.Items[3].Reason = QStringLiteral("Nothing to write from");
        Built.Items[5].IsChecked = true;
        // This item is added after the loop because it has no entry in Keys. It takes the id after
        // the six sections and leaves OrgKey unset.
        PlanItem Untitled;
        Untitled.SourceId = QStringLiteral("s7");
        Untitled.Match.Status = UNCLEAR;
        Untitled.Marker = MARKER_REVIEW;
        Untitled.Reason = QStringLiteral("Body text before the first heading");
        Built.Items.append(Untitled);
        return Built;
    }();
    // The dialog is only shown, so its callbacks do nothing. One serves wherever a single string
    // is passed; the callback with two strings needs its own.
    const auto Nothing = [](const QString&) {};
    return opened(std::make_unique<ImportReportDialog>(
        Plan, QStringLiteral("Proposal strength: 72 / 100 \u00b7 two sections to cross-check"), Nothing,
        [](const QString&, const QString&) {}, Nothing, Nothing));
}

// The report of a PDF import whose reader had things to say: its warnings stand among the
// plan's notes.
std::unique_ptr<QWidget> import_report_warnings_sheet() {
    // Replaces the plan's notes and leaves its items as the fixture made them. The PDF notice is
    // the importer's own constant, so its wording here follows the program's.
    static const ImportPlan Plan = [] {
        ImportPlan Built = import_fixture::imported_plan(import_fixture::sample_sections());
        Built.Notes = {QStringLiteral("Read as an existing proposal."), PDF_RECONSTRUCTION_NOTICE,
                       QStringLiteral("Part of the PDF could not be read and was skipped."),
                       QStringLiteral("Some pictures were too large to import and were left out.")};
        return Built;
    }();
    const auto Nothing = [](const QString&) {};
    return opened(std::make_unique<ImportReportDialog>(
        Plan, QStringLiteral("Proposal strength: 64 / 100 \u00b7 read with warnings"), Nothing,
        [](const QString&, const QString&) {}, Nothing, Nothing));
}

}  // namespace

// The overlay and marker sheets have the size of a whole screen, the two reports that of a dialog.
void gallery::add_import_display_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(), {
                                    {"import_overlay_reading", &import_overlay_reading_sheet, QSize(1280, 800)},
                                    {"import_overlay_writing", &import_overlay_writing_sheet, QSize(1280, 800)},
                                    {"import_review_markers", &import_review_markers_sheet, QSize(1280, 800)},
                                    {"import_report_dialog", &import_report_dialog_sheet, QSize(820, 520)},
                                    {"import_report_warnings", &import_report_warnings_sheet, QSize(820, 520)},
                                });
}
