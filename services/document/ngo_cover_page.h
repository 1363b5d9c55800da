#pragma once

#include <QString>

#include "models/ngo_profile.h"

// The organisation's cover page as rich-text HTML: what "Insert page ▾" places as page 1 and
// what an import puts before the donor's text. Every text taken from the profile, and the
// title and donor, is escaped, so "R&D <Trust>" prints as typed. Pure functions: nothing
// here keeps state or writes anything, and any thread may call them (a document may be built
// on a reading thread); a picture whose file is missing is left out.

// An empty block that starts a new printed page.
extern const QString PAGE_BREAK_HTML;

namespace ngo_cover_page {

// An image element for the local picture at FilePath, MaxWidthPx wide (the height follows
// the picture's proportions), named by its file URI; empty when the path is empty or
// nothing exists there. The file is not decoded.
QString _image_tag(const QString& FilePath, int MaxWidthPx = 480);

}  // namespace ngo_cover_page

// The cover: the cover photo, logo, organisation name ("Organization Name" when it has
// none), tagline, ProposalTitle, "submitted to" DonorName, today's date and registration
// number, each as the profile's cover settings show it, centred between two page breaks.
QString build_ngo_cover_page_html(const NGOProfile& Profile, const QString& ProposalTitle, const QString& DonorName);
