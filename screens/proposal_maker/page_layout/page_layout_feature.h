#pragma once

#include <QObject>
#include <optional>

#include "models/proposal.h"
#include "services/document/contents_fit.h"

// The page layout around the maker's actions, as the maker sees it: settling the first pages
// after an action changed the document, whether a new section starts on a page of its own,
// tidying the first pages of a document just loaded, and the page a proposal will have once
// a template is applied to it. Each reads and edits the document: call them from actions and
// loads only, never from a change or caret slot. GUI thread only.
class PageLayoutFeature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Settles the cover and the Contents page on the open proposal's printed page after an
    // action, each change its own undo step. With IsAnnounced, a Contents page that cannot
    // fit one page at a readable size is told in a toast. What the pass changed; none without
    // an open proposal or when the pass failed (then it is logged and nothing is shown).
    virtual std::optional<FirstPagesResult> settle_first_pages(bool IsAnnounced = false) = 0;
    // What the settling after the open proposal's last structural change changed (the layout
    // settles the first pages on each, in the undo step of the command that told it, see
    // OpenProposal::tell_structure_changed); none when it failed or none has been told.
    virtual std::optional<FirstPagesResult> structure_settling() const = 0;
    // Whether a section inserted at Position begins a new page: the printed page above it is
    // nearly full. False without an open proposal or once the screen is going away.
    virtual bool new_section_starts_page(int Position) const = 0;
    // Brings the first pages of a document just loaded into order: one Contents page, no
    // section written twice, cover and Contents settled. A failing step is logged and the
    // next one runs; a tidy document is not touched. IsSettled: they were settled just
    // before, and are settled again only when the tidy changed something.
    virtual void tidy_first_pages(bool IsSettled) = 0;
};
