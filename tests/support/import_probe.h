#pragma once

#include <QPointer>
#include <memory>

#include "screens/proposal_maker/import/import_controller.h"
#include "tests/support/proposal_maker_probe.h"

// What tests see of the maker's import part that a person cannot: the controller itself,
// its reading thread and the state a read leaves for the landing.
class ImportProbe {
public:
    // The screen's import part; throws std::bad_cast when a test put another one there.
    static ImportController& controller(ProposalMakerScreen& Screen) {
        return dynamic_cast<ImportController&>(ProposalMakerProbe::import_feature(Screen));
    }
    static ImportReader& reader(ImportController& Import) { return Import._reader; }
    static QPointer<ProposalImportWorker>& worker(ImportController& Import) { return Import._reader._worker; }
    static std::shared_ptr<const ImportContext>& context(ImportController& Import) { return Import._reader._context; }
    static bool is_day_first(ImportController& Import) { return Import._reader._is_day_first(); }
    // Hands Worker's failure, or its result, to the import's reader as its own read would.
    static void deliver_failure(ImportController& Import, ProposalImportWorker* Worker) {
        QObject::connect(Worker, &ProposalImportWorker::Failed, &Import._reader, &ImportReader::_on_failed);
    }
    static void deliver_result(ImportController& Import, ProposalImportWorker* Worker) {
        QObject::connect(Worker, &ProposalImportWorker::Ready, &Import._reader, &ImportReader::_on_ready);
    }
    static const QSet<quint64>& source_hashes(ImportController& Import) { return Import._landing.source_hashes(); }
    static ImportLanding& landing(ImportController& Import) { return Import._landing; }
    static ImportReview& review(ImportController& Import) { return Import._review; }
    static QPointer<ReviewMarkerPainter>& review_markers(ImportController& Import) { return Import._review._markers; }
    static QPointer<ImportProgressOverlay>& progress(ImportController& Import) { return Import._progress._overlay; }
    static int& recheck_round(ImportController& Import) { return Import._import_recheck_round; }
};
