#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <variant>

class QBoxLayout;
class QLabel;
class QResizeEvent;

// A row narrower than this (and wider than 0) stacks its two columns.
inline constexpr int STACK_BELOW_WIDTH_PX = 460;

// One half of a FieldPairRow. Label is a text (a new plain label is made from it; empty
// gives an empty label) or a ready label, placed itself so the screen can change its text
// later (nullptr counts as the empty text). BelowWidgets go under the field in order, a
// field error or a hint; nullptr entries are skipped.
struct FieldColumn {
    std::variant<QString, QLabel*> Label;
    QWidget* Field = nullptr;
    QList<QWidget*> BelowWidgets = {};
};

// Two labelled fields side by side, stacked (left on top) while the row's own width is
// from 1 to 459 px. Each column is its label, the field (the label's buddy) and the
// widgets below it, so a field's error stays under that field in both arrangements; side
// by side both columns keep to the top, so their labels stay level. The row takes
// ownership of every widget of both records; it never adds, removes or replaces one later.
class FieldPairRow : public QWidget {
    Q_OBJECT

public:
    FieldPairRow(const FieldColumn& Left, const FieldColumn& Right, QWidget* Parent = nullptr);

    // False until a resize event narrows the row below STACK_BELOW_WIDTH_PX.
    bool is_stacked() const { return _is_stacked; }

    QWidget* left_column = nullptr;
    QWidget* right_column = nullptr;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    static QWidget* _build_column(const FieldColumn& Column);
    // Switches the direction only when the width crosses the threshold, so resizes on
    // one side of it cause no extra layout work.
    void _apply_width(int Width);

    bool _is_stacked = false;
    QBoxLayout* _layout = nullptr;
};
