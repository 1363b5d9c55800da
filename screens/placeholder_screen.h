#pragma once

#include <QWidget>

// Stands in for a content screen that is not built yet: one centred, clearly labelled
// line, "<Heading>: not built yet". Holds no work, so it takes no part in saving.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString& Heading, QWidget* Parent = nullptr);

    QString text() const;

private:
    class QLabel* Label = nullptr;
};
