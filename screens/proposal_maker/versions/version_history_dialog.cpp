/*
 * Lists a proposal's stored versions with a tick box each and runs the commands on the ticked
 * ones. The list holds summaries; compare and open fetch the full version from the repository just
 * before they show it. Each command first has its number of ticks checked by _selection_for, which
 * tells the user when it does not fit. Commands that change the store rebuild the list afterwards,
 * which also clears the ticks. A restore asked for here or in the compare dialog ends in
 * _do_restore, which keeps the new proposal and announces it by ProposalRestored.
 */
#include "screens/proposal_maker/versions/version_history_dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "desktop/look/font_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/proposal_maker/versions/compare_dialog.h"
#include "storage/repositories/proposal_repository.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/focus_through_rebuild.h"
#include "widgets/kit/widgets_common.h"

namespace {

// When a version was made, in the region's date format and local time ("05/03/2026 14:20");
// a stored time that does not read as one is shown as stored.
QString version_time_text(const QString& CreatedAt) {
    // A stored time with a zone is converted: 14:20 UTC shows as 15:20 where local time is an hour
    // ahead. One without a zone is read as local time already and stays as it is.
    const QDateTime When = QDateTime::fromString(CreatedAt, Qt::ISODate);
    if (!When.isValid()) {
        return CreatedAt;
    }
    const QDateTime Local = When.toLocalTime();
    return LocaleService::instance().format_configured_date(Local.date()) + QStringLiteral(" ") +
           Local.toString(QStringLiteral("HH:mm"));
}

}  // namespace

// The caller owns the dialog even when Parent is set: destroying it first takes it off the
// parent's list of children, so it is not deleted twice. The text pane belongs to the dialog
// through the layout.
std::unique_ptr<QDialog> make_version_viewer(const ProposalVersion& Version, QWidget* Parent) {
    auto Viewer = std::make_unique<QDialog>(Parent);
    Viewer->setWindowTitle(version_name(Version) + QStringLiteral(" \u00B7 read-only"));
    Viewer->resize(500, 400);
    auto* Layout = new QVBoxLayout(Viewer.get());
    auto* Text = new QTextEdit;
    Text->setObjectName(QStringLiteral("VersionText"));
    Text->setAccessibleName(QStringLiteral("Text of this version, read-only"));
    Text->setReadOnly(true);
    Text->setHtml(Version.ContentHtml);
    Layout->addWidget(Text);
    return Viewer;
}

// The list's container and the buttons are built first and filled last, because the rebuild works
// on both. The widgets are owned by the dialog through their layouts.
VersionHistoryDialog::VersionHistoryDialog(const ProposalRepository& Repository, const Proposal& ProposalModel,
                                           const QString& CreatedBy, QWidget* parent)
    : QDialog(parent), _repository(Repository), _proposal(ProposalModel), _created_by(CreatedBy) {
    setWindowTitle(QStringLiteral("\U0001F552 Version History & Compare"));
    resize(720, 480);
    auto* RootLayout = new QVBoxLayout(this);
    RootLayout->addWidget(new QLabel(QStringLiteral("Select two versions to compare, or act on one below.")));

    _list_container = new QVBoxLayout;
    // Few versions sit at the top of the list, not spread over its height.
    _list_container->setAlignment(Qt::AlignTop);
    auto* ScrollContent = new QWidget;
    ScrollContent->setLayout(_list_container);
    auto* ScrollArea = new QScrollArea;
    ScrollArea->setWidgetResizable(true);
    ScrollArea->setWidget(ScrollContent);
    RootLayout->addWidget(ScrollArea, 1);

    auto* ButtonRow = new QHBoxLayout;
    // Each button's click goes straight to a member function without arguments, so a handler reads
    // the ticks itself when it runs.
    const auto add_button = [this, ButtonRow](const QString& Text, const QString& Kind, const char* ObjectName,
                                              void (VersionHistoryDialog::*Handler)()) {
        QPushButton* Button = make_button(Text, Kind);
        Button->setObjectName(QString::fromLatin1(ObjectName));
        ButtonRow->addWidget(Button);
        connect(Button, &QPushButton::clicked, this, Handler);
        return Button;
    };
    _compare_button = add_button(QStringLiteral("\u21C4 Compare Selected"), QStringLiteral("primary"), "VersionCompare",
                                 &VersionHistoryDialog::_on_compare_clicked);
    _open_button = add_button(QStringLiteral("Open"), QStringLiteral("ghost"), "VersionOpen",
                              &VersionHistoryDialog::_on_open_clicked);
    _restore_button = add_button(QStringLiteral("Restore"), QStringLiteral("ghost"), "VersionRestore",
                                 &VersionHistoryDialog::_on_restore_clicked);
    _rename_button = add_button(QStringLiteral("Rename"), QStringLiteral("ghost"), "VersionRename",
                                &VersionHistoryDialog::_on_rename_clicked);
    _pin_button = add_button(QStringLiteral("\U0001F4CC Pin/Unpin"), QStringLiteral("ghost"), "VersionPin",
                             &VersionHistoryDialog::_on_pin_clicked);
    _delete_button = add_button(QStringLiteral("Delete"), QStringLiteral("danger"), "VersionDelete",
                                &VersionHistoryDialog::_on_delete_clicked);
    RootLayout->addLayout(ButtonRow);

    // Must stay last: it asks the list's layout for its widget, puts the six buttons in the tab
    // order and switches them on or off.
    _reload_versions();
}

// Runs at each toggle of a box and at the end of each rebuild. With three boxes ticked Compare
// stays enabled, and a click on it answers that it needs exactly two.
void VersionHistoryDialog::_follow_ticks() {
    // Nothing ticked, nothing to act on: the commands wait for a tick. A tick too many or too
    // few leaves them on, and the command says what it needs.
    const bool IsAnyTicked = !_selected_version_ids().isEmpty();
    for (QPushButton* Button :
         {_compare_button, _open_button, _restore_button, _rename_button, _pin_button, _delete_button}) {
        Button->setEnabled(IsAnyTicked);
    }
}

// ---- List -----------------------------------------------------------------------------

void VersionHistoryDialog::_reload_versions() {
    // A focus on a row's box goes straight back to that version's new box, not from row to row
    // as the old ones go.
    const FocusKeptThroughRebuild Kept(_list_container->parentWidget());
    while (_list_container->count() > 0) {
        // takeAt hands the item over, so it is deleted here; deleting a layout item does not
        // delete the widget it holds, which is why the row is dealt with separately.
        QLayoutItem* Item = _list_container->takeAt(0);
        if (QWidget* Row = Item->widget()) {
            // deleteLater destroys the row only once control is back in the event loop. Hidden
            // now, it does not show among the new rows until then.
            Row->hide();
            Row->deleteLater();
        }
        delete Item;
    }
    // The old boxes are about to be destroyed, so no pointer to them may stay. This comes before
    // the new rows are built, as building a row adds its box to the map.
    _checkboxes_by_version_id.clear();
    // The list shows no snapshot, so none is read for it.
    _versions = _repository.list_version_summaries(*_proposal.Id);
    for (const ProposalVersion& Version : _versions) {
        _list_container->addWidget(_build_version_row(Version));
    }
    // The rows join the focus chain after the buttons below them: Tab reads the list first.
    keep_last_in_tab_order(
        this, {_compare_button, _open_button, _restore_button, _rename_button, _pin_button, _delete_button});
    // New boxes start unticked and send no toggled signal for it, so the commands are switched off
    // here.
    _follow_ticks();
}

// Builds one row and enters its box in the map under the version's Id, which must be set. The row
// has no parent until the caller adds it to the list's layout.
QWidget* VersionHistoryDialog::_build_version_row(const ProposalVersion& Version) {
    auto* Row = new QWidget;
    // The frame is the row's alone: a rule without a selector would also frame every label
    // and the check box inside it.
    Row->setObjectName(QStringLiteral("VersionRow"));
    // A plain QWidget needs this attribute for its style sheet to paint its box.
    Row->setAttribute(Qt::WA_StyledBackground, true);
    Row->setStyleSheet(QStringLiteral("#VersionRow{border:1px solid ") + PALETTE["border"] +
                       QStringLiteral("; border-radius:5px; padding:4px;}"));
    auto* Layout = new QHBoxLayout(Row);
    auto* Checkbox = new QCheckBox;
    // The box has no text of its own, so its name says which version it picks, as in "Select v3".
    name_control(Checkbox, QStringLiteral("Select ") + version_name(Version));
    _checkboxes_by_version_id.insert(*Version.Id, Checkbox);
    connect(Checkbox, &QCheckBox::toggled, this, &VersionHistoryDialog::_follow_ticks);
    Layout->addWidget(Checkbox);

    const QString PinPrefix = Version.IsPinned ? QStringLiteral("\U0001F4CC ") : QString();
    auto* InfoLayout = new QVBoxLayout;
    auto* TitleLabel =
        new QLabel(version_name(Version) + QStringLiteral(" \u00B7 ") + PinPrefix + version_caption(Version));
    TitleLabel->setObjectName(QStringLiteral("VersionTitle"));
    // Labels are typed by the user. QLabel would otherwise guess the format and could show a label
    // with tags in it as formatted text.
    TitleLabel->setTextFormat(Qt::PlainText);
    TitleLabel->setStyleSheet(QStringLiteral("font-weight:600; font-size:") + QString::number(FONTS["small"]) +
                              QStringLiteral("px;"));
    // An empty creator is shown as "unknown", so the line keeps its three parts: time, creator and
    // word count.
    auto* MetaLabel =
        new QLabel(version_time_text(Version.CreatedAt) + QStringLiteral(" \u00B7 ") +
                   (Version.CreatedBy.isEmpty() ? QStringLiteral("unknown") : Version.CreatedBy) +
                   QStringLiteral(" \u00B7 ") + QString::number(Version.WordCount) + QStringLiteral(" words"));
    MetaLabel->setObjectName(QStringLiteral("VersionMeta"));
    MetaLabel->setTextFormat(Qt::PlainText);
    MetaLabel->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                             QString::number(FONTS["small"]) + QStringLiteral("px;"));
    InfoLayout->addWidget(TitleLabel);
    InfoLayout->addWidget(MetaLabel);
    // The stretch gives the text all the width that the box leaves.
    Layout->addLayout(InfoLayout, 1);
    return Row;
}

// Goes through the versions, not the map, because a hash has no fixed order; the Ids come out in
// the order of the list. An Id without a box gives a null pointer, which counts as not ticked.
QList<qint64> VersionHistoryDialog::_selected_version_ids() const {
    QList<qint64> Ids;
    for (const ProposalVersion& Version : _versions) {
        if (const QCheckBox* Box = _checkboxes_by_version_id.value(*Version.Id); Box && Box->isChecked()) {
            Ids.append(*Version.Id);
        }
    }
    return Ids;
}

// Returns copies, so a command may keep using its selection after a rebuild has replaced the list.
// They are summaries without the snapshot; _with_content gets that.
QList<ProposalVersion> VersionHistoryDialog::_selected_versions() const {
    const QList<qint64> Ids = _selected_version_ids();
    QList<ProposalVersion> Selected;
    for (const ProposalVersion& Version : _versions) {
        if (Ids.contains(*Version.Id)) {
            Selected.append(Version);
        }
    }
    return Selected;
}

// Both bounds are included. Compare passes 2 and 2, so one tick or three shows Text and gives
// nullopt. The user has then been told, and the caller just returns. A caller that takes the first
// version relies on a Minimum of at least 1.
std::optional<QList<ProposalVersion>> VersionHistoryDialog::_selection_for(qsizetype Minimum, qsizetype Maximum,
                                                                           const QString& Title, const QString& Text) {
    QList<ProposalVersion> Selected = _selected_versions();
    if (Selected.size() < Minimum || Selected.size() > Maximum) {
        show_information(this, Title, Text);
        return std::nullopt;
    }
    return Selected;
}

// Has three outcomes: the full version; nullopt after a warning when its row cannot be read; or an
// exception when the store no longer has it.
std::optional<ProposalVersion> VersionHistoryDialog::_with_content(const ProposalVersion& Version) {
    std::optional<ProposalVersion> Stored;
    try {
        Stored = _repository.get_version(*Version.Id);
    } catch (const UnreadableRowError& Error) {
        _show_unreadable(Error);
        return std::nullopt;
    }
    if (!Stored) {
        // The version was in the list but is gone from the store. This error is not handled here
        // and passes through the command to its caller.
        throw ProposalStoreError(QStringLiteral("Proposal or version not found."));
    }
    return Stored;
}

// A version whose snapshot cannot be read is named in the refusal; the list stays usable.
void VersionHistoryDialog::_show_unreadable(const UnreadableRowError& Error) {
    show_warning(this, QStringLiteral("Version Cannot Be Opened"), Error.message());
}

// ---- Actions ----------------------------------------------------------------------------

void VersionHistoryDialog::_on_compare_clicked() {
    std::optional<QList<ProposalVersion>> Selected = _selection_for(
        2, 2, QStringLiteral("Select Two Versions"), QStringLiteral("Check exactly two versions to compare."));
    if (!Selected) {
        return;
    }
    // The selection comes in list order, but the compare dialog takes the earlier version first.
    // With v5 and v2 ticked, v2 goes to the left whatever their order in the list.
    std::sort(Selected->begin(), Selected->end(), [](const ProposalVersion& Left, const ProposalVersion& Right) {
        return Left.VersionNumber < Right.VersionNumber;
    });
    const std::optional<ProposalVersion> Earlier = _with_content(Selected->at(0));
    // The second version is read only when the first one could be, so at most one warning appears.
    // A filled Later therefore means a filled Earlier, and one check covers both.
    const std::optional<ProposalVersion> Later = Earlier ? _with_content(Selected->at(1)) : std::nullopt;
    if (!Later) {
        return;
    }
    CompareDialog Dialog(*Earlier, *Later, this);
    // The request arrives while the compare dialog is still open, so a restore rebuilds the list
    // behind it. The dialog is unaffected, as it was given the two full versions and not the
    // list's entries.
    connect(&Dialog, &CompareDialog::RestoreRequested, this, &VersionHistoryDialog::_restore_from_compare);
    exec_dialog(Dialog);
}

void VersionHistoryDialog::_on_open_clicked() {
    const std::optional<QList<ProposalVersion>> Selected = _selection_for(
        1, 1, QStringLiteral("Select One Version"), QStringLiteral("Check exactly one version to open."));
    if (!Selected) {
        return;
    }
    const std::optional<ProposalVersion> Version = _with_content(Selected->first());
    if (!Version) {
        return;
    }
    const std::unique_ptr<QDialog> Viewer = make_version_viewer(*Version, this);
    // Returns when the viewer is closed; the viewer is then destroyed at the end of this function.
    exec_dialog(*Viewer);
}

void VersionHistoryDialog::_on_restore_clicked() {
    const std::optional<QList<ProposalVersion>> Selected = _selection_for(
        1, 1, QStringLiteral("Select One Version"), QStringLiteral("Check exactly one version to restore."));
    if (Selected) {
        // Only the Id is needed, so the snapshot is not fetched here.
        _do_restore(*Selected->first().Id);
    }
}

// The signal carries an int and the store's Ids are qint64; the value is widened on the way. The
// user gets the same question as with the Restore button.
void VersionHistoryDialog::_restore_from_compare(int VersionId) {
    _do_restore(VersionId);
}

// The steps run in a fixed order: ask, restore in the store, keep the result, rebuild the list,
// announce, then notify. Any answer but Yes ends it before the store is touched.
void VersionHistoryDialog::_do_restore(qint64 VersionId) {
    if (ask_question(this, QStringLiteral("Restore Version"),
                     QStringLiteral("This is non-destructive: your current draft is snapshotted first, then this "
                                    "version becomes the new current draft. Continue?"),
                     QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes) {
        return;
    }
    Proposal RestoredProposal;
    try {
        RestoredProposal = _repository.restore_version(*_proposal.Id, VersionId, _created_by);
    } catch (const UnreadableRowError& Error) {
        // Leaves before the proposal, the list or the ticks are changed, and without the signal,
        // so the screen keeps its text. Other errors pass on to the caller.
        _show_unreadable(Error);
        return;
    }
    _proposal = RestoredProposal;
    _reload_versions();
    // Sent before the notice, which waits for the user: a directly connected receiver has the
    // restored text in place by the time the message appears.
    emit ProposalRestored(RestoredProposal);
    show_information(this, QStringLiteral("Restored"), QStringLiteral("Version restored as the new current draft."));
}

void VersionHistoryDialog::_on_rename_clicked() {
    const std::optional<QList<ProposalVersion>> Selected = _selection_for(
        1, 1, QStringLiteral("Select One Version"), QStringLiteral("Check exactly one version to rename."));
    if (!Selected) {
        return;
    }
    QInputDialog Input(this);
    Input.setWindowTitle(QStringLiteral("Rename Version"));
    Input.setLabelText(QStringLiteral("Label:"));
    // Starts from the present label, so accepting without typing keeps it, apart from spaces
    // trimmed at its ends.
    Input.setTextValue(Selected->first().Label);
    if (exec_dialog(Input) != QDialog::Accepted) {
        return;
    }
    // An empty label is let through, unlike when a version is first saved by hand: a row without a
    // label shows the version's trigger instead.
    _repository.rename_version(*Selected->first().Id, trim_unicode(Input.textValue()));
    _reload_versions();
}

void VersionHistoryDialog::_on_pin_clicked() {
    // The largest qsizetype stands for no upper limit, so only an empty selection is refused.
    const std::optional<QList<ProposalVersion>> Selected =
        _selection_for(1, std::numeric_limits<qsizetype>::max(), QStringLiteral("Select a Version"),
                       QStringLiteral("Check at least one version to pin/unpin."));
    if (!Selected) {
        return;
    }
    for (const ProposalVersion& Version : *Selected) {
        // Each version is flipped by itself, not set to one common state: with a pinned and an
        // unpinned one ticked, the two swap. The state flipped is the one read when the list was
        // last built.
        _repository.set_pinned(*Version.Id, !Version.IsPinned);
    }
    _reload_versions();
}

void VersionHistoryDialog::_on_delete_clicked() {
    const std::optional<QList<ProposalVersion>> Selected = _selection_for(
        1, 1, QStringLiteral("Select One Version"), QStringLiteral("Check exactly one version to delete."));
    if (!Selected) {
        return;
    }
    // Refers into the local selection, not into the list, so it stays valid to the end of the
    // function.
    const ProposalVersion& Version = Selected->first();
    if (ask_question(this, QStringLiteral("Delete Version"),
                     QStringLiteral("Delete ") + version_name(Version) + QStringLiteral(" permanently?"), QString(),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes) {
        return;
    }
    try {
        _repository.delete_version(*Version.Id);
    } catch (const VersionNotDeletableError& Error) {
        // The store may refuse a deletion, and its own message says why. The list is not rebuilt
        // then, so the tick stays where it was.
        show_warning(this, QStringLiteral("Cannot Delete"), Error.message());
        return;
    }
    _reload_versions();
}
