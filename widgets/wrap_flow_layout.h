#pragma once

#include <QLayout>
#include <QList>

// Places its items left to right at their size hints and opens a new row as soon as the
// next item would pass the right edge; one spacing serves between neighbours and between
// rows. It answers height-for-width, so its widget grows by the rows it needs. The
// contents margins count only in the reported sizes, not in the placing.
class WrapFlowLayout : public QLayout {
public:
    // Margin applies only when a parent is given (the toolkit's defaults otherwise).
    explicit WrapFlowLayout(QWidget* Parent = nullptr, int Margin = 0, int Spacing = 6);
    ~WrapFlowLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override;
    QLayoutItem* itemAt(int Index) const override;
    QLayoutItem* takeAt(int Index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    void setGeometry(const QRect& Rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int _do_layout(const QRect& Rect, bool TestOnly) const;

    QList<QLayoutItem*> _item_list;
};
