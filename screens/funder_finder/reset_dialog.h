#pragma once

#include <QDialog>
#include <QString>

#include "services/local/workspace_reset.h"

class QLineEdit;
class QPushButton;

// The word a user types to confirm Start fresh; also the input's placeholder.
extern const QString CONFIRM_WORD;

namespace reset_dialog {

// One when Count is 1, else Many, with "{count}" filled in.
QString _plural(int Count, const QString& One, const QString& Many);

}  // namespace reset_dialog

// The paragraph naming what Start fresh deletes: proposals, the drafts the Funders screen
// added and the saved fund pages, always all three.
QString describe_plan(const ResetPlan& Plan);

// Asks before Start fresh deletes anything. The delete button stays disabled until the
// confirm word is typed, and Return always means Cancel.
class StartFreshDialog : public QDialog {
    Q_OBJECT

public:
    explicit StartFreshDialog(const ResetPlan& Plan, QWidget* Parent = nullptr);

private slots:
    void _on_text_changed(const QString& Text);
    void _on_delete_clicked();

private:
    friend class FunderFinderProbe;

    // The trimmed, case-folded input is the confirm word.
    bool _is_confirmed() const;

    QLineEdit* _confirm_input = nullptr;
    QPushButton* _cancel_button = nullptr;
    QPushButton* _delete_button = nullptr;
};
