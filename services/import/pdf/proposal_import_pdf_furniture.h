#pragma once

// What an imported PDF repeats around its body: the running header and footer (lines that
// recur at the top and bottom of the pages, their changing page number written as the
// "{page}" token), the rules drawn at the same place on many pages, and the page margins
// measured from where the text sits. Runs on the import worker thread; the pages passed in
// are changed in place where a function says so, nothing else is kept.

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// Lines of one side of the pages grouped by their text with every digit run read as "#",
// groups and their lines in the order first met.
using RunningLineGroups = QList<std::pair<QString, QList<PdfLinePtr>>>;

// Takes the running header and footer out of the pages (each page's Lines is replaced)
// and drops the rules that repeat on them. A page-edge line that is only this document's
// page number goes too, repeated or not. Fewer than two pages: nothing changes and the
// default record comes back.
PageFurniture _extract_running_lines(QList<PdfPageLayout>& Pages);

// A page's candidates for a running header (the two topmost visible lines and every line
// in the top band) and for a running footer (the two bottommost lines not already taken and
// every line in the bottom band); no line is in both.
std::pair<QList<PdfLinePtr>, QList<PdfLinePtr>> _page_edge_lines(const PdfPageLayout& Page);

// The template of one side and every line it consumed, from the groups found on half of the
// PageCount pages (or on half the pages of one side, every other page); topmost group first,
// several joined with two spaces.
// ("", {}) when no group qualifies.
std::pair<QString, QList<PdfLinePtr>> _running_template(const RunningLineGroups& Groups, int PageCount);

// The text of the first line with each digit run that differs between the lines written as
// "{page}"; a line of exactly two columns is split there by one tab.
QString _page_token_template(const QList<PdfLinePtr>& Lines);

// Removes from every page the rules whose place (3 pt high, 6 pt wide cells) holds at
// least Threshold rules over the whole document.
void _drop_running_rules(QList<PdfPageLayout>& Pages, int Threshold);

// True for "#rrggbb" (the "#" optional, surrounding white space ignored) whose three
// channels are all 240 or more.
bool _is_near_white(const QString& Color);

// The page margins the text shows, in centimetres. Empty (every side unset) when no line
// has text or the left margin is out of range; otherwise left and right are the most common
// line start, top and bottom come from the running header and footer or stay unset.
struct PdfMargins {
    std::optional<double> MarginLeftCm{};
    std::optional<double> MarginRightCm{};
    std::optional<double> MarginTopCm{};
    std::optional<double> MarginBottomCm{};

    bool operator==(const PdfMargins& Other) const = default;
};

PdfMargins _pdf_margins(const QList<PdfPageLayout>& Pages, const PageFurniture& Furniture);

// Value rounded to two decimals when it lies within 0.5 to 6.0 cm inclusive; none otherwise.
std::optional<double> _sane_margin(double Value);

}  // namespace proposal_import
