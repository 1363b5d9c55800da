#pragma once

#include <QObject>
#include <QPointer>

class ImportProgressOverlay;
class QTextEdit;

// The import's progress over the editor: one overlay, made on first use, that shows the
// read, the writing run and the check in turn. The overlay deletes itself with the editor,
// so it is only watched. GUI thread only.
class ImportProgress : public QObject {
    Q_OBJECT

public:
    explicit ImportProgress(QTextEdit& Editor);

    // The overlay, made on first use.
    ImportProgressOverlay& overlay();
    // The overlay when it was made and is still there.
    ImportProgressOverlay* current() const;
    // Ends whatever the overlay shows.
    void stop();

signals:
    // The overlay's Cancel.
    void CancelRequested();

private:
    friend class ImportProbe;

    QTextEdit& _editor;
    QPointer<ImportProgressOverlay> _overlay;
};
