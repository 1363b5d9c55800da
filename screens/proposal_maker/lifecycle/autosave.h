#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "screens/proposal_maker/maker_parts.h"

class QTimer;

// Keeps the open proposal stored without a Save button: each edit restarts a short delay
// after which the proposal is saved, a repeating save bounds what a crash can lose, the
// main window's flush stores the last seconds of typing, and risky steps take a version
// snapshot first. The status band's save label says when the proposal was last saved.
// GUI thread only.
class Autosave : public QObject {
    Q_OBJECT

public:
    // The timers start with the part (the repeating one at once, and for the screen's
    // whole life).
    Autosave(MakerParts& Parts, QObject* Parent);

    // The editor's text changed: the writer's edit (not a load) restarts the save delay.
    void _on_editor_text_changed();
    // Saves the open proposal now and updates the save age (the Save shortcut and every
    // change of the record call it). Store errors propagate.
    void _perform_autosave();
    // The timers' save: writes only what changed since the last successful save; a
    // failure is reported and the next tick tries again.
    void _autosave_if_changed();
    // Stores an edit that is not saved yet; called before another proposal is read.
    void _flush_pending_save();
    bool _has_unsaved_changes() const;
    // The editor's text into the record, then the record into the store.
    void _ensure_proposal_saved();
    // The status band's save age.
    void _refresh_autosave_label();
    // Saves, then stores a snapshot of exactly the text on screen. Store errors propagate.
    void _create_version(const QString& Label, const QString& Trigger, bool IsManual = false, bool IsPinned = false);
    // The main window's flush before it closes or signs out; store errors propagate.
    QStringList save_pending_changes();
    // The open proposal is dropped unsaved (after a reset): a pending save never runs.
    void cancel_pending_save();

    // The save delay after an edit and the repeating save.
    QTimer* autosave_timer() const { return _autosave_timer; }
    QTimer* forced_autosave_timer() const { return _forced_autosave_timer; }

private:
    // Stores the open record with the editor's text; At is the save's time for the label.
    void _store(const std::optional<QDateTime>& At);

    MakerParts& _parts;
    QTimer* _autosave_timer = nullptr;
    QTimer* _forced_autosave_timer = nullptr;
};
