#pragma once

#include <QDialog>
#include <QList>
#include <utility>

#include "models/proposal.h"
#include "screens/proposal_maker/versions/version_comparison.h"

class QTextEdit;
class QWidget;

// Two stored versions side by side: the changed sections as chips above, each version's
// whole text in a read-only pane (the earlier on the left with the words it lost struck
// through, the later on the right with the words it gained underlined), the two panes
// scrolling together. Everything is computed while the dialog is built; it reads only the
// two records it is given and never touches the store. GUI thread only.
class CompareDialog : public QDialog {
    Q_OBJECT

public:
    // VersionA is the earlier version (left), VersionB the later one (right); both carry
    // their ContentHtml.
    CompareDialog(const ProposalVersion& VersionA, const ProposalVersion& VersionB, QWidget* parent = nullptr);

    QTextEdit* left_pane() const { return _left_pane; }
    QTextEdit* right_pane() const { return _right_pane; }

signals:
    // A pane's "Restore this" was clicked: the Id of that pane's version. The dialog stays open.
    void RestoreRequested(int VersionId);

private:
    QWidget* _build_change_summary_bar(const QList<SectionChange>& Changes);
    std::pair<QWidget*, QTextEdit*> _build_pane(const ProposalVersion& Version, const QString& DiffHtml);
    void _sync_scroll(QTextEdit* Source, QTextEdit* Target, int Value);

    ProposalVersion _version_a;
    ProposalVersion _version_b;
    QTextEdit* _left_pane = nullptr;
    QTextEdit* _right_pane = nullptr;
    bool _syncing_scroll = false;
};

// A version as the dialogs name it: "v" and its number.
QString version_name(const ProposalVersion& Version);
// Its label, or its trigger when the label is empty.
QString version_caption(const ProposalVersion& Version);
