#pragma once

#include <QObject>
#include <QPointer>

class ImportProgressOverlay;
class OpenProposal;
class QTextEdit;

// The import's progress over the editor: one overlay, made on first use, that shows the
// read, the writing run and the check in turn. The overlay deletes itself with the editor,
// so it is only watched. GUI thread only.
class ImportProgress : public QObject {
    Q_OBJECT

public:
    // The overlay stands over Editor, which shows Open's text.
    ImportProgress(QTextEdit& Editor, const OpenProposal& Open);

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
    const OpenProposal& _open;
    QPointer<ImportProgressOverlay> _overlay;
};
