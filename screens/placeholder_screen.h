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

// Registers the seven content screens by key, in the order the window's module loads
// them: "Dashboard", "GrantCallIntake", "NGOProfile", "ProposalMaker", "BudgetTemplates",
// "FunderFinder", "Settings". A screen that is built replaces its placeholder line here.
void register_content_screens();
