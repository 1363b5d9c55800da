#pragma once

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QSizeF>
#include <optional>

#include "models/proposal.h"
#include "screens/proposal_maker/editor/page_setup_state.h"
#include "services/document/contents_fit.h"

class EditorView;
class MakerContext;
class MakerSaving;
class ProposalEditor;
class QWidget;

// The open proposal's page set-up on the editor's sheets: its margins, its theme's body
// font, the A4 sheet with the header and footer strips it reserves, the header and footer
// command, and the printed text area every fit of the first pages measures against.
// Nothing here runs from a change or caret slot: the page geometry is pushed when the open
// proposal tells a change of its page set-up (a proposal opened, another theme, a template)
// and when the header and footer command changes the strips. Message boxes are parented
// to Window. View is the page view the screen made, which outlives this. GUI thread only.
class PageSetup : public QObject {
    Q_OBJECT

public:
    PageSetup(MakerContext& Document, EditorView& View, MakerSaving& Saving, QWidget* Window,
              QObject* Parent = nullptr);

    // Pushes the open proposal's four margins, its theme's body font (the default theme's
    // for an unknown name) at the printed body size and the page metrics onto the editor,
    // then marks the placeholders again for the new layout. Nothing without an open proposal.
    void apply_document_margins();
    // Hands the editor the A4 sheet, the open proposal's top and bottom margins and its
    // header and footer strips (the header's share always given). Nothing without an open
    // proposal.
    void apply_page_metrics();
    // The proposal whose header and footer the editor's strips show: the open one, or none.
    const Proposal* header_footer_proposal() const;
    // Edits the open proposal's header, footer and page numbers in the dialog; on Save lays
    // the pages out again and tells the open proposal a structural change (the first pages
    // are settled to it and it is saved at once; the Contents numbers follow). Cancel changes
    // and saves nothing.
    void on_header_footer_clicked();

    // The text area of one printed page of ProposalModel, or of the open proposal when it is
    // null: A4 less the margins and the header and footer strips, each side at least 1 cm,
    // in layout px. None when no model is given and none is open.
    std::optional<QSizeF> page_content_size(const Proposal* ProposalModel = nullptr) const;
    // Settles the cover and the Contents page of the open document. Made inside a caller's
    // open edit block, its changes undo with the caller's in one step.
    FirstPagesResult settle_first_pages_in_edit_block();

    // The editor took an undo or redo step that changed the sheets' margins.
    void on_sheet_margins_stepped(bool IsRedo);

private:
    // One page set-up change that is an undo step: the number of undo steps just after it,
    // the set-up on each side and the sheets' margins it set.
    struct PageSetupStep {
        int UndoSteps = 0;
        PageSetupState Before;
        PageSetupState After;
        QMarginsF SheetAfter;
    };
    QMarginsF _sheet_margins() const;
    // Called after a page set-up change pushed its margins onto the sheets: when that made an
    // undo step of its own, its undo and redo bring Before and the record's present set-up
    // back onto the record, so that the record and the sheets always agree.
    void _remember_page_setup_step(const PageSetupState& Before);
    // The open proposal told a change of its page set-up: the sheets take it, and a command's
    // change is remembered as the undo step its new margins make.
    void _follow_page_setup();
    void _remember_told_step();

    QList<PageSetupStep> _page_setup_steps;
    // The page set-up the sheets show, as last pushed onto them.
    std::optional<PageSetupState> _shown;
    // What the sheets showed before a told change whose undo step is still to come.
    std::optional<PageSetupState> _told_before;
    MakerContext& _document;
    ProposalEditor& _editor;
    MakerSaving& _saving;
    QWidget* _window = nullptr;
};
