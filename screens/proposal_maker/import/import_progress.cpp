/*
 * Makes the overlay when it is first asked for, passes its cancel signal on, and hands the same
 * one back for as long as it exists.
 */
#include "screens/proposal_maker/import/import_progress.h"

#include <QTextEdit>

#include "screens/proposal_maker/import/display/import_progress_overlay.h"

ImportProgress::ImportProgress(QTextEdit& Editor, const OpenProposal& Open) : _editor(Editor), _open(Open) {}

ImportProgressOverlay& ImportProgress::overlay() {
    if (!_overlay) {
        _overlay = new ImportProgressOverlay(&_editor, _open);
        connect(_overlay, &ImportProgressOverlay::CancelRequested, this, &ImportProgress::CancelRequested);
    }
    return *_overlay;
}

// With no overlay made yet, or with it already gone, there is nothing to end and none is made for
// it.
void ImportProgress::stop() {
    if (_overlay) {
        _overlay->finish();
    }
}

ImportProgressOverlay* ImportProgress::current() const {
    return _overlay;
}
