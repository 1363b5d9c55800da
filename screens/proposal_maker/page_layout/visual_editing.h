#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "services/visuals/document_visuals.h"

class MakerContext;
class MakerPages;

// The pictures the visual store drew for the open proposal (charts, key figures, photos,
// art): editing one in place from its data, redrawing the budget breakdown charts from the
// real budget, counting the charts still drawn from sample figures, and the visuals a
// drafted section gets. Every redraw writes the visual's next revision and points its
// picture at the new file, so undo shows the earlier one again. GUI thread only.
class VisualEditing : public QObject {
    Q_OBJECT

public:
    VisualEditing(MakerContext& Document, MakerPages& Pages, QObject* Parent = nullptr);

    // The store on the data folder where every visual of the program lives.
    const VisualStore& store() const { return _visual_store; }

    // The writer asked to edit the visual VisualId whose picture is at Position: its data
    // in the editor dialog, then on "Update" the next revision in place of the picture as
    // one undo step, told to the open proposal as a structural change (saved at once). A
    // visual without a readable record is told, not opened.
    void on_visual_edit_requested(int Position, const QString& VisualId);

    // Draws every budget breakdown chart of the document again with Rows, no longer a
    // sample, all in one undo step; how many were drawn. A visual without a readable record
    // is left alone; a file that cannot be written ends the pass with what was swapped so
    // far kept (VisualWriteError).
    int redraw_budget_charts(const QList<QStringList>& Rows);

    // How many visuals of the document are still drawn from sample figures.
    int count_sample_visuals() const;

    // The banner and charts a drafted SectionName gets after its text, as HTML.
    QString section_visuals_html(const QString& SectionName) const;

private:
    // The document position of the picture named ImageName: Position when it still stands
    // there, else its first placement; -1 when it is gone.
    int _find_picture(int Position, const QString& ImageName) const;
    // A copy of a newly chosen photo in the data folder's pictures, so the visual keeps it
    // when the writer's file moves. Throws VisualWriteError.
    QString _keep_chosen_photo(const QString& Path) const;

    MakerContext& _document;
    MakerPages& _pages;
    VisualStore _visual_store;
};
