#include "screens/proposal_maker/import/import_progress.h"

#include <QTextEdit>

#include "screens/proposal_maker/import/display/import_progress_overlay.h"

ImportProgress::ImportProgress(QTextEdit& Editor) : _editor(Editor) {}

ImportProgressOverlay& ImportProgress::overlay() {
    if (!_overlay) {
        _overlay = new ImportProgressOverlay(&_editor);
        connect(_overlay, &ImportProgressOverlay::CancelRequested, this, &ImportProgress::CancelRequested);
    }
    return *_overlay;
}

void ImportProgress::stop() {
    if (_overlay) {
        _overlay->finish();
    }
}

ImportProgressOverlay* ImportProgress::current() const {
    return _overlay;
}
