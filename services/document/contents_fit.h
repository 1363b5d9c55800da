#pragma once

#include <QList>
#include <QSizeF>
#include <memory>
#include <optional>

#include "services/document/contents_page.h"

class QTextBlock;
class QTextDocument;
class QTextTable;

// The Contents page on a printed page of its own, shrunk to fit that one page, and the
// first-page settling that also fits the cover. Every operation leaves a document that is
// already right untouched (no edit, no undo entry), so it can run after every action.

// A length change under this is no real step: the length goes to its floor instead.
inline constexpr double MIN_STEP_PX = 0.5;
// Readable floor of the Contents page's type.
inline constexpr double MIN_CONTENTS_POINT_SIZE = 7.0;

// What one settling changed.
struct FirstPagesResult {
    bool IsCoverFitted = false;       // the cover fit changed the cover
    bool IsContentsIsolated = false;  // isolation added a page break
    bool IsContentsFitted = false;    // the Contents page was shrunk in at least one step
    bool IsContentsTooLong = false;   // after fitting, still taller than one page allows
    // True when the document changed; IsContentsTooLong reports a state and does not count.
    bool IsChanged() const { return IsCoverFitted || IsContentsIsolated || IsContentsFitted; }
};

// ---- Isolation --------------------------------------------------------------------------

// True when the block prints at the top of a page: a break before it or before a blank
// block just above it, a break after on the last printed block above it (or its table), or
// nothing printed before it at all.
bool starts_new_page(const QTextBlock& Block);

// Makes the first Contents page start a page and whatever prints after it start the next,
// adding a break only where none takes effect yet; true when a break was added. One undo
// step; no edit block at all when nothing is added.
bool isolate_contents_page(QTextDocument& Document);

// ---- Shrink-to-fit ----------------------------------------------------------------------

// The printed height of the first Contents page at ContentWidthPx, from its first block that
// prints to its lowest content (a table's whole frame counts); 0.0 without a Contents page.
double contents_height_px(const QTextDocument& Document, double ContentWidthPx);

// Shrinks the first Contents page, in at most MAX_FIT_STEPS steps, until it fits
// FIT_SAFETY of ContentSize's height; sets IsContentsFitted and IsContentsTooLong only.
// A page that fits is not touched and no edit block is opened.
FirstPagesResult fit_contents_to_one_page(QTextDocument& Document, const QSizeF& ContentSize);

namespace contents_fit {

// Value × Scale, at least Floor; a step of under MIN_STEP_PX that ends within MIN_STEP_PX of
// the floor goes to the floor.
double _shrunk(double Value, double Scale, double Floor = 0.0);
// One step over the page: pictures, spacing and table padding × Scale, type × TypeScale,
// down to the floors. True when anything changed.
bool _scale_contents(QTextDocument& Document, const ContentsPage& Page, double Scale, double TypeScale);

}  // namespace contents_fit

// ---- Settling ---------------------------------------------------------------------------

// Isolates the Contents page, then (with a page size) fits it to one page and fits the
// cover to page 1. Each step that edits is one edit block, nested in a caller's open block.
FirstPagesResult settle_first_pages(QTextDocument& Document, const std::optional<QSizeF>& ContentSize);
