#pragma once

#include <optional>

#include "models/proposal.h"
#include "services/document/contents_fit.h"

// The first pages around an action: the cover and the Contents page settled after it, and
// the page a new section or a template would give. Answered by the page layout in place.
class MakerFirstPages {
public:
    virtual ~MakerFirstPages() = default;
    // Settles the cover and the Contents page after an action (see PageLayoutFeature).
    virtual std::optional<FirstPagesResult> settle_first_pages(bool IsAnnounced = false) = 0;
    // What the settling after the last structural change changed (see PageLayoutFeature).
    virtual std::optional<FirstPagesResult> structure_settling() const = 0;
    virtual bool new_section_starts_page(int Position) const = 0;
    // Brings the first pages of a document just loaded into order.
    virtual void tidy_first_pages(bool IsSettled) = 0;
};
