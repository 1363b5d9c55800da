/*
 * Packs a donor export into an ExportRun and hands it to start_export_run, whose BackgroundRun
 * goes back to the caller. Write and Abandon work on the same temporary, found from the path
 * alone: Write fills it and places it when there are no gaps, Abandon removes it.
 */
#include "services/donor_export/donor_export_worker.h"

#include <atomic>
#include <utility>

#include "services/donor_export/donor_exporters.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/exporters/base.h"
#include "services/exporters/export_worker.h"

namespace {

std::atomic<int> RUNNING_DONOR_EXPORTS{0};

}  // namespace

BackgroundRun start_donor_export(
    std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
    std::function<void(const QString& FilePath, const QString& ErrorText, const QString& Gaps)> OnDone) {
    ExportRun Run;
    Run.What = QStringLiteral("Export into the donor's file");
    // A donor's file that would lack some answers is left filled beside FilePath.
    Run.Write = [](BaseExporter& Writer, const Proposal& Taken, const QString& Path) {
        // An exporter of another kind takes the plain export_proposal below and reports no gaps.
        if (auto* Donor = dynamic_cast<DonorTemplateExporter*>(&Writer)) {
            const QString Gaps = Donor->fill_beside(Taken, Path);
            if (Gaps.isEmpty()) {
                place_donor_export(Path);
            }
            return Gaps;
        }
        Writer.export_proposal(Taken, Path);
        return QString();
    };
    Run.Abandon = [](const QString& Path) { discard_donor_export(Path); };
    // The count is changed through this pointer, not here; static storage keeps it valid for the
    // whole run.
    Run.AlsoCounted = &RUNNING_DONOR_EXPORTS;
    return start_export_run(std::move(Exporter), std::move(Record), std::move(FilePath), std::move(Run),
                            std::move(OnDone));
}

int running_donor_export_count() {
    return RUNNING_DONOR_EXPORTS.load();
}
