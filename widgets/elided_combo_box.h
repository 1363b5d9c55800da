#pragma once

#include <QComboBox>
#include <QString>

class QPaintEvent;

// A drop-down list that shows its current item cut at the right with "…" when the item
// does not fit the box, instead of clipping it mid-letter under the arrow. The items and
// currentText() keep their whole text; the open list shows them whole. For boxes that are
// not editable (an editable box shows its line edit).
class ElidedComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ElidedComboBox(QWidget* Parent = nullptr);

    // The current item's text as painted at the box's present width.
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
};
