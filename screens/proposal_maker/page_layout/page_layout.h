#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "screens/proposal_maker/page_layout/page_layout_feature.h"

class MakerContext;
class MakerPages;

class QTextDocument;
class QTimer;

// The text of the toast an announced settling shows when the Contents page stays longer than
// one page.
extern const QString CONTENTS_TOO_LONG_MESSAGE;

// The first pages of the open proposal against its printed page: the cover and the Contents
// page settled on one printed page each after the maker's actions, a new section started on
// a fresh page when the page above it is nearly full, and the tidy-up of a document just
// loaded. The first pages follow every structural change the open proposal tells. Everything is measured at the printed
// text area of the page set-up (A4 less the proposal's margins and strips), on copies of the document; the writer's
// document is edited only where it is not right yet, each step one undo step. The cover is settled again a moment after
// each edit of its text (a longer title, a new line), as the print settles its copy, in the undo step of that edit.
// Errors are logged, never shown. GUI thread only.
class PageLayout : public PageLayoutFeature {
    Q_OBJECT

public:
    PageLayout(MakerContext& Document, MakerPages& Pages);

    std::optional<FirstPagesResult> settle_first_pages(bool IsAnnounced = false) override;
    std::optional<FirstPagesResult> structure_settling() const override { return _structure_settling; }
    bool new_section_starts_page(int Position) const override;
    void tidy_first_pages(bool IsSettled) override;

private:
    friend class ProposalMakerProbe;

    // Follows the edits of the editor's document (it may be given another one).
    // The cover as it was settled, measured once the settling step is closed.
    void _measure_settled_cover_soon();
    // After a pause in the edits: settles the cover when its lines changed since last time.
    void _settle_edited_cover();
    // Settles the first pages in the last undo step, the edit or the command that asked, so
    // one Ctrl+Z takes the change and its settling back together.
    std::optional<FirstPagesResult> _settle_in_last_step(bool IsAnnounced);

    MakerContext& _document;
    MakerPages& _pages;
    // The settling pass over a document at a printed text area.
    std::function<FirstPagesResult(QTextDocument&, const std::optional<QSizeF>&)> _settle;
    QTimer* _cover_edit_timer = nullptr;
    // How tall the cover's blocks stood when it was last settled, or seen settled.
    QList<qreal> _settled_cover_layout;
    // Whether an edit has reached the cover since it was last settled, and where it ended then
    // (read at the first edit since): edits below it (the body typed in, an import's sections
    // written) leave its settled lines as they are.
    bool _is_cover_edited = true;
    std::optional<int> _settled_cover_end;
    std::optional<FirstPagesResult> _structure_settling;
};
