#pragma once

#include <QLayout>
#include <QList>

// A layout that keeps its items in one list, in the order they were added, and owns
// them: the item bookkeeping the flow layouts share. Out-of-range indexes (negative ones
// included) give nullptr and change nothing; a taken item belongs to the caller.
class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(QWidget* Parent = nullptr) : QLayout(Parent) {}
    ~ItemListLayout() override {
        while (QLayoutItem* Item = ItemListLayout::takeAt(0)) {
            delete Item;
        }
    }

    void addItem(QLayoutItem* Item) override { _items.append(Item); }
    int count() const override { return static_cast<int>(_items.size()); }
    QLayoutItem* itemAt(int Index) const override {
        return Index >= 0 && Index < _items.size() ? _items.at(Index) : nullptr;
    }
    QLayoutItem* takeAt(int Index) override {
        return Index >= 0 && Index < _items.size() ? _items.takeAt(Index) : nullptr;
    }

protected:
    QList<QLayoutItem*> _items;
};
