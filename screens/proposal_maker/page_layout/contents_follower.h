#pragma once

#include <QObject>

#include "screens/proposal_maker/editor/page_setup_state.h"

class MakerContext;
class MakerImport;
class MakerTemplates;
class QTimer;

// Keeps a Contents page's numbers on the pages the headings print on, whichever action moved
// them and whichever kind of Contents the proposal holds (a template's or the one an import
// rebuilt): a moment after the last change that can move the pages of the open proposal (an
// edit that added an undo step, a structural change, a change of the record's page set-up, a
// proposal put on the page), once the editor has counted its pages again and no opening is on its way, it numbers
// both kinds. A burst of changes gives one run; the edits it makes itself start none. While a
// document is imported (read, landed or its sections written) it follows nothing: the import
// numbers its Contents itself, at the end of its landing and of its writing. GUI thread only.
class ContentsFollower : public QObject {
    Q_OBJECT

public:
    ContentsFollower(MakerContext& Document, MakerTemplates& Templates, MakerImport& Import, QObject* Parent);

    // Whether a run is waiting for its pause to end.
    bool is_due() const;

private:
    void _follow();
    void _follow_record();
    void _run();
    // Whether changes are left to the import under way.
    bool _is_import_numbering() const;

    MakerContext& _document;
    MakerTemplates& _templates;
    MakerImport& _import;
    bool _is_numbering = false;
    // The page set-up of the record as last seen.
    PageSetupState _setup;
    QTimer* _pause = nullptr;
};
