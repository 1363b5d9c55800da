#pragma once

#include <QDialog>
#include <QList>
#include <array>
#include <optional>
#include <utility>

#include "models/proposal.h"
#include "platform/background.h"
#include "screens/proposal_maker/versions/version_comparison.h"

class QLabel;
class QTextEdit;
class QWidget;

// Two stored versions side by side: the changed sections as chips above, each version's
// whole text in a read-only pane (the earlier on the left with the words it lost struck
// through, the later on the right with the words it gained underlined), the two panes
// scrolling together. The dialog opens at once with the two panes empty and compares the
// versions off the GUI thread (each loaded on a run of its own, then the word diff), filling
// the chips and the panes when the comparison lands. It reads only the two records it is
// given and never touches the store. GUI thread only.
class CompareDialog : public QDialog {
    Q_OBJECT

public:
    // VersionA is the earlier version (left), VersionB the later one (right); both carry
    // their ContentHtml.
    CompareDialog(const ProposalVersion& VersionA, const ProposalVersion& VersionB, QWidget* parent = nullptr);

    QTextEdit* left_pane() const { return _left_pane; }
    QTextEdit* right_pane() const { return _right_pane; }
    // Whether the comparison has landed: the chips and both panes show it, or the summary
    // bar says it could not be made.
    bool is_comparison_shown() const { return _comparison_shown; }
    // Scrolls the later version's pane (the earlier one's when IsInEarlier) to the heading
    // Name at its top, the caret on it; the other pane follows. False when that version has
    // no heading Name (a Contents row is none). A click on a section's chip does this.
    bool show_section(const QString& Name, bool IsInEarlier);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

signals:
    // A pane's "Restore this" was clicked: the Id of that pane's version. The dialog stays open.
    void RestoreRequested(int VersionId);
    // The comparison has landed (is_comparison_shown() is now true).
    void ComparisonShown();

private:
    // What the background comparison hands back: the changed sections and each pane's HTML.
    struct Comparison {
        QList<SectionChange> Changes;
        QString LeftHtml;
        QString RightHtml;
    };

    void _start_readings();
    void _on_reading(int Side, const std::optional<VersionReading>& Reading);
    void _show_comparison(const std::optional<Comparison>& Result);
    void _fill_change_summary_bar(const QList<SectionChange>& Changes);
    std::pair<QWidget*, QTextEdit*> _build_pane(const ProposalVersion& Version);
    void _sync_scroll(QTextEdit* Source, QTextEdit* Target, int Value);

    ProposalVersion _version_a;
    ProposalVersion _version_b;
    QWidget* _summary_bar = nullptr;
    QLabel* _summary_status = nullptr;
    QTextEdit* _left_pane = nullptr;
    QTextEdit* _right_pane = nullptr;
    bool _syncing_scroll = false;
    // The two loads, A's then B's, as they land.
    std::array<std::optional<VersionReading>, 2> _readings;
    // Moved on when a step fails, so the other load's late result is dropped.
    BackgroundEpoch _comparison_epoch;
    bool _comparison_shown = false;
};

// A version as the dialogs name it: "v" and its number.
QString version_name(const ProposalVersion& Version);
// Its label, or its trigger when the label is empty.
QString version_caption(const ProposalVersion& Version);
