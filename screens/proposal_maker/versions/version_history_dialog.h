#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "models/proposal.h"

class ProposalRepository;
class UnreadableRowError;
class QCheckBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The read-only view of one version that Open shows: its number in the title, its whole
// text in a read-only rich-text view, no buttons (Escape or the close control closes it).
std::unique_ptr<QDialog> make_version_viewer(const ProposalVersion& Version, QWidget* Parent);

// "Version History & Compare" of one saved proposal: every stored version, newest first,
// one row with a check box each, and the actions on the checked ones: compare two side by
// side, open one read-only, restore one as the new current draft (the current draft is
// snapshotted first), rename, pin or unpin, and delete a manual version. Every change goes
// through the store; a restore is announced by ProposalRestored. Store errors other than a
// refused delete reach the caller. GUI thread only.
class VersionHistoryDialog : public QDialog {
    Q_OBJECT

public:
    // Repository is borrowed and must outlive the dialog; ProposalModel is stored (its Id
    // is set); CreatedBy is recorded on the snapshots a restore makes.
    VersionHistoryDialog(const ProposalRepository& Repository, const Proposal& ProposalModel, const QString& CreatedBy,
                         QWidget* parent = nullptr);

    // The versions as last listed, highest number first. They carry no snapshot: Open and
    // Compare read the ones they show.
    const QList<ProposalVersion>& versions() const { return _versions; }
    QCheckBox* checkbox_of(qint64 VersionId) const { return _checkboxes_by_version_id.value(VersionId); }
    QVBoxLayout* list_container() const { return _list_container; }
    QPushButton* compare_button() const { return _compare_button; }
    QPushButton* open_button() const { return _open_button; }
    QPushButton* restore_button() const { return _restore_button; }
    QPushButton* rename_button() const { return _rename_button; }
    QPushButton* pin_button() const { return _pin_button; }
    QPushButton* delete_button() const { return _delete_button; }

signals:
    // After each restore, with the proposal as the store saved it.
    void ProposalRestored(const Proposal& RestoredProposal);

private:
    void _reload_versions();
    // The commands are on while a version is ticked.
    void _follow_ticks();
    QWidget* _build_version_row(const ProposalVersion& Version);
    QList<qint64> _selected_version_ids() const;
    QList<ProposalVersion> _selected_versions() const;
    // The checked versions when their count fits; otherwise the information box of that
    // action, and none.
    std::optional<QList<ProposalVersion>> _selection_for(qsizetype Minimum, qsizetype Maximum, const QString& Title,
                                                         const QString& Text);
    // The version with its snapshot, read now; none when the snapshot cannot be read, which
    // a warning has then said by the version's name.
    std::optional<ProposalVersion> _with_content(const ProposalVersion& Version);
    void _show_unreadable(const UnreadableRowError& Error);

    void _on_compare_clicked();
    void _on_open_clicked();
    void _on_restore_clicked();
    void _on_rename_clicked();
    void _on_pin_clicked();
    void _on_delete_clicked();
    void _restore_from_compare(int VersionId);
    void _do_restore(qint64 VersionId);

    const ProposalRepository& _repository;
    Proposal _proposal;
    QString _created_by;
    QList<ProposalVersion> _versions;
    // Insertion order is row order: QMap sorts, so the rows' ids are kept in _versions.
    QMap<qint64, QCheckBox*> _checkboxes_by_version_id;
    QVBoxLayout* _list_container = nullptr;
    QPushButton* _compare_button = nullptr;
    QPushButton* _open_button = nullptr;
    QPushButton* _restore_button = nullptr;
    QPushButton* _rename_button = nullptr;
    QPushButton* _pin_button = nullptr;
    QPushButton* _delete_button = nullptr;
};
