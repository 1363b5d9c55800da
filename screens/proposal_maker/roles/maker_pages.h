#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/proposal.h"
#include "screens/proposal_maker/editor/page_setup_state.h"
#include "services/document/contents_fit.h"

class VisualStore;

// The printed page: the open proposal's page set-up, its first pages, and its visuals.
class MakerPages {
public:
    virtual ~MakerPages() = default;
    virtual std::optional<QSizeF> page_content_size(const Proposal* Record = nullptr) const = 0;
    virtual void apply_document_margins() = 0;
    // Called after a page set-up change pushed its margins onto the sheets: when that made an
    // undo step of its own, its undo and redo bring Before and the record's present set-up
    // back onto the record, so that the record and the sheets always agree.
    virtual void remember_page_setup_step(const PageSetupState& Before) = 0;
    virtual FirstPagesResult settle_first_pages_in_edit_block() = 0;
    // The pictures and charts a section is drafted with, as HTML.
    virtual QString section_visuals_html(const QString& SectionName) const = 0;
    virtual int redraw_budget_charts(const QList<QStringList>& Rows) = 0;
    virtual const VisualStore& visual_store() const = 0;
    virtual int count_sample_visuals() const = 0;
    // A private copy of a picture file the document shows.
    virtual QString keep_picture_copy(const QString& Path) const = 0;
};
