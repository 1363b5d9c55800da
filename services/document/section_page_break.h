#pragma once

#include <QSizeF>
#include <QTextBlock>
#include <memory>
#include <optional>

#include "utils/app_error.h"

class QTextDocument;

// Whether a newly inserted section should open a fresh page: it does when the printed page
// on which it would start is already this full. Measured on a laid-out copy at the printed
// text area; the writer's document, its layout and its undo history stay untouched. Lays out
// the whole document, so ask it from actions only, never from change or caret signals.

inline constexpr double NEW_PAGE_FILL_RATIO = 0.85;

// A page could not be measured (a text area that is not a finite size).
class PageMeasureError : public AppError {
public:
    using AppError::AppError;
};

// True when the page where a section inserted at Position would start is at least
// NEW_PAGE_FILL_RATIO full. False for an absent size or a position of 0 or less. Never
// throws: a failure is logged under "section page break" and gives false.
bool should_start_new_page(const QTextDocument& Document, int Position, const std::optional<QSizeF>& ContentSize);

// How full (0.0 to 1.0) the printed page is where a section inserted at Position would
// start; 0.0 when it would open a page anyway. Throws PageMeasureError for a size that is
// not finite.
double page_fill_ratio_at(const QTextDocument& Document, int Position, const QSizeF& ContentSize);
