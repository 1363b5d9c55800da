#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/proposal.h"

class VisualStore;

// The printed page: the open proposal's printed text area and its visuals.
class MakerPages {
public:
    virtual ~MakerPages() = default;
    virtual std::optional<QSizeF> page_content_size(const Proposal* Record = nullptr) const = 0;
    // The pictures and charts a section is drafted with, as HTML.
    virtual QString section_visuals_html(const QString& SectionName) const = 0;
    virtual int redraw_budget_charts(const QList<QStringList>& Rows) = 0;
    virtual const VisualStore& visual_store() const = 0;
    virtual int count_sample_visuals() const = 0;
    // A private copy of a picture file the document shows.
    virtual QString keep_picture_copy(const QString& Path) const = 0;
};
