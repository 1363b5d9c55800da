#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "models/budget.h"

class QPainter;

namespace budget_dialog {

inline constexpr int PIE_MARGIN_PX = 20;
inline constexpr int PIE_HOVER_OFFSET_PX = 6;
inline constexpr double PIE_LABEL_RADIUS_RATIO = 0.62;
extern const QString PIE_EMPTY_TEXT;
extern const QString PIE_EMPTY_DESCRIPTION;

}  // namespace budget_dialog

// One slice of the pie: a copy of its line, and whether it is the chart's own grey
// remainder (known by this flag, never by its name or fields).
struct PieSlice {
    ProposalBudgetLine Line;
    bool IsUnallocated = false;

    bool operator==(const PieSlice&) const = default;
};

// A slice's place on the circle, in Qt's degrees (0 at 3 o'clock, counter-clockwise
// positive); the pie starts at 12 o'clock and runs clockwise, so spans are negative.
struct PieSpan {
    PieSlice Slice;
    double StartDegrees = 0.0;
    double SpanDegrees = 0.0;
};

// The budget editor's allocation pie of one section tab, painted by hand: a slice per row
// above 0 in row order, coloured as the table's swatches, and a grey "Unallocated" slice
// for what no row takes. Keeps copies of the lines it was given; never changes a budget.
class BudgetPieChart : public QWidget {
    Q_OBJECT

public:
    explicit BudgetPieChart(QWidget* Parent = nullptr);

    // Lines: a tab's top-level rows; UnallocatedPercent: the tab's unallocated share.
    void set_lines(const QList<ProposalBudgetLine>& Lines, double TotalAmount = 0.0, double UnallocatedPercent = 0.0);

    QList<PieSlice> slices() const { return _slices; }
    std::optional<PieSlice> hovered() const { return _hovered; }
    // The slice under Point (widget coordinates), none outside the circle.
    std::optional<PieSlice> line_at(const QPointF& Point) const;
    QList<PieSpan> slice_spans() const;
    QRectF pie_rect() const;

protected:
    void mouseMoveEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    QString _describe() const;
    static QString _hover_text(const ProposalBudgetLine& Line);

    void _paint_labels(QPainter& Painter, const QRectF& Rect, const QList<PieSpan>& Spans) const;
    bool _is_hovered(const PieSlice& Slice) const;

    QList<PieSlice> _slices;  // rows above 0 in order, then the remainder when there is one
    std::optional<PieSlice> _hovered;
};
