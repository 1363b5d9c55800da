#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>

class MakerContext;
class MakerSaving;

class ImportReportDialog;
class QMenu;
class QTextCursor;
class ReviewMarkerPainter;

// The writer's review of an imported proposal: the review markers beside its sections, the
// import report, and the editor's right-click menu of an import. It marks sections checked
// and moves the caret itself; whatever writes, reads or stores the import it asks for by a
// signal. GUI thread only.
class ImportReview : public QObject {
    Q_OBJECT

public:
    ImportReview(MakerContext& Document, MakerSaving& Saving);

    // Makes the markers (and the editor's import menu) on first use and repaints them.
    void ensure_markers();
    void clear_markers();
    // Repaints the markers once made.
    void repaint_markers();
    // Opens the report of the open plan in place of one already open; nothing without a plan.
    void open_report();
    ImportReportDialog* report() const;
    void mark_checked(const QString& SourceId);
    void jump_to(const QString& SourceId);
    // The kept copy of the imported file, when it is still there.
    std::optional<QString> source_copy() const;

signals:
    // The open plan changed: it is stored.
    void PlanChanged();
    // The writer chose another section for SourceId's heading.
    void MatchChangeRequested(const QString& SourceId, const QString& Key);
    // Writes the section again, asked first unless IsConfirmed.
    void RegenerateRequested(const QString& SourceId, bool IsConfirmed);
    void ContentsRefreshRequested();
    // Reads the kept copy again as Kind.
    void RereadRequested(const QString& Kind);

private:
    friend class ImportProbe;

    // The editor's right-click menu of an imported proposal: its import entries.
    void _extend_editor_context_menu(QMenu* Menu, QPoint Position);
    void _import_image_into_frame(const QTextCursor& Cursor);

    MakerContext& _document;
    MakerSaving& _saving;

    // Each deletes itself with its parent, so they are only watched.
    QPointer<ReviewMarkerPainter> _markers;
    QPointer<ImportReportDialog> _report;
};
