#pragma once

#include <QBoxLayout>

// A row of columns that stands them one above the other while its width is below
// OneColumnBelowPx, so a narrow window (a large scale, a small screen) shows every column
// whole instead of cutting the last. Its minimum width is that of its widest item, never the
// sum of the row: it lets its widget narrow to one column.
class ReflowBoxLayout : public QBoxLayout {
public:
    explicit ReflowBoxLayout(int OneColumnBelowPx, QWidget* Parent = nullptr);

    void setGeometry(const QRect& Rect) override;
    QSize minimumSize() const override;

    // Whether the columns stand one above the other now.
    bool is_one_column() const { return direction() == QBoxLayout::TopToBottom; }

private:
    int _one_column_below_px;
};
