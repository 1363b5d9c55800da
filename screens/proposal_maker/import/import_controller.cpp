// The import controller's life and state. Its work lives in role files beside this one:
// the command and busy state in import_command.cpp, the landing in import_landing.cpp.
#include "screens/proposal_maker/import/import_controller.h"

#include <QTimer>

#include "platform/thread_keeper.h"
#include "screens/proposal_maker/import_flow/import_generation_controller.h"
#include "screens/proposal_maker/open_proposal.h"

ImportController::ImportController(MakerParts& Parts, QObject* Parent) : ImportFeature(Parent), _parts(Parts) {
    _import_wait_poll_timer = new QTimer(this);
    _import_wait_poll_timer->setObjectName(QStringLiteral("import_wait_poll_timer"));
    _import_wait_poll_timer->setInterval(IMPORT_WAIT_POLL_MS);
    connect(_import_wait_poll_timer, &QTimer::timeout, this, &ImportController::_on_import_wait_poll);
}

ImportController::~ImportController() {
    // A read still running must not be destroyed with its parent: the keeper deletes it when
    // it ends, and its result reaches nobody.
    if (_import_worker && _import_worker->isRunning()) {
        ProposalImportWorker* Worker = _import_worker;
        Worker->disconnect(this);
        Worker->setParent(nullptr);
        keep_thread_until_finished(Worker);
    }
}

bool ImportController::is_importing() const {
    return is_reading() || _is_import_writing();
}

bool ImportController::is_reading() const {
    // Until its result is handled: a read whose thread has just ended may still have its
    // result on the way, and a second read started then would land on the first one's values.
    return !_import_worker.isNull() || _is_landing_unfinished;
}

bool ImportController::_is_import_writing() const {
    return _import_generation && _import_generation->is_running();
}

bool ImportController::_is_imported_proposal() const {
    return is_imported_proposal(*_parts.Open);
}
