#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "services/import/plan/import_matcher.h"

class QComboBox;
class QPushButton;
class QTableWidget;

// The import report: every source heading of an imported proposal with the section it was
// read as, its review marker and what to do about it. Non-modal; closing hides it and its
// parent owns it. It changes neither the plan nor the document: each action goes to its
// opener through a callback, after which Mark and Read as rebuild the table from the same
// plan, which the opener has changed meanwhile. The plan must outlive the dialog.
class ImportReportDialog : public QDialog {
    Q_OBJECT

public:
    using SourceAction = std::function<void(const QString& SourceId)>;
    using MatchAction = std::function<void(const QString& SourceId, const QString& Key)>;

    ImportReportDialog(const ImportPlan& Plan, const QString& ScoreLine, SourceAction OnMarkChecked,
                       MatchAction OnChangeMatch, SourceAction OnRegenerate, SourceAction OnJumpTo,
                       QWidget* parent = nullptr);

    // Rebuilds the table from the plan as it stands; no row stays selected.
    void refresh();

    // Shows "Read as a filled proposal" under the notes of a document read as a donor's
    // template; a click closes the report and calls OnRead.
    void offer_reading_as_proposal(std::function<void()> OnRead);

    // Its rows, one a source heading, and its three actions on the selected row.
    QTableWidget* table() const { return _table; }
    QPushButton* mark_button() const { return _mark_button; }
    QComboBox* change_combo() const { return _change_combo; }
    QPushButton* regenerate_button() const { return _regenerate_button; }
    QPushButton* read_as_proposal_button() const { return _read_as_proposal_button; }

private:
    QTableWidget* _table = nullptr;
    QPushButton* _mark_button = nullptr;
    QComboBox* _change_combo = nullptr;
    QPushButton* _regenerate_button = nullptr;
    QPushButton* _read_as_proposal_button = nullptr;

    std::optional<QString> _selected() const;
    void _jump(int Row);
    void _mark();
    void _change(int Index);
    void _regenerate();

    const ImportPlan& _plan;
    SourceAction _on_mark;
    MatchAction _on_change;
    SourceAction _on_regenerate;
    SourceAction _on_jump;
    std::function<void()> _on_read_as_proposal;
};
