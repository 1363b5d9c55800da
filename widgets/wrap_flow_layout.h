#pragma once

#include <QLayout>
#include <QList>

#include "widgets/item_list_layout.h"

// Places its items left to right at their size hints and opens a new row as soon as the
// next item would pass the right edge; one spacing serves between neighbours and between
// rows. It answers height-for-width, so its widget grows by the rows it needs. The
// contents margins count only in the reported sizes, not in the placing.
class WrapFlowLayout : public ItemListLayout {
public:
    // Margin applies only when a parent is given (the toolkit's defaults otherwise).
    explicit WrapFlowLayout(QWidget* Parent = nullptr, int Margin = 0, int Spacing = 6);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    void setGeometry(const QRect& Rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int _do_layout(const QRect& Rect, bool TestOnly) const;
};
