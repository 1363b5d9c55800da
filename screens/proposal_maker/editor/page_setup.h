#pragma once

#include <QObject>
#include <QSizeF>
#include <optional>

#include "models/proposal.h"
#include "screens/proposal_maker/maker_parts.h"
#include "services/document/contents_fit.h"

class QWidget;

// The open proposal's page set-up on the editor's sheets: its margins, its theme's body
// font, the A4 sheet with the header and footer strips it reserves, the header and footer
// dialog, and the first pages (cover and Contents) settled against that sheet.
// Message boxes are parented to Window. GUI thread only.
class QTimer;

class PageSetup : public QObject {
    Q_OBJECT

public:
    PageSetup(MakerParts& Parts, QWidget* Window, QObject* Parent = nullptr);

    void _apply_document_margins_from_proposal();
    // The proposal whose header and footer the editor's strips show: the open one, or none.
    const Proposal* _header_footer_proposal() const;
    // Edits the open proposal's header, footer and page numbers, then lays the pages out
    // again and saves.
    void _on_header_footer_clicked();
    // True with a proposal open; otherwise says so in a message box.
    bool _require_open_proposal();

    // The text area of one printed page: A4 less the proposal's margins and its header and
    // footer strips, in layout px; none without an open proposal.
    std::optional<QSizeF> _page_content_size() const;
    // Settles the cover and the Contents page of the open document. Made inside a caller's
    // open edit block (a section move), its changes undo with the caller's in one step.
    FirstPagesResult _settle_first_pages_in_edit_block();
    // Brings the Contents page's numbers up to date a moment after the last change.
    void _schedule_contents_refresh();

private:
    MakerParts& _parts;
    QWidget* _window = nullptr;
    QTimer* _contents_refresh_timer = nullptr;
};
